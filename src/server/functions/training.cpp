#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/master/master_outpost.h"
#include "data/master/master_training_dungeon.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"

// The lessons on a chapter's road. Each is played with the fixed deck of its row; the server deals the seed, so that
// it can replay the log, and pays a lesson's first clear once, however often it is won.

namespace {

constexpr const char* kMode = "TrainingDungeon";
constexpr const char* kChapterMode = "Outpost";

Ref<GameMaster> MakeTrainingEngine(const Dict& seed) {
  return New<GameMaster>(GameMaster::GenerateTrainingDungeonBattleStatus(Util::RecordFrom<BattleSeed>(seed)));
}

// The first lesson of a chapter is open from the start; any other once the chapter's dungeon before it is cleared.
bool IsOpen(const UserInfo& user, const MasterTrainingDungeon& lesson) {
  if (lesson.DungeonOrder == 0) return true;
  const Ref<MasterOutpost> chapter = MasterTable::Instance().MasterOutpost.GetOr(lesson.OutpostID);
  if (!chapter) return false;
  const int before = chapter->Dungeons.GetOr(lesson.DungeonOrder - 1, -1);
  return before == -1 || user.GetModClearRecord(kChapterMode, before) >= 0;
}

void SetRecord(List<int>& records, int id, int value, int blank) {
  while (records.Count() <= id) records.Add(blank);
  records[id] = value;
}

}  // namespace

CLOUD_FUNCTION(TrainingDungeonStart) {
  const Ref<MasterTrainingDungeon> lesson = call.RowOf(MasterTable::Instance().MasterTrainingDungeon, "DungeonID");
  call.Require(IsOpen(*call.user(), *lesson), "DUNGEON_LOCKED");
  // The deck is the lesson's own; the player's first one only fills the seed's record.
  BattlePlan plan{.mod = kMode, .modID = lesson->ID, .deckIndex = 0, .makeEngine = MakeTrainingEngine};
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// A win that is the lesson's first clear records it and pays the first-clear rewards; any other end pays nothing.
CLOUD_FUNCTION(TrainingDungeonEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode, MakeTrainingEngine);
  const Ref<UserInfo> user = call.user();
  const Ref<MasterTrainingDungeon> lesson = MasterTable::Instance().MasterTrainingDungeon[battle.started.ModID()];
  const bool firstClear = battle.won && user->GetModClearRecord(kMode, lesson->ID) < 0;
  List<Value> rewards;
  if (firstClear) {
    SetRecord(*user->ModClearRecord->GetRecord(kMode), lesson->ID, battle.end->turn, -1);
    rewards =
        Grant(call, lesson->FirstClearRewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); }),
              "FirstClearReward");
  }
  call.reply.Set("FirstClear", firstClear);
  if (!rewards.Empty()) call.reply.Set("Rewards", rewards);
}
