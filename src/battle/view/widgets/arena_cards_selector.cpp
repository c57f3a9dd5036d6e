/*
 * Deals the card candidates of the queued rules into slots, one rule at a time, and turns drags
 * and the redraw button into user actions for the engine. Nothing is picked locally: an action
 * goes out with the current rule's ID, and the card moves only when the engine's message reaches
 * OnChoose. Bind must come first, then Reserve, then OnStart. After an answer, OnEnd deals
 * whatever rule now heads the queue, or closes the popup when none is left. The held copy and its
 * real card are shared by the player's drag and the engine's pick, which both go through
 * CandidatePressed.
 */
#include "battle/view/widgets/arena_cards_selector.h"

#include "base/numbers.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/game_message.h"
#include "battle/model/user_action.h"
#include "battle/rules/components/extra_component.h"
#include "battle/view/widgets/card_controller.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "core/local_text.h"
#include "core/services/node_util.h"
#include "core/services/sound_manager.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/counters/num_effect.h"

namespace {

constexpr float kFadeSeconds = 0.2f;
constexpr int kShowDepth = 99;
constexpr float kPickStrength = 10;
constexpr float kSkillViewRise = 428;
// Local to the selector, as a dealt card is made its child before it is placed here.
const Vec3 kDealFrom{-300, -500, 0};

// The side panel has a sorting order of its own, so it is lifted along with the card. MoveIntoDeck
// puts both back on the "Card" layer.
void PlaceOnTop(const Handle<CardViewer>& card, int order, int panelOrder) {
  card->SetSortingLayer("Top", order);
  if (card->frontSidePanel) {
    card->frontSidePanel->sortingLayer = "Top";
    card->frontSidePanel->sortingOrder = panelOrder;
  }
}

}  // namespace

void ArenaCardsSelector::OnCreate() {
  InGamePopupView::OnCreate();
  // Stays off until Apply has dealt an offer and knows how many redraws are left.
  if (btnMulligan) btnMulligan->SetInteractable(false);
  for (const Handle<CandidateCardPlace>& slot : candidates) {
    // Far above the order 2 of the dealt cards, so that the copy being dragged is drawn over them.
    if (slot && slot->cursorCard) slot->cursorCard->SetSortingLayer("Top", 200);
  }
}

// The methods below use the battle and the board without checking them, so this runs before any of
// them.
void ArenaCardsSelector::Bind(const Ref<GameMaster>& master_, const Handle<BattleBoard>& view,
                              std::string battleMusic_) {
  master = master_;
  gv = view;
  battleMusic = std::move(battleMusic_);
  const Handle<CardSelector> self = Handle<ArenaCardsSelector>(this).As<CardSelector>();
  for (int i = 0; i < candidates.Count(); ++i) {
    candidates[i]->center = self;
    candidates[i]->index = i;
    // In a replay the player can't drag, yet the engine's picks still show, since AddCardToDeck
    // calls CandidatePressed itself.
    if (const auto drag = candidates[i]->Get<DragObject>()) drag->SetEnabled(!master->Replaying);
  }
  for (int i = 0; i < areas.Count(); ++i) {
    areas[i]->acs = self;
    areas[i]->index = i;
  }
}

// ---- The flow ----

Routine ArenaCardsSelector::OnStart() {
  GetNode()->SetActive(true);
  // Zero changes: the counters take the totals of the present deck and no floating number appears.
  CalcStat(0, 0, 0);
  co_await Seconds(kDealDelay);
  if (!candidateComponents_.Empty()) co_await Apply(candidateComponents_.First());
}

void ArenaCardsSelector::Reserve(const Ref<ExtraComponent>& component) { candidateComponents_.Add(component); }

// Swaps the rule in its place, so the queue keeps its order. A rule that is not queued is ignored
// rather than added.
void ArenaCardsSelector::UpdateCandidateComponent(const Ref<ExtraComponent>& component) {
  const int at = candidateComponents_.FindIndex(
      [&](const Ref<ExtraComponent>& held) { return held->IDInBattle == component->IDInBattle; });
  if (at >= 0) candidateComponents_[at] = component;
}

bool ArenaCardsSelector::Holds(int ruleID) const {
  return candidateComponents_.Any([&](const Ref<ExtraComponent>& held) { return held->IDInBattle == ruleID; });
}

void ArenaCardsSelector::Forget(int ruleID) {
  candidateComponents_ =
      candidateComponents_.Where([ruleID](const Ref<ExtraComponent>& held) { return held->IDInBattle != ruleID; });
}

