/*
 * Tests rank events from entry to reward. The fixture writes three events around the test's clock,
 * and most battles follow one path: Start asks the server for a seed and builds an engine from it,
 * PlayOut attacks until the battle ends, and End sends the log, which the server must agree with
 * before a score reaches the board. The engine in game is shared by these steps, so Start must
 * have succeeded before the others are used. Where only the order of players matters, PutRecord
 * writes to the board directly. The last tests let bots play through a restart of the service or
 * in its idle turns.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "data/master/general_reward.h"
#include "data/master/master_rank.h"
#include "data/master/rank_reward_data.h"
#include "data/player/user_base.h"
#include "server/calls/battle_road.h"
#include "server/calls/rank_boards.h"
#include "server/service_fixture.h"

namespace {

// These numbers are positions in the list of events that the fixture writes to MasterRank.json,
// and are sent as RankID, so they must change together with the order of that list.
constexpr int kDeadly = 0;   // running, with a monster that kills with one blow
constexpr int kSettled = 1;  // closed two hours ago: ranked, and its rewards can be claimed
constexpr int kRunning = 2;  // open for a day more, and the running one: its colossus scores every blow and outlasts
                             // two turns

// Rank events on the small content, whose cards hit for 100.
class RankTest : public ServiceTest {
 protected:
  RankTest() {
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // Claims open 60 minutes after an event closes and end at 1440. The settled event closed 120
    // minutes ago, so it lies between the two until a test moves the clock. The leading comma
    // needs an object that already holds a value.
    values.insert(values.rfind('}'), R"(, "RankClaimRewardWaitTimeMinute": 60, "RankClaimRewardEndTimeMinute": 1440)");
    content.Write("master/ConstValue.json", values);
    // The rows have no ID, and the events name them by position. Row 1 kills with one blow. Row 2
    // hits for 1 and has 900000 health against cards that hit for 100, so its battle is decided by
    // the turn limit and each blow adds to the score.
    content.Write("master/MasterMonster.json", R"([{'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 1},
        {'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 1, 'Turn': 3, 'Skills': [
          {'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'Damaged'},
           'Do': {'Type': 'MSScore', 'ScoreType': 'DamageToScore'}}]}])");
    const auto event = [&](int monster, DateTime open, DateTime close, const char* target) {
      return Dict{{"Type", "Weekly"},
                  {"ReplayTarget", target},
                  {"HealthDelta", 1},
                  {"AttackDelta", 1},
                  {"Stage", List<Value>{Value(List<Value>{Value(monster)})}},
                  {"TurnLimit", 2},
                  {"OpenTime", open.ToString("yyyy-MM-ddTHH:mm:ssZ")},
                  {"CloseTime", close.ToString("yyyy-MM-ddTHH:mm:ssZ")},
                  {"EnterFriendPoint", 30},
                  {"EnterCash", 20},
                  {"RewardInfo", Brackets()}};
    };
    // The order here is what kDeadly, kSettled and kRunning stand for.
    content.Write("master/MasterRank.json", ToJson(List<Value>{event(1, now.AddDays(-1), now.AddDays(1), ""),
                                                               event(2, now.AddDays(-8), now.AddHours(-2), "First"),
                                                               event(2, now.AddDays(-1), now.AddDays(1), "")}));
    Restart();
  }

  // Ranks 1, 2 and 3, then 4 and on.
  static List<Value> Brackets() {
    List<Value> brackets;
    // A bracket names only its first rank and reaches up to the next one's: rank 3 falls to the
    // bracket that starts at 2, and rank 500 to the one that starts at 4.
    for (auto [rank, cash] : {std::pair{1, 100}, {2, 50}, {4, 10}}) {
      brackets.Add(Dict{{"Rank", rank}, {"Reward", List<Value>{Dict{{"RewardType", "Cash"}, {"RewardValue", cash}}}}});
    }
    brackets[1].AsMap().Set("Gift", Dict{{"RewardType", "Gold"}, {"RewardValue", 1000}});  // ranks 2 and 3 may be told
    return brackets;
  }

  Answer Start(int event, const Dict& extra = {}) {
    Dict params{{"RankID", event}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}};
    // Entries of extra are set last, so a test can add a Currency or replace one of the usual
    // parameters.
    for (const auto& [key, value] : extra) params.Set(key, value);
    const Answer answer = Call("RankStart", params);
    // After a refusal there is no seed to play, and game keeps whatever battle it held before.
    if (Outcome(answer) == "0") {
      game = MakeStandardEngine(answer.result["BattleSeed"].AsMap());
      // The engine is already past GameStart when Start returns, so PlayOut has only attacks to
      // add.
      game->Action(New<UserAction>("GameStart", 0));
    }
    return answer;
  }

  // Attacks until the turns run out or the player falls.
  void PlayOut() {
    while (!game->battleStatus->Clear && game->IsUserAlive()) game->Action(New<UserAction>("Attack", 0));
  }

  // Reports the battle in game as it really went: a win if it was cleared, else a quit. The log is
  // turned into text here, so later changes to the battle do not reach parameters already made.
  Dict EndParams() const {
    const Ref<BattleSnapShot> end = game->battleStatus;
    return {{"Win", end->Clear},
            {"Quit", !end->Clear},
            {"UserActions", ToJson(end->userActions)},
            {"MasterTableStamp", MasterTable::Instance().TimeStamp},
            {"GMVersion", "3.5.49"},
            {"PlayTime", 9.5},
            {"ClientLastStatus", "{}"}};
  }

  Value End(const Dict& params) { return SendEnd("RankEnd", params, CallRoad::Blocking).result; }

  // "0", or the key of the refusal, as the player's queue hears it.
  static std::string Outcome(const Answer& answer) {
    // Some refusals come with status 200 and a key in ErrNo, others with another status and the
    // key in error; this brings both to one string.
    return answer.status == 200 ? answer.result["ErrNo"].ToString() : answer.error;
  }
  std::string Claim(int event) { return Outcome(Call("ClaimRankReward", {{"RankID", event}})); }

  // Another player of this server, for the boards.
  std::string Rival(int number) {
    // Written straight into the tables with no session opened: a rival stands on the boards but
    // sends no calls.
    const std::string id = Format("rival{0}", number);
    service->database.Run("INSERT INTO accounts (id, username) VALUES (?, ?)", id, id);
    service->database.Run("INSERT INTO players (id, account_id, profile, notes) VALUES (?, ?, ?, '{}')", id, id,
                          ToJson(Dict{{"objectId", id}, {"Nickname", id}}));
    return id;
  }

  // Puts a record on the board without a battle behind it, so its log is empty. The score is the
  // first key and the time decides between equal scores. The record's id is built from the
  // owner's, which lets a test ask for it by name, as with record-rival1.
  void PutRecord(int event, const std::string& owner, double score, DateTime when) {
    Ranking board(service->database, RankBoard::BoardName(event));
    RankKeys keys;
    keys.keys[0] = score;
    keys.recorded = when;
    board.Put(owner, keys,
              {{"objectId", "record-" + owner},
               {"Score", score},
               {"GameUserObjectID", owner},
               {"RankID", event},
               {"UserAction", "[]"}});
  }

  int Cash() { return BootedUser()->Cash; }

  Ref<GameMaster> game;
};

TEST_F(RankTest, AnHonestBattleRecordsItsScoreOnceThoughItsAnswersAreLost) {
  ASSERT_EQ(Outcome(Start(kRunning)), "0");
  // The event's limit is two turns, and living through them clears the battle though the monster
  // still stands.
  PlayOut();
  ASSERT_TRUE(game->battleStatus->Clear) << "the colossus is outlasted";
  const int64_t score = game->battleStatus->Score;
  ASSERT_GT(score, 0);
  const Dict params = EndParams();
  const Value reply = End(params);
  ASSERT_EQ(reply["ErrNo"], "0") << ToJson(reply);
  EXPECT_EQ(reply["Score"].To<int64_t>(), score);
  // No earlier record exists, and that reads as an old score of 0.
  EXPECT_EQ(reply["OldScore"].To<int64_t>(), 0);
  EXPECT_EQ(reply["RankID"], kRunning);
  const Value info = reply["RankInfo"];
  EXPECT_EQ(info["Rank"], 1);
  EXPECT_EQ(info["MyRank"]["Score"].To<int64_t>(), score);
  EXPECT_EQ(info["MyRank"]["PlayCount"], 1);
  EXPECT_FALSE(info["MyRank"].AsMap().Contains("UserAction")) << "lists leave the battle out";

  const Value again = End(params);
  EXPECT_EQ(ToJson(again["RankInfo"]), ToJson(info)) << "a lost answer is answered again, and counts no second play";
  // Asked again by another call, because the repeated end could match the first and still have
  // added a play to the board.
  const Value fetched = Call("FetchRankInfo", {{"RankID", kRunning}}).result["RankInfo"];
  EXPECT_EQ(fetched["MyRank"]["PlayCount"], 1);
  EXPECT_EQ(fetched["TopRanks"].AsList().Count(), 1);
}

TEST_F(RankTest, EntriesAreTheDaysFreePlayThenAdvertsThenFriendPointsOrGems) {
  // Each entry is played to its end, so that it counts as a play and leaves no battle open for the
  // next one. A refused entry returns its key at once and plays nothing.
  const auto enterAndEnd = [&](const Dict& extra) {
    const std::string outcome = Outcome(Start(kRunning, extra));
    if (outcome != "0") return outcome;
    PlayOut();
    End(EndParams());
    return std::string("0");
  };
  EXPECT_EQ(enterAndEnd({}), "0") << "the day's free play";
  for (int advert = 0; advert < RankStanding::kAdvertEntriesPerDay; ++advert) EXPECT_EQ(enterAndEnd({}), "0");
  // The entries used today must be read back from the store: if they were held only in memory, the
  // next free entry would be granted.
  Restart();
  EXPECT_EQ(enterAndEnd({}), "RANK_NO_FREE_ENTRY") << "also once the server has read the player again";
  EXPECT_EQ(enterAndEnd({{"Currency", "FriendPoint"}}), "SHORTAGE_FRIENDPOINT");
  EXPECT_EQ(enterAndEnd({{"Currency", "Cash"}}), "SHORTAGE_CASH");
  // Start is called directly because a currency that the event does not take is a bad request with
  // status 400.
  EXPECT_EQ(Start(kRunning, {{"Currency", "Gold"}}).status, 400);
  RunAsFunction([](CloudCall& call) {
    call.user()->Cash = 25;
    call.user()->FriendPoint = 30;
  });
  EXPECT_EQ(enterAndEnd({{"Currency", "Cash"}}), "0");
  EXPECT_EQ(enterAndEnd({{"Currency", "FriendPoint"}}), "0");
  // The gems go from 25 to 5 by the price of 20, and the friend points from 30 to 0, so having
  // exactly the price is enough.
  EXPECT_EQ((List<int>{BootedUser()->Cash, BootedUser()->FriendPoint}), (List<int>{5, 0}));

  // Thirteen hours reach the next day but stay within the 24 that the event still has to run.
  now = now.AddHours(13);
  EXPECT_EQ(enterAndEnd({}), "0") << "a new day brings a new free play";
  // The 9 plays are one free, five by adverts, one for gems, one for friend points and the new
  // day's free one. The number follows kAdvertEntriesPerDay and must change with it; refused
  // entries add nothing.
  EXPECT_EQ(Call("GetSimpleMyRankInfo", {{"RankID", kRunning}}).result["RankInfo"]["PlayCount"], 9);
  EXPECT_EQ(Outcome(Start(kSettled)), "RANK_NOT_RUNNING");
}

TEST_F(RankTest, ForgedWinsAndChangedLogsRecordNothing) {
  ASSERT_EQ(Outcome(Start(kRunning)), "0");
  PlayOut();
  const Dict honest = EndParams();
  // This is a reference to the live log, and the order below depends on it: the honest, cut and
  // decreed logs must be text before the last action is changed, because a list made by Take holds
  // the same action objects.
  auto& log = game->battleStatus->userActions;
  Dict cut = honest;
  // Keeps GameStart and one attack, a log that stops before the battle is decided, and claims a
  // win with it.
  cut.Set("UserActions", ToJson(log.Take(2)));
  cut.Set("Win", true);
  Dict decree = honest;
  List<Ref<UserAction>> decreed = log.Take(2);
  // Here the short log gets an action that declares the battle over, in place of the attacks that
  // would have ended it.
  decreed.Add(New<UserAction>("ActBattleEnd", 1));
  decree.Set("UserActions", ToJson(decreed));
  Dict changed = honest;
  // The attack was played with a parameter of 0. The log keeps its length and its kinds of action,
  // and differs from the played one in this number alone.
  log.Last()->Param1 = 99;
  changed.Set("UserActions", ToJson(log));
  for (const Dict* forged : {&cut, &decree, &changed}) {
    EXPECT_EQ(End(*forged)["ErrNo"], "INVALID_BATTLE_INFO") << (*forged)["UserActions"].AsText();
  }
  EXPECT_EQ(Ranking(service->database, RankBoard::BoardName(kRunning)).Count(), 0);

  // The three refused ends left the earlier battle unfinished, and a new one in another event can
  // be started all the same.
  ASSERT_EQ(Outcome(Start(kDeadly)), "0");
  PlayOut();
  ASSERT_FALSE(game->IsUserAlive());
  Dict claimedWin = EndParams();
  claimedWin.Set("Win", true);
  EXPECT_EQ(End(claimedWin)["ErrNo"], "INVALID_BATTLE_INFO");
  // The false claim did not use up the battle: the same log with its true outcome is still
  // accepted afterwards.
  const Value lost = End(EndParams());
  EXPECT_EQ(lost["ErrNo"], "0") << "a defeat is an honest end";
  EXPECT_EQ(lost["Score"].To<int64_t>(), 0);
  // A rank of someone without a record is shown with a score of -1, which tells it from a score of
  // 0.
  EXPECT_EQ(lost["RankInfo"]["MyRank"]["Score"].To<double>(), -1) << "and a score of nothing makes no record";
}

TEST_F(RankTest, ASettledEventPaysTheBracketOfTheRankOnce) {
  const DateTime when = now.AddDays(-3);
  PutRecord(kSettled, Rival(1), 900, when);
  PutRecord(kSettled, Rival(2), 700, when);
  PutRecord(kSettled, playerId, 700, when.AddHours(1));  // the same score, later: behind rival 2
  PutRecord(kSettled, Rival(3), 100, when);
  // The running event has not closed yet, so its rewards cannot be claimed whatever the ranks are.
  EXPECT_EQ(Claim(kRunning), "RANK_REWARD_NOT_CLAIMABLE");

  const int before = Cash();
  const Value claim = Call("ClaimRankReward", {{"RankID", kSettled}}).result;
  ASSERT_EQ(claim["ErrNo"], "0") << ToJson(claim);
  // The order is rival 1 with 900, rival 2 with 700, the player with 700 an hour later, then rival
  // 3 with 100. Rank 3 lies in the bracket that starts at 2, which pays 50.
  EXPECT_EQ(Cash(), before + 50) << "third place is in the bracket of ranks 2 and 3";
  EXPECT_EQ(Claim(kSettled), "ERROR_ALREADY_TAKEN") << "a second claim is refused, not shown the rewards again";
  EXPECT_EQ(Cash(), before + 50) << "and pays nothing";
  const Value mine = Call("FetchRankInfo", {{"RankID", kSettled}}).result["RankInfo"];
  EXPECT_EQ(mine["MyRank"]["Rank"], 3);
  EXPECT_EQ(mine["MyRank"]["RewardTaken"], true);
  // The target is rival 2, who stands one place above the player.
  EXPECT_EQ(mine["TargetRank"]["GameUserObjectID"], "rival2");

  const Value winners = Call("GetTopRankUserInfos").result["TopRankUserInfos"];
  ASSERT_EQ(winners.AsList().Count(), 1) << "only the settled event has a winner to show";
  EXPECT_EQ(winners[0]["GameUserObjectID"], "rival1");

  // Two days more make 50 hours since the close, past the 24 in which claims are taken.
  now = now.AddDays(2);
  EXPECT_EQ(Claim(kSettled), "RANK_REWARD_NOT_CLAIMABLE") << "the claims have closed";
}

// The player's own posts of a kind, as the feed keeps them.
int PostsOf(Database& database, const std::string& author, const std::string& type) {
  return database.Query("SELECT COUNT(*) AS n FROM social_posts WHERE author_id = ? AND type = ?", author, type)[0]["n"]
      .To<int>();
}

TEST_F(RankTest, AClaimedRankWithAGiftIsToldToTheFriendsOnceWithItsBattle) {
  const DateTime when = now.AddDays(-3);
  PutRecord(kSettled, Rival(1), 900, when);
  // Second place is chosen because only the bracket of ranks 2 and 3 has a Gift, and without one
  // there would be nothing to post.
  PutRecord(kSettled, playerId, 700, when);
  EXPECT_EQ(Outcome(Call("AddSocialAction_RankGift")), "NO_RANK_GIFT_TO_POST") << "the reward is not claimed yet";
  // The steps have to come in this order, each lifting the refusal before it: the claim first,
  // then a nickname, then the post.
  ASSERT_EQ(Claim(kSettled), "0");
  EXPECT_EQ(Outcome(Call("AddSocialAction_RankGift")), "NAME_BEFORE_POSTING");
  ASSERT_EQ(Call("SetNickname", {{"Nickname", "Palomino"}}).error, "");
  ASSERT_EQ(Outcome(Call("AddSocialAction_RankGift")), "0");
  EXPECT_EQ(Outcome(Call("AddSocialAction_RankGift")), "0") << "a repeat is answered as the first";
  EXPECT_EQ(PostsOf(service->database, playerId, "RankGift"), 1) << "and posts nothing more";
  const Value post = ParseJson(
      service->database.Query("SELECT param FROM social_posts WHERE author_id = ?", playerId)[0]["param"].AsText());
  EXPECT_EQ(post["Rank"], 2);
  EXPECT_EQ(post["RankID"], kSettled);
  EXPECT_TRUE(post["Actions"].IsList()) << "the battle to watch";
}

TEST_F(RankTest, AReplayIsTheStoredBattleAndPlaysToTheSameScore) {
  ASSERT_EQ(Outcome(Start(kRunning)), "0");
  PlayOut();
  const int64_t score = game->battleStatus->Score;
  const std::string recordId = End(EndParams())["RankInfo"]["MyRank"]["objectId"].AsText();
  // The player's own battle can be watched while the event still runs; the same request for a
  // rival's is refused below.
  const Value record = Call("GetRankReplay", {{"RankRecordID", recordId}}).result["RankRecord"];
  ASSERT_TRUE(record.IsMap());
  EXPECT_EQ(record["GMVersion"], "3.5.49");
  const Ref<GameMaster> replay = MakeStandardEngine(record["BattleSeed"].AsMap());
  // The stored log starts with GameStart, so it is given whole to an engine that has not been
  // started. Sending GameStart first would play it twice.
  for (const Ref<UserAction>& action : Util::DeserializeJson<List<Ref<UserAction>>>(record["UserAction"].AsText())) {
    replay->Action(action);
  }
  EXPECT_EQ(replay->battleStatus->Score, score);

  PutRecord(kRunning, Rival(1), score + 1, now);
  PutRecord(kSettled, Rival(2), 5, now.AddDays(-3));
  PutRecord(kSettled, Rival(3), 1, now.AddDays(-3));
  const auto watch = [&](const std::string& id) { return Outcome(Call("GetRankReplay", {{"RankRecordID", id}})); };
  EXPECT_EQ(watch("record-rival1"), "RANK_REPLAY_NOT_OPEN") << "another's battle, before the ranks are settled";
  EXPECT_EQ(watch("record-nobody"), "ERR_INVALID_REPLAY");
  EXPECT_EQ(watch("record-rival2"), "0") << "settled";
  // Second place can be watched as well as the first once the event is settled.
  EXPECT_EQ(watch("record-rival3"), "0");
}

TEST_F(RankTest, TenThousandPlayersRankWithTiesAndFallIntoTheirBrackets) {
  // Works on the board itself, under a name of its own, with no event or battle behind it.
  Ranking board(service->database, "Rank:7");
  struct Player {
    std::string id;
    double score;
    DateTime when;
  };
  List<Player> players;
  {
    // One transaction takes in all the inserts, and its block ends before the board is read.
    Database::Transaction batch(service->database);
    // 7919 shares no factor with 10,000, so each id comes up once and in scattered order. Players
    // 1, 401 and 1201 all score 31. Players 1 and 1201 also share minute 1, so their ids p07919
    // and p00719 decide, and p00719 goes first; player 401 recorded at minute 2 and comes after
    // both.
    for (int i = 0; i < 10'000; ++i) {
      // 400 distinct scores, each shared by 25 players, who recorded it at one of three moments.
      Player player{Format("p{0:D5}", (i * 7919) % 10'000), static_cast<double>((i * 31) % 400), now.AddMinutes(i % 3)};
      service->database.Run("INSERT INTO accounts (id, username) VALUES (?, ?)", player.id, player.id);
      service->database.Run("INSERT INTO players (id, account_id, profile, notes) VALUES (?, ?, '{}', '{}')", player.id,
                            player.id);
      RankKeys keys;
      keys.keys[0] = player.score;
      keys.recorded = player.when;
      board.Put(player.id, keys, {{"GameUserObjectID", player.id}});
      players.Add(player);
    }
    batch.Commit();
  }
  List<Player> expected = players;
  // The expected order is worked out in memory, apart from the board: higher score, then earlier
  // time, then smaller id. The ids are padded to five digits, so their order as text is their
  // order as numbers.
  expected.Sort([](const Player& a, const Player& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.when != b.when) return a.when < b.when;
    return a.id < b.id;
  });
  ASSERT_EQ(board.Count(), 10'000);
  const List<RankEntry> all = board.Range(1, 10'000);
  ASSERT_EQ(all.Count(), 10'000);
  for (int i = 0; i < all.Count(); ++i) {
    ASSERT_EQ(all[i].playerId, expected[i].id) << "rank " << i + 1;
    // Tied scores share no rank: the ranks run from 1 to 10,000 with none skipped or repeated.
    ASSERT_EQ(all[i].rank, i + 1);
  }
  // Looking up one player takes another way than reading a range, and every 97th is enough to
  // compare the two.
  for (int i = 0; i < 10'000; i += 97) EXPECT_EQ(board.RankOf(expected[i].id), i + 1);
  // Ranks start at 1, which leaves 0 to mean that the player is not on the board.
  EXPECT_EQ(board.RankOf("nobody"), 0);
  // Ten ranks are asked for from 9,998 on, but only 9,998, 9,999 and 10,000 exist, so the range is
  // cut at the end of the board.
  EXPECT_EQ(board.Range(9'998, 10).Count(), 3);

  // The event's brackets start at ranks 1, 2 and 4: one first place, two in the second bracket, the rest in the last.
  const auto event = New<MasterRank>();
  for (const Value& bracket : Brackets()) event->RewardInfo.Add(Util::RecordFrom<RankReward>(bracket));
  Map<int, int> paid;
  // Counts the players by the amount paid, which works because the three brackets pay different
  // amounts.
  for (const RankEntry& entry : all) paid.GetOrAdd(event->GetRewardInfo(entry.rank)->Reward[0]->RewardValue) += 1;
  EXPECT_EQ(paid.GetOr(100), 1);
  EXPECT_EQ(paid.GetOr(50), 2);
  EXPECT_EQ(paid.GetOr(10), 9'997);

  // Bands by share, as the seasonal rankings have them: the top 1 %, then up to 10 %, then everyone else.
  const auto band = [](int minRank, int maxRank, double minRatio, double maxRatio) {
    auto row = New<MasterRankRewardData>();
    row->MinRank = minRank;
    row->MaxRank = maxRank;
    row->MinRankRatio = minRatio;
    row->MaxRankRatio = maxRatio;
    return row;
  };
  const List<Ref<MasterRankRewardData>> bands = {band(1, 3, -1, -1), band(4, -1, -1, 0.01), band(-1, -1, 0.01, 0.1),
                                                 band(-1, -1, 0.1, 1)};
  List<int> counts{0, 0, 0, 0};
  const int total = board.Count();
  for (const RankEntry& entry : all) {
    // The first band that fits is taken, so the order of the list matters: the later bands have no
    // lower rank of their own to keep the leaders out.
    const int first = bands.FindIndex([&](const auto& row) { return row->PaysRank(entry.rank, total); });
    ASSERT_GE(first, 0) << "rank " << entry.rank << " falls in no band";
    counts[first] += 1;
  }
  // Of 10,000 players, 1 % is 100 ranks: three in the first band and 4 to 100 in the second. The
  // third ends at rank 1,000, so 900 fall in it, and 9,000 are left. Ranks 100 and 1,000, which
  // lie exactly on a share, belong to the better band.
  EXPECT_EQ(counts, (List<int>{3, 97, 900, 9'000}));
}

}  // namespace

namespace {

TEST_F(RankTest, BotsPlayTheDaysFreeBattleThroughTheGamesCalls) {
  content.Write("server/bots.json", "{'Names': ['Aldric', 'Brenna']}");
  // One bot more than there are names, so the third has to go by the name Bot 3.
  options.bots = 3;
  Restart();
  // With no idle hook set, the bots have played by the time Restart returns. The board is made
  // after it because it reads the database of the service now running.
  Ranking board(service->database, RankBoard::BoardName(kRunning));
  ASSERT_EQ(board.Count(), 3) << "each bot's battle is on the board";
  const List<RankEntry> top = board.Top(3);
  for (const RankEntry& entry : top) {
    EXPECT_GT(entry.record["Score"].To<double>(), 0);
    EXPECT_EQ(entry.record["PlayCount"], 1);
  }
  const auto names =
      top.Select([](const RankEntry& entry) { return UserBase::GetNickname(entry.record["Nickname"].AsText()); });
  EXPECT_TRUE(names.Contains("Aldric") && names.Contains("Brenna") && names.Contains("Bot 3")) << ToJson(names);
  for (const RankEntry& entry : top) {
    EXPECT_GE(entry.record["RepresentCardLevel"].To<int>(), 1) << "the bot's own card, not one at its highest";
    EXPECT_GE(entry.record["RepresentCardGrade"].To<int>(), 0);
  }
  // Each named bot may have taken the first place in turn; the news tells only of the one who holds it now.
  const List<Dict> firsts =
      service->database.Query("SELECT author_id, param FROM social_posts WHERE type = 'FirstRank'");
  const bool named = Text::Contains(top[0].record["Nickname"].AsText(), "#");  // the others post nothing
  // If the unnamed bot leads, there must be no post at all, not even one left from a named bot
  // that led for a while.
  ASSERT_EQ(firsts.Count(), named ? 1 : 0);
  if (named) {
    EXPECT_EQ(firsts[0]["author_id"].AsText(), top[0].playerId);
    EXPECT_EQ(ParseJson(firsts[0]["param"].AsText())["RepresentCardID"], top[0].record["RepresentCardID"]);
  }

  // The store outlives a restart; the board is read anew from the new service's.
  const auto plays = [this] {
    return Ranking(service->database, RankBoard::BoardName(kRunning)).Top(3).Sum([](const RankEntry& entry) {
      return entry.record["PlayCount"].To<int>();
    });
  };
  Restart();
  // This is the second start on the same day, so the plays stay at one a bot; after the 13 hours
  // each adds one more, which makes 6.
  EXPECT_EQ(plays(), 3) << "a bot plays once a day";
  now = now.AddHours(13);
  Restart();
  EXPECT_EQ(plays(), 6);

  ASSERT_EQ(Outcome(Start(kRunning)), "0");
  PlayOut();
  const Value info = End(EndParams())["RankInfo"];
  EXPECT_EQ(info["Ranks"].AsList().Count(), 4) << "the player among the bots";
}

// Given the server's idle turns, the bots play nothing before the first answer, and then one call a turn, between
// the player's calls.
TEST_F(RankTest, BotsPlayTheirDayInTheServersIdleTurnsAfterItsFirstAnswer) {
  std::function<bool()> idleWork;
  int toldPlayed = 0;
  options.bots = 3;
  // Keeps the work instead of running it, so the test decides when an idle turn happens. These
  // hooks must be set before Restart, which starts the service that uses them.
  options.whenIdle = [&](std::function<bool()> work) { idleWork = std::move(work); };
  options.botsPlayed = [&] { ++toldPlayed; };
  Restart();
  ASSERT_TRUE(idleWork) << "the day waits for the idle turns";
  const auto onBoard = [this] { return Ranking(service->database, RankBoard::BoardName(kRunning)).Count(); };
  EXPECT_EQ(onBoard(), 0);
  ASSERT_EQ(Outcome(Start(kRunning)), "0") << "the player is answered before any bot has played";

  int turns = 0;
  // The work returns whether more is left. The limit of 100 turns makes the test fail rather than
  // hang if it never finishes.
  for (bool more = true; more && turns < 100; ++turns) {
    more = idleWork();
    EXPECT_EQ(Call("GetSimpleMyRankInfo", {{"RankID", kRunning}}).status, 200) << "between two bots' calls";
    // The bots are reported as done in the very turn that says no more is left, neither earlier
    // nor twice.
    EXPECT_EQ(toldPlayed, more ? 0 : 1);
  }
  EXPECT_EQ(onBoard(), 3) << "each bot's battle is on the board";
  EXPECT_GE(turns, 3 * 3) << "a seat, a start and an end a bot, each in a turn of its own";

  // The player's battle was started before the bots' first turn and is ended only now, so their
  // battles in between must leave it open and unchanged.
  PlayOut();
  EXPECT_EQ(End(EndParams())["RankInfo"]["Ranks"].AsList().Count(), 4) << "the player among the bots";
}

}  // namespace
