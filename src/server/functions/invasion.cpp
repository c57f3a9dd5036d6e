#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_invasion.h"
#include "data/master/master_outpost.h"
#include "data/master/master_trial_tower.h"
#include "data/master/outpost_rules.h"
#include "data/master/rank_reward_data.h"
#include "data/player/mode_records.h"
#include "data/player/user_mail.h"
#include "server/calls/cloud_call.h"
#include "server/calls/invasion_state.h"
#include "server/calls/mail_box.h"
#include "server/calls/mode_battle.h"
#include "server/calls/rankings.h"
#include "server/calls/social_graph.h"
#include "server/calls/wallet.h"
#include "server/players/player_records.h"
#include "server/players/player_store.h"

// The invasion: a boss on the world map for a few days. Its normal battles are campaign dungeons that the server deals
// to each player, opened one after another, each paying its first win of the day. Its boss opens after three of them
// and is fought for score: the best battle stands on the invasion's ranking, the day's score earns the daily reward,
// the best score earns the score steps by mail, and the ranks, once settled, the bracket's reward by mail.

namespace {

constexpr const char* kNormal = "InvasionNormalBattle";
constexpr const char* kBoss = "InvasionBossBattle";
constexpr int kBossOpensAfter = 3;  // cleared normal dungeons
constexpr int kTopLenders = 3;      // the leaders whose cards the boss battle may borrow

Ref<MasterInvasion> OpenInvasion(CloudCall& call) {
  const Ref<MasterInvasion> invasion = RefreshInvasion(call);
  call.Require(invasion != nullptr, "INVASION_NOT_RUNNING");
  return invasion;
}

// Battles are fought until the normal dungeons' time is over; the boss is fought until then too.
void RequireDungeonsOpen(CloudCall& call, const MasterInvasion& invasion) {
  call.Require(call.now <= invasion.DungeonEndDate.ToServerTime(), "LABEL_INVASION_TIMEOVER");
}

// The record that the invasion's ranking shows of the caller.
Dict RecordOf(const UserInfo& user, int invasionID, int64_t score, DateTime when) {
  Dict record{{"objectId", Format("{0}-{1}", invasionID, user.objectId)},
              {"RankType", "Invasion"},
              {"MasterID", invasionID},
              {"Level", user.Level},
              {"Score", score},
              {"Nickname", user.Nickname},
              {"OwnerID", user.objectId}};
  for (const auto& [key, value] : PlayerRecords::RepresentCard(user)) record.Set(key, value);
  record.Set("UserTitleID", user.CurrentTitle ? user.CurrentTitle->MasterTitleID : -1);
  record.Set("LastRecordedDate", when);
  return record;
}

Dict Shown(const RankEntry& entry) {
  Dict shown = entry.record;
  shown.Set("Rank", entry.rank);
  return shown;
}

// The players whose representative cards the boss battle may borrow: the caller's friends and the leaders.
List<std::string> Lenders(CloudCall& call, const Ranking& board) {
  List<std::string> lenders = SocialGraph(call).FriendIds(call.user()->objectId);
  for (const RankEntry& entry : board.Top(kTopLenders)) {
    if (!lenders.Contains(entry.playerId)) lenders.Add(entry.playerId);
  }
  lenders.Remove(call.user()->objectId);
  return lenders;
}

// The cards of "SelectedCards", each the representative card of a lender, in the form that "AdditionalCards" holds.
// A master card twice, or two cards that share hero pieces, are refused as the selection screen refuses them.
List<Value> BorrowCards(CloudCall& call, const MasterInvasion& invasion, const Ranking& board) {
  const List<std::string> wanted =
      call.params.Has("SelectedCards") ? call.params.Texts("SelectedCards") : List<std::string>();
  call.Require(wanted.Count() <= std::max(invasion.MaxAdditionalCardCount, 0), "MAX_SELECT_RAID_CARD");
  if (wanted.Empty()) return {};
  List<Ref<CardInfo>> borrowed;
  for (const std::string& lenderId : Lenders(call, board)) {
    if (!call.players().Exists(lenderId)) continue;
    const Ref<UserInfo> lender = call.OtherUser(lenderId);
    const Ref<CardInfo> card = lender->GetCardInfo(lender->RepresentCardID);
    if (card && wanted.Contains(card->objectId) && !borrowed.Contains(card)) borrowed.Add(card);
  }
  call.Require(borrowed.Count() == wanted.Distinct().Count() && wanted.Distinct().Count() == wanted.Count(),
               "INVALID_FRIEND_CARD");
  for (const Ref<CardInfo>& card : borrowed) {
    const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(card->MasterCardID);
    for (const Ref<CardInfo>& other : borrowed) {
      if (other == card) continue;
      call.Require(other->MasterCardID != card->MasterCardID, "TOAST_NO_SAME_CARD");
      call.Require(!master || master->HeroPieceShareCardID < 0 || other->MasterCardID != master->HeroPieceShareCardID,
                   "TOAST_NO_SAME_CARD");
    }
  }
  return borrowed.Select([](const Ref<CardInfo>& card) { return Value(PlayerRecords::FullForm(*card)); });
}

// Mails the score steps that the best score has passed from `oldScore` to `score`.
void MailScoreSteps(CloudCall& call, const MasterInvasion& invasion, int64_t oldScore, int64_t score) {
  for (const Ref<MasterInvasionScoreReward>& step : invasion.GetScoreRewards()) {
    if (step->Score <= oldScore || step->Score > score || step->Rewards.Empty()) continue;
    const auto mail = New<UserMail>();
    mail->Title = "MAIL_INVASION_SCORE_REWARD_TITLE";
    mail->Msg = "MAIL_INVASION_SCORE_REWARD_MSG";
    mail->Rewards = step->Rewards.Select([](const Ref<GeneralReward>& reward) { return reward->Clone(); });
    MailBox(call.service, call.user()->objectId).Deliver(*mail);
  }
}

}  // namespace

