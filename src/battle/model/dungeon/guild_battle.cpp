/*
 * Generates the guild battles: one stage against a tile's monsters, or the stages of a PvP battle.
 * The mod id names the tile, whose stage types limit the layouts, and one of those is drawn at
 * random. Tile battles take their deltas from the battle state, while PvP uses 1.0 for both.
 */
#include "battle/model/dungeon/generation.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"

using namespace DungeonGeneration;

namespace {

Ref<MasterGuildBattleTile> TileOf(const BattleSnapShot& state) {
  return RequireByID(MasterTable::Instance().MasterGuildBattleTile, state.GetIntModID());
}

void GenerateTileBattle(DungeonInfo& dungeon, const Ref<BattleSnapShot>& battleStatus, bool hardStage) {
  BattleUser& player = *battleStatus->User;
  // Rounded down: a ratio of 0.5 with a maximum of 5 gives 2 chances at the start.
  player.StartSwapChance = FloorToInt(MasterTable::Const()->GBStartSwapChanceRatio * player.MaxSwapChance);
  const auto layout = DungeonInfo::GetGuildBattleStageData(battleStatus, hardStage);
  AddStage(dungeon, battleStatus, layout->Monsters, battleStatus->DungeonHthDelta, battleStatus->DungeonAtkDelta);
  const auto tile = TileOf(*battleStatus);
  SetBackground(dungeon, tile->BattleBG, tile->BattleEff);
}

}  // namespace

Ref<MasterGuildBattleStage> DungeonInfo::GetGuildBattleStageData(const Ref<BattleSnapShot>& battleStatus,
                                                                 bool hardStage) {
  const auto tile = TileOf(*battleStatus);
  return battleStatus->PickRandom(
      RowsWhere(MasterTable::Instance().MasterGuildBattleStages, [&](const MasterGuildBattleStage& row) {
        // Hard layouts serve the boss battle and the boss kind of PvP. The middle boss shares the
        // generator of normal battles and so gets a layout that is not hard.
        return tile->StageTypeIDs.Contains(row.TypeID) && row.IsHardStage == hardStage;
      }));
}

void DungeonInfo::GenerateDungeon_GuildBattleNormalBattle(const Ref<BattleSnapShot>& battleStatus) {
  GenerateTileBattle(*this, battleStatus, false);
}

void DungeonInfo::GenerateDungeon_GuildBattleBossBattle(const Ref<BattleSnapShot>& battleStatus) {
  GenerateTileBattle(*this, battleStatus, true);
}

void DungeonInfo::GenerateDungeon_GuildBattlePvP(const Ref<BattleSnapShot>& battleStatus) {
  // The mode name tells the two PvP kinds apart, as both are sent to this method.
  const auto layout = GetGuildBattleStageData(battleStatus, Text::Contains(battleStatus->Mod, "Boss"));
  // The same stage twice; it becomes two when the engine clones the starting state.
  Stages.Add(AddStage(*this, battleStatus, layout->Monsters, 1.0, 1.0));
  AddEmptyStage(*this);
}
