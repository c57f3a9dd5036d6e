/*
 * Runs the pop-up in which candidate cards are dragged onto pick areas, redrawn and confirmed. The
 * player's input only sends actions to the battle; cards move between slots and areas when the
 * engine's answers arrive as messages and the handlers play them. A view's fieldIndex is the link
 * that holds this together: it is the candidate's index, used to send a card home and to list the
 * current picks. Totals and card figures are worked out by confirming picks on a scratch copy of
 * the battle, so the running battle is not touched.
 */
#include "battle/view/widgets/big_card_selector.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/user_action.h"
#include "battle/view/widgets/card_controller.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/widget_support.h"
#include "core/local_text.h"
#include "core/services/node_util.h"
#include "core/services/sound_manager.h"
#include "data/client/outside/ad_manager.h"
#include "data/player/user_info.h"
#include "platform/render/particle_system.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/panel.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/widgets/decks/user_stat_viewer.h"

namespace {

// Marks an area without a pick in the offer's Selected list, and stands in for areas the list does
// not reach.
constexpr int kNoPick = -1;
constexpr float kFadeSeconds = 0.2f;
constexpr const char* kAdType = "BigCardMulligan";

void PlaySound(const Ref<AudioClip>& clip) { SoundManager::Instance()->PlaySfx(clip); }

// Hides the surplus places and cuts them from the list, so later loops see only places in use:
// with 8 slots and 5 candidates, slots 5 to 7 go. UpdateConfirm relies on this, for a surplus area
// would never be filled.
template <class T>
void KeepFirst(List<Handle<T>>& places, int count) {
  for (int i = count; i < places.Count(); ++i) places[i]->SetActive(false);
  places = places.Take(count);
}

// Starts no spring, unlike MoveUnder, which is for moves the player should see.
void Reparent(const Handle<CardViewer>& card, const NodeLike& parent) {
  card->GetNode()->SetParent(parent);
  ClientUtil::InitTransform(card);
}

// From where it is to the new parent's origin, at the new parent's size.
void MoveUnder(const Handle<CardViewer>& card, const NodeLike& parent) {
  card->GetNode()->SetParent(parent);
  card->GetNode()->SetLocalScale(1);
  Spring::Move(card, {0, 0, 0}, BigCardSelector::kSpringStrength);
}

}  // namespace

// Ties message names to the routines that play them. The table holds member pointers, not an
// object, so one static table serves every pop-up of this class; a new routine is reached only
// once it has an entry here.
std::optional<Routine> BigCardSelector::Handlers(const std::string& type, const Ref<GameMessage>& message) {
  static const HandlerTable<BigCardSelector> table{
      {"Mulliganed", &BigCardSelector::Mulliganed},
      {"Refreshed", &BigCardSelector::Refreshed},
      {"CardSelected", &BigCardSelector::CardSelected},
      {"CardUnselected", &BigCardSelector::CardUnselected},
      {"CardAdded", &BigCardSelector::CardAdded},
      {"CardSkill", &BigCardSelector::CardSkill},
      {"MakeCard", &BigCardSelector::MakeCard},
      {"Recycle", &BigCardSelector::Recycle},
      {"MakeCardSkillParticle", &BigCardSelector::MakeCardSkillParticle},
      {"MaxHPChange", &BigCardSelector::MaxHPChange},
  };
  return Run(*this, table, type, message);
}

// ---- Opening ----

void BigCardSelector::OnOpen(const Ref<GameMaster>& master_, const Handle<BattleBoard>& view,
                             const Ref<InGamePopupBox>& info) {
  // Both must be set before Apply, which asks the master for the user and the replay state and the
  // board for new card views.
  master = master_;
  gv = view;
  Apply(info);
  // Apply fills the totals in either case; the offer decides only whether they are seen.
  userStatViewer->SetActive(bigCardSelectorData->ApplyUserStat);
}

