/*
 * Fills the reward popup from the master tables. Init picks the season to show, or closes with a
 * toast if there is none, then fills the season list once and hands over to the two Apply
 * overloads: one switches between the results, the other between the battle and season pages. They
 * share curType and targetStep, so a return to the battle page redraws the result chosen last and
 * marks the same step. The row classes each draw one master row, and the base reward row gets its
 * caption from a virtual GetDescText.
 */
#include "features/guild_battle/guild_battle_reward_popup.h"

#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rewards.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

const char* NameOf(GBRewardType type) {
  switch (type) {
    case GBRewardType::Win: return "Win";
    case GBRewardType::Draw: return "Draw";
    case GBRewardType::Lose: return "Lose";
  }
  return "Lose";
}

// Guild money is no entry of the rewards list, so it is wrapped as a reward of its own and put in
// front. An amount of zero adds no icon, and null rewards are skipped. The grid is laid out again
// after each fill, since the number of icons differs from row to row.
void ShowRewardIcons(const Handle<UIList>& table, int guildMoney, const List<Ref<GeneralReward>>& rewards) {
  List<Ref<GeneralReward>> shown;
  if (guildMoney > 0) shown.Add(New<GeneralReward>("GuildMoney", guildMoney));
  for (const Ref<GeneralReward>& reward : rewards) {
    if (reward) shown.Add(reward);
  }
  table->Apply(shown);
  table->RePositionGrid();
}

}  // namespace

void UIListItem_GuildBattleReward::Apply(const Ref<MasterGuildPvPReward>& row) {
  UIListItem::Apply(row);
  if (descLabel) descLabel->SetText(GetDescText());
  ShowRewardIcons(itemTemplateTable, row->GuildMoney, row->Rewards);
}

// The text key is built from the row's type: "MVP_X" looks up "LABEL_MVP_X", and "GuildBattle_Win"
// looks up "GUILD_BATTLE_REWARD_GuildBattle_Win". Types with neither prefix share one general
// label.
std::string UIListItem_GuildBattleReward::GetDescText() const {
  if (data->Type.starts_with("MVP_")) return ClientUtil::GetLocalStr("LABEL_" + data->Type);
  if (data->Type.starts_with("GuildBattle_")) return ClientUtil::GetLocalStr("GUILD_BATTLE_REWARD_" + data->Type);
  return ClientUtil::GetLocalStr("LABEL_REWARD");
}

void UIListItem_GuildBattleContributionReward::Apply(const Ref<MasterGuildPvPReward>& row) {
  UIListItem_GuildBattleReward::Apply(row);
  background->SetActive(idx % 2 == 0);
  LBStep->SetText(ToText(row->Step));
  // The mark starts hidden because the row does not know the player's step. The popup calls
  // UpdateCurStep after it has filled the list.
  if (curStepRoot) curStepRoot->SetActive(false);
}

std::string UIListItem_GuildBattleContributionReward::GetDescText() const { return ToText(data->MinContribution); }

void UIListItem_GuildBattleContributionReward::UpdateCurStep(int targetStep) {
  // A negative step, such as the -1 of the entry screen, marks no row.
  if (curStepRoot) curStepRoot->SetActive(targetStep >= 0 && data && targetStep == data->Step);
}

void UIListItem_GuildBattleSeasonReward::Apply(const Ref<MasterGuildBattleSeasonReward>& row) {
  UIListItem::Apply(row);
  descLabel->SetText(row->GetDesc());
  itemTemplateTable->Apply(row->GetRewards());
  itemTemplateTable->RePositionGrid();
  background->SetActive(idx % 2 == 0);
}

List<Ref<MasterGuildBattleSeasonReward>> GuildBattleRewardPopup::SeasonRows(int groupId) {
  List<Ref<MasterGuildBattleSeasonReward>> rows = MasterTable::Instance().MasterGuildBattleSeasonReward.Where(
      [&](const Ref<MasterGuildBattleSeasonReward>& row) { return row && row->GroupID == groupId; });
  // By share second, then by first rank: the stable sort keeps the shares' order among equal first ranks.
  rows.SortBy([](const Ref<MasterGuildBattleSeasonReward>& row) { return row->MinRankRatio; });
  // A MinRank of -1 stands for a band given by share and is sorted as the largest int: first ranks
  // 4, -1, 1 come out as 1, 4, -1.
  rows.SortBy([](const Ref<MasterGuildBattleSeasonReward>& row) {
    return row->MinRank == -1 ? std::numeric_limits<int>::max() : row->MinRank;
  });
  return rows;
}

