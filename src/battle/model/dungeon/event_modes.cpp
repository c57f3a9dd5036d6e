// The abyss crack, invasions and event dungeons.

#include "battle/model/dungeon/generation.h"
#include "core/enum_util.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_invasion.h"
#include "data/master/master_outpost.h"
#include "data/master/monster_drop_info.h"

using namespace DungeonGeneration;

namespace {

// Remakes the template's rules, so that each has an id and the class of its type, and drops its stages.
Ref<MasterInvasion> BeginInvasion(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus) {
  // The exchange empties the dungeon's list before AddRules appends to it. Passing the list itself
  // would make AddRules grow the very list it is walking through.
  AddRules(dungeon, battleStatus, std::exchange(dungeon.ExtraComponents, {}));
  dungeon.Stages.Clear();
  dungeon.currentStage = -1;
  const auto invasion = RequireByID(MasterTable::Instance().MasterInvasion, battleStatus->EventID);
  // The override counts only when both of its lists are filled; otherwise the limits already in
  // the battle stay in force.
  if (!invasion->OverrideLimitSkillGroupList.Empty() && !invasion->OverrideLimitSkillCnts.Empty()) {
    battleStatus->LimitSkillGroups.Clear();
    battleStatus->AddLimitSkillGroups(invasion->OverrideLimitSkillGroupList, invasion->OverrideLimitSkillCnts);
  }
  return invasion;
}

// The monsters of each stage, with those that quests add in the places of others. The last stage is left alone.
StageList DrawLineUp(BattleSnapShot& state, const List<Ref<MasterDungeonEventStage>>& layouts) {
  StageList lineUp = layouts.Select(&MasterDungeonEventStage::Monsters);
  List<std::pair<int, int>> taken;
  for (const int questMonster : state.AdditionalMonsterListByQuest) {
    // The upper bound is exclusive, so with three stages this gives 0 or 1.
    const int stage = state.RandomRange(0, lineUp.Count() - 1);
    const int place = state.RandomRange(0, lineUp[stage].Count());
    // The index check covers a stage without monsters. A quest monster that lands on a place
    // already taken is dropped rather than drawn again, so fewer may appear than the quests list.
    if (!lineUp[stage].HasIndex(place) || taken.Contains({stage, place})) continue;
    taken.Add({stage, place});
    lineUp[stage][place] = questMonster;
  }
  return lineUp;
}

// A box whose chances add up to less than the draw stays shut.
void OpenRandomBox(MonsterDropInfo& entry, BattleSnapShot& state) {
  const double draw = state.RandomValue();
  double chanceSoFar = 0;
  for (const auto& prize : MasterTable::Instance().MasterRandomBox) {
    if (prize->BoxID != entry.RewardValue) continue;
    chanceSoFar += prize->Chance;
    // Chances of 0.2, 0.5 and 0.3 with a draw of 0.6: the running sum 0.2 is too small, 0.7
    // reaches the draw, so the second prize is taken. Table order therefore matters for which
    // prize a draw gives.
    if (draw > chanceSoFar) continue;
    entry.RewardType = prize->Reward->RewardType;
    entry.RewardValue = prize->Reward->RewardValue;
    entry.Extra = prize->Reward->Extra;
    return;
  }
}

// A drop applies to the monsters its row names, and an empty list matches none, unlike in the
// quest drops, where an empty list matches every monster. A random box is opened here, while the
// dungeon is generated, so each matching monster has a draw of its own.
void AddEventDrops(MonsterInfo& monster, BattleSnapShot& state, const MasterDungeonEventDungeon& row) {
  for (const auto& drop : row.DropInfos) {
    if (!drop->MonsterIDs.Contains(monster.MasterMonsterID)) continue;
    auto entry = New<MonsterDropInfo>();
    entry->RewardType = drop->RewardType;
    entry->RewardValue = drop->RewardValue;
    entry->Chance = drop->Chance;
    entry->DropCondition = ParseEnum<MonsterEvent>(drop->EventType);
    entry->MineHardCode = drop->Extra;
    // A row's Extra filters by regeneration; what falls is of no sub-kind but the event's own tokens.
    entry->Extra = entry->RewardType == "DungeonEventToken" ? row.EventID : -1;
    // This has to come after the lines above, because the prize replaces the type, value and Extra
    // they set. The chance and the condition remain those of the drop row.
    if (entry->RewardType == "RandomBox") OpenRandomBox(*entry, state);
    monster.DropInfos.Add(entry);
  }
}

// Draws even without a boss: replays count on it.
void ShareOutCardPieces(const List<Ref<MonsterInfo>>& bosses, BattleSnapShot& state,
                        const MasterDungeonEventDungeon& row) {
  const int masterCardID = state.PickRandom(row.RewardCardPiece);
  // The added one makes the maximum itself a possible result.
  const int total = state.RandomRange(row.RewardPieceMin, row.RewardPieceMax + 1);
  for (int i = 0; i < bosses.Count(); ++i) {
    // Seven pieces for three bosses are shared as 3, 2 and 2: each gets 7 / 3 = 2 and the
    // remainder of 1 goes to the first. Two pieces give 1, 1 and 0, and the boss with nothing gets
    // no entry. Without bosses the loop body is not reached, so nothing is divided by zero.
    const int share = total / bosses.Count() + (i < total % bosses.Count() ? 1 : 0);
    if (share <= 0) continue;
    auto entry = New<MonsterDropInfo>();
    entry->RewardType = "CardPiece";
    entry->RewardValue = share;
    entry->Extra = masterCardID;
    entry->DropCondition = MonsterEvent::Die;
    bosses[i]->DropInfos.Add(entry);
  }
}

}  // namespace