// Builds the whole pop-up from the box. The order matters: the places are cut to the offer, then
// the slots get their cards, and only then can picks already made be moved from slots to areas.
void BigCardSelector::Apply(const Ref<InGamePopupBox>& info) {
  data_ = info.Cast<IGPB_BigCardSelector>();
  bigCardSelectorData = data_->data;
  const BigCardSelectorData& offer = *bigCardSelectorData;
  // The template has room for the largest offer.
  KeepFirst(candidates, offer.CurrentCandidates.Count());
  KeepFirst(areas, offer.Selected.Count());
  // In a replay the cards move by the recorded messages alone, so dragging is switched off.
  for (const Handle<CandidateCardPlace>& slot : candidates) {
    if (const auto drag = slot->Get<DragObject>()) drag->SetEnabled(!master->Replaying);
  }
  Apply(offer.CurrentCandidates);

  desc->SetText(Format(ClientUtil::GetLocalStr("DESC_BIG_CARD_SELECTOR"), offer.PickCnt));
  mulliganText->SetText(Format("{0} / {1}", offer.CurrentMulliganCnt, offer.MaxMulliganCnt));
  userStatViewer->Apply(master->User()->cardinfos, master->User());
  ShowRerollButtons(offer.CurrentMulliganCnt, offer.CurrentAdMulliganCnt);

  const Ref<UserInfo> user = gv->User();
  const bool doubleMember = user->IsDoubleMember();
  // This icon is more than decoration: OnAdMulligan reads whether it is active to decide if an ad
  // must be shown first.
  adIcon->SetActive(!doubleMember);
  doubleMemberIcon->SetActive(doubleMember);
  membershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13", ""));

  // Restores the picks the box already holds. Selected maps area to candidate: {-1, 3} leaves area
  // 0 empty and puts candidate 3's card into area 1. Indices outside the offer are passed over.
  for (int area = 0; area < areas.Count(); ++area) {
    const int candidate = offer.Selected.GetOr(area, kNoPick);
    if (candidate == kNoPick || !candidates.HasIndex(candidate)) continue;
    const Handle<CardViewer> card = candidates[candidate]->cardddd->Get<CardViewer>();
    Reparent(card, areas[area]);
    areas[area]->selectedCard = card;
  }
  // Runs after the picks are restored, so a fully picked offer can be confirmed at once.
  UpdateConfirm();
}

// Puts a view into each slot, reusing views by battle card id and making only those that are
// lacking. It stops at the shorter of the two lists.
void BigCardSelector::Apply(const List<Ref<CardInfoInBattle>>& candidates_) {
  for (int i = 0; i < areas.Count(); ++i) {
    areas[i]->acs = Handle<BigCardSelector>(this).As<CardSelector>();
    areas[i]->index = i;
  }
  title->SetText(Format(ClientUtil::GetLocalStr(Format("ARENA_SELECT_CARD_TIER_{0}", bigCardSelectorData->TargetTier)),
                        bigCardSelectorData->PickCnt));
  // Hides all known views first; the loop below shows again those still on offer, so cards that
  // left the offer stay hidden.
  for (const auto& [id, view] : created_) {
    if (view) view->SetActive(false);
  }
  for (int i = 0; i < candidates_.Count() && i < candidates.Count(); ++i) {
    const Handle<CandidateCardPlace> slot = candidates[i];
    const Ref<CardInfoInBattle> candidate = candidates_[i];
    slot->center = Handle<BigCardSelector>(this).As<CardSelector>();
    slot->index = i;
    Handle<CardViewer> view = created_.GetOr(candidate->ID);
    // False both for an id not seen before and for a stored view that no longer exists; either way
    // a new one is made and stored.
    if (view) {
      view->SetActive(true);
    } else {
      view = gv->CreateCard(candidate, false);
      created_.Set(candidate->ID, view);
    }
    ClientUtil::InitTransform(view);
    view->ImmidateFlip(true);
    // Order 2 in the "Top" layer leaves room above for the held copy, which gets 4.
    view->SetSortingLayer("Top", 2);
    // BackToSlot, PreviewStat and OnHover read this index back, so it must match the slot.
    view->fieldIndex = i;
    view->SetCardInputable(false);  // the slot under it takes the touches
    if (view->frontSidePanel) {
      view->frontSidePanel->sortingLayer = "Top";
      view->frontSidePanel->sortingOrder = 1;
    }
    slot->SetCard(view->GetNode());
    view->GetNode()->SetLocalScale(1);  // it flies in from where it was made, at the slot's size
    // Comes after SetCard, since ShowAsTaken reaches the card through its slot.
    ShowAsTaken(i);
  }
}

