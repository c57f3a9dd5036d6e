#pragma once

#include "features/shop/shop_pages.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class ItemBox;
class LevelUpPackageListPopup;
class ToggleBtnBase;
class TrackListItem;
class Widget;
struct CloudResult;
class Label;
class LayoutContainer;
class Picture;
class ScrollView;
class Sprite;
struct MasterLevelUpPackShopItem;
struct MasterLvUPPackageReward;

// One reward row of a level-up pack: its condition, the diamonds that buyers take at it, and whether they can yet.
class LevelUpPackItem : public Component {
 public:
  Handle<Node> unableBtn;  // the "not yet" look
  Handle<Node> takenBtn;
  Handle<Node> lockObj;  // while the pack is not bought
  Handle<Node> immeTitle;
  Handle<Node> conditionTitle;
  Handle<Button> takeBtn;
  Handle<Label> conditionLabel;
  Handle<Label> conditionDesc;
  Handle<Label> cashCount;
  Callback onTake;

  // `condition` is the player's progress: the level, or the last cleared chapter.
  void Apply(const Ref<MasterLvUPPackageReward>& data, const std::string& title, const std::string& desc, int condition,
             bool buyDone, bool taken, Callback take);
  void TakeReward();
};

// The level-up packs of one kind (levels, or cleared chapters) as a shop page: the pack of the current step, its rows
// with their paid diamonds, the store's buy button and the claims of what the rows have unlocked.
class ShopPage_LevelUp : public ShopPageBase {
 public:
  Handle<Picture> bg;
  Handle<LevelUpPackItem> itemTemplate;
  Handle<ScrollView> scrollView;
  Handle<LayoutContainer> grid;
  Handle<Node> bottomSpacer;  // [optional] stays behind the last row
  Handle<Node> buyBtn;
  Handle<Node> buyBtnSpace;  // [optional]
  Handle<Node> allTakeBtn;
  Handle<Label> title;
  Handle<Label> price;
  Handle<Label> extraCash;
  Handle<Label> totalCash;
  bool isChapter = false;
  Ref<MasterLevelUpPackShopItem> msi;
  List<Handle<LevelUpPackItem>> createdItems;
  std::optional<std::string> lastImg;

  ShopPage_LevelUp();

  bool CanOnNoti() override { return IsShowNoti(user, isChapter); }
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;
  void Buy();
  void TakeAllReward() { TakeReward(-1, true); }
  void TakeReward(int rewardID, bool allTake);
  void SetBackgroundImg(const std::string& img);

  // The first pack of the kind that is not bought, or bought with a paid reward still open; else the last; -1 without
  // a pack of the kind.
  static int GetCurStep(const Ref<UserInfo>& player, bool chapter);
  static int GetLastChapterNumber(const Ref<UserInfo>& player);
  // The current pack is bought and a reached row's paid reward waits.
  static bool IsShowNoti(const Ref<UserInfo>& player, bool chapter);
  static bool Bought(const UserInfo& user, const MasterLevelUpPackShopItem& pack);
  // How far the player has come on a kind of pack: the last chapter cleared, or the player's level.
  static int Progress(const Ref<UserInfo>& user, bool chapter);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine FirstScroll();
  bool scrolledOnce_ = false;
};

// A pack as a heading: its background variant, name, diamonds at once and in all, and its value multiple. Any part may
// be left out of a layout.
class LevelUpPackageHeader : public Component {
 public:
  Handle<Node> backgroundRoot;  // [optional] a child for each background type, named after it
  Handle<Label> title;          // [optional]
  Handle<Label> desc;           // [optional]
  Handle<Label> cashCount;      // [optional]
  Handle<Label> valueText;      // [optional]

  void Apply(const Ref<MasterLevelUpPackShopItem>& info);
};

// One row of an earlier pack as a box: what it holds, the level that unlocks it, and its claim for a buyer.
class KappaLvUpBox : public Component {
 public:
  Handle<ScenePopupController> father;  // [optional] the screen whose messages it sends; found above when unset
  Handle<Sprite> boxBg;
  Handle<Label> conditionText;
  Handle<Label> rewardText;
  Handle<Picture> rewardIcon;
  Handle<Button> reqBtn;
  Handle<Node> unableBtn;
  Handle<Node> takenBtn;
  Ref<MasterLvUPPackageReward> data;
  Ref<UserInfo> user;

  void Apply(const Ref<MasterLvUPPackageReward>& row, const Ref<UserInfo>& player, bool buyDone);
  void Req();
  void SetRewardIcon(int cash);
  static std::string CashIconOf(int cash);  // the ShopIcon sprite for an amount of diamonds
};

// The offer of a pack that is no longer sold, for its buyer to take the rows that their level has reached; the hub
// opens it. The level at which it was last opened is kept for the hub's badge.
class LevelUpPackagePopup : public ScenePopupController {
 public:
  static constexpr std::string_view kLastOpenKey = "LAST_LEVELUP_PACK_OPEN";

  Handle<LevelUpPackageHeader> header;
  Handle<Label> totalDia;
  Handle<Label> priceLabel;
  Handle<Label> soldOutLabel;
  List<Handle<KappaLvUpBox>> kappaBoxList;
  Handle<Node> buyBtn;
  Handle<Node> soldOut;
  int step = -1;
  Ref<UserInfo> user;
  Ref<MasterLevelUpPackShopItem> msi;

