/*
 * Checks name changes, coupon codes and the expiry of a migration code, using the common fixture
 * without any set-up of its own. Each test sends calls and compares the replies with the player's
 * stored name, cash or gold.
 */
#include "data/master/const_value.h"
#include "server/service_fixture.h"

namespace {

using NamesAndCoupons = ServiceTest;

TEST_F(NamesAndCoupons, AChangeOfNameIsCheckedAndPaidForOnce) {
  const auto rename = [&](const std::string& name) {
    return Call("SetNickname", {{"Nickname", name}}, CallRoad::Blocking).result["ErrNo"].ToString();
  };
  // Each name is unfit in its own way: blank, a hash sign, brackets, a tab, an emoji, and a length
  // of 15 characters.
  for (const char* unfit : {" ", "a#1", "[b]", "a\tb", "\U0001F600", "fifteen letters"}) {
    EXPECT_EQ(rename(unfit), "TOAST_INVALID_NICKNAME") << unfit;
  }
  MasterTable::Const()->NicknameChangePrice = 30;
  RunAsFunction([](CloudCall& call) { call.user()->Cash = 50; });
  // All three are accepted, yet only one is charged: 50 - 30 = 20. The remaining 20 cannot pay for
  // Cy, so the name stays Bob.
  for (const char* name : {"Ann", "Bob", "Bob"}) EXPECT_EQ(rename(name), "0") << name;
  EXPECT_EQ(rename("Cy"), "SHORTAGE_CASH");
  EXPECT_EQ(BootedUser()->GetNickname(), "Bob");
  EXPECT_EQ(BootedUser()->Cash, 20);
}

TEST_F(NamesAndCoupons, ACouponPaysEachPlayerOnce) {
  File::WriteAtomic(data.Path() + "/coupons.json", R"({
    "HELLO": {"Rewards": [{"RewardType": "Gold", "RewardValue": 70}]},
    "LATER": {"Rewards": [], "MinLevel": 9}})");
  const auto redeem = [&](const char* code) { return Call("ReqCouponCodeReward", {{"CouponCode", code}}).result; };
  const int gold = BootedUser()->Gold;
  EXPECT_EQ(redeem("nope")["Error"], "COUPON_UNKNOWN");
  // The temporary string lives until the whole expression ends, so the pointer stays valid during
  // the call.
  EXPECT_EQ(redeem(std::string(2000, 'x').c_str())["Error"], "COUPON_UNKNOWN") << "whatever was typed";
  // Codes match in any letter case, and the refusal carries the level required, 9.
  EXPECT_EQ(redeem("later")["Params"][0], 9);
  EXPECT_EQ(redeem("hello")["Rewards"][0]["Gold"], 70);
  EXPECT_EQ(redeem("HELLO")["Error"], "COUPON_USED");
  EXPECT_EQ(BootedUser()->Gold, gold + 70);
}

TEST_F(NamesAndCoupons, AMigrationCodeExpires) {
  const Value code = Call("CreatePremiumMigrationInfo").result["PremiumMigrationInfo"]["objectId"];
  // One second past the code's lifetime.
  now = now.AddSeconds(Accounts::kMigrationSeconds + 1);
  EXPECT_FALSE(Call("GetPremiumMigrationInfo", {{"CodeID", code}}).result.Contains("PremiumMigrationInfo"));
}

}  // namespace