// The ID and the redraw count are set before dealing, as the user actions and EnableMulliganBtn
// read them. With three candidates the button wakes after about 0.8 seconds: three steps of 0.1,
// then kDealDelay.
Routine ArenaCardsSelector::Apply(Ref<ExtraComponent> component) {
  currentId = component->IDInBattle;
  UpdateMulliganCnt(*component);
  co_await OnCandidates(component->OfferedCards());
  co_await Seconds(kDealDelay);
  EnableMulliganBtn(true);
}

Routine ArenaCardsSelector::OnCandidates(List<Ref<CardInfoInBattle>> offer) {
  candidateList_ = offer;
  for (int i = 0; i < offer.Count() && i < candidates.Count(); ++i) {
    const Handle<CardViewer> card = gv->CreateCard(offer[i], true);
    const Handle<Node> node = card->GetNode();
    node->SetParent(GetNode());
    ClientUtil::InitTransform(card);
    card->ImmidateFlip(false);  // face down
    // Set after InitTransform, which would otherwise wipe the starting point.
    node->SetLocalPosition(kDealFrom);
    PlaceOnTop(card, 2, 1);
    co_await Seconds(0.1f);
    if (!card) continue;  // the battle moved on meanwhile
    GoToCandidate(offer[i]->ID, i);
    candidates[i]->SetCard(node);
  }
}

// Finds the card by ID in the board's map and does nothing if it has gone from there.
void ArenaCardsSelector::GoToCandidate(int cardID, int index) {
  const Handle<CardViewer> card = gv->CardMap().GetOr(cardID);
  if (!card) return;
  card->OffAllPositionTween();
  card->SetPanelDepth(kShowDepth);
  Tween::Scale(card, 1, 0.1f);
  card->UpdateInfo(*master);
  card->fieldIndex = index;
  card->FrontFlip(false, 0.3f, 0.1f);
  card->SetCardInputable(false);  // the slot under it takes the touches
  card->ResumeAnimation();
  gv->PlaySound("soundCardDrop");
}

// A pick has already taken its rule from the queue through OnChoose, so the first is the next
// rule. A redraw takes none, so the same rule is dealt again.
Routine ArenaCardsSelector::OnEnd() {
  if (candidateComponents_.Empty()) {
    co_await Closing();
    co_return;
  }
  CalcStat(0, 0, 0);  // a pick before this one changed the deck
  co_await Apply(candidateComponents_.First());
}

Routine ArenaCardsSelector::Closing() {
  EnableMulliganBtn(false);
  SoundManager::Instance()->BGMFadeOut(33);
  co_await Seconds(0.5f);
  // Without a battle track nothing new starts and the fade-out stands.
  if (!battleMusic.empty()) SoundManager::Instance()->PlayMusic(battleMusic, true);
  for (const Handle<AlphaTweener>& fade : GetNode()->GetAllInChildren<AlphaTweener>()) fade->PlayReverse();
  Close();
}

void ArenaCardsSelector::UpdateTierIndicator(int tier, int tierTotal, int presetCnt) {
  const auto& cards = master->User()->cardinfos;
  int picked = 0;
  // The first presetCnt cards of the deck are not counted. With presetCnt 2 and tiers 1, 1, 1, 2,
  // 1, tier 1 counts 2 cards: those at indices 2 and 4.
  for (int i = std::max(0, presetCnt); i < cards.Count(); ++i) {
    const Ref<MasterCard> row = MasterTable::Instance().MasterCard.GetOr(cards[i]->MasterCardID);
    if (row && row->Tier == tier) ++picked;
  }
  tierCount->SetText(Format(ClientUtil::GetLocalStr(Format("ARENA_SELECT_CARD_TIER_{0}", tier)), picked, tierTotal));
}

// ---- The player's input ----

void ArenaCardsSelector::Mulligan() {
  // The count is not lowered here: it changes when UpdateMulliganCnt reads it from a rule.
  if (master->Replaying || currentMulliganCnt <= 0) return;
  EnableMulliganBtn(false);  // until the new candidates are dealt
  gv->SendUserAction("ExtraCardMulligan", 0, currentId);
}

// The area's index is not sent: a drop on one area picks the same as on another.
void ArenaCardsSelector::OnSelect(int candidateIndex, int selectedAreaIndex) {
  if (!master->Replaying) gv->SendUserAction("PickExtraCard", candidateIndex, currentId);
}

