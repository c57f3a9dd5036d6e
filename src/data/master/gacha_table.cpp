/*
 * Builds the player-facing texts for matching-draw bonuses and random boxes from master rows and
 * localized strings.
 */
#include "data/master/gacha_table.h"

#include "data/master/general_reward.h"
#include "data/master/record_helpers.h"

std::string GachaBonus::GetMatchingBonusTooltip() {
  constexpr int kHighestListedRank = 6;  // of tier plus count; rarer matches stay a surprise
  List<std::string> lines;
  for (const auto& bonus : Tables().GachaBonus) {
    // Tier 4 with 2 cards gives 6 and is listed; tier 4 with 3 cards gives 7 and is skipped.
    if (bonus->Tier + bonus->Count > kHighestListedRank) continue;
    // Only the first reward is described, so each listed row needs at least one.
    const auto reward = bonus->Reward[0];
    lines.Add(FormatLocal("LEBEL_MATCHING_BONUS_ELT", GetTierColorHTML(bonus->Tier),
                          GetLocalStr(Format("SCNDT_Tier{0}", bonus->Tier)), bonus->Count,
                          GetLocalStr(reward->RewardType), reward->RewardValue));
  }
  return FormatLocal("LEBEL_MATCHING_BONUS_DESC", Text::Join(lines, "\n"));
}

std::string MasterRandomBox::GetBoxName(int boxID) {
  // An empty result means the box has no name of its own, and the shared one is used.
  const std::string ownName = GetLocalStr(Format("RandomBox_{0}", boxID), true);
  return ownName.empty() ? GetLocalStr("RandomBox") : ownName;
}

std::string MasterRandomBox::GetBoxName() const { return GetBoxName(BoxID); }

std::string MasterRandomBox::GetTooltip() const { return GetLocalStr(Format("RandomBox_{0}_Tooltip", BoxID), true); }