// A normal battle of the invasion by its place among the player's dealt dungeons, which open one after another.
CLOUD_FUNCTION(InvasionNormalBattleStart) {
  const Ref<MasterInvasion> invasion = OpenInvasion(call);
  RequireDungeonsOpen(call, *invasion);
  const Ref<UserInfo> user = call.user();
  const Ref<InvasionInfo> info = user->CurInvasionInfo;
  const int index = call.params.Index("DungeonID", info->NormalDungeonIDs.Count());
  call.Require(info->NormalBattleClearHistory.Count() >= index, "LABLE_INVASION_DUNGEON_LOCKED");
  const Ref<MasterOutpostDungeon> dungeon =
      MasterTable::Instance().MasterOutpostDungeon.GetOr(info->NormalDungeonIDs[index]);
  call.Require(dungeon && dungeon->Enabled, "DUNGEON_LOCKED");

  BattlePlan plan{.mod = kNormal,
                  .modID = index,
                  .deckIndex = call.params.Index("BattleSettingIndex", user->BattleSetting.Count())};
  plan.seedFields.Set("SubID", ToText(dungeon->ID));
  plan.seedFields.Set("EventID", invasion->ID);
  plan.notes.Set("InvasionID", invasion->ID);
  if (call.params.Has("FriendInfoID")) plan.seedFields.Set("AdditionalCards", List<Value>{BorrowFriendCard(call)});
  Charge(call, "Stamina", invasion->EnterStaminaPrice);
  StartModeBattle(call, plan);
}

// A won normal battle opens the next dungeon and pays what the player's furthest campaign dungeon pays for the
// stamina, through the pick, and the dungeon's first win of the day.
CLOUD_FUNCTION(InvasionNormalBattleEnd) {
  const FinishedBattle finished = FinishBattle(call, kNormal);
  if (!finished.won) return;

  const MasterTable& tables = MasterTable::Instance();
  const Ref<UserInfo> user = call.user();
  const Ref<MasterInvasion> invasion = tables.MasterInvasion.GetOr(finished.started.notes["InvasionID"].To<int>());
  const int price = invasion ? invasion->EnterStaminaPrice : 0;
  const int index = finished.started.ModID();
  const Ref<InvasionInfo> info = user->CurInvasionInfo;
  // A battle of an invasion that has given way to another since pays its basic reward alone.
  const bool current = invasion && info && info->MasterID == invasion->ID;
  if (current && !info->NormalBattleClearHistory.Contains(index)) info->NormalBattleClearHistory.Add(index);

  AddUserExp(*user, price);
  const int swapPrice = invasion ? invasion->ResultMulliganPrice +
                                       CeilToInt(invasion->ResultMulliganPriceRatio * invasion->EnterStaminaPrice)
                                 : 0;
  const ThreeCardPick pick = PickThreeCards(call, *finished.origin, swapPrice);
  const Ref<MasterOutpostDungeon> base = tables.MasterOutpostDungeon[user->GetLastClearOutpostDungeonID(0)];
  // What the entry showed: the dungeon's pay for each stamina point, times the price.
  const double stamina = base->Stamina;
  const auto paid = [&](int amount) { return stamina > 0 ? FloorToInt(amount / stamina * price) : 0; };
  List<Value> rewards;
  const int cardExp = PayBasics(call, rewards, pick, paid(base->CardExp), paid(base->Gold));
  if (current && !info->NormalBattleRewardHistory.Contains(index)) {
    info->NormalBattleRewardHistory.Add(index);
    rewards.AddRange(Grant(call, invasion->NormalDungeonDailyClearRewards, "LABEL_DAILY_FIRST_CLEAR"));
  }
  AnswerPickedWin(call, cardExp, pick.multiplier, rewards);
}

