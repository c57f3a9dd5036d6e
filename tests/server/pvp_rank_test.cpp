#include "core/json_binding.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "server/calls/pvp_boards.h"
#include "server/service_fixture.h"

namespace {

// The clock stands on Monday 6 May 2030, the first day of season 1.
class PvPRankTest : public ServiceTest {
 protected:
  PvPRankTest() {
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(values.rfind('}'), R"(, "PvPFirstSeasonBeginDate": "2030-04-22T00:00:00Z", "PvPTopRankerCount": 3,
        "RankClaimRewardWaitTimeMinute": 60)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }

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

  now = DateTime(2030, 5, 13, 0, 30);
  EXPECT_EQ(Call("ReqCurrentSeasonRecord", {}, CallRoad::Blocking).result["ErrNo"], "PVP_SEASON_NOT_RUNNING")
      << "the season is being settled";
}

TEST_F(PvPRankTest, TheTopAndTheCallersRankFollowPointsRatioWinsInhibitorsAndTheEarlierMatch) {
  const DateTime early(2030, 5, 6, 8);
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
    mine->LastPvPEndDate = DateTime(2030, 5, 6, 9);
    call.user()->LastPvPSeasonRecord = mine;
    PvPBoard::Keep(call, *call.user());
  });
  EXPECT_EQ(Call("GetPvPRankInfo").result["MyRank"], "6") << "after the earlier match, before the later one";
}

}  // namespace
