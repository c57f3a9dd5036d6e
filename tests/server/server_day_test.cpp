#include "server/calls/server_day.h"
#include "data/player/mode_records.h"
#include "server/calls/invasion_state.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// A player's limits per server day, each kept in the server's notes of the player, which the store gives back as
// JSON: a day noted there must read the same after the server has read the player again.
class ServerDayTest : public ServiceTest {
 protected:
  ServerDayTest() {
    content.Write("master/MasterInvasion.json", R"([{'Enabled': true, 'BossID': 0, 'BossTokenID': 0,
        'BeginDate': '2030-05-01T00:00:00Z', 'DungeonEndDate': '2030-05-20T00:00:00Z',
        'EndDate': '2030-05-21T00:00:00Z', 'CalcRankDurationM': 60}])");
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    values.insert(values.rfind('}'), R"(, "StaminaRechargeByAdMaxCount": 2, "StaminaRechargeAd": 1)");
    content.Write("master/ConstValue.json", values);
    Restart();
  }
};

TEST(NotedTimeTest, ReadsADateItsTextAndItsTicksAlike) {
  const DateTime day(2030, 5, 6);
  for (const Value& noted : {Value(day), Value(day.ToString("o")), Value(day.ticks)}) {
    EXPECT_EQ(NotedTime(noted), day) << ToJson(noted);
    EXPECT_TRUE(NotedOnDay(noted, day.AddHours(23)));
    EXPECT_FALSE(NotedOnDay(noted, day.AddDays(1)));
  }
  EXPECT_EQ(NotedTime(Value("not a day")), std::nullopt);
  EXPECT_EQ(NotedTime(Value()), std::nullopt);
}

TEST_F(ServerDayTest, EachDailyLimitHoldsAfterTheServerReadsThePlayerAgainAndRenewsOnTheNextDay) {
  struct Limit {
    const char* name;
    std::function<void()> open;  // a call that opens the server day for the limit
    std::function<int(const UserInfo&)> read;
    std::function<void(UserInfo&, int)> write;
    int used;     // what the day has used of the limit
    int renewed;  // what the next day's opening call leaves
  };
  const List<Limit> limits = {
      {"the raid's rank boxes", [this] { EXPECT_EQ(Call("GetRaidList").error, ""); },
       [](const UserInfo& user) { return user.TakenRaidRankBoxCount; },
       [](UserInfo& user, int count) { user.TakenRaidRankBoxCount = count; }, 2, 0},
      {"the invasion's daily boss reward",
       [this] { RunAsFunction([](CloudCall& call) { ASSERT_TRUE(RefreshInvasion(call)); }); },
       [](const UserInfo& user) { return user.CurInvasionInfo->DailyBossReward ? 1 : 0; },
       [](UserInfo& user, int taken) { user.CurInvasionInfo->DailyBossReward = taken != 0; }, 1, 0},
      {"the stamina adverts",
       [this] {
         RunAsFunction([](CloudCall& call) { Charge(call, "Stamina", call.user()->CurStamina()); });
         Call("RechargeStaminaAd");
       },
       [](const UserInfo& user) { return user.StaminaRechargeByAdCount; },
       [](UserInfo& user, int count) { user.StaminaRechargeByAdCount = count; }, 2, 1},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.name);
    limit.open();
    RunAsFunction([&](CloudCall& call) { limit.write(*call.user(), limit.used); });
    Restart();
    limit.open();
    EXPECT_EQ(limit.read(*BootedUser()), limit.used) << "the same day, once the server has read the player again";
    now = now.AddDays(1);
    limit.open();
    EXPECT_EQ(limit.read(*BootedUser()), limit.renewed) << "the next day";
  }
}

}  // namespace
