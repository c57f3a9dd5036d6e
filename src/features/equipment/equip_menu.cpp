/*
 * Runs the equipment screen: the player's pieces in a list, the slots of one deck, and the way
 * into details, composing and the book. Edits go into editing while the deck keeps the saved
 * state; IsChanged and changedIndex compare the two, and the marks on the rows show the
 * difference. Equip and UnEquip arrive as messages, and opening the composer or closing the screen
 * sends a changed list to the cloud, whose answer makes it the saved one. Apply has to come first,
 * as it picks the deck and pads editing to its full length.
 */
#include "core/services/sound_manager.h"
#include "core/text_util.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "features/meta/achievement_manager.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "ui/framework/app_services.h"
#include "ui/framework/motion/followers.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/equipment/equip_item_viewer.h"
#include "ui/widgets/equipment/user_equip_viewer.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kMostLearningLevel = 20;  // the equipment lesson is offered up to this level
constexpr float kInfoShade = 0.55f;     // of the shade behind a piece's details

bool IsEmptySlot(const std::string& id) { return Util::IsNullOrEmptyOrNone(id); }

}  // namespace

// Rows.

void UIListEquipItem_Inven::Apply(const Ref<EquipmentInfo>& item) {
  UIListItem::Apply(item);
  viewer->Apply(user, item);
  viewer->level->SetActive(false);  // the row's own label tells the level, in the tier's colour
  viewer->HideNoti();               // an upgrade is offered on the deck's slots, not on every piece held
  const Ref<MasterEquipment> row = item->GetMasterEquip();
  itemLv->SetText(Format("[{0}]{1}[-]", row->GetTierColorHTML(), FormatLocal("CODE_LV", item->Level)));
  // Applying a piece unblocks its row, so after UpdateEquip or a rebuild the composer has to set
  // its blocking anew.
  btnObj->SetInteractable(true);
  GetNode()->SetName(Format("InvenEquip{0}", item->MasterID));
  ShowAbilityTier();
}

// The tile's round mark is the follower's own: it shows what the follower is given, and only for a piece that has
// additional abilities.
void UIListEquipItem_Inven::ShowAbilityTier() {
  // A row is filled more than once, so the marks of an earlier state are cleared first.
  for (const Handle<Sprite>& mark : abilityTierMark) mark->SetActive(false);
  const AbilityTierLook look = AbilityTierLook::Of(*data);
  const Handle<ColorFollower>& follower = AditionalAbilityEquipColorFollower;
  follower->GetNode()->SetActive(look.any);
  if (!look.any) return;
  follower->follow->color = look.color;
  look.ShowMarks(abilityTierMark, follower->FollowerColor());
}

// Puts the marks back to the saved state: isUsing for a piece in use, with both edit marks off.
// preUsing means put in but not yet saved, unUsing means saved but taken out; OnEquip and
// OnUnEquip set those.
void UIListEquipItem_Inven::ApplyUserInfo(const Ref<UserInfo>& player, bool inUse) {
  user = player;
  unUsing->SetActive(false);
  preUsing->SetActive(false);
  isUsing->SetActive(inUse);
  if (newNoti) {
    newNoti->SetActive(user->NotiData && user->NotiData->NewEquips.Any([&](const auto& piece) {
      return piece && data && piece->objectId == data->objectId;
    }));
  }
}

void UIListEquipItem_Inven::UpdateUsing(bool inUse) { isUsing->SetActive(inUse); }

void UIListEquipItem_Inven::Clicked() {
  if (inven) inven->OnClicked(this);
  if (newNoti) newNoti->SetActive(false);
}

void UIListEquipItem_Inven::BlockSelect() { btnObj->SetInteractable(false); }
void UIListEquipItem_Inven::UnBlockSelect() { btnObj->SetInteractable(true); }

// The inventory.

