/*
 * Looks up a guild skill's prices and describes its effect at a given level.
 */
#include "data/master/master_guild_skill.h"

#include "data/master/record_helpers.h"

int MasterGuildSkill::GetUserPrice(int skillLevel) const { return UserPrices.GetOr(skillLevel, kUnaffordable); }

int MasterGuildSkill::GetGuildPrice(int skillLevel) const { return GuildPrices.GetOr(skillLevel, kUnaffordable); }

std::string MasterGuildSkill::GetDesc(int skillLevel) const {
  // Values starts at level 1, so level 0 previews the first level.
  const double value = Values[std::max(skillLevel - 1, 0)];
  return FormatLocal(Desc, value, value - 1, std::abs(value));
}
