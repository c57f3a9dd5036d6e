/*
 * Runs the home menu as a screen: it sets up, opens, hides and closes it, and keeps the card table
 * in step with the chosen deck. Messages enter through OnMessage, where React applies them to the
 * menu and table before they travel on to father. The index curBattleSettingIndex is the shared
 * state: Deck(), the titles, the badges and the table follow it. A deck change can run as a timed
 * routine, which has to be finished early whenever the screen or table goes away or another deck
 * is picked. Init must come before the rest, as it supplies father, table and index.
 */
#include "ui/framework/screen.h"

#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/home/table_props.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "ui/framework/motion/motion_effects.h"
#include "ui/framework/parts/blur_control.h"
#include "ui/widgets/decks/deck_pictures.h"
#include "ui/widgets/decks/user_stat_viewer.h"

void MyHomeMenuController::Init(const Ref<UserInfo>& player) {
  if (!father) father = AppServices::Get().Hub();
  if (!table) table = MainCardTable::Instance;
  user = player;
  curBattleSettingIndex = Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX");
  // The cached index may point past this player's decks: a stored 4 with three decks falls back to
  // 0. At least one deck must exist, since index 0 is not checked.
  if (!user->BattleSetting.HasIndex(curBattleSettingIndex)) curBattleSettingIndex = 0;
  ShowDeckTitle();
  statViewer->Apply(Deck(), user);
  UpdateUserInfo(user);
  table->Init(user, curBattleSettingIndex);
  table->Apply(user, curBattleSettingIndex);
}

// Looked up anew at each call, so it follows the index at once. The index must be valid.
Ref<BattleSetting> MyHomeMenuController::Deck() const { return user->BattleSetting[curBattleSettingIndex]; }

void MyHomeMenuController::ShowDeckTitle() {
  deckName->SetText(Deck()->GetDeckName());
  // Players count from one: index 0 is shown as 1.
  deckNum->SetText(std::to_string(curBattleSettingIndex + 1));
}

void MyHomeMenuController::UpdateUserStat() { userStat->Apply(Deck(), user, true); }

void MyHomeMenuController::RedrawStats() {
  statViewer->Apply(Deck(), user);
  UpdateUserStat();
}

// The change without animation. The deck passed in must be the one at curBattleSettingIndex,
// because the title, stats and table are taken from the index and only the card back and skin from
// the argument.
void MyHomeMenuController::ApplyBattleSetting(const Ref<BattleSetting>& deck) {
  ShowDeckTitle();
  RedrawStats();
  UpdateUserInfo(user);
  table->cardTextureBakery->ChangeCardBack(deck->CardBackID);
  table->cardTextureBakery->UpdateCardBackCapture();
  table->Apply(user, curBattleSettingIndex);
  OnMessage(this, EPopupMsg::UISkinChanged, {curBattleSettingIndex, deck->UISkinID});
}

// The animated change, spread over several waits. SelectBattleSetting ends a running change before
// it moves the index, so deck and index still agree after each wait. The steps after the landing
// are repeated in OnFinishChangeBattleSetting for a change that is cut short.
Routine MyHomeMenuController::ChangeBattleSetting(Ref<BattleSetting> deck) {
  constexpr float kLift = 0.5f;  // table units
  const Handle<Node> pile = table->deckRoot;
  // An earlier tween could still be moving the pile, and the lift below is measured from its
  // resting place.
  Tween::CancelAll(pile);
  pile->SetLocalPosition(table->oriDeckPos);
  ShowDeckTitle();
  RedrawStats();
  UpdateUserInfo(user);
  co_await Seconds(0.3f);
  table->GoAround();
  co_await Seconds(0.3f);

  table->cardTextureBakery->ChangeCardBack(deck->CardBackID);
  table->cardTextureBakery->UpdateCardBackCapture();
  table->UpdateCards(deck->CardList, deck->MythCard);
  // The pile rises by the lift while its cards stay where they are, so that it can drop back with the new deck.
  const Vec3 back{0, 0, -1};  // up, in the table's space
  pile->SetLocalPosition(table->oriDeckPos + back * kLift);
  // The pile moves by -0.5 in z and each card by +0.5 within it, so a card at local z 0 goes to
  // 0.5 and stays where it was seen.
  for (const Handle<Node>& card : pile->Children()) card->SetLocalPosition(card->LocalPosition() - back * kLift);
  // The drop waits for the cards, since moving the pile would carry along cards still on their
  // way.
  co_await Until([this] { return !table->IsRunningCardMoveRoutine() && !table->IsCardMoving(); });
  co_await Seconds(0.15f);
  co_await Tween::Move(pile, table->oriDeckPos, 0.15f).Eased(Ease::OutBounce);
  co_await Seconds(0.05f);
  SoundManager::Instance()->PlaySfx(table->soundDropDeck);
  co_await Seconds(0.02f);
  OnMessage(this, EPopupMsg::UISkinChanged, {curBattleSettingIndex, deck->UISkinID});
  table->gachaHelper->shaker->UpdateOriginalData();
  table->gachaHelper->shaker->DoShake(0.012f, 0.005f);
  table->Apply(user, curBattleSettingIndex);
}

