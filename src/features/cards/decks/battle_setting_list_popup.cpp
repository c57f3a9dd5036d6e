/*
 * Shows one deck preset at a time, with a selector to move between presets and actions to use,
 * buy, load, swap, reset, share or copy one. selectedIndex is the preset on show and usingIndex
 * the one in use; UpdateUI derives the buttons and the viewer from them, so it has to run after
 * either changes. Paste, swap and reset all go through Change, which makes the server call and
 * reports the outcome. Messages about changed decks or a changed player come back through
 * OnMessage to Reselect, which checks the index again before drawing.
 */
#include "data/client/outside/share_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/decks/deck_screens.h"
#include "platform/device/desktop.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_picker.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/battle_setting_viewer.h"
#include "ui/widgets/decks/deck_pictures.h"

using ClientUtil::GetLocalStr;

namespace {

// Just above the row of buttons, by the one that was tapped, where it covers no title of a pop-up opened next.
constexpr float kButtonsToastHeight = -360;

}  // namespace

// Prices are looked up by the number of presets already owned, and counts past the end of the
// table cost the last price. With prices 10, 20 and 30, owning one gives 20 and owning five gives
// 30; an empty table gives 0.
int BattleSettingListPopup::GetPrice(int curCount) {
  const List<int>& prices = MasterTable::Const()->BattleSettingUnlockPrice;
  return prices.Empty() ? 0 : prices.GetOr(curCount, prices.Last());
}

void BattleSettingListPopup::Apply(const Ref<UserInfo>& player, float blockerAlpha, const std::string& indexKey) {
  user = player;
  cachedIndexKey = indexKey;
  contextMenu->SetActive(false);
  // Zero or a negative alpha leaves the blocker with the target it already has.
  if (blockerAlpha > 0) blocker->to = blockerAlpha;
  viewer->father = this;
  // Another player's decks open at the one this list last had in use.
  int index = usingIndex;
  if (user->IsLocalUser()) {
    index = selectedIndex = usingIndex = Preferences::GetInt(cachedIndexKey, selectedIndex);
  } else {
    usingObj->SetActive(false);
  }
  // A stored index can lie beyond this player's list: with 4 stored and three presets, all the
  // indexes fall back to 0. The stored preference itself is not rewritten here.
  if (!user->BattleSetting.HasIndex(index)) index = selectedIndex = usingIndex = 0;
  selector->Apply(user, this, index);
  UpdateUI();
}

// The use button and the in-use mark exclude each other, and both stay hidden for another player's
// decks.
void BattleSettingListPopup::UpdateUI() {
  const bool mine = user->IsLocalUser();
  useBtn->SetActive(mine && selectedIndex != usingIndex);
  usingObj->SetActive(mine && selectedIndex == usingIndex);
  const int count = user->BattleSetting.Count();
  // The length of the price table is also the limit on presets: with eight prices the button shows
  // at seven presets and goes at eight.
  buyBtn->SetActive(mine && count < MasterTable::Const()->BattleSettingUnlockPrice.Count());
  buyPrice->SetText(ToText(GetPrice(count)));
  viewer->Apply(user, selectedIndex, {}, true, false);
  copyBtn->SetActive(mine);
}

// An index outside the list becomes 0 and is not clamped to the nearest one. The selector is
// applied again as well, since the number of presets may have changed.
void BattleSettingListPopup::Reselect(int index) {
  selectedIndex = user->BattleSetting.HasIndex(index) ? index : 0;
  selector->Apply(user, this, selectedIndex);
  UpdateUI();
}

void BattleSettingListPopup::OnUse() {
  Preferences::SetInt(cachedIndexKey, selectedIndex);
  SendToFather(EPopupMsg::BattleSettingSelected, {selectedIndex});
  useBtn->SetActive(false);
  ReqClose();
}

void BattleSettingListPopup::OnBuy() {
  const int price = GetPrice(user->BattleSetting.Count());
  // OnUsing decides whether the purchase may go on; when it returns false, no question is asked.
  if (!user->OnUsing("Cash", price, {.listener = this})) return;
  ClientUtil::ShowYesNoPopupBox(FormatLocal("ASK_BUY_DECK_PRESET", price), this,
                                BindWeak(&BattleSettingListPopup::_OnBuy));
}

void BattleSettingListPopup::_OnBuy() {
  // The button stays off until OnBought runs, so a second tap cannot send a second purchase while
  // the first is under way.
  buyBtn->SetInteractable(false);
  // The count the player saw: the server refuses a price for a list that has grown since.
  user->CallCloudFunction("AddBattleSetting", {{"BattleSettingCount", user->BattleSetting.Count()}},
                          Bind(&BattleSettingListPopup::OnBought));
}

