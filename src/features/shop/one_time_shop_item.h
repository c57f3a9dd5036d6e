#pragma once

#include "ui/widgets/localized_component.h"

class Button;
class Grid;
class ItemBox;
class Label;
class LayoutContainer;
class ScenePopupController;
class TooltipBtn;
struct MasterOneTimeShopItem;
struct UserInfo;

// One one-time package that the store sells, standing on its own in a layout; it sells only once the package before it
// was bought. Rows may chain through `nextItem`: a purchase turns the row over to reveal the next one while something
// of the chain is left to buy, and shrinks it away when nothing is. Its title and tooltip follow a change of language.
class OneTimeShopItem : public LocalizedComponent {
 public:
  int id = 0;  // the package's ID in the one-time table
  Handle<Button> btn;
  Handle<Label> title;
  Handle<Label> price;
  Handle<Grid> grid;                 // [optional]
  List<Handle<ItemBox>> itemBoxes;   // [optional] collected by Init
  Handle<TooltipBtn> tooltip;        // [optional]
  Handle<Node> badge;                // [optional]
  Handle<OneTimeShopItem> nextItem;  // [optional]
  std::string marketId;
  List<Handle<LayoutContainer>> parentTables;  // [optional] collected by Init
  Handle<ScenePopupController> listener;       // [optional] set by Init
  Ref<MasterOneTimeShopItem> info;

  void Init(const Handle<ScenePopupController>& screen);
  void Apply(const Ref<UserInfo>& user);
  void OnLocalize() override;
  void UpdatePrice();
  void BuyItem();  // the buy button

  static constexpr float kShrinkSeconds = 0.33f;
  static constexpr float kFlipDelay = 0.25f;
  static constexpr float kFlipSeconds = 0.55f;

 private:
  static bool Sells(const MasterOneTimeShopItem& package, const Ref<UserInfo>& user);
  void HideRow();
  void RepositionTables();
  Routine ShrinkAway();
  Routine FlipTo(Handle<OneTimeShopItem> next);
};