// Gives the existing views new cards without moving or remaking them. Both the slot's card and its
// drag copy are changed, or a drag would show the old card. ShowAsTaken comes last because it
// compares the id of the view's new card with the offer.
void BigCardSelector::Changed(const List<Ref<CardInfoInBattle>>& candidates_) {
  for (int i = 0; i < candidates.Count() && i < candidates_.Count(); ++i) {
    const Handle<CandidateCardPlace> slot = candidates[i];
    slot->cursorCard->SetCib(candidates_[i]);
    slot->cursorCard->Init();
    const Handle<CardViewer> card = slot->cardddd->Get<CardViewer>();
    card->SetCib(candidates_[i]);
    card->Init();
    ShowAsTaken(i);
  }
}

// ---- Player input ----

void BigCardSelector::SendAction(const std::string& verb, int param1, int param3) {
  const auto act = New<UserAction>(verb, 0, 0);
  act->Param1 = param1;
  act->Param2 = data_->ID;
  act->Param3 = param3;
  gv->SendUserAction(act);
}

void BigCardSelector::OnMulligan() {
  if (!master->Replaying) SendAction("Mulligan", 0, 0);
}

// Three outcomes: nothing in a replay; with the ad icon showing, the action is sent from the ad's
// first callback and the other one shows a notice; without the icon the action goes out directly,
// with a toast.
void BigCardSelector::OnAdMulligan() {
  if (master->Replaying) return;
  if (adIcon->IsActive()) {
    AdManager::Instance().ShowAd(kAdType, Bind([this] { SendAction("AdMulligan", 0, 0); }), Bind([this] {
                                   ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("NO_MORE_ADS"), this);
                                 }));
    return;
  }
  SendAction("AdMulligan", 0, 0);
  InGamePopupView::Send(EPopupMsg::ShowAdRemovedToast, {Value(kAdType)});
}

void BigCardSelector::OnConfirm() {
  if (!master->Replaying) SendAction("Confirm", 0, 0);
}

// Nothing moves here: the card changes place when CardSelected comes back.
void BigCardSelector::OnSelect(int candidateIndex, int selectedAreaIndex) {
  if (!master->Replaying) SendAction("Selected", candidateIndex, selectedAreaIndex);
}

// The index is that of the area, not of the candidate, hence Param3, the same field OnSelect uses
// for the area.
void BigCardSelector::OnUnselect(int index) {
  if (!master->Replaying) SendAction("Unselected", 0, index);
}

// ---- Holding and hovering ----

void BigCardSelector::CandidatePressed(int index, bool press) {
  // A press lifts a copy of the card off the slot and fades the real one to half; the release
  // hands both to LetGoOfCandidate. An index outside the offer is ignored.
  if (!candidates.HasIndex(index)) return;
  const Handle<CandidateCardPlace> slot = candidates[index];
  if (press) {
    // A card that was picked hangs under its area, not its slot, so pressing the empty slot lifts
    // nothing.
    if (!slot->cardddd || slot->cardddd->Parent() != slot->GetNode()) return;
    const Handle<CardViewer> real = slot->cardddd->Get<CardViewer>();
    // One candidate is held at a time. A second finger puts back the copy that was held: left to follow the finger,
    // it would hover over the areas as no one's copy.
    if (cursorCard && cursorCard != slot->cursorCard)
      LetGoOfCandidate(cursorCard, selectedRealCard, skillViewer, HeldCandidateSlot(candidates, cursorCard), false);
    // These two are what cursorCard_ and selectedRealCard_ report, so they must be set together
    // and belong to the same slot.
    cursorCard = slot->cursorCard;
    selectedRealCard = real;
    cursorCard->ChangeAlpha(1, kFadeSeconds, true);
    selectedRealCard->ChangeAlpha(0.5f, kFadeSeconds, true);
    UpdateLeaderCardView(selectedRealCard);
    skillViewer->SetActive(true);
    cursorCard->SetCib(real->cib());
    cursorCard->fieldIndex = real->fieldIndex;
    // Controllers left on the copy must be gone before a new one is added below, or two would
    // drive the same card.
    for (const Handle<CardController>& controller : cursorCard->GetAll<CardController>()) DestroyNow(controller);
    cursorCard->GetNode()->SetWorldPosition(slot->GetNode()->WorldPosition());
    cursorCard->GetNode()->SetLocalPosition({0, 0, 0});
    cursorCard->GetNode()->SetLocalScale({1, 1, 1});
    slot->selected = true;
    cursorCard->Add<SelectableCardController>();
    cursorCard->SetCardInputable(false);
    cursorCard->SetSortingLayer("Top", 4);  // above every candidate
    if (cursorCard->frontSidePanel) cursorCard->frontSidePanel->sortingLayer = "Top";
    cursorCard->SetActive(true);
    return;
  }
  // Only the slot whose copy is held lets go of it.
  if (cursorCard && cursorCard == slot->cursorCard)
    LetGoOfCandidate(cursorCard, selectedRealCard, skillViewer, slot, true);
}

