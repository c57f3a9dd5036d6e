#include "base/not_yet.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/game_message.h"
#include "battle/model/skill.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "battle/view/help/combination_help.h"
#include "battle/view/scene/board_places.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"

namespace {

// 0.55 as it is in single precision: the colours are matched to that.
constexpr double kColourSlope = 0.550000011920929;

// How far the counter's colours go from white toward the scene's gradient for a multiplier.
double ColourRatio(double multiplier) {
  const double t = multiplier / 25;
  return std::clamp(std::sin(t) * std::cos(t) + kColourSlope * t + 0.15, 0.0, 1.0);
}

Color TowardFromWhite(Color target, double ratio) {
  const auto step = [ratio](float to) { return static_cast<float>(1 + (to - 1) * ratio); };
  return {step(target.r), step(target.g), step(target.b), step(target.a)};
}

bool HasTitle(const CardCombinationInfo& combination) { return !combination.GetTitle().empty(); }

// Appends one line a title; the combinations of one skill show once, counted over the whole list.
bool AppendTitles(std::string& text, const List<Ref<CardCombinationInfo>>& combinations, bool adding,
                  std::string_view format) {
  List<int> shown;
  bool appended = false;
  for (const Ref<CardCombinationInfo> combination : combinations) {
    if (!HasTitle(*combination) || (combination->ValueToAdd != 0) != adding) continue;
    if (shown.Contains(combination->SkillID)) continue;
    if (!text.empty()) text += "\n";
    text += Format(format, combination->GetTitle());
    appended = true;
    if (combination->SkillID == EMPTY_ID) continue;
    const int sameSkill = combinations.Count(
        [&](const Ref<CardCombinationInfo>& other) { return other->SkillID == combination->SkillID; });
    if (sameSkill >= 2) text += Format(" x{0}", sameSkill);
    shown.Add(combination->SkillID);
  }
  return appended;
}

// The cards that lead: the middle of the field under a waving flag, and those a second-leader skill names.
List<int> LeadersOf(const BattleSnapShot& state, const List<Ref<Skill>>& skills) {
  List<int> leaders;
  if (state.User->HasArtifact<WavingFlag>()) leaders.Add(state.field[1]);
  for (const Ref<Skill> skill : skills) {
    if (skill->CardMagic == "SecondLeader") leaders.AddRange(skill->affectedCardIds);
  }
  return leaders;
}

// The place's cursor card and real card take the engine's record, their leader mark and the skills they cast; true
// when a leader skill reaches the real card.
bool ShowSkillsAtPlace(const CardPlace& place, GameMaster& gm, const List<Ref<Skill>>& skills, const List<int>& leaders,
                       CardViewer::StatAniType kind, bool updateIcon) {
  const BattleSnapShot& state = *gm.battleStatus;
  const Handle<CardViewer> copy = place.cursorCard;
  if (!copy || !copy->cib()) return false;
  const Ref<CardInfoInBattle> card = state.GetBCB(copy->cib()->ID);
  if (!card) return false;
  // Only the field's own places take the combinations' multiplier.
  const bool field = typeid(place) == typeid(FieldCardPlace);
  const double multiplier = field ? state.currentMultiplier() : 1.0;
  const List<Ref<Skill>> casterSkills =
      skills.Where([&](const Ref<Skill>& skill) { return skill->CasterCardID == card->ID; });
  board::SetShown(copy->leaderMark, leaders.Contains(card->ID));
  copy->ApplyCardInfoInBattle(gm, card, kind, multiplier);
  if (updateIcon) copy->UpdateSkill(casterSkills, false);

  const Handle<CardViewer> real = place.realCard;
  if (!real || !real->cib()) return false;
  const int realID = real->cib()->ID;
  board::SetShown(real->leaderMark, leaders.Contains(realID));
  if (const Ref<CardInfoInBattle> realCard = state.GetBCB(realID)) {
    real->ApplyCardInfoInBattle(gm, realCard, kind, multiplier);
  }
  if (updateIcon) real->UpdateSkill(casterSkills, false);
  return skills.Any(
      [realID](const Ref<Skill>& skill) { return skill->LeaderSkill && skill->affectedCardIds.Contains(realID); });
}

// A tag marks each place that a leader skill reaches; the tags are made as they are first needed, and kept.
void ShowLeaderTags(GameView& view, const List<int>& tagSlots, int highestTag) {
  while (highestTag >= view.effLeaderSkillTag.Count()) {
    const Handle<Node> tag = Instantiate(view.effLeaderSkillTagPrefab, view.GetNode());
    tag->SetActive(false);
    view.effLeaderSkillTag.Add(tag);
  }
  for (int i = 0; i < view.effLeaderSkillTag.Count(); ++i) {
    const Handle<Node> tag = view.effLeaderSkillTag[i];
    if (!tag) continue;
    const List<Handle<CardPlace>>& places = view.cardPlaces;
    const bool shown = tagSlots.Contains(i) && i < places.Count() && places[i] && places[i]->cardddd;
    tag->SetActive(shown);
    if (!shown) continue;
    tag->SetParent(places[i]->cardddd);
    ClientUtil::InitTransform(tag);
  }
}

// The skills as they apply now, with the player's status drawn from `shownPlayer` rather than from the engine's
// player.
void ShowAppliedSkills(GameView& view, const List<Ref<Skill>>& skills, const Ref<GameMaster>& gm,
                       const Ref<BattleUser>& shownPlayer, bool immidiate, bool updateIcon) {
  const Ref<BattleSnapShot> state = gm->battleStatus;
  if (updateIcon) {
    view.userInfo->UpdateSkillIcons(skills);
    view.userInfo->UpdateUserMagicIcon(shownPlayer->userBuffList);
    view.userInfo->UpdateInfo(shownPlayer);
  }
  const List<int> leaders = LeadersOf(*state, skills);
  const auto kind = immidiate ? CardViewer::StatAniType::None : CardViewer::StatAniType::GoToBetter;
  List<int> tagSlots;
  int highestTag = -1;
  for (int i = 0; i < view.cardPlaces.Count(); ++i) {
    const Handle<CardPlace> place = view.cardPlaces[i];
    if (!place || !place->cardddd) continue;
    if (ShowSkillsAtPlace(*place, *gm, skills, leaders, kind, updateIcon)) {
      tagSlots.Add(i);
      highestTag = std::max(highestTag, i);
    }
  }
  view.UpdateCombinationText(state->currentMultiplier(), state->combos, CardViewer::StatAniType::GoToBetter);
  ShowLeaderTags(view, tagSlots, highestTag);
}

}  // namespace

