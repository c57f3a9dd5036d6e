/*
 * Freezes the ranking of ended seasons in a table and pays guilds from it. KeepStandings ranks a
 * season once, by the scores that the guilds have at that call; PlaceOf reads a place back; Pay
 * makes sure of the standings first, then walks the seasons, picks the band and hands out money
 * and mail. The guild's RewardSeason records how far it has been paid.
 */
#include "server/calls/guild_battle_season.h"

#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/guild_info.h"
#include "data/player/user_mail.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_store.h"
#include "server/calls/mail_box.h"
#include "server/store/database.h"

namespace GuildBattleSeasonEnd {

namespace {

bool Kept(CloudCall& call, int season) {
  return bool(call.database().QueryOne("SELECT 1 FROM guild_battle_standings WHERE season = ? LIMIT 1", season));
}

// Guilds with a score, best first; equal scores share a place and the next score takes its position.
void Rank(CloudCall& call, int season) {
  List<Ref<GuildInfo>> guilds =
      GuildStore(call).All().Where([](const Ref<GuildInfo>& guild) { return guild->BattleScore > 0; });
  guilds.SortByDescending([](const Ref<GuildInfo>& guild) { return guild->BattleScore; });
  // A row with an empty guild id marks the season as kept, so that Kept finds it even when no
  // guild had a score. PlaceOf leaves this row out of its count.
  call.database().Run("INSERT INTO guild_battle_standings VALUES (?, '', 0, 0)", season);
  for (int i = 0; i < guilds.Count(); ++i) {
    // Scores of 90, 70, 70 and 50 get the places 1, 2, 2 and 4. A tied guild takes the place of
    // the one before it from the table, so the rows have to be inserted in this order.
    const int place = i > 0 && guilds[i]->BattleScore == guilds[i - 1]->BattleScore
                          ? PlaceOf(call, season, guilds[i - 1]->objectId).first
                          : i + 1;
    call.database().Run("INSERT INTO guild_battle_standings VALUES (?, ?, ?, ?)", season, guilds[i]->objectId, place,
                        guilds[i]->BattleScore);
  }
}

// The band of the season's rewards that pays the place, in the order the reward table shows them.
Ref<MasterGuildBattleSeasonReward> BandOf(const MasterGuildBattleSeason& season, int place, int ranked) {
  List<Ref<MasterGuildBattleSeasonReward>> bands = MasterTable::Instance().MasterGuildBattleSeasonReward.Where(
      [&](const Ref<MasterGuildBattleSeasonReward>& row) { return row && row->GroupID == season.RewardGroupID; });
  // The order by ratio matters among rows of equal MinRank, and holds only if the second sort
  // leaves equal keys in place. Bands without a rank (-1) are given the largest int there and so
  // come after those with one.
  bands.SortBy([](const Ref<MasterGuildBattleSeasonReward>& row) { return row->MinRankRatio; });
  bands.SortBy([](const Ref<MasterGuildBattleSeasonReward>& row) {
    return row->MinRank == -1 ? std::numeric_limits<int>::max() : row->MinRank;
  });
  // The first band that fits wins, so a guild that fits both a rank band and a ratio band is paid
  // by the rank band.
  return bands.Find([&](const Ref<MasterGuildBattleSeasonReward>& row) {
    return RankBandPays(row->MinRank, row->MaxRank, row->MinRankRatio, row->MaxRankRatio, place, ranked);
  });
}

}  // namespace

void KeepStandings(CloudCall& call) {
  for (const Ref<MasterGuildBattleSeason>& season : MasterTable::Instance().MasterGuildBattleSeason) {
    // A season is ranked at the first call after its end, and a ranking that is kept is not made
    // again, whatever the scores do later.
    if (season && season->EndDate.ToServerTime() <= call.now && !Kept(call, season->Season)) Rank(call, season->Season);
  }
}

std::pair<int, int> PlaceOf(CloudCall& call, int season, const std::string& guildId) {
  // An empty guild id would match the marker row that Rank inserts, so a text that stands for no
  // guild is asked for instead.
  const auto row = call.database().QueryOne("SELECT rank FROM guild_battle_standings WHERE season = ? AND guild_id = ?",
                                            season, guildId.empty() ? std::string("-") : guildId);
  const auto count = call.database().QueryOne(
      "SELECT COUNT(*) AS ranked FROM guild_battle_standings WHERE season = ? AND guild_id <> ''", season);
  return {row ? row->GetOr("rank").As<int>() : 0, count ? count->GetOr("ranked").As<int>() : 0};
}

void Pay(CloudCall& call, GuildInfo& guild) {
  KeepStandings(call);
  const int paidBefore = guild.RewardSeason;
  for (const Ref<MasterGuildBattleSeason>& season : MasterTable::Instance().MasterGuildBattleSeason) {
    // A guild whose RewardSeason is 4 skips seasons 1 to 3 and is paid for season 4 and later ones
    // that have ended.
    if (!season || season->Season < guild.RewardSeason || season->EndDate.ToServerTime() > call.now) continue;
    // Moved before the band is looked up, so a season that pays the guild nothing is passed as
    // well. The seasons have to come in ascending order: a later one met first would carry the
    // mark past an earlier one still unpaid.
    guild.RewardSeason = season->Season + 1;
    const auto [place, ranked] = PlaceOf(call, season->Season, guild.objectId);
    const Ref<MasterGuildBattleSeasonReward> band = place > 0 ? BandOf(*season, place, ranked) : nullptr;
    if (!band) continue;
    GuildFunds::Add(guild, band->GuildMoney, 0);
    List<Ref<GeneralReward>> rewards =
        band->Rewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); });
    if (band->Title > 0) rewards.Add(New<GeneralReward>("UserTitle", band->Title));
    if (rewards.Empty()) continue;
    for (const Ref<GuildUser>& member : guild.GetMembers()) {
      if (!member->Owner) continue;
      const auto mail = New<UserMail>();
      mail->Title = "MAIL_GUILD_BATTLE_SEASON_TITLE";
      mail->Msg = "MAIL_GUILD_BATTLE_SEASON_MSG";
      mail->Type = "GuildBattleSeasonReward";
      // Cloned for each member, so that no two mails share a reward object.
      mail->Rewards = rewards.Select([](const Ref<GeneralReward>& reward) { return reward->Clone(); });
      MailBox(call.service, member->Owner->objectId).Deliver(*mail);
    }
  }
  // Every payment moves the season paid to; a guild paid already has nothing to save.
  if (guild.RewardSeason != paidBefore) GuildStore(call).Save(guild);
}

}  // namespace GuildBattleSeasonEnd