void BigCardSelector::ToggleLeaderCardView(bool b) { skillViewer->SetActive(b); }

void BigCardSelector::OnHover(int candidateIndex, int selectedAreaIndex, bool bOn) {
  // When the hover ends, the totals return to the picks actually made.
  if (!bOn) {
    PreviewStat();
    return;
  }
  // The hovered candidate in the hovered area's place, whose own pick would give way, and the other areas' picks.
  List<int> picks;
  // With candidate 4 in area 0, candidate 2 hovering over area 1 and candidate 1 in area 2, the
  // list is 4, 2, 1; what area 1 held is left out.
  for (const Handle<ArenaCardSelectArea>& area : areas) {
    if (area->index == selectedAreaIndex) {
      picks.Add(candidateIndex);
    } else if (area->selectedCard) {
      picks.Add(area->selectedCard->fieldIndex);
    }
  }
  ShowStat(picks);
}

// ---- Support ----

// The deck's totals once these candidates (by index, in pick-area order) are taken. The taking is played on a copy of
// the battle, so that each pick's own pre-battle skills (its element's soul) count here as they will once the picks
// join the deck: the totals stay put when "Take them" is pressed.
void BigCardSelector::ShowStat(const List<int>& picks) {
  const auto scratch = New<GameMaster>();
  scratch->battleStatus = master->battleStatus->PreviewCopy();
  const auto box = scratch->battleStatus->currentPopupBox.Cast<IGPB_BigCardSelector>();
  List<Ref<CardInfoInBattle>> cards;
  // The copy is used only if it is still at this very box and each pick exists there; otherwise
  // confirming would act on another box or on missing cards.
  if (box && box->ID == data_->ID && picks.All([&](int i) { return box->data->CurrentCandidates.HasIndex(i); })) {
    box->data->Selected = picks;
    bool close = false;
    // Runs the box's own confirm step on the copy, so the rules for taking cards live in one
    // place. Nothing is sent to the battle.
    box->OnMessage(*scratch, New<UserAction>("Confirm", 0, 0), close);
    cards = scratch->User()->cardinfos;
  } else {
    // A replay's battle may already be past this box: the picks as they are on offer.
    cards = master->User()->cardinfos;
    for (const int i : picks) {
      if (bigCardSelectorData->CurrentCandidates.HasIndex(i)) cards.Add(bigCardSelectorData->CurrentCandidates[i]);
    }
  }
  // The cards may come from the copy, but the user handed over is the running battle's.
  userStatViewer->Apply(cards, master->User());
  userStatViewer->SetActive(bigCardSelectorData->ApplyUserStat);
}