void BattleSettingListPopup::OnBought(const CloudResult& result) {
  // The reply may arrive after the pop-up has closed, and then no widget is touched.
  if (sceneClosed) return;
  buyBtn->SetInteractable(true);
  if (!result.Succeeded()) return Toast(RefusalText(result));
  // The new preset is taken to be the last one, which relies on the player's list having grown
  // before this callback runs. Going from three presets to four selects index 3.
  Reselect(user->BattleSetting.Count() - 1);
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_BATTLESETTING_ADDED")});
}

void BattleSettingListPopup::ToggleContextMenu() { contextMenu->SetActive(!contextMenu->IsActive()); }

// Loading and swapping share this picker and differ in title, deck code button and the method
// called with the choice. The arguments are captured by value because the fill callback is handed
// to the scene loader and may outlive this call.
void BattleSettingListPopup::ShowPicker(const std::string& titleKey, bool deckCode,
                                        void (BattleSettingListPopup::*chosen)(const Ref<BattleSetting>&,
                                                                               const Handle<ScenePopupController>&)) {
  contextMenu->SetActive(false);
  const auto fill = BindWeak([this, titleKey, deckCode, chosen](Handle<SimpleBattleSettingSelector> picker) {
    picker->Apply(user, BindWeak(chosen), selectedIndex, titleKey);
    picker->ShowDeckCodeButton(deckCode);
  });
  ClientUtil::LoadScene<SimpleBattleSettingSelector>("SimpleBattleSettingSelectPop", fill, this);
}

void BattleSettingListPopup::ShowLoadBattleSettingList() {
  ShowPicker("TITLE_SELECT_LOAD_BATTLESETTING", true, &BattleSettingListPopup::OnLoadBattleSetting);
}

void BattleSettingListPopup::ShowSwapBattleSettingList() {
  ShowPicker("TITLE_SELECT_SWAP_BATTLESETTING", false, &BattleSettingListPopup::OnSwapBattleSetting);
}

void BattleSettingListPopup::OnLoadBattleSetting(const Ref<BattleSetting>& deck,
                                                 const Handle<ScenePopupController>& picker) {
  // The picker hands back a deck object, but the server works with positions. IndexOf gives a
  // negative number if the deck is no longer in the player's list, so that case is turned away
  // before any comparison.
  const int chosen = user->BattleSetting.IndexOf(deck);
  if (chosen < 0) return Toast(GetLocalStr("Nothing_To_Paste"));
  if (chosen == selectedIndex) return Toast(GetLocalStr("Same_Page"));
  const auto load = BindWeak([this, chosen, picker] {
    // The chosen preset is the source and the one on show is overwritten: choosing index 3 while
    // index 1 is shown sends Original 3 and Target 1.
    Change("CopyBattleSetting", {{"Original", chosen}, {"Target", selectedIndex}}, "DECK_SETTING_PASTED", picker);
  });
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("POPUP_LOAD_DECK_SETTING", DeckTitle(*user, chosen), DeckTitle(*user, selectedIndex)), this, load);
}

void BattleSettingListPopup::OnSwapBattleSetting(const Ref<BattleSetting>& deck,
                                                 const Handle<ScenePopupController>& picker) {
  const int chosen = user->BattleSetting.IndexOf(deck);
  // Swapping a preset with itself would change nothing, so it ends here without a question or a
  // message.
  if (chosen < 0 || chosen == selectedIndex) return;
  const auto swap = BindWeak([this, chosen, picker] {
    // What the game believes the first to hold: the server refuses a swap of presets that have changed since.
    Change(
        "SwapBattleSetting",
        {{"Deck1", chosen}, {"Deck2", selectedIndex}, {"Deck1Fingerprint", user->BattleSetting[chosen]->Fingerprint()}},
        "DECK_SETTING_SWAPED", picker);
  });
  ClientUtil::ShowYesNoPopupBox(
      FormatLocal("POPUP_SWAP_DECK_SETTING", DeckTitle(*user, selectedIndex), DeckTitle(*user, chosen)), this, swap);
}

void BattleSettingListPopup::ResetBattleSetting() {
  contextMenu->SetActive(false);
  const auto reset =
      BindWeak([this] { Change("ResetBattleSetting", {{"TargetIndex", selectedIndex}}, "Reset_BanCardList"); });
  ClientUtil::ShowYesNoPopupBox(FormatLocal("RESET_BATTLESETTING_CONFIRM", DeckTitle(*user, selectedIndex)), this,
                                reset);
}

