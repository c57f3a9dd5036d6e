#pragma once

#include "ui/framework/lists/ui_list.h"

class CardViewerSimple;
class Label;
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
  void BuyItem();

 private:
  Handle<ScenePopupController> Book();
  void Buy();
};

// The last page of a story book: its cards for sale, and the reward for owning them all.
class StoryShopPage : public Component {
 public:
  Handle<UIList> collectionList;
  Handle<StoryCollectionRewardBox> beforeComplete;
  Handle<StoryCollectionRewardBox> afterComplete;
  Handle<StoryCollectionRewardBox> afterRewarded;
  Handle<ScrollView> scroll;  // [optional]
  Handle<Label> purchaseLimitDesc;
  List<Ref<MasterStoryDungeonShopItem>> cardList;
  Ref<MasterStoryDungeon> msd;
  Ref<UserInfo> user;

  void Apply(const Ref<MasterStoryDungeon>& book, const Ref<UserInfo>& player);
  void UpdateUserInfo();
};
