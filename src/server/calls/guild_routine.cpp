/*
 * Keeps a guild's two routines: the supply package that turns with each period, and the quest
 * progress that members' deeds add to. `PeriodOf` gives a period's number, and `Turn` compares it
 * with the one kept in the guild to decide whether a new package is due. `Count` finds the quest
 * through `Running`, adds to the guild's totals and the member's own parts in one record, saves
 * the guild and then queues the news. The scoring functions only read that record, so they can be
 * called at any time.
 */
#include "server/calls/guild_routine.h"

#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/player/user_base.h"
#include "server/calls/cloud_call.h"
#include "server/calls/guild_store.h"

namespace GuildSupply {

// The time of day is dropped first, so a period changes only at midnight. The added half keeps a
// day count that lands just under a whole number from being cut to the day before. Days 19998 to
// 20000 all give 6666, and day 20001 gives 6667.
int PeriodOf(DateTime now) {
  return static_cast<int>((now.Date() - DateTime::UnixEpoch()).TotalDays() + 0.5) / kPeriodDays;
}

void Turn(GuildStore& store, GuildInfo& guild, DateTime now) {
  const int period = PeriodOf(now);
  // A guild without a supply goes on even within its current period, and then takes the first
  // candidate.
  if (guild.CurrentSupplySeed >= period && guild.CurrentSupply) return;
  const List<Ref<MasterGuildSupply>> candidates =
      MasterTable::Instance().MasterGuildSupply.Where(&MasterGuildSupply::Enabled);
  // Nothing is saved here, so the old period number stays and the next call tries again.
  if (candidates.Empty()) return;
  // A reservation holds only for the period right after the supply's own: one made in 6666 counts
  // in 6667, but not in 6668.
  const bool reserved = guild.CurrentSupplySeed == period - 1 && guild.NextSupplyIndex < guild.NextSupplies.Count();
  // This must come before the new candidates replace `NextSupplies`, because the reserved package
  // is read from the old list.
  guild.CurrentSupply = reserved ? guild.NextSupplies[guild.NextSupplyIndex] : candidates[0];
  guild.CurrentSupplySeed = period;
  guild.NextSupplies = candidates;
  guild.NextSupplyIndex = 0;
  store.Save(guild);
}

}  // namespace GuildSupply

