#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_drop.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_mine.h"
#include "data/master/mine_rules.h"
#include "data/player/battle_setting.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/free_skips.h"
#include "server/calls/mode_battle.h"
#include "server/calls/wallet.h"

// A mine is a stone that grows back stronger each time it is broken, among the monsters that it calls in, while the
// mine's gas wears the player down. Each layer broken drops its reward; the best number of layers in one battle is the
// mine's record. Entries of a day cost more stamina one after another, one count for all the mines.
//
// The server draws every layer's reward into the seed, so the replay's taken items are what the battle pays, whether
// it was won or given up.

namespace {

constexpr const char* kMode = "Mine";

Ref<MasterMine> OpenMine(CloudCall& call, std::string_view parameter) {
  const Ref<MasterMine> mine = call.RowOf(MasterTable::Instance().MasterMine, parameter);
  call.Require(call.user()->CheckOpen(kMode), "CONTENT_LOCKED");
  call.Require(MineRules::OpenOn(*mine, call.now), "MINE_CLOSED_TODAY");
  call.Require(!MineRules::Layers(mine->ID).Empty(), "DUNGEON_LOCKED");
  return mine;
}

// Counts `entries` more entries of today, after charging their stamina.
void Enter(CloudCall& call, const MasterMine& mine, int entries) {
  const Ref<UserInfo> user = call.user();
  const int entered = MineRules::TodayEnterCount(*user, call.now);
  Charge(call, "Stamina", MineRules::EnterStamina(mine, entered, entries));
  user->LastWeeklyDungeonPlayed = call.now;
  user->LastWeeklyDungeonPlayedCount = entered + entries;
  AddUserExp(*user, MineRules::EnterStamina(mine, entered, entries));
}

// A layer's reward: a draw between its bounds, raised by today's bonus and rounded up.
int DrawReward(const MasterMineStage& layer, double bonus) {
  const int low = std::min(layer.RewardMin, layer.RewardMax);
  const int high = std::max(layer.RewardMin, layer.RewardMax);
  const int drawn = low + Secrets::RandomBelow(high - low + 1);
  return CeilToInt(drawn * bonus);
}

void SetRecord(UserInfo& user, int mineID, int record) {
  while (user.MineRecord.Count() <= mineID) user.MineRecord.Add(0);
  user.MineRecord[mineID] = std::max(user.MineRecord[mineID], record);
}

// Gold for every reward taken, and the rewards themselves.
List<Value> PayTaken(CloudCall& call, const List<Ref<GeneralReward>>& taken) {
  List<Value> rewards = Grant(call, taken, "MineReward");
  const int gold = MasterTable::Const()->MineGoldPerDrop * taken.Count();
  if (gold > 0) rewards.Add(Grant(call, GeneralReward("Gold", gold), "BasicReward"));
  return rewards;
}

}  // namespace

CLOUD_FUNCTION(MineStart) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterMine> mine = OpenMine(call, "MineID");
  const List<Ref<MasterMineStage>> layers = MineRules::Layers(mine->ID);
  BattlePlan plan{.mod = kMode,
                  .modID = mine->ID,
                  .deckIndex = call.params.Index("BattleSettingIndex", user->BattleSetting.Count())};
  const double bonus = MineRules::TodayBonus(*mine, call.now);
  const List<int> rewards = layers.Select([&](const Ref<MasterMineStage>& layer) { return DrawReward(*layer, bonus); });
  plan.battleInfo.Set("DungeonInfo", Dict{{"Stages", List<Value>{MineRules::BattleStage(*mine, rewards)}}});
  if (call.params.Has("FriendInfoID")) plan.seedFields.Set("AdditionalCards", List<Value>{BorrowFriendCard(call)});
  Enter(call, *mine, 1);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// Won or given up, the battle pays what the player picked up: the replay says what that was.
CLOUD_FUNCTION(MineEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode);
  const Ref<UserInfo> user = call.user();
  const int mineID = battle.started.ModID();
  List<Ref<GeneralReward>> taken;
  for (const Ref<DroppedItem>& item : battle.end->takenItems) {
    if (!item->IsQuestItem && item->Reward) taken.Add(item->Reward);
  }
  const int before = MineRules::Record(*user, mineID);
  SetRecord(*user, mineID, taken.Count());
  if (const List<Value> paid = PayTaken(call, taken); !paid.Empty()) call.reply.Set("Rewards", paid);
  call.reply.Set("TakenCount", taken.Count());
  call.reply.Set("BestRecord", before);
  call.reply.Set("MineRecord", user->MineRecord);
}

// A mine held to its skip record is cleared without its battle: each entry costs its stamina and a skip ticket or a
// free skip, and pays the layers of the record with fresh draws.
CLOUD_FUNCTION(MineSkip) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterMine> mine = OpenMine(call, "DungeonID");
  call.params.Index("BattleSettingIndex", user->BattleSetting.Count());
  const int count = call.params.Int("SkipCount");
  if (count < 1 || count > MasterTable::Const()->MaxSkipCountOnce) {
    Parameters::Refuse("SkipCount", "a count from 1 to MaxSkipCountOnce");
  }
  call.Require(user->CheckOpen("DungeonSkip"), "CONTENT_LOCKED");
  const int record = MineRules::Record(*user, mine->ID);
  call.Require(record >= std::max(MasterTable::Const()->MineSkipRecord, 1), "NEED_MINE_RECORD");

  const int freeSkips = std::min(user->GetRemainFreeSkipCount(), count);
  Enter(call, *mine, count);
  PaySkips(call, *user, count, freeSkips);

  const double bonus = MineRules::TodayBonus(*mine, call.now);
  const List<Ref<MasterMineStage>> layers = MineRules::Layers(mine->ID).Take(record);
  List<Ref<GeneralReward>> taken;
  for (int entry = 0; entry < count; ++entry) {
    for (const Ref<MasterMineStage>& layer : layers) {
      taken.Add(New<GeneralReward>(layer->RewardType, DrawReward(*layer, bonus)));
    }
  }
  call.reply.Set("Rewards", PayTaken(call, taken));
  call.reply.Set("TakenCount", taken.Count());
}
