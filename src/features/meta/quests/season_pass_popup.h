#pragma once

#include "ui/framework/boxes/npc_func.h"

class BasicSprite;
class Button;
class Gauge;
class ItemBox;
class Label;
class Panel;
class Picture;
class ScrollView;
class Sprite;
class SpriteAnimation;
class SeasonPassPopup;
class TrackListItem;
class Widget;
struct MasterSeasonPass;
struct SeasonPassInfo;
struct SeasonPassQuestInfo;
struct SeasonPassReward;
struct MasterSeasonPassQuest;

enum class SeasonPassTab {
  RewardPage = 0,
  SeasonQuestPage = 1,
  TimeQuestPage = 2,
  DailyQuestPage = 3,
  WeeklyQuestPage = 4
};

// One quest of a page of the pass's quests.
class UIListItemSeasonPassQuests : public UIListItem<Ref<SeasonPassQuestInfo>> {
 public:
  Handle<SeasonPassPopup> mother;  // [optional] the screen, which the page hands its rows
  Ref<MasterSeasonPassQuest> mspq;
  Handle<Label> questDesc;
  Handle<Gauge> questProgress;
  Handle<ItemBox> reward;
  Handle<Button> reqRewardBtn;
  Handle<Node> onProgress;
  Handle<Node> onFinished;
  Handle<Node> waitForStart;
  Handle<Label> remainStartDate;
  Handle<Label> resetTimer;  // [optional]
  Handle<Node> blocker;
  Handle<Button> linkBtn;  // [optional] for a quest that leads somewhere

  void Apply(const Ref<SeasonPassQuestInfo>& quest) override;
  void UserInfoUpdated(const Ref<UserInfo>& player);
  void ReqQuestReward();

 private:
  void OnEnable() override;
  Routine UpdateQuestStartTimer();
  Routine UpdateQuestResetTimer();
};

// The daily, weekly or season page of the pass's quests.
class SeasonPassQuestPage : public Component {
 public:
  List<std::string> questTypes;  // the master types that the page lists
  Handle<UIList> questList;
  Handle<Node> maxStepDesc;
  Handle<Gauge> pointLimitGauge;       // [optional]
  Handle<Label> pointLimitResetTimer;  // [optional]
  Handle<Button> allTakeBtn;
  Handle<Node> bottomSpacer;       // [optional] kept under the last row
  Handle<ScrollView> scrollview;   // [optional]
  Handle<BasicSprite> rowBG;       // [optional] the background of the row that the list copies, in the season's colour
  Handle<SeasonPassPopup> mother;  // [optional] set by Apply

  void Apply(const Ref<UserInfo>& player, const Ref<MasterSeasonPass>& season, const Handle<SeasonPassPopup>& screen);
  void UserInfoUpdated(const Ref<UserInfo>& player);
  int GetFinishedQuestCnt() const;
  bool IsRewardedAllQuest() const;

 private:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  bool Lists(const Ref<SeasonPassQuestInfo>& quest) const;
  void UpdateQuestList();
  Routine UpdateResetLimitTimer();
  Ref<UserInfo> user;
  Ref<MasterSeasonPass> msp;
};

// One step of the reward track: its free and its upgraded reward.
class UIListItemSeasonPassRewards : public UIListItem<Ref<SeasonPassReward>> {
 public:
  Handle<SeasonPassPopup> mother;  // [optional] the screen, which the page hands its rows
  Handle<ItemBox> freePassReward;
  Handle<ItemBox> diaPassReward;
  Handle<Node> rewardedRoot_Free;
  Handle<Node> rewardedRoot_Dia;
  Handle<Button> freeRewardBtn;
  Handle<Button> diaRewardBtn;
  Handle<Button> buyStepBtn;
  Handle<Label> stepUpPrice;
  Handle<Label> stepLabel;
  Handle<Sprite> stepBG;
  Handle<Node> highlightEffect;   // [optional]
  Handle<Sprite> freeRewardBG;    // [optional]
  Handle<Sprite> diaRewardBG;     // [optional]
  Handle<Node> overStepFreeNoti;  // [optional]
  Handle<Label> overStepFreeNum;  // [optional]
  Handle<Node> overStepDiaNoti;   // [optional]
  Handle<Label> overStepDiaNum;   // [optional]
  Color lteCurStepColor{1, 0.886f, 0.549f, 1};
  Color gtCurStepColor{0.45f, 0.47f, 0.55f, 1};
  bool isOverStepReward = false;

  void Apply(const Ref<SeasonPassReward>& step) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void ReqFreePassReward();
  void ReqDiaPassReward();
  void PurchaseStepUp();
};

// The steps whose upgraded reward the season shows off, in pictures and texts that its master data fills.
class SeasonPassHighlightReward : public Component {
 public:
  Handle<Label> freeRewardDesc;   // [optional]
  Handle<Label> rewardDesc;       // [optional]
  Handle<Picture> freeRewardImg;  // [optional]
  Handle<Picture> rewardImg;      // [optional]

  void Apply(const Ref<MasterSeasonPass>& season);  // hidden when the season has nothing to show
};

