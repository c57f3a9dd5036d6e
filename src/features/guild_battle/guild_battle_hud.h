#pragma once

#include "core/rooms/room_states.h"
#include "ui/framework/lists/ui_list.h"

class GBGuildViewer;
class Gauge;
class GuildBattle;
class GuildBattleOuterTilePointer;
class ItemBox;
class JoinedRoom;
class LayoutContainer;
class Label;
class Sprite;
class TooltipBtn;
class Widget;
struct GuildBattleSeasonInfo;
struct MasterGuildBattleArtifact;
struct MasterGuildPvPReward;
struct SimpleGuildInfo;
struct UserInfo;

// An artifact the guild holds in the battle, and how many of it.
struct GuildBattleArtifactInfo : Object {
  int MasterID = 0;
  int Count = 0;
};

// One duel's end on the top bar: who beat whom, the player's guild in blue.
class UIListItemKillLog : public UIListItem<Ref<KillLog>> {
 public:
  Handle<LayoutContainer> grid;  // [optional]
  Handle<Label> killer;
  Handle<Label> dieUser;
  Handle<Widget> bg;

  using UIListItem::Apply;
  void Apply(const Ref<KillLog>& item) override;
  void UpdateUserInfo(const Ref<UserInfo>& user);
  static Color GetKillLogPlayerColor(int teamIndex);
};

// One line of the battle's log: a member's chat as typed, or the room's news in grey.
class UIListItemTextLog : public UIListItem<Ref<TextLog>> {
 public:
  Handle<GuildBattle> mom;  // [optional] the screen, among the parents unless set
  Handle<Label> label;
  Handle<Label> time;  // [optional]
  Color myColor{0.96f, 0.75f, 0.3f, 1};
  float lineHeight = 0;  // of a row of one line; the row's own height when left at 0

  using UIListItem::Apply;
  void Apply(const Ref<TextLog>& item) override;
  void UpdateText();
  // The row runs across its list, and grows to hold a line that wraps.
  void FitToList();
  void UpdateTime();
  // What a line reads, `speaker` being its writer's name; a member's chat is read for no colour codes.
  struct Shown {
    std::string text;
    bool markup = true;
    bool grey = false;
  };
  static Shown TextOf(const TextLog& line, const std::string& speaker);
  // How long ago a line of that time stamp (ms since 1970) was written, as the log tells it.
  static std::string AgeText(int64_t timeStamp, DateTime now);

 private:
  void OnLateFrame() override;  // a list that changed its width lays its rows out again
  float fittedWidth = 0;        // [no-reflect] of the list when the row was last fitted
};

// The guilds of the battle with their scores, the time left and the latest duels.
class GBTopBar : public Component {
 public:
  Handle<GBGuildViewer> myGuildViewer;
  List<Handle<GBGuildViewer>> otherGuildViews;
  Handle<Label> timer;
  Handle<UIList> killLogList;
  Ref<UserInfo> userInfo;  // [no-reflect]

  static constexpr int kShownKills = 5;

  void Init(const Ref<UserInfo>& user, const List<Ref<SimpleGuildInfo>>& guilds);
  void UpdateBattleScore(int score, const List<int>& scores);
  void UpdateTimer(const std::string& text);
  void ActivateKillLog(bool shown);
  void UpdateKillLogs(const List<Ref<KillLog>>& logs, const Handle<GuildBattleOuterTilePointer>& pointers);
  // The latest kills, oldest of them first.
  static List<Ref<KillLog>> LatestKills(const List<Ref<KillLog>>& logs);
};

// An artifact the guild holds: its picture, count and what it does.
class UIListItem_GuildBattleArtifact : public UIListItem<Ref<GuildBattleArtifactInfo>> {
 public:
  Handle<Widget> background;
  Handle<Sprite> artifactImg;
  Handle<TooltipBtn> tooltipBtn;  // [optional]
  Handle<Label> count;
  Ref<MasterGuildBattleArtifact> mData;  // [no-reflect]

  using UIListItem::Apply;
  void Apply(const Ref<GuildBattleArtifactInfo>& item) override;
};

// The player's contribution in the battle: a gauge to the next personal reward and that reward.
class GuildBattleContributionViewer : public Component {
 public:
  Handle<ScenePopupController> father;  // [optional] hears of the points gained
  Handle<ItemBox> nextReward;
  Handle<Gauge> contiributionProgress;
  Handle<Label> LBTitle;
  Handle<Label> LBOnMax;
  Handle<TooltipBtn> tooltipBtn;  // [optional]
  int oldPoint = 0;
  Ref<MasterGuildPvPReward> nextRewardInfo;          // [no-reflect]
  Ref<MasterGuildPvPReward> newNextRewardInfo;       // [no-reflect]
  Ref<GuildBattleSeasonInfo> seasonInfo;             // [no-reflect]
  List<Ref<MasterGuildPvPReward>> curSeasonRewards;  // [no-reflect]

  void UpdateUI(const Ref<GuildPlayerState>& player, bool init, int newPoint);
  Routine PlayStepUpUIAnim(int newPoint);
  int GetCurStep() const;
  // The reward a player of so many points works towards: the first step above them, or the last they have passed.
  Ref<MasterGuildPvPReward> NextRewardFor(int points) const;

 private:
  void SetTitle(int step);
};

// One member in a list of the room's players.
class GuildBattleUserListElement : public Component {
 public:
  Handle<Label> userName;

  void Apply(const GuildPlayerState& player);
  void OnLeave();
};

// The room's players as they come, greyed as they leave.
class GuildBattleUserList : public Component {
 public:
  Handle<GuildBattleUserListElement> elementTemplate;
  Handle<LayoutContainer> grid;
  Map<std::string, Handle<GuildBattleUserListElement>> dic;  // [no-reflect] by player
  Ref<JoinedRoom> room;                                      // [no-reflect]

  void Apply(const Ref<JoinedRoom>& joined);
  void PlayersOnOnAdd(const Ref<GuildPlayerState>& player, const std::string& key);
  void PlayersOnOnChange(const Ref<GuildPlayerState>& player, const std::string& key) {}
  void PlayersOnOnRemove(const Ref<GuildPlayerState>& player, const std::string& key);

 private:
  void OnCreate() override;
  void OnDestroy() override;
};
