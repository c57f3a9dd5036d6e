/*
 * Checks the rules that depend on time: repeating events, seasons, weekday openings, sale windows,
 * daily renewals and countdowns. The suite runs once for each device zone, and the expected
 * answers are the same in all of them, so a rule that read the device's local date would fail near
 * midnight. Some rules take the time as an argument while others read the server's clock, which a
 * test must therefore set before it asks. The instants are chosen on or right beside a boundary,
 * to pin down which side it belongs to.
 */
#include "data/master/dungeon_event_rules.h"
#include "record_test_helpers.h"

namespace {

// Every rule here must answer alike wherever the device is; the parameter is its zone in hours east.
class MasterTimeRulesTest : public MasterRecordTest, public testing::WithParamInterface<int> {
 protected:
  // The zone is set before the test body runs, so every date a test reads or compares is handled
  // under it.
  MasterTimeRulesTest() { SetDeviceZone(GetParam()); }

  // Builds an event between two midnights in UTC. The weekday is set to -1 because, left out, it
  // would be 0, which limits the event to Sundays as the "{}" event below shows.
  static Ref<EnchantEvent> Event(const std::string& begin, const std::string& end, const std::string& repeat) {
    return ReadRow<EnchantEvent>(ToJson(Dict{
        {"BeginDate", begin + "T00:00:00Z"}, {"EndDate", end + "T00:00:00Z"}, {"Repeat", repeat}, {"DayOfWeek", -1}}));
  }
};

INSTANTIATE_TEST_SUITE_P(Zones, MasterTimeRulesTest, testing::Values(-8, 0, 9));

TEST_P(MasterTimeRulesTest, WeeklyEventsMoveByWholePeriods) {
  const auto event = Event("2024-01-01", "2024-01-03", "Every2Week");
  // Two weeks back from 1 January would be a window from 18 to 20 December, but the event does not
  // repeat before its first begin.
  EXPECT_FALSE(event->IsOpen(DateTime(2023, 12, 19)));
  // One week on is half a period, so nothing is open. The window returns on the 15th, 14 days
  // after the begin, and its end on the 17th is already outside.
  EXPECT_FALSE(event->IsOpen(DateTime(2024, 1, 9)));
  EXPECT_TRUE(event->IsOpen(DateTime(2024, 1, 15)));
  EXPECT_FALSE(event->IsOpen(DateTime(2024, 1, 17)));

  // This text does not move the window as "Every2Week" does: the 15th, open a moment ago, is
  // closed.
  event->Repeat = "EveryWeek";
  EXPECT_FALSE(event->IsOpen(DateTime(2024, 1, 15)));
  EXPECT_TRUE(ReadRow<EnchantEvent>("{}")->IsOpen(DateTime(2024, 1, 7))) << "a Sunday";
}

TEST_P(MasterTimeRulesTest, MonthlyEventsEndOnTheLastDayOfShortMonths) {
  const auto event = Event("2024-01-28", "2024-01-31", "EveryMonth");
  // The February end is cut from the 31st to the 29th and the window keeps its length of three
  // days counted back from there, so it begins on the 26th.
  EXPECT_TRUE(event->IsOpen(DateTime(2024, 2, 27)));
  EXPECT_EQ(event->GetRealEndDate(DateTime(2024, 2, 10)), DateTime(2024, 2, 29));
  // An end that has been reached gives way to the next one, and that is on the 31st again: the
  // shorter month does not carry over.
  EXPECT_EQ(event->GetRealEndDate(DateTime(2024, 2, 29)), DateTime(2024, 3, 31));
  // April ends on the 30th, and three days before that is the 27th, not the 28th of the original
  // begin.
  EXPECT_EQ(event->GetRealBeginDate(DateTime(2024, 4, 1)), DateTime(2024, 4, 27));
  // The window runs across a month's end; on 20 July the end of 1 July has passed, so the next is
  // 1 August.
  EXPECT_EQ(Event("2024-04-25", "2024-05-01", "EveryMonth")->GetRealEndDate(DateTime(2024, 7, 20)),
            DateTime(2024, 8, 1));
}

TEST_P(MasterTimeRulesTest, TheTrialTowerClosesEarlyForItsResults) {
  // The value is in minutes: with a season ending at 12:00 the tower closes at 11:30, and one
  // second earlier it can still be entered.
  InstallRows("ConstValue", R"([{"TrialTowerCalcSeasonResultTime": 30}])");
  InstallRows("MasterTrialTower", R"([{"ID": 0, "BeginDate": "2024-01-01T00:00:00Z", "EndDate": "2024-02-01T12:00:00Z"},
                                      {"ID": 1, "BeginDate": "2024-02-01T12:00:00Z", "EndDate": "2024-03-01T12:00:00Z"}])");
  SetServerNow(DateTime(2024, 2, 1, 11, 29, 59));
  EXPECT_TRUE(MasterTrialTower::GetCurTrialTowerInfo()->IsEnterable());
  SetServerNow(DateTime(2024, 2, 1, 11, 30));
  EXPECT_FALSE(MasterTrialTower::GetCurTrialTowerInfo()->IsEnterable());
  // The instant that ends one season and begins the next belongs to the next.
  SetServerNow(DateTime(2024, 2, 1, 12));
  EXPECT_EQ(MasterTrialTower::GetCurTrialTowerInfo()->ID, 1);
}

