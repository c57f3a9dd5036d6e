#pragma once

#include "features/shop/shop_pages.h"

class Label;
class LayoutContainer;
class Picture;
class Sprite;
class TooltipBtn;
class Widget;
struct GeneralReward;
struct MasterMileageShopItem;
struct UserInfo;

// One item that mileage buys, by the piece.
class MileageBuyBox : public Component {
 public:
  Handle<Node> bg;               // [optional]
  Handle<Picture> itemImg;       // [optional]
  Handle<Picture> itemImg2;      // [optional] a second picture that no drawing fills
  Handle<Picture> bgTexture;     // [optional]
  Handle<Sprite> itemImgSprite;  // [optional]
  Handle<Label> itemName;        // [optional]
  Handle<Label> itemDesc2;       // [optional]
  Handle<Label> itemPrice;
  Handle<Label> itemCount;  // [optional]
  Handle<Label> timer;      // [optional]
  Handle<Widget> root;
  Handle<TooltipBtn> tooltip;
  List<Handle<LayoutContainer>> parentTables;
  Ref<MasterMileageShopItem> mmsi;

  void Apply(const Ref<MasterMileageShopItem>& item, const Ref<UserInfo>& user, int index);
  const Ref<MasterMileageShopItem>& GetData() const { return mmsi; }
  void Hide();
  void RepositionParentTables();
  void OnBuy();  // the box's buy button

 protected:
  void OnCreate() override;

 private:
  void LoadBackground(const MasterMileageShopItem& item);
  void ShowPicture(const MasterMileageShopItem& item, const GeneralReward& shown);
  void ShowTooltip(const GeneralReward& shown, const UserInfo& user);
  Routine UpdateTimer();
};

// The player's mileage: what was ever gained and what is left.
class MileageInfoBox : public Component {
 public:
  Handle<Label> totalMileage;  // [optional]
  std::string totalMileageFormat;
  Handle<Label> remainMileage;  // [optional]
  std::string remainMileageFormat;

  void Apply(const Ref<UserInfo>& user);
};

// The shop's page of what mileage buys, the most wanted first.
class ShopPage_Mileage : public ShopPageBase {
 public:
  Handle<MileageBuyBox> shopBoxTemplate;
  Handle<Node> bottomSpacer;                // [optional]
  Handle<LayoutContainer> scrollViewTable;  // [optional]
  Handle<LayoutContainer> grid;
  Handle<MileageInfoBox> infoBox;  // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void Buy(const Handle<MileageBuyBox>& box);

 protected:
  void OnCreate() override;
};
