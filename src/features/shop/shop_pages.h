#pragma once

#include "features/shop/charging_station.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class LayoutContainer;
class ScrollView;
class ShopCombo;
class UIListItem_ShopIDBox;
struct MasterIAP_Package;
class Widget;
struct UserInfo;

// A node of the shop's page tree. A page shows one of its child pages at a time, chosen by its tab buttons; the tree
// (pages, order, buttons) is the screen's layout. Button i shows page i; a button's node name is its name in deep
// links and in its onClick. A badge that changes climbs to the ancestors whose badge changes with it.
class ShopPageBase : public Component {
 public:
  enum class RefreshNotiTiming { WhenShown = 0, WhenHidden = 1 };

  List<Handle<Node>> tabButtons;  // [optional] each with the children "Selected" and "OffSelected"
  List<Handle<ShopPageBase>> tabPages;
  Handle<LayoutContainer> tabBtnGrid;  // [optional]
  Handle<Node> noti;                   // [optional] the page's badge
  RefreshNotiTiming refreshNotiTiming = RefreshNotiTiming::WhenHidden;
  Ref<UserInfo> user;
  Handle<ScenePopupController> listener;  // [optional] the shop, given by Init
  int selectedIdx = -1;
  bool reserveUpdateUserInfo = false;
  bool reserveUpdatePrice = false;

  virtual void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen);
  virtual void RefreshNotiData() {}
  virtual bool CanOnNoti();
  virtual void UpdatedNoti();
  virtual void UpdateUserInfo(const Ref<UserInfo>& player);
  virtual void UpdatePrice();
  virtual bool IsEmpty() { return false; }
  virtual void OnWillSaveScene();  // before the layout is stored: every child page in turn

  // For pages that make their tabs at run time.
  void AddTab(const Handle<Node>& tabBtn, const Handle<ShopPageBase>& page);
  void SelectTab(const Handle<Node>& tabBtn);
  void OnTab(const std::string& name);  // a tab button's onClick: the button of that node name
  void RemoveTab(const Handle<ShopPageBase>& page);
  void RemoveThisPage();
  void OnLink(List<std::string> path);
  void ApplyShopIDBox(List<Handle<UIListItem_ShopIDBox>>& boxes, const List<Ref<MasterIAP_Package>>& packages);
  // Scrolls a vertical list so that the row stands at its top, as far as the list's end allows.
  static void MoveToTarget(const Handle<ScrollView>& scrollView, const NodeLike& target);

  // The lists of badge IDs in the preference store: "New<key>" for those not yet seen, "Last<key>" for the seen.
  static bool HasNotiData(const std::string& key, int id);
  static void AddNotiData(const std::string& key, const List<int>& ids);
  static void MoveNewToLastNotiData(const std::string& key, int id);
  // At each start: the first unowned card skin set on sale raises the set page's badge, unless its end date is the
  // one last seen there.
  static void InitNewNotiData(const Ref<UserInfo>& player);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  Handle<ShopPageBase> ParentPage() const;
  Handle<Node> TabNamed(const std::string& name) const;
};

// The root: its tab buttons share the width of `tabButtonsWidget`, and it opens on the first page that has something.
class ShopPage_Root : public ShopPageBase {
 public:
  Handle<Widget> tabButtonsWidget;  // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
};

// Plain containers of pages.
class ShopPage_General : public ShopPageBase {};
class ShopPage_Stamina : public ShopPageBase {};
class ShopPage_Etc : public ShopPageBase {
 public:
  void UpdatePrice() override {}
};

// What the daily, weekly and monthly pages share: boxes placed in the layout by package ID, bound to the page's
// table, and a countdown to the renewal after which the page builds itself again.
class ShopPage_Period : public ShopPageBase {
 public:
  List<Handle<UIListItem_ShopIDBox>> shopBoxes;  // [optional] collected by Init
  Handle<LayoutContainer> table;                 // [optional]
  Handle<Label> timer;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;

 protected:
  void OnEnable() override;
  virtual List<Ref<MasterIAP_Package>> Packages() const = 0;
  virtual DateTime RenewsAt(DateTime now) const = 0;
  void StartTimer();
  Routine UpdateTimer(DateTime target);
};

// Renewed at the server's midnight. Its badge shows while a free daily package can be had.
class ShopPage_Daily : public ShopPage_Period {
 public:
  bool CanOnNoti() override { return IsShowNoti(user); }
  static bool IsShowNoti(const Ref<UserInfo>& player);

 protected:
  List<Ref<MasterIAP_Package>> Packages() const override;
  DateTime RenewsAt(DateTime now) const override;
};

// Renewed each Monday. Its badge shows from the start of a week in which the player has not left the page.
class ShopPage_Weekly : public ShopPage_Period {
 public:
  static constexpr std::string_view NOTI_DATA_KEY = "LastWeeklyNotiDate";  // the Monday of the week last seen

  void RefreshNotiData() override;
  bool CanOnNoti() override { return IsShowNoti(user); }
  static bool IsShowNoti(const Ref<UserInfo>& player);
  static DateTime MondayOf(DateTime day);

 protected:
  List<Ref<MasterIAP_Package>> Packages() const override;
  DateTime RenewsAt(DateTime now) const override;
};

// Renewed on the first of each month; its badge shows from the start of a month in which the page was not left.
class ShopPage_Monthly : public ShopPage_Period {
 public:
  static constexpr std::string_view NOTI_DATA_KEY = "LastMonthlyNotiDate";  // the month last seen

  void RefreshNotiData() override;
  bool CanOnNoti() override { return IsShowNoti(user); }
  static bool IsShowNoti(const Ref<UserInfo>& player);

 protected:
  List<Ref<MasterIAP_Package>> Packages() const override;
  DateTime RenewsAt(DateTime now) const override;
};

// The one-time packages, placed in the layout by package ID: each sells within its limit for good, some only after the
// one before. A page with nothing left to sell takes its tab away.
class ShopPage_OneTime : public ShopPageBase {
 public:
  Handle<LayoutContainer> table;                 // [optional]
  List<Handle<ShopCombo>> comboItems;            // [optional] collected by Init
  List<Handle<UIListItem_ShopIDBox>> shopBoxes;  // [optional] collected by Init

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;
};

// The charging station's page: a button for each kind, which opens its station, and the marks of running discounts.
// The event mark of one kind of charge on the charging page.
struct ChargingEventObj : Object {
  ChargingStationPopup::ChargingType ChargingType = ChargingStationPopup::ChargingType::Stamina;
  Handle<Node> objRoot;
};

class ShopPage_ChargingStation : public ShopPageBase {
 public:
  List<Ref<ChargingEventObj>> eventRoots;
  // The kinds whose running discount events mark the map's merchant too; the map's records read the same list.
  static const List<std::string>& ChargingTypes;  // [no-reflect]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void OpenChargingStation(const std::string& kind);

 protected:
  void OnEnable() override;
  Routine UpdateTimer();
};
