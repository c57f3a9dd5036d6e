/*
 * Fuses three pieces of one master into a better one, either picked by hand or for a whole stock
 * at once. The inventory part decides which rows may be pressed; the panel holds the slots, with
 * slot 0 as the main piece whose id survives. A pick goes through SelectItem, Put and UpdateBtn,
 * and a fusion through the warnings to a cloud call, after which the spent pieces are removed once
 * the result has been shown. Rows lose their blocking when they are rebuilt, so
 * UpdateComposableEquip has to follow a rebuild while composing goes on.
 */
#include "data/master/general_reward.h"
#include "data/master/master_equipment.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/screen.h"
#include "ui/widgets/equipment/equip_item_viewer.h"
#include "ui/widgets/equipment/user_equip_viewer.h"

using ClientUtil::GetLocalStr;

namespace {

// Negative entries don't count as abilities, so a piece whose list holds just -1 is plain here.
bool HasAbility(const EquipmentInfo& piece) {
  return piece.AdditionalAbility.Any([](int id) { return id >= 0; });
}

std::string ColouredTier(int tier) {
  return Format("[{0}]{1}[-]", MasterEquipment::GetTierColorHTML(tier), MasterEquipment::GetTierName(tier));
}

Value IdsValue(const List<std::string>& ids) {
  return Value(ids.Select([](const std::string& id) { return Value(id); }));
}

}  // namespace

// The inventory's part in composing.

void UIListEquipItem_Inven::UpdateComposeAllTarget(bool target) {
  if (composeAllTargetRoot) composeAllTargetRoot->SetActive(target);
}

bool EquipInven::CheckComposable(const Handle<UIListEquipItem_Inven>& main,
                                 const Handle<UIListEquipItem_Inven>& row) const {
  return row->data->IsComposable(user) && (!main || main->data->MasterID == row->data->MasterID);
}

// Entry 0 of slotIds is the main piece and decides which master stays open; without one, a row
// just has to be composable. Pieces already in a slot are blocked so they can't go in twice.
void EquipInven::UpdateComposableEquip(const List<std::string>& slotIds) {
  const auto main = GetItemWithObjID(slotIds.Empty() ? "" : slotIds[0]);
  for (const auto& row : created) {
    // During composing the mark covers the player's other decks too, whereas ClearChangedState
    // goes back to the current deck alone.
    row->UpdateUsing(
        user->BattleSetting.Any([&](const auto& deck) { return deck->EquippedItems.Contains(row->data->objectId); }));
    if (!CheckComposable(main, row) || slotIds.Contains(row->data->objectId)) {
      row->BlockSelect();
    } else {
      row->UnBlockSelect();
    }
  }
}

List<Handle<UIListEquipItem_Inven>> EquipInven::GetAutoSelectableEquips(const List<std::string>& slotIds) const {
  const std::string mainId = slotIds.Empty() ? "" : slotIds[0];
  const auto main = GetItemWithObjID(mainId);
  return created.Where([&](const Handle<UIListEquipItem_Inven>& row) {
    if (!CheckComposable(main, row) || slotIds.Contains(row->data->objectId)) return false;
    // One fusion spends two pieces, so at least two plain copies must exist besides the main one.
    // Copies already in slots 1 and 2 still count: with a main piece and two copies, one of them
    // placed, the count stays 2 and the other is still offered.
    const int plain = user->allEquipItems.Count([&](const Ref<EquipmentInfo>& piece) {
      return piece->Level == 1 && piece->MasterID == row->data->MasterID && piece->objectId != mainId &&
             !HasAbility(*piece);
    });
    return plain > 1;
  });
}