// Ends a change at whatever wait it has reached: the pile goes to its resting place and the skin
// message and table update are made at once, while sound and shake are dropped. It works on
// curBattleSettingIndex, so call it before that index moves.
void MyHomeMenuController::OnFinishChangeBattleSetting() {
  changeBattleSettingRoutine.Stop();
  changeBattleSettingRoutine = {};
  Tween::CancelAll(table->deckRoot);
  table->deckRoot->SetLocalPosition(table->oriDeckPos);
  OnMessage(this, EPopupMsg::UISkinChanged, {curBattleSettingIndex, Deck()->UISkinID});
  table->Apply(user, curBattleSettingIndex);
}

void MyHomeMenuController::Open(const PopupListener& listener) {
  listener->OnMessage(this, EPopupMsg::Opened, {});
  SetActive(true);
  // Replays the entrance if there are tweeners; otherwise it merely leaves the screen active.
  Hide(false);
  StackingRequest(this, New<CameraRequest>(CamPos::CardTable, 0.5f, true));
  // The map lies unseen behind the table, and its drag area would take the touches meant for the cards.
  StackingRequest(this, New<RequestData>(EStackingRequest::ShowWorldMap, false));
  // Named so that Close can cancel it within the 0.15 seconds.
  After(0.15f, [this] { StackingRequest(this, New<CameraBlurRequest>(false)); }).Named("Unblur");
  listener->OnMessage(this, EPopupMsg::ShowSocialBtns, {true});
  UpdateUserInfo(user);
}

void MyHomeMenuController::Close() {
  CancelCalls("Unblur");  // a closed screen's request would never be released
  // Comes before father is told of the closing, as finishing the change still sends a skin
  // message.
  CutDeckChangeShort();
  SetActive(false);
  if (!father) return;
  father->OnMessage(this, EPopupMsg::ShowSocialBtns, {false});
  father->OnMessage(this, EPopupMsg::Closed, {});
}

// A change stopped with its screen would leave the pile in the air and the new deck half applied.
void MyHomeMenuController::CutDeckChangeShort() {
  if (changeBattleSettingRoutine.IsRunning()) OnFinishChangeBattleSetting();
}

void MyHomeMenuController::ShowCardTable(bool show) {
  if (!show) CutDeckChangeShort();
  SetActive(show);
  table->SetActive(show);
}

// Without tweeners, hiding switches the screen off, so a running deck change is finished first.
// With tweeners the screen stays active and the change may run on. Hiding then jumps to the end of
// each tween before playing it backwards, so it starts from the fully shown state even if the
// entrance was still under way.
void MyHomeMenuController::Hide(bool hide) {
  if (hideTweeners.Empty()) {
    if (hide) CutDeckChangeShort();
    return SetActive(!hide);
  }
  for (Handle<Tweener> tweener : hideTweeners) {
    if (hide) {
      tweener->Sample(1);
      tweener->PlayReverse();
    } else {
      tweener->Replay();
    }
  }
}

void MyHomeMenuController::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  // Requests to hide the home menu end here, with on meaning hidden. The others are passed to
  // father.
  req->req == EStackingRequest::HideHomeMenu ? Hide(req->on) : father->StackingRequest(popup, req);
}

