// Story and training dungeons and the skin preview: battles that need no server.

#include "battle/engine/in_game_popup_box.h"
#include "battle/model/dungeon/generation.h"
#include "core/util.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_training_dungeon.h"

using namespace DungeonGeneration;

namespace {

// Sets the id and deltas but no stats. The callers add it to a stage and then initialize that
// stage.
Ref<MonsterInfo> PlannedMonster(int masterMonsterID, double healthDelta, double attackDelta) {
  auto monster = New<MonsterInfo>();
  monster->MasterMonsterID = masterMonsterID;
  monster->HealthDelta = healthDelta;
  monster->AttackDelta = attackDelta;
  return monster;
}

// A layout entry overrides the stats for which it has a positive value.
template <class Entry>
void ApplyFixedStats(MonsterInfo& monster, const Entry& entry) {
  // Zero means "not fixed" throughout, so a layout cannot use these fields to set a stat to 0.
  if (entry.TurnToAtk > 0) monster.TurnToAtk = entry.TurnToAtk;
  if (entry.CurTurnToAtk > 0) monster.currentTurnToAtk = entry.CurTurnToAtk;
  // All three are set together so that the monster starts at full health.
  if (entry.HP > 0) monster.CurrentHP = monster.health = monster.originalHealth = entry.HP;
  if (entry.Attack > 0) monster.attack = monster.originalAttack = entry.Attack;
  if (entry.Defence > 0) monster.defence = monster.originalDefence = entry.Defence;
  if (entry.Scale > 0) monster.scale = entry.Scale;
  if (!entry.Element.empty()) monster.atb = static_cast<CardAttribute>(Util::GetAtb(entry.Element));
}

void AddDrawnStoryStage(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus,
                        const MasterStoryDungeonDungeon& story, int index) {
  const auto layoutsFor = [&story](int forceStage) {
    return RowsWhere(MasterTable::Instance().MasterStoryDungeonStage, [&](const MasterStoryDungeonStage& row) {
      return row.DungeonDungeonID == story.ID && row.ForceStage == forceStage;
    });
  };
  // Layouts reserved for exactly this stage index take precedence; the general ones, marked -1,
  // are drawn from when there are none.
  const auto reserved = layoutsFor(index);
  const auto layout = battleStatus->PickRandom(reserved.Empty() ? layoutsFor(-1) : reserved);
  // The growth is linear in the index. A delta of 10 with a stage growth of 0.2 gives 10 * 1.6 =
  // 16 at index 3, and a comfort ratio of 2 makes it 8. The first stage, index 0, has no growth.
  const double health = layout->HealthDelta * (1 + story.StageHealthDelta * index) / battleStatus->ComfortRatio;
  const double attack = layout->AttackDelta * (1 + story.StageAttackDelta * index) / battleStatus->ComfortRatio;
  const Ref<StageInfo> stage = AddEmptyStage(dungeon);
  for (const int id : layout->Monsters) {
    stage->AddMonster(battleStatus, id, health, attack)->skill.AddRange(story.GlobalMonsterSkills);
  }
}

void AddFixedStoryStage(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus,
                        const List<Ref<StoryDungeonMonsterInfo>>& layout) {
  const Ref<StageInfo> stage = AddEmptyStage(dungeon);
  for (const auto& entry : layout)
    stage->Monsters.Add(PlannedMonster(entry->ID, entry->HealthDelta, entry->AttackDelta));
  stage->Initialize(battleStatus);
  // Comes after Initialize so that the fixed stats have the last word. Entries and monsters are
  // paired by index, so the stage must keep the order in which they were added.
  for (int i = 0; i < layout.Count(); ++i) ApplyFixedStats(*stage->Monsters[i], *layout[i]);
}

void AddTrainingStage(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus,
                      const TrainingDungeonStageInfo& layout) {
  const Ref<StageInfo> stage = AddEmptyStage(dungeon);
  for (const auto& entry : layout.Monsters) {
    // Zero is a value of its own here, and only a negative delta falls back to that of the stage,
    // unlike the fixed stats, where zero leaves the stat alone.
    stage->Monsters.Add(PlannedMonster(entry->ID, entry->HealthDelta >= 0 ? entry->HealthDelta : layout.HealthDelta,
                                       entry->AttackDelta >= 0 ? entry->AttackDelta : layout.AttackDelta));
  }
  stage->Initialize(battleStatus);
  for (int i = 0; i < layout.Monsters.Count(); ++i) {
    MonsterInfo& monster = *stage->Monsters[i];
    const TrainingDungeonMonsterInfo& entry = *layout.Monsters[i];
    ApplyFixedStats(monster, entry);
    // Follows ApplyFixedStats, which sets the current health to the full amount: an HP of 500 and
    // a CurHP of 200 start the monster at 200 of 500.
    if (entry.CurHP > 0) monster.CurrentHP = entry.CurHP;
    // Replaces the monster's skills instead of adding to them; an empty list keeps them.
    if (!entry.Skill.Empty()) monster.skill = entry.Skill;
  }
}

// Each page takes the next id of the battle, so the order in which pages are made decides their
// ids.
Ref<InGamePopupBox> MakeStoryPage(const Ref<BattleSnapShot>& battleStatus, const std::string& textKey) {
  auto box = New<IGPB_Story>();
  box->ID = battleStatus->GetNextID();
  box->data = New<StoryPopupData>();
  box->data->Story = textKey;
  return box;
}

}  // namespace

