/*
 * Scales the parameters of passive abilities and builds their descriptions. The text's key comes
 * from the verb and the timing, while condition, values and modifiers are passed as its arguments.
 * Equipment overrides the description methods to use the piece's level where the base class
 * expects the player's.
 */
#include "data/master/extra_ability.h"

#include "data/master/master_artifact.h"
#include "data/master/record_helpers.h"

namespace {

constexpr std::string_view kPerItemLevel = "MOD_ITEM_LEVEL";
constexpr std::string_view kPerUserLevel = "MOD_USER_LEVEL";

std::string DescribeAbility(const ExtraAbility& ability, double first, double second) {
  return FormatLocal(ability.GetDescKey(), ability.GetCondition(), first, second, GetLocalStr(ability.Param1Mod),
                     GetLocalStr(ability.Param2Mod), GetLocalStr(ability.ActivateTiming),
                     GetLocalStr(ability.ExtraParam), first + second);
}

}  // namespace

double ExtraAbility::GetParam1(int equipmentInfoLevel) const {
  // Only the item-level modifier is applied here; a parameter that grows with the player's level
  // comes back unscaled.
  return Param1Mod == kPerItemLevel ? Param1 * equipmentInfoLevel : Param1;
}

double ExtraAbility::GetParam2(int equipmentInfoLevel) const {
  return Param2Mod == kPerItemLevel ? Param2 * equipmentInfoLevel : Param2;
}

std::string ExtraAbility::GetCondition() const {
  std::string condition;
  // The words' texts are joined without a separator.
  for (const std::string& word : Text::Split(Target, ',')) condition += GetLocalStr("SCNDT_" + word);
  return condition;
}

std::string ExtraAbility::GetDesc() const { return GetDesc(-1, 1); }

std::string ExtraAbility::GetDesc(int userLevel, double comfortRatio) const {
  // For this verb the first parameter is the ID of an artifact, whose own description is used.
  if (Magic == "AddArtifact") return Tables().MasterLabArtifact[ToInt32(Param1)]->GetDesc(comfortRatio);
  if (Magic == "Dummy") return "";

  // The second parameter of these verbs is a flat stat, which the comfort ratio scales.
  const bool raisesStat = Magic == "IncreaseAtk" || Magic == "IncreaseRcv" || Magic == "IncreaseHth";
  // The ratio divides: a stat of 100 at a ratio of 4 reads as 25.
  const double statDivisor = raisesStat ? comfortRatio : 1;
  if (userLevel == -1 || (Param1Mod != kPerUserLevel && Param2Mod != kPerUserLevel)) {
    // Values stay per level here, and the modifiers' texts tell the reader so.
    return DescribeAbility(*this, Param1, Param2 / statDivisor);
  }
  const double first = Param1Mod == kPerUserLevel ? Param1 * userLevel : Param1;
  const double second = (Param2Mod == kPerUserLevel ? Param2 * userLevel : Param2) / statDivisor;
  // The level is already multiplied in, so the modifiers' texts are left empty.
  return FormatLocal(GetDescKey(), GetCondition(), ToInt32(first), ToInt32(second), "", "", GetLocalStr(ActivateTiming),
                     first + second);
}

std::string ExtraAbility::GetDescKey() const {
  // A permanent "IncreaseAtk" gives "SKTP_IncreaseAtk"; equipment puts "EQUIP_" in front of that.
  return (IsNullOrEmptyOrNone(ActivateTiming) ? "SKTP_" : "SKTP_ACT_") + Magic;
}

std::string EquipAbility::GetDesc() const { return GetDesc(1, 1); }

// The first argument is the piece's level, even when called through the base class, where it means
// the player's.
std::string EquipAbility::GetDesc(int equipLevel, double) const {
  return Magic == "Dummy" ? "" : DescribeAbility(*this, GetParam1(equipLevel), GetParam2(equipLevel));
}

std::string EquipAbility::GetDescKey() const { return "EQUIP_" + ExtraAbility::GetDescKey(); }

double EquipAbility::GetTotalParam(int equipLevel) const { return GetParam1(equipLevel) + GetParam2(equipLevel); }
