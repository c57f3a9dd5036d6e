/*
 * Takes players through ranked seasons and checks their record, their place on the board and what
 * a finished season pays. The outcome of a call depends on the clock and on the season of the
 * player's record, so the tests set one or both before they call. A running season pays nothing; a
 * finished one is paid by a claim or, if the next season's record replaces it unclaimed, by mail.
 * The fixtures write their tables into the content first and then restart the service, and the
 * later fixture builds on the dates set by the first.
 */
#include "core/json_binding.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/mail_box.h"
#include "server/calls/pvp_boards.h"
#include "server/calls/pvp_matches.h"
#include "server/service_fixture.h"

namespace {

// The clock stands on Monday 6 May 2030, the first day of season 1.
class PvPRankTest : public ServiceTest {
 protected:
  // A season plays for one week and waits for one, so a first season from 22 April puts the start
  // of season 1 on 6 May, two weeks later.
  PvPRankTest() {
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // The new fields go in just before the last brace of the file, which closes the whole object.
    // They begin with a comma because other fields stand before them.
    values.insert(values.rfind('}'), R"(, "PvPFirstSeasonBeginDate": "2030-04-22T00:00:00Z", "PvPTopRankerCount": 3,
        "RankClaimRewardWaitTimeMinute": 60)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

  // Makes a rival with an account, a player and an entry on season 1's board, without playing a
  // match. The keys are compared in the order of their index, higher first, and an earlier
  // recorded time decides between equals.
  void PutRival(const std::string& id, int points, double ratio, int wins, int inhibitors, DateTime last) {
    service->database.Run("INSERT INTO accounts (id, username) VALUES (?, ?)", id, id);
    service->database.Run("INSERT INTO players (id, account_id, profile, notes) VALUES (?, ?, '{}', '{}')", id, id);
    Ranking board(service->database, PvPBoard::BoardName(1));
    RankKeys keys;
    keys.keys[0] = points;
    keys.keys[1] = ratio;
    keys.keys[2] = wins;
    keys.keys[3] = inhibitors;
    keys.recorded = last;
    board.Put(id, keys, {{"Owner", id}, {"Season", 1}, {"PvPPoint", points}});
  }

  List<std::string> TopOwners() {
    return Call("GetPvPRankInfo").result["TopRankUserInfos"].AsList().Select([](const Value& record) {
      return record["Owner"].AsText();
    });
  }
};

TEST_F(PvPRankTest, ANewSeasonsRecordBecomesThePlayersOwnAndIsRanked) {
  RunAsFunction([](CloudCall& call) {
    auto old = New<PvPRankRecord>();
    old->Season = 0;
    old->PvPPoint = 1201;
    old->Win = 30;
    call.notes().Set("PvPRecord", Util::SerializeJson(old));
  });
  const Value reply = Call("ReqCurrentSeasonRecord").result;
  ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
  EXPECT_EQ(reply["MyRank"], "1");
  const Ref<PvPRankRecord> record = BootedUser()->LastPvPSeasonRecord;
  EXPECT_EQ((List<int>{record->Season, record->PvPPoint, record->Win}), (List<int>{1, 0, 0}));
  EXPECT_EQ(record->Owner, playerId);
  EXPECT_EQ(Call("ReqCurrentSeasonRecord").result["MyRank"], "1") << "asked again, the record stays";
  EXPECT_EQ(Call("GetPvPRankInfo").result["TopRankUserInfos"].AsList().Count(), 1);

  // Monday 13 May is a week after season 1 began, so its playing week is over by half an hour.
  now = DateTime(2030, 5, 13, 0, 30);
  EXPECT_EQ(Call("ReqCurrentSeasonRecord", {}, CallRoad::Blocking).result["ErrNo"], "PVP_SEASON_NOT_RUNNING")
      << "the season is being settled";
}

TEST_F(PvPRankTest, TheTopAndTheCallersRankFollowPointsRatioWinsInhibitorsAndTheEarlierMatch) {
  const DateTime early(2030, 5, 6, 8);
  // Each rival wins by one key and is no better on those before it: "points" leads with the worst
  // ratio, and "ratio" comes before "wins" with one win against nine. The last two differ by their
  // time alone.
  PutRival("points", 900, 0.1, 1, 0, early.AddHours(3));
  PutRival("ratio", 800, 0.9, 1, 0, early.AddHours(3));
  PutRival("wins", 800, 0.5, 9, 0, early.AddHours(3));
  PutRival("inhibitors", 800, 0.5, 5, 7, early.AddHours(3));
  PutRival("later", 800, 0.5, 5, 3, early.AddHours(2));
  PutRival("earlier", 800, 0.5, 5, 3, early);
  EXPECT_EQ(TopOwners(), (List<std::string>{"points", "ratio", "wins"})) << "the top is as long as the tables say";
  EXPECT_EQ(Call("GetPvPRankInfo").result["MyRank"], ToText(kUnranked)) << "a player without a record";

  RunAsFunction([](CloudCall& call) {
    auto mine = New<PvPRankRecord>();
    mine->Season = 1;
    mine->PvPPoint = 800;
    mine->WinRatio = 0.5;
    mine->Win = 5;
    mine->InhibitorDestroyCount = 3;
    // Equal to "later" and "earlier" in all four keys, so the time decides: 9:00 lies between
    // their 10:00 and 8:00. Four rivals with better keys and the earlier one stand in front, which
    // makes rank 6.
    mine->LastPvPEndDate = DateTime(2030, 5, 6, 9);
    call.user()->LastPvPSeasonRecord = mine;
    PvPBoard::Keep(call, *call.user());
  });
  EXPECT_EQ(Call("GetPvPRankInfo").result["MyRank"], "6") << "after the earlier match, before the later one";
}

}  // namespace

namespace {

TEST_F(PvPRankTest, ASettledSeasonPaysItsTierAndItsInhibitorGoalsOnce) {
  content.Write("master/MasterPvPRankTier.json", R"([
    {'ID': 0, 'Order': 0, 'MinPvPPoint': 0, 'MaxPvPPoint': 99, 'MinRank': -1, 'MaxRank': -1,
     'Rewards': [{'RewardType': 'Gold', 'RewardValue': 1000}]},
    {'ID': 1, 'Order': 1, 'MinPvPPoint': 100, 'MaxPvPPoint': 199, 'MinRank': -1, 'MaxRank': -1,
     'Rewards': [{'RewardType': 'Gold', 'RewardValue': 2000}, {'RewardType': 'FriendPoint', 'RewardValue': 40}]}])");
  // A count of 16 reaches the first three rows, as both rows of goal 15 pay, and misses the goal
  // of 30.
  content.Write("master/PvPInhibitorDestroyReward.json", R"([
    {'ID': 0, 'MinDestroyedInhibiCnt': 5, 'RewardType': 'Gold', 'RewardValue': 2000},
    {'ID': 1, 'MinDestroyedInhibiCnt': 15, 'RewardType': 'Gold', 'RewardValue': 5000},
    {'ID': 2, 'MinDestroyedInhibiCnt': 15, 'RewardType': 'FriendPoint', 'RewardValue': 50},
    {'ID': 3, 'MinDestroyedInhibiCnt': 30, 'RewardType': 'Gold', 'RewardValue': 9999}])");
  Restart();
  const auto recordOf = [](int season, bool taken) {
    // Captured by value, since the returned function runs after recordOf has ended and its
    // parameters are gone.
    return [season, taken](CloudCall& call) {
      auto record = New<PvPRankRecord>();
      record->Season = season;
      record->PvPPoint = 150;              // the second tier: 2000 gold and 40 friend points
      record->InhibitorDestroyCount = 16;  // the goals of 5 and 15: 2000 + 5000 gold and 50 friend points
      record->RewardTaken = taken;
      call.user()->LastPvPSeasonRecord = record;
    };
  };
  RunAsFunction(recordOf(1, false));
  EXPECT_EQ(Call("ReqPvPSeasonRewards", {}, CallRoad::Blocking).result["ErrNo"], "PVP_SEASON_NOT_SETTLED")
      << "the running season pays nothing yet";

