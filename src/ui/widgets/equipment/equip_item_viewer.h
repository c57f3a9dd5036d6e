#pragma once

#include "platform/scene/node.h"

class Label;
class ParticleSystem;
class Picture;
class Sprite;
class TooltipBtn;
struct EquipmentInfo;
struct MasterEquipment;
struct UserInfo;

using EquipmentCallback = std::function<void(Ref<EquipmentInfo>)>;

// How a piece tells its additional abilities: in the colour of the best tier among them, one mark for each ability of
// that tier when it is the last tier there is, else a single mark.
struct AbilityTierLook {
  bool any = false;  // the piece has additional abilities
  Color color;
  int marks = 0;

  static AbilityTierLook Of(const EquipmentInfo& item);
  // Shows the first `marks` of them in `markColor`, hides the rest.
  void ShowMarks(const List<Handle<Sprite>>& tierMarks, Color markColor) const;
};

// One piece of equipment, or an empty slot: the template "Equipment/Item".
class EquipItemViewer : public Component {
 public:
  Handle<Sprite> tierBg;
  Handle<Picture> img;
  Handle<Label> level;
  Handle<Node> selectGuideArrow;         // [optional]
  Handle<Node> noti;                     // [optional] it can be upgraded
  Handle<Node> typeIcon;                 // [optional] of an empty slot
  Handle<Node> preEquip;                 // [optional] put on, but not saved
  Handle<Sprite> AdditionalEquip;        // [optional] in the colour of its best additional ability
  Handle<ParticleSystem> equipEff;       // [optional]
  Handle<TooltipBtn> tooltip;            // [optional]
  List<Handle<Sprite>> abilityTierMark;  // [optional]
  bool showMaxLevel = false;
  std::string defaultFrameName = "equip_F";
  Color defaultFrameColor{1, 1, 1, 1};
  EquipmentCallback onClick;         // [no-reflect]
  Ref<MasterEquipment> masterEquip;  // outlasts the item, for the sound of taking it off
  Ref<EquipmentInfo> data;

  void Apply(const Ref<UserInfo>& user, const Ref<EquipmentInfo>& item);
  void Apply(const Handle<EquipItemViewer>& other);  // takes its look
  void UpdateNoti(const Ref<UserInfo>& user, bool focused);
  void HideNoti();
  void ShowGuideArrow(bool show);
  void ShowPreEquip(bool show);
  void OnEquip(float delay = 0);
  void OnUnEquip(float delay = 0);
  void OnSave();
  void SetOnClickAction(EquipmentCallback action) { onClick = std::move(action); }
  const Ref<EquipmentInfo>& GetData() const { return data; }
  std::string GetObjID() const;
  void OnClick();

 protected:
  void OnDestroy() override { onClick = nullptr; }

 private:
  void ShowEmpty();
  void ShowAbilityMarks();
  Routine PlaySound(std::string name, float delay);
};

// A piece of the player's beside an entry of the equipment book.
class EquipComparePopup : public Component {
 public:
  Handle<Picture> myEquipImg;
  Handle<Sprite> myEquipTierBG;
  Handle<Label> myEquipTitle;
  Handle<Label> myEquipDesc;
  Handle<Label> myEquipLevel;
  Handle<Node> notHasEquip;
  Handle<Picture> compareEquipImg;
  Handle<Sprite> compareEquipTierBG;
  Handle<Label> compareEquipTitle;
  Handle<Label> compareEquipDesc;
  Handle<Label> compareEquipLevel;

  void Init(const Ref<MasterEquipment>& mine, int myLevel, const Ref<MasterEquipment>& compared, int comparedLevel);
};
