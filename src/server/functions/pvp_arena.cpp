#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/pvp_records.h"
#include "data/player/user_info.h"
#include "server/calls/arena_runs.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deck_rules.h"
#include "server/calls/wallet.h"
#include "server/calls/weighted_draw.h"
#include "server/players/player_records.h"

// The PvP arena's runs. The server deals every pick's groups and keeps them on the run; a pick names only the place of
// a group.

namespace {

const Ref<PvPArenaDeckInfo>& RunOf(CloudCall& call) {
  const Ref<PvPArenaDeckInfo>& run = call.user()->PvPArenaDeckInfo;
  call.Require(run != nullptr, "NO_ARENA_RUN");
  return run;
}

void Answer(CloudCall& call, const PvPArenaDeckInfo& run) { call.reply.Set("Data", PlayerRecords::FullForm(run)); }

int StartsThisWeek(const UserInfo& user, DateTime now) {
  return Util::IsSameWeek(user.LastPvPArenaCreateDeckDate, now) ? user.LastPvPArenaCreateDeckCount : 0;
}

void Pick(CloudCall& call, bool refill) {
  const Ref<PvPArenaDeckInfo>& run = RunOf(call);
  const int filled = run->Deck.Count([](int id) { return id != -1; });
  call.Require(ArenaRuns::Refilling(*run) == refill, refill ? "PVP_ARENA_NO_DISCARD" : "PVP_ARENA_REFILL_FIRST");
  call.Require(filled < ArenaRuns::kDeckSize, "PVP_ARENA_DECK_COMPLETE");
  const int index = call.params.Index("Index", run->CurrentCandidate.Count());
  const List<int> slots = ArenaRuns::CoveredSlots(*run);
  const List<int>& group = run->CurrentCandidate[index];
  call.Require(group.Count() == slots.Count(), "PVP_ARENA_DECK_COMPLETE");
  for (int place = 0; place < slots.Count(); ++place) {
    if (slots[place] < run->Deck.Count()) {
      run->Deck[slots[place]] = group[place];
    } else {
      run->Deck.Add(group[place]);
    }
  }
  ArenaRuns::Deal(*run, true);
  Answer(call, *run);
}

void Refresh(CloudCall& call, bool refill) {
  const Ref<PvPArenaDeckInfo>& run = RunOf(call);
  call.Require(ArenaRuns::Refilling(*run) == refill, refill ? "PVP_ARENA_NO_DISCARD" : "PVP_ARENA_REFILL_FIRST");
  call.Require(!run->CurrentCandidate.Empty(), "PVP_ARENA_DECK_COMPLETE");
  call.Require(run->RemainRefresh > 0, "PVP_ARENA_NO_REFRESH");
  run->RemainRefresh -= 1;
  ArenaRuns::Deal(*run, false);
  Answer(call, *run);
}

// What one arena box holds: a draw among the contents of its tier, an entry a rune where it is a rune summon.
List<Value> OpenBox(CloudCall& call, int tier) {
  const List<Ref<PvPArenaRewardBox>> contents = MasterTable::Instance().PvPArenaRewardBox.Where(
      [&](const Ref<PvPArenaRewardBox>& row) { return row && row->Enabled && row->PvPArenaBoxTier == tier; });
  const int drawn = DrawIndex(contents.Select([](const auto& row) { return row->Chance; }));
  call.Require(drawn >= 0, "PVP_ARENA_NO_REWARD");
  List<Value> entries = GrantEach(call, GeneralReward(contents[drawn]->RewardType, contents[drawn]->RewardValue));
  for (Value& entry : entries.Items()) entry.AsMap().Set("PvPArenaBoxTier", std::to_string(tier));
  return entries;
}

}  // namespace

// The arena run that the player is playing, if any. A player who has not started one gets no "Data".
CLOUD_FUNCTION(FetchPvPArenaInfo) {
  if (const Ref<PvPArenaDeckInfo>& run = call.user()->PvPArenaDeckInfo) Answer(call, *run);
}