// Takes up or lets go of a slot's copy, for a drag as for the engine's pick. An index outside the
// slots, such as the -1 of CandidateIndexOf, does nothing.
void ArenaCardsSelector::CandidatePressed(int index, bool press) {
  if (!candidates.HasIndex(index)) return;
  const Handle<CandidateCardPlace> slot = candidates[index];
  if (press) {
    if (!slot->cardddd) return;
    // One candidate is held at a time. A second finger, or the engine's pick of another slot, puts back the copy
    // that was held: left to follow the finger, it would hover over the areas as no one's copy.
    if (cursorCard && cursorCard != slot->cursorCard)
      LetGoOfCandidate(cursorCard, selectedRealCard, skillViewer, HeldCandidateSlot(candidates, cursorCard), false);
    const Handle<CardViewer> real = slot->cardddd->Get<CardViewer>();
    cursorCard = slot->cursorCard;
    selectedRealCard = real;
    cursorCard->ChangeAlpha(1, kFadeSeconds, true);
    selectedRealCard->ChangeAlpha(0.5f, kFadeSeconds, true);
    UpdateLeaderCardView(selectedRealCard);
    cursorCard->SetCib(real->cib());
    cursorCard->fieldIndex = real->fieldIndex;
    // The copy is reused from press to press. Its old controllers go at once, so that the one
    // added below is the only one.
    for (const Handle<CardController>& controller : cursorCard->GetAll<CardController>()) DestroyNow(controller);
    cursorCard->GetNode()->SetLocalPosition({0, 0, 0});
    cursorCard->GetNode()->SetLocalScale(1);
    cursorCard->Add<SelectableCardController>();
    cursorCard->SetCardInputable(false);
    cursorCard->SetActive(true);
    slot->selected = true;
    return;
  }
  // Only the slot whose copy is held lets go of it.
  if (cursorCard && cursorCard == slot->cursorCard)
    LetGoOfCandidate(cursorCard, selectedRealCard, skillViewer, slot, true);
}

void ArenaCardsSelector::ToggleLeaderCardView(bool show) { skillViewer->SetActive(show); }

void ArenaCardsSelector::UpdateLeaderCardView(const Handle<CardViewer>& card) {
  const Ref<CardInfoInBattle> shown = card->cib();
  const auto mock = New<CardInfoInBattle>(CardInfo::CreateMockCardInfo(shown->ID, shown->MasterCardID));
  mock->Set(&CardInfoInBattle::ID, shown->ID);
  // A look at the skills of a card not yet in the deck: on a copy of the battle, never the live one.
  const auto scratch = New<GameMaster>();
  scratch->battleStatus = master->battleStatus->PreviewCopy();
  skillViewer->SetActive(true);
  skillViewer->Apply(mock, *scratch, {}, card->GetNode(), false, false);
  const Handle<Node> box = skillViewer->GetNode();
  // The order matters: first onto the card, then up in the box's local units, then back inside the
  // panel. A box that lands at local y -200 rises to 228 before KeepInside.
  box->SetWorldPosition(card->GetNode()->WorldPosition());
  box->SetLocalPosition(box->LocalPosition() + Vec3{0, kSkillViewRise, 0});
  if (const auto panel = Get<Panel>()) panel->KeepInside(skillViewer);
}

// ---- The engine's answers ----

Routine ArenaCardsSelector::OnChoose(Ref<GameMessage> m) {
  EnableMulliganBtn(false);
  // An index outside the offer picks nothing: then only the rule goes.
  if (CandidateIndexOf(m->Param1) >= 0) AddCardToDeck(m->Param1, m->GetInt("DeckIndex"));
  Forget(m->Param2);
  // Slightly longer than the 0.5 seconds that MoveIntoDeck waits in all, so the card is on its way
  // into the deck before the caller goes on.
  co_await Seconds(0.55f);
}

int ArenaCardsSelector::CandidateIndexOf(int cardID) const {
  for (int i = 0; i < candidates.Count(); ++i) {
    if (!candidates[i]->cardddd) continue;
    const Handle<CardViewer> card = candidates[i]->cardddd->Get<CardViewer>();
    // The card must still be a child of its slot: one that has moved elsewhere no longer counts as
    // a candidate.
    if (card && card->cib() && card->cib()->ID == cardID && card->GetNode()->Parent() == candidates[i]->GetNode())
      return i;
  }
  return -1;
}