namespace GuildQuests {

namespace {

// Amounts are kept as text under "P0", "P1" and "P2", though plain numbers are read too. A missing
// or unreadable part counts as 0.
int64_t Part(const Dict& contribution, int element) {
  const Value value = contribution.GetOr("P" + ToText(element));
  if (value.IsNone()) return 0;
  if (value.IsText()) return Text::TryParseInt64(value.AsText()).value_or(0);
  return value.IsNumber() ? value.As<int64_t>() : 0;
}

}  // namespace

Ref<MasterGuildQuest> Running(DateTime now) {
  return MasterTable::Instance().MasterGuildQuest.Find([&](const Ref<MasterGuildQuest>& quest) {
    // The end is outside the window, so a quest that begins at the moment another ends doesn't
    // overlap it.
    return quest->Enabled && quest->GetBeginDate(now) <= now && now < quest->GetEndDate(now);
  });
}

int64_t ScoreOf(const GuildQuestInfo& record) {
  const Ref<MasterGuildQuest> quest = record.GetMasterData();
  return quest && quest->IsByElement() ? record.GetMinProgress() : record.Progress0;
}

// A quest by element takes the smallest of the three fractions: parts of 50, 20 and 40 against
// totals of 100 each give 0.2. A total of 0 gives a share of 0 instead of a division by zero.
double ShareOf(const GuildQuestInfo& record, const Dict& contribution) {
  const auto part = [&](int element) {
    const int64_t total = record.GetProgress(element);
    return total > 0 ? static_cast<double>(Part(contribution, element)) / static_cast<double>(total) : 0.0;
  };
  const Ref<MasterGuildQuest> quest = record.GetMasterData();
  if (!quest || !quest->IsByElement()) return part(0);
  return std::min({part(0), part(1), part(2)});
}

List<std::string> ContributorsByShare(const GuildInfo& guild, const GuildQuestInfo& record) {
  List<std::pair<std::string, double>> shares;
  for (const auto& [playerId, contribution] : record.Contribution) {
    if (!guild.GetGuildUser(playerId) || !contribution.IsMap()) continue;
    shares.Add({playerId, ShareOf(record, contribution.AsMap())});
  }
  shares.SortByDescending([](const auto& entry) { return entry.second; });
  return shares.Select([](const auto& entry) { return entry.first; });
}

// A threshold of 1 or less isn't counted, since reaching the goal is already step 0. With a goal
// of 100 and thresholds 1, 1.5 and 2, a score of 160 gives the ratio 1.6 and so one step. The
// thresholds may stand in any order.
int StepsOver(const MasterGuildQuest& quest, int64_t score) {
  if (quest.Repeat <= 0 || score < quest.Repeat) return -1;
  const double ratio = static_cast<double>(score) / static_cast<double>(quest.Repeat);
  int steps = 0;
  for (const double threshold : MasterTable::Const()->GuildQuestOverachieving) {
    if (threshold > 1 && threshold <= ratio) ++steps;
  }
  return steps;
}

void Count(CloudCall& call, const List<CountedDeed>& deeds) {
  const Ref<MasterGuildQuest> quest = Running(call.now);
  if (!quest) return;
  int64_t amount = 0;
  for (const CountedDeed& deed : deeds) {
    if (deed.checkType == quest->GoalType && deed.amount > 0) amount += deed.amount;
  }
  // Stops before the guild is loaded when none of the deeds count for this quest.
  if (amount == 0) return;
  GuildStore store(call);
  const std::string me = call.session().account.playerId;
  const Ref<GuildInfo> guild = store.OfPlayer(me);
  // A player's row may be a request still pending, so finding a guild isn't enough: the guild must
  // also count them as a user.
  if (!guild || !guild->IsGuildUser(me)) return;
  Ref<GuildQuestInfo> record = guild->Quests.Find([&](const auto& kept) { return kept->QuestID == quest->ID; });
  if (record && record->Finished) {  // last year's round: the quest starts afresh
    guild->Quests.Remove(record);
    record = nullptr;
  }
  if (!record) {
    record = New<GuildQuestInfo>();
    record->QuestID = quest->ID;
    guild->Quests.Add(record);
    guild->Quests.SortBy(&GuildQuestInfo::QuestID);
  }
  // A deed has no element of its own: a quest counted by element takes it into each of the three.
  const int elements = quest->IsByElement() ? 3 : 1;
  Dict mine = record->Contribution.GetOr(me).IsMap() ? record->Contribution[me].AsMap() : Dict{};
  for (int element = 0; element < elements; ++element) {
    int64_t& total = element == 0 ? record->Progress0 : element == 1 ? record->Progress1 : record->Progress2;
    total += amount;
    // `Part` reads the old text back as a number, so "12" and an amount of 5 become "17".
    mine.Set("P" + ToText(element), ToText(Part(mine, element) + amount));
  }
  record->Contribution.Set(me, mine);
  store.Save(*guild);
  // The news carries the new totals and the member's whole contribution, not the amount added.
  const Ref<GuildQuestInfoChange> change = New<GuildQuestInfoChange>();
  change->QuestID = record->QuestID;
  change->Progress0 = record->Progress0;
  change->Progress1 = record->Progress1;
  change->Progress2 = record->Progress2;
  change->Contributor = me;
  change->ContributorValue = mine;
  call.guildNews.Add({guild->objectId, "QuestInfo", Value(Util::ObjectToDic(change))});
}

}  // namespace GuildQuests
