/*
 * Ties the control centre to one player's board and carries the player's decisions out of it. Init
 * sets the board, the action handler and the places' centre before any input can be used. Send
 * builds an action, UserAction adds the user's id and passes it to the handler, and Action, when
 * the centre is its own handler, runs it on the live engine and queues the answer for display.
 * Block and PlayerTurnEnd put down whatever is held before they close the input, and OnFrame
 * passes the turn when its time runs out.
 */
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/widget_support.h"
#include "core/services/sound_manager.h"
#include "data/master/master_table.h"
#include "data/master/master_ui_skin.h"
#include "ui/framework/app_services.h"
#include "ui/framework/skins/ui_skin.h"

namespace {

constexpr int kCursorOrder = 200;

}  // namespace

void CardControllCenter::OnCreate() {
  for (const Handle<FieldCardPlace> place : fields) {
    if (place && place->cursorCard) place->cursorCard->SetSortingLayer("Card", kCursorOrder);
  }
}

void CardControllCenter::Init(const Handle<BattleBoard>& view, const Ref<GameMaster>& master, bool localPlayer) {
  gameView = view;
  // Each Init makes the centre its own handler, so another handler has to be set after this call
  // or it is overwritten.
  UserActionHandler = Handle<::UserActionHandler>(this);
  SetEnabled(true);
  isLocalPlayer = localPlayer;
  if (master->battleStatus->Mod == "PvP") myTurn = false;  // the live match opens the turns
  for (const Handle<CardControlArea> area : controlAreas) {
    if (area) area->Init(Handle<CardControllCenter>(this));
  }
  for (const Handle<FieldCardPlace> place : fields) Own(place);
  for (const Handle<HandCardPlace> place : hands) Own(place);
  if (myth) Own(myth);

  const Ref<BattleSnapShot> origin = master->battleOrigin ? master->battleOrigin : master->battleStatus;
  int backID = origin->User->CardBackID;
  // An ID of 0 is replaced by the default back's before the lookup. If no row or no clip of its
  // sound type is found, superSwapRdy keeps the clip it has.
  if (backID == 0) backID = GetDefaultCardBackID();
  const Ref<MasterCardBack> back =
      MasterTable::Instance().MasterCardBack.Find([&](const Ref<MasterCardBack>& row) { return row->ID == backID; });
  if (!back) return;
  const Ref<SuperSwapRdyInfo> ready = superSwapRdyClips.Find(
      [&](const Ref<SuperSwapRdyInfo>& info) { return info && info->type == back->SuperSwapSoundType && info->clip; });
  if (ready) superSwapRdy = ready->clip;
}

void CardControllCenter::SetPressState(PressState state) {
  // Code that writes _pressState directly, as MythPressed does, bypasses the listener; changes it
  // should hear go through here.
  _pressState = state;
  if (isLocalPlayer && _touchListener) _touchListener->OnPressStateChange(state);
}

void CardControllCenter::SetHoverState(HoverState state) {
  hoverState = state;
  if (isLocalPlayer && _touchListener) _touchListener->OnHoverStateChange(state);
}

void CardControllCenter::SetHandCard(int handIndex, const Handle<Node>& card, int slotCount, bool move) {
  if (!card) return;
  const Handle<HandCardPlace> place = hands[handIndex];
  Own(place);
  card->SetParent(place->GetNode()->Parent());
  place->SetCard(card, move, slotCount < 5 ? 0 : handIndex);  // a full row overlaps from left to right
}

void CardControllCenter::SetFieldCard(int fieldIndex, const Handle<Node>& card, bool move) {
  if (!card) return;
  card->SetParent(GetNode());
  fields[fieldIndex]->SetCard(card, move, 0);
}

// The places report to the centre of their own board; the screen makes the hand places as the hand grows.
void CardControllCenter::Own(const Handle<CardPlace>& place) {
  // A place that already has a centre keeps it, so SetHandCard can call this for every card it
  // lays.
  if (place && !place->center) place->center = Handle<CardControllCenter>(this);
}