// The reward track, last step at the top.
class SeasonPassRewardPage : public Component {
 public:
  Handle<UIList> rewardList;
  Handle<ScrollView> scrollview;  // [optional] shows the row of the step reached
  Handle<Button> allTakeBtn;
  Handle<BasicSprite> scrollBG;                       // [optional] in the season's colour
  Handle<Node> bottomSpacer;                          // [optional] kept under the last row
  Handle<Node> titleRoot;                             // [optional] the heads of the track's columns
  Handle<Widget> progressFG;                          // [optional] the fill of the track's line, up to the marker
  Handle<TrackListItem> trackLastStep;                // [optional] the marker that follows the step reached
  Handle<SeasonPassHighlightReward> highlightReward;  // [optional]
  Handle<SeasonPassPopup> mother;                     // [optional] set by Apply

  void Apply(const Ref<UserInfo>& player, const Ref<MasterSeasonPass>& season, const Handle<SeasonPassPopup>& screen);
  void UserInfoUpdated(const Ref<UserInfo>& player);
  Handle<UIListItemSeasonPassRewards> Tracked() const { return tracked; }  // the row the list is kept at
  bool FillsToTop() const { return fillToTop; }

 private:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLateFrame() override;
  void ShowTracked();
  Ref<UserInfo> user;
  Handle<UIListItemSeasonPassRewards> tracked;
  bool fillToTop = false;  // the last step is reached: the line runs to the top of the view
};

// "SeasonPassPopup": the season's step and points, its reward track and its quests.
class SeasonPassPopup : public NpcFuncPopup {
 public:
  Handle<SeasonPassRewardPage> rewardPage;
  Handle<SeasonPassQuestPage> dailyQuestPage;
  Handle<SeasonPassQuestPage> weeklyQuestPage;
  Handle<SeasonPassQuestPage> seasonQuestPage;
  Handle<Node> timeQuestPage;
  Handle<Label> title;
  Handle<Label> subTitle;
  Handle<Label> curStep;
  Handle<Label> timer;
  Handle<Gauge> curSeasonPassProgress;
  Handle<Widget> gaugeBG;      // [optional] the strip of the week's points
  Handle<Widget> subTabBG;     // [optional] the strip of the quest pages' tabs, under the week's points
  Handle<Node> lvupEff;        // [optional]
  Handle<Picture> background;  // [optional] the season's picture behind it all
  Handle<Panel> charPanel;     // [optional] where the season's figures stand, and their drawing order
  Handle<Node> charRoot;       // [optional]
  Handle<Node> rewardTab_On;
  Handle<Node> rewardTab_Off;
  Handle<Node> timeQuestTab_On;
  Handle<Node> timeQestTab_Off;
  Handle<Node> dailyQuestTab_On;
  Handle<Node> dailyQuestTab_Off;
  Handle<Node> weeklyQuestTab_On;
  Handle<Node> weeklyQuestTab_Off;
  Handle<Node> seasonQuestTab_On;
  Handle<Node> seasonQuestTab_Off;
  Handle<Node> newNoti_PassReward;
  Handle<Label> numNoti_PassReward;
  Handle<Node> newNoti_PassTimeQuest;
  Handle<Label> numNoti_TimePassQuest;
  Handle<Node> newNoti_DailyPassQuest;
  Handle<Label> numNoti_DailyPassQuest;
  Handle<Node> newNoti_WeeklyPassQuest;
  Handle<Label> numNoti_WeeklyPassQuest;
  Handle<Node> newNoti_SeasonPassQuest;
  Handle<Label> numNoti_SeasonPassQuest;

  SeasonPassTab curPage = SeasonPassTab::TimeQuestPage;
  SeasonPassTab curSubPage = SeasonPassTab::DailyQuestPage;
  bool seasonPassUpdateShowing = false;

  void Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) override;
  void Close() override;
  bool CanClose() override { return !seasonPassUpdateShowing; }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  void ChangeToRewardPage();
  void ChangeToTimeQuestPage();
  void ChangeToDailyQuestPage();
  void ChangeToWeeklyQuestPage();
  void ChangeToSeasonQuestPage();
  // The main tabs and the quest page's own tabs each keep their choice; a tab chosen again changes nothing.
  void ChooseTab(SeasonPassTab tab);
  void ShowSeasonPassTip();
  void UpdateNotis();
  void UpdateTabBtns();
  void UpdateSubTabBtns();
  void UpdateChars();  // the season's figures made again, in the order of its list
  void OnLinkClicked(const std::string& link);

  void ReqSeasonPassQuestReward(int questID);
  void ReqSeasonPassQuestRewardAll(const std::string& type);
  void ReqQuestRewardDailyAll() { ReqSeasonPassQuestRewardAll("Daily"); }
  void ReqQuestRewardWeeklyAll() { ReqSeasonPassQuestRewardAll("Weekly"); }
  void ReqQuestRewardEtcAll() { ReqSeasonPassQuestRewardAll("Etc"); }
  void ReqSeasonPassReward(int step, bool upgraded);
  void ReqSeasonPassRewardAll();
  void PurchaseStepUp();
  void PurchaseSetUP();  // the step is bought once the player agreed

  const Ref<UserInfo>& Player() const { return user; }
  const Ref<MasterSeasonPass>& Season() const { return msp; }

 private:
  void ShowHeader();
  void ClaimQuests(const Dict& params);
  void RequestReward(const Dict& params);
  Routine OnSeasonPassUpdated(Ref<SeasonPassInfo> oldInfo);
  Routine UpdateTimer();
  Ref<MasterSeasonPass> msp;
  List<Handle<SpriteAnimation>> createdChars;  // under charRoot, so they go with the screen
};
