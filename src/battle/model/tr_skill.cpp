/*
 * Answers questions about a slot from the master tables at each call: the parameters, magic and
 * wild test go through the skill whose id is in SkillParam1, while the cost comes from the slot's
 * own MasterTR row.
 */
#include "battle/model/tr_skill.h"

#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/master/tier_color.h"

Ref<MasterSkill> TrSkill::GetMasterSkill() const { return MasterTable::Instance().MasterSkill[ToInt32(SkillParam1)]; }

double TrSkill::GetParam1() const { return GetMasterSkill()->GetParam1(ToInt32(SkillParam2), 0); }

double TrSkill::GetParam2() const { return GetMasterSkill()->GetParam2(ToInt32(SkillParam2), 0); }

Value TrSkill::GetExtraParam(const std::string& name) const { return GetMasterSkill()->ExtraParams[name]; }

std::string TrSkill::GetMagic() const { return GetMasterSkill()->CardMagic; }

int TrSkill::GetCost() const {
  // An ID without a row costs 0; the stored Cost is no fallback.
  const auto row = MasterTable::Instance().MasterTR.GetOr(ID);
  return row ? row->Cost : 0;
}

bool TrSkill::IsWildSkill() const {
  const Ref<MasterSkill> skill = GetMasterSkill();
  return skill->IsAtbWildSkill() || skill->IsJobWildSkill();
}

std::string TrSkill::GetNameWithTierColor() const { return WithColorTag(GetTierColorHTML(Tier), GetName()); }