// A candidate's face shows the card as it will stand in the deck once taken, the figures its card in the hand will
// have from the first turn: the taking is played on a copy of the battle with this candidate alone, for each pick meets
// the deck's cards and their pre-battle skills (and brings its own) but not the other picks. A replay's battle may
// already be past this box: the candidate as it is on offer.
void BigCardSelector::ShowAsTaken(int index) {
  if (!candidates.HasIndex(index) || !candidates[index]->cardddd) return;
  const Handle<CandidateCardPlace> slot = candidates[index];
  const Handle<CardViewer> real = slot->cardddd->Get<CardViewer>();
  if (!real || !real->cib()) return;
  const auto scratch = New<GameMaster>();
  scratch->battleStatus = master->battleStatus->PreviewCopy();
  const auto box = scratch->battleStatus->currentPopupBox.Cast<IGPB_BigCardSelector>();
  const int id = real->cib()->ID;
  // Beyond the box's id, the card at this index must be the one the view shows, or its face would
  // get another card's figures. On a mismatch the face keeps what it has.
  if (!box || box->ID != data_->ID || !box->data->CurrentCandidates.HasIndex(index) ||
      box->data->CurrentCandidates[index]->ID != id) {
    return;
  }
  // One entry only, whatever the number of areas: this candidate is taken alone.
  box->data->Selected = {index};
  bool close = false;
  box->OnMessage(*scratch, New<UserAction>("Confirm", 0, 0), close);
  const Ref<CardInfoInBattle> taken =
      scratch->User()->cardinfos.Find([id](const Ref<CardInfoInBattle>& card) { return card->ID == id; });
  // A card that did not reach the copy's deck has no figures to show, so the face is left alone.
  if (!taken) return;
  // The raised figures are the card's own from then on: the battle counts every turn from them.
  for (const Handle<CardViewer>& face : {real, slot->cursorCard}) {
    if (!face) continue;
    face->currentAttack = taken->AtkOrigin;
    face->currentRecover = taken->RcvOrigin;
    face->UpdateStat();
  }
}

// Lists the picks in area order and skips empty areas: candidate 4, nothing, candidate 1 gives 4,
// 1.
void BigCardSelector::PreviewStat() {
  List<int> picks;
  for (const Handle<ArenaCardSelectArea>& area : areas) {
    if (area->selectedCard) picks.Add(area->selectedCard->fieldIndex);
  }
  ShowStat(picks);
}

void BigCardSelector::UpdateLeaderCardView(const Handle<CardViewer>& cv) {
  // The viewer is handed a copy of the battle, so working out the skill's text leaves the real one
  // as it was.
  const auto scratch = New<GameMaster>();
  scratch->battleStatus = master->battleStatus->PreviewCopy();
  skillViewer->Apply(cv->cib(), *scratch, {}, cv->GetNode(), false, false);
  // Comes after Apply, which places the viewer by the card's node, so a card near the edge does
  // not push it out of the panel.
  if (const auto panel = Get<Panel>()) panel->KeepInside(skillViewer);
}

// Adds to the order instead of setting it, so the systems of one effect keep their order among
// themselves: 1 and 3 become 1001 and 1003, above the cards. A second call on the same node would
// add another 1000.
void BigCardSelector::SetParticleSortingLayer(const Handle<Node>& effObj) {
  if (!effObj) return;
  for (const Handle<ParticleSystem>& particles : effObj->GetAllInChildren<ParticleSystem>(Search::WithInactive)) {
    particles->sortingLayer = "Top";
    particles->sortingOrder += 1000;
  }
}

// Free redraws come first: 2 free and 1 by ad shows only the free button, 0 and 1 only the ad
// button, 0 and 0 neither.
void BigCardSelector::ShowRerollButtons(int freeLeft, int adLeft) {
  btnMulligan->SetActive(freeLeft > 0);
  btnAdMulligan->SetActive(freeLeft <= 0 && adLeft > 0);
}

// The pick must be complete: one empty area is enough to lock the button.
void BigCardSelector::UpdateConfirm() {
  btnConfirm->SetInteractable(areas.All([](const Handle<ArenaCardSelectArea>& area) { return area->selectedCard; }));
}

// Sends a card home by its fieldIndex, which must still be a valid slot. The area's selectedCard
// is left as it is; the caller replaces or clears it.
void BigCardSelector::BackToSlot(const Handle<CardViewer>& card) {
  const Handle<CandidateCardPlace> slot = candidates[card->fieldIndex];
  MoveUnder(card, slot);
}

// ---- The engine's answers ----

Routine BigCardSelector::Mulliganed(Ref<GameMessage> m) {
  // Param1 is the number of free redraws left and Param2 that of redraws by ad. The new cards
  // themselves come through Refreshed.
  mulliganText->SetText(Format("{0} / {1}", m->Param1, bigCardSelectorData->MaxMulliganCnt));
  btnMulligan->SetInteractable(m->Param1 >= 1);
  btnAdMulligan->SetInteractable(m->Param2 >= 1);
  ShowRerollButtons(m->Param1, m->Param2);
  co_return;
}