// A run starts with its first pick dealt. The week's first starts are free, then each costs an arena ticket or the
// cash price, and a week has a limit of starts.
CLOUD_FUNCTION(CreateArenaDeck) {
  const Ref<UserInfo> user = call.user();
  // One run at a time: a start while one is open answers that run, which the deck maker then shows, for nothing.
  if (user->PvPArenaDeckInfo) return Answer(call, *user->PvPArenaDeckInfo);
  const auto tuning = MasterTable::Const();
  const int started = StartsThisWeek(*user, call.now);
  call.Require(started < tuning->PvPArenaWeeklyStartLimit, "PVP_ARENA_START_LIMIT");
  if (started >= tuning->PvPArenaFreeCreateDeckCount) {
    if (user->PvPArenaTicket > 0) {
      Charge(call, "PvPArenaTicket", 1);
    } else {
      Charge(call, "Cash", tuning->PvPArenaCreateDeckPrice);
    }
  }
  user->LastPvPArenaCreateDeckCount = started + 1;
  user->LastPvPArenaCreateDeckDate = call.now;
  const auto run = New<PvPArenaDeckInfo>();
  for (int type = 0; type < EnumValues<MasteryType>().Count(); ++type) run->Mastery.Add(0);
  ArenaRuns::Deal(*run, true);
  user->PvPArenaDeckInfo = run;
  Answer(call, *run);
}

CLOUD_FUNCTION(PvPArenaOnSelect) { Pick(call, false); }
CLOUD_FUNCTION(PvPArenaOnSelectForDiscard) { Pick(call, true); }
CLOUD_FUNCTION(PvPArenaRefresh) { Refresh(call, false); }
CLOUD_FUNCTION(PvPArenaRefreshForDiscard) { Refresh(call, true); }

// After each loss the player may trade three cards of the deck for a refill pick.
CLOUD_FUNCTION(PvPArenaDiscardCards) {
  const Ref<PvPArenaDeckInfo>& run = RunOf(call);
  const List<int> slots = call.params.Ints("DiscardCards");
  if (slots.Count() != ArenaRuns::kSlotsPerPick || slots.Distinct().Count() != slots.Count() ||
      slots.Any([](int slot) { return slot < 0 || slot >= ArenaRuns::kDeckSize; })) {
    Parameters::Refuse("DiscardCards", "three different places of the deck");
  }
  call.Require(run->Deck.Count() == ArenaRuns::kDeckSize && !ArenaRuns::Refilling(*run), "PVP_ARENA_REFILL_FIRST");
  call.Require(!ArenaRuns::Finished(*run), "PVP_ARENA_FINISHED");
  call.Require(run->DiscardCount < run->Lose, "PVP_ARENA_NO_DISCARD");
  for (const int slot : slots) run->Deck[slot] = -1;
  run->DiscardCount += 1;
  ArenaRuns::Deal(*run, true);
  Answer(call, *run);
}

// A finished run pays the row of its wins and ends. Its boxes are opened here.
CLOUD_FUNCTION(ClaimPvPArenaReward) {
  const Ref<UserInfo> user = call.user();
  call.Require(user->PvPArenaDeckInfo != nullptr, "NO_ARENA_RUN");
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  call.Require(ArenaRuns::Finished(*run), "PVP_ARENA_NOT_FINISHED");
  List<Value> rewards;
  const Ref<PvPArenaReward> row = MasterTable::Instance().PvPArenaReward.Find(
      [&](const Ref<PvPArenaReward>& reward) { return reward && reward->Enabled && reward->Win == run->Win; });
  for (const Ref<GeneralReward>& reward : row ? row->Rewards : List<Ref<GeneralReward>>{}) {
    if (reward->RewardType != "PvPArenaBox") {
      rewards.AddRange(GrantEach(call, *reward));
      continue;
    }
    for (int box = 0; box < reward->RewardValue; ++box) rewards.AddRange(OpenBox(call, reward->Extra));
  }
  user->PvPArenaDeckInfo = nullptr;
  call.reply.Set("Rewards", rewards);
  call.reply.Set("Win", ToText(run->Win));
}

// The run's mastery, within the budget of the arena's level, which every run plays at.
CLOUD_FUNCTION(PvPArenaSaveMastery) {
  const Ref<PvPArenaDeckInfo>& run = RunOf(call);
  run->Mastery = CheckedMastery(call, ArenaRuns::kPlayLevel);
}
