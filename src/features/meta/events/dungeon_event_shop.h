#pragma once

#include "ui/framework/boxes/npc_func.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/lists/stock_rows.h"

class Button;
class ItemBox;
class Label;
class Sprite;
class ScrollView;
class TooltipBtn;
class UIList;
class Widget;
struct DungeonEventInfo;
struct EventShopItemBase;
struct MasterDungeonEvent;

// An item of an event's shop, by its place in the shop: what it gives, its price in the event's tokens or another
// currency, how many are left, and its lock while the page before it is not sold out. Its icon drops in as it is
// drawn.
class UIListItem_EventShopItem : public UIListItem<Ref<EventShopItemBase>> {
 public:
  Handle<Label> title;
  Handle<ItemBox> itemBox;
  Handle<Widget> itemWidget;
  Handle<Button> buyBtn;
  Handle<Sprite> priceIcon;
  Handle<Label> price;
  Handle<Node> soldOut;
  Handle<Node> lockedRoot;  // [optional]
  Handle<Node> highlight;   // [optional]
  Handle<TooltipBtn> tooltip;
  List<Handle<Widget>> disableWhenSoldOut;  // [optional]
  Handle<Label> purchaseCnt;
  bool showAppearAni = true;
  bool repositionPrice = true;  // the price stands lower while no count stands above it
  std::string origTooltip;
  int itemIdx = 0;  // a place in the event's item list; the drawing and the counts take theirs as an argument
  Color disabledColor{0.5f, 0.5f, 0.5f, 1};  // what `disableWhenSoldOut` takes once the item is sold out
  int eventID = 0;
  // The shop that shows the row and takes its purchase, when it is not an event's own shop.
  std::function<void(const Handle<UIListItem_EventShopItem>&)> onBuy;  // [no-reflect]

  // The row's price and its highlight, as the list hands it its item.
  void Apply(const Ref<EventShopItemBase>& shopItem) override;
  // The rest of the row for a player, once the list has handed it its item: `event` names the token's picture,
  // `itemIndex` is the item's place in its shop's whole list, by which `history` counts what was bought.
  void Init(const Ref<UserInfo>& player, int event, int itemIndex, const List<int>& history, bool locked);
  void UpdateUserInfo(const Ref<UserInfo>& player, int itemIndex, const List<int>& history);
  void SoldOut();
  void BuyItem();

 private:
  void PlacePrice(bool underCount);
  Routine DropIn(float delay);
};

// The shop's checks before a purchase, which both forms share. Nothing is sent when they fail.
namespace EventShopChecks {
// The tokens of the event's record, none without one.
int TokensOf(const Ref<DungeonEventInfo>& record);
// Shows why the player cannot pay and gives false, or gives true.
bool CanPay(const Ref<UserInfo>& user, const MasterDungeonEvent& event, const EventShopItemBase& item,
            const Handle<ScenePopupController>& listener);
}  // namespace EventShopChecks

// The shop page of an event's pop-up: a tab a page, each opening when the one before is sold out, and quantities.
class DungeonEventShopPage : public Component {
 public:
  Handle<ScenePopupController> listener;
  Handle<UIList> tabList;
  Handle<UIList> shopItemList;
  Handle<Node> lockRoot;
  Handle<ScrollView> scrollView;      // [optional]
  Handle<Node> scrollViewBottomArea;  // [optional]
  int curPage = 0;
  Ref<MasterDungeonEvent> eventInfo;
  Ref<UserInfo> userInfo;
  Ref<DungeonEventInfo> userEventInfo;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event);
  void OnTabSelected(int page);
  void BuyItem(const Handle<UIListItem_EventShopItem>& row);
  void Buy(const Handle<UIListItem_EventShopItem>& row, int count);

 private:
  void FillRows();
};

// A tab of the page: selects its page.
class UIListItem_EventShopTab : public UIListItemToggleBtn {
 public:
  void Select();
};

// A numbered page button of the stand-alone shop.
class EventDungeonShopPageBtn : public ToggleBtnBase {
 public:
  List<Handle<Label>> PageLabels;  // [optional]

  void SetLabelText(const std::string& text) override;
  void Select();
};

// "DungeonEventShop": an event's shop on its own, from the event's character on the map. It buys one at a time.
class DungeonEventShop : public NpcFuncPopup {
 public:
  Handle<UIList> shopItemList;
  Handle<Sprite> tokenImg;
  Handle<Label> tokenCount;
  Handle<TooltipBtn> tokenTooltip;  // [optional]
  Handle<Node> toggleBtnRoot;
  List<Handle<EventDungeonShopPageBtn>> pageBtns;  // [optional]
  Ref<MasterDungeonEvent> info;
  Ref<DungeonEventInfo> userEventInfo;
  int selectedPage = -1;

  using NpcFuncPopup::Init;
  void Init(const Ref<MasterDungeonEvent>& event, const Ref<UserInfo>& player);
  void Init(int eventID);  // from the world map, once the character's part has given the player
  void OnPageSelected(int page);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void BuyItem(const Handle<UIListItem_EventShopItem>& row);
  void Buy(const Handle<UIListItem_EventShopItem>& row);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void FillRows();
};