void GameView::UpdateCombination(CardViewer::StatAniType kind, double multiplier, Ref<BattleSnapShot> state) {
  if (multiplier == -1) multiplier = currentMultiplier;
  if (!state) state = master->battleStatus;
  UpdateCombinationText(multiplier, state->combos, kind);
  UpdateCombinationStat(multiplier, state->field, kind);
}

void GameView::UpdateCombinationText(double multiplier, const List<Ref<CardCombinationInfo>>& combinations,
                                     CardViewer::StatAniType kind) {
  const Handle<Label> counter = totalMulText->text;
  if (counter) counter->SetEnabled(true);
  totalMulText->aniType = kind == CardViewer::StatAniType::GoToBetter ? Count::AniType::Lerp : Count::AniType::None;
  const double ratio = ColourRatio(multiplier);

  std::string text;
  const bool multiplying = AppendTitles(text, combinations, false, "{0}");
  const bool anyAdding = combinations.Any([](const Ref<CardCombinationInfo>& combination) {
    return HasTitle(*combination) && combination->ValueToAdd != 0;
  });
  if (multiplying && anyAdding) text += "\n";  // an empty line between the two groups
  AppendTitles(text, combinations, true, "+{0}");
  combinationText->SetText(text);

  // A swap preview blinks the counter; otherwise its colour warms with the multiplier.
  const Handle<AlphaTweener> blink = totalMulText->Get<AlphaTweener>();
  const bool preview = kind == CardViewer::StatAniType::SwapPreview;
  if (preview && blink) {
    blink->ResetToBeginning();
    blink->PlayForward();
  }
  if (counter) {
    if (!preview) counter->gradientBottom = TowardFromWhite(totalGraBottom, ratio);
    counter->gradientTop = TowardFromWhite(totalGraTop, ratio);
    counter->color = Color{1, 1, 1, 1};
  }
  if (blink) blink->SetEnabled(preview);
  const double shown = static_cast<float>(RoundHalfAway(multiplier, 2));
  totalMulText->SetGauge(shown, shown, false);
}

void GameView::UpdateCombinationStat(double multiplier, const List<int>& field, CardViewer::StatAniType kind) {
  for (const int id : field) {
    if (id == kNoCard) continue;
    const Handle<CardViewer>* view = cardMap.Find(id);
    if (!view) {
      Log::Error(Format("KeyNotFoundException: The given key ({0}) was not present in the dictionary", id));
      continue;
    }
    const Handle<CardViewer> cursor = ccc ? ccc->cursorCard : nullptr;
    if (cursor && cursor->cib() && cursor->cib()->ID == id) cursor->UpdateStat(multiplier, kind);
    if (*view) (*view)->UpdateStat(multiplier, kind);
  }
}

