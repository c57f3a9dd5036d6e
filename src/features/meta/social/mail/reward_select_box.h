#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class Label;
class ScrollView;
struct GeneralReward;
struct MasterRewardSelectBox;
struct UserMail;

// One reward of a box, shared by its row and by every place that holds it.
struct BoxItemData : Object {
  int ID = 0;  // its place in the box's list
  Ref<GeneralReward> reward;
  int selectedCount = 0;
};

class RewardSelectBoxPopup;

// A reward of the box, or a place for a chosen one. A click goes to the pop-up that holds it.
class UIListItemRewardSelectBox : public UIListItem<Ref<BoxItemData>> {
 public:
  enum class State { None, Clickable, Disable };

  Handle<ItemBox> itemBox;
  Handle<Label> countLabel;  // [optional] only the box's rows have one
  Handle<Node> blocker;      // [optional]
  Handle<Node> emptyMark;    // [optional] what an empty place shows

  void Apply(const Ref<BoxItemData>& entry) override;
  void SetState(State value);
  State GetState() const { return state; }
  void SetSelectCount(int count);
  void OnTapped();  // onClick in the template

 private:
  State state = State::None;
};

// The choice of a selection box's mail: the rewards of the box above, the places to fill below, and the claim.
class RewardSelectBoxPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<UIList> allItemUIList;
  Handle<UIList> selectedItemUIList;
  Handle<ScrollView> allItemScrollView;  // [optional]
  Handle<ScrollView> selectedScrollView;
  Handle<Button> claimButton;
  Handle<Label> claimBtnLabel;
  Ref<UserInfo> user;
  Ref<UserMail> mail;
  Ref<MasterRewardSelectBox> masterBox;
  List<Ref<BoxItemData>> itemDataList;
  float scrollViewLimitX = 0;  // the furthest the places' view is moved to either side

  void Init(const Ref<UserInfo>& player, const Ref<UserMail>& boxMail);
  void SetClaimBtnLabel(int selected);
  void OnClickBoxItem(const Handle<UIListItemRewardSelectBox>& item);
  void SelectItem(const Handle<UIListItemRewardSelectBox>& row);
  void UnSelectItem(const Handle<UIListItemRewardSelectBox>& slot);
  void OnChangeSelectInfo();
  void ReqClaimSelectRewards();
  void ClaimSelectRewards();
  void ReqClose() override;

  // Where the places' view goes so that a place at `placeX` (as the view's scroll counts) stands within 130 of its
  // middle: only as far as needed from `current`, and never beyond `limit` either side.
  static float GetSpringPos(float current, float placeX, float limit);

 private:
  List<Handle<UIListItemRewardSelectBox>> Rows() const;
  List<Handle<UIListItemRewardSelectBox>> Slots() const;
  int SelectedCount() const;
};
