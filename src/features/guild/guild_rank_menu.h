#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class UIList;
class UIListItemGuild;
struct GuildBattleSeasonInfo;
struct GuildInfo;
struct UserInfo;

// "GuildRankMenu": guilds ranked by the summed fame of their members, or by their guild-battle score in the running
// season (the last one between seasons), from the guild hall's shared caches. The honour kind tells the father the
// rank of the player's own guild.
class GuildRankMenu : public ScenePopupController {
 public:
  enum class RankType { Fame, Honor };

  Handle<Label> title;
  Handle<Label> season;
  Handle<Label> endDate;
  Handle<UIList> rankList;
  Handle<UIListItemGuild> myGuildRank;  // [optional] hidden
  Handle<Node> waiting;
  Handle<Button> rewardBtn;
  Callback showRewardPopup;  // [no-reflect]

  void Init(const Ref<UserInfo>& user, RankType kind);
  void ShowRewardPopup();

 protected:
  void OnCreate() override;

 private:
  void InitFame(const Ref<UserInfo>& user, const Callback& failed);
  void InitHonor(const Ref<UserInfo>& user, const Callback& failed);
  void ShowHonorRanks(const List<Ref<GuildInfo>>& guilds, const Ref<UserInfo>& user,
                      const GuildBattleSeasonInfo& current);
};
