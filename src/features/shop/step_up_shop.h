#pragma once

#include "features/shop/shop_box.h"
#include "features/shop/shop_pages.h"

class LayoutContainer;
class Picture;
class ScrollView;
class Widget;
class UIList;
struct EventSetIDInfo;
struct MasterTimeLimitShopItem;

// A step of a step-up chain: a shop box that may show a badge in place of its title.
class UIListItem_StepUpShopBox : public UIListItem_ShopBox {
 public:
  Handle<Node> titleBadge;         // [optional]
  Handle<Node> blockerTitleBadge;  // [optional]

  using UIListItem_ShopBox::Apply;
  void Apply(const Ref<MasterIAP_Package>& package) override;
};

// The steps of one step-up set, bought one after the other while the set runs for the player: each step follows the
// one before it in the chain, the current one stands out, and the list opens at the step before the first that can be
// bought. A set that does not run for the player takes its tab away, unless the page is a preview, which shows every
// step locked until the set opens.
class ShopPage_StepUp : public ShopPageBase {
 public:
  int setID = 0;
  Handle<Label> title;
  Handle<Label> timer;
  Handle<Picture> mainBackground;  // [optional]
  Handle<Picture> charImg;         // [optional]
  Handle<Picture> charShadow;      // [optional]
  Handle<LayoutContainer> grid;    // [optional]
  Handle<ScrollView> scrollView;
  Handle<Node> bottomSpacer;  // [optional] stays behind the last step
  Handle<UIList> shopItemList;
  Handle<Node> reqBlocker;       // [optional]
  Handle<Widget> minScrollArea;  // [optional] settled on its anchors after the first scroll
  List<Handle<UIListItem_ShopBox>> shopItems;
  Ref<EventSetIDInfo> eventInfo;  // the player's entry of the set; none while it was never opened for them
  bool preview = false;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;
  bool CanOnNoti() override { return IsShowNoti(user, setID); }

  // The steps of a set in chain order: from the one without a step before it, each followed by the step that names it.
  // Steps outside the chain come first.
  static List<Ref<MasterTimeLimitShopItem>> ChainOrder(const List<Ref<MasterTimeLimitShopItem>>& steps);
  static Ref<EventSetIDInfo> GetLastStepUpPackEvent(const Ref<UserInfo>& player, int set);
  static Ref<EventSetIDInfo> GetLastStepUpPackEvent(const Ref<UserInfo>& player);
  static std::optional<DateTime> GetCurStepUpPackEndDate(const Ref<UserInfo>& player);
  static std::optional<DateTime> GetNextStepUpPackStartDate(const Ref<UserInfo>& player);
  static Ref<MasterTimeLimitShopItem> GetCurStepUpPackInfo(const Ref<UserInfo>& player, DateTime now);
  // A free step of the set that the player can take now.
  static bool IsShowNoti(const Ref<UserInfo>& player, int set);
  // The hub's shop badge: a running step-up set has such a step.
  static bool IsShowNoti(const Ref<UserInfo>& player);
  // The row that the list opens at: the one before the first buyable step, or the first.
  static int FirstScrollIndex(const List<UIListItem_ShopBox::ShopBoxState>& states);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void PlaceList(const MasterTimeLimitShopItem& first);
  void ShowCharacter(const MasterTimeLimitShopItem& first);
  void RestartTimer();
  Routine UpdateByTime();
  Routine FirstScroll();
  bool scrolled = false;
};