  // The clock stays in season 1, so the same counts under season 0 belong to a finished season and
  // can be claimed.
  RunAsFunction(recordOf(0, false));
  const int gold = BootedUser()->Gold;
  const Value paid = Call("ReqPvPSeasonRewards").result;
  ASSERT_EQ(paid["ErrNo"], "0") << ToJson(paid);
  EXPECT_EQ(paid["Rewards"].AsList().Count(), 2);
  EXPECT_EQ(paid["InhibiRewards"].AsList().Count(), 3);
  // 2000 from the tier and 2000 + 5000 from the goals. The lower tier's 1000 is not added, as 150
  // points fall in the second tier alone.
  EXPECT_EQ(BootedUser()->Gold, gold + 9000);
  EXPECT_TRUE(BootedUser()->LastPvPSeasonRecord->RewardTaken);

  EXPECT_EQ(Call("ReqPvPSeasonRewards", {}, CallRoad::Blocking).result["ErrNo"], "PVP_REWARD_ALREADY_TAKEN");
  EXPECT_EQ(BootedUser()->Gold, gold + 9000) << "a repeat pays nothing";
}

}  // namespace

namespace {

// Season 0 plays from Monday 22 April 2030 and waits for the next from the 29th; season 1 begins on 6 May.
class PvPSeasonTurnTest : public PvPRankTest {
 protected:
  // The first fixture's constructor has already restarted the service with its own values, so
  // these tables need a restart of their own.
  PvPSeasonTurnTest() {
    content.Write("master/MasterPvPRankTier.json", R"([
      {'ID': 0, 'Order': 0, 'MinPvPPoint': 0, 'MaxPvPPoint': 99, 'MinRank': -1, 'MaxRank': -1, 'Rewards': []},
      {'ID': 1, 'Order': 1, 'MinPvPPoint': 100, 'MaxPvPPoint': 199, 'MinRank': -1, 'MaxRank': -1,
       'Rewards': [{'RewardType': 'Gold', 'RewardValue': 2000}, {'RewardType': 'FriendPoint', 'RewardValue': 40}]}])");
    content.Write("master/PvPInhibitorDestroyReward.json", R"([
      {'ID': 0, 'MinDestroyedInhibiCnt': 5, 'RewardType': 'Gold', 'RewardValue': 300}])");
    Restart();
  }

  // Five won matches of season 0, as the rooms write them: 100 points, the second tier; and six felled inhibitors.
  void PlaySeasonZero() {
    now = DateTime(2030, 4, 24, 12);
    // The greeting opens season 0's record, so the matches and the inhibitors that follow are
    // counted on it.
    ASSERT_EQ(Call("ReqCurrentSeasonRecord").result["ErrNo"], "0");
    for (int match = 0; match < 5; ++match) RunAsFunction([](CloudCall& call) { PvPMatches::Record(call, true); });
    RunAsFunction([](CloudCall& call) { PvPMatches::OwnRecord(call)->InhibitorDestroyCount = 6; });
  }

  // The season mails' rewards, by their values.
  List<List<int>> SeasonMails() {
    List<List<int>> mails;
    RunAsFunction([&mails](CloudCall& call) {
      for (const Dict& mail : MailBox(call.service, call.user()->objectId).FromGame()) {
        // The box can hold other mails from the game, which would spoil the count of season mails.
        if (mail.GetOr("Type") != Value("PvPSeasonReward")) continue;
        mails.Add(
            mail.GetOr("Rewards").AsList().Select([](const Value& reward) { return reward["RewardValue"].To<int>(); }));
      }
    });
    return mails;
  }
};