List<Ref<EquipmentInfo>> EquipInven::Sorted(const List<Ref<EquipmentInfo>>& items) {
  // Pieces without a master row are dropped, which lets the comparison and the list rows read it
  // unchecked. The order is tier from high, type and master id from low, then level from high.
  List<Ref<EquipmentInfo>> sorted = items.Where([](const auto& piece) { return piece && piece->GetMasterEquip(); });
  sorted.Sort([](const Ref<EquipmentInfo>& a, const Ref<EquipmentInfo>& b) {
    const auto ma = a->GetMasterEquip();
    const auto mb = b->GetMasterEquip();
    if (ma->Tier != mb->Tier) return ma->Tier > mb->Tier;
    if (ma->EquipType != mb->EquipType) return ma->EquipType < mb->EquipType;
    if (a->MasterID != b->MasterID) return a->MasterID < b->MasterID;
    return a->Level > b->Level;
  });
  return sorted;
}

void EquipInven::Apply(const Ref<UserInfo>& player, int settingIndex, RowCallback clicked) {
  user = player;
  // The deck index is taken once, while it is still negative; later calls keep the first one.
  if (battleSettingIndex < 0) battleSettingIndex = settingIndex;
  onClicked = std::move(clicked);
  UpdateList(Sorted(user->allEquipItems));
}

bool EquipInven::SavedHolds(const std::string& objectId) const {
  return user->BattleSetting.HasIndex(battleSettingIndex) &&
         user->BattleSetting[battleSettingIndex]->EquippedItems.Contains(objectId);
}

void EquipInven::UpdateList(const List<Ref<EquipmentInfo>>& items) {
  List<Ref<EquipmentInfo>> ordered = items;
  // Bookmarked pieces move to the front. The comparison treats the rest as equal, so keeping the
  // order from Sorted inside both groups needs a stable Sort.
  ordered.Sort([](const auto& a, const auto& b) { return a->IsBookmarked && !b->IsBookmarked; });
  equipList->Apply(ordered, user);
  created = equipList->GetAllItems<UIListEquipItem_Inven>();
  // The rows are built before they know their inventory and player, so both are set here and the
  // piece is applied once more. Without inven, a click on a row would go nowhere.
  for (const auto& row : created) {
    row->inven = this;
    row->ApplyUserInfo(user, SavedHolds(row->data->objectId));
    row->Apply(row->data);  // again, now that the row knows the player
  }
  equipList->RePositionGrid();
}

// Drops the edit marks and the composer's blocking alike, so while composing it has to be followed
// by UpdateComposableEquip.
void EquipInven::ClearChangedState() {
  for (const auto& row : created) row->ApplyUserInfo(user, SavedHolds(row->data->objectId));
  UnblockAll();
}

void EquipInven::UnblockAll() {
  for (const auto& row : created) row->UnBlockSelect();
}

void EquipInven::UpdateEquip(const Ref<EquipmentInfo>& item) {
  if (const auto row = GetItemWithObjID(item->objectId)) row->Apply(item);
}

void EquipInven::OnEquip(const std::string& objectId) {
  const auto row = GetItemWithObjID(objectId);
  if (!row) return;
  const bool saved = SavedHolds(objectId);
  row->isUsing->SetActive(saved);
  row->preUsing->SetActive(!saved);
  row->unUsing->SetActive(false);
}

void EquipInven::OnUnEquip(const std::string& objectId) {
  const auto row = GetItemWithObjID(objectId);
  if (!row) return;
  row->preUsing->SetActive(false);
  row->isUsing->SetActive(false);
  row->unUsing->SetActive(SavedHolds(objectId));
}

// Gives null when no row holds the id, as for a piece that has left the list; callers have to
// check.
Handle<UIListEquipItem_Inven> EquipInven::GetItemWithObjID(const std::string& objectId) const {
  return created.Find([&](const auto& row) { return row->data && row->data->objectId == objectId; });
}

void EquipInven::OnClicked(const Handle<UIListEquipItem_Inven>& row) {
  if (onClicked) onClicked(row);
}

// The screen.

const List<std::string>& EquipMenu::Saved() const { return user->BattleSetting[battleSettingIndex]->EquippedItems; }

