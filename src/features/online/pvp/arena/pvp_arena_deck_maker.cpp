/*
 * Runs the draft of an arena deck: it deals groups of candidate heroes, sends the chosen group to
 * the server and moves its cards to the deck's pile. Init comes before Open, which shows the run
 * as it stands. A pick goes through OnSelect, OnConfirm, TakeRun and ConfirmRoutine to Apply,
 * while a refresh goes from TakeRun straight to Apply. The run in user->PvPArenaDeckInfo is
 * replaced by the server's answer, and the screen is drawn again from it. Card views start in a
 * group, pass to selectedCards, and then move between the pile and the open deck.
 */
#include "features/online/pvp/arena/pvp_arena_deck_maker.h"

#include "app/world_map/world_map.h"
#include "battle/model/card_info.h"
#include "battle/model/enums.h"
#include "core/math_util.h"
#include "core/record_copy.h"
#include "core/services/sound_manager.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/arena_deck.h"
#include "data/player/pvp_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "platform/render/particle_system.h"
#include "platform/scene/spring.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

constexpr const char* kAdType = "PvPArenaRefreshCandidate";
constexpr const char* kArenaToken = "TokenPvPArena";
constexpr float kEffectSeconds = 1.5f;
// The index in the effect lists that follows the three attribute rows, 0 to 2.
constexpr int kRefillEffect = 3;

float Random01() { return static_cast<float>(Util::RandomUnit()); }

// Compares the squared length and so needs no root: a step of (1, 1) gives 2 and is not far, (2,
// 0) gives 4 and is.
bool FarDrag(Vec2 step) { return step.x * step.x + step.y * step.y > 2; }

}  // namespace

// ---- A group of candidates ----

void PvPArenaDeckCandidateGroup::Apply(const List<int>& masterCardIDs, const List<int>& slots,
                                       const Ref<UserInfo>& player) {
  // The group cannot be picked while its cards are in flight; the end of the background's fade
  // below allows it.
  selectable = false;
  candidates = masterCardIDs;
  StartBGAlphaTween(0, 0, 0, 0);
  // Each face shows its hero as the deck would hold it with this group taken.
  const List<Ref<CardInfo>> standing = mom ? mom->StandingWith(masterCardIDs) : List<Ref<CardInfo>>{};
  for (int j = 0; j < masterCardIDs.Count() && j < CardPos.Count(); ++j) {
    // Views from an earlier deal are used again. After a pick the group has given its views away,
    // so new ones are made here.
    if (j >= created.Count()) created.Add(Instantiate(cardTemplate, CardPos[j]));
    const Handle<CardViewerSimple> view = created[j];
    view->GetNode()->SetActive(true);
    // Without an owner or a run there are no standing cards, and the hero is then built by itself
    // for its slot.
    view->Apply(standing.HasIndex(j) ? standing[j]
                                     : ArenaDeck::SlotCard(*player, slots.GetOr(j, 0), masterCardIDs[j], 0));
    view->ImmidateFlip(true);
    const Handle<PvPArenaDeckCandidateGroup> self = this;
    view->onDrag = [self](Vec2 step, Handle<Node> object) {
      if (self && self->mom) self->mom->OnDragCard(step, object);
    };
    view->onPressed = [self, view](bool down, Handle<Node>) {
      if (!self || !self->mom || !view) return;
      if (down) {
        self->mom->Send(EPopupMsg::ShowCardInfoBox, {view->ci, view->GetNode()->WorldPosition()});
      } else {
        self->mom->Send(EPopupMsg::HideCardInfoBox);
      }
    };
    // A tap on one card picks the whole group.
    view->onClick = [self] {
      if (self) self->OnSelected();
    };
    // The card comes from the group's middle to its place.
    view->GetNode()->SetParent(CardPos[j], Keep::LocalPose);
    view->GetNode()->SetWorldPosition(RespawnPos->WorldPosition());
    // A card takes 0.15 to 0.65 seconds after a delay of 0.1 to 0.25, so the last one lands by 0.9
    // seconds. The background's fade ends at 1.0, and the group opens for picking after that.
    const float seconds = 0.15f + 0.5f * Random01();
    const float delay = 0.1f + 0.15f * Random01();
    Tween::Move(view, Vec3(0), seconds).Eased(Ease::InOutQuad).Delay(delay);
    if (view->frontSide) {
      view->frontSide->SetLocalScale(0);
      Tween::Scale(view->frontSide, 1, seconds).Eased(Ease::InOutQuad).Delay(delay);
    }
  }
  // Views left from a larger deal are hidden and kept: with three views and one hero, the second
  // and third go dark.
  for (int j = masterCardIDs.Count(); j < created.Count(); ++j) created[j]->GetNode()->SetActive(false);
  const Handle<PvPArenaDeckCandidateGroup> self = this;
  StartBGAlphaTween(0, 1, 0.25f, 0.75f, [self] {
    if (self) self->selectable = true;
  });
}

