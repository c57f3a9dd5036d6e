/*
 * Decides which notification badges and button locks the home menu shows and tells the parent
 * screen whether at least one badge is lit. UpdateUserInfo takes the new player data and runs the
 * single updaters, which read the player, the chosen deck and flags such as equipMenuOpened. Some
 * updaters also read what an earlier one left on the badge nodes, so their order matters.
 * GetNotiCount keeps no tally of its own but looks at the nodes, and SendHomeBadge therefore
 * belongs after the changes it has to report.
 */
#include "app/hub/home/card_texture_bakery.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "core/json_binding.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kSkinReminderLevel = 5;

// A skin on discount is pointed out until it has been previewed, and once more shortly before the discount ends.
bool IsWorthAReminder(const MasterUISkin& skin, const Ref<UserInfo>& user, DateTime now) {
  // With a remind hour of 24, a skin last previewed 72 hours before the end is silent until 24
  // hours remain, then returns true. A preview at 20 hours before the end silences it again, as 20
  // > 24 fails.
  if (!skin.IsSellable(user, now) || !skin.IsDiscount(now) || user->UISkinList.Contains(skin.ID)) return false;
  const auto seen = DateTime::TryParse(Preferences::GetString(Format("SkinPreviewTime{0}", skin.ID)));
  // A missing or unreadable time counts as never previewed, and a discount that began after the
  // last preview counts as a new one.
  if (!seen || DateTime(skin.BeginDiscountDate) > *seen) return true;
  const DateTime end = skin.EndDiscountDate;
  const int remindHour = MasterTable::Const()->NewSkinNotiRemindHour;
  return (end - *seen).TotalHours() > remindHour && (end - now).TotalHours() <= remindHour;
}

// The ids that this device has not met under that key yet. It has met them afterwards.
List<int> TakeUnseen(std::string_view key, const List<int>& owned) {
  // Reading uses up the news: the new list is stored before the result is returned, so a second
  // call with the same ids gives nothing. With [1,2] stored and [1,2,4,4] owned the result is [4].
  // A list that is merely reordered is stored again but yields no ids.
  const std::string stored = Preferences::GetString(key, "[]");
  const std::string current = Util::SerializeJson(owned);
  if (stored == current) return {};
  Preferences::SetString(key, current);
  List<int> seen;
  try {
    seen = Util::DeserializeJson<List<int>>(stored);
  } catch (const Error&) {
    // A damaged list costs no more than a surplus badge.
  }
  return owned.Distinct().Where([&](int id) { return !seen.Contains(id); });
}

}  // namespace

// The new-card badge is set before UpdateCardGrowthNoti, which reads it. Needs father, table and a
// valid deck index, all of which Init settles first.
void MyHomeMenuController::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  cardNoti->SetActive(!user->NotiData->NewCards.Empty());
  cardPieceNoti->SetActive(NotiData::IsCardPieceNoti(user));
  cardCollectionNoti->SetActive(user->ExistCardCollectionReward());
  UpdateCardGrowthNoti(user);
  UpdateRuneNoti(user);
  UpdateEquipNoti(user);
  UpdateSkinNoti(user);
  UpdateButtons();
  UpdateUserStat();
  SendHomeBadge();
  table->UpdateThroneUI();
  table->cardTextureBakery->RecountAll();
}

// Runes already set in the deck keep the button usable even while the feature is not open. Slots
// holding an empty id or "none", in any letter case, don't count.
bool MyHomeMenuController::IsRuneUsable() const {
  return user->CheckOpen("Rune") ||
         Deck()->RuneSetting.Any([](const std::string& id) { return !id.empty() && Text::ToLower(id) != "none"; });
}

bool MyHomeMenuController::IsEquipmentUsable() const {
  return user->CheckOpen("Equipment") || Deck()->IsEmptyStaffOrBook();
}

void MyHomeMenuController::UpdateButtons() {
  runeBtnLock->SetActive(!IsRuneUsable());
  equipBtnLock->SetActive(!IsEquipmentUsable());
}

// Gives way to the new-card badge and stays off once the deck editor has opened.
void MyHomeMenuController::UpdateCardGrowthNoti(const Ref<UserInfo>& player) {
  const auto canEvolve = [&](int cardID) { return player->IsShowCanEvolveNoti(cardID); };
  cardGrowthNoti->SetActive(!cardNoti->IsActive() && !deckEditorOpened &&
                            (player->IsShowFreeMythEnchantNoti() || Deck()->CardList.Any(canEvolve)));
}

