#pragma once

#include "data/player/guild_info.h"

class CloudCall;
class GuildStore;
struct CountedDeed;

// The guild supply: the periods are three whole days each, counted from the first day of 1970 by the server's clock.
namespace GuildSupply {

constexpr int kPeriodDays = 3;
int PeriodOf(DateTime now);
// A guild met in a later period than its supply's takes the package reserved for that period, or the first of the
// candidates when it missed the reservation, and is offered every candidate again for the next. Saves what changed.
void Turn(GuildStore& store, GuildInfo& guild, DateTime now);

}  // namespace GuildSupply

// The guild quests: one runs at a time by the master data's yearly windows, and every member's deeds of its goal add
// to the guild's progress and to that member's share.
namespace GuildQuests {

// The first quest, in table order, whose window holds that time; none between windows.
Ref<MasterGuildQuest> Running(DateTime now);
// The guild's progress in a record: the least of the three for a quest counted by element.
int64_t ScoreOf(const GuildQuestInfo& record);
// A member's share of a record, as a fraction of the guild's progress.
double ShareOf(const GuildQuestInfo& record, const Dict& contribution);
// The members still in the guild who gave to the record, the largest share first (equal shares as the record keeps
// them): their player ids.
List<std::string> ContributorsByShare(const GuildInfo& guild, const GuildQuestInfo& record);
// How many over-achievement steps above the goal a score has passed: 0 for the goal itself, -1 below it.
int StepsOver(const MasterGuildQuest& quest, int64_t score);

// Counts the caller's deeds into the running quest of their guild, when the quest's goal is one of them.
void Count(CloudCall& call, const List<CountedDeed>& deeds);

}  // namespace GuildQuests
