#pragma once

#include "ui/widgets/equipment/equip_item_viewer.h"

class EquipStatViewer;
struct BattleSeed;
struct BattleSetting;
struct BattleUser;

// The seven equipment slots of a deck and the twelve stats that follow from them: the template "Equipment/Viewer".
// Each stat is told apart into what the equipment gives and what runes, mastery and the rest add in a battle.
class UserEquipViewer : public Component {
 public:
  using Items = List<Ref<EquipmentInfo>>;  // by slot; an empty entry is an empty slot
  using Stats = Map<std::string, double>;
  using SlotCallback = std::function<void(int)>;
  static constexpr int kFirstRingSlot = 5;
  static constexpr int kSecondRingSlot = 6;

  List<Handle<EquipItemViewer>> equipppedItems;
  List<Handle<EquipStatViewer>> stat;  // [optional]
  Handle<Node> selectRingMsg;          // [optional]
  Ref<UserInfo> user;
  Ref<BattleSetting> battleSetting;
  EquipmentCallback equipedItemClicked;  // [no-reflect]
  // The twelve stats: the keys of Stats, the names of the rows' types, and what the equipment's abilities add to
  // (an ability's magic followed by its extra parameter). Rows are found by name, never by position.
  static const List<std::string> statNames;
  Stats oriData;                    // what the saved equipment gives
  std::string equipReadyRingObjID;  // the ring that waits for its slot
  SlotCallback OnSelect;            // [no-reflect]
  Handle<Node> eleCombiRoot;        // [optional]
  Handle<Node> classCombiRoot;      // [optional]
  Handle<Node> basicStatRoot;       // [optional]
  Handle<Node> equipRoot;
  Handle<EquipItemViewer> focusedEquip;  // [optional]
  Handle<Node> focusedStat;              // [optional]

  void Apply(const Ref<BattleUser>& battleUser, const Items& equipped, const EquipmentCallback& clicked,
             bool changeStatImmediately);
  void Apply(const Ref<BattleSeed>& bs, const EquipmentCallback& clicked, bool changeStatImmediately);
  void Apply(const Ref<UserInfo>& userInfo, const Ref<BattleSetting>& setting, const Items& equipped,
             const EquipmentCallback& clicked, bool changeStatImmediately, bool useTeamBonus, bool useAllGuildSkills);
  void PreviewStats(const Items& items);
  void UserInfoUpdated(int battleSettingIndex);
  void UpdateOriginStatData(const Items& items);

  // Changes in the editor. Each ends with a preview of what the slots hold.
  void OnEquip(const std::string& objectId, int index, bool showPrevEquip);
  void OnUnEquip(const std::string& objectId, int index, bool showPrevEquip, bool callUnEquip);
  void UpdateEquipment(const Ref<EquipmentInfo>& info) { UpdateEquipments({info}); }
  void UpdateEquipments(const Items& infos);
  void UpdateSlot(const Ref<EquipmentInfo>& info, int pos);
  void ShowSaveEff(const List<int>& ChangedPos);
  void ClearPrevEquip();

  // Lifts the item's slot and its stats above a pop-up's shade. With both ring slots taken, the player chooses first.
  void FocusItem(const Ref<EquipmentInfo>& data, const Handle<Node>& focusRoot, const SlotCallback& posCollback);
  void EndFocus();
  void SelectRingSlot(const std::string& objectId, SlotCallback callback);
  void OnSelectRingSlot(const Ref<EquipmentInfo>& clicked);
  void ShowSelectRingMsg();
  void EndSelectRingSlot();

  static void GetStatData(const Items& items, Stats& target, bool useDefaultTrickPoint);
  static Stats GetFinalStatData(const Ref<BattleUser>& battleUser);

 protected:
  void OnDestroy() override;

 private:
  void ShowStats(const Stats& equipmentPart, const Ref<BattleUser>& battleUser, bool immediately);
  void PreviewSlots();
  void Redraw(int pos, const Ref<EquipmentInfo>& info);
  void FocusSlot(int pos, const Handle<Node>& focusRoot, const SlotCallback& posCollback);
  void PutBack(const Handle<EquipItemViewer>& slot);
  void HideRingHint();
  int SlotOf(const std::string& objectId) const;
  Ref<EquipmentInfo> Owned(const std::string& objectId) const;
};