Ref<GameMaster> CardControllCenter::Live() const { return gameView->Master(); }

bool CardControllCenter::CanUseSwapChance() const { return Live()->battleStatus->CanUseSwapChance(); }

void CardControllCenter::UserAction(const Ref<::UserAction>& act) {
  if (!isLocalPlayer) return;
  // A hold trick that is still charging must not fire after the player has decided on something
  // else.
  StopHoldRoutine();
  act->UserId = Live()->battleStatus->User->objectId;
  UserActionHandler->Action(act);
}

void CardControllCenter::Action(const Ref<::UserAction>& act) {
  const Ref<GameMaster> master = Live();
  const Ref<GameMessage> answer = master->Action(act);
  if (!answer) return;  // refused
  gameView->EnqueueSinglePlayMessage(answer);
  // A replay's actions are shown but not saved, or the replayed battle would be stored as the
  // player's progress.
  if (!master->Replaying) AppServices::Get().SaveBattleProgress(*master);
}

void CardControllCenter::Send(const std::string& verb, int param1, int param2) {
  UserAction(New<::UserAction>(verb, param1, param2));
}

void CardControllCenter::PlayLoop() {
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(superSwapRdy, false);
}

void CardControllCenter::StopLoop() {
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->StopSfx();
}

void CardControllCenter::Block(bool exceptFlipTop_) {
  exceptFlipTop = exceptFlipTop_;
  if (_pressState == PressState::DeckPress && exceptFlipTop) {
    block = true;  // the hold goes on, and its flip may still fire
    return;
  }
  if (_pressState == PressState::DeckPress) {
    CancelCalls("FlipTop");
    if (deckEff) deckEff->SetActive(false);
    StopLoop();
  }
  if (_pressState == PressState::UsedPress) StopHoldRoutine();
  // This relies on the order of PressState: values 3 to 11 are held cards, 1 and 2 the deck and
  // the trick button.
  if (_pressState >= PressState::MythPress) {
    // A card that is held when the board blocks would stay lifted and dimmed: it is put down, and its release is
    // refused as every other input is.
    Unhover();
    if (cursorCard) cursorCard->SetActive(false);
    FadeSelected(1);
    RestCoLeaders();
  }
  block = true;
  // Cleared after the steps above, because they and Unhover choose what to undo by the press
  // state.
  SetPressState(PressState::Nothing);
  SetHoverState(HoverState::Nothing);
}

void CardControllCenter::Unblock() {
  block = false;
  exceptFlipTop = false;
}

void CardControllCenter::PlayerTurnEnd() {
  Unhover();
  if (_pressState == PressState::DeckPress) DeckPressed(false);
  if (_pressState == PressState::UsedPress) DiscardAreaPressed(false);
  CancelCalls();
  // The held card is put down without DragEnd, so it makes no action as the turn closes.
  if (cursorCard) cursorCard->SetActive(false);
  FadeSelected(1);
  RestCoLeaders();
  SetPressState(PressState::Nothing);
  SetHoverState(HoverState::Nothing);
  myTurn = false;
  // Stops OnFrame from passing a turn that has already ended.
  remainTime = 0;
}

void CardControllCenter::OnFrame() {
  // Keeps the pass to a single one: with 0.01 seconds left and a frame of 0.016, the time falls to
  // -0.006 and the turn is passed, and the next frame returns here.
  if (remainTime <= 0) return;
  remainTime -= FrameClock::UnscaledDelta();
  if (remainTime <= 0) Send("PassMyTurn");
}

void CardControllCenter::AddTimeBonus() {
  // 8 seconds become 18, while 20 stop at 25. A clock at zero is not started again.
  if (remainTime > 0) remainTime = std::min(remainTime + kTrickTimeBonus, kMostTurnTime);
}

void CardControllCenter::FadeSelected(float alpha) {
  if (selectedRealCard) selectedRealCard->ChangeAlpha(alpha, 0.2f);
}