// A released strike has handed its turn to the engine, which may already hold the next turn's combinations while the
// screen still plays this one: the titles are those the multiplier is counted from, the screen's current ones.
void GameView::RollbackCombination() {
  currentMultiplier = GameMaster::GetMultiplier(currentCombo);
  UpdateCombinationText(currentMultiplier, currentCombo, CardViewer::StatAniType::None);
  UpdateCombinationStat(currentMultiplier, master->battleStatus->field, CardViewer::StatAniType::None);
}

std::string GameView::MakeComboStr(const List<Ref<CardCombinationInfo>>& combinations) {
  std::string text;
  for (const Ref<CardCombinationInfo> combination : combinations) {
    if (!text.empty()) text += ",";
    text += EnumName(combination->Type);
  }
  return text;
}

void GameView::ClearCardCombination() {
  combinationText->SetText("");
  if (totalMulText->text) totalMulText->text->SetText("");
  totalMulText->SetGauge(1, 1, true);
  if (totalMulText->text) totalMulText->text->SetEnabled(false);
  board::StopParticles(combinationEffRoot);
}

void GameView::OffAllCombinationEffect() {
  ClearCardCombination();
  for (const Handle<Node> effect : combinationParticles) board::SetShown(effect, false);
  for (const Handle<Node>& holder : {fieldPos, handPos}) {
    if (!holder) continue;
    for (const Handle<CardViewer> card : holder->GetAllInChildren<CardViewer>()) card->OffAllCombinationEffect();
  }
}

void GameView::ShowCombinationEff(const List<Ref<CardCombinationInfo>>& cc, const List<Ref<CardCombinationInfo>>& old) {
  if (showCombi.IsRunning()) showCombi.Stop();
  OffAllCombinationEffect();
  showCombi = StartRoutine(ShowCombiEffect(cc, old));
}

void GameView::StopCombiEffect() {
  if (showCombi.IsRunning()) showCombi.Stop();
}

void GameView::UpdateCombinationEffect(const List<Ref<MasterCardCombination>>& combinations) {
  for (int k = 0; k < combinationParticles.Count(); ++k) {
    const bool present = combinations.Any(
        [k](const Ref<MasterCardCombination>& combination) { return static_cast<int>(combination->type()) == k; });
    const Handle<Node> effect = combinationParticles[k];
    if (!effect) continue;
    if (present && !effect->IsActive()) effect->SetActive(true);
    if (!present) effect->SetActive(false);
  }
}

void GameView::UpdateAppliedSkills(const List<Ref<Skill>>& skills, Ref<GameMaster> gm, bool immidiate,
                                   bool updateIcon) {
  ShowAppliedSkills(*this, skills, gm, gm->battleStatus->User, immidiate, updateIcon);
}

void GameView::UpdateDefaultSkill(bool immidiate, bool updateIcon) {
  // A throw-away engine on a copy that shares nothing with the battle, so the look of the cards never moves it.
  const Ref<GameMaster> preview = GameMaster::Preview(*master->battleStatus);
  preview->currentLeaderCardID = EMPTY_ID;
  preview->ApplyCardBaseSkill();
  // That pass fires the skills of an attack's start, which may heal, hurt or buff the player on the copy. The cards
  // show the stats it gives them, but the player's hit points and buffs are those of the battle as it stands.
  ShowAppliedSkills(*this, preview->GetActivatableSkills(-1), preview, Clone(master->User()), immidiate, updateIcon);
}

void GameView::ToggleLeaderCardView(bool show) {
  if (leaderCardViewInBattle && leaderCardViewInBattle->grid) leaderCardViewInBattle->grid->SetActive(show);
}

void GameView::ApplyStatMap(const Ref<GameMessage>& message) {
  if (!message->Has("StatMap")) return;
  const auto stats = message->Get<Map<int, Map<std::string, int>>>("StatMap");
  for (const auto& [id, stat] : stats) {
    const Handle<CardViewer>* view = cardMap.Find(id);
    if (!view || !*view) continue;
    const int attack = stat["Atk"];
    const int recovery = stat["Rcv"];
    if ((*view)->attack) (*view)->attack->SetGauge(attack, attack, false);
    if ((*view)->recover) (*view)->recover->SetGauge(recovery, recovery, false);
  }
}

int GameView::GetSubCount() {
  const Handle<Node> myth = board::MythNode(*this);
  return ccc->hands.Count() + (myth && myth->IsActive() ? 1 : 0);
}

void GameView::ShowCombinationInfo() {
  // Open at any moment of the battle, a replay's included: it only reads the engine.
  const Ref<GameMaster> engine = master;
  ClientUtil::LoadScene<HelpWindow>(
      "CombinationInfo",
      [engine](Handle<HelpWindow> help) {
        if (help) help->SetMaster(engine);
      },
      this);
}