Routine BigCardSelector::Refreshed(Ref<GameMessage> m) {
  // Each message changes one slot, Param1. The views stay and only their card is exchanged, with
  // the effect started first so that it plays over the swap.
  const Handle<CandidateCardPlace> slot = candidates[m->Param1];
  const auto card = m->Get<Ref<CardInfoInBattle>>("NewCardInfo");
  gv->AddEffect("ParticleEffect/CloneDestroyEff", slot->cursorCard->GetNode(), 1);
  slot->cursorCard->SetCib(card);
  slot->cursorCard->Init();
  const Handle<CardViewer> real = slot->cardddd->Get<CardViewer>();
  real->SetCib(card);
  real->Init();
  ShowAsTaken(m->Param1);
  co_await Seconds(0.1f);
}

Routine BigCardSelector::CardSelected(Ref<GameMessage> m) {
  const int area = m->GetInt("SelectedIndex");
  // Param2 is the candidate and SelectedIndex the area. A card already in the area goes home
  // first, since selectedCard is about to be overwritten and would be its only link to the area.
  const Handle<ArenaCardSelectArea> place = areas[area];
  if (place->selectedCard) BackToSlot(place->selectedCard);
  const Handle<CardViewer> card = candidates[m->Param2]->cardddd->Get<CardViewer>();
  MoveUnder(card, place);
  place->selectedCard = card;
  co_await Seconds(0.1f);
  // Both read the areas' selectedCard, so they follow the assignment above.
  UpdateConfirm();
  PreviewStat();
  PlaySound(soundCardSelect);
}

Routine BigCardSelector::CardUnselected(Ref<GameMessage> m) {
  // Here Param1 is the area, not a candidate.
  const Handle<ArenaCardSelectArea> place = areas[m->Param1];
  if (place->selectedCard) BackToSlot(place->selectedCard);
  // Must be cleared before PreviewStat, or the returned card would still count in the totals.
  place->selectedCard = {};
  // Needs no look at the other areas: with this one empty the pick cannot be complete.
  btnConfirm->SetInteractable(false);
  PreviewStat();
  PlaySound(soundCardUnSelect);
  co_await Seconds(0.2f);
}

Routine BigCardSelector::CardAdded(Ref<GameMessage> m) {
  const Handle<CardViewer> card = candidates[m->Param2]->cardddd->Get<CardViewer>();
  // From here on the candidate's view is the battle's card under its id, where messages such as
  // MakeCard and Recycle look it up.
  gv->CardMap().Set(m->Param1, card);
  const int skill = m->children.FindIndex(
      [](const Ref<GameMessage>& child) { return child && child->Type == MessageType::CardSkill; });
  if (skill >= 0) {
    const Ref<GameMessage> first = m->children[skill];
    // The first skill is taken out of the children and played to its end here, so it is seen
    // before the card leaves for the deck and is not left among the children to be played again.
    m->children.RemoveAt(skill);
    co_await HandleMessage(first);
  }
  // Leaves the pop-up's "Top" layer, so the card flies among the battle's own cards.
  card->SetSortingLayer("Card", 1);
  if (card->frontSidePanel) card->frontSidePanel->sortingLayer = "Card";
  PlaySound(soundCardAdded);
  // Started without waiting: the insertion below begins 0.15 seconds later, whether or not this
  // flight has ended.
  gv.As<Component>()->StartRoutine(gv->GoToInsert(m->Param1, m->GetInt("DeckIndex"), false));
  co_await Seconds(0.15f);
  gv.As<Component>()->StartRoutine(gv->InsertToDeck());
}