List<Ref<MasterGuildPvPReward>> GuildBattleRewardPopup::StepRows(GBRewardType type) {
  const std::string wanted = Format("ContributionPoint_{0}", NameOf(type));
  List<Ref<MasterGuildPvPReward>> rows = MasterTable::Instance().MasterGuildPvPReward.Where(
      [&](const Ref<MasterGuildPvPReward>& row) { return row && row->Type == wanted; });
  rows.SortByDescending([](const Ref<MasterGuildPvPReward>& row) { return row->MinContribution; });
  return rows;
}

void GuildBattleRewardPopup::Init(int group, int step) {
  // The step is stored before the first Apply(type), which reads it to mark the rows.
  targetStep = step;
  showSeason = GuildInfo::GetGuildBattleSeasonInfo();
  if (!showSeason) showSeason = GuildInfo::GetLastEndGuildBattleSeasonInfo();
  if (!showSeason) {
    Toast(ClientUtil::GetLocalStr("No_Reward_GBSeason"));
    return Close();
  }
  if (battleRewardRuleTooltip) {
    battleRewardRuleTooltip->TOOLTIP_STRING = ClientUtil::GetLocalStr(
        "GuildBattle_Reward_Rule_Tooltip", false, MasterTable::Const()->GBMinTotalContributionPoint);
  }
  seasonRewardList->Apply(SeasonRows(showSeason->RewardGroupID));
  Apply(curType);
  Apply(group == 1 ? GBRewardGroup::Season : GBRewardGroup::Battle);
  for (int i = 0; i < 3; ++i) {
    // With two guilds the tabs read the keys "WIN", "DRAW" and "LOSE". Otherwise they share
    // "CODE_RANK", which gets the places 1, 2 and 3 as its argument.
    const std::string key = showSeason->BattleGuildCnt == 2 ? Text::ToUpper(NameOf(static_cast<GBRewardType>(i)))
                                                            : std::string("CODE_RANK");
    const std::string text = ClientUtil::GetLocalStr(key, false, i + 1);
    if (tabLabels.HasIndex(i) && tabLabels[i]) tabLabels[i]->SetText(text);
    if (tabOffLabels.HasIndex(i) && tabOffLabels[i]) tabOffLabels[i]->SetText(text);
  }
}

void GuildBattleRewardPopup::Apply(GBRewardType type) {
  curType = type;
  const Ref<MasterGuildPvPReward> guildRow = GuildBattleRewards::RowOfType(Format("GuildBattle_{0}", NameOf(type)));
  // A result without a guild row hides the guild's part, while the personal steps are still
  // filled.
  guildReward->SetActive(bool(guildRow));
  if (guildRow) guildReward->Apply(guildRow);
  rewardList->Apply(StepRows(type));
  for (const Handle<UIListItem_GuildBattleContributionReward>& row :
       rewardList->GetAllItems<UIListItem_GuildBattleContributionReward>()) {
    row->UpdateCurStep(targetStep);
  }
  if (innerBackground && contentsWidget) {
    // The order matters: the layout has to be settled before its height is read, and the anchored
    // widgets are reset last because the background's size has changed by then.
    if (const Handle<LayoutContainer> layout = contentsWidget->Get<LayoutContainer>()) layout->Reposition();
    innerBackground->SetHeight(std::floor(contentsWidget->Size().y));
  }
  for (const Handle<Widget>& widget : updateAnchorList) {
    if (widget) widget->ResetToAnchors();
  }
  // The tabs are matched by position, so tabButtons must follow the order of GBRewardType: win,
  // draw, lose.
  for (int i = 0; i < tabButtons.Count(); ++i) tabButtons[i]->SetActive(i == static_cast<int>(type));
}

void GuildBattleRewardPopup::Apply(GBRewardGroup group) {
  battleRewardRoot->SetActive(group == GBRewardGroup::Battle);
  seasonRewardRoot->SetActive(group == GBRewardGroup::Season);
  if (group == GBRewardGroup::Battle) Apply(curType);
  for (const Handle<ToggleBtnBase>& toggle : rewardTypeTabButtons) {
    toggle->isSelected = toggle->Idx == static_cast<int>(group);
    toggle->UpdateUI();
  }
}
