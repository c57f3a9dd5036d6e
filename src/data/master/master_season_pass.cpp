/*
 * Answers whether a pass step still has something to claim, finds a season's paid upgrades by type
 * and builds its subtitle.
 */
#include "data/master/master_season_pass.h"

#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

bool SeasonPassReward::RemainReward(const Ref<UserInfo>& user) const {
  const auto pass = user->CurSeasonPass;
  // With step 4 claimed on the free track, this is false until the player has BuyDiaPass, then
  // true until the step is in RewardedDiaSteps too.
  return !pass->RewardedSteps.Contains(Step) || (pass->BuyDiaPass && !pass->RewardedDiaSteps.Contains(Step));
}

Ref<MasterSeasonPassPremium> SeasonPassPremiumInfo::GetMasterPremium(const std::string& type) const {
  if (type == "Premium") return FindByID(Tables().MasterSeasonPassPremium, MasterPremiumID);
  if (type == "UpgradePremium") return FindByID(Tables().MasterSeasonPassPremium, MasterUpgradePremiumID);
  // Any other type gives null, so callers must check.
  return nullptr;
}

std::string MasterSeasonPass::GetSubTitle() const { return FormatLocal("Form_SeasonPass_SubTitle", SeasonNum); }
