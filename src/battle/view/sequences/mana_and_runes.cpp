// The player's side of the battle's economy: mana flying to the bar, the player's magic, the runes' skills, the card
// combinations on the field with their multiplier, and the score.
#include "base/numbers.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/game_message.h"
#include "battle/model/user_buff.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/sequences/strike_support.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/local_text.h"
#include "core/services/sound_manager.h"
#include "platform/render/particle_system.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

const RoutineRows rows{
    {MessageType::AddMana, &GameView::AddMana},
    {MessageType::ApplyUserMagic, &GameView::ApplyUserMagic},
    {MessageType::UserMagicUpdate, &GameView::UserMagicUpdate},
    {MessageType::RuneSkill, &GameView::RuneSkill},
    {MessageType::NewCombination, &GameView::NewCombination},
    {MessageType::NewCombinationInAttack, &GameView::NewCombinationInAttack},
    {MessageType::ScoreUpdate, &GameView::ScoreUpdate},
};

// Marks an ID field of AddMana as unused. Being the lowest int, it leaves 0 and small negative
// numbers free to be real IDs.
constexpr int kNoOrigin = std::numeric_limits<int>::min();

using Combos = List<Ref<CardCombinationInfo>>;

// Combinations are matched by title alone, so two separate records with the same title count as
// one. An empty list shows no title.
bool ShowsTitle(const Combos& combos, const std::string& title) {
  return combos.Any([&](const Ref<CardCombinationInfo>& shown) { return shown->GetTitle() == title; });
}

// The name of the effect object of a set of combinations: their types' names in the order of the types, one word.
std::string EffectName(List<CardCombinationType> types) {
  // Sorting makes the name independent of the order in which the combinations were revealed: types
  // with values 2 and 0 give the same name as 0 and 2. A type that occurs twice is written twice.
  types.SortBy([](CardCombinationType type) { return static_cast<int>(type); });
  std::string name;
  for (const CardCombinationType type : types) name += EnumName(type);
  return name;
}

}  // namespace

// The monster has precedence, and the card is looked up only when no monster is named. If the
// named one is no longer on the board, origin stays empty, but AddManaRoutine still runs with the
// message.
Routine GameView::AddMana(Ref<GameMessage> message) {
  const int monsterID = message->GetInt("MonID");
  const int cardID = message->GetInt("CardID");
  Handle<Node> origin;
  if (monsterID != kNoOrigin) {
    if (const Handle<MonsterViewer> monster = monsterMap.GetOr(monsterID)) origin = monster->GetNode();
  } else if (cardID != kNoOrigin) {
    if (const Handle<CardViewer> card = cardMap.GetOr(cardID)) origin = card->GetNode();
  }
  co_await userInfo->AddManaRoutine(origin, message);
}

Routine GameView::ApplyUserMagic(Ref<GameMessage> message) {
  const auto buff = message->Get<Ref<UserBuff>>("BuffInfo");
  userInfo->AddUserBuffIcon(buff);
  if (buff->buffType == BuffType::Binding) {
    // The buff's value counts places from one, while the view counts from zero: a value of 3 binds
    // the place with index 2.
    const int place = ToInt32(buff->value) - 1;
    SequenceLinks::UpdateBindMark(*this, place, buff->lifeTime);
    strike::ReturnToBoundPlace(*this, place);
  }
  userInfo->UpdateInfo(message->Get<Ref<BattleUser>>("user"));
  ApplyStatMap(message);
  co_return;
}

Routine GameView::UserMagicUpdate(Ref<GameMessage> message) {
  UpdateUserMagic(message->Get<List<Ref<UserBuff>>>("UserMagics"));
  co_return;
}

// The pauses are fixed whether or not there is a toast or an effect. A skill without children
// takes 0.25 + 0.25 + 0.5 = 1 second; one with children takes half a second plus whatever they
// need.
Routine GameView::RuneSkill(Ref<GameMessage> message) {
  co_await Seconds(0.25f);
  if (message->Has("SkillName")) {
    const std::string name = ToText(message->Get("SkillName"));
    if (SequenceLinks::Names(name)) SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(name), 100.0f});
  }
  co_await Seconds(0.25f);
  // Effect is a comma-separated list: "A,B" bursts ParticleEffect/A and ParticleEffect/B on the
  // rune board. Empty pieces are skipped, and without a board nothing bursts.
  for (const std::string& piece : Text::Split(message->GetString("Effect"), ",")) {
    if (!piece.empty() && runeBoard) AddEffect(runeBoard->GetNode(), "ParticleEffect/" + piece, 1);
  }
  if (message->children.Empty()) {
    co_await Seconds(0.5f);
    co_return;
  }
  // Children play strictly one after another. The count is read again on each turn, so a child
  // appended while another plays gets its turn too.
  for (int i = 0; i < message->children.Count(); ++i) {
    if (const Ref<GameMessage> child = message->children[i]) co_await HandleMessage(child);
  }
  // The children have been played here, so they are dropped to keep them from being found and
  // played again through the same message.
  message->children.Clear();
}