// A given action replaces the fade's end actions; without one, those of the last fade that gave one stay.
void PvPArenaDeckCandidateGroup::StartBGAlphaTween(float from, float to, float seconds, float delay, Callback onEnd) {
  const Handle<AlphaTweener> fade = backgroundAlphaTween;
  if (onEnd) fade->onFinished.Set(std::move(onEnd));
  fade->from = from;
  fade->to = to;
  fade->duration = seconds;
  fade->delay = delay;
  // A fade of no length but with a delay still runs as a normal one, since both have to be zero to
  // skip it.
  if (seconds <= 0 && delay <= 0) {
    // A fade of no length shows its end at once, and its end actions do not run.
    fade->SetEnabled(false);
    fade->Sample(1);
    return;
  }
  fade->Replay();
}

void PvPArenaDeckCandidateGroup::OnSelected() {
  // A group already marked is not reported again, and one still being dealt cannot be picked.
  if (selectedImg->IsActive() || !selectable || !mom) return;
  selectedImg->SetActive(true);
  mom->SpawnEffect(mom->onSelectedEff, this);
  mom->OnSelect(this);
}

void PvPArenaDeckCandidateGroup::Unselect() { selectedImg->SetActive(false); }

void PvPArenaDeckCandidateGroup::Selected() {
  // The cards stay visible, unlike in Discard, because ConfirmRoutine takes them over and moves
  // them to the pile.
  selectable = false;
  StartBGAlphaTween(1, 0, 0.5f, 0);
  if (mom) mom->SpawnEffect(mom->selectedEff, this);
}

void PvPArenaDeckCandidateGroup::Discard() {
  selectable = false;
  if (mom) mom->SpawnEffect(mom->notSelectedEff, this);
  StartBGAlphaTween(1, 0, 0.5f, 0);
  // The views are hidden and stay in created, ready for the group's next deal.
  for (const Handle<CardViewerSimple>& view : created) view->GetNode()->SetActive(false);
}

// Leaves created empty, so the next deal makes new views and does not touch those that now belong
// to the deck.
List<Handle<CardViewerSimple>> PvPArenaDeckCandidateGroup::PassGeneratedCards() { return std::exchange(created, {}); }

// ---- The screen ----

void PvPArenaDeckMaker::Init(const Ref<UserInfo>& player) {
  user = player;
  emptySlotTemplate->GetNode()->SetActive(false);
  cardTemplate->GetNode()->SetActive(false);
  openDeckBg->SetActive(false);
  for (const Handle<Node>& effect : candidateEffs) effect->SetActive(false);
  for (const Handle<PvPArenaDeckCandidateGroup>& group : groups) {
    // Must be set before the first deal, as a group asks its owner how its heroes would stand in
    // the deck.
    group->mom = this;
    group->StartBGAlphaTween(0, 0, 0, 0);
  }
  // The interface stays invisible until Open fades it in.
  uiAlphaRoot->SetAlpha(0);
  if (summonEffRoot && WorldMap::Instance) {
    // The effect takes the position and size of the arena's token on the world map. Without a map
    // or a token it stays where it is.
    if (const Handle<Node> token = WorldMap::Instance->GetModTokenTransform(kArenaToken)) {
      summonEffRoot->SetWorldPosition(token->WorldPosition());
      summonEffRoot->SetLocalScale(token->LocalScale());
    }
  }
  ShowSummoning(user->PvPArenaDeckInfo, false);
}

