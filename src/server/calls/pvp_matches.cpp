#include "server/calls/pvp_matches.h"

#include "core/json_binding.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_pvp.h"
#include "data/master/pvp_seasons.h"
#include "data/player/pvp_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "server/calls/battle_road.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mail_box.h"
#include "server/calls/pvp_boards.h"

namespace PvPMatches {

int SeasonAt(DateTime when) { return PvPSeasonInfo::At(when)->Season; }

namespace {

// Until the player's own record followed every match, the matches' counts were kept in the notes under this name.
constexpr const char* kNotedRecord = "PvPRecord";

// The rewards of a season that ended before they were claimed: the claim's, in one mail.
void MailUnclaimed(CloudCall& call, PvPRankRecord& record) {
  record.RewardTaken = true;
  const SeasonRewards rewards = RewardsOf(record);
  const auto mail = New<UserMail>();
  mail->Title = "MAIL_PVP_SEASON_REWARD_TITLE";
  mail->Msg = "[RewardsInfo]";
  mail->Type = "PvPSeasonReward";
  for (const auto& list : {rewards.tier, rewards.inhibitors}) {
    for (const Ref<GeneralReward>& reward : list) mail->Rewards.Add(reward->Clone());
  }
  if (!mail->Rewards.Empty()) MailBox(call.service, call.user()->objectId).Deliver(*mail);
}

// `next` becomes the player's record. One of an earlier season that still waits for its claim is paid first.
void Replace(CloudCall& call, const Ref<PvPRankRecord>& next) {
  const Ref<PvPRankRecord> last = call.user()->LastPvPSeasonRecord;
  if (last && last != next && last->Season >= 0 && last->Season < next->Season && !last->RewardTaken) {
    MailUnclaimed(call, *last);
  }
  call.user()->LastPvPSeasonRecord = next;
}

}  // namespace

Ref<PvPRankRecord> OwnRecord(CloudCall& call) {
  const Ref<UserInfo> user = call.user();
  Dict& notes = call.notes();
  const Value noted = notes.GetOr(kNotedRecord);
  if (!noted.IsText()) return user->LastPvPSeasonRecord;
  notes.Remove(kNotedRecord);
  const Ref<PvPRankRecord> record = Util::DeserializeJson<PvPRankRecord>(noted.AsText());
  const Ref<PvPRankRecord> own = user->LastPvPSeasonRecord;
  if (!record || (own && own->Season > record->Season)) return own;
  // Of one season, the noted record has every match and the player's own the claim.
  if (own && own->Season == record->Season) record->RewardTaken = record->RewardTaken || own->RewardTaken;
  Replace(call, record);
  return record;
}

SeasonRewards RewardsOf(const PvPRankRecord& record) {
  SeasonRewards rewards;
  if (const Ref<MasterPvPRankTier> tier = record.GetPvPTier()) {
    rewards.tier = tier->Rewards.Where([](const Ref<GeneralReward>& reward) { return bool(reward); });
  }
  for (const Ref<MasterPvPInhibitorDestroyReward>& row : MasterTable::Instance().PvPInhibitorDestroyReward) {
    if (!row || record.InhibitorDestroyCount < row->MinDestroyedInhibiCnt) continue;
    rewards.inhibitors.Add(New<GeneralReward>(row->RewardType, row->RewardValue));
  }
  return rewards;
}

Ref<PvPRankRecord> CurrentRecord(CloudCall& call) {
  const int season = SeasonAt(call.now);
  const Ref<PvPRankRecord> own = OwnRecord(call);
  if (own && own->Season == season) return own;
  const auto record = New<PvPRankRecord>();
  record->Season = season;
  record->Owner = call.user()->objectId;
  Replace(call, record);
  return record;
}

Dict MakeSeed(CloudCall& call, int deckIndex) {
  const auto& waves = MasterTable::Instance().MasterInhibitor;
  call.Require(!waves.Empty(), "ROOMS_NOT_RUNNING");
  BattlePlan plan{.mod = "PvP", .deckIndex = deckIndex};
  plan.SetStages({waves.First()->Monsters, {}}, 1, 1);  // the engines scale the first wave to both decks
  // A duel is fought at even growth: every card at level 99 and grade 5, as the duels' pages and the versus screen
  // count the deck. The seed says so, and the games and the referee build the same cards from it.
  plan.seedFields.Set("UseReviseStat", true);
  // The duels' own rule on the team bonus, which their pages count by: the games and the referee build the sides by
  // it too. A match kept before holds its own flag and replays as it was played.
  plan.seedFields.Set("UseTeamBonus", MasterTable::Const()->PvpUseTeamBonus);
  return MakeSeedFor(call, plan);
}

Dict Record(CloudCall& call, bool won) {
  const Ref<UserInfo> user = call.user();
  const Ref<PvPRankRecord> record = CurrentRecord(call);
  const Ref<PvPRankRecord> old = Util::DeserializeJson<PvPRankRecord>(Util::SerializeJson(record));
  const int oldWins = user->PvPWin;
  if (won) {
    user->PvPWin += 1;
    record->Win += 1;
    record->PvPPoint += kWinPoints;
  } else {
    record->Lose += 1;
    record->PvPPoint = std::max(0, record->PvPPoint - kLosePoints);
  }
  record->HighestPvPPoint = std::max(record->HighestPvPPoint, record->PvPPoint);
  record->WinRatio = static_cast<double>(record->Win) / (record->Win + record->Lose);
  record->Nickname = user->Nickname;
  record->Level = user->Level;
  PvPBoard::Keep(call, *user);  // ranked among every player and bot of the season
  return {{"UserID", user->objectId},
          {"OldPvPWin", oldWins},
          {"Win", user->PvPWin},  // the count after the match, which the result screen shows
          {"Lose", won ? 0 : 1},
          {"OldLevel", user->Level},
          {"NewLevel", user->Level},
          {"OldPvPRecord", Value(old.Get())},
          {"NewPvPRecord", Value(record.Get())},
          {"UserDiff", Dict{{"PvPWin", user->PvPWin}}}};
}

}  // namespace PvPMatches
