#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class GuildBattleResult;
class Label;
class LayoutContainer;
class Sprite;
class UIListItemGuild;
class Widget;
struct GuildBattleMatchRecord;
struct GuildBattleSeasonInfo;
struct GuildBattleTime;
struct UserInfo;
enum class EGuildBattleState;

// One battle time of the week that a guild may choose.
class GuildBattleTimeItem : public Component {
 public:
  Handle<Label> time;
  Handle<Button> requestBtn;
  Handle<Button> changeBtn;
  Handle<Node> selected;
  Ref<GuildBattleTime> info;  // [no-reflect]

  void Init(const Ref<GuildBattleTime>& row, bool hasPermission);
  void RequestUpdated(int selectedTimeId);
  int GetBattleTimeID() const;
  void OnRequest();  // onClick of both buttons

  static std::string SlotText(DateTime serverTime);  // "Saturday(January 9) 20:00", in the device's time
};

// The only battle time of the week, when there is one: how long the battle lasts and when the guild gathers.
class GuildBattleTimeItem_Single : public Component {
 public:
  Handle<Label> durationDesc;
  Handle<Label> startDesc;
  Handle<Button> requestBtn;
  Handle<Node> selected;
  Ref<GuildBattleTime> info;  // [no-reflect]

  void Init(const Ref<GuildBattleTime>& row, bool hasPermission);
  void RequestUpdated(int selectedTimeId);
  void SetState(EGuildBattleState state);
  int BattleTimeID() const;
  void OnRequest();  // onClick of requestBtn
};

// "GuildBattleRequestMenu": the guild's week in the guild battle. A member with the right chooses the battle time; the
// phases (request, matched, battle, result, no match) count down to the next, the matched guilds show, the battle is
// entered while it runs, and the result, the records, the rewards, the honour ranking and the score boards open here.
class GuildBattleRequestMenu : public ScenePopupController {
 public:
  Handle<Sprite> stateRequest;
  Handle<Sprite> stateMatch;
  Handle<Sprite> stateBattle;
  Handle<Label> stateRequestTimer;
  Handle<Label> stateMatchTimer;
  Handle<Label> stateBattleTimer;
  Handle<Node> requestRoot;
  Handle<Node> readyRoot;
  Handle<Node> battleRoot;
  Handle<Node> resultRoot;
  Handle<Node> timesRoot;
  List<Handle<GuildBattleTimeItem>> times;
  Handle<GuildBattleTimeItem_Single> oneTimeItem;
  Handle<Node> requestDesc;
  Handle<Node> notMatchingDesc;
  Handle<Node> timeSelectorBlocker;
  Handle<Widget> timeSelectorWidget;
  Handle<Label> matchedTime;
  Handle<LayoutContainer> matchedGuildsGrid;
  List<Handle<UIListItemGuild>> matchedGuilds;
  Handle<LayoutContainer> matchedGuildViewerGrid;
  List<Handle<UIListItemGuild>> matchedGuildViewers;
  Handle<GuildBattleResult> result;
  Handle<Node> matchFailedRoot;
  Handle<Button> rankBtn;
  Handle<Label> score;
  Handle<Label> rank;
  Handle<Label> nextSeason;
  Handle<Button> enterBtn;
  Handle<Node> enterBtnDisabled;
  Handle<Node> setBattleSettingNoti;  // [optional]
  Handle<Node> guildBattleACNoti;     // [optional]
  Handle<Label> LBGuildBattleACNoti;  // [optional]
  Handle<Node> seasonStartNoticePopup;
  Handle<Label> newSeasonTitle;
  Handle<Label> newSeasonEndDate;

  // The process's cache, shared by every instance: the honour rank of one guild and the records of one guild.
  static void InitCache();
  static const std::string& CachedRecordsGuildID();
  static const List<Ref<GuildBattleMatchRecord>>& CachedRecords();

  void Init(const Ref<UserInfo>& player);
  void UpdateState();
  void UpdateGuildBattleNotiData(int battleSettingIndex);
  void RequestGuildBattle(int timeId);
  void EnterBattle();
  void EnterPreview();
  void ShowGuildRecords();
  void ShowRewards();
  void ShowRank();
  void ShowScoreBoard(const std::string& guildId);
  void ShowScoreBoard_Other();
  void ShowGameRule();
  void HideSeasonNotice();
  void ReqClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void OnEnable() override;
  void ShowPhase(EGuildBattleState s);
  void ShowMatchResult();
  void ShowBattleGuilds();
  void ShowReadyMatch();
  Routine UpdateTimer();
  void UpdateRank();
  void UpdateGuildBattleNoti();
  void Enter(bool preview);
  void OpenRecords();
  void RequestUpdatedEverywhere();

  Ref<UserInfo> user;
  Ref<GuildBattleSeasonInfo> seasonInfo;
  bool hasRequestPermission = false;
  Ref<GuildBattleMatchRecord> matchRecord;
  int battleSettingIdx = -1;
  std::string dataStr;  // the battle's note of the actions, as it was read
  int usedActionCount = 0;
  int maxActionCount = 0;
  int discardedActionCount = 0;
  int startActionCount = 0;
  int recoverActionCountSec = 0;
  DateTime startDate;
  DateTime staminaEndDate;
  RoutineHandle timer;
  bool initDone = false;
};