// The summoning of the attribute row that the pick fills, or of a refill; as a pick is dealt its candidates' effect
// plays again from the start.
void PvPArenaDeckMaker::ShowSummoning(const Ref<PvPArenaDeckInfo>& run, bool dealt) {
  for (const Handle<Node>& effect : summonEffList) effect->SetActive(false);
  if (!dealt) {
    for (const Handle<Node>& effect : candidateEffs) effect->SetActive(false);
  }
  if (!run) return;
  // Nine heroes make an attribute row: with 8 drafted the first effect plays, with 9 the second. A
  // refill uses the effect after those rows.
  const int effect = ArenaDeck::Refilling(*run) ? kRefillEffect : run->Deck.Count() / 9;
  if (effect < summonEffList.Count()) summonEffList[effect]->SetActive(true);
  if (!dealt || effect >= candidateEffs.Count()) return;
  const Handle<Node> candidates = candidateEffs[effect];
  const Handle<ParticleSystem> particles = candidates->GetInChildren<ParticleSystem>();
  if (particles) particles->Stop();
  candidates->SetActive(true);
  if (particles) particles->Play();
}

void PvPArenaDeckMaker::SpawnEffect(const Handle<Node>& effect, const Handle<PvPArenaDeckCandidateGroup>& group) {
  if (!effect || !group) return;
  // Plays a copy and leaves the template as it is, so several groups can show the same effect at
  // one time, as discarded groups do.
  const Handle<Node> copy = Instantiate(effect, group->GetNode());
  copy->SetLocalPosition(Vec3(0));
  copy->SetActive(true);
  DestroyAfter(copy, kEffectSeconds);
}

Handle<CardViewerSimple> PvPArenaDeckMaker::MakeStackCard(const Ref<CardInfo>& card) {
  const Handle<CardViewerSimple> view = Instantiate(cardTemplate, deckRoot);
  view->GetNode()->SetActive(true);
  view->Apply(card);
  // The new card is already a child of the root and counts itself, so each card lies one gap
  // beyond the one before. If the root holds nothing else, the third card lies at three gaps.
  view->GetNode()->SetLocalPosition({0, 0, deckCardGap * deckRoot->ChildCount()});
  view->ImmidateFlip(false);
  view->onDrag = BindWeak([this](Vec2 step, Handle<Node> object) { OnDragCard(step, object); });
  // A card in the pile opens the deck when pressed; ShowDeck exchanges this for the information
  // box while the deck is open.
  view->onPressed = BindWeak([this](bool down, Handle<Node>) {
    if (down) ShowDeck();
  });
  view->onClick = nullptr;
  return view;
}

// Meant to run once for a screen, after Init: it adds to selectedCards and makes new empty places
// without clearing earlier ones.
void PvPArenaDeckMaker::Open() {
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  if (!run) return;
  Apply(run);
  for (const Ref<CardInfo>& card : ArenaDeck::StandingCards(*user, ArenaDeck::Placed(*run))) {
    selectedCards.Add(MakeStackCard(card));
  }
  for (int i = 0; i < deckOpenPoss.Count(); ++i) {
    const Handle<EmptyCardPlace> place = Instantiate(emptySlotTemplate, deckOpenPoss[i]);
    place->GetNode()->SetActive(true);
    place->GetNode()->SetLocalPosition(Vec3(0));
    // The place's index gives both marks: place 13 has attribute 1 (13 / 9) and job 4 (13 % 9).
    place->Apply(static_cast<CardAttribute>(i / 9), static_cast<Job>(i % 9));
  }
  Tween::Alpha(uiAlphaRoot, 1, 0.5f).Delay(0.5f);
}