void EquipMenu::Apply(const Ref<UserInfo>& player, int settingIndex) {
  user = player;
  // An index out of range falls back to deck 0, since Saved and others index the decks unchecked.
  battleSettingIndex = user->BattleSetting.HasIndex(settingIndex) ? settingIndex : 0;
  inven->Apply(user, battleSettingIndex, BindWeak(&EquipMenu::OnClicked));
  // A copy of the saved ids, padded with blanks, so that slots below kSlots can be indexed even
  // when the saved list is shorter.
  editing = Saved();
  while (editing.Count() < kSlots) editing.Add("");
  userViewer->Apply(user, user->BattleSetting[battleSettingIndex], user->GetEquips(editing),
                    BindWeak(&EquipMenu::ShowEquipInfo_UserViewr), true, true, false);
  userViewer->EndSelectRingSlot();
  composeMenu->GetNode()->SetActive(false);
  bottomBtnHideTween->Sample(0);  // they come in once the screen has opened
  SendPreview({});
  // A new player fills the staff and the book before equipment opens for them.
  const bool usable = IsUsable();
  lockRoot->SetActive(!usable);
  if (const Ref<OpenCondition> condition = MasterTable::Instance().OpenCondition.Find(
          [](const Ref<OpenCondition>& row) { return row->GameMod == "Equipment"; })) {
    reqLevel->SetText(FormatLocal("REQ_LEVEL_TO_USE", condition->ReqLevel));
  }
  if (composeNoti) composeNoti->SetActive(usable && AnyComposable());
  const bool fits = NotiData::ExistEquippableEquip(user, battleSettingIndex);
  // The lesson needs an open screen, a piece that fits, no done mark on the device and a level of
  // at most 20.
  if (usable && fits && !Preferences::HasKey("TutorialDone_EquipEquipment") && user->Level <= kMostLearningLevel) {
    AppServices::Get().StartTutorial("EquipEquipment");
  }
  // Checked after the lesson may have started, so the toast doesn't appear on top of it. The call
  // is named so that Close can cancel it within the half second.
  if (fits && !AppServices::Get().IsTutorialShowing()) {
    After(0.5f, [this] { ShowEmptySlotToast(); }).Named("ShowEmptySlotToast");
  }
}

void EquipMenu::ShowEmptySlotToast() { Send(EPopupMsg::RequireToastMsg, {GetLocalStr("TOAST_EMPTY_EQUIP_SLOT"), 200}); }

bool EquipMenu::AnyComposable() const {
  return user->allEquipItems.Any([&](const auto& piece) { return piece->IsComposable(user); });
}

bool EquipMenu::IsUsable() const {
  return user->CheckOpen("Equipment") || user->BattleSetting[battleSettingIndex]->IsEmptyStaffOrBook();
}

void EquipMenu::SendPreview(const List<std::string>& items) {
  // An empty list goes out as an empty Value, which differs from the list of ids, blanks included,
  // that editing gives.
  const Value previewed =
      items.Empty() ? Value() : Value(items.Select([](const std::string& id) { return Value(id); }));
  Send(EPopupMsg::TopBarUserStat,
       {"Preview", user->BattleSetting[battleSettingIndex], previewed, Value(), Value(), -1});
}

// Slots beyond the saved list count as changed when they hold something. A saved list of 3 ids
// against the same ids padded with blanks is unchanged, so the padding alone doesn't cause a save.
bool EquipMenu::IsChanged() const {
  const List<std::string>& saved = Saved();
  for (int i = 0; i < std::min(saved.Count(), editing.Count()); ++i) {
    if (saved[i] != editing[i]) return true;
  }
  for (int i = saved.Count(); i < editing.Count(); ++i) {
    if (!editing[i].empty()) return true;
  }
  return false;
}

