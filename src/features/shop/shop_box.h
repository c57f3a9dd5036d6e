#pragma once

#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class Grid;
class LayoutContainer;
class Panel;
class ScrollView;
class Widget;
class ItemBox;
class Label;
class Picture;
class Sprite;
class TooltipBtn;
class UIListItemReward;
struct GeneralReward;
struct MasterIAP_Package;

// The link, for `FullScreenNotice::OnLink` after "GoToShop", to the shop's page of time-limited packages: where a
// station short of diamonds or tickets sends the player.
inline constexpr const char* kTimeLimitPackagesLink = "TimeLimitPackageGroup";

// The row that sells one package of the shop's master data, in one of three ways that the package's data decides: for
// game currency ("BuyShopItemWithCurrency"), through the store (the price text and the purchase go up to the hub), or
// for free ("ReqFreeDailyShopItem", "ReqFreeTimeLimitShopItem"). The field names are those that a package's `UIInfos`
// address.
class UIListItem_ShopBox : public UIListItem<Ref<MasterIAP_Package>, LocalizedListItemBase> {
 public:
  enum class ShopBoxState { Soldout = 0, NotBuyPrevItem = 1, Buyable = 2, None = 3 };
  enum class TitleLabelType { Name = 0, Number = 1 };

  TitleLabelType titleLabelType = TitleLabelType::Name;
  Handle<Button> buyButton;
  Handle<Label> title;
  Handle<Label> price;
  Handle<Picture> bg;                         // [optional]
  Handle<Picture> icon;                       // [optional]
  Handle<TooltipBtn> tooltip;                 // [optional]
  Handle<TooltipBtn> reqBlockerTooltip;       // [optional]
  Handle<UIList> itemBoxList;                 // [optional]
  Handle<Node> soldoutBlocker;                // [optional]
  Handle<Node> reqBlocker;                    // [optional]
  Handle<Node> freeNoti;                      // [optional]
  Handle<UIList> overColumnItemList;          // [optional]
  Handle<Label> limitCountLabel;              // [optional]
  Handle<Label> reqDesc;                      // [optional]
  Handle<Label> currencyPrice;                // [optional]
  Handle<Sprite> currencyIcon;                // [optional]
  Handle<UIListItemReward> additionalReward;  // [optional]
  List<Ref<GeneralReward>> itemInfos;
  ShopBoxState shopBoxState = ShopBoxState::None;

  using UIListItem::Apply;
  void Apply(const Ref<MasterIAP_Package>& package) override;
  virtual void UpdateUserInfo();
  void UpdatePrice();
  void OnLocalize() override;  // the title, the tooltip and the condition, again when the language changes
  void Buy();
  ShopBoxState GetState() const { return shopBoxState; }
  void SetBoxState(ShopBoxState state);
  void SetTitle();
  void UpdateTooltip();
  void SetItemBoxList();
  void SetTexture(const Handle<Picture>& target, const std::string& name);
  void ApplyAdditionalReward();
  void BuyItemWithCurrency();
  void BuyFreeDailyItem(const std::string& functionName);

 private:
  void Send(EPopupMsg msg, const List<Value>& param = {});
  // A purchase for currency whose reply brings no rewards sent them to the mailbox; a free claim says nothing then.
  void OnBought(const std::string& name, bool toMailbox, const struct CloudResult& result);
};

// A fixed product box: a title, a price, a row of reward icons copied from `itemTemplate`, a tooltip that names them, a
// sold-out and a locked cover, and what its buy button does, all given by its owner.
class ShopBox : public Component {
 public:
  enum class ShopBoxState { Soldout = 0, ReqLock = 1, Buyable = 2 };

  Handle<Picture> bg;            // [optional]
  Handle<Label> title;           // [optional]
  Handle<Label> price;           // [optional]
  Handle<ItemBox> itemTemplate;  // [optional]
  Handle<Node> grid;             // [optional] where the reward icons go
  Handle<TooltipBtn> tooltip;    // [optional]
  Handle<Node> soldout;          // [optional]
  Handle<Node> reqLock;          // [optional]
  std::string titleKey;
  List<Ref<GeneralReward>> itemInfos;
  Callback onBuy;

