/*
 * Drives the card-collect reward through the service: the fixture writes one event whose own dates
 * lie in 2020, and the test then sends claims and reads the stored player back. Whether a claim
 * gets as far as the steps depends on the window in admin_data.json, which the test rewrites
 * between claims. The claims must keep their order, since the later ones are judged by the step
 * and the cash that an earlier one paid.
 */
#include "data/player/event_records.h"
#include "server/service_fixture.h"

namespace {

// A card-collect event of four heroes, of which the new player owns cards 0 and 1, that only the operators' switch
// turns on, for a window around the test's day.
class CardCollectTest : public ServiceTest {
 protected:
  // The restart comes after the write so that the server starts with this event in its master
  // data. SetID 7 ties the event to the entry that Switch writes.
  CardCollectTest() {
    content.Write("master/EnchantEvent.json", R"([{'Enabled': true, 'Action': 'CardCollectEvent', 'DayOfWeek': -1,
        'BeginDate': '2020-01-01T00:00:00Z', 'EndDate': '2020-01-02T00:00:00Z', 'SetID': 7,
        'Param': {'CardIDs': [0, 1, 30, 31], 'Rewards': [
          {'CardCnt': 1, 'Reward': {'RewardType': 'Cash', 'RewardValue': 5}},
          {'CardCnt': 3, 'Reward': {'RewardType': 'Cash', 'RewardValue': 50}}]}}])");
    Restart();
  }

  // Replaces the whole file, so the window of an earlier call is gone. No restart follows: a claim
  // made right after must already be judged by the new dates.
  void Switch(const std::string& from, const std::string& to) {
    File::WriteAtomic(data.Path() + "/admin_data.json",
                      R"({"AdminEvent": [{"Activated": true, "SetID": 7, "StartDate": ")" + from +
                          R"(", "EndDate": ")" + to + R"("}]})");
  }

  // With a press name the claim can be sent again as the same press; without one it is a new
  // claim.
  Answer Claim(int cards, const std::string& press = {}) {
    const Dict params{{"EventID", 0}, {"CardCnt", cards}};
    return press.empty() ? Call("ReqCardCollectEventReward", params)
                         : Press(press, "ReqCardCollectEventReward", params);
  }
};

TEST_F(CardCollectTest, AStepPaysOnceWhenEnoughOfTheHeroesAreOwnedAndOnlyWhileTheEventIsSwitchedOn) {
  EXPECT_EQ(Claim(1).error, "Already_End_Event") << "the event's own dates have passed";
  Switch("2030-04-01T00:00:00Z", "2030-05-01T00:00:00Z");
  EXPECT_EQ(Claim(1).error, "Already_End_Event") << "a window that has passed";
  Switch("2030-05-01T00:00:00Z", "2030-05-10T00:00:00Z");
  const int cash = BootedUser()->Cash;
  const Answer claimed = Claim(1, "claim");
  ASSERT_EQ(claimed.status, 200) << claimed.error;
  EXPECT_EQ(BootedUser()->Cash, cash + 5);
  const Answer again = Claim(1, "claim");
  ASSERT_EQ(again.status, 200) << "a claim sent again after a lost answer: " << again.error;
  EXPECT_EQ(ToJson(again.result["Rewards"]), ToJson(claimed.result["Rewards"])) << "is answered as it was";
  EXPECT_EQ(Claim(1).error, "ALREADY_REWARDED") << "a new claim";
  // Cards 0 and 1 are owned, 30 and 31 are not: 2 is short of 3.
  EXPECT_EQ(Claim(3).error, "NOT_ACHIEVED") << "two of the four heroes are owned";
  EXPECT_EQ(Claim(2).error, "INVALID_PARAMETER") << "no such step";
  // Still only the 5 of the first claim: the repeat and the three refusals paid nothing.
  EXPECT_EQ(BootedUser()->Cash, cash + 5);
  EXPECT_EQ(BootedUser()->CardCollectEventInfos.First()->RewardedSteps, List<int>{1});
}

}  // namespace
