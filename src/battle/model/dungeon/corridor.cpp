/*
 * Builds the stages of one corridor floor from the corridor's master row and the monster and skill
 * tables. The floor number picks an entry of the stage pattern, which gives the number of stages,
 * and the pattern's last entry makes the final stage a boss stage. All groups are drawn first;
 * then each becomes a stage whose deltas are worked out from the strength of its own monsters.
 * Every draw takes from the battle's random state, so changing the order of the draws changes the
 * dungeon a seed gives.
 */
#include "battle/model/dungeon/generation.h"
#include "data/master/master_corridor.h"
#include "data/master/master_monster.h"

using namespace DungeonGeneration;

namespace {

using MonsterGroup = List<Ref<MasterCorridorMonster>>;

// A normal stage gets two to five monsters, since the upper bound of the range is exclusive, and a
// boss stage gets one. The pool is not used up by drawing, so a row can come up twice in a group.
List<MonsterGroup> DrawGroups(BattleSnapShot& state, int floor, int stageCount, bool endsInBoss) {
  const auto poolOf = [floor](bool bosses) {
    return RowsWhere(MasterTable::Instance().MasterCorridorMonster, [=](const MasterCorridorMonster& row) {
      return row.Enabled && row.Distance <= floor && row.IsBoss == bosses;
    });
  };
  List<MonsterGroup> groups;
  for (int stage = 0; stage < stageCount; ++stage) {
    const bool isBossStage = endsInBoss && stage == stageCount - 1;
    const MonsterGroup pool = poolOf(isBossStage);
    const int size = isBossStage ? 1 : state.RandomRange(2, 6);
    MonsterGroup group;
    for (int i = 0; i < size; ++i) group.Add(state.PickRandom(pool));
    groups.Add(group);
  }
  return groups;
}

// Returns the factor by which the skill raises the monster's score.
double GiveExtraSkill(MonsterInfo& monster, const MasterCorridorMonsterSkill& row) {
  if (row.MasterSkillID < 0) {
    monster.MonsterSkills.AddRange(row.GetAdditionalSkills());
  } else {
    monster.skill.Add(row.MasterSkillID);  // lost again when the monster is generated; the floors are tuned that way
  }
  return row.ScoreRatio;
}

// The stronger the group that was drawn, the smaller its deltas, so that every stage comes to the same score.
void AddScaledStage(DungeonInfo& dungeon, const Ref<BattleSnapShot>& state, const MasterCorridor& corridor,
                    const MonsterGroup& group, const List<Ref<MasterCorridorMonsterSkill>>& skillPool) {
  const Ref<StageInfo> stage = AddEmptyStage(dungeon);
  double strength = 0;
  for (const auto& drawn : group) {
    const Ref<MasterMonster> kind = drawn->GetMasterMonster();
    auto monster = New<MonsterInfo>();
    monster->MasterMonsterID = kind->ID;
    auto score = static_cast<double>(kind->Score);
    if (state->RandomValue() <= corridor.SkillAddRatio)
      score *= GiveExtraSkill(*monster, *state->PickRandom(skillPool));
    strength += std::sqrt(score);
    if (drawn->IsBoss) {
      monster->AuraEffect = corridor.BossEff;
      monster->AuraEffectScale = drawn->BossEffectScale;
      monster->scale = drawn->BossScale;
    }
    stage->Monsters.Add(monster);
  }
  // Written as a negation so that a NaN strength is refused along with zero, before the division
  // below.
  if (!(strength > 0)) throw ArithmeticError("the monsters of a corridor stage have no score");

  // Scores of 400 and 900 give a strength of 20 + 30 = 50. With a total stage score of 10000 the
  // delta is the root of 10000 / 2500, which is 2.
  const double delta =
      RoundHalfAway(std::sqrt(static_cast<double>(dungeon.TotalStageScore) / (strength * strength)), 2);
  // The deltas need the strength of the whole group, so they are set in a second pass, and before
  // the stage is initialized.
  for (const auto& monster : stage->Monsters) monster->AttackDelta = monster->HealthDelta = delta;
  stage->Initialize(state);
}

}  // namespace

void DungeonInfo::GenerateDungeon_CorridorDungeon(const Ref<BattleSnapShot>& battleStatus) {
  const MasterTable& tables = MasterTable::Instance();
  const auto corridor = RequireByID(tables.MasterCorridor, battleStatus->GetIntModID());
  const int floor = battleStatus->GetIntSubID();
  battleStatus->LimitSkillGroups.Clear();
  battleStatus->AddLimitSkillGroups(corridor->LimitSkillGroupList, corridor->LimitSkillCnts);

  // With five entries, floor 12 uses entry 2, while floor 14 uses entry 4, the last, and so ends
  // in a boss.
  const int placeInPattern = Remainder(floor, corridor->StagePattern.Count());
  isBossDungeon = placeInPattern == corridor->StagePattern.Count() - 1;
  const auto skillPool = RowsWhere(tables.MasterCorridorMonsterSkill, [floor](const MasterCorridorMonsterSkill& row) {
    return row.Enabled && row.Distance <= floor;
  });
  const auto groups = DrawGroups(*battleStatus, floor, corridor->StagePattern[placeInPattern], isBossDungeon);
  for (const MonsterGroup& group : groups) AddScaledStage(*this, battleStatus, *corridor, group, skillPool);
  Img = Effect = "star_027";
}
