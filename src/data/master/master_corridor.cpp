#include "data/master/master_corridor.h"

#include "battle/rules/monsters/monster_skill.h"
#include "data/master/master_monster.h"
#include "data/master/record_helpers.h"

// Wraps around on long runs; any value is a good seed.
int MasterCorridor::GetDungeonSeed(int dist) const { return WrapToInt32(Season + int64_t{dist} * 10000 + BaseSeed); }

Ref<MasterMonster> MasterCorridorMonster::GetMasterMonster() const {
  return FindByID(Tables().MasterMonster, MasterID);
}

List<Ref<MonsterSkill>> MasterCorridorMonsterSkill::GetAdditionalSkills() const {
  return Skills.Where(&Value::IsMap).Select(MonsterSkill::Read);
}
