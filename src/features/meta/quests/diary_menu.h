#pragma once

#include <limits>

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/parts/slide_panel.h"

class AbyssCrackQuestToast;
class DayProgressQuestToast;
class GuideQuestToast;
class GuildQuestToast;
class GuildQuestViewer;
class Button;
class ItemBox;
class RaidPassAddScoreToast;
class SeasonPassQuestToast;
class Label;
class Picture;
class ProgressBar;
class Sprite;
class TooltipBtn;
struct AbyssCrackQuestInfo;
struct DayProgressEventInfo;
struct GuildQuestInfo;
struct SeasonPassQuestInfo;
struct LocalData;
struct MasterAbyssCrackQuest;
struct MasterAchievement;
struct MasterDayProgressQuest;
struct MasterQuest;
struct MasterRaidPass;
struct UserQuestInfo;

// The rules that the diary and the season pass's listener share when they count a game event into a quest.
namespace QuestCounting {

// The quests the player has finished, by id.
List<int> FinishedQuests(const UserInfo& user);
// Whether every quest before this one is among the finished.
bool PrevFinished(const MasterQuest& quest, const List<int>& finished);
// Whether an event's condition text counts for the quest, by the quest's kind.
bool Accepts(const MasterQuest& quest, const std::string& condition);
// How far a count is towards its repeat, from 0 to 1; a quest of no repeat is done.
float ProgressRatio(int64_t count, int64_t repeat);
// The entry of that key gets the value, or a new one is appended.
void Keep(List<Ref<LocalData>>& entries, int key, int64_t value);
// The number of owned cards that a card-count quest counts.
int GetCardCountQuestValue(const Ref<UserInfo>& user, const std::string& checkType, const std::string& condition);

}  // namespace QuestCounting

// One quest of the diary, the diary's guide quest, or the body of a quest toast.
class UIListItemQuest : public UIListItem<Ref<UserQuestInfo>> {
 public:
  Handle<Label> desc;
  Handle<Label> progress;
  Handle<Label> title;
  Handle<Label> tagTitle;  // [optional] for event quests
  Handle<Label> timer;     // [optional]
  Handle<ProgressBar> progressBar;
  Handle<ItemBox> rewardBox;       // [optional]
  Handle<Button> rewardBtn;        // [optional]
  Handle<Node> rewardBtnImage;     // [optional]
  Handle<Picture> charImage;       // [optional]
  Handle<Picture> charShadow;      // [optional]
  Handle<Node> suggestMembership;  // [optional]
  Handle<Node> doubleMemberIcon;   // [optional]
  Handle<Sprite> membershipIcon;   // [optional]
  Handle<Sprite> titleIcon;        // [optional]
  Handle<TooltipBtn> tooltipBtn;   // [optional]
  Handle<Node> moveRoot;
  Handle<Node> tagRoot;    // [optional] the tag that an event quest's title is written on
  Handle<Node> finishEff;  // [optional]
  bool applied = false;

  void Apply(const Ref<UserQuestInfo>& quest) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void ApplyGuideQuest(const Ref<UserInfo>& player);
  void ApplyForToast(const Ref<MasterQuest>& quest, int64_t prevCount, int64_t count, bool append);
  void NewQuest();
  void OnReward();       // the reward button of a diary row
  void OnGuideReward();  // the reward button of the guide row
  bool IsAnimating() const { return animating; }
  // The steps of the quest's chain when they all start together, under the group's name; empty for any other quest.
  static std::string GroupChain(const MasterQuest& quest);

 private:
  void OnEnable() override;
  void ShowCharacter(int characterID, float scale);
  Routine Countdown();
  Ref<UserInfo> player;
  bool animating = false;
};

// One achievement of the diary, or the body of an achievement toast.
class UIListItemAchieve : public UIListItem<Ref<MasterAchievement>> {
 public:
  Handle<Label> title;
  Handle<Label> desc;
  Handle<Label> progress;           // [optional] the toast leaves out how far the feat has come
  Handle<Label> userTitle;          // [optional]
  Handle<ProgressBar> progressBar;  // [optional]
  Handle<ItemBox> rewardBox;        // [optional]
  Handle<Button> rewardBtn;         // [optional]
  Handle<Node> rewardBtnImage;      // [optional]
  Handle<Node> checkObj;            // [optional]
  Handle<Node> moveRoot;
  Handle<Sprite> userTitleIcon;  // [optional]
  Handle<Node> finishEff;        // [optional]

  static int64_t GetDetailProgress(const MasterAchievement& achievement, const Ref<UserInfo>& player);
  static int64_t GetDetailRepeat(const MasterAchievement& achievement);

  void Apply(const Ref<MasterAchievement>& achievement) override;
  void UpdateUserInfo(const Ref<UserInfo>& player);
  // The feat's name and description; the counts change nothing on it.
  void ApplyForToast(const Ref<MasterAchievement>& achievement, int64_t prevCount, int64_t count);
  void NewAchievement();
  void OnReward();