List<Ref<CardInfo>> PvPArenaDeckMaker::StandingWith(const List<int>& candidates) const {
  const Ref<PvPArenaDeckInfo>& run = user->PvPArenaDeckInfo;
  if (!run) return {};
  List<std::pair<int, int>> placed = ArenaDeck::Placed(*run);
  const List<int> slots = ArenaDeck::CoveredSlots(*run);
  // Remembers where the candidates begin in the joined list, so that they can be cut out again
  // below.
  const int drafted = placed.Count();
  // Candidate j goes to covered slot j; candidates beyond the last slot are left out.
  for (int j = 0; j < candidates.Count() && j < slots.Count(); ++j) placed.Add({slots[j], candidates[j]});
  // The whole deck is worked out together, as heroes may change each other's standing, and the
  // tail is returned. With 6 drafted and 3 candidates, 9 cards are built and the last 3 come back.
  // This needs StandingCards to keep the order it was given.
  return ArenaDeck::StandingCards(*user, placed).GetRange(drafted, placed.Count() - drafted);
}

// Refreshes without an ad are spent first: with 5 left and a quota of 3, 2 are free. At 3 left the
// result is 0, and below that it turns negative, so callers test for less than 1.
int PvPArenaDeckMaker::GetNoAdRefreshCount(const PvPArenaDeckInfo& run) {
  const auto tuning = MasterTable::Const();
  const int quota = ArenaDeck::Refilling(run) ? tuning->PvPArenaDiscardRefreshCount : tuning->PvPArenaAdRefreshCount;
  return run.RemainRefresh - quota;
}

void PvPArenaDeckMaker::Apply(const Ref<PvPArenaDeckInfo>& run) {
  if (!run) return;
  const auto tuning = MasterTable::Const();
  const bool refill = ArenaDeck::Refilling(*run);
  deckCnt->SetText(ToText(ArenaDeck::Filled(*run)));
  emptyDeckDesc->SetActive(run->Deck.Empty());
  for (const Handle<Node>& effect : summonEffList) effect->SetActive(false);
  for (const Handle<Node>& effect : candidateEffs) effect->SetActive(false);
  // Restarted under one name, so a deal still running gives way to the new one.
  RestartRoutine(DealCandidates(run), "Deal");
  const int n = run->Deck.Count();
  if (refill) {
    dotGrid->GetNode()->SetActive(false);
  } else {
    dotGrid->GetNode()->SetActive(true);
    // Each class takes one pick of three heroes and the classes repeat in every attribute row:
    // with 12 drafted, 12 / 3 is 4, and 4 % 3 gives class 1.
    const int c = (n / 3) % 3;
    currentClass->SetSprite("ClassIcon_" + ToText(c));
    className->SetText(ClientUtil::GetLocalStr("CARD_CATEGORY_" + ToText(c)));
    // Lights the picks already made and the current one: with 12 drafted, dots 0 to 4 are lit.
    for (int i = 0; i < dotList.Count(); ++i) dotList[i]->SetState(n / 3 >= i);
    dotGrid->Reposition();
  }
  ShowSummoning(run, true);
  // The drafted heroes as the deck holds them, their faces in the deck's pile with them: a pick's skills may raise
  // those drafted before it.
  const List<Ref<CardInfo>> standing = ArenaDeck::StandingCards(*user, ArenaDeck::Placed(*run));
  userstatViewer->Apply(standing);
  // Faces are matched by the card's ID and not by position, since the pile's order need not be
  // that of the standing cards. A view without a match keeps its face.
  for (const Handle<CardViewerSimple>& view : selectedCards) {
    const Ref<CardInfo> card =
        view && view->ci ? standing.Find([&](const Ref<CardInfo>& one) { return one->ID == view->ci->ID; }) : nullptr;
    if (card) view->Apply(card);
  }

  refreshBtn->GetNode()->SetActive(run->RemainRefresh > 0);
  refreshBtn->SetInteractable(run->RemainRefresh > 0);
  // New candidates are on the table and none is picked yet; OnSelect enables the button again.
  selectBtn->SetInteractable(false);
  if (refreshMembershipIcon) refreshMembershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
  const int quota = refill ? tuning->PvPArenaDiscardRefreshCount : tuning->PvPArenaAdRefreshCount;
  const int free = GetNoAdRefreshCount(*run);
  const bool doubleMember = user->IsDoubleMember();
  // More than a picture: OnRefreshCandidate looks at whether this icon is active to decide if an
  // ad is shown.
  refreshAd->SetActive(free < 1 && !doubleMember);
  refreshDoubleMember->SetActive(free < 1 && doubleMember);
  // With 5 left, a quota of 3 and 2 free ones, the text reads 2/2. Once the free ones are spent it
  // counts the rest and starts at 3/3.
  refreshCandidateCnt->SetText(free < 1 ? Format("{0}/{1}", run->RemainRefresh, quota)
                                        : Format("{0}/{1}", free, tuning->PvPArenaFreeRefreshCount));
}