// A row with monsters of its own describes every stage in full, and StageCount is then not read. A
// row without them has its stages drawn. An end story is attached to the last stage, so such a row
// needs at least one stage. The rules are added to those already in the dungeon.
void DungeonInfo::GenerateDungeon_StoryDungeon(const Ref<BattleSnapShot>& battleStatus,
                                               const Ref<MasterStoryDungeonDungeon>& row) {
  Stages.Clear();
  if (row->Monsters.Empty()) {
    for (int i = 0; i < row->StageCount; ++i) AddDrawnStoryStage(*this, battleStatus, *row, i);
  } else {
    for (const auto& layout : row->Monsters) AddFixedStoryStage(*this, battleStatus, layout);
  }
  if (!Util::IsNullOrEmptyOrNone(row->StartStory)) StartPopupBox.Add(MakeStoryPage(battleStatus, row->StartStory));
  if (!Util::IsNullOrEmptyOrNone(row->EndStory))
    Stages.Last()->EndPopupBox.Add(MakeStoryPage(battleStatus, row->EndStory));
  AddRules(*this, battleStatus, row->ExtraComponents);
  SetBackground(*this, row->Img, row->Effect);
  currentStage = -1;
}

// Nothing is drawn here: each layout of the row becomes one stage, in the row's order. Only the
// stages are cleared, so rules already in the dungeon stay beside the row's own.
void DungeonInfo::GenerateDungeon_TrainingDungeon(const Ref<BattleSnapShot>& battleStatus,
                                                  const Ref<MasterTrainingDungeon>& row) {
  Stages.Clear();
  for (const auto& layout : row->Stages) AddTrainingStage(*this, battleStatus, *layout);
  AddRules(*this, battleStatus, row->ExtraComponents);
  isBossDungeon = false;
  SetBackground(*this, row->Img, row->Effect);
  currentStage = -1;
}

void DungeonInfo::GenerateDungeon_SkinPreview(const Ref<BattleSnapShot>& battleStatus) {
  constexpr int kPracticeDummy = 678;
  constexpr double kEndlessHealth = 9999999.0;
  const double comfort = battleStatus->ComfortRatio;
  Stages.Clear();
  // AddMonster is called directly, so both deltas are divided by the comfort ratio here, as in the
  // drawn story stages. The result is a single stage with one monster of very large health.
  AddEmptyStage(*this)->AddMonster(battleStatus, kPracticeDummy, kEndlessHealth / comfort, 1.0 / comfort);
  Img = Effect = "nature_003_attic";
  currentStage = -1;
}
