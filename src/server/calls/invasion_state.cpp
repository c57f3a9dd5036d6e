/*
 * Keeps a player's invasion state in step with the master table and the clock. RefreshInvasion
 * first settles the reward of the invasion noted on the player, then looks up the running one and
 * either replaces the player's InvasionInfo or clears its daily part. That order matters, because
 * the old invasion is known only by the MasterID that the replacement overwrites.
 */
#include "server/calls/invasion_state.h"

#include "data/master/general_reward.h"
#include "data/master/master_invasion.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/rank_band_mail.h"
#include "server/calls/server_day.h"

namespace {

constexpr int kNormalDungeons = 4;
constexpr const char* kDayNote = "InvasionDay";
constexpr const char* kPaidNote = "InvasionRankRewardPaid";

// The normal dungeons of a new invasion: campaign dungeons the player has reached, drawn without repeats. A player
// who has reached fewer gets the first ones.
List<int> DealNormalDungeons(const UserInfo& user) {
  // The floor of 3 lets a new player draw from IDs 0 to 3. One who has cleared up to 10 draws four
  // from 0 to 10.
  const int reached = std::max(user.GetLastClearOutpostDungeonID(0), kNormalDungeons - 1);
  List<int> candidates;
  for (const Ref<MasterOutpostDungeon>& dungeon : MasterTable::Instance().MasterOutpostDungeon) {
    if (dungeon && dungeon->Enabled && dungeon->ID <= reached) candidates.Add(dungeon->ID);
  }
  List<int> dealt;
  // RemoveAt takes the drawn ID out of the candidates, which rules out repeats. With fewer than
  // four candidates the list ends up shorter.
  while (dealt.Count() < kNormalDungeons && !candidates.Empty()) {
    dealt.Add(candidates.RemoveAt(Secrets::RandomBelow(candidates.Count())));
  }
  return dealt;
}

// Once the ranks of the player's last invasion are settled, the reward of the bracket that holds the player's rank.
void PayRankReward(CloudCall& call, const MasterInvasion& invasion) {
  // With an end at 12:00 and a CalcRankDurationM of 30, nothing is mailed before 12:30; a later
  // refresh tries again.
  const DateTime settled = invasion.DungeonEndDate.ToServerTime().AddMinutes(invasion.CalcRankDurationM);
  if (call.now < settled) return;
  MailRankBandOnce(call, kPaidNote, invasion.ID, InvasionBoardName(invasion.ID),
                   invasion.GetRankRewards().Select([](const auto& row) { return Ref<MasterRankRewardData>(row); }),
                   "MAIL_INVASION_RANK_REWARD_TITLE", "MAIL_INVASION_RANK_REWARD_MSG");
}

}  // namespace

Ref<MasterInvasion> RunningInvasion(DateTime now) {
  for (const Ref<MasterInvasion>& invasion : MasterTable::Instance().MasterInvasion) {
    // The end is exclusive: of two invasions that meet at 12:00, only the later one runs at 12:00.
    if (invasion && invasion->Enabled && invasion->BeginDate.ToServerTime() <= now &&
        now < invasion->EndDate.ToServerTime()) {
      return invasion;
    }
  }
  return nullptr;
}

std::string InvasionBoardName(int invasionID) { return Format("Invasion:{0}", invasionID); }

Ref<MasterInvasion> RefreshInvasion(CloudCall& call) {
  const Ref<UserInfo> user = call.user();
  if (!user->CurInvasionInfo) user->CurInvasionInfo = New<InvasionInfo>();
  // Done before the test for a running invasion, so the reward is also paid in the gap between two
  // invasions.
  if (const Ref<MasterInvasion> last =
          FindByID(MasterTable::Instance().MasterInvasion, user->CurInvasionInfo->MasterID)) {
    PayRankReward(call, *last);
  }
  const Ref<MasterInvasion> invasion = RunningInvasion(call.now);
  if (!invasion) return nullptr;

  const bool newDay = TurnTheDay(call.notes(), kDayNote, call.now);
  Ref<InvasionInfo> info = user->CurInvasionInfo;
  if (info->MasterID != invasion->ID) {
    // A fresh object starts the invasion's other values at their defaults, so the daily reset
    // below is needed only when the same invasion goes on.
    info = New<InvasionInfo>();
    info->MasterID = invasion->ID;
    info->NormalDungeonIDs = DealNormalDungeons(*user);
    user->CurInvasionInfo = info;
  } else if (newDay) {
    info->DailyBossReward = false;
    info->DailyBossRewardScore = 0;
    info->NormalBattleRewardHistory.Clear();
  }
  return invasion;
}
