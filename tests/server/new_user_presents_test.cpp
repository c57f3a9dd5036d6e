#include "data/player/user_info.h"
#include "server/service_fixture.h"

namespace {

// A plan of three welcome gifts for the accounts made in 2030, and a player made in it.
class NewUserPresentsTest : public ServiceTest {
 protected:
  NewUserPresentsTest() {
    content.Write("master/NewUserPresentType.json", R"([{'ID': 0, 'Enabled': true, 'NewUserPresentTypeID': 4,
        'BeginDate': '2030-01-01T00:00:00Z', 'EndDate': '2031-01-01T00:00:00Z'}])");
    List<Dict> days;
    for (int day = 1; day <= 3; ++day) {
      days.Add({{"ID", day - 1},
                {"Enabled", true},
                {"TypeID", 4},
                {"Day", day},
                {"Reward", List<Value>{Dict{{"RewardType", "Gold"}, {"RewardValue", 100 * day}}}}});
    }
    content.Write("master/NewUserPresent.json", ToJson(days));
    Restart();
    SignUpPlayer("newcomer");
  }

  int Gold() { return BootedUser()->Gold; }
};

// One gift a server day, in the plan's order; a claim sent again the same day pays nothing more, and the plan ends
// after its last day.
TEST_F(NewUserPresentsTest, AGiftADayInOrderUntilThePlanEnds) {
  Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->NewUserPresentTypeID, 0);
  EXPECT_EQ(user->NewUserPresentDay, 1);
  EXPECT_TRUE(user->CheckNewUserPresent());
  const int gold = Gold();

  ASSERT_EQ(Press("day-1", "ReqNewUserPresent", {{"Day", 1}}).error, "");
  EXPECT_EQ(Gold(), gold + 100);
  EXPECT_FALSE(BootedUser()->CheckNewUserPresent()) << "taken today";
  EXPECT_EQ(Press("day-1", "ReqNewUserPresent", {{"Day", 1}}).error, "");
  EXPECT_EQ(Call("ReqNewUserPresent", {{"Day", 1}}).error, "ERROR_ALREADY_TAKEN");
  EXPECT_EQ(Gold(), gold + 100) << "sent again, answered as it was";

  now = now.AddDays(1);
  EXPECT_EQ(BootedUser()->NewUserPresentDay, 2) << "the next server day";
  EXPECT_TRUE(BootedUser()->CheckNewUserPresent());
  EXPECT_EQ(Call("ReqNewUserPresent", {{"Day", 1}}).error, "NEW_USER_PRESENT_CHANGED");
  now = now.AddDays(3);
  EXPECT_EQ(BootedUser()->NewUserPresentDay, 2) << "a day not taken waits";
  ASSERT_EQ(Call("ReqNewUserPresent", {{"Day", 2}}).error, "");
  now = now.AddDays(1);
  ASSERT_EQ(Call("ReqNewUserPresent").error, "");
  EXPECT_EQ(Gold(), gold + 100 + 200 + 300);
  now = now.AddDays(1);
  EXPECT_EQ(BootedUser()->NewUserPresentDay, 4) << "past the last";
  EXPECT_FALSE(BootedUser()->CheckNewUserPresent());
  EXPECT_EQ(Call("ReqNewUserPresent").error, "NEW_USER_PRENSENT_DONE");
  EXPECT_EQ(Gold(), gold + 600);
}

// An account made outside every plan's period has no gifts.
TEST_F(NewUserPresentsTest, NoPlanOutsideItsPeriod) {
  now = DateTime(2032, 1, 1);
  SignUpPlayer("late");
  EXPECT_EQ(BootedUser()->NewUserPresentDay, 0);
  EXPECT_EQ(Call("ReqNewUserPresent").error, "NEW_USER_PRENSENT_DONE");
}

}  // namespace
