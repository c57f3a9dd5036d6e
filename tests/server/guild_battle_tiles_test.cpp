// A guild battle's tile battles as the store deals them: the stage a tile draws, its monsters, and a deck refused.
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/stage_info.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "core/rooms/room_states.h"
#include "data/master/master_guild_battle.h"
#include "data/player/guild_battle_rules.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_battles.h"
#include "server/calls/guild_store.h"
#include "server/guild_battle_fixture.h"
#include "server/http/web_messages.h"

namespace {

TEST_F(GuildBattleTest, ATilesBattleFightsTheOneStageItDrawsWithNumberedMonstersAtTheTilesStrength) {
  MasterTable& tables = MasterTable::Instance();
  const auto kind = New<MasterGuildBattleTile>();
  kind->StageTypeIDs = {0};
  tables.MasterGuildBattleTile = {kind};
  const auto stage = [](List<int> monsters, bool hard) {
    const auto row = New<MasterGuildBattleStage>();
    row->Monsters = std::move(monsters);
    row->IsHardStage = hard;
    return row;
  };
  tables.MasterGuildBattleStages = {stage({0, 0, 0}, false), stage({0}, true)};
  const auto tile = New<Tile>();
  tile->HthDelta = 3;
  tile->AtkDelta = 2;
  tile->BossHthDelta = 40;
  tile->BossAtkDelta = 5;
  for (const auto& [type, count, health] : {std::tuple{"NormalBattle", 3, 3.0}, {"BossBattle", 1, 40.0}}) {
    SCOPED_TRACE(type);
    tile->type = type;
    const Value dealt = service->RunForPlayer(
        master, [&](CloudCall& call) { return Value(GuildBattleWeek::DealTileBattle(call, 0, *tile, {})); });
    // As the game reads it from the room.
    const auto seed = Util::RecordFrom<TileBattleSeed>(BackendProtocol::Read(BackendProtocol::Write(dealt)));
    const Ref<BattleSnapShot> battle = GameMaster::GenerateBattleStatus(seed);
    ASSERT_EQ(battle->DungeonInfo->Stages.Count(), 1) << "the drawn stage is the battle's only one";
    const List<Ref<MonsterInfo>>& monsters = battle->DungeonInfo->Stages[0]->Monsters;
    ASSERT_EQ(monsters.Count(), count);
    EXPECT_EQ(monsters.Select([](const Ref<MonsterInfo>& one) { return one->ID; }).Distinct().Count(), count)
        << "each monster has an id of its own, which the battle screen knows it by";
    for (const Ref<MonsterInfo>& monster : monsters) {
      EXPECT_DOUBLE_EQ(monster->HealthDelta * battle->ComfortRatio, health);
      EXPECT_GT(monster->CurrentHP, 0);
    }
  }
}

// The tile's panel names the stage by the tile's seed; the battle dealt for it fights that very stage.
TEST_F(GuildBattleTest, ATilesBattleFightsTheStageItsPanelShows) {
  MasterTable& tables = MasterTable::Instance();
  const auto kind = New<MasterGuildBattleTile>();
  kind->StageTypeIDs = {0};
  tables.MasterGuildBattleTile = {kind};
  tables.MasterGuildBattleStages.Clear();
  for (int monsters = 1; monsters <= 4; ++monsters) {  // each stage told by its number of monsters
    const auto row = New<MasterGuildBattleStage>();
    for (int i = 0; i < monsters; ++i) row->Monsters.Add(0);
    tables.MasterGuildBattleStages.Add(row);
  }
  const auto tile = New<Tile>();
  tile->type = "NormalBattle";
  tile->HthDelta = 1;
  tile->AtkDelta = 1;
  List<int> shown;
  for (int seed = 1; seed <= 30; ++seed) {
    tile->Seed = seed * 7919;
    const Ref<MasterGuildBattleStage> panel = GuildBattleRules::StageOf(*tile);
    ASSERT_TRUE(panel);
    const Value dealt = service->RunForPlayer(
        master, [&](CloudCall& call) { return Value(GuildBattleWeek::DealTileBattle(call, 0, *tile, {})); });
    const auto battleSeed = Util::RecordFrom<TileBattleSeed>(BackendProtocol::Read(BackendProtocol::Write(dealt)));
    const Ref<BattleSnapShot> battle = GameMaster::GenerateBattleStatus(battleSeed);
    EXPECT_EQ(battle->DungeonInfo->Stages[0]->Monsters.Count(), panel->Monsters.Count()) << "tile seed " << tile->Seed;
    shown.Add(panel->Monsters.Count());
  }
  EXPECT_GE(shown.Distinct().Count(), 3) << "the seeds draw different stages";
}

// A deck that a battle does not take is refused with its reason when a member registers it, and so is every tile battle
// that the store is asked to deal for it, which the room tells the player at the attack; mended, it is dealt again.
TEST_F(GuildBattleTest, ADeckThatABattleDoesNotTakeIsRefusedWithItsReasonWhenRegisteredAndWhenDealt) {
  ASSERT_EQ(Request(lanterns), "");
  MasterTable& tables = MasterTable::Instance();
  const auto kind = New<MasterGuildBattleTile>();
  kind->StageTypeIDs = {0};
  tables.MasterGuildBattleTile = {kind};
  const auto stage = New<MasterGuildBattleStage>();
  stage->Monsters = {0};
  tables.MasterGuildBattleStages = {stage};
  const auto tile = New<Tile>();
  tile->type = "NormalBattle";
  const auto deal = [&] {
    try {
      service->RunForPlayer(
          master, [&](CloudCall& call) { return Value(GuildBattleWeek::DealTileBattle(call, 0, *tile, {})); });
      return std::string();
    } catch (const Refusal& refused) {
      return std::string(refused.what());
    }
  };
  const auto firstSlot = [&](std::optional<int> card) {
    return service
        ->RunForPlayer(master,
                       [&](CloudCall& call) {
                         List<int>& cards = call.user()->BattleSetting[0]->CardList;
                         if (card) cards[0] = *card;
                         return Value(cards[0]);
                       })
        .To<int>();
  };
  const auto use = [&](int index) { return Call("UseBattleSetting", {{"BattleSettingIdx", index}}).error; };

  EXPECT_EQ(use(0), "");
  EXPECT_EQ(deal(), "");
  const int held = firstSlot(std::nullopt);
  firstSlot(987'654);  // a hero the member does not have
  EXPECT_EQ(use(0), "INVALID_DECK_CARD");
  EXPECT_EQ(deal(), "INVALID_DECK_CARD");
  EXPECT_EQ(use(99), "INVALID_DECK");
  firstSlot(held);
  EXPECT_EQ(use(0), "");
  EXPECT_EQ(deal(), "");
}

}  // namespace
