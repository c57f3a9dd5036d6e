#include "base/numbers.h"
#include "battle/model/battle_model.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_trial_tower.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mode_battle.h"
#include "server/calls/rankings.h"
#include "server/calls/trial_tower_board.h"
#include "server/calls/wallet.h"

// The trial tower: one battle a climb up the season's floors, at a grade that the player picks. The server scores the
// replay: each floor cleared is worth its number of hundreds, each turn costs ten, and the grade multiplies what is
// left. The best score of the season is the player's record on the season's ranking. Climbing to the top at the
// highest grade open opens the next, and pays the grade rewards up to the grade climbed, each once a season. Once a
// season is over, its rank pays once.

namespace {

constexpr const char* kMode = "TrialTower";

// Entry closes before the end, while the ranking is settled.
bool Enterable(const MasterTrialTower& season, DateTime now) {
  return season.BeginDate.ToServerTime() <= now &&
         now.AddMinutes(MasterTable::Const()->TrialTowerCalcSeasonResultTime) < season.EndDate.ToServerTime();
}

Ref<MasterTrialTowerDebuff> GradeOf(const MasterTrialTower& season, int grade) {
  return FindRow(MasterTable::Instance().MasterTrialTowerDebuff, [&](const MasterTrialTowerDebuff& row) {
    return row.Type == season.DebuffType && row.Grade == grade;
  });
}

struct Score {
  int floorsCleared = 0;
  int stageScore = 0;
  int turnScore = 0;
  float ratio = 1;
  int total = 0;
};

Score ScoreOf(const BattleSnapShot& end, const MasterTrialTowerDebuff& grade) {
  const DungeonInfo& tower = *end.DungeonInfo;
  Score score;
  score.floorsCleared = tower.IsClear() ? tower.Stages.Count() : std::max(0, tower.currentStage);
  for (int floor = 1; floor <= score.floorsCleared; ++floor) score.stageScore += TrialTowerBoard::kFloorPoints * floor;
  score.turnScore = std::min(score.stageScore, TrialTowerBoard::kTurnPenalty * std::max(0, end.turn));
  score.ratio = grade.ScoreRatio;
  score.total = ToInt32(RoundHalfAway((score.stageScore - score.turnScore) * static_cast<double>(grade.ScoreRatio)));
  return score;
}

}  // namespace

CLOUD_FUNCTION(TrialTowerStart) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterTrialTower> season = RunningTrialTower(call.now);
  call.Require(season && season->ID == call.params.Int("DungeonID") && Enterable(*season, call.now),
               "TRIAL_TOWER_SEASON_ALREADY_FINISHED");
  TrialTowerInfo& progress = TrialTowerProgressIn(*user, *season);
  const int grade = call.params.Int("DebuffLevel");
  call.Require(grade >= 1 && grade <= progress.LastMaxDebuffLevel && GradeOf(*season, grade), "INVALID_DEBUFF_LEVEL");
  // The battle reads the grade from the player in its seed.
  progress.DebuffLevel = grade;
  Charge(call, "Stamina", std::max(0, season->Stamina));
  BattlePlan plan{.mod = kMode, .modID = season->ID, .deckIndex = call.params.Int("BattleSettingIndex")};
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// Every climb ends as the game's "Win": the replay says how far it went.
CLOUD_FUNCTION(TrialTowerEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode, MakeStandardEngine, ClaimedWin::NotChecked);
  const Ref<UserInfo> user = call.user();
  const Ref<MasterTrialTower> season = MasterTable::Instance().MasterTrialTower.GetOr(battle.started.ModID());
  call.Require(season && IsWithinWindow(season->BeginDate, season->EndDate, call.now),
               "TRIAL_TOWER_SEASON_ALREADY_FINISHED");
  TrialTowerInfo& progress = TrialTowerProgressIn(*user, *season);
  const int gradeNumber = battle.started.seed["userInfo"].Get("TrialTowerInfo").Get("DebuffLevel").To<int>();
  const Ref<MasterTrialTowerDebuff> grade = GradeOf(*season, gradeNumber);
  call.Require(grade != nullptr, "INVALID_BATTLE_INFO");
  const Score score = ScoreOf(*battle.end, *grade);

  TrialTowerBoard board(call, season->ID);
  const Ref<TrialTowerRankRecord> record = board.RecordOf(*user);
  const int oldScore = record->HighestScore;
  if (score.total > oldScore || record->LastRecordedDate == DateTime()) {
    record->HighestScore = std::max(score.total, oldScore);
    record->DebuffLevel = gradeNumber;
    record->LastRecordedDate = call.now;
    board.Keep(*user, record, battle.started.seed);
  }
  user->LastTrialTowerSeasonRecord = board.RecordOf(*user);

  List<Value> earned;
  List<Value> given;
  if (battle.end->DungeonInfo->IsClear()) {
    if (gradeNumber == progress.LastMaxDebuffLevel && GradeOf(*season, gradeNumber + 1)) {
      progress.LastMaxDebuffLevel = gradeNumber + 1;
    }
    for (const auto& reward : MasterTable::Instance().MasterTrialTowerReward) {
      if (!reward->Enabled || reward->TrialRewardType != season->TrialRewardType || !reward->Reward) continue;
      if (reward->MinTrialGrade > gradeNumber || progress.RewardedHistory.Contains(reward->ID)) continue;
      progress.RewardedHistory.Add(reward->ID);
      earned.Add(Util::ObjectToDic(reward));
      given.AddRange(GrantEach(call, *reward->Reward));
    }
  }
  call.reply.Set("StageScore", score.stageScore);
  call.reply.Set("TurnScore", score.turnScore);
  call.reply.Set("ScoreRatio", static_cast<double>(score.ratio));
  call.reply.Set("Score", score.total);
  call.reply.Set("OldScore", oldScore);
  call.reply.Set("RewardInfos", earned);
  // A climb left on the way earns nothing, since it is not clear, and has no result screen to show rewards.
  const bool left = call.params.Has("Quit") && call.params.Bool("Quit");
  if (!left || !given.Empty()) call.reply.Set("Rewards", given);
  call.reply.Set("NewTrialTowerRecord", Util::ObjectToDic(user->LastTrialTowerSeasonRecord));
  call.reply.Set("NewRank", user->LastTrialTowerSeasonRecord->Rank);
}

