#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/localized_component.h"

class CenterOnChild;
class Label;
class Picture;
class ScenePopupController;
class ScrollView;
class Sprite;
class Texture;
struct ShopBanner;

// One banner of the strip: its picture and title, in the banner's colour, the time it has left when it shows one, and
// its link on a tap. A banner whose picture from the content server does not come is not shown.
class UIListItemBanner : public UIListItem<Ref<ShopBanner>> {
 public:
  Handle<Picture> tex;
  Handle<Label> title;
  Handle<Label> remainTime;  // [optional]
  Ref<UserInfo> user;
  Handle<ScenePopupController> father;  // [optional] the screen that its link opens over
  Ref<ShopBanner> shopBanner;
  Color themaColor{1, 1, 1, 1};

  using UIListItem::Apply;
  // The strip's filling: the player and the screen come first, so that the record's picture already loads on the
  // screen.
  void Apply(const Value& item, const Handle<UIList>& list, int index, const Ref<UserInfo>& player,
             const Handle<ScenePopupController>& screen) override;
  void Apply(const Ref<ShopBanner>& banner) override;
  void OnLocalize();
  void OnSelected();
  void OnLink();

 private:
  void Arrived(const Ref<Texture>& texture);
  Routine UpdateRemainTime();
};

// The hub's strip of banners: one page a banner that shows for the player now, by their order, a dot a page, and the
// next page every six seconds unless a banner is being touched. A change of language builds it again.
class BannerViewer : public LocalizedComponent {
 public:
  static constexpr double kPageSeconds = 6;

  Handle<ScrollView> scrollView;
  Handle<CenterOnChild> centerOnChild;
  Handle<UIList> bannerList;
  Handle<LayoutContainer> toggleGrid;
  Handle<Sprite> onImg;
  Handle<Sprite> offImg;
  Ref<UserInfo> user;
  List<Handle<Sprite>> toggle;
  List<Handle<UIListItemBanner>> bannerItems;
  List<int> curBannerIDs;
  int centerIdx = -1;
  int64_t nextPage = 0;  // device ticks

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& hub);
  void Apply(const Ref<UserInfo>& player);
  void UpdateByTime();
  void OnCenter(const Handle<Node>& row);
  void OnLocalize() override { Apply(user); }
  // The banners that show for the player now, in the table's order; and in the order of the strip.
  static List<Ref<ShopBanner>> Showable(const Ref<UserInfo>& player, DateTime now);
  static List<Ref<ShopBanner>> DisplayOrder(const List<Ref<ShopBanner>>& banners);

 protected:
  void OnEnable() override;

 private:
  void Light(int index);
  Routine AutoNext();
  Handle<ScenePopupController> hub_;
};