  void Init(const std::string& titleText, const List<Ref<GeneralReward>>& rewards, const std::string& priceText,
            Callback buy);
  virtual void Buy();  // the buy button
  void SetState(ShopBoxState state);
  void Soldout();
  void UpdateTooltip();
  void OnLocalize();

 protected:
  void OnCreate() override;
};

// A box placed in a page's layout for the package of its ID.
class UIListItem_ShopIDBox : public UIListItem_ShopBox {
 public:
  int ID = 0;
};

// One reward of a package's contents, with a plus before the next.
class UIListItemShopReward : public UIListItem<Ref<GeneralReward>> {
 public:
  Handle<ItemBox> iBox;
  Handle<Node> plusIcon;  // [optional]
  Handle<Node> boxInfo;   // [optional] shown on a random box: what it may hold

  using UIListItem::Apply;
  void Apply(const Ref<GeneralReward>& reward) override;
  void OpenBoxInfo();
};

// A box of a combo: a shop box whose blocker's tooltip is silent while the stack is folded behind the front box.
class UIListItem_ShopComboBox : public UIListItem_ShopBox {
 public:
  Handle<Panel> panel;                // [optional] its own drawing panel, which the combo orders
  Handle<TooltipBtn> blockerTooltip;  // [optional] found in the blocker by Apply

  using UIListItem_ShopBox::Apply;
  void Apply(const Ref<MasterIAP_Package>& package) override;
  void UpdateUserInfo() override;
  void SetOnTooltipBtn(bool isFold);
};

// A chain of packages bought in order, each after the one before it, as one stack of boxes: folded, the front box
// shows and the others peek out behind it; unfolded, they stand in a column with the fold button below.
class ShopCombo : public Component {
 public:
  enum class DataType { OneTime, TimeLimit };

  int id = 0;  // the package that the chain starts at
  Handle<UIList> shopItemList;
  Handle<Grid> shopItemGrid;
  Handle<Node> foldBtn;
  Handle<Node> foldIcon;
  int foldGap = 16;
  int unFoldGap = 190;
  Ref<UserInfo> user;
  Handle<ScenePopupController> listener;  // [optional]
  Handle<LayoutContainer> parentTable;    // [optional]
  bool isFold = true;
  List<Handle<UIListItem_ShopComboBox>> oneTimeShopItems;
  Handle<ScrollView> scrollView;  // [optional]
  DataType dataType = DataType::OneTime;
  Vec3 foldBtnPos;
  Vec3 unFoldBtnPos;
  float rowSpring = 13;  // how briskly the boxes glide to their places

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen,
            const Handle<LayoutContainer>& table, DataType type);
  void UpdateUserInfo();
  void UpdatePrice();
  void ToggleFold() { SetFold(!isFold); }
  // The chain from `id`, followed through every record before the disabled ones are left out; a link back to a package
  // already in it ends the chain.
  List<Ref<MasterIAP_Package>> GetShopData() const;
  void SetFold(bool fold);
  void SetFoldButton(bool init);
  bool CheckShowReqItem() const;

 private:
  Routine UpdateAnimateGrid();
  void PlaceGrid();
  void FitHeight();
  List<Handle<UIListItem_ShopComboBox>> ShownRows() const;
  float rowHeight_ = 0;
};

// A badge that follows a row of a clipped scroll view from outside it: `target`, placed outside the clip, stands where
// this node stands, as large as it is, and shows while this node does.
class ShopItemBadge : public Component {
 public:
  Handle<Node> target;
  Handle<Node> tr;  // [optional] its own node, remembered when it is made

 private:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;
};

// Shows the shop's own large picture of the name that the picture on its node has; a name the shop has no picture of
// leaves it empty.
class ShopiconTextureChanger : public Component {
 private:
  void OnCreate() override;
};