// The leaders of the running season, the caller's rank and how many are ranked.
CLOUD_FUNCTION(GetTrialTowerRankInfo) {
  const Ref<MasterTrialTower> season = RunningTrialTower(call.now);
  call.Require(season != nullptr, "TRIAL_TOWER_SEASON_ALREADY_FINISHED");
  const TrialTowerBoard board(call, season->ID);
  call.reply.Set("TopRankUserInfos", board.Leaders());
  call.reply.Set("MyRank", ToText(board.ranking.RankOf(call.user()->objectId)));
  call.reply.Set("TotalRecordCnt", board.ranking.Count());
}

// The leaders of any season that has begun, and the caller's own record there.
CLOUD_FUNCTION(ReqTrialTowerSeasonTopRecord) {
  const Ref<MasterTrialTower> season = MasterTable::Instance().MasterTrialTower.GetOr(call.params.Int("Season"));
  call.Require(season && season->BeginDate.ToServerTime() <= call.now, "TRIAL_TOWER_SEASON_NOT_FOUND");
  const TrialTowerBoard board(call, season->ID);
  call.reply.Set("TopRankUserInfos", board.Leaders());
  if (const std::optional<RankEntry> mine = board.ranking.Find(call.user()->objectId)) {
    call.reply.Set("MyRank", ToText(mine->rank));
    call.reply.Set("MyRankRecord", TrialTowerBoard::Shown(*mine));
  }
}

// One record with the battle that set it, for its deck.
CLOUD_FUNCTION(GetTrialTowerDetailRecord) {
  const std::optional<RankEntry> entry = TrialTowerBoard::FindRecord(call, call.params.Text("RecordID"));
  call.Require(entry.has_value(), "RECORD_NOT_FOUND");
  Dict detail = TrialTowerBoard::Shown(*entry);
  detail.Set("BattleSeed", entry->record.GetOr("BattleSeed"));
  call.reply.Set("DetailRecord", detail);
}

// The rank reward of the season before the running one, once it is over.
CLOUD_FUNCTION(ReqPrevTrialTowerSeasonReward) {
  const Ref<UserInfo> user = call.user();
  const Ref<MasterTrialTower> season = RunningTrialTower(call.now);
  const Ref<TrialTowerRankRecord> record = user->LastTrialTowerSeasonRecord;
  call.Require(season && record && record->Season >= 0 && record->Season == season->ID - 1, "NO_SEASON_RECORD");
  call.Require(!record->RewardTaken, "ALREADY_TAKEN");
  const Ref<MasterTrialTower> previous = MasterTable::Instance().MasterTrialTower.GetOr(record->Season);
  call.Require(previous != nullptr, "NO_SEASON_RECORD");
  TrialTowerBoard board(call, previous->ID);
  const int rank = board.ranking.RankOf(user->objectId);
  call.Require(rank > 0, "NO_SEASON_RECORD");
  const Ref<MasterTrialTowerRankReward> tier = previous->GetRankRewardFor(rank, board.ranking.Count());
  call.Require(tier != nullptr, "NO_RANK_REWARD");
  call.reply.Set("Rewards", Grant(call, tier->Rewards.Where([](const auto& reward) { return bool(reward); })));
  record->Rank = rank;
  record->RewardTaken = true;
  board.MarkTaken(user->objectId);
  call.reply.Set("RewardInfoID", ToText(tier->ID));
}