Routine PvPArenaDeckMaker::DealCandidates(Ref<PvPArenaDeckInfo> run) {
  const List<int> slots = ArenaDeck::CoveredSlots(*run);
  for (int i = 0; i < run->CurrentCandidate.Count() && i < groups.Count(); ++i) {
    groups[i]->Apply(run->CurrentCandidate[i], slots, user);
  }
  co_await Seconds(1);
}

void PvPArenaDeckMaker::OnSelect(const Handle<PvPArenaDeckCandidateGroup>& group) {
  for (const Handle<PvPArenaDeckCandidateGroup>& other : groups) {
    if (other != group) other->Unselect();
  }
  // This index is what OnConfirm sends to the server as the pick.
  selectedIndex = groups.IndexOf(group);
  // Works on a list of its own, so the statistics show the deck with this group while the run
  // itself stays unchanged until the server answers.
  List<std::pair<int, int>> preview = ArenaDeck::Placed(*user->PvPArenaDeckInfo);
  const List<int> slots = ArenaDeck::CoveredSlots(*user->PvPArenaDeckInfo);
  for (int j = 0; j < group->candidates.Count() && j < slots.Count(); ++j)
    preview.Add({slots[j], group->candidates[j]});
  userstatViewer->Apply(ArenaDeck::StandingCards(*user, preview));
  selectBtn->SetInteractable(true);
}

void PvPArenaDeckMaker::OnConfirm() {
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  if (selectAnimPlaying || selectedIndex == -1 || !run) return;
  // TakeRun takes the wait box away again, whether the answer is a success or a refusal.
  Send(EPopupMsg::WaitBoxOn);
  const bool refill = ArenaDeck::Refilling(*run);
  const Dict params{{"Index", selectedIndex}};
  user->CallCloudFunction(refill ? "PvPArenaOnSelectForDiscard" : "PvPArenaOnSelect", params,
                          Bind([this](const CloudResult& result) {
                            // On a refusal the routine does not start, and the picked group stays
                            // picked.
                            if (TakeRun(result)) StartRoutine(ConfirmRoutine(), "Confirm");
                          }));
}

Routine PvPArenaDeckMaker::ConfirmRoutine() {
  // Set through the whole routine, which has many waits. Meanwhile the deck does not open,
  // confirming and refreshing are refused, and OnMessage drops requests for the information box.
  selectAnimPlaying = true;
  // Kept in a local because the field is cleared at once, while the pick is still needed after the
  // waits below.
  const int chosen = selectedIndex;
  selectedIndex = -1;
  Send(EPopupMsg::HideCardInfoBox);
  co_await NextFrame();
  for (int i = 0; i < groups.Count(); ++i) {
    co_await Seconds(0.1f);
    if (i == chosen) {
      groups[i]->Selected();
    } else {
      groups[i]->Discard();
    }
    groups[i]->Unselect();
  }
  if (chosen >= 0 && chosen < groups.Count()) {
    const Handle<PvPArenaDeckCandidateGroup> group = groups[chosen];
    for (const Handle<CardViewerSimple>& view : group->PassGeneratedCards()) {
      // Keeps the card where it is seen on the screen, so the spring can carry it from there to
      // the pile. The parent is changed first because the target depth counts the card among the
      // root's children.
      view->GetNode()->SetParent(deckRoot, Keep::WorldPose);
      Spring::Move(view, {0, 0, deckCardGap * deckRoot->ChildCount()}, 8);
      Tween::Scale(view, Vec3::All(1), 0.15f).Delay(0.15f);
      if (moveCardSound) SoundManager::Instance()->PlaySfx(moveCardSound);
      // The group's callbacks asked for the box and picked the group; as part of the pile the card
      // opens the deck instead.
      view->onPressed = BindWeak([this](bool down, Handle<Node>) {
        if (down) ShowDeck();
      });
      view->onClick = nullptr;
      view->StartFlip(false, 0, 0.075f);
      view->GetNode()->SetActive(true);
      // From here on the card belongs to the deck, and ShowDeck, CloseDeck and Apply reach it
      // through this list.
      selectedCards.Add(view);
      co_await Seconds(0.1f);
    }
  }
  for (const Handle<PvPArenaDeckCandidateGroup>& group : groups) group->Unselect();
  // Longer than the half second that a group's background takes to fade, so the next deal does not
  // cut into it.
  co_await Seconds(0.65f);
  // Already the new run, since TakeRun stored it before this routine was started.
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  Apply(run);
  // Once the last place is filled there is nothing more to draft, and the screen closes itself.
  if (run && ArenaDeck::Filled(*run) == ArenaDeck::kDeckSize) Close();
  Send(EPopupMsg::HideCardInfoBox);
  selectAnimPlaying = false;
}

