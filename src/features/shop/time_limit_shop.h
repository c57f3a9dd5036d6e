#pragma once

#include "features/shop/shop_box.h"
#include "features/shop/shop_pages.h"

class LayoutContainer;
class ScrollView;
class ShopCombo;
class ShopPage_CardSkinSet;
class ShopPage_Event_Item;
class Picture;
class Texture;
class UIListItem_ShopBox;
class UIList;
struct MasterCardSkin;
struct MasterTimeLimitShopItem;
struct TimeLimitShopGroup;

// One group of time-limited packages for sale, with a countdown to the group's end. A package on its own is a box and
// a package of a chain a combo, in the layout that the group's type names. A group that has ended, or whose type has no
// layout here, takes its tab away. Its badge shows while a free package of the group can be had.
class ShopPage_Event : public ShopPageBase {
 public:
  enum class TimeLimitGroupType { ListColumn1 = 0, ListColumn2 = 1, ListColumn3 = 2 };

  List<Handle<ShopPage_Event_Item>> groupTemplates;  // one layout for each type
  Handle<Label> timer;
  Handle<ShopPage_Event_Item> groupItem;  // [optional] set by Init
  Ref<MasterTimeLimitShopItem> shopData;  // the group's first package
  Ref<TimeLimitShopGroup> groupInfo;
  DateTime entDate;  // the end of the group's sale

  using ShopPageBase::Init;
  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen,
            const Ref<TimeLimitShopGroup>& group);
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;
  bool CanOnNoti() override;
  // The hub's shop badge: a group on show has a free package to take.
  static bool IsShowNoti(const Ref<UserInfo>& player);
  // When a group's sale ends: the end of its first package's event set while that set runs for the player, else the
  // package's own end.
  static DateTime EndOf(const Ref<UserInfo>& player, const MasterTimeLimitShopItem& first);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void StartTimer();
  Routine UpdateByTime();
};

// The layout of one type of group: the templates of a box and a combo, and the table that holds what the group shows.
class ShopPage_Event_Item : public Component {
 public:
  ShopPage_Event::TimeLimitGroupType groupType = ShopPage_Event::TimeLimitGroupType::ListColumn1;
  Handle<ShopCombo> shopComboTemplate;
  Handle<UIListItem_ShopBox> shopBoxTemplate;
  Handle<LayoutContainer> table;
  Handle<Node> bottomSpacer;  // [optional]
  List<Handle<ShopCombo>> shopCombos;
  List<Handle<UIListItem_ShopBox>> shopBoxes;

  void Init(const Ref<UserInfo>& player, const List<int>& timeLimitIDList, const Handle<ScenePopupController>& screen);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void UpdatePrice();
  // Whether a package stands in a chain: it follows another, or another follows it.
  static bool IsInChain(const MasterTimeLimitShopItem& package);

 protected:
  void OnCreate() override;
};

// One time-limited package sold by the store, in a box of its own: its picture, its contents on one line or, when they
// are more than a line holds, on two, how many of its limit are bought, and the store's price.
class TimeLimitShopBox : public ShopBox {
 public:
  Handle<Label> limitLabel;
  Handle<Picture> img;
  Handle<UIList> itemList;
  Handle<UIList> overColumnItemList;  // [optional] the two-line list
  Ref<MasterTimeLimitShopItem> shopItem;
  Handle<ScenePopupController> listener;  // [optional] set by Init
  std::string lastImg;

  void Init(const Ref<UserInfo>& player, int shopItemID, const Handle<ScenePopupController>& screen);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  // The list that shows `count` rewards: the two-line one when the first cannot hold them on its line.
  Handle<UIList> ListFor(int count) const;

 private:
  void Arrived(const Ref<Texture>& texture);
};

// The shop's page of time-limited offers: a tab for each group on show now, in the groups' order, and one for the
// heroes' sets on sale after them. The tabs are made when the shop opens; a page with none shows `empty`.
class ShopPage_TimeLimit : public ShopPageBase {
 public:
  Handle<Node> tabBtnTemplate;
  Handle<ShopPage_Event> groupPageTemplate;
  Handle<ShopPage_CardSkinSet> cardSkinSetPageTemplate;
  Handle<ScrollView> scrollView;  // [optional] the tab buttons scroll when there are more than three
  Handle<Node> empty;             // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  bool IsEmpty() override;
  // The groups on show for the player now, by their order; equal orders keep the table's.
  static List<Ref<TimeLimitShopGroup>> ShowableGroups(const Ref<UserInfo>& player, DateTime now);
  // The heroes' sets whose window holds `now`, the lowest `ShopOrder` first. Whether one sells is the server's to say.
  static List<Ref<MasterCardSkin>> SetsInWindow(DateTime now);

 private:
  Handle<Node> MakeTab(const std::string& text, const std::string& name, const Handle<ShopPageBase>& page);
};