// Needs a card that CandidateIndexOf finds, which OnChoose checks beforehand. The press makes it
// the selected card, just as a drag would.
void ArenaCardsSelector::AddCardToDeck(int cardID, int deckIndex) {
  const int index = CandidateIndexOf(cardID);
  CandidatePressed(index, true);
  gv->PlaySound("soundCardDrop");
  // Kept in a local, because the shared field changes hands with each press and is emptied at the
  // end.
  const Handle<CardViewer> real = selectedRealCard;
  StartRoutine(MoveIntoDeck(real, deckIndex, kPickStrength));
  // Undoes at once the half fade that the press began.
  real->ChangeAlpha(1, 0, true);
  CandidatePressed(index, false);
  candidates[index]->cardddd = nullptr;  // the slot gives the card up to the deck
  selectedRealCard = {};
}

// The card may be destroyed during either wait, so its handle is checked after each, and its ID is
// read while it is surely there.
Routine ArenaCardsSelector::MoveIntoDeck(Handle<CardViewer> card, int deckIndex, float strength) {
  gv->MoveCard(card, cardShowPos, {0, 0, 0}, kShowDepth, strength, {});
  co_await Seconds(0.3f);
  if (!card) co_return;
  const int cardID = card->cib()->ID;
  // The screen's own routines: they go on should the selector close meanwhile.
  gv.As<Component>()->StartRoutine(gv->GoToInsert(cardID, deckIndex, false));
  co_await Seconds(0.2f);
  gv.As<Component>()->StartRoutine(gv->InsertToDeck());
  if (!card) co_return;
  // Only now does it leave the "Top" layer, having stayed there for the flight.
  card->SetSortingLayer("Card", 1);
  if (card->frontSidePanel) {
    card->frontSidePanel->sortingLayer = "Card";
    card->frontSidePanel->sortingOrder = 0;
  }
}

Routine ArenaCardsSelector::DropSelectableCards(Ref<GameMessage> m) {
  EnableMulliganBtn(false);
  for (const Value& id : m->Get<List<Value>>("DroppedCardIDs")) {
    const int cardID = id.As<int>();
    const Handle<CardViewer> card = gv->CardMap().GetOr(cardID);
    if (card) {
      gv->AddEffect("ParticleEffect/CloneDestroyEff", card->GetNode(), 1, GetNode());
      Destroy(card->GetNode());
    }
    // Removed even if the view is already gone, so that later lookups by this ID find nothing.
    gv->CardMap().Remove(cardID);
  }
  co_await Seconds(0.25f);
}

// ---- Counters ----

void ArenaCardsSelector::CalcStat(int64_t atk, int64_t rcv, int64_t hlh) {
  int64_t sumAtk = atk;
  int64_t sumRcv = rcv;
  int64_t sumHlh = hlh;
  const Ref<BattleSnapShot> state = master->battleStatus;
  for (const Ref<CardInfoInBattle> card : master->User()->cardinfos) {
    sumAtk += ToInt64(card->GetAtk(state));
    sumRcv += ToInt64(card->GetRcv(state));
    sumHlh += card->Hlh;
  }
  totalAtk->SetTargetValue(static_cast<double>(sumAtk), true);
  totalRcv->SetTargetValue(static_cast<double>(sumRcv), true);
  totalHlh->SetTargetValue(static_cast<double>(sumHlh), true);
  ShowChange(totalAtk, atk);
  ShowChange(totalRcv, rcv);
  ShowChange(totalHlh, hlh);
}

// No number is made for a change of zero. The prefix is set for gains only.
void ArenaCardsSelector::ShowChange(const Handle<Count>& total, int64_t change) {
  if (change == 0 || !numEffectTemplate) return;
  const Handle<Node> made = Instantiate(numEffectTemplate, total->GetNode());
  made->SetActive(true);
  if (const Handle<NumEffect> number = made->GetInChildren<NumEffect>()) {
    number->SetPrefix(change > 0 ? "+" : "");
    number->SetValue(change, change);
    number->SetFontColor(1, 1, 1, 1);
    number->SetFontScale(0.7f);
  }
  DestroyAfter(made, 2);
}

// Param1 is the redraws left and Param2 the figure they are shown against, as in "2 / 3". Call it
// before EnableMulliganBtn, which reads the count.
void ArenaCardsSelector::UpdateMulliganCnt(const ExtraComponent& component) {
  currentMulliganCnt = ToInt32(component.Param1);
  labelMulliganCnt->SetText(Format("{0} / {1}", currentMulliganCnt, ToInt32(component.Param2)));
}

void ArenaCardsSelector::EnableMulliganBtn(bool on) {
  // Asking for "on" is not enough: with no redraws left, or in a replay, the button stays off.
  btnMulligan->SetInteractable(on && currentMulliganCnt > 0 && !master->Replaying);
}