// React comes first, so father hears of a message when the home has already followed it. Messages
// sent from inside React reach father before the one that caused them.
void MyHomeMenuController::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  React(sender, msg, param);
  father->OnMessage(sender, msg, param);
}

void MyHomeMenuController::React(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Fits only messages whose first parameter is a deck index; others carry lists, ids or flags
  // there.
  const auto isAboutThisDeck = [&] { return param[0].As<int>() == curBattleSettingIndex; };
  switch (msg) {
    case EPopupMsg::UserInfoUpdated: return UpdateUserInfo(user);
    case EPopupMsg::Opened:
      if (sender) OnScreenOpened(sender->GetName());
      return;
    case EPopupMsg::Closed:
      if (sender && sender->GetName() == "DeckEditor") table->SetEditMode(false);
      if (sender && sender->GetName() == "EquipComposeResultPopup") customClose = false;
      return;
    case EPopupMsg::CardListUpdated:
      table->UpdateCards(param[0].As<List<int>>(), param[1].As<int>());
      table->UpdateUserInfo(user, param[0].As<List<int>>());
      return RedrawStats();
    case EPopupMsg::RuneSettingUpdated:
      table->runeBoard->Apply(user, param[0].As<List<std::string>>(), param[1].As<List<std::string>>());
      UpdateRuneNoti(user);
      // UpdateRuneNoti changes badges without reporting them, so the hub is told here.
      SendHomeBadge();
      RedrawStats();
      return UpdateButtons();
    case EPopupMsg::RuneEquipEff:
      for (int slot : param[0].As<List<int>>()) table->runeBoard->runes[slot]->ShowEquipEffect();
      return;
    case EPopupMsg::DeckName:
      // Renaming another deck must not change the labels of the one on the table.
      if (!isAboutThisDeck()) return;
      for (Handle<Label> label : {table->deckName, deckName})
        label->SetText(BattleSetting::GetDeckName(param[1].AsText()));
      return;
    case EPopupMsg::WorldCameraBlur: return table->blur->SetIsOn(param[0].As<bool>(), 1);
    case EPopupMsg::ShowCardTableMasteryEffect: return table->mastery->ShowUpgradeEff(param[0].As<List<int>>());
    case EPopupMsg::OnBattleSettingChanged:
      if (isAboutThisDeck()) ApplyBattleSetting(Deck());
      return;
    case EPopupMsg::BattleSettingSelected:
      // Picking the deck already shown, or an index the player doesn't have, does nothing.
      if (isAboutThisDeck() || !user->BattleSetting.HasIndex(param[0].As<int>())) return;
      return SelectBattleSetting(param[0].As<int>());
    case EPopupMsg::CardBackChanged:
      // Drops the deck index and sends the rest on as a preview: with deck 2 showing, {2, 7}
      // becomes {7}. Changes to other decks leave the table alone.
      if (isAboutThisDeck()) OnMessage(sender, EPopupMsg::CardBackPreview, param.GetRange(1, param.Count() - 1));
      return;
    case EPopupMsg::NewUISkinTouched: return ForgetNewItem(user->NotiData->NewUISkin, param[0].As<int>());
    case EPopupMsg::NewCardBackTouched: return ForgetNewItem(user->NotiData->NewCardBack, param[0].As<int>());
    case EPopupMsg::SummonCardByPiece:
      cardPieceNoti->SetActive(NotiData::IsCardPieceNoti(user));
      return SendHomeBadge();
    case EPopupMsg::NewUISkinChanged: return UpdateSkinNoti(user);
    case EPopupMsg::EquipSettingUpdated:
      UpdateUserStat();
      UpdateEquipNoti(user);
      return UpdateButtons();
    case EPopupMsg::CardBackPreview:
      table->cardTextureBakery->ChangeCardBack(param[0].As<int>());
      return table->cardTextureBakery->UpdateCardBackCapture();
    case EPopupMsg::RuneCountUpdated: {
      const List<std::string> changed = param[0].As<List<std::string>>();
      const auto shown = [&](const Handle<CardTableRuneImg>& socket) {
        // Sockets without data are passed over. The counts are redrawn only if a changed rune lies
        // on the board.
        return socket->GetData() && changed.Contains(socket->GetData()->objectId);
      };
      if (table->runeBoard->runes.Any(shown)) table->runeBoard->UpdateRuneCount();
      return;
    }
    default: return;
  }
}