// Between seasons the tower shows the last row of its table that has ended, whatever the dates of the rows before it.
TEST_P(MasterTimeRulesTest, BetweenSeasonsTheTowerShowsTheTablesLastEndedRow) {
  // The rows are out of date order on purpose: on 1 May both row 0 and row 1 have ended, row 0 two
  // months later, and row 1 is the answer because it stands further down.
  InstallRows("MasterTrialTower", R"([{"ID": 0, "BeginDate": "2024-03-01T00:00:00Z", "EndDate": "2024-04-01T00:00:00Z"},
                                      {"ID": 1, "BeginDate": "2024-01-01T00:00:00Z", "EndDate": "2024-02-01T00:00:00Z"},
                                      {"ID": 2, "BeginDate": "2024-06-01T00:00:00Z", "EndDate": "2024-07-01T00:00:00Z"}])");
  SetServerNow(DateTime(2024, 1, 1));
  EXPECT_FALSE(MasterTrialTower::GetLastEndedTrialTowerInfo()) << "nothing has ended yet";
  SetServerNow(DateTime(2024, 5, 1));
  EXPECT_FALSE(MasterTrialTower::GetCurTrialTowerInfo());
  EXPECT_EQ(MasterTrialTower::GetLastEndedTrialTowerInfo()->ID, 1) << "table order, not the latest end";
}

TEST_P(MasterTimeRulesTest, MinesOpenOnTheirWeekdaysOrByEvent) {
  const auto mine = ReadRow<MasterMine>(R"({"Enabled": true, "DayOfWeekList": [1, 3]})");
  // Monday 23:00 on the server is already Tuesday for a device nine hours east, and Tuesday 01:00
  // is still Monday for one eight hours west. The server's weekday decides.
  SetServerNow(DateTime(2024, 1, 1, 23));
  EXPECT_TRUE(mine->Enterable());
  SetServerNow(DateTime(2024, 1, 2, 1));
  EXPECT_FALSE(mine->Enterable());
  // The event opens the mine on a Tuesday, until 02:00, but the text of opening days still lists
  // the mine's own weekdays.
  RunEvents(R"([{"Atb": "Mine", "Action": "OpenAllDungeon", "EndDate": "2024-01-02T02:00:00Z"}])");
  EXPECT_TRUE(mine->Enterable());
  EXPECT_EQ(mine->GetEnterableDayStr(), "LABEL_Monday, LABEL_Wednesday");
}

TEST_P(MasterTimeRulesTest, EachKindOfWindowHasItsOwnEnds) {
  // One text is read as three kinds of record, so that the same two dates can be compared under
  // each kind's rule.
  const std::string window = R"({"Enabled": true, "Img": "x", "BuyLimitCount": -1,
    "BeginDate": "2024-05-01T00:00:00Z", "EndDate": "2024-05-08T00:00:00Z"})";
  GiveCard(0);
  for (const bool atStart : {true, false}) {
    const DateTime now(2024, 5, atStart ? 1 : 8);
    SetServerNow(now);
    // The package includes its begin and excludes its end, the growth pass does the reverse, and
    // the banner includes both.
    EXPECT_EQ(ReadRow<MasterTimeLimitShopItem>(window)->IsSellable(user, now), atStart);
    EXPECT_EQ(ReadRow<MasterCardGrowthPass>(window)->Showable(user), !atStart);
    EXPECT_TRUE(ReadRow<ShopBanner>(window)->IsShowable(user, now));
  }
}

TEST_P(MasterTimeRulesTest, WeeklyPackagesRotateOnMondays) {
  const auto item = ReadRow<MasterWeeklyShopItem>(R"({"WeekDivisor": 2, "WeekRemainder": 1})");
  const auto sellsAt = [&](DateTime now) { return item->IsSellable(user, now); };  // the time asked about decides
  // The server's clock stands in the following week, so the first answer would be wrong if the
  // item read the clock and not its argument.
  SetServerNow(DateTime(2024, 1, 8));
  EXPECT_TRUE(sellsAt(DateTime(2024, 1, 1)));
  // The week changes between Sunday 23:59 and Monday 00:00 in UTC, though a device nine hours east
  // has been in Monday for hours by then.
  EXPECT_TRUE(sellsAt(DateTime(2024, 1, 7, 23, 59)));
  EXPECT_FALSE(sellsAt(DateTime(2024, 1, 8)));
}