void EquipMenu::Save() {
  // Just a warning: the list is sent even with slot 0 or 1 empty.
  if (editing[0].empty() || editing[1].empty()) {
    Send(EPopupMsg::RequireToastMsg, {GetLocalStr("Warning_Save_Without_StaffORBook"), 110, 4.0f});
  }
  const List<std::string> sent = editing;
  const Value items = Value(sent.Select([](const std::string& id) { return Value(id); }));
  user->CallCloudFunction("SaveEquipmentSetting",
                          {{"BattleSettingIndex", battleSettingIndex}, {"EquippedItems", items}},
                          Bind([this, sent](const CloudResult& result) { OnSaved(result, sent); }));
}

// A refused save changes nothing here: the player reads why, and the edit stays for another try. A kept save is the
// list that went, whatever was changed while it was on its way, so that a later change is still sent.
void EquipMenu::OnSaved(const CloudResult& result, const List<std::string>& sent) {
  if (!result.Succeeded()) {
    Toast(RefusalText(result));  // a screen already gone tells it through the one below
    return;
  }
  user->BattleSetting[battleSettingIndex]->EquippedItems = sent;
  if (!sceneClosed) {
    userViewer->Apply(user, user->BattleSetting[battleSettingIndex], user->GetEquips(editing), {}, true, true, false);
    userViewer->EndSelectRingSlot();
    userViewer->ShowSaveEff(changedIndex);
    inven->ClearChangedState();
    // ShowComposeMenu saves and then opens the composer at once, so the answer can come while it
    // is open. ClearChangedState has just unblocked the rows, and without this call pieces that
    // don't match could be pressed.
    if (composeMenu->GetNode()->IsActive()) inven->UpdateComposableEquip(composeMenu->SlotIds());
  }
  changedIndex.Clear();
  Send(EPopupMsg::EquipSettingUpdated);
  // Reported just for a deck without blanks. Tiers 4, 3 and 5 give 3; an id that leads to no piece
  // counts as tier 0.
  if (!editing.Contains("")) {
    int lowest = std::numeric_limits<int>::max();
    for (const auto& piece : user->GetEquips(editing))
      lowest = std::min(lowest, piece ? piece->GetMasterEquip()->Tier : 0);
    AchievementManager::Instance().OnEvent("EquipEquipmentTier", lowest);
  }
}

void EquipMenu::OnClicked(const Handle<UIListEquipItem_Inven>& row) {
  if (!row || !row->data) return;
  if (user->NotiData &&
      user->NotiData->NewEquips.Any([&](const auto& p) { return p && p->objectId == row->data->objectId; })) {
    Send(EPopupMsg::NewEquipTouched, {row->data->objectId});
  }
  if (!userViewer->equipReadyRingObjID.empty()) userViewer->EndSelectRingSlot();
  // With the composer open, a click picks a piece for the fusion and doesn't open its details.
  if (composeMenu->GetNode()->IsActive()) return composeMenu->SelectItem(row);
  ShowEquipInfo_Inven(row->data);
}

void EquipMenu::ShowEquipInfo_Inven(const Ref<EquipmentInfo>& item) {
  // A worn piece takes the slot route, where closing the details leaves the viewer's stats alone;
  // for others, closing sets the preview back to the edited deck.
  if (item && editing.Contains(item->objectId)) return ShowEquipInfo_UserViewr(item);
  if (!item || infoPopIsShowing) return;
  OpenEquipInfo(item, true);
}

void EquipMenu::ShowEquipInfo_UserViewr(const Ref<EquipmentInfo>& item) {
  if (!item || infoPopIsShowing) return;
  OpenEquipInfo(item, false);
}

