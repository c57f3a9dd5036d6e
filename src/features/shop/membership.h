#pragma once

#include "ui/framework/boxes/show_box.h"
#include "ui/framework/scene_popup_controller.h"

class ItemBox;
class Label;
class MembershipBox;
class MembershipCountViewer;
class Sprite;
struct UserBase;

// How many memberships run, which, and the bonus that their number brings.
class MembershipBonusViewer : public Component {
 public:
  struct BonusIconSet : Object {
    int membershipCount = 0;
    Handle<Sprite> icon;
  };

  List<Ref<BonusIconSet>> bonusIconList;
  Handle<MembershipCountViewer> countViewer;
  Handle<Label> desc;

  void Init(const UserBase& user);
};

// The offer of the memberships, opened from many screens: a box for each kind with its price in the store, and the
// free skips and summons that memberships bring. The scene "DoubleMemberSuggest".
class SuggestMemberShipPopup : public ScenePopupController, public ISuggestMemberShipPopup {
 public:
  Handle<ItemBox> skipCountItemBox;
  Handle<ItemBox> summonCountItemBox;
  Handle<MembershipBonusViewer> bonusViewer;
  List<Handle<MembershipBox>> items;  // [optional] collected by Init
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void Purchase(const std::string& marketItemId);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The free skips and summons of the stamina and summon memberships, each in its box with its tooltip.
  static void SetExtraItemBox(const Handle<ItemBox>& skipBox, const Handle<ItemBox>& summonBox);
};
