/*
 * Works out a mine's opening, bonus, entry price and battle from the master tables and the
 * player's record. The caller passes the time in, so the opening, the bonus and the day's entry
 * count agree when they get the same `now`. TodayEnterCount gives the number that EnterStamina
 * takes as `entered`, and Layers fixes the order in which BattleStage pairs reward amounts with
 * layers.
 */
#include "data/master/mine_rules.h"

#include "battle/rules/monsters/monster_drop.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/master_mine.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"

namespace MineRules {

bool OpenOn(const MasterMine& mine, DateTime now) {
  if (!mine.Enabled) return false;
  if (mine.AlwaysOpen || IsTodays(mine, now)) return true;
  return RulesHost::Get().GetCurrEvent().Any([&](const Ref<EnchantEvent>& event) {
    return event->Atb == "Mine" && event->Action == "OpenAllDungeon" && event->EndDate > now;
  });
}

bool IsTodays(const MasterMine& mine, DateTime now) { return mine.DayOfWeekList.Contains(now.DayOfWeek()); }

double TodayBonus(const MasterMine& mine, DateTime now) {
  // A mine that opens by its weekday alone gets 1, since the ratio also asks for AlwaysOpen.
  return IsTodays(mine, now) && mine.AlwaysOpen ? MasterTable::Const()->TodayMineBonusRatio : 1;
}

int TodayEnterCount(const UserInfo& user, DateTime now) {
  // The stored count belongs to the date of the last entry, so a count from yesterday reads as 0
  // without having been reset.
  return user.LastWeeklyDungeonPlayed.Date() == now.Date() ? user.LastWeeklyDungeonPlayedCount : 0;
}

int EnterStamina(const MasterMine& mine, int entered) {
  const List<int>& prices = mine.StaminaList;
  // Past the end of the list the last price repeats: with {5, 10, 20}, the first entry costs 5 and
  // the eighth 20. An empty list makes entry free.
  return prices.Empty() ? 0 : prices[std::clamp(entered, 0, prices.Count() - 1)];
}

int EnterStamina(const MasterMine& mine, int entered, int count) {
  int sum = 0;
  // With {5, 10, 20}, 3 entries after 1 cost 10 + 20 + 20 = 50.
  for (int index = 0; index < count; ++index) sum += EnterStamina(mine, entered + index);
  return sum;
}

int Record(const UserInfo& user, int mineID) {
  return mineID >= 0 && mineID < user.MineRecord.Count() ? user.MineRecord[mineID] : 0;
}

List<Ref<MasterMineStage>> Layers(int mineID) {
  List<Ref<MasterMineStage>> layers = MasterTable::Instance().MasterMineStage.Where(
      [&](const auto& row) { return row && row->MasterMineID == mineID; });
  layers.SortBy(&MasterMineStage::RegenCount);
  return layers;
}

Dict BattleStage(const MasterMine& mine, const List<int>& rewards) {
  const List<Ref<MasterMineStage>> layers = Layers(mine.ID);
  if (layers.Empty()) throw ArgumentError("a mine without layers");
  List<Value> drops;
  for (int index = 0; index < layers.Count(); ++index) {
    const auto drop = New<MonsterDropInfo>();
    drop->DropCondition = MonsterEvent::BeforeDie;
    drop->MineHardCode = layers[index]->RegenCount;
    drop->RewardType = layers[index]->RewardType;
    // A layer without an amount in `rewards` drops its minimum.
    drop->RewardValue = rewards.GetOr(index, layers[index]->RewardMin);
    drop->Extra = -1;  // a plain reward, of no sub-kind
    drops.Add(drop);
  }
  // The first layer's deltas apply to the stone as well as to its companions.
  const MasterMineStage& first = *layers.First();
  const auto monster = [&](int id) {
    return Dict{
        {"MasterMonsterID", id}, {"HealthDelta", first.MonsterHealthDelta}, {"AttackDelta", first.MonsterAttackDelta}};
  };
  List<Value> monsters = first.MonsterList.Select([&](int id) { return Value(monster(id)); });
  Dict stone = monster(mine.MonsterID);
  stone.Set("DropInfos", drops);
  // Four monsters put the stone at index 2, three at index 1.
  monsters.Insert(monsters.Count() / 2, stone);
  return Dict{{"Monsters", monsters}};
}

}  // namespace MineRules
