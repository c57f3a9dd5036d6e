#pragma once

#include "ui/framework/lists/ui_list.h"

class GBGuildViewer;
class GuildMarkViewer;
class ItemBox;
class Label;
class SpriteAnimation;
class TooltipBtn;
class WinLose;
struct GuildBattleMatchRecord;
struct GuildBattleState;
struct GuildInfoBase;
struct GuildPlayerState;
struct MvpInfo;

// One of the own guild's best players: the figure of their representative card, the category and its value, and the
// category's rewards.
class GuildBattleMVPViewer : public Component {
 public:
  Handle<Node> imgRoot;
  Handle<Label> mvpTitle;
  Handle<Label> nickname;
  Handle<Label> mvpValue;  // [optional]
  List<Handle<ItemBox>> rewards;
  Handle<SpriteAnimation> charAni;  // [optional] the figure on show

  void Init(const Ref<MvpInfo>& mvp, bool stopAnim, const std::string& sortingLayerName);
};

// The outcome of a decided guild battle, shown at the battle's end, in the entry screen's result and in the records:
// the banner, the guilds with their scores, the own guild's best players, and what the guild and the player earned.
// Each Init rewrites all it touches, so one view shows one match after another.
class GuildBattleResult : public Component {
 public:
  Handle<WinLose> winLose;
  List<Handle<GuildBattleMVPViewer>> mvpViewers;
  Handle<Node> mvpEmpty;
  Handle<ItemBox> guildReward;  // [optional]
  List<Handle<ItemBox>> rewards;
  Handle<Node> rewardEmpty;                    // [optional]
  Handle<Node> guild2Root;                     // [optional] two guilds
  Handle<Node> guild3Root;                     // [optional] three or more
  List<Handle<GBGuildViewer>> guildViewers;    // [optional] three or more
  Handle<GBGuildViewer> myGuildViewer;         // [optional]
  Handle<GBGuildViewer> opponentGuildViewer;   // [optional]
  Handle<TooltipBtn> battleRewardRuleTooltip;  // [optional]

  void Init(const Ref<UserInfo>& user, const Ref<GuildBattleMatchRecord>& record, bool stopAnim,
            const std::string& sortingLayerName);

 private:
  void ShowGuilds(const Ref<UserInfo>& user, const GuildBattleMatchRecord& record, const std::string& ownId);
  void ShowMvps(const GuildBattleMatchRecord& record, const std::string& ownId, bool stopAnim,
                const std::string& sortingLayerName);
  void ShowRewards(const Ref<UserInfo>& user, const GuildBattleMatchRecord& record, const std::string& ownId);
};

// A row of the score board: one player's part in the battle.
class UIListItem_PlayerState : public UIListItem<Ref<GuildPlayerState>> {
 public:
  Handle<Label> level;
  Handle<Label> nickname;
  Handle<Label> contributionPoint;
  Handle<Label> actionCount;
  Handle<Label> tileClearCount;
  Handle<Label> artifactCount;
  Handle<Label> pvpInfo;
  Handle<Node> background;

  void Apply(const Ref<GuildPlayerState>& player) override;
};

// "GuildBattleScoreBoard": one guild's players in a battle, by contribution, in the colours of their team.
class GuildBattleScoreBoard : public ScenePopupController {
 public:
  Handle<GuildMarkViewer> guildMark;
  Handle<Label> guildName;
  Handle<UIList> playerStateUIList;
  Color boardBlue = Color::Rgb(0x2a4f86);
  Color boardRed = Color::Rgb(0x7a2c3c);
  Color boardGreen = Color::Rgb(0x3a6b34);
  Color textBlue = Color::Rgb(0x8fd0ff);
  Color textRed = Color::Rgb(0xff9aa4);
  Color textGreen = Color::Rgb(0xb8f08a);
  List<Handle<Widget>> boardWidgets;  // [optional]
  List<Handle<Widget>> textWidgets;   // [optional]

  // The guild's players in the record's result; the player's own team is blue.
  void Apply(const std::string& guildId, const Ref<GuildBattleMatchRecord>& record, bool myTeam);
  // During the battle: the room's players who are not guests.
  void Apply(const Ref<GuildInfoBase>& guild, const Ref<GuildBattleState>& state);
  void Apply(const Ref<GuildInfoBase>& guild, const List<Ref<GuildPlayerState>>& players, bool myTeam);

  Color GetTeamColor(bool myTeam, bool isTextColor) const;
  static void SetColor(Color color, const List<Handle<Widget>>& widgets);  // each keeps its alpha
};
