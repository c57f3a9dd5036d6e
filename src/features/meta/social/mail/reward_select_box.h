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

// A reward of the box, or a place for a chosen one, named by its kind where a hero, an equipment or hero pieces would
// say too little. A tap in the clickable state goes to `onClickAction`, which the pop-up sets.
class UIListItemRewardSelectBox : public UIListItem<Ref<BoxItemData>> {
 public:
  enum class BoxState { None = 0, Clickable = 1, Disable = 2 };

  Handle<Node> noneRoot;           // [optional] what an empty place shows
  Handle<Node> notNoneRoot;        // [optional] what a filled one shows
  Handle<Node> disableBlocker;     // [optional]
  Handle<Label> itemTitle;         // [optional]
  Handle<Label> selectCountLabel;  // [optional] only the box's rows have one
  Handle<ItemBox> itembox;
  Handle<Button> boxCollider;  // [optional] takes the taps
  std::function<void(Handle<UIListItemRewardSelectBox>)> onClickAction;
  BoxState boxState = BoxState::None;

  void Apply(const Ref<BoxItemData>& entry) override;
  void SetBoxState(BoxState state);
  void SetSelectCount(int count);
  void SetItemLabel();
  void OnClickItem();  // onClick in the template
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
  List<Handle<UIListItemRewardSelectBox>> allItemList() const;
  List<Handle<UIListItemRewardSelectBox>> selectedItemList() const;
  int SelectedCount() const;
};
