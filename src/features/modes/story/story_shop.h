#pragma once

#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/lists/ui_list.h"

class AlphaTweener;
class Button;
class ItemBox;
class LayoutContainer;
class TooltipBtn;
class Widget;
class CardInfoViewer;
class CardSkillMenu;
class CardViewerSimple;
class Label;
class MenuCardViewer;
class ScrollView;
class Sprite;
class Tweener;
struct CardInfo;
struct MasterStoryDungeon;
struct MasterStoryDungeonShopItem;
struct UserInfo;

// The collection reward of a book, as one of the shop page's three states shows it.
class StoryCollectionRewardBox : public Component {
 public:
  Handle<UIList> rewardList;
  Ref<MasterStoryDungeon> msd;
  Ref<UserInfo> user;

  void Apply(const Ref<MasterStoryDungeon>& book, const Ref<UserInfo>& player);
};

// A card of a book's shop: owned, for sale, or out of the book's purchases.
class UIListItemStoryCardCollection : public UIListItem<Ref<MasterStoryDungeonShopItem>> {
 public:
  Handle<ScenePopupController> mom;  // [optional] the book screen, found above when unset
  Handle<CardViewerSimple> cv;
  Handle<Node> collectGroup;
  Handle<Node> notCollectGroup;
  Handle<Node> buyBtn;
  Handle<Node> notHasRoot;
  Handle<Sprite> currencyIcon;
  Handle<Label> price;
  Ref<CardInfo> ci;
  Ref<MasterStoryDungeon> msd;
  Ref<UserInfo> user;

  void Apply(const Ref<MasterStoryDungeonShopItem>& item) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void ShowCardInfo();
  void HideCardInfo();
  void ShowCardMenu();  // a tap on the card: the card detail screen, which sells it too
  void BuyItem();
  // The purchase after the question, for the row or for the detail screen over it, which `screen` names: the
  // shortage, the wait box, the reward and its errors go through it, and `bought` runs after an answer that leaves
  // the card sold (a success, or "ALREADY_PURCHASED").
  void Buy(const Handle<ScenePopupController>& screen, Callback bought);
  bool CanBuy() const;  // a purchase is left in the book, and something to buy with it
  std::string BuyQuestion() const;

  Handle<ScenePopupController> Book();
};

// A good of a book's shop other than a hero: its product, caption and price, sold once and within the book's purchases
// like the heroes. It slides in from where the page opens, the later slots after the earlier.
class UIListItemStoryDungeonShopBox : public UIListItem<Ref<MasterStoryDungeonShopItem>> {
 public:
  Handle<Label> title;
  Handle<ItemBox> itemBox;
  Handle<Node> itemWidget;    // moved by the entry
  Handle<Widget> descWidget;  // faded in by the entry
  Handle<Button> buyBtn;
  Handle<Sprite> priceIcon;
  Handle<Label> price;
  Handle<Node> soldOut;
  Handle<TooltipBtn> tooltip;
  List<Handle<Widget>> disableWhenSoldOut;      // [optional]
  Handle<LayoutContainer> priceTable;           // [optional]
  std::string origTooltip;                      // the product's tooltip without the line that says it is owned
  Color disabledColor{0.63f, 0.63f, 0.63f, 1};  // what `disableWhenSoldOut` takes once the good is bought
  Ref<UserInfo> user;

  static constexpr float kAppearSeconds = 0.4f;
  static constexpr float kAppearPerSlot = 0.05f;
  static constexpr float kFadeSeconds = 0.1f;

  using UIListItem::Apply;
  void Apply(const Ref<MasterStoryDungeonShopItem>& item) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void SoldOut();
  void ShowAppearAnim(Vec3 startPos);
  // When the entry of the good in `slot` has it in place.
  static float AppearSeconds(int slot) { return kAppearSeconds + static_cast<float>(slot + 1) * kAppearPerSlot; }
};

// A card of the detail screen's pop list.
class UIListItemStoryCardMenuItem : public UIPopupListItem<Ref<CardInfo>> {
 public:
  Handle<MenuCardViewer> cardViewer;
  Handle<Node> newblink;  // [optional] not driven

  void Apply(const Ref<CardInfo>& card) override;
  void OnStart() override;
  void SetSortingOrder(int order) override;
};

// One card of a book's shop at its best: its details and skills, and the same purchase as its row.
class StoryCardMenu : public ScenePopupController {
 public:
  Handle<CardInfoViewer> civ;
  Handle<CardSkillMenu> csm;
  Handle<UIPopList> cardList;
  Handle<Button> enchant;
  Handle<Button> evolve;
  Handle<Label> price;
  Handle<Sprite> currencyIcon;
  Handle<Node> purchaseRoot;
  Handle<Node> notHasRoot;
  Handle<Node> hasRoot;
  Handle<ScrollView> scroll;                   // [optional]
  Handle<AlphaTweener> bgTween;                // [optional]
  Handle<UIListItemStoryCardCollection> item;  // [optional] the row it was opened for
  Ref<MasterStoryDungeon> msd;
  Ref<UserInfo> user;
  List<Ref<CardInfo>> cards;

  // The purchase action of the row is not kept: the screen buys through the row itself.
  void Apply(const Ref<UserInfo>& player, const Handle<UIListItemStoryCardCollection>& row, const NodeLike& anchor,
             Callback purchase = {});
  void UpdateUI();
  void BuyItem();
  void ReqClose() override;
  bool CanClose() override;
  void Close() override;
};

// The last page of a story book: its cards for sale, and the reward for owning them all.
class StoryShopPage : public Component {
 public:
  Handle<UIList> collectionList;
  Handle<StoryCollectionRewardBox> beforeComplete;
  Handle<StoryCollectionRewardBox> afterComplete;
  Handle<StoryCollectionRewardBox> afterRewarded;
  Handle<Tweener> showAfterComplete;   // [optional] the claim growing in
  Handle<Tweener> hideBeforeComplete;  // [optional] the offer shrinking away once all is collected
  Handle<ScrollView> scroll;           // [optional]
  Handle<Label> purchaseLimitDesc;
  List<Ref<MasterStoryDungeonShopItem>> cardList;
  Ref<MasterStoryDungeon> msd;
  Ref<UserInfo> user;

  void Apply(const Ref<MasterStoryDungeon>& book, const Ref<UserInfo>& player);
  void UpdateUserInfo();
};