 private:
  // What a claimed feat greys: its texts, the bar and the reward's name, count and pictures.
  List<Handle<Widget>> GreyedWhenClaimed() const;
  // The colours those were made with, in the same order, which an unclaimed feat keeps.
  std::optional<List<Color>> ownTones;
};

class DiaryMenu;
class SeasonPassQuestListener;

// The strip of progress toasts over the hub: one at a time, oldest first; a newer count for the quest on show
// updates it in place.
class DiaryToast : public Component {
 public:
  Handle<DiaryMenu> diaryMenu;      // [optional] the diary sets it
  Handle<SlidePanelMenu> passMenu;  // [optional]
  Handle<UIListItemQuest> quest;
  Handle<UIListItemAchieve> achieve;
  Handle<SeasonPassQuestToast> seasonPassQuest;  // a season pass errand's
  Handle<DayProgressQuestToast> mythQuest;       // a day-progress quest's
  Handle<GuideQuestToast> guideQuest;
  Handle<RaidPassAddScoreToast> raidPassToast;  // the points a raid battle added to the pass
  Handle<AbyssCrackQuestToast> abyssCrackQuest;
  Handle<GuildQuestToast> guildQuest;  // the guild's quest that a deed of the player's moved
  Ref<AudioClip> audioToast;
  std::function<bool()> isHeld;  // the hub's wait box or battle loading shows

  void ShowQuestToast(const Ref<MasterQuest>& questInfo, int64_t prevCount, int64_t count);
  void ShowAchieveToast(const Ref<MasterAchievement>& achievement, int64_t prevCount, int64_t count);
  void ShowSeasonPassQuestToast(const Ref<MasterQuest>& questInfo, int64_t prevCount, int64_t count);
  void ShowMythQuestToast(const Ref<MasterDayProgressQuest>& questInfo, int64_t prevCount, int64_t count);
  void ShowGuideQuestToast(const Ref<MasterQuest>& questInfo, int64_t prevCount, int64_t count);
  void ShowRaidPassToast(const Ref<MasterRaidPass>& pass, int monsterID, int points);
  void ShowAbyssCrackQuestToast(const Ref<MasterAbyssCrackQuest>& questInfo, int64_t prevCount, int64_t count);
  void ShowGuildQuestToast(const Ref<GuildQuestInfo>& oldInfo, const Ref<GuildQuestInfo>& newInfo);
  void ClearToast() { toastQueue.Clear(); }
  int QueuedCount() const { return toastQueue.Count(); }
  std::pair<int64_t, int64_t> PeekQueued(int index) const {  // the counts a waiting toast runs between
    return {toastQueue[index]->prevCount, toastQueue[index]->count};
  }
  bool IsShowing() const { return static_cast<bool>(curToastInfo); }
  Ref<Object> ShownRecord() const { return curToastInfo ? curToastInfo->info : nullptr; }  // the master record on show
  void CancelToastTween();

 private:
  struct ToastInfo : Object {
    Handle<Component> item;
    Ref<Object> info;  // a MasterQuest, a MasterAchievement or, with a boss and its points, a MasterRaidPass
    int64_t prevCount = 0;
    int64_t count = 0;
    Ref<Object> before;  // a guild quest's records, which give its gauge and colours
    Ref<Object> after;
  };
  void Queue(const Handle<Component>& item, const Ref<Object>& info, int64_t prevCount, int64_t count);
  bool GroupWaits(const Handle<Component>& item, const MasterQuest& quest) const;
  void OnFrame() override;
  void Fill(const ToastInfo& toast, bool append);
  int64_t CountOnShow(const ToastInfo& toast) const;
  void SlideInAndOut(const Handle<Component>& item);
  void Finish(Handle<Component> item);

  List<Ref<ToastInfo>> toastQueue;
  Ref<ToastInfo> curToastInfo;
  float closedAt = std::numeric_limits<float>::lowest();  // real seconds; the first toast needs no gap
};

// The hub's quest diary: the player's quests and achievements on two tabs, their claims and red dots, the counting of
// the quests that the game counts itself, and the watcher that notices what the server counted.
class DiaryMenu : public SlidePanelMenu {
 public:
  Handle<DiaryToast> toast;
  Handle<UIList> questList;
  Handle<UIList> achieveList;
  List<Handle<Button>> tabButtons;
  List<Handle<Node>> tabPages;
  Handle<Node> questNoti;
  Handle<Node> achievementNoti;
  Handle<Label> questNotiNum;
  Handle<Label> achievementNotiNum;
  Handle<Node> dailyQuestFinished;
  Handle<Node> weeklyQuestFinished;
  Handle<Label> nextDailyQuest;
  Handle<Label> nextWeeklyQuest;
  Handle<UIListItemQuest> guideQuestViewer;  // [optional]
  Handle<GuildQuestViewer> guildQuest;       // [optional] the guild's running quest, for a member
  Handle<Node> googlePlay;                   // [optional] the phone's feat list on one platform
  Handle<Node> gameCenter;                   // [optional] and on the other

