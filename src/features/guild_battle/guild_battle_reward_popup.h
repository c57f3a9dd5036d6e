#pragma once

#include "ui/framework/lists/ui_list.h"

class Label;
class ToggleBtnBase;
class TooltipBtn;
class Widget;
struct GuildBattleSeasonInfo;
struct MasterGuildBattleSeasonReward;
struct MasterGuildPvPReward;

enum class GBRewardType { Win, Draw, Lose };
enum class GBRewardGroup { Battle, Season };

// A reward row of the guild battle: what it is for, and its rewards after the guild's money.
class UIListItem_GuildBattleReward : public UIListItem<Ref<MasterGuildPvPReward>> {
 public:
  Handle<Label> descLabel;  // [optional]
  Handle<UIList> itemTemplateTable;

  void Apply(const Ref<MasterGuildPvPReward>& row) override;
  virtual std::string GetDescText() const;
};

// A step of the personal rewards: the contribution it needs, and a mark where it is the player's own.
class UIListItem_GuildBattleContributionReward : public UIListItem_GuildBattleReward {
 public:
  Handle<Label> LBStep;
  Handle<Node> background;
  Handle<Node> curStepRoot;  // [optional]

  void Apply(const Ref<MasterGuildPvPReward>& row) override;
  std::string GetDescText() const override;
  void UpdateCurStep(int targetStep);
};

// A band of the season's final ranking and what it pays.
class UIListItem_GuildBattleSeasonReward : public UIListItem<Ref<MasterGuildBattleSeasonReward>> {
 public:
  Handle<Label> descLabel;
  Handle<UIList> itemTemplateTable;
  Handle<Node> background;

  void Apply(const Ref<MasterGuildBattleSeasonReward>& row) override;
};

// "GuildBattleRewardPopup": the guild battle's rewards from the master data. The battle page shows, for a win, a draw
// or a loss (a place, in a season of three guilds), the guild's money and the personal steps by contribution; the
// season page the bands of the final ranking.
class GuildBattleRewardPopup : public ScenePopupController {
 public:
  Handle<Node> battleRewardRoot;
  Handle<Node> seasonRewardRoot;
  List<Handle<Node>> tabButtons;  // the highlight of each result
  List<Handle<ToggleBtnBase>> rewardTypeTabButtons;
  List<Handle<Label>> tabLabels;               // [optional]
  List<Handle<Label>> tabOffLabels;            // [optional]
  Handle<TooltipBtn> battleRewardRuleTooltip;  // [optional]
  Handle<Widget> contentsWidget;               // [optional]
  Handle<Widget> innerBackground;              // [optional] sized to the content
  List<Handle<Widget>> updateAnchorList;       // [optional]
  Handle<UIList> rewardList;
  Handle<UIList> seasonRewardList;
  Handle<UIListItem_GuildBattleReward> guildReward;
  GBRewardType curType = GBRewardType::Win;
  int targetStep = -1;
  Ref<GuildBattleSeasonInfo> showSeason;

  // From the entry screen (Battle, -1), the guild ranking (Season, -1) and the battle (Battle, the player's step).
  void Init(int group, int step);
  void Apply(GBRewardType type);
  void Apply(GBRewardGroup group);
  void ShowWinReward() { Apply(GBRewardType::Win); }
  void ShowDrawReward() { Apply(GBRewardType::Draw); }
  void ShowLoseReward() { Apply(GBRewardType::Lose); }
  void ShowBattleReward() { Apply(GBRewardGroup::Battle); }
  void ShowSeasonReward() { Apply(GBRewardGroup::Season); }

  // The season's bands in the order shown: by first rank, those given by share last, then by share.
  static List<Ref<MasterGuildBattleSeasonReward>> SeasonRows(int groupId);
  // The result's personal steps, the highest first.
  static List<Ref<MasterGuildPvPReward>> StepRows(GBRewardType type);
};