// Plays the bulk fusion through without changing anything and returns the rows of the real pieces
// it would use up. Products made in one pass count as stock in later ones, which is why the tiers
// run upwards, from 0 to maxTier - 1.
List<Handle<UIListEquipItem_Inven>> EquipInven::GetComposeAllTargetEquips(int maxTier) const {
  List<std::string> consumed;
  List<int> products;  // master ids of what earlier tiers would make
  for (int tier = 0; tier < maxTier; ++tier) {
    List<int> masters;
    Map<int, List<std::string>> groups;
    for (const Ref<EquipmentInfo>& piece : user->allEquipItems) {
      const auto row = piece->GetMasterEquip();
      // Stricter than HasAbility: a list holding just negative entries also keeps the piece out,
      // as does a level above 1.
      if (!row || row->Tier != tier || piece->Level != 1 || !piece->AdditionalAbility.Empty()) continue;
      if (!masters.Contains(piece->MasterID)) masters.Add(piece->MasterID);
      groups.GetOrAdd(piece->MasterID).Add(piece->objectId);
    }
    for (const int master : masters) {
      const auto row = FindByID(MasterTable::Instance().MasterEquipment, master);
      if (!row || row->UpgradeTo < 0) continue;
      const List<std::string>& real = groups[master];
      const int pool = real.Count() + products.Count([&](int id) { return id == master; });
      // Rounds the stock down to whole groups of three. With 4 real pieces and 2 products the pool
      // is 6: the 4 pieces are consumed, both products leave the list and 2 better ones join it.
      // With 4 real pieces and 1 product the pool is 5, so 3 pieces go and the product stays.
      const int used = pool - pool % 3;
      for (int i = 0; i < std::min(used, real.Count()); ++i) consumed.Add(real[i]);
      // Real pieces go first and products fill the rest. IndexOf finds a match each time, because
      // used can't exceed the real pieces plus the products counted above.
      for (int i = real.Count(); i < used; ++i) products.RemoveAt(products.IndexOf(master));
      for (int i = 0; i < used / 3; ++i) products.Add(row->UpgradeTo);
    }
  }
  return created.Where([&](const auto& row) { return consumed.Contains(row->data->objectId); });
}

// In the bulk view the tier chooses the rows, not the player, so the whole list is blocked. A
// maxTier of 0 or less clears the marks and leaves the rows blocked; HideComposeAllUI then has to
// open them with UpdateComposableEquip.
List<Handle<UIListEquipItem_Inven>> EquipInven::UpdateComposeAllTargetEquips(int maxTier) {
  for (const auto& row : created) {
    row->BlockSelect();
    row->UpdateComposeAllTarget(false);
  }
  if (maxTier <= 0) return {};
  const List<Handle<UIListEquipItem_Inven>> targets = GetComposeAllTargetEquips(maxTier);
  for (const auto& row : targets) row->UpdateComposeAllTarget(true);
  return targets;
}

// The panel.

EquipInven& ComposeEquipmentMenu::Inven() const { return *father->inven; }

// Slot order is kept, so index 0 is the main piece; the cloud call and its clean-up rely on that.
List<std::string> ComposeEquipmentMenu::SlotIds() const {
  return composeItems.Select([](const Handle<EquipItemViewer>& slot) { return slot->GetObjID(); });
}

// Needs father to be set and the rows to be blocked already, since UpdateBtn reaches the inventory
// through father and reads which rows can be pressed. ShowComposeMenu does both first.
void ComposeEquipmentMenu::Apply(const Ref<UserInfo>& player, int settingIndex) {
  user = player;
  battleSettingIndex = settingIndex;
  maxComposeAllTier = 1;
  for (const auto& slot : composeItems) slot->SetOnClickAction(BindWeak(&ComposeEquipmentMenu::DropItem));
  ClearComposeItems();
  UpdateBtn();
  composeAllRoot->SetActive(false);
  composeOneRoot->SetActive(true);
  ShowComposeAllBtnRoot->SetActive(true);
}

// Leaves the rows alone, so callers have to make the former picks selectable again themselves.
void ComposeEquipmentMenu::ClearComposeItems() {
  for (const auto& slot : composeItems) slot->Apply(user, nullptr);
  selectedCnt = 0;
}

