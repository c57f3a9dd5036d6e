#pragma once

#include "platform/scene/component.h"

class Button;
class Grid;
class ItemBox;
class Label;
class LayoutContainer;
class ScenePopupController;
class Sprite;
class TooltipBtn;
struct MasterDailyShopItem;
struct MasterIAP_Package;
struct MasterWeeklyShopItem;
struct UserInfo;

// One package of the daily or weekly shop standing on its own in a layout, named by its place in its table: shown
// while it sells, its button off once the period's purchases are used up. The store's price comes from the screen.
class PeriodShopItem : public Component {
 public:
  int id = 0;  // the package's place in its table
  Handle<Button> btn;
  Handle<Node> soldOutObj;
  Handle<Label> title;  // [optional]
  Handle<Label> price;
  Handle<Grid> grid;                      // [optional]
  List<Handle<ItemBox>> itemBoxes;        // [optional]
  Handle<TooltipBtn> tooltip;             // [optional]
  Handle<Node> shareGiftIcon;             // [optional]
  std::string marketId;                   // [no-reflect]
  Handle<ScenePopupController> listener;  // [optional] set by Init

  virtual void Init(const Handle<ScenePopupController>& screen) { listener = screen; }
  void Apply(const Ref<UserInfo>& user);
  virtual void OnLocalize() = 0;  // the title and the tooltip
  void UpdatePrice();

 protected:
  Ref<MasterIAP_Package> package;  // [no-reflect] what `info` holds, once applied

  virtual Ref<MasterIAP_Package> Bind() = 0;  // takes the package at `id` into `info`
  virtual bool Sells(const Ref<UserInfo>& user) const = 0;
  virtual void ShowPrice(const Ref<UserInfo>& user, bool soldOut) {}
  virtual void ShowRewards() = 0;
  // What `price` shows of the store's answer.
  virtual std::string PriceText(const std::string& storeText) const { return storeText; }
};

// A daily package, free ones with the membership's icon and a badge while they are still to be had.
class DailyShopItem : public PeriodShopItem {
 public:
  Handle<Node> notiRoot;               // [optional]
  Handle<Sprite> freeIcon;             // [optional]
  Handle<LayoutContainer> priceTable;  // [optional]
  Ref<MasterDailyShopItem> info;       // [no-reflect]

  void OnLocalize() override;

 protected:
  Ref<MasterIAP_Package> Bind() override;
  bool Sells(const Ref<UserInfo>& user) const override;
  void ShowPrice(const Ref<UserInfo>& user, bool soldOut) override;
  std::string PriceText(const std::string& storeText) const override;
  void ShowRewards() override;  // each reward in the box of its place
};

// A weekly package; its reward boxes are those below it.
class WeeklyShopItem : public PeriodShopItem {
 public:
  Ref<MasterWeeklyShopItem> info;  // [no-reflect]

  void Init(const Handle<ScenePopupController>& screen) override;
  void OnLocalize() override;

 protected:
  Ref<MasterIAP_Package> Bind() override;
  bool Sells(const Ref<UserInfo>& user) const override;
  void ShowRewards() override;  // the shown rewards packed from the first box
};