void DungeonInfo::GenerateDungeon_AbyssCrackDungeon(const Ref<BattleSnapShot>& battleStatus) {
  const auto row = RequireByID(MasterTable::Instance().MasterAbyssCrackDungeon, battleStatus->GetIntModID());
  for (const List<int>& layout : row->Stage) {
    const auto stage = AddStage(*this, battleStatus, layout, row->HthDelta, row->AtkDelta);
    if (row->Element == "Original") continue;
    // Drawn once for each stage, so its monsters share one element, a value from 0 to 2. A stage
    // of the "Original" kind has been skipped before this and makes no draw.
    const int element = row->Element == "Random" ? battleStatus->RandomRange(0, 3) : Util::GetAtb(row->Element);
    for (const auto& monster : stage->Monsters) {
      monster->Tier = 0;
      monster->atb = static_cast<CardAttribute>(element);
    }
  }
  SetBackground(*this, row->Image, row->Effect);
}

// The monsters come from the outpost dungeon named by the sub id, but their strength comes from
// the player's own last cleared one. The mod id is the difficulty here, an index into the ratios,
// with the default for difficulties past the end of the list.
void DungeonInfo::GenerateDungeon_InvasionNormalBattle(const Ref<BattleSnapShot>& battleStatus,
                                                       const Ref<UserInfo>& user) {
  constexpr double kDefaultRatio = 0.6;
  const MasterTable& tables = MasterTable::Instance();
  const auto invasion = BeginInvasion(*this, battleStatus);
  const int difficulty = battleStatus->GetIntModID();
  const List<double>& ratios = invasion->NormalDungeonDeltaRatioList;
  const double ratio = difficulty < ratios.Count() ? ratios[difficulty] : kDefaultRatio;

  // The stage divides by the comfort ratio once more; the invasions are tuned to that.
  const auto progress = LastClearedDungeon(user);
  // With a ratio of 0.6, a progress delta of 50 and a comfort ratio of 2 this is 15, and the stage
  // makes 7.5 of it.
  const double health = ratio * progress->HealthDelta / battleStatus->ComfortRatio;
  const double attack = ratio * progress->AttackDelta / battleStatus->ComfortRatio;
  const Ref<MasterOutpostDungeon> invaded = tables.MasterOutpostDungeon[battleStatus->GetIntSubID()];
  for (const List<int>& layout : invaded->Stage) AddStage(*this, battleStatus, layout, health, attack);

  const Ref<MasterOutpost> outpost = tables.MasterOutpost[invaded->OutpostID];
  SetBackground(*this, outpost->Img, outpost->Effect);
  isBossDungeon = false;
}

void DungeonInfo::GenerateDungeon_InvasionBossBattle(const Ref<BattleSnapShot>& battleStatus) {
  const auto invasion = BeginInvasion(*this, battleStatus);
  // Must follow BeginInvasion, which takes every rule then in the dungeon for a template and
  // remakes it.
  AddScorer(*this, battleStatus);
  const auto stage = AddStage(*this, battleStatus, {invasion->BossID}, invasion->BossHthDelta, invasion->BossAtkDelta);
  MonsterInfo& boss = *stage->Monsters.First();
  boss.RaidBoss = true;
  AddSkills(boss, invasion->BossAdditionalSkills);
  SetBackground(*this, invasion->BossMapImage, invasion->BossMapEffect);
  isBossDungeon = true;
}

// The line-up is drawn before any stage is built, and the stages must be filled before the quest
// drops and card pieces are handed out, as both are attached to existing monsters.
void DungeonInfo::GenerateDungeon_DungeonEventDungeon(const Ref<BattleSnapShot>& battleStatus,
                                                      const Ref<MasterDungeonEventDungeon>& row,
                                                      const Ref<UserInfo>& user) {
  const auto layouts = row->Stages.Select([](int id) { return MasterTable::Instance().MasterDungeonEventStage[id]; });
  const StageList lineUp = DrawLineUp(*battleStatus, layouts);
  const auto progress = LastClearedDungeon(user);
  const double comfort = battleStatus->ComfortRatio;

  Stages.Clear();
  List<Ref<MonsterInfo>> bosses;
  for (int i = 0; i < layouts.Count(); ++i) {
    const MasterDungeonEventStage& layout = *layouts[i];
    // AddMonster is called directly here, so the comfort ratio is applied in this line. A fixed
    // part of 2, a ratio of 0.5 and a progress delta of 10 give 7, and a comfort ratio of 2 makes
    // it 3.5.
    const double health = (layout.HealthDeltaFixed + layout.HealthDeltaRatio * progress->HealthDelta) / comfort;
    const double attack = (layout.AttackDeltaFixed + layout.AttackDeltaRatio * progress->AttackDelta) / comfort;
    const Ref<StageInfo> stage = AddEmptyStage(*this);
    for (int place = 0; place < lineUp[i].Count(); ++place) {
      const auto monster = stage->AddMonster(battleStatus, lineUp[i][place], health, attack);
      monster->LookRight = layout.MonsterLookDirection[place];
      AddEventDrops(*monster, *battleStatus, *row);
      // Compares the final line-up, so a boss whose place went to a quest monster gets no card
      // pieces.
      if (lineUp[i][place] == row->BossID) bosses.Add(monster);
    }
  }
  // The two -1 values say that the battle has no chapter and no monster dungeon. Quest drops tied
  // to either are refused anyway, because the game mode differs.
  GenerateDropInfo(user, "DungeonEventDungeon", row->ID, row->Stamina, -1, -1);
  if (!row->RewardCardPiece.Empty()) ShareOutCardPieces(bosses, *battleStatus, *row);
  SetBackground(*this, row->Img, row->Effect);
  currentStage = -1;
}
