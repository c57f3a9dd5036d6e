/*
 * Resolves a skill through the master table, which must already hold its ID when the constructor
 * caps the level.
 */
#include "battle/model/card_interface.h"

#include "data/master/master_skill.h"
#include "data/master/master_table.h"

ExtraSkill::ExtraSkill(int id, int level, int cost) : skillID(id), skillCost(cost) {
  skillLevel = std::min(level, GetMasterSkill()->MaxLv);
}

Ref<MasterSkill> ExtraSkill::GetMasterSkill() const { return MasterTable::Instance().MasterSkill[skillID]; }
