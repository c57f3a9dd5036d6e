#pragma once

#include "features/guild/guild_sub_menu.h"
#include "ui/framework/lists/ui_list.h"

class Button;
class Grid;
class GuildQuestViewer;
class Label;
class ProgressBar;
class Sprite;
class UIListItemGuildUser;
struct GuildInfo;
struct GuildQuestInfo;
struct MasterGuildQuest;
struct MasterGuildQuestReward;

// One member's part in a guild's record of a quest, as the record's contribution map holds it.
struct GuildQuestContribution : Object {
  std::string MemberID;  // the player's id
  Dict Values;           // "P0" to "P2"
};

namespace GuildQuestShares {

// The members still in the guild, by their share of the record, highest first; equal shares keep the map's order.
List<Ref<GuildQuestContribution>> Ranked(const GuildInfo& guild, const GuildQuestInfo& record);
// The member's share of the guild's progress: "P0" of `Progress0`, or for a quest counted by element the smallest of
// the three parts, each of its element's progress.
double ShareOf(const GuildQuestInfo& record, const MasterGuildQuest* quest, const Dict& values);

}  // namespace GuildQuestShares

// A member's part in a quest: the member's row, their place and their progress against the guild's.
class UIListItemGuildQuestContribution : public UIListItem<Ref<GuildQuestContribution>> {
 public:
  Handle<UIListItemGuildUser> user;
  Handle<Label> rank;
  Handle<Label> progress;
  Handle<ProgressBar> progressBar;
  List<Handle<Label>> progressByElement;           // [optional]
  List<Handle<ProgressBar>> progressBarByElement;  // [optional]
  Ref<GuildInfo> guildInfo;

  void UpdateGuildInfo(const Ref<GuildInfo>& guild, const Ref<MasterGuildQuest>& quest, double gaugeMax, int minIdx);
  void OnChosen();
};

// "GuildQuestHistory": who did what in the running quest and, back and forth, in the guild's earlier ones, shown in
// the home's own quest viewer, which the screen borrows while it is open.
class GuildQuestHistory : public GuildSubMenu {
 public:
  static constexpr int kNoQuest = 2147483647;

  Handle<GuildQuestViewer> viewer;  // [optional] lent by the home as the screen opens
  Handle<UIList> contributionList;
  Handle<Button> prevBtn;
  Handle<Button> nextBtn;
  Ref<UserInfo> user;
  int curQuestID = kNoQuest;

  void Open(const PopupListener& listener) override;
  void Close() override;
  void Init(const Ref<UserInfo>& player);
  void Prev();
  void Next();
  void OpenUserProfilePopup(const Handle<UIListItemGuildQuestContribution>& row);
  void OnGuildQuestViewerReceived(const Handle<GuildQuestViewer>& lent);
  void UpdateProgress();
  void UpdateProgress(const Ref<GuildQuestInfo>& record);
  void UpdateBtn();

 protected:
  bool CoversQuest() const override { return true; }
};

// A bracket of the reward table, marked when it holds the player's place.
class UIListItem_GuildQuestContributionReward : public UIListItem<Ref<MasterGuildQuestReward>> {
 public:
  Handle<Node> box;
  Handle<Node> background;  // [optional]
  Handle<Label> rank;
  Handle<Label> guildPoint;
  Handle<Label> fame;
  std::string rankText;

  void Apply(const Ref<MasterGuildQuestReward>& row) override;
  void UpdateRankInfo(int myRank);

 protected:
  void OnCreate() override;
};

// "GuildQuestRewardPopup": what the running quest pays the guild and each member by their place in it.
class GuildQuestRewardPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> rewardAmount;
  Handle<UIList> ContributionRewardList;
  Handle<Grid> grid;     // the list's own cells
  Handle<Widget> board;  // [optional] the panel, as tall as the table and the heading above it; else the dialog's
  Ref<MasterGuildQuest> mgq;

  void Init(const Ref<UserInfo>& player, const Ref<GuildQuestInfo>& record, const Ref<MasterGuildQuest>& quest);
};