// Plays a skill in order: the first PreEff, then the remaining children, then the first PostEff
// once everything else has ended.
Routine BigCardSelector::CardSkill(Ref<GameMessage> m) {
  const auto takeFirst = [&m](MessageType type) {
    const int at =
        m->children.FindIndex([type](const Ref<GameMessage>& child) { return child && child->Type == type; });
    if (at < 0) return Ref<GameMessage>();
    const Ref<GameMessage> found = m->children[at];
    m->children.RemoveAt(at);
    return found;
  };
  if (const Ref<GameMessage> pre = takeFirst(MessageType::PreEff)) co_await gv->HandleMessage(pre);
  // Taken out before the loop, wherever it stands in the list, or it would be played among the
  // others.
  const Ref<GameMessage> post = takeFirst(MessageType::PostEff);
  List<RoutineHandle> besides;
  for (int index = 0; index < m->children.Count(); ++index) {
    const Ref<GameMessage> child = m->children[index];
    if (!child) continue;
    // Parallel children start 0.1 seconds apart, while any other child holds up the loop until it
    // ends. For parallel A and B, then C: A starts at 0, B at 0.1, C at 0.2, and the PostEff waits
    // for all three.
    if (!gv->IsParallelizable(child)) {
      co_await gv->HandleMessage(child);
      continue;
    }
    besides.Add(gv.As<Component>()->StartRoutine(gv->HandleMessage(child)));
    co_await Seconds(0.1f);
  }
  // The children have been played or started by now; emptying the list keeps them from being
  // handled a second time.
  m->children.Clear();
  for (const RoutineHandle& running : besides) co_await running;
  if (post) co_await gv->HandleMessage(post);
}

Routine BigCardSelector::MakeCard(Ref<GameMessage> m) {
  const int depth = m->GetInt("Depth");
  const Handle<CardViewer> maker = gv->CardMap().GetOr(m->GetInt("MakerID"));
  const Handle<CardViewer> made = gv->CreateCard(m->Get<Ref<CardInfoInBattle>>("CardInfo"), true);
  // The new card hangs under its maker, so the position set further down is measured from the
  // maker.
  Reparent(made, maker);
  made->frontSide->SetActive(true);
  if (made->backSide) made->backSide->SetActive(false);
  made->showFrontSide = true;
  // Each card lies above the maker and above those made before it: a maker at 10 and Depth 2 give
  // 13. The sorting order below reads this value, so it has to be set first.
  made->SetPanelDepth(maker->panelDepth() + depth + 1);
  made->UpdateInfo(*master);
  if (made->frontSidePanel) made->frontSidePanel->sortingLayer = "Top";
  made->SetSortingLayer("Card", made->panelDepth());
  made->PlayAnimation("stand");
  // The made cards stand on a circle around their maker.
  const int step = m->Param1 == 0 ? 0 : 360 / m->Param1;
  const float radians = static_cast<float>((depth + 1) * step) * std::numbers::pi_v<float> / 180;
  made->GetNode()->SetLocalPosition({-50 * std::cos(radians), -50 * std::sin(radians), 0});
  // A Delay of 0.2 with an extra particle makes 0.72 seconds in all; the 0.02 remains even without
  // a delay.
  float wait = m->GetFloat("Delay", 0);
  if (m->Has("ExtraParticle")) {
    SetParticleSortingLayer(gv->AddEffect(m->GetString("ExtraParticle"), made->GetNode(), 1));
    wait += 0.5f;
  }
  co_await Seconds(wait + 0.02f);
}

Routine BigCardSelector::Recycle(Ref<GameMessage> m) {
  // The card must already be in the board's map. Param1 serves twice, as sorting order and as the
  // place in the deck.
  const Handle<CardViewer> card = gv->CardMap()[m->CardID];
  card->SetSortingLayer("Card", m->Param1);
  if (card->frontSidePanel) card->frontSidePanel->sortingLayer = "Card";
  PlaySound(soundCardAdded);
  gv.As<Component>()->StartRoutine(gv->GoToInsert(m->CardID, m->Param1, false));
  co_await Seconds(0.15f);
  gv.As<Component>()->StartRoutine(gv->InsertToDeck());
}

Routine BigCardSelector::MakeCardSkillParticle(Ref<GameMessage> m) {
  // The board makes the particles for its own layers; they are raised here, or the pop-up's cards
  // in "Top" would cover them.
  for (const Handle<Node>& particle : gv->MakeParticle(m)) SetParticleSortingLayer(particle);
  co_return;
}

// Only passes the message to the board; it exists because the handler table takes members of this
// class.
Routine BigCardSelector::MaxHPChange(Ref<GameMessage> m) { co_await gv->MaxHPChange(m); }

// Takes over a view and shows the slot. The index is what a later press reports to mom, which is
// not set here.
void BigCardSelectorCardPlace::Apply(const Handle<CardViewer>& cv_, int index_) {
  SetActive(true);
  cv_->GetNode()->SetParent(this);
  ClientUtil::InitTransform(cv_);
  cv = cv_;
  index = index_;
}