// Runs one server function on the presets with the wait box up until the reply. The wait box goes
// off before the result is examined, so success and refusal both release it.
void BattleSettingListPopup::Change(const std::string& function, const Dict& params, const std::string& doneKey,
                                    const Handle<ScenePopupController>& picker) {
  Send(EPopupMsg::WaitBoxOn);
  // The index is kept from the moment of the call, because the selection can move before the reply
  // comes.
  const int index = selectedIndex;
  user->CallCloudFunction(function, params, Bind([this, index, doneKey, picker](const CloudResult& result) {
                            Send(EPopupMsg::WaitBoxOff);
                            if (result.Succeeded()) {
                              Send(EPopupMsg::OnBattleSettingChanged, {index});
                              Toast(GetLocalStr(doneKey));
                            } else {
                              Toast(RefusalText(result));
                            }
                            // The picker closes after a refusal as well as a success. A reset has
                            // no picker, hence the test.
                            if (picker) picker->ReqClose();
                          }));
}

// A device without a chooser takes the code on its clipboard instead, and says so.
void BattleSettingListPopup::ShareDeckCode() {
  if (!OutsideServices::Get().shareSheet) return CopyDeckCode();
  contextMenu->SetActive(false);
  try {
    const std::string text = BattleSettingPacket::FromDeck(*user, *user->BattleSetting[selectedIndex])->GetShareText();
    ShareManager::Instance()->OnShare(GetLocalStr("SHARETITLE_BATTLESETTING_CODE"),
                                      GetLocalStr("SHARETITLE_BATTLESETTING_CODE"), text);
  } catch (const FormatError& error) {
    // As with a copy: a deck the code cannot hold is the player's to hear of, not a fault of the game.
    Log::Warning("The deck was not shared: {0}", error.what());
    Toast(GetLocalStr("DECK_CODE_NOT_WRITABLE"));
  }
}

// Where the device cannot hand a picture on, it is kept among the player's pictures and the player is told where.
void BattleSettingListPopup::ShareDeck() {
  contextMenu->SetActive(false);
  // The picture is not ready when Capture returns, so sharing it waits for the callback.
  captureTool->Capture(user, selectedIndex, BindWeak(&BattleSettingListPopup::SharePicture));
}

void BattleSettingListPopup::SharePicture() {
  try {
    const std::optional<std::string> kept = ShareManager::Instance()->ShareImage(
        GetLocalStr("SHARETITLE_BATTLESETTING"), captureTool->ReadPicture(), "BattleSetting.jpeg");
    // ShareImage gives back a place only when the picture was kept on the device; otherwise there
    // is nothing to announce.
    if (kept) ToastByTheButtons(FormatLocal("DECK_IMAGE_SAVED", *kept));
  } catch (const Error& error) {
    Log::Exception(error);
    ToastByTheButtons(GetLocalStr("DECK_IMAGE_NOT_SAVED"));
  }
}

void BattleSettingListPopup::CopyDeckCode() {
  contextMenu->SetActive(false);
  try {
    Clipboard::SetText(BattleSettingPacket::FromDeck(*user, *user->BattleSetting[selectedIndex])->GetShareText());
    ToastByTheButtons(GetLocalStr("DECK_CODE_COPIED"));
  } catch (const FormatError& error) {
    // A deck the code cannot hold, such as one hero in two places: the player is told, and nothing went wrong.
    Log::Warning("The deck was not copied: {0}", error.what());
    ToastByTheButtons(GetLocalStr("DECK_CODE_NOT_WRITABLE"));
  }
}

void BattleSettingListPopup::ToastByTheButtons(const std::string& text) {
  Send(EPopupMsg::RequireToastMsg, {text, kButtonsToastHeight});
}

void BattleSettingListPopup::Open(const PopupListener& listener) {
  // Opening hides the home interface and Close shows it again, so the two messages must stay
  // paired.
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void BattleSettingListPopup::ReqClose() {
  // While the context menu is open, a request to close puts away the menu alone; the next request
  // closes the pop-up.
  if (contextMenu->IsActive()) return contextMenu->SetActive(false);
  ScenePopupController::ReqClose();
}

void BattleSettingListPopup::Close() {
  SendToFather(EPopupMsg::ShowMyHomeUI, {true});
  ScenePopupController::Close();
}

void BattleSettingListPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // This message is consumed here and not passed to the base. It redraws without applying the
  // selector again, unlike Reselect.
  if (msg == EPopupMsg::BattleSettingSelected) {
    selectedIndex = param[0].As<int>();
    return UpdateUI();
  }
  ScenePopupController::OnMessage(sender, msg, param);
  if (sceneClosed) return;
  if (msg == EPopupMsg::OnBattleSettingChanged) return Reselect(param[0].As<int>());
  // The same index is checked again because the updated player may have fewer presets; if it no
  // longer exists, the first one is shown.
  if (msg == EPopupMsg::UserInfoUpdated) return Reselect(selectedIndex);
}