// Relies on selectedCnt being the number of filled slots: at 3 the compose button replaces the
// hint. Auto-select needs a free slot and at least one candidate.
void ComposeEquipmentMenu::UpdateBtn() {
  const int candidates = Inven().GetAutoSelectableEquips(SlotIds()).Count();
  autoComposeSelectBtn->SetActive(candidates > 0 && selectedCnt < 3);
  composeBtn->SetActive(selectedCnt == 3);
  desc->SetActive(selectedCnt < 3);
  desc->GetNode()->SetLocalPosition({0, autoComposeSelectBtn->IsActive() ? -89.0f : -118.0f, 0});
  if (selectedCnt == 0) {
    const bool any = Inven().created.Any([&](const auto& row) { return row->btnObj->IsInteractable(); });
    desc->SetText(GetLocalStr(any ? "EQUIP_COMPOSE_DESC" : "EQUIP_COMPOSE_NONE_DESC"));
  } else if (selectedCnt < 3) {
    desc->SetText(GetLocalStr("EQUIP_COMPOSE_SUB_DESC"));
  }
}

// A piece of another master gets a message, while one already placed or a fourth pick is ignored
// silently.
void ComposeEquipmentMenu::SelectItem(const Handle<UIListEquipItem_Inven>& row) {
  const Ref<EquipmentInfo>& item = row->data;
  const auto& main = composeItems[0]->GetData();
  if (main && main->MasterID != item->MasterID) return father->Toast(GetLocalStr("Not_Same_Equipment"));
  if (SlotIds().Contains(item->objectId) || selectedCnt > 2) return;
  Put(row);
  UpdateBtn();
}

// Fills the first free slot, which may be a gap: if slot 1 was dropped while slot 2 is filled, the
// next piece goes into slot 1. The count rises even when no slot is free, so callers check for
// room first.
void ComposeEquipmentMenu::Put(const Handle<UIListEquipItem_Inven>& row) {
  for (const auto& slot : composeItems) {
    if (slot->GetData()) continue;
    slot->Apply(user, row->data);
    slot->OnEquip();
    row->BlockSelect();
    break;
  }
  // The first piece becomes the main one and narrows the list to its master. The slot has to be
  // filled before this, since SlotIds reads the slots.
  if (selectedCnt++ == 0) Inven().UpdateComposableEquip(SlotIds());
}

// Dropping the main piece empties the whole panel, because the others were chosen to match it.
// Dropping another one frees just its own slot and row.
void ComposeEquipmentMenu::DropItem(const Ref<EquipmentInfo>& item) {
  if (!item) return;
  if (item->objectId != composeItems[0]->GetObjID()) {
    if (const auto row = Inven().GetItemWithObjID(item->objectId)) row->UnBlockSelect();
    for (const auto& slot : composeItems) {
      if (slot->GetObjID() != item->objectId) continue;
      slot->OnUnEquip();
      slot->Apply(user, nullptr);
    }
    --selectedCnt;
  } else {
    composeItems[0]->OnUnEquip();
    ClearComposeItems();
    Inven().UpdateComposableEquip({"", "", ""});
  }
  UpdateBtn();
}

void ComposeEquipmentMenu::AutoSelect() {
  if (selectedCnt >= 3) return UpdateBtn();
  List<Handle<UIListEquipItem_Inven>> candidates = Inven().GetAutoSelectableEquips(SlotIds());
  if (candidates.Empty()) return;
  if (selectedCnt == 0) {
    List<Handle<UIListEquipItem_Inven>> ranked = candidates;
    // Lowest tier first, then lowest master id; among copies of one master the higher level wins,
    // then the larger number of abilities. With copies at levels 1, 5 and 1 the level 5 one
    // becomes the main piece, the one that is kept.
    ranked.Sort([](const auto& a, const auto& b) {
      const auto ma = a->data->GetMasterEquip();
      const auto mb = b->data->GetMasterEquip();
      if (ma->Tier != mb->Tier) return ma->Tier < mb->Tier;
      if (ma->ID != mb->ID) return ma->ID < mb->ID;
      if (a->data->Level != b->data->Level) return a->data->Level > b->data->Level;
      const auto count = [](const auto& row) {
        return row->data->AdditionalAbility.Count([](int id) { return id >= 0; });
      };
      return count(a) > count(b);
    });
    Put(ranked[0]);
    // Put doesn't check for duplicates, so the loop below could place the main piece a second time
    // if it stayed in the list.
    candidates.Remove(ranked[0]);
  }
  const int master = composeItems[0]->GetData()->MasterID;
  for (const auto& row : candidates) {
    if (selectedCnt >= 3) break;
    // Pieces with levels or abilities are left for the player to add by hand, so those picked here
    // don't raise the warnings about what is spent.
    if (row->data->MasterID == master && row->data->Level == 1 && !HasAbility(*row->data)) Put(row);
  }
  UpdateBtn();
}