TEST_P(MasterTimeRulesTest, YearlyWindowsRecur) {
  const auto skin = ReadRow<MasterUISkin>(
      R"({"Repeat": "EveryYear", "BeginDiscountDate": "2019-02-20T00:00:00Z", "EndDiscountDate": "2019-03-01T00:00:00Z"})");
  // The dates are carried over to the year asked about, not the number of days: the window is 9
  // days long in 2019 and 10 in 2024, where it takes in 29 February.
  EXPECT_TRUE(skin->IsDiscount(DateTime(2024, 2, 29, 23)));
  EXPECT_FALSE(skin->IsDiscount(DateTime(2024, 3, 1)));
  EXPECT_EQ(skin->GetRealEndDiscountDate(DateTime(2024, 2, 25)), DateTime(2024, 3, 1));

  const auto quest =
      ReadRow<MasterGuildQuest>(R"({"BeginDate": "2021-12-25T00:00:00Z", "EndDate": "2022-01-01T00:00:00Z"})");
  // The window spans New Year, so the end falls in the year after the begin: 25 December 2024 to 1
  // January 2025.
  EXPECT_EQ(quest->GetBeginDate(DateTime(2024, 6, 1)), DateTime(2024, 12, 25));
  EXPECT_EQ(quest->GetEndDate(DateTime(2024, 6, 1)), DateTime(2025, 1, 1));
}

TEST_P(MasterTimeRulesTest, FreeDrawsRenewAtTheServersMidnight) {
  const auto gacha = ReadRow<EquipGacha>(R"({"CurrencyType1": "Time", "DayLimit": 2, "MembershipBonus": [
    {"MembershipType": "DiaMembership", "BonusCount": 1}, {"MembershipCount": 2, "BonusCount": 10}]})");
  // One membership is active, which adds 1 to the daily 2; the bonus of 10 asks for two
  // memberships. Of the 3 draws 2 are used, which leaves 1 until the day changes.
  user->DiamondMemberDate = DateTime(2025, 1, 1);
  user->EquipFreeGachaDate = DateTime(2024, 1, 1, 10);
  user->EquipFreeGachaCount = 2;
  SetServerNow(DateTime(2024, 1, 1, 23));
  EXPECT_EQ(gacha->GetRemainFreeGachaCount(user), 1);
  SetServerNow(DateTime(2024, 1, 2, 1));
  EXPECT_EQ(gacha->GetRemainFreeGachaCount(user), 3);
}

TEST_P(MasterTimeRulesTest, TheEventMerchantStaysForLeftoverTokens) {
  InstallRows("MasterDungeonEvent", R"([{"BeginDate": "2024-01-01T00:00:00Z", "EndDate": "2024-01-08T00:00:00Z",
    "ExtraShopDate": "2024-01-10T00:00:00Z", "Shop": [{"CurrencyType": "DungeonEventToken", "CurrencyAmount": 5}]}])");
  const auto shows = [&](const std::string& condition) {
    // The closing time lies years ahead, so that the show condition alone decides.
    const auto npc = ReadRow<MasterNpcToken>(R"({"Enabled": true, "CloseTime": "2030-01-01T00:00:00Z"})");
    npc->ShowCondition = condition;
    return npc->IsShowable(user);
  };
  // Five tokens are exactly the price of the one item; with 4 the merchant has nothing to sell
  // this player and stays away.
  user->DungeonEvent = {ReadRow<DungeonEventInfo>(R"({"Token": 5})")};
  SetServerNow(DateTime(2024, 1, 7, 23));
  EXPECT_TRUE(shows("DungeonEvent,0"));
  EXPECT_FALSE(shows("DungeonEventExtraShop,0"));
  // The end of the event itself already belongs to the extra shop, so the two conditions change
  // places at this instant.
  SetServerNow(DateTime(2024, 1, 8));
  EXPECT_FALSE(shows("DungeonEvent,0"));
  EXPECT_TRUE(shows("DungeonEventExtraShop,0"));
  user->DungeonEvent[0]->Token = 4;
  EXPECT_FALSE(shows("DungeonEventExtraShop,0"));
}

TEST_P(MasterTimeRulesTest, AnEventsScreensCountDownToItsEndThenToItsShopsEnd) {
  const auto event =
      ReadRow<MasterDungeonEvent>(R"({"EndDate": "2024-01-08T00:00:00Z", "ExtraShopDate": "2024-01-10T00:00:00Z"})");
  const auto left = [&](DateTime now) { return DungeonEventRules::TimeLeftShown(*event, now); };
  EXPECT_EQ(left(DateTime(2024, 1, 7, 12)), TimeSpan::FromHours(12));
  EXPECT_EQ(left(DateTime(2024, 1, 9)), TimeSpan::FromHours(24)) << "the shop's time, once the event is over";
  // A zero span is still an answer, unlike the result an hour later, when there is nothing left to
  // show.
  EXPECT_EQ(left(DateTime(2024, 1, 10)), TimeSpan::FromHours(0)) << "the last moment of the shop";
  EXPECT_FALSE(left(DateTime(2024, 1, 10, 1)));
}

}  // namespace