// At most one of the two rune badges is lit: new runes take the large one, and the mini one speaks
// only when there are none.
void MyHomeMenuController::UpdateRuneNoti(const Ref<UserInfo>& player) {
  const bool usable = IsRuneUsable();
  const bool anyNew = !player->NotiData->NewRunes.Empty();
  runeNoti->SetActive(usable && anyNew);
  runeNotiMini->SetActive(
      usable && !anyNew &&
      (NotiData::ExistEquippableRune(player, curBattleSettingIndex) || player->ExistCollectableRune()));
}

// The three equipment badges exclude each other in a fixed rank: new items, then items to compose
// or equip, then upgrades. The upgrade test accepts null entries and counts them as not
// upgradable.
void MyHomeMenuController::UpdateEquipNoti(const Ref<UserInfo>& player) {
  const auto composable = [&](const Ref<EquipmentInfo>& item) { return item->IsComposable(player); };
  const auto upgradable = [&](const Ref<EquipmentInfo>& item) { return item && item->IsUpgradable(player); };
  const bool usable = IsEquipmentUsable();
  const bool anyNew = usable && NotiData::IsNewEquipNoti(player, curBattleSettingIndex);
  const bool anyUse =
      usable && !anyNew &&
      (player->allEquipItems.Any(composable) || NotiData::ExistEquippableEquip(player, curBattleSettingIndex));
  equipNewNoti->SetActive(anyNew);
  equipNoti->SetActive(anyUse);
  equipUpgradableNoti->SetActive(usable && !anyNew && !anyUse && !equipMenuOpened &&
                                 player->GetEquips(Deck()->EquippedItems).Any(upgradable));
}

void MyHomeMenuController::UpdateMasteryNoti(const Ref<UserInfo>& player) {
  const int points = player->GetRemainMasteryPoint(curBattleSettingIndex);
  masteryNoti->SetActive(points > 0);
  if (masteryNotiNum) masteryNotiNum->SetText(std::to_string(points));
}

void MyHomeMenuController::UpdateSkinNoti(const Ref<UserInfo>& player) {
  // Must come first, as it fills the two lists that the badges below are read from.
  UpdateNewSkinList();
  uiSkinNoti->SetActive(!player->NotiData->NewUISkin.Empty());
  cardBackNoti->SetActive(!player->NotiData->NewCardBack.Empty());
  const DateTime now = DateTime::Now();
  const auto reminds = [&](const Ref<MasterUISkin>& skin) { return IsWorthAReminder(*skin, player, now); };
  newUISkinNoti->SetActive(!uiSkinSelectorOpened && player->Level >= kSkinReminderLevel &&
                           Tables().UISkin.Any(reminds));
  SendHomeBadge();
}

void MyHomeMenuController::UpdateNewSkinList() {
  const List<int> skins = TakeUnseen("LastAdditionalUISkinList", user->AdditionalUISkinList);
  const List<int> backs = TakeUnseen("LastAdditionalCarBackList", user->AdditionalCardBackList);  // as devices spell it
  user->NotiData->NewUISkin.AddRange(skins);
  user->NotiData->NewCardBack.AddRange(backs);
  // Saved only when something was added. TakeUnseen has already noted these ids on the device, so
  // the next refresh doesn't add them twice.
  if (!skins.Empty() || !backs.Empty()) user->SaveNotiData();
}

// The list passed in has to be one of the user's own NotiData lists, because the removal is kept
// by saving that data. UpdateSkinNoti then redraws the badges and reports to the hub.
void MyHomeMenuController::ForgetNewItem(List<int>& newItems, int id) {
  newItems.RemoveAll([id](int item) { return item == id; });
  user->SaveNotiData();
  UpdateSkinNoti(user);
}

// A badge missing from this list can be lit without lighting the home button.
int MyHomeMenuController::GetNotiCount() const {
  const List<Handle<Node>> badges{
      cardNoti,     masteryNoti, runeNoti,     runeNotiMini,        cardPieceNoti,  uiSkinNoti,        newUISkinNoti,
      cardBackNoti, equipNoti,   equipNewNoti, equipUpgradableNoti, cardGrowthNoti, cardCollectionNoti};
  return badges.Count([](const Handle<Node>& badge) { return badge->IsActive(); });
}

void MyHomeMenuController::SendHomeBadge() {
  // Goes straight to father, past this screen's own React.
  father->OnMessage(this, EPopupMsg::UpdateHomeBtnNoti, {GetNotiCount() > 0});
}
