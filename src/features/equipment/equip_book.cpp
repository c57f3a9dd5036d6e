/*
 * Lists equipment from master rows as a book, covers what the player hasn't had yet, and compares
 * an entry with a piece the player owns. Apply has two forms: the whole table with the known state
 * taken from the player's history, or a given list with everything uncovered. Both build the rows
 * in Fill before filtering them, since the filters and the known state work on allItems.
 */
#include "core/services/textures.h"
#include "core/text_util.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/equipment/equip_item_viewer.h"

using ClientUtil::GetLocalStr;

void UIListItemEquipBook::Apply(const Ref<MasterEquipment>& row) {
  UIListItem::Apply(row);
  maxLevel->SetText(Format("{0}", row->MaxLevel));
  equipName->SetText(row->GetNameWithTierColor());
  ability->SetText(row->GetAbility(row->MaxLevel, 1));
  equipType->SetText(GetLocalStr(Format("EQUIPTYPE_{0}", row->EquipType)));
  tierBG->SetSprite(row->GetTierSpriteName());
  ClientUtil::SetTexture(equipImg, "MasteryAtlas", row->Img);
  // Goes through the same conversion as the typed text in OnChangeFilter; otherwise the substring
  // search could miss matches.
  forSearchName = Util::ToForSearchString(row->GetName());
  blocker->SetActive(false);
  GetNode()->SetName(Format("BookEquip{0}", row->ID));
}

void UIListItemEquipBook::SetKnown(bool isKnown) { blocker->SetActive(!isKnown); }

void UIListItemEquipBook::OnTouch() {
  if (const auto book = listener.Lock().Cast<EquipBook>()) book->ShowCompareEquip(this);
}

List<Ref<MasterEquipment>> EquipBook::GetSortedEquips(const List<Ref<MasterEquipment>>& rows) {
  // Null and disabled rows are dropped here, so totalCount covers just the enabled ones.
  List<Ref<MasterEquipment>> sorted = rows.Where([](const auto& row) { return row && row->Enabled; });
  sorted.Sort([](const auto& a, const auto& b) {
    return a->Tier != b->Tier ? a->Tier < b->Tier : a->EquipType < b->EquipType;
  });
  return sorted;
}

void EquipBook::Fill(const List<Ref<MasterEquipment>>& rows, const Ref<UserInfo>& rowUser) {
  bookList->Apply(GetSortedEquips(rows), rowUser, this);
  allItems = bookList->GetAllItems<UIListItemEquipBook>();
  filled = true;
  comparePopup->GetNode()->SetActive(false);
}

void EquipBook::Apply(const Ref<UserInfo>& player) {
  user = player;
  Fill(MasterTable::Instance().MasterEquipment, user);
  title->SetText(GetLocalStr("LABEL_EQUIP_BOOK"));
  totalCount->SetText(Format("{0}", allItems.Count()));
  UpdateUserInfo(user);
  OnChangeFilter();
}

// The rows get no user, but the player is kept here because ShowCompareEquip looks through their
// pieces.
void EquipBook::Apply(const Ref<UserInfo>& player, const List<Ref<MasterEquipment>>& mqs) {
  user = player;
  everyKnown = true;
  Fill(mqs, nullptr);
  for (const auto& row : allItems) row->SetKnown(true);
  bottomMenu->SetActive(false);
  OnChangeFilter();
}

// A gacha's list stays uncovered when the player's state changes: it tells what may be drawn, not what was had.
void EquipBook::UpdateUserInfo(const Ref<UserInfo>& player) {
  if (!player || everyKnown) return;
  // A tier once had under a name makes that name known up to that tier.
  Map<std::string, int> highest;
  // With tiers 1 and 3 of one name in the history, highest is 3: entries of that name up to tier 3
  // are uncovered and tier 4 stays covered. Ids without a master row are skipped.
  for (const int id : UserInfo::GetHistory(player->EquipTakeHistory)) {
    const auto row = FindByID(MasterTable::Instance().MasterEquipment, id);
    if (!row) continue;
    if (!highest.Contains(row->Name) || highest[row->Name] < row->Tier) highest.GetOrAdd(row->Name) = row->Tier;
  }
  int known = 0;
  for (const auto& item : allItems) {
    const bool isKnown = highest.Contains(item->data->Name) && highest[item->data->Name] >= item->data->Tier;
    item->SetKnown(isKnown);
    known += isKnown ? 1 : 0;
  }
  knownCount->SetText(Format("{0}", known));
}

void EquipBook::OnChangeFilter() {
  HideCompareEquip();
  // Without rows there is nothing to filter, so a call before Fill ends here.
  if (!filled) return;
  const int tier = tierFilter->GetSelectedIndex();
  const int type = typeFilter->GetSelectedIndex();
  const int set = setFilter->GetSelectedIndex();
  const std::string search = Util::ToForSearchString(searchName ? searchName->GetText() : "");
  const int shown = bookList->ShowOnly(allItems, [&](const Handle<UIListItemEquipBook>& item) {
    const auto& row = item->data;
    // The selected indexes are compared directly with the row's tier, type and set id, so apart
    // from kAll the boxes have to use those same numbers. A row without a set fails a choice of
    // one particular set.
    return (tier == ComboBox::kAll || tier == row->Tier) && (type == ComboBox::kAll || type == row->EquipType) &&
           (set == ComboBox::kAll || (row->SetEquipInfo && row->SetEquipInfo->SetID == set)) &&
           (search.empty() || item->forSearchName.find(search) != std::string::npos);
  });
  empty->SetActive(shown == 0);
}

void EquipBook::ShowCompareEquip(const Handle<UIListItemEquipBook>& target) {
  // The comparison is worked out when the target changes; touching the same entry again just shows
  // the popup as it was filled.
  if (target != lastCompareTarget) {
    Ref<EquipmentInfo> best;
    if (user) {
      for (const auto& piece : user->allEquipItems) {
        const auto row = piece->GetMasterEquip();
        // A piece's base is on its master row: players' pieces name masters whose ids follow no pattern.
        if (!row || row->BaseType != target->data->BaseType) continue;
        // Level outweighs tier: tier 2 at level 5 scores 52 and beats tier 6 at level 4 with 46.
        // On equal scores the first piece found stays. The master row can be read unchecked, as
        // the test above has skipped pieces without one.
        const auto score = [](const EquipmentInfo& p) { return p.GetMasterEquip()->Tier + 10 * p.Level; };
        if (!best || score(*piece) > score(*best)) best = piece;
      }
    }
    // Without a matching piece the popup gets null and level 1 for the player's side.
    comparePopup->Init(best ? best->GetMasterEquip() : nullptr, best ? best->Level : 1, target->data,
                       target->data->MaxLevel);
    lastCompareTarget = target;
  }
  comparePopup->GetNode()->SetActive(true);
}

void EquipBook::HideCompareEquip() { comparePopup->GetNode()->SetActive(false); }

void EquipBook::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraBlurRequest>(true));
}

void EquipBook::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if ((msg == EPopupMsg::NewUserInfoReceived || msg == EPopupMsg::UserInfoUpdated) && !sceneClosed) {
    UpdateUserInfo(user);
  }
}