// The buttons below the slots give way while a piece's details show, and come back when they close.
void EquipMenu::OpenEquipInfo(const Ref<EquipmentInfo>& item, bool fromInven) {
  SoundManager::Instance()->PlaySfx(invenItemClickSound);
  // Set before the popup is loaded, so a second click during loading can't open another one; the
  // close callback clears it.
  infoPopIsShowing = true;
  const auto fill = BindWeak([this, item](Handle<EquipmentInfoPopup> popup) {
    popup->Apply(user, item, editing, invenBGPos->WorldPosition(), kInfoShade);
    popup->FocusItem();
    bottomBtnHideTween->PlayReverse();
  });
  ClientUtil::LoadScene<EquipmentInfoPopup>("EquipmentInfoPopup", fill, this, BindWeak([this, fromInven] {
                                              if (fromInven) userViewer->PreviewStats(user->GetEquips(editing));
                                              bottomBtnHideTween->PlayForward();
                                              infoPopIsShowing = false;
                                            }));
}

// Takes out the piece already in the slot, then puts in the new one. changedIndex is updated
// before userViewer is told, as the viewer is given whether the slot now differs, and editing is
// written last because the steps before still need the former id.
void EquipMenu::Equip(const std::string& objectId, int slot) {
  if (slot < 0 || slot >= kSlots) return;
  if (!IsEmptySlot(editing[slot])) {
    inven->OnUnEquip(editing[slot]);
    userViewer->OnUnEquip(editing[slot], slot, false, false);
  }
  UpdateChangedIndexList(objectId, slot);
  inven->OnEquip(objectId);
  userViewer->OnEquip(objectId, slot, changedIndex.Contains(slot));
  editing[slot] = objectId;
}

// An id that isn't in the edited deck is ignored. The slot is compared as blank, since that is how
// it ends up.
void EquipMenu::UnEquip(const std::string& objectId) {
  const int slot = editing.IndexOf(objectId);
  if (slot < 0) return;
  UpdateChangedIndexList("", slot);
  inven->OnUnEquip(objectId);
  userViewer->OnUnEquip(objectId, slot, changedIndex.Contains(slot), true);
  editing[slot] = "";
}

// With A saved in slot 2, putting in B adds slot 2 to the list, and putting A back removes it. For
// a slot beyond the saved list, blank is the unchanged state.
void EquipMenu::UpdateChangedIndexList(const std::string& objectId, int slot) {
  const List<std::string>& saved = Saved();
  if (saved.HasIndex(slot) ? saved[slot] == objectId : objectId.empty()) {
    changedIndex.Remove(slot);
  } else if (!changedIndex.Contains(slot)) {
    changedIndex.Add(slot);
  }
}

// The composer looks for worn pieces in the saved deck, so pending edits are sent first. father is
// set before the composer's Apply, which reaches the inventory through it, and the rows are
// blocked before it too, since its hint depends on which can be pressed.
void EquipMenu::ShowComposeMenu() {
  if (IsChanged()) Save();
  rightMenu->SetActive(false);
  userEquipRoot->SetActive(false);
  composeMenu->father = this;
  composeMenu->GetNode()->SetActive(true);
  showComposeBtn->SetInteractable(false);
  inven->UpdateComposableEquip({"", "", ""});
  composeMenu->Apply(user, battleSettingIndex);
}

void EquipMenu::ShowEquipBook() {
  ClientUtil::LoadScene<EquipBook>("EquipBook", BindWeak([this](Handle<EquipBook> book) { book->Apply(user); }), this);
}

void EquipMenu::RebuildInven() { inven->UpdateList(EquipInven::Sorted(user->allEquipItems)); }

void EquipMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraBlurRequest>(true));
  Request(New<CameraRequest>(CamPos::Mastery, 0.7f));
  Send(EPopupMsg::ShowGachaBroadcaster, {false});
  Send(EPopupMsg::ShowMyHomeUI, {false});
  Send(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
  After(0.5f, [this] { bottomBtnHideTween->PlayForward(); }).Named("TTT");
}

// A ring still waiting for its slot is let go on the way: by now its choice no longer shows.
void EquipMenu::ReqClose() {
  if (!userViewer->equipReadyRingObjID.empty()) userViewer->EndSelectRingSlot();
  // Going back closes the innermost layer first: the bulk view, then the composer, then the
  // screen.
  if (composeMenu->GetNode()->IsActive()) return composeMenu->Close();
  Close();
}