void ComposeEquipmentMenu::AskThen(bool ask, const std::string& key, std::function<void()> next) {
  if (!ask) return next();
  ClientUtil::ShowYesNoPopupBox(GetLocalStr(key), father, std::move(next));
}

// The warnings are chained as continuations: an ability on a spent piece, a spent level above 1,
// then a level above the main piece's. One fusion can ask up to three times, and a check with
// nothing to ask passes straight on.
void ComposeEquipmentMenu::ComposeEquipments() {
  if (selectedCnt < 3) return father->Toast(GetLocalStr("Not_Enoungh_Equipment"));
  const Ref<EquipmentInfo> main = composeItems[0]->GetData();
  List<Ref<EquipmentInfo>> chosen = composeItems.Select([](const auto& slot) { return slot->GetData(); });
  if (!chosen.All([&](const auto& piece) { return piece && piece->MasterID == main->MasterID; })) {
    return father->Toast(GetLocalStr("Invalid_Compose_Equipment"));
  }
  CheckExistAdditionalAbilityInSpend(main, chosen, BindWeak([this, main, chosen] {
                                       CheckExistOverLV1InSpend(
                                           main, chosen, BindWeak([this, main, chosen] {
                                             CheckExistGreaterLVInSpend(
                                                 main, chosen, BindWeak(&ComposeEquipmentMenu::_ComposeEquipments));
                                           }));
                                     }));
}

void ComposeEquipmentMenu::CheckExistAdditionalAbilityInSpend(const Ref<EquipmentInfo>& main, const Pieces& items,
                                                              std::function<void()> next) {
  const bool spent = items.Any([&](const auto& piece) { return piece != main && HasAbility(*piece); });
  AskThen(spent, "Warning_EquipCompose_ExitAdditionalAbility", std::move(next));
}

void ComposeEquipmentMenu::CheckExistOverLV1InSpend(const Ref<EquipmentInfo>& main, const Pieces& items,
                                                    std::function<void()> next) {
  const bool spent = items.Any([&](const auto& piece) { return piece != main && piece->Level > 1; });
  AskThen(spent, "Warning_EquipCompose_LV_OVER_1", std::move(next));
}

void ComposeEquipmentMenu::CheckExistGreaterLVInSpend(const Ref<EquipmentInfo>& main, const Pieces& items,
                                                      std::function<void()> next) {
  // Taking the main piece into the maximum is harmless: with the main at 3 and a spent piece at 5
  // the question comes, with both at 5 it doesn't.
  int highest = 0;
  for (const auto& piece : items) highest = std::max(highest, piece->Level);
  AskThen(highest > main->Level, "Warning_EquipCompose_MaxLV", std::move(next));
}

