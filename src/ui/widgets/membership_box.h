#pragma once

#include "data/player/user_base.h"
#include "platform/scene/node.h"

class ItemBox;
class Label;
class LayoutContainer;
class Sprite;
class ScenePopupController;
class TooltipBtn;
class UIList;
class UIListItemReward;
struct MasterMembershipItem;
struct UserInfo;

// One membership of the player: while it runs, the time it has left, counted down each second. Where the layout gives
// them, also its product with what buying it and each day of it gives, whether today's gift came with it, and the
// store's price and purchase, which go up to `listener`.
class MembershipBox : public Component {
 public:
  using Type = MembershipType;

  Type type = Type::DiaMembership;
  Handle<Label> timeLabel;                // [optional]
  Handle<Node> Activated;                 // [optional] shown while the membership runs
  Handle<Node> NotActivated;              // [optional] shown while it does not
  Handle<Label> title;                    // [optional] the product's name and days
  Handle<Label> price;                    // [optional]
  Handle<Sprite> membershipIcon;          // [optional]
  Handle<UIList> dailyRewardUIList;       // [optional]
  Handle<UIList> buyRewardUIList;         // [optional]
  Handle<LayoutContainer> rewardTable;    // [optional]
  Handle<ItemBox> buyReward;              // [optional]
  Handle<ItemBox> dailyReward;            // [optional]
  Handle<Node> Rewarded;                  // [optional] today's gift came with the membership
  Handle<Node> Rewardable;                // [optional] it runs and today's gift is still to take
  Handle<UIListItemReward> todayReward;   // [optional] today's gift, taken after the membership ended
  Handle<TooltipBtn> tooltip;             // [optional]
  Handle<ScenePopupController> listener;  // [optional] asked for the price and told of the purchase
  std::string marketId;
  DateTime targetTime;  // when the membership ends
  Ref<MasterMembershipItem> mmi;

  void Init(const Handle<ScenePopupController>& screen) { listener = screen; }
  void Apply(const Ref<UserInfo>& player);
  void UpdatePrice();
  void BuyItem();  // the buy button
  void OnLocalize();

  bool IsRunning() const;  // by the player's end date now
  // The first enabled product of a kind, or none.
  static Ref<MasterMembershipItem> ProductOf(Type kind);

 private:
  void OnEnable() override;
  void ShowTodayReward(bool takenAfterEnd);
  Routine Tick();
  Ref<UserInfo> user;
};
