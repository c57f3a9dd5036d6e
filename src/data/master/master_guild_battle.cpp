/*
 * Resolves guild-battle table rows into usable values: a tile's decoration and monsters, a weekly
 * slot's actual times, and the full rewards of a ranking band.
 */
#include "data/master/master_guild_battle.h"

#include "data/master/master_monster.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

std::string MasterGuildBattleTile::GetDeco(int seed) const {
  // FloorMod keeps a negative seed in range: -1 with three entries picks index 2.
  return !Deco.empty() || Decos.Empty() ? Deco : Decos[FloorMod(seed, Decos.Count())];
}

List<Ref<MasterMonster>> MasterGuildBattleTile::GetMonsterList() const {
  auto monsters = RowsWithIDs(Tables().MasterMonster, MonsterCandidates);
  monsters.RemoveAll(&MasterMonster::IsPasserBy);
  return monsters;
}

DateTime GuildBattleTime::GetBattleStartTime() const {
  const auto week = GuildInfo::GetGuildBattleSeasonInfo();
  if (!week) return DateTime(2000, 1, 1);
  // Adding 7 keeps the remainder from going negative. In a week that begins on Thursday (4), a
  // Tuesday slot (2) falls (2 + 7 - 4) % 7 = 5 days later.
  return week->BeginDate.AddDays((DayOfWeek + 7 - week->BeginDate.DayOfWeek()) % 7).AddHours(Hour);
}

DateTime GuildBattleTime::GetBattleEndTime() const { return GetBattleStartTime().AddMinutes(Duration); }

std::string MasterGuildBattleSeasonReward::GetDesc() const { return RankBandText(MinRank, MaxRank, MaxRankRatio); }

List<Ref<GeneralReward>> MasterGuildBattleSeasonReward::GetRewards() const {
  auto rewards = Rewards;
  if (GuildMoney > 0) rewards.Add(New<GeneralReward>("GuildMoney", GuildMoney));
  // Here and for the card back, the reward's value is an ID, not an amount.
  if (Title > 0) rewards.Add(New<GeneralReward>("UserTitle", Title));
  if (CardBackEventID > 0) rewards.Add(New<GeneralReward>("CustomEvent", CardBackEventID));
  return rewards;
}
