#pragma once

#include "features/shop/shop_pages.h"

class CardSkinSetItem;
class LayoutContainer;
struct GeneralReward;
struct MasterCardSkin;

// The shop's page of the heroes' sets on sale now, one row each, with a countdown to the end of the first: a tab of the
// time-limited page, which makes it with the sets it lists. Its badge shows from a start at which an unowned set with
// an unseen end date is on sale, until the page has been seen and left.
class ShopPage_CardSkinSet : public ShopPageBase {
 public:
  static constexpr std::string_view NOTI_DATA_KEY = "CardSkinSet";

  Handle<Label> timer;
  Handle<CardSkinSetItem> itemTemplate;
  Handle<LayoutContainer> grid;
  List<Handle<CardSkinSetItem>> createdItems;
  Ref<MasterCardSkin> firstItemInfo;

  using ShopPageBase::Init;
  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen,
            const List<Ref<MasterCardSkin>>& skins);
  void UpdateUserInfo(const Ref<UserInfo>& player) override;

  void ShowCard(const Handle<CardSkinSetItem>& row);
  void BuyCardSkin(const Handle<CardSkinSetItem>& row);
  void BuyCardSkinSet(const Handle<CardSkinSetItem>& row);

  void RefreshNotiData() override;
  bool CanOnNoti() override { return IsShowNoti(); }
  static bool IsShowNoti();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine UpdateByTime();
  void Buy(const std::string& function, const Ref<MasterCardSkin>& skin, const Ref<GeneralReward>& cost);
};
