/*
 * Builds the display texts of titles and achievements by filling record values into localized
 * patterns.
 */
#include "data/master/master_achievement.h"

#include "data/master/master_masters_lab.h"
#include "data/master/record_helpers.h"

// The inherited name serves as a pattern that takes TitleParam1.
std::string MasterUserTitle::GetName() const { return Format(MasterData::GetName(), TitleParam1); }

std::string MasterUserTitle::GetNameWithTierColor() const {
  // Pure white would look like part of the nickname.
  const std::string color = GetTierColorHTML(Tier);
  return WithColorTag(Text::Contains(color, "FFFFFF") ? "E5E5E5" : color, GetName());
}

std::string MasterAchievement::GetSocialID() const { return GooglePlay; }

std::string MasterAchievement::GetDesc() const {
  // For "MastersLabClear" the condition value is a lab's ID, so the lab's name is shown instead of
  // the number.
  const std::string goal = ConditionType == "MastersLabClear" ? Tables().MasterMastersLab[ConditionValue]->GetName()
                                                              : std::to_string(ConditionValue);
  return FormatLocal(Desc, goal, Repeat);
}