// The screen goes at once and sends a changed deck as it goes; the answer still reaches the player's deck.
void EquipMenu::Close() {
  if (sceneClosed) return;
  ScenePopupController::Close();
  if (IsChanged()) Save();
  // The marks for new pieces are cleared just when the player could use the screen.
  if (IsUsable()) Send(EPopupMsg::ClearNewEquipNoti);
  Send(EPopupMsg::TopBarUserStat, {"Hide"});
  Send(EPopupMsg::ShowGachaBroadcaster, {true});
  Send(EPopupMsg::ShowMyHomeUI, {true});
  // The toast could otherwise come up after the screen has gone.
  CancelCalls("ShowEmptySlotToast");
}

void EquipMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
      if (sceneClosed) break;
      userViewer->UserInfoUpdated(battleSettingIndex);
      if (composeNoti) composeNoti->SetActive(AnyComposable());
      break;
    case EPopupMsg::UserEquipViewerEndFocus: userViewer->EndFocus(); break;
    case EPopupMsg::UserEquipViewerStartFocus: {
      if (param.Count() < 3) return;
      // The lifted slot and stats stand where they stood, above the pop-up's shade.
      const Handle<Node> focusRoot = param[1].As<Handle<Node>>();
      if (focusRoot) focusRoot->SetWorldPosition(userViewer->GetNode()->WorldPosition());
      userViewer->FocusItem(param[0].As<Ref<EquipmentInfo>>(), focusRoot, param[2].As<CallbackObject<int>>());
      break;
    }
    case EPopupMsg::EquipmentChanged:
      if (param.Empty()) break;
      inven->UpdateEquip(param[0].As<Ref<EquipmentInfo>>());
      userViewer->UpdateEquipment(param[0].As<Ref<EquipmentInfo>>());
      break;
    case EPopupMsg::EquipmentsChanged: {
      if (param.Empty()) break;
      const List<Ref<EquipmentInfo>> pieces = param[0].As<List<Ref<EquipmentInfo>>>();
      for (const auto& piece : pieces) inven->UpdateEquip(piece);
      userViewer->UpdateEquipments(pieces);
      break;
    }
    case EPopupMsg::EquipmentInvenUpdated: RebuildInven(); break;
    case EPopupMsg::PreviewUserEquipStats: {
      if (param.Empty()) break;
      const List<std::string> ids = param[0].As<List<std::string>>();
      userViewer->PreviewStats(user->GetEquips(ids));
      SendPreview(ids);
      break;
    }
    // While the new piece of a composition shows, the hub offers no back button for this screen; the book stands in
    // for the whole screen and its stats.
    case EPopupMsg::Opened:
    case EPopupMsg::Closed: {
      const bool opened = msg == EPopupMsg::Opened;
      const std::string name = sender && sender != this ? sender->GetName() : "";
      if (name == "EquipComposeResultPopup") customClose = opened;
      if (name == "EquipBook" && !sceneClosed) {
        GetNode()->SetActive(!opened);
        Send(EPopupMsg::TopBarUserStat, {opened ? "Hide" : "Show"});
      }
      // The details may have previewed another set of pieces, so the top bar goes back to the
      // edited deck.
      if (name == "EquipmentInfoPopup" && !opened) SendPreview(editing);
      break;
    }
    case EPopupMsg::Equip:
      // A piece already in the edited deck is ignored, so one piece can't fill two slots.
      if (param.Count() >= 2 && !editing.Contains(param[0].AsText())) Equip(param[0].AsText(), param[1].To<int>());
      break;
    case EPopupMsg::UnEquip:
      if (!param.Empty()) UnEquip(param[0].AsText());
      break;
    case EPopupMsg::NewEquipTouched:
      if (!param.Empty()) {
        if (const auto row = inven->GetItemWithObjID(param[0].ToString())) {
          if (row->newNoti) row->newNoti->SetActive(false);
        }
      }
      break;
    default: break;
  }
  ScenePopupController::OnMessage(sender, msg, param);
}
