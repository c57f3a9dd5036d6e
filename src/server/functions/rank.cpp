#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_rank.h"
#include "server/calls/cloud_call.h"
#include "server/calls/deed_witness.h"
#include "server/calls/mode_battle.h"
#include "server/calls/news_feed.h"
#include "server/calls/rank_boards.h"
#include "server/calls/wallet.h"

// The rank event: a score attack while the event runs, the ranks settled after it closes, and a reward by bracket.
//
// A player's standing is their best battle, kept on the event's board with its log for replays. What the board does
// not show (today's entries, the claim) stays in the player's notes.

namespace {

constexpr const char* kMode = "Rank";

Ref<MasterRank> OpenEvent(CloudCall& call) { return call.RowOf(MasterTable::Instance().MasterRank, "RankID"); }

}  // namespace

// The entry: the day's free play, then an advert's or one paid in friend points or diamonds.
CLOUD_FUNCTION(RankStart) {
  const Ref<MasterRank> event = OpenEvent(call);
  call.Require(event->GetRankViewState(call.now) == ERankViewState::Start, "RANK_NOT_RUNNING");
  RankStanding standing = RankStanding::Of(call, *event);
  if (!call.params.Has("Currency")) {
    standing.TakeFreeOrAdvertEntry(call);
  } else {
    const std::string currency = call.params.Text("Currency");
    if (currency == "FriendPoint") {
      Charge(call, "FriendPoint", event->EnterFriendPoint);
    } else if (currency == "Cash") {
      Charge(call, "Cash", event->EnterCash);
    } else {
      Parameters::Refuse("Currency", "FriendPoint or Cash");
    }
  }
  standing.StampEntry(call);

  BattlePlan plan{.mod = kMode, .modID = event->ID, .deckIndex = call.params.Int("BattleSettingIndex")};
  plan.SetStages(event->Stage, event->HealthDelta, event->AttackDelta);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

namespace {

// A new best is news for the player's friends, with the battle to watch; the first place is everyone's.
void PostRank(CloudCall& call, const MasterRank& event, int rank, const Value& seed, const Value& actions) {
  const UserInfo& user = *call.user();
  NewsFeed feed(call.database());
  // The first place is one player's at a time: the news of who held it before is no longer true.
  if (rank == 1) feed.WithdrawFirstPlaces(event.ID);
  if (rank <= 0 || !Text::Contains(user.Nickname, "#")) return;  // named players only
  const Ref<CardInfo> card = user.GetCardInfo(user.RepresentCardID);
  const Dict param{{"RankID", event.ID},
                   {"Level", user.Level},
                   {"Nickname", user.Nickname},
                   {"UserTitleID", user.CurrentTitle ? Value(user.CurrentTitle->MasterTitleID) : Value()},
                   {"Rank", rank},
                   {"RepresentCardID", card ? card->MasterCardID : 0},
                   {"RepresentCardSkinID", card && card->SkinID > 0 ? Value(card->SkinID) : Value()},
                   {"RepresentCardIsTr", card && card->TrGrade >= 0},
                   {"Seed", seed},
                   {"Actions", actions}};
  feed.Post(user.objectId, rank == 1 ? "FirstRank" : "RankGift", ToJson(param), rank == 1, call.now);
}

}  // namespace

// Every battle counts, won or not: its score is the replay's, and the best one stays on the board.
CLOUD_FUNCTION(RankEnd) {
  const FinishedBattle battle = FinishBattle(call, kMode);
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank[battle.started.ModID()];
  RankStanding standing = RankStanding::Of(call, *event);
  const int64_t score = std::max<int64_t>(battle.end->Score, 0);
  const int64_t oldScore = standing.BestScore();
  standing.CountPlay(call);
  // A battle started in time counts until the ranks are settled. A battle that scored nothing makes no record.
  if (score > std::max<int64_t>(oldScore, 0) && event->GetRankViewState(call.now) != ERankViewState::End) {
    standing.Record(call, score, battle);
    // Under the first place a new best is news for the friends only when the player tells it
    // (AddSocialAction_RankGift).
    if (standing.Rank() == 1) {
      PostRank(call, *event, 1, battle.started.seed, call.params.Json<List<Ref<UserAction>>>("UserActions"));
    }
  }
  call.reply.Set("Score", score);
  call.reply.Set("OldScore", std::max<int64_t>(oldScore, 0));
  call.reply.Set("RankID", event->ID);
  call.reply.Set("RankInfo", standing.RankInfoAround(call));
}

// The reward of the player's bracket, once the ranks are settled and until the claims close, paid once.
CLOUD_FUNCTION(ClaimRankReward) {
  const Ref<MasterRank> event = OpenEvent(call);
  call.Require(event->GetRankViewState(call.now) == ERankViewState::End, "RANK_REWARD_NOT_CLAIMABLE");
  RankStanding standing = RankStanding::Of(call, *event);
  call.Require(!standing.ClaimedRewards(call), "ERROR_ALREADY_TAKEN");
  const int rank = standing.Rank();
  call.Require(rank > 0, "RANK_NO_RECORD");
  const Ref<RankReward> bracket = event->GetRewardInfo(rank);
  const List<Value> rewards = bracket ? Grant(call, bracket->Reward, "RankReward") : List<Value>();
  standing.MarkClaimed(call, rewards);
  call.reply.Set("Rewards", rewards);
}

// The player tells their friends of the rank whose reward they claimed last among those whose bracket carries a gift,
// with its battle to watch. A rank is told once: a second telling posts nothing.
CLOUD_FUNCTION(AddSocialAction_RankGift) {
  Ref<MasterRank> told;
  for (const Ref<MasterRank>& event : MasterTable::Instance().MasterRank) {
    if (!event || !event->Enabled) continue;
    if (told && event->CloseTime.ToServerTime() <= told->CloseTime.ToServerTime()) continue;
    RankStanding standing = RankStanding::Of(call, *event);
    const Ref<RankReward> bracket = event->GetRewardInfo(standing.Rank());
    if (standing.ClaimedRewards(call) && bracket && bracket->Gift) told = event;
  }
  call.Require(told != nullptr, "NO_RANK_GIFT_TO_POST");
  call.Require(Text::Contains(call.user()->Nickname, "#"), "NAME_BEFORE_POSTING");
  RankStanding standing = RankStanding::Of(call, *told);
  if (standing.GiftPosted(call)) return;
  const Dict& record = *standing.Recorded();
  const Value actions = ParseJson(record.GetOr("UserAction", "[]").ToString());
  PostRank(call, *told, standing.Rank(), record.GetOr("BattleSeed"), actions);
  standing.MarkGiftPosted(call);
}

CLOUD_FUNCTION(FetchRankInfo) {
  const Ref<MasterRank> event = OpenEvent(call);
  call.reply.Set("RankInfo", RankStanding::Of(call, *event).RankInfo(call));
}

CLOUD_FUNCTION(GetSimpleMyRankInfo) {
  const Ref<MasterRank> event = OpenEvent(call);
  call.reply.Set("RankInfo", RankStanding::Of(call, *event).Shown(call));
}

// The winner of every event whose ranks are settled, oldest event first.
CLOUD_FUNCTION(GetTopRankUserInfos) {
  List<Value> winners;
  for (const Ref<MasterRank>& event : MasterTable::Instance().MasterRank) {
    if (!event || !event->Enabled) continue;
    const DateTime settled =
        event->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
    if (call.now <= settled) continue;
    if (const std::optional<Dict> winner = RankBoard(call, *event).Winner()) winners.Add(*winner);
  }
  call.reply.Set("TopRankUserInfos", winners);
}

// A recorded battle, for the players that the event lets watch it.
CLOUD_FUNCTION(GetRankReplay) {
  const std::optional<RankReplay> replay = RankBoard::FindReplay(call, call.params.Text("RankRecordID"));
  call.Require(replay.has_value(), "ERR_INVALID_REPLAY");
  call.Require(RankBoard::MayWatch(call, *replay), "RANK_REPLAY_NOT_OPEN");
  call.reply.Set("RankRecord", replay->record);
}
