#pragma once

#include "data/player/guild_info.h"
#include "features/guild/guild_sub_menu.h"
#include "ui/framework/lists/ui_list.h"

class Label;
class ProgressBar;
class TooltipBtn;
class UIListItemGuild;

// A guild's place in the running quest, as the server ranks it.
struct GuildQuestRankInfo : GuildQuestInfo {
  Ref<GuildInfo> Guild;
  std::string GuildID;
  int Rank = 0;
};

// A guild of the quest's ranking: the guild's row and its progress against the leader's.
class UIListItemGuildQuestRank : public UIListItem<Ref<GuildQuestRankInfo>> {
 public:
  Handle<UIListItemGuild> guildViewer;
  Handle<Label> progress;
  Handle<ProgressBar> progressBar;
  List<Handle<Label>> progressByElement;           // [optional]
  List<Handle<ProgressBar>> progressBarByElement;  // [optional]

  void Apply(const Ref<GuildQuestRankInfo>& entry) override;
  void UpdateProgress(int64_t gaugeMax);
  void OnChosen();
};

// "GuildQuestRank": the guilds with the most progress in the running quest.
class GuildQuestRank : public GuildSubMenu {
 public:
  Handle<UIList> guildList;
  Handle<TooltipBtn> tooltip;  // [optional]
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player, const List<Ref<GuildQuestRankInfo>>& ranking);
  void ShowGuildInfoPopup(const Handle<UIListItemGuildQuestRank>& row);
  void Close() override;  // the home hears that the quest screen has gone once it is closed

 protected:
  bool CoversQuest() const override { return true; }
};
