/*
 * Starts and settles battles against a boss whose remaining health is kept on the player's record.
 * The start call checks level and deck, charges stamina and passes the remaining health into the
 * battle plan; the end call measures the damage from the battle's origin and end states, stores
 * what is left and pays gold. Both call OpenRedDragonWeek before they read that health or the
 * week's gold.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_red_dragon.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/red_dragon_week.h"
#include "server/calls/wallet.h"

// The red dragon keeps its wounds from battle to battle. Each battle pays gold for the share of the level's health
// that it took, within the week's limit; a dragon brought down comes back a level higher, whole.

namespace {

constexpr const char* kMode = "RedDragon";
constexpr int kBossMonster = 441;

Ref<GameMaster> MakeDragonEngine(const Dict& seed) {
  return New<GameMaster>(GameMaster::GenerateRedDragonBattleStatus(Util::RecordFrom<BattleSeed>(seed)));
}

// Gives 0 when the boss has no master row; the start call refuses such a level, which keeps the
// end call from dividing by zero.
int64_t FullHealth(const MasterRedDragon& level) {
  const Ref<MasterMonster> boss = MasterTable::Instance().MasterMonster.GetOr(kBossMonster);
  return boss ? static_cast<int64_t>(level.HealthDelta * boss->HPPerLevel) : 0;
}

}  // namespace

CLOUD_FUNCTION(RedDragonStart) {
  const Ref<UserInfo> user = call.user();
  call.Require(user->CheckOpen(kMode), "CONTENT_LOCKED");
  const Ref<MasterRedDragon> level = MasterTable::Instance().MasterRedDragon.GetOr(user->RedDragonID);
  call.Require(level && level->Enabled && FullHealth(*level) > 0, "DUNGEON_LOCKED");
  const int deck = call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  const Ref<ConstValue> values = MasterTable::Const();
  call.Require(user->GetUsingMonsterCardCount(deck) >= values->RedDragonMonsterCount, "NEED_MONSTER_CARDS");
  call.Require(user->GetUsingDevilCardCount(deck) >= values->RedDragonDevilCount, "NEED_DEVIL_CARDS");
  OpenRedDragonWeek(call);

  BattlePlan plan{
      .mod = kMode, .modID = level->ID, .deckIndex = deck, .makeEngine = MakeDragonEngine, .readsDeckOnly = true};
  // A negative RedDragonHP means an unhurt dragon, so its health follows the master data until the
  // first wound is stored.
  const int64_t health = user->RedDragonHP < 0 ? FullHealth(*level) : user->RedDragonHP;
  plan.SetBoss(kBossMonster, level->HealthDelta, level->AttackDelta, health);
  Charge(call, "Stamina", level->Stamina);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// Every battle ends as a win: the dragon's wounds are what counts. The replay says how deep they are.
CLOUD_FUNCTION(RedDragonEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode, MakeDragonEngine, ClaimedWin::NotChecked);
  const Ref<UserInfo> user = call.user();
  OpenRedDragonWeek(call);
  const Ref<MasterRedDragon> level = MasterTable::Instance().MasterRedDragon[battle.started.ModID()];
  const int64_t full = FullHealth(*level);
  const int64_t before = user->RedDragonHP < 0 ? full : user->RedDragonHP;
  GameMaster replay(battle.origin);
  replay.battleStatus = battle.end;
  // Overkill counts for nothing: 500 dealt to a dragon with 300 left is 300 damage, leaves 0 and
  // kills it.
  const int64_t damage = std::clamp<int64_t>(replay.GetTotalDamage(), 0, before);
  const int64_t left = before - damage;
  const bool killed = left <= 0;
  if (killed) {
    // Without a row for the next ID, the dragon returns at the same level.
    user->RedDragonID = MasterTable::Instance().MasterRedDragon.GetOr(level->ID + 1) ? level->ID + 1 : level->ID;
    user->RedDragonHP = -1;
  } else {
    user->RedDragonHP = left;
  }

  AddUserExp(*user, level->Stamina);
  // The share is of full health, not of what was left, and needs the double division: 250 of 1000
  // with a TotalGold of 500 earns 125, where integers would give 0.
  const int earned = static_cast<int>(static_cast<double>(damage) / static_cast<double>(full) * level->TotalGold);
  const int room = std::max(MasterTable::Const()->RedDragonWeekLimitGold - user->TakenRedDragonWeekGold, 0);
  // With 125 earned and room for 50, 50 is paid; the rest is lost, as the wound stays.
  const int gold = std::min(earned, room);
  List<Value> rewards;
  if (gold > 0) {
    user->TakenRedDragonWeekGold += gold;
    rewards.Add(Grant(call, GeneralReward("Gold", gold), "BasicReward"));
  }
  call.reply.Set("Damage", damage);
  call.reply.Set("RedDragonKilled", killed);
  if (!rewards.Empty()) call.reply.Set("Rewards", rewards);  // a battle that earned nothing has no list to show
}