void ComposeEquipmentMenu::_ComposeEquipments() {
  father->Send(EPopupMsg::WaitBoxOn);
  const List<std::string>& worn = user->BattleSetting[battleSettingIndex]->EquippedItems;
  const List<std::string> equipIDs = SlotIds();
  // The first slot of the current deck that holds one of the three pieces, spent ones included, so
  // the new piece can take that place; -1 if none is worn. It is found now because finish blanks
  // the spent ids in the decks.
  int equipedIdx = -1;
  for (int slot = 0; slot < worn.Count() && equipedIdx < 0; ++slot) {
    if (equipIDs.Contains(worn[slot])) equipedIdx = slot;
  }
  const Ref<EquipmentInfo> main = composeItems[0]->GetData();
  user->CallCloudFunction(
      "ComposeEquipment",
      {{"EquipIDs", IdsValue(equipIDs)}, {"EquipMasterID", main->MasterID}, {"BattleSettingIndex", battleSettingIndex}},
      BindWeak([this, equipIDs, equipedIdx](const CloudResult& result) {
        father->Send(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return father->Toast(RefusalText(result));
        const Ref<EquipmentInfo> made = user->GetEquips({equipIDs[0]})[0];
        if (!made) return;
        composeBtn->SetActive(false);
        // Runs when the result popup closes. The slots are emptied before their pieces are
        // deleted, and ids in the decks are blanked, not removed, so the other pieces keep their
        // slot index.
        const auto finish = BindWeak([this, equipIDs, equipedIdx, made, result] {
          ClearComposeItems();
          user->DeleteEquipment({equipIDs[1], equipIDs[2]});
          for (const auto& deck : user->BattleSetting) {
            for (std::string& id : deck->EquippedItems.Items()) {
              if (id == equipIDs[1] || id == equipIDs[2]) id.clear();
            }
          }
          father->Send(EPopupMsg::NewUserInfoReceived);
          father->Send(EPopupMsg::EquipmentChanged, {made});
          father->Send(EPopupMsg::EquipmentInvenUpdated);
          // EquipMenu rebuilds the rows on EquipmentInvenUpdated, and fresh rows can be pressed,
          // so the blocking is redone after that message.
          Inven().UpdateComposableEquip({"", "", ""});
          if (equipedIdx >= 0) {
            father->userViewer->UpdateSlot(made, equipedIdx);
            father->editing[equipedIdx] = made->objectId;
          }
          // Comes after the new piece has been placed, so a slot named by the reply ends up empty
          // even if it is the same one.
          if (const Value* removed = result.reply.Find("RemoveSlotIdx")) {
            const int slot = std::stoi(removed->ToString());
            father->userViewer->UpdateSlot(nullptr, slot);
            if (father->editing.HasIndex(slot)) father->editing[slot] = "";
          }
          composeBtn->SetActive(true);
          composeItemsRoot->SetActive(true);  // the fusion showed copies of it
          UpdateBtn();
          if (const Value* rewards = result.reply.Find("Rewards")) {
            StartRoutine(ClientUtil::ShowRewardPopup(father.Lock(), rewards->AsList()));
          }
        });
        ClientUtil::LoadScene<EquipComposeResultPopup>(
            "EquipComposeResultPopup", BindWeak([this, made, finish](Handle<EquipComposeResultPopup> popup) {
              // The popup copies the slots and reads the former master from slot 1, so
              // composeItems must still hold its pieces here.
              popup->Apply(user, composeItemsRoot, composeItems, made, finish);
            }),
            father.Lock());
      }));
}

void ComposeEquipmentMenu::ShowComposeAllUI() {
  composeAllRoot->SetActive(true);
  composeOneRoot->SetActive(false);
  ShowComposeAllBtnRoot->SetActive(false);
  ClearComposeItems();
  UpdateBtn();
  Inven().UpdateComposableEquip({"", "", ""});
  for (const auto& toggle : composeTierBtns) toggle->SetLabelText(ColouredTier(toggle->Idx));
  UpdateComposeAllUI();
}

// maxComposeAllTier is the tier to reach, so the pieces spent end one tier below it: at 2 the text
// names tiers 0 to 1 as spent and 2 as the goal.
void ComposeEquipmentMenu::UpdateComposeAllUI() {
  composeAllTargetEquips = Inven().UpdateComposeAllTargetEquips(maxComposeAllTier);
  composeAllDesc->SetText(FormatLocal("Label_Equip_ComposeAll_Desc", ColouredTier(0),
                                      ColouredTier(maxComposeAllTier - 1), composeAllTargetEquips.Count(),
                                      ColouredTier(maxComposeAllTier)));
  for (const auto& toggle : composeTierBtns) toggle->OnClicked(toggle->Idx == maxComposeAllTier);
  composeAllBtn->SetInteractable(!composeAllTargetEquips.Empty());
}

void ComposeEquipmentMenu::SelectComposeAllMaxTier(int tier) {
  if (tier == maxComposeAllTier) return;
  maxComposeAllTier = tier;
  UpdateComposeAllUI();
}

// The order matters: -1 clears the marks but leaves the rows blocked, UpdateComposableEquip opens
// them, and UpdateBtn then picks its hint by which can be pressed.
void ComposeEquipmentMenu::HideComposeAllUI() {
  composeAllRoot->SetActive(false);
  composeOneRoot->SetActive(true);
  ShowComposeAllBtnRoot->SetActive(true);
  Inven().UpdateComposeAllTargetEquips(-1);
  Inven().UpdateComposableEquip(SlotIds());
  composeAllTargetEquips.Clear();
  ClearComposeItems();
  UpdateBtn();
}

void ComposeEquipmentMenu::ComposeAllEquipments() {
  if (composeAllTargetEquips.Empty()) return;
  father->Send(EPopupMsg::WaitBoxOn);
  const List<std::string> ids = composeAllTargetEquips.Select([](const auto& row) { return row->data->objectId; });
  user->CallCloudFunction("MultiComposeEquipment", {{"EquipIDs", IdsValue(ids)}, {"TargetMaxTier", maxComposeAllTier}},
                          BindWeak([this](const CloudResult& result) {
                            father->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) return father->Toast(RefusalText(result));
                            const Value* updated = result.reply.Find("UpdatedEquipmentIDs");
                            if (!updated) return;
                            List<Value> rewards;
                            List<Value> made;
                            for (const Value& id : updated->AsList()) {
                              const Ref<EquipmentInfo> piece = user->GetEquips({id.ToString()})[0];
                              if (!piece) continue;
                              rewards.Add(Value(New<GeneralReward>("Equipment", piece->MasterID)));
                              made.Add(Value(piece));
                            }
                            List<std::string> deleted;
                            if (const Value* gone = result.reply.Find("DeletedEquipmentIDs")) {
                              for (const Value& id : gone->AsList()) deleted.Add(id.ToString());
                            }
                            const auto finish = BindWeak([this, deleted, made] {
                              user->DeleteEquipment(deleted);
                              for (const auto& deck : user->BattleSetting) {
                                for (std::string& id : deck->EquippedItems.Items()) {
                                  if (deleted.Contains(id)) id.clear();
                                }
                              }
                              // The edited list is a separate copy of the deck, so it needs the
                              // same blanking; otherwise a later save could send ids of deleted
                              // pieces.
                              for (std::string& id : father->editing.Items()) {
                                if (deleted.Contains(id)) id.clear();
                              }
                              father->Send(EPopupMsg::NewUserInfoReceived);
                              father->Send(EPopupMsg::EquipmentsChanged, {Value(made)});
                              father->Send(EPopupMsg::EquipmentInvenUpdated);
                              HideComposeAllUI();
                            });
                            StartRoutine(ClientUtil::ShowRewardPopup(
                                father.Lock(), rewards, GetLocalStr("LABEL_Result_Equip_ComposeAll"), {}, finish));
                          }));
}

// Works in two stages: from the bulk view it goes back to the single fusion, and the next call
// closes the panel and brings back what ShowComposeMenu hid or switched off.
void ComposeEquipmentMenu::Close() {
  if (composeAllRoot->IsActive()) return HideComposeAllUI();
  father->showComposeBtn->SetInteractable(true);
  father->userEquipRoot->SetActive(true);
  father->rightMenu->SetActive(true);
  ClearComposeItems();
  GetNode()->SetActive(false);
  Inven().ClearChangedState();
}