Routine GameView::NewCombination(Ref<GameMessage> message) {
  // An earlier reveal may still be stepping through its combinations. Left running, it would
  // overwrite the multiplier set below.
  showCombi.Stop();
  OffAllCombinationEffect();
  const auto combos = message->Get<Combos>("Combos");
  Combos fresh;
  Combos kept;
  // Splits by what is already shown: with A and B current and B and C arriving, B is kept and C is
  // fresh. A falls out of both lists and no longer counts.
  for (const Ref<CardCombinationInfo> combo : combos) {
    (ShowsTitle(currentCombo, combo->GetTitle()) ? kept : fresh).Add(combo);
  }
  // The display starts from the kept combinations alone; ShowCombiEffect then raises it with each
  // fresh one.
  currentMultiplier = GameMaster::GetMultiplier(kept);
  UpdateCombination(CardViewer::StatAniType::None, currentMultiplier, master->battleStatus);
  // The reveal runs on its own and this message does not wait for it. currentCombo may be replaced
  // only after the split above, which compares against the old list.
  showCombi = StartRoutine(ShowCombiEffect(fresh, kept));
  currentCombo = combos;
  ApplyStatMap(message);
  co_return;
}

Routine GameView::ShowCombiEffect(List<Ref<CardCombinationInfo>> cc, List<Ref<CardCombinationInfo>> old) {
  double multiplier = GameMaster::GetMultiplier(old);
  const List<Handle<CardViewer>> fieldCards =
      fieldPos ? fieldPos->GetAllInChildren<CardViewer>(Search::WithInactive) : List<Handle<CardViewer>>();
  for (const auto& [name, effect] : mapCombinationEff) {
    if (effect) effect->SetActive(false);
  }
  List<CardCombinationType> types;
  for (const Ref<CardCombinationInfo> combo : cc) {
    // The combination joins the list before the multiplier is computed, so the number climbs in
    // steps: with A old and B and C new, it is that of A, then A and B, then all three.
    old.Add(combo);
    for (const Handle<CardViewer>& card : fieldCards) {
      // A place's empty copy has no record to light up.
      if (card && card->cib()) card->UpdateCombinationEffect(*master, combo);
    }
    multiplier = GameMaster::GetMultiplier(old);
    UpdateCombination(CardViewer::StatAniType::GoToBetter, multiplier, master->battleStatus);
    if (combo->Type != CardCombinationType::Special) types.Add(combo->Type);
    // The type's number is the index into the sounds, hence the range check. Straight is left out
    // and gets no sound here.
    const int index = static_cast<int>(combo->Type);
    if (combo->Type != CardCombinationType::Straight && index >= 0 && index < combinationAudio.Count() &&
        combinationAudio[index]) {
      SoundManager::Instance()->PlaySfx(combinationAudio[index]);
    }
    // Each combination holds for 0.75 seconds and a Straight for 1.05, so a Straight and a
    // non-Straight delay the closing effect by 1.8 seconds.
    co_await Seconds(0.75f);
    if (combo->Type == CardCombinationType::Straight) co_await Seconds(0.3f);
  }
  if (!types.Empty()) {
    // The closing effect is chosen by the new combinations together, without the kept ones and
    // without Special. A set that has no effect object simply ends.
    if (const Handle<Node> effect = mapCombinationEff.GetOr(EffectName(types))) {
      effect->SetActive(true);
      for (const Handle<ParticleSystem>& particles : effect->GetAllInChildren<ParticleSystem>()) particles->Play();
    }
  }
  showCombi = {};
  // Reached only by a reveal that runs to its end. One that is stopped leaves this to the message
  // that stopped it, which sets its own multiplier.
  currentMultiplier = multiplier;
}

// During an attack the full set is shown at once, without the stepwise reveal. currentCombo is
// left alone, so the next NewCombination still compares with the set before the attack.
Routine GameView::NewCombinationInAttack(Ref<GameMessage> message) {
  showCombi.Stop();
  const auto combos = message->Get<Combos>("Combos");
  currentMultiplier = GameMaster::GetMultiplier(combos);
  UpdateCombinationText(currentMultiplier, combos, CardViewer::StatAniType::GoToBetter);
  UpdateCombinationStat(currentMultiplier, message->Get<List<int>>("Field"), CardViewer::StatAniType::GoToBetter);
  co_return;
}

Routine GameView::ScoreUpdate(Ref<GameMessage> message) {
  if (ScoreUi) ScoreUi->SetScore(message->GetInt64("Score"));
  co_return;
}
