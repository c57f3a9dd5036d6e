/*
 * Picks what a monster drops under a rule: the first exception that lists the monster, or else the
 * rule's own values.
 */
#include "data/master/monster_drop_info.h"

MDropInfo::MDropInfo(std::string rewardType, std::string rewardValueType, int rewardValue, int extra, double chance)
    : Chance(chance),
      RewardType(std::move(rewardType)),
      RewardValueType(std::move(rewardValueType)),
      RewardValue(rewardValue),
      Extra(extra) {}

Ref<MDropInfo> MaterMonsterDropInfo::GetDropInfo(int monID) const {
  const auto exception = DropItems.Find([&](const Ref<MDropInfo>& drop) { return drop->MonIDs.Contains(monID); });
  // An exception is the rule's own object, so changing the result changes the rule; the fallback
  // is a new object with empty MonIDs.
  return exception ? exception : New<MDropInfo>(RewardType, RewardValueType, RewardValue, Extra, Chance);
}