TEST_F(PvPSeasonTurnTest, TheRecordFollowsEveryMatchAndTheWaitingWeekPaysIt) {
  PlaySeasonZero();
  const Ref<PvPRankRecord> record = BootedUser()->LastPvPSeasonRecord;
  EXPECT_EQ((List<int>{record->Season, record->PvPPoint, record->Win}), (List<int>{0, 100, 5}))
      << "the player's own record, as a game that starts again reads it";

  now = DateTime(2030, 4, 30, 12);
  const int gold = BootedUser()->Gold;
  const Value paid = Call("ReqPvPSeasonRewards").result;
  ASSERT_EQ(paid["ErrNo"], "0") << ToJson(paid);
  EXPECT_EQ(BootedUser()->Gold, gold + 2300) << "the second tier's gold and the goal of five inhibitors";

  // Season 1 begins and its greeting replaces the old record. This is the moment an unclaimed
  // season would be mailed, so an empty box shows that the claim was remembered.
  now = DateTime(2030, 5, 6, 12);
  ASSERT_EQ(Call("ReqCurrentSeasonRecord").result["ErrNo"], "0");
  EXPECT_TRUE(SeasonMails().Empty()) << "a claimed season pays no more";
}

// A player who does not come in the waiting week meets the next season, by its greeting or by a match; the earned
// rewards come by mail, once, also when the greeting's call is repeated after a lost answer.
TEST_F(PvPSeasonTurnTest, ASeasonLeftUnclaimedIsMailedOnceWhenTheNextOneReplacesItsRecord) {
  const std::function<void()> turns[] = {
      [this] { Call("ReqCurrentSeasonRecord"), Call("ReqCurrentSeasonRecord"); },
      [this] { RunAsFunction([](CloudCall& call) { PvPMatches::Record(call, false); }); },
  };
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn == 0 ? "the greeting, twice" : "a match");
    if (turn > 0) {
      // The first turn's player already has a season 1 record and a mail, so the second turn plays
      // with a new one. PlaySeasonZero then sets the clock back to April.
      Restart();
      playerId = SignUpPlayer("second" + ToText(turn));
    }
    PlaySeasonZero();
    const int gold = BootedUser()->Gold;
    now = DateTime(2030, 5, 7, 12);
    turns[turn]();
    const Ref<PvPRankRecord> record = BootedUser()->LastPvPSeasonRecord;
    EXPECT_EQ(record->Season, 1);
    EXPECT_EQ(BootedUser()->Gold, gold) << "nothing paid behind the player's back";
    // One mail holds everything earned: the second tier's 2000 gold and 40 friend points, then 300
    // for six inhibitors against a goal of five.
    EXPECT_EQ(SeasonMails(), (List<List<int>>{{2000, 40, 300}}));
    // The player's record is now season 1's, which is still running, so a claim can no longer
    // reach the mailed season and adds no second mail.
    EXPECT_EQ(Call("ReqPvPSeasonRewards", {}, CallRoad::Blocking).result["ErrNo"], "PVP_SEASON_NOT_SETTLED");
    EXPECT_EQ(SeasonMails().Count(), 1);
  }
}

