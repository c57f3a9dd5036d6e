#pragma once

#include "ui/framework/lists/ui_list.h"

class GuildMarkViewer;
class Label;
class ProgressBar;
struct GuildInfo;
struct GuildInfoBase;
struct UserInfo;

// One view of a guild for every list and header of the guild's screens. A template holds only some of the widgets,
// and the row fills those it has. The lists that number their rows write `rank` themselves.
class UIListItemGuild : public UIListItem<Ref<GuildInfo>> {
 public:
  Handle<Label> guildName;               // [optional]
  Handle<Label> guildLevel;              // [optional]
  Handle<Label> guildNameWithLevel;      // [optional]
  Handle<Label> hello;                   // [optional]
  Handle<Label> memberCount;             // [optional]
  Handle<Label> totalFame;               // [optional]
  Handle<Label> battleScore;             // [optional]
  Handle<Label> masterName;              // [optional]
  Handle<Label> masterNameWithTitle;     // [optional]
  Handle<Label> guildMoney;              // [optional]
  Handle<Label> joinType;                // [optional]
  Handle<Label> exp;                     // [optional]
  Handle<Label> rank;                    // [optional]
  Handle<GuildMarkViewer> guildMark;     // [optional]
  Handle<ProgressBar> expGauge;          // [optional]
  Handle<Node> requestedJoin;            // [optional] a request of the player waits here
  Handle<Node> background;               // [optional]
  Handle<Node> backgroundMyGuild;        // [optional]
  Handle<Label> guildMoneyUpTemplate;    // [optional] floating numbers of a change
  Handle<Label> guildMoneyDownTemplate;  // [optional]
  Handle<Label> totalFameUpTemplate;     // [optional]
  Handle<Label> totalFameDownTemplate;   // [optional]

  Ref<UserInfo> user;                                  // the player who looks
  int oldTotalFame = std::numeric_limits<int>::min();  // the lowest: nothing shown yet
  int oldGuildMoney = std::numeric_limits<int>::min();

  void Apply(const Ref<GuildInfo>& guild) override;
  void ApplyBase(const Ref<GuildInfoBase>& guild);
  void UpdateUserInfo(const Ref<UserInfo>& player);
  void ShowJoinGuildPopup();

 protected:
  void OnCreate() override;

 private:
  void ShowNumber(const Handle<Label>& label, int target, int& shown, const Handle<Label>& up,
                  const Handle<Label>& down);
};

// Ranks the rows in order by a key: equal keys share a rank, and the next key takes its position (90, 90, 70 are
// ranked 1, 1, 3). Gives each row's rank.
List<int> RankNumbers(const List<int64_t>& keys);
