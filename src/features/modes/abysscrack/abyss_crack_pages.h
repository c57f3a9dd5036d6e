#pragma once

#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/lists/ui_list.h"

class AbyssCrackMenu;
class CardViewerSimple;
class Gauge;
class ItemBox;
class Label;
class LayoutContainer;
class ScrollView;
class TrackListItem;
class UIListItem_EventShopItem;
class Sprite;
struct AbyssCrackQuestInfo;
struct AbyssCrackRankRecord;
struct EventShopItemBase;
struct MasterAbyssCrack;
struct MasterAbyssCrackQuest;
struct MasterAbyssCrackRankReward;

// The last rank-reward bracket that holds a record, among `TotalRecordCnt` ranked ones.
Ref<MasterAbyssCrackRankReward> AbyssRankRewardOf(const Ref<AbyssCrackRankRecord>& record);

// One player's season record: rank, score, how far they went, their card and the reward of their bracket.
class UIListItem_AbyssCrackRecord : public UIListItem<Ref<AbyssCrackRankRecord>> {
 public:
  Handle<Node> empty;
  Handle<Node> main;
  Handle<Sprite> recordTypeIcon;
  Handle<Label> nickName;
  Handle<Label> score;
  Handle<Label> rankNum;
  Handle<Label> level;
  Handle<Label> userTitle;  // [optional]
  Handle<Label> recordValue;
  Handle<CardViewerSimple> cardViewer;  // [optional]
  Handle<Label> rewardValue;            // [optional]
  Handle<Sprite> rewardIcon;            // [optional]
  List<Handle<Label>> colorRankNum;     // ranks 1, 2 and 3
  Handle<Sprite> userLevelBG;           // [optional] the level's plate, which a title's badge replaces
  Handle<LayoutContainer> nameTable;    // [optional] the level's plate and the name, in a row

  void Apply(const Ref<AbyssCrackRankRecord>& record) override;
  void ShowDetail();

 protected:
  void OnCreate() override;

 private:
  std::string oriLevelBGName;
  Color oriLVBGColor;
};

// The rank page: the cached leaders, the player's own row, and the wait while the standings are counted.
class AbyssCrackRankMenu : public Component {
 public:
  Handle<UIList> topRank;
  Handle<TrackListItem> myRankItem;  // [optional] marks the player's row in the list
  Handle<UIListItem_AbyssCrackRecord> myRank;
  Handle<ScrollView> scroll;
  Handle<Node> waitForCalcRank;
  Handle<Label> calcRankTimer;
  Ref<UserInfo> user;
  Ref<MasterAbyssCrack> mac;
  DateTime calcRankEndDate;
  Handle<AbyssCrackMenu> mom;  // [optional] set by Apply

  void Apply(const Ref<UserInfo>& player, const Handle<AbyssCrackMenu>& menu);
  void ShowRankRewards();
  Routine UpdateTimer();

 private:
  void Fill();
};

// A task of the season: waiting, counting, done or claimed.
class UIListItem_AbyssCrackQuest : public UIListItem<Ref<AbyssCrackQuestInfo>> {
 public:
  Handle<Label> desc;
  Handle<Label> timer;  // [optional]
  Handle<ItemBox> reward;
  Handle<Node> reqRewardBtn;
  Handle<Node> linkBtn;  // [optional]
  Handle<Node> onProgress;
  Handle<Node> onFinished;
  Handle<Node> waitForStart;
  Handle<Node> blocker;
  Handle<Gauge> progress;
  Handle<Label> progressLB;
  Ref<MasterAbyssCrackQuest> macq;

  void Apply(const Ref<AbyssCrackQuestInfo>& quest) override;
  void ReqQuestReward();
  Routine ResetTimer();

 protected:
  void OnEnable() override;  // a task that resets counts on again when its page comes back

 private:
  bool RefreshesAt() const;  // the task has a reset time of its own
};

class AbyssCrackQuestMenu : public Component {
 public:
  Handle<AbyssCrackMenu> mom;  // [optional] set by the menu
  Handle<UIList> questList;
  Handle<ScrollView> scroll;  // [optional]
  Ref<UserInfo> userInfo;

  void Apply(const Ref<UserInfo>& user);
  void ReqQuestReward(const Handle<UIListItem_AbyssCrackQuest>& row);
};

// A shelf's tab.
class UIListItem_AbyssCrackShopTab : public UIListItemToggleBtn {
 public:
  void Select();
};

// The shop page: a tab a shelf, each shelf opening when the one before is sold out.
class AbyssCrackShopMenu : public Component {
 public:
  Handle<AbyssCrackMenu> listener;  // [optional] set by the menu
  Handle<UIList> tabList;
  Handle<UIList> shopItemList;
  Handle<Node> lockRoot;
  int curPage = 0;
  Ref<MasterAbyssCrack> eventInfo;
  Ref<UserInfo> userInfo;

  void Apply(const Ref<UserInfo>& user);
  void OnTabSelected(int idx);
  void BuyItem(const Handle<UIListItem_EventShopItem>& row);
  void Buy(const Handle<UIListItem_EventShopItem>& row, int count);
};
