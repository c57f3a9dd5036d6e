/*
 * Drafts arena decks, builds the seed for a match and counts its result, all on a player's
 * PvPArenaDeckInfo. Deal offers heroes for the slots still to be picked; MakeSeed needs a full
 * deck with no refill under way and a run that is not finished; Record then adds to the wins or
 * losses.
 */
#include "server/calls/arena_runs.h"

#include "battle/model/card_info.h"
#include "battle/model/enums.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/pvp_records.h"
#include "data/player/user_info.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/weighted_draw.h"

namespace ArenaRuns {

namespace {

// Jobs repeat every nine slots, so slots 0 and 9 ask for the same job.
std::string JobOfSlot(int slot) { return std::string(EnumName(static_cast<Job>(slot % 9))); }

// The heroes that a run may draft: every open hero card.
List<Ref<MasterCard>> Heroes() {
  return MasterTable::Instance().MasterCard.Where(
      [](const Ref<MasterCard>& card) { return card && card->isEnabled && card->Type == "Hero"; });
}

int DrawFrom(const List<int>& pool) { return pool[DrawBelow(pool.Count())]; }

}  // namespace

void Deal(PvPArenaDeckInfo& run, bool freshAllowance) {
  const List<int> slots = CoveredSlots(run);
  const List<Ref<MasterCard>> heroes = Heroes();
  // Empty slots hold -1. The list then grows with each dealt hero, so two covered slots across
  // three groups use six different heroes.
  List<int> taken = run.Deck.Where([](int id) { return id != -1; });
  List<List<int>> groups;
  for (int group = 0; group < kGroups && !slots.Empty(); ++group) groups.Add({});
  for (const int slot : slots) {
    const std::string job = JobOfSlot(slot);
    // Each group receives its hero for this slot in turn, so position i in every group belongs to
    // slots[i].
    for (int group = 0; group < groups.Count(); ++group) {
      const auto free = [&](const Ref<MasterCard>& card) { return !taken.Contains(card->ID); };
      List<int> pool =
          heroes.Where([&](const auto& card) { return free(card) && card->Job == job; }).Select([](const auto& card) {
            return card->ID;
          });
      if (pool.Empty()) pool = heroes.Where(free).Select([](const auto& card) { return card->ID; });
      // The run is not touched until all groups are complete, so a failed deal leaves its old
      // candidates and allowance in place.
      if (pool.Empty()) throw Error("The arena has too few heroes to deal a pick");
      const int hero = DrawFrom(pool);
      taken.Add(hero);
      groups[group].Add(hero);
    }
  }
  run.CurrentCandidate = groups;
  // Without a fresh allowance both refresh counters stay as they are; Deal itself does not use up
  // a refresh.
  if (freshAllowance) {
    const auto tuning = MasterTable::Const();
    const int paid = Refilling(run) ? tuning->PvPArenaDiscardRefreshCount : tuning->PvPArenaAdRefreshCount;
    run.MaxRefresh = slots.Empty() ? 0 : tuning->PvPArenaFreeRefreshCount + paid;
    run.RemainRefresh = run.MaxRefresh;
  }
}

Dict MakeSeed(CloudCall& call) {
  const Ref<PvPArenaDeckInfo> run = call.user()->PvPArenaDeckInfo;
  call.Require(run && run->Deck.Count() == kDeckSize && !Refilling(*run), "PVP_ARENA_DECK_NOT_READY");
  call.Require(!Finished(*run), "PVP_ARENA_FINISHED");
  const auto& waves = MasterTable::Instance().MasterArenaInhibitor;
  call.Require(!waves.Empty(), "ROOMS_NOT_RUNNING");
  BattlePlan plan{.mod = "PvPArena"};
  plan.SetStages({waves.First()->Monsters, {}}, 1, 1);  // the engines scale the first wave to both decks
  return MakeSeedFor(call, plan, PlayingUser(*call.user(), *run));
}

Dict Record(CloudCall& call, bool won) {
  const Ref<UserInfo> user = call.user();
  const Ref<PvPArenaDeckInfo> run = user->PvPArenaDeckInfo;
  // Both levels are the same value because recording a match changes no level.
  Dict shown{{"UserID", user->objectId}, {"OldLevel", user->Level}, {"NewLevel", user->Level}};
  if (!run) return shown;  // the run was claimed meanwhile: nothing is left to count
  (won ? run->Win : run->Lose) += 1;
  shown.Set("Win", run->Win);
  shown.Set("Lose", run->Lose);
  shown.Set("UserDiff", Dict());
  return shown;
}

}  // namespace ArenaRuns