  void Apply(int packStep, const Ref<UserInfo>& player);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void OnBuy();
  void Purchase(const std::string& marketItemId);
  void UpdatePrice();
};

// A sub tab of the level-up package list: one pack of the chosen kind.
class UIListItemLevelUpPackSubTabBtn : public UIListItem<Ref<MasterLevelUpPackShopItem>> {
 public:
  Handle<ToggleBtnBase> toggleBtn;

  void Apply(const Ref<MasterLevelUpPackShopItem>& pack) override;
  void UpdateUI(bool isSelected);
  void OnClick();  // the sub tab's button
};

// A step of the level-up package list's track: the free reward that every player takes once it is reached, and the
// paid one of the pack's buyers.
class UIListItem_LevelUpPackReward : public UIListItem<Ref<MasterLvUPPackageReward>> {
 public:
  Handle<LevelUpPackageListPopup> mother;  // [optional] found above when unset
  Handle<ItemBox> freePassReward;
  Handle<Sprite> freeRewardBG;
  Handle<Node> rewardedRoot_Free;
  Handle<Button> freeRewardBtn;
  Handle<ItemBox> diaPassReward;
  Handle<Sprite> diaRewardBG;
  Handle<Node> rewardedRoot_Dia;
  Handle<Node> diaRewardLook;  // the lock while the pack is not bought
  Handle<Button> diaRewardBtn;
  Handle<Node> step_LV;
  Handle<Node> step_Chapter;
  Handle<Label> stepLabel_LV;
  Handle<Label> stepLabel_Chapter;
  Handle<Node> lteCurStepFrame_LV;
  Handle<Node> gtCurStepFrame_LV;
  Handle<Node> lteCurStepFrame_Chapter;
  Handle<Node> gtCurStepFrame_Chapter;
  Color lteCurStepColor{1, 1, 1, 1};
  Color gtCurStepColor{0.5f, 0.5f, 0.5f, 1};
  bool isChapter = false;
  Ref<MasterLevelUpPackShopItem> shopItem;

  void Apply(const Ref<MasterLvUPPackageReward>& row) override;
  void UpdateUI(const Ref<MasterLevelUpPackShopItem>& item);
  void ReqFreePassReward();
  void ReqDiaPassReward();
  void ShowUnlockDiaRewardToast();

 private:
  Handle<LevelUpPackageListPopup> Mother();
};

// Every level-up pack as a pass: a tab for the level packs and one for the chapter packs, a sub tab for each pack, and
// the chosen pack's steps as a track, highest first, with the free reward on one side and the paid one on the other.
class LevelUpPackageListPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> price;
  Handle<Picture> mainBG;
  Handle<Picture> charImg;  // [optional]
  List<Handle<ToggleBtnBase>> tabBtns;
  Handle<UIList> rewardList;
  Handle<Button> purchaseBtn;
  Handle<ItemBox> purchaseReward;
  Handle<Widget> progressFG;  // stands on the lowest step, and reaches up to the marker
  Handle<Widget> progressBG;  // [optional] the rail under it, from the track's top down to the lowest step
  Handle<Node> beforePurchaseRoot;
  Handle<Node> afterPurchaseRoot;
  Handle<Node> allTakeBtn;
  Handle<UIList> subTabUIList;
  Handle<ScrollView> scrollview;
  Handle<ScrollView> subTabScrollView;  // [optional]
  Handle<TrackListItem> trackLastStep;
  List<Handle<UIListItemLevelUpPackSubTabBtn>> subTabBtns;
  List<Ref<MasterLevelUpPackShopItem>> msi_LvList;
  List<Ref<MasterLevelUpPackShopItem>> msi_ChapList;
  Handle<UIListItemLevelUpPackSubTabBtn> curSubTab;  // [optional] chosen by code
  Ref<UserInfo> user;
  int curTabIdx = -1;
  // Where the layout puts the top of progressFG, taken when the screen is made: a height on a target (0 its foot, 1
  // its top) and units above it. Between a full and an empty bar the top stays there, on the marker.
  Handle<Node> oriTarget;  // [optional]
  float oriRelative = 0;
  int oriAbsolute = 0;

  void Init(const Ref<UserInfo>& player);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void SelectTab(int idx);
  void OnClickSubTab(const Handle<UIListItemLevelUpPackSubTabBtn>& newSubTab);
  void Purchase();
  void TakeAllRewards();
  void TakeReward(const Ref<MasterLvUPPackageReward>& reqReward, bool isFree);
  // False when it closed itself, either kind having no pack.
  bool UserInfoUpdated();
  void UpdateUI();
  void UpdateSubTabBtns();
  void UpdatePrice();
  Ref<MasterLevelUpPackShopItem> GetTargetItem() const;
  static List<Ref<MasterLevelUpPackShopItem>> GetMsiPackItem(bool isChapter);

 private:
  void OnCreate() override;
  void OnLateFrame() override;
  void SetTopAnchor(const Handle<Node>& target, float relative, int absolute);
  void ShowTrackAtMarker();
  void ApplyPackLook();
  void Claimed(const CloudResult& result);

  // The top of progressFG now, in the same terms.
  Handle<Node> topTarget_;
  float topRelative_ = 0;
  int topAbsolute_ = 0;
};