void PvPArenaDeckMaker::OnRefreshCandidate() {
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  if (selectAnimPlaying || !run || run->RemainRefresh < 1) return;
  // The candidates are about to be replaced, so a pick among them would point at the wrong heroes.
  if (selectedIndex != -1) {
    for (const Handle<PvPArenaDeckCandidateGroup>& group : groups) group->Unselect();
    selectedIndex = -1;
  }
  if (refreshAd->IsActive()) {
    // Both callbacks given to the ad lead to the refresh.
    AdManager::Instance().ShowAd(kAdType, Bind([this] { RefreshCandidate(); }), Bind([this] { RefreshCandidate(); }));
    return;
  }
  // Worked out from the count before the refresh is asked for. No free refresh is left and no ad
  // was shown, as for a double member, so the toast says that the ad was left out.
  const bool adSkipped = GetNoAdRefreshCount(*run) <= 0;
  RefreshCandidate();
  if (adSkipped && father) father->OnMessage(Ref<IPopup>(), EPopupMsg::ShowAdRemovedToast, {kAdType});
}

void PvPArenaDeckMaker::RefreshCandidate() {
  // Read again here, because an ad may have been shown since the button was pressed.
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  if (!run) return;
  Send(EPopupMsg::WaitBoxOn);
  const bool refill = ArenaDeck::Refilling(*run);
  user->CallCloudFunction(refill ? "PvPArenaRefreshForDiscard" : "PvPArenaRefresh", Dict(),
                          Bind([this](const CloudResult& result) {
                            if (TakeRun(result)) Apply(user->PvPArenaDeckInfo);
                          }));
}

// A pick's or a refresh's answer: the run as the server left it, or the refusal in a word.
bool PvPArenaDeckMaker::TakeRun(const CloudResult& result) {
  // Comes before the early returns, so the wait box goes away on every path.
  Send(EPopupMsg::WaitBoxOff);
  if (sceneClosed) return false;
  if (!result.Succeeded()) {
    Toast(RefusalText(result));
    return false;
  }
  // Both buttons stay off until the new state is drawn: Apply decides on the refresh button, and
  // the next pick enables the other.
  selectBtn->SetInteractable(false);
  refreshBtn->SetInteractable(false);
  // An answer without a map under Data still counts as a success and leaves the run as it was.
  if (const Value data = result.reply.GetOr("Data"); data.IsMap()) {
    user->PvPArenaDeckInfo = Util::RecordFrom<PvPArenaDeckInfo>(data);
  }
  return true;
}

// ---- The deck's view ----

void PvPArenaDeckMaker::SendInfo(bool show, const Handle<CardViewerSimple>& view) {
  if (show && view) {
    Send(EPopupMsg::ShowCardInfoBox, {view->ci, view->GetNode()->WorldPosition()});
  } else {
    Send(EPopupMsg::HideCardInfoBox);
  }
}