  static constexpr int MAX_ACHI_CLICK = 10;

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override;
  void OnClose() override;
  void OnWillSaveScene() override;  // a scene is stored with its drawer put away and its toast rows hidden

  void OnOpen();
  void Toggle();  // the menu button
  void UpdateQuestList();
  void UpdateQuestGrid();
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void UpdateNoti();
  void UpdateAchieveList();
  void AchievementsCounted();  // by the game itself, not the server
  void SelectTab(const std::string& tabName);
  void OnQuestReward(const Handle<UIListItemQuest>& row);
  void OnAchieveReward(const Handle<UIListItemAchieve>& row);
  void ClaimGuideQuestReward();
  void ReqUpdateQuestList();
  void OpenSeasonPass();
  void OpenMythQuest();
  // The event's finished quests on its badge; 0, and the badge left alone, once the event is done.
  int UpdateDayProgressNoti(const Ref<DayProgressEventInfo>& event, const Handle<Node>& badge,
                            const Handle<Label>& label);
  void ShowSocialAchievementUI();
  void TrySocialAuth() { tryAuthenticate = true; }  // a sign-in asked for; nothing reads it yet
  void UpdateGuildQuest();
  void ShowSyncSocialAchievementPopup();
  int GetPopupCount() const { return OpenedScreens().Count(); }
  bool IsOpen() const;

  // Counting (by the battle's events and the hub's messages).
  void AddQuestCount(const std::string& checkType, const std::string& condition, int64_t addValue);
  void SetQuestCount(const std::string& checkType, const std::string& condition, int value);
  void RefreshCardCountQuest(const Ref<UserInfo>& player);

  // Ordering.
  static void SortQuestList(List<Ref<UserQuestInfo>>& quests, int membershipCount);
  static int GetQuestTypeScore(const std::string& type, int questMembershipCount, int userMembershipCount);
  static int GetRewardTypeScore(const std::string& rewardType, int rewardValue);
  static bool AchievementComesFirst(const MasterAchievement& x, const MasterAchievement& y,
                                    const Ref<UserInfo>& player);

 private:
  using QuestCountChange = std::function<std::optional<int64_t>(const MasterQuest& quest, int64_t count)>;
  void ChangeQuestCounts(const std::string& checkType, const QuestCountChange& next);
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnEndOfFrame() override;
  void OnLateFrame() override;  // the lists again in a new language
  Routine CheckChanged();
  Routine UpdateTimer();
  void CheckChangedOnce();
  void CheckAbyssCrackQuests();
  void UpdateCountdowns(DateTime tomorrow, DateTime nextMonday);
  void SendUp(EPopupMsg msg, const List<Value>& param = {});
  void StartRoutines();

  int cachedAchieveStamp = 0;  // the player's achievement list last seen: a reply that brings one raises the stamp
  Ref<Object> cachedGuideQuest;
  List<Ref<UserQuestInfo>> cachedQuests;
  List<Ref<AbyssCrackQuestInfo>> cachedAbyssCrackQuests;
  List<Ref<SeasonPassQuestInfo>> cachedSeasonPassQuests;
  Dict cachedMythQuestProgress;
  List<int64_t> cachedAchieveProgress;
  int64_t cachedGuideCount = 0;
  bool cachedGuideRewardable = false;
  int prevCardCount = -1;
  bool reqUpdateQuestList = false;
  bool reserveUpdateQuestList = false;
  bool reserveUpdateAchieveList = false;
  bool holdUpdateQuestList = false;
  bool holdUpdateAchieveList = false;
  bool updateQuestList = false;
  std::string curTabName;
  double lastAchieveBtnClick = -1e30;
  int achieveBtnClickCount = 0;
  double lastReqTime = -1e30;
  bool initialized = false;
  bool tryAuthenticate = false;
  std::optional<int> shownRevision;
};

// Counts the game's events into the season pass quests that the game counts itself, and raises their toasts.
class SeasonPassQuestListener : public Object, public IEventListener {
 public:
  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& hub);
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override;
  void OnEvnet_SeasonPassQuest(const std::string& evt, const std::string& condition, int64_t amount, bool set);

 private:
  Ref<UserInfo> user;
  Handle<ScenePopupController> father;
};

// Adapts a side menu to the list of a battle's listeners, which holds records.
class MenuEventListener : public Object, public IEventListener {
 public:
  explicit MenuEventListener(Handle<SlidePanelMenu> menu) : menu_(std::move(menu)) {}
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override;

 private:
  Handle<SlidePanelMenu> menu_;
};
