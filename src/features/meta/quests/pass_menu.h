#pragma once

#include "ui/framework/parts/slide_panel.h"

class Label;
class LayoutContainer;
class Picture;
class ProgressBar;
class PassMenu;
class RaidPassBossViewer;
class RaidPassMenu;
struct DayProgressEventInfo;
struct MasterDayProgressQuest;
struct MasterRaidPass;
struct MasterQuest;
struct MasterSeasonPass;
struct SeasonPassQuestInfo;

// The season pass's card in the hub's side menu of passes: its step, the points towards the next, the time left and a
// dot for what can be taken. It hides while no season runs.
class SeasonPassViewer : public Component {
 public:
  Handle<PassMenu> father;         // [optional] found among the parents unless set
  Handle<Picture> mainChar;        // [optional]
  Handle<Picture> mainCharShadow;  // [optional]
  Handle<Picture> mainBG;          // [optional]
  Handle<Label> title;
  Handle<Label> subTitle;
  Handle<Label> passLV;
  Handle<Label> timer;
  Handle<Label> progressTxt;
  Handle<ProgressBar> progressBar;
  Handle<Node> seasonPassNoti;
  Handle<Label> numNoti;

  void Apply(const Ref<UserInfo>& player);
  void UpdateNoti(const Ref<UserInfo>& player);
  bool GetNotiActiveSelf() const;

 private:
  void OnEnable() override;
  void OnLateFrame() override;  // the texts again in a new language
  std::optional<int> shownRevision;
  bool Runs() const;
  Routine UpdateTimer();
  Ref<UserInfo> user;
  Ref<MasterSeasonPass> msp;
};

// The hub's side menu of passes: the season pass's card, the raid pass with its bosses, the card growth passes and
// the way to the myth trail.
class PassMenu : public SlidePanelMenu {
 public:
  Handle<SeasonPassViewer> seasonPass;
  Handle<Node> mythQuest;                         // [optional] while the myth trail runs
  Handle<Node> mythQuestNoti;                     // [optional]
  Handle<Label> mythQuestNotiNum;                 // [optional]
  Handle<Node> raidPass;                          // [optional] while a raid pass runs
  List<Handle<RaidPassBossViewer>> raidPassBoss;  // [optional] one a boss of the pass, in its order
  Handle<Label> raidPassTimer;                    // [optional]
  Ref<MasterRaidPass> curRaidPass;                // the raid pass running when the counts were last drawn
  Handle<Node> raidPassNoti;                      // [optional] the raid pass's rewards to take
  Handle<Label> raidPassNotiNum;                  // [optional]
  Handle<Node> cardGrowthPass;                    // [optional] while the player holds a card that has a growth pass
  Handle<Node> cardGrowthPassNoti;                // [optional]
  Handle<Label> cardGrowthPassNotiNum;            // [optional]
  Handle<Node> userAchievePass;                   // [optional] the level-up packs' row
  Handle<Node> userAchievePassNoti;               // [optional]
  Handle<LayoutContainer> grid;                   // [optional] the entries
  Handle<Node> empty;                             // [optional] while no entry shows
  Handle<Label> userAchievePassNotiNum;           // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void OnOpen();
  void Toggle();
  void OpenSeasonPass();
  void OpenMythQuest();
  void OpenRaidPass();
  void UpdateRaidPass();
  void OpenCardGrowthPassList();
  void OpenLVUpPackageList();
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void UpdateNoti(const Ref<UserInfo>& player);
  void UpdateGrid();

  // The toasts of the myth trail's quests whose counts rose since `before`: those not claimed, short of their goal
  // before, whose toast rule allows it; none once the trail is done.
  struct MythToast {
    Ref<MasterDayProgressQuest> quest;
    int64_t before = 0;
    int64_t after = 0;
  };
  static List<MythToast> MythQuestToasts(const DayProgressEventInfo& myth, const Dict& before);
  // The toasts of the season pass quests that a reply of the server brought with higher counts than `before`, the
  // quests as the menu saw them last: none at the pass's last step; none for a quest claimed, finished before, or not
  // raised enough for its toast rule; none for a daily or weekly quest once the week's points are full.
  struct QuestToast {
    Ref<MasterQuest> quest;
    int64_t before = 0;
    int64_t after = 0;
  };
  static List<QuestToast> SeasonPassQuestToasts(const UserInfo& player, const List<Ref<SeasonPassQuestInfo>>& before);
  // Tells the hub the counts of the season pass's quests on the number of cards, each kind and condition once.
  void RefreshCardCountQuest(const Ref<UserInfo>& player);
  // Whether the season pass needs the server to turn its week's points or its quests over: at a time past either.
  static bool SeasonPassDue(const UserInfo& player, DateTime now);
  // Asks the server to turn the season pass over, at most once a minute while an answer is not in.
  void UpdateSeasonPass();

  static constexpr double kSeasonPassRetrySeconds = 60;
  // The first open raid pass of the table whose dates hold now.
  static Ref<MasterRaidPass> RunningRaidPass();

 private:
  void OnCreate() override;
  void OnEnable() override;
  Routine CheckChanged();
  Routine UpdateTimer();          // the raid pass's time left, each second
  bool CheckMythQuestProgress();  // whether the counts changed
  bool RaidPassRuns() const;
  int RaidPassRewards() const;
  int GrowthPassRewards() const;  // what the growth passes the player can open have to take; -1 for none to open
  Dict lastMythProgress;          // [no-reflect] the myth trail's counts as last seen
  Ref<Object> lastMythQuest;      // [no-reflect] the record that held them: a reply brings a new one
  // [no-reflect] the season pass's quests as last seen: a reply replaces them with new records, while the device's own
  // counting raises the same records in place.
  List<Ref<SeasonPassQuestInfo>> cachedSeasonPassQuests;
  int prevCardCount = -1;
  bool RaidIsLocked() const;
  Handle<RaidPassMenu> raidPassMenu;
  bool raidPassLoading = false;
  bool mythProgressSeen = false;
  bool reqUpdateSeasonPass = false;
  double lastReqSeasonPassTime = std::numeric_limits<double>::lowest();
};