// Flies a card to the middle of the place that is now its parent. Running tweens are cancelled
// first, so a deck opened again while it is closing does not pull the card two ways.
void DealIntoOpenDeck(const Handle<CardViewerSimple>& view, Vec3 scale) {
  Tween::CancelAll(view);
  const float seconds = 0.4f + 0.2f * Random01();
  const float delay = 0.1f + 0.1f * Random01();
  Tween::Move(view, Vec3(0), seconds).Eased(Ease::InOutQuad).Delay(delay);
  Tween::Scale(view, scale, seconds).Eased(Ease::InOutQuad).Delay(delay);
  view->StartFlip(true, 0, delay);
}

void PvPArenaDeckMaker::OnDragCard(Vec2 step, const Handle<Node>&) {
  if (FarDrag(step)) Send(EPopupMsg::HideCardInfoBox);
}

void PvPArenaDeckMaker::ShowDeck() {
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  // Refused while a pick is being moved, because ConfirmRoutine is then still adding cards to the
  // list walked below.
  if (selectAnimPlaying || deckOpend || !run) return;
  deckOpend = true;
  openDeckBg->SetActive(true);
  if (shuffleSound) SoundManager::Instance()->PlaySfx(shuffleSound);
  for (const Handle<CardViewerSimple>& view : selectedCards) {
    // The hero's index in the run's deck is also the index of its place: the hero at 13 flies to
    // place 13. One without a place stays in the pile.
    const int slot = run->Deck.IndexOf(view->ci->MasterCardID);
    if (slot < 0 || slot >= deckOpenPoss.Count()) continue;
    view->GetNode()->SetParent(deckOpenPoss[slot], Keep::WorldPose);
    view->GetNode()->SetActive(true);
    view->onPressed = BindWeak([this, view](bool down, Handle<Node>) { SendInfo(down, view); });
    view->onDrag = BindWeak([this](Vec2 step, Handle<Node> object) { OnDragCard(step, object); });
    // A spring left from the pick would go on pulling the card towards its depth in the pile.
    Spring::Cancel(view);
    DealIntoOpenDeck(view, Vec3::All(1));
  }
  // While the deck is open a request to close folds the deck first, and the back button is told to
  // update after the change.
  customClose = false;
  Send(EPopupMsg::UpdateBackBtn);
}

void PvPArenaDeckMaker::CloseDeck() {
  Send(EPopupMsg::HideCardInfoBox);
  if (shuffleSound) SoundManager::Instance()->PlaySfx(shuffleSound);
  for (const Handle<CardViewerSimple>& view : selectedCards) {
    // The cards return in the order of selectedCards and the child count grows with each, so the
    // pile is built up again in the same order.
    view->GetNode()->SetParent(deckRoot, Keep::WorldPose);
    view->onPressed = BindWeak([this](bool down, Handle<Node>) {
      if (down) ShowDeck();
    });
    Tween::CancelAll(view);
    const float seconds = 0.2f + 0.1f * Random01();
    const float delay = 0.1f + 0.1f * Random01();
    Tween::Move(view, {0, 0, deckCardGap * deckRoot->ChildCount()}, seconds).Eased(Ease::InOutQuad).Delay(delay);
    Tween::Scale(view, Vec3::All(1), seconds).Eased(Ease::InOutQuad).Delay(delay);
    view->StartFlip(false, 0, 0.1f);
  }
  customClose = true;
  Send(EPopupMsg::UpdateBackBtn);
  openDeckBg->SetActive(false);
  // Cleared while the cards are still flying back, so a press on one of them can open the deck
  // again at once.
  deckOpend = false;
}

void PvPArenaDeckMaker::ReqClose() {
  // The first request puts the open deck away; the next one closes the screen.
  if (deckOpend) return CloseDeck();
  ScenePopupController::ReqClose();
}

void PvPArenaDeckMaker::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Requests to hide the box still pass, so one already open can go away during the animation.
  if (msg == EPopupMsg::ShowCardInfoBox && selectAnimPlaying) return;
  ScenePopupController::OnMessage(sender, msg, param);
}

void PvPArenaDeckMaker::OnDestroy() {
  // The box is shown by the enclosing screen and would outlast this one, so it is taken down
  // before the base class cleans up.
  if (father) father->OnMessage(Ref<IPopup>(this), EPopupMsg::HideCardInfoBox, {});
  ScenePopupController::OnDestroy();
}
