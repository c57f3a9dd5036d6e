/*
 * Computes what a guild battle pays from its result and the MasterGuildPvPReward rows. The word
 * from ResultWord completes the row types that ContributionStep and GuildMoney look up, so it must
 * match the table's spelling exactly. TotalContribution sums the kind of points that GuildMoney
 * scales by, and PlaceOf reads its answer from Places.
 */
#include "data/player/guild_battle_rewards.h"

#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/player/player_support.h"

namespace GuildBattleRewards {

std::string ResultWord(const std::string& winnerGuild, const std::string& guildId) {
  // Tested before any names are compared, so a joined winner is a draw even for a guild it does
  // not list.
  if (Text::Contains(winnerGuild, ",")) return "Draw";
  // Without the check for an empty ID, a guild without one would win an undecided match.
  return !guildId.empty() && winnerGuild == guildId ? "Win" : "Lose";
}

Ref<MasterGuildPvPReward> RowOfType(const std::string& type) {
  return FindRow(Tables().MasterGuildPvPReward, [&](const MasterGuildPvPReward& row) { return row.Type == type; });
}

Ref<MasterGuildPvPReward> ContributionStep(const std::string& resultWord, int contribution) {
  List<Ref<MasterGuildPvPReward>> steps = Tables().MasterGuildPvPReward.Where(
      [&](const Ref<MasterGuildPvPReward>& row) { return row && row->Type == "ContributionPoint_" + resultWord; });
  // The loop below keeps the last step reached, so it needs ascending order: with steps at 0, 100
  // and 300, 150 points give the step at 100.
  steps.SortBy([](const Ref<MasterGuildPvPReward>& row) { return row->MinContribution; });
  Ref<MasterGuildPvPReward> reached;
  for (const Ref<MasterGuildPvPReward>& row : steps) {
    if (row->MinContribution <= contribution) reached = row;
  }
  return reached;
}

int GuildMoney(const std::string& resultWord, int totalContribution) {
  const Ref<MasterGuildPvPReward> row = RowOfType("GuildBattle_" + resultWord);
  if (!row) return 0;
  const int needed = MasterTable::Const()->GBMinTotalContributionPoint;
  // A requirement of zero or less pays in full and avoids the division. Otherwise 500 of 1000
  // needed points turn 300 money into 150.
  const double ratio = needed <= 0 ? 1.0 : std::min(1.0, static_cast<double>(totalContribution) / needed);
  return FloorToInt(ratio * row->GuildMoney);
}

List<Placed> Places(const List<Ref<GBTileScore>>& scores) {
  // Empty entries go first, because the sorting and counting below read every entry's value.
  List<Ref<GBTileScore>> ordered = scores.Where([](const Ref<GBTileScore>& entry) { return bool(entry); });
  ordered.SortByDescending([](const Ref<GBTileScore>& entry) { return entry->Value; });
  return ordered.Select([&](const Ref<GBTileScore>& entry) {
    return Placed{entry, ordered.Count([&](const Ref<GBTileScore>& other) { return other->Value >= entry->Value; })};
  });
}

int PlaceOf(const List<Ref<GBTileScore>>& scores, const std::string& guildId) {
  for (const Placed& placed : Places(scores)) {
    if (placed.score->Key == guildId) return placed.place;
  }
  return 0;
}

int TotalContribution(const GuildBattleResultPacket& result, const std::string& guildId) {
  int total = 0;
  for (const Ref<GuildPlayerState>& player : result.PlayerStates) {
    if (player && player->guildId == guildId) total += player->ContributionPoint;
  }
  return total;
}

}  // namespace GuildBattleRewards