// Another of the player's decks takes the table.
void MyHomeMenuController::SelectBattleSetting(int index) {
  // Has to precede the new index, or the old change would be finished with the new deck's data.
  if (changeBattleSettingRoutine.IsRunning()) OnFinishChangeBattleSetting();
  curBattleSettingIndex = index;
  // The change is shown only where it can be seen: on the table of an open home.
  if (!IsActiveInScene() || !table->IsActiveInScene()) return ApplyBattleSetting(Deck());
  changeBattleSettingRoutine = StartRoutine(ChangeBattleSetting(Deck()));
}

void MyHomeMenuController::OnScreenOpened(const std::string& name) {
  if (name == "DeckEditor") {
    table->SetEditMode(true);
    // Set before the update below, which reads it to put out the growth badge.
    deckEditorOpened = true;
    UpdateCardGrowthNoti(user);
    SendHomeBadge();
  } else if (name == "EquipMenu") {
    equipMenuOpened = true;
    UpdateEquipNoti(user);
    SendHomeBadge();
  } else if (name == "EquipComposeResultPopup") {
    customClose = true;
  }
}

void MyHomeMenuController::OnNameEdit() {
  // Fills in the stored name, not the title made by GetDeckName, because OnNameSubmit compares
  // against the stored one.
  battleSettingNameInput->SetText(Deck()->CardDeckName, false);
  battleSettingNameInput->SetActive(true);
  Input::Select(battleSettingNameInput);
}

void MyHomeMenuController::OnNameEditEnd() { battleSettingNameInput->SetActive(false); }

void MyHomeMenuController::OnNameSubmit(const std::string& name) {
  if (name == Deck()->CardDeckName) return Input::Select({});
  // The index is bound at submission. If deck 1 is renamed and the player moves to deck 2 before
  // the answer, the name still goes to deck 1.
  user->CallCloudFunction("SaveCardDeckName", {{"CardDeckName", name}, {"BattleSettingIndex", curBattleSettingIndex}},
                          BindWeak(&MyHomeMenuController::OnNameSaved, curBattleSettingIndex, name));
}

void MyHomeMenuController::OnNameSaved(int index, const std::string& name, const CloudResult& result) {
  Input::Select({});
  // On failure the stored name is untouched, and the title is redrawn from it.
  if (result.failed) {
    ShowDeckTitle();
    return OnMessage(this, EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(result.error)});
  }
  user->BattleSetting[index]->CardDeckName = name;
  OnMessage(this, EPopupMsg::DeckName, {index, name});
  OnMessage(this, EPopupMsg::NewUserInfoReceived, {});
}

void MyHomeMenuController::SpringScroll(const Handle<Node>& target, float strength) {
  const Handle<ScrollView> view = target ? target->GetInParents<ScrollView>() : Handle<ScrollView>();
  if (!view) return;
  // The window goes to the target's own place under its parent, a little below it.
  const Vec3 at = target->LocalPosition();
  // A target at y -120 gives -125. A target outside a scroll view was already turned away above.
  view->SpringTo({at.x, at.y - 5}, strength);
}

void MyHomeMenuController::ShowGachaReadyEff(int effectIndex, const std::optional<List<Ref<MasterCard>>>& cards) {
  table->gachaHelper->ShowGachaReadyEff(effectIndex, cards);
  // Beside a card already due: whichever comes first shows the next card and takes the other away.
  After(0.7f, &MyHomeMenuController::ShowNextCard).Named("ShowNextCard");
}

void MyHomeMenuController::ShowNextCard() {
  table->gachaHelper->ShowNextCard();
  // Cancels by name whatever call is still waiting, so that one chain remains, repeating every 3
  // seconds until HideGachaReadyEff cancels it.
  CancelCalls("ShowNextCard");
  After(3, &MyHomeMenuController::ShowNextCard).Named("ShowNextCard");
}

void MyHomeMenuController::HideGachaReadyEff(bool immediately) {
  table->gachaHelper->HideGachaReadyEff(immediately);
  CancelCalls("ShowNextCard");
}