// The boss, once three normal dungeons are cleared, with up to the invasion's number of cards borrowed from friends
// and the leaders.
CLOUD_FUNCTION(InvasionBossBattleStart) {
  const Ref<MasterInvasion> invasion = OpenInvasion(call);
  RequireDungeonsOpen(call, *invasion);
  const Ref<UserInfo> user = call.user();
  call.Require(user->CurInvasionInfo->NormalBattleClearHistory.Count() >= kBossOpensAfter,
               "LABLE_INVASION_DUNGEON_LOCKED");
  const Ranking board(call, InvasionBoardName(invasion->ID));

  BattlePlan plan{.mod = kBoss,
                  .modID = invasion->ID,
                  .deckIndex = call.params.Index("BattleSettingIndex", user->BattleSetting.Count())};
  plan.seedFields.Set("EventID", invasion->ID);
  plan.seedFields.Set("AdditionalCards", BorrowCards(call, *invasion, board));
  Charge(call, "Stamina", invasion->EnterStaminaPrice);
  StartModeBattle(call, plan, AfterWin::NoPick);
}

// Every boss battle scores what its replay shows. The day's score counts toward the daily reward; the best score
// stands on the ranking while it is open and earns the score steps.
CLOUD_FUNCTION(InvasionBossBattleEnd) {
  const FinishedBattle finished = FinishBattle(call, kBoss);
  const Ref<UserInfo> user = call.user();
  const Ref<MasterInvasion> invasion = MasterTable::Instance().MasterInvasion[finished.started.ModID()];
  const int64_t score = std::max<int64_t>(finished.end->Score, 0);
  Ranking board(call, InvasionBoardName(invasion->ID));
  const std::optional<RankEntry> before = board.Find(user->objectId);
  const int64_t oldScore = before ? before->record.GetOr("Score", 0).To<int64_t>() : 0;

  const bool rankingOpen = call.now < invasion->DungeonEndDate.ToServerTime().AddMinutes(invasion->CalcRankDurationM);
  if (rankingOpen) {
    if (!before || score > oldScore) {
      RankKeys keys;
      keys.keys[0] = static_cast<double>(score);
      keys.recorded = call.now;
      board.Put(user->objectId, keys, RecordOf(*user, invasion->ID, score, call.now));
      MailScoreSteps(call, *invasion, oldScore, score);
    }
    const std::optional<RankEntry> after = board.Find(user->objectId);
    call.reply.Set("NewRecord", Shown(*after));
    call.reply.Set("NewRank", ToText(after->rank));
  }

  const Ref<InvasionInfo> info = user->CurInvasionInfo;
  List<Value> rewards;
  if (info && info->MasterID == invasion->ID) {
    const int total = invasion->BossDungeonDailyRewardTotalScore;
    info->DailyBossRewardScore = static_cast<int>(std::min<int64_t>(info->DailyBossRewardScore + score, total));
    if (!info->DailyBossReward && info->DailyBossRewardScore >= total) {
      info->DailyBossReward = true;
      rewards = Grant(call, invasion->BossDungeonDailyRewards, "LABEL_DAILY_REWARD");
    }
    if (finished.won) info->BossClear = true;
  }
  call.reply.Set("BaseScore", ToText(score));
  call.reply.Set("ScoreRatio", 1);
  call.reply.Set("Score", ToText(score));
  call.reply.Set("OldScore", ToText(oldScore));
  if (!rewards.Empty()) call.reply.Set("Rewards", rewards);
}

// The invasion's ranking: its leaders, its size, and the player's record and best score.
CLOUD_FUNCTION(GetInvasionRankInfo) {
  const Ref<MasterInvasion> invasion = OpenInvasion(call);
  const Ranking board(call, InvasionBoardName(invasion->ID));
  const std::optional<RankEntry> mine = board.Find(call.user()->objectId);
  call.reply.Set("TopRankUserInfos",
                 board.Top(TrialTowerTopCount()).Select([](const RankEntry& entry) { return Value(Shown(entry)); }));
  call.reply.Set("TotalRecordCnt", board.Count());
  call.reply.Set("MyRank", mine ? mine->rank : std::numeric_limits<int>::max());
  call.reply.Set("TotalScore", mine ? mine->record.GetOr("Score", 0).To<int64_t>() : 0);
  if (mine) call.reply.Set("MyRankInfo", Shown(*mine));
}

// Other players as friend lists show them, by their ids; unknown ids are left out.
CLOUD_FUNCTION(GetUserInfos) {
  const List<std::string> ids = call.params.Texts("UserIDs");
  List<Value> profiles;
  for (const std::string& id : ids.Distinct()) {
    if (call.players().Exists(id)) profiles.Add(call.players().PublicProfile(id));
  }
  call.reply.Set("UserInfos", profiles);
}