// A store from before the player's record followed the matches: a season's counts in the notes, and the player's own
// record an unclaimed earlier one, as a match of the new season left it.
TEST_F(PvPSeasonTurnTest, AStoresNotedRecordIsJoinedWithoutLosingTheEarlierSeason) {
  // Two seasons wait to be sorted out here: season 0 with 150 points on the player and season 1
  // with 60 points in the notes.
  RunAsFunction([](CloudCall& call) {
    auto earlier = New<PvPRankRecord>();
    earlier->Season = 0;
    earlier->PvPPoint = 150;
    call.user()->LastPvPSeasonRecord = earlier;
    auto noted = New<PvPRankRecord>();
    noted->Season = 1;
    noted->PvPPoint = 60;
    noted->Win = 3;
    call.notes().Set("PvPRecord", Util::SerializeJson(noted));
  });
  ASSERT_EQ(Call("ReqCurrentSeasonRecord").result["ErrNo"], "0");
  const Ref<PvPRankRecord> record = BootedUser()->LastPvPSeasonRecord;
  // The noted record is of the running season, so its counts are taken over whole instead of
  // starting from zero, as they do when the notes hold an older season.
  EXPECT_EQ((List<int>{record->Season, record->PvPPoint, record->Win}), (List<int>{1, 60, 3}));
  EXPECT_EQ(SeasonMails(), (List<List<int>>{{2000, 40}})) << "the second tier's, no inhibitors";
}

}  // namespace
