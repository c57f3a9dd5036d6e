/*
 * Checks two kinds of expedition on a clock moved by hand: a free one that earns by the hour up to
 * a cap, and a timed one paid for in stamina. The constructor writes small reward tables into the
 * content and restarts the service, so that the expected sums can be worked out by hand. Payouts
 * are scaled by a multiplier that the server reports in its answer, and the tests take it from
 * there. Claiming the free expedition starts the next one at once, while a timed one has to be
 * started again by a call.
 */
#include "data/player/expedition_records.h"
#include "server/service_fixture.h"

namespace {

// A free expedition of 40 gold and 60 card experience an hour, with a friend point that always drops each hour, ten
// minutes before it may come home and twelve hours at most; a chapter of one dungeon for the timed expedition.
class ExpeditionTest : public ServiceTest {
 protected:
  ExpeditionTest() {
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // The new constants go in just before the last closing brace, so the other values stay as they
    // are. The text starts with a comma and therefore needs at least one entry before it.
    values.insert(values.rfind('}'), R"(, "FreeExpeditionData": {"MinRewardMinutes": 10, "MaxRewardMinutes": 720,
        "NotiActiveMinutes": 60, "FriendPointRatio": 0.1}, "ExpeditionMaxRewardRatio": 1.2,
        "ExpeditionMinRewardRatio": 0.8)");
    content.Write("master/ConstValue.json", values);
    content.Write("master/MasterFreeExpeditionReward.json", R"([{'ChapterCount': 0, 'LevelStandard': 1,
        'MaxRuneLevel': 5, 'Items': [{'ItemType': 'Gold', 'ItemAmount': 40}, {'ItemType': 'CardExp',
        'ItemAmount': 60}, {'ItemType': 'FriendPoint', 'ItemAmount': 0.999999}]}])");
    content.Write("master/MasterOutpostDungeon.json",
                  "[{'Enabled': true, 'Stamina': 5, 'Gold': 800, 'CardExp': 30, 'Stage': [[0]]}]");
    // The restart has to follow the writes, so that the service runs on the new tables.
    Restart();
  }

  // A saveIndex of -1 saves no deck. Any other number names the deck to save, and the claim is
  // refused if the player has no such deck.
  Answer Claim(int saveIndex = -1) {
    return Call(
        "FreeExpeditionEnd",
        {{"FreeMulligan", false}, {"Rejected", List<int>()}, {"ByAd", false}, {"SaveBattleSettingIndex", saveIndex}});
  }

  // Writes the stars straight into the record, to meet the condition that ExpeditionStart sets.
  void GiveThreeStars() {
    RunAsFunction([](CloudCall& call) { call.user()->ModStarRecord->GetRecord("Outpost")->Add(3); });
  }
};

TEST_F(ExpeditionTest, TheFreeExpeditionPaysTheServersHoursOnceAndStartsAgain) {
  ASSERT_EQ(Call("InitFreeExpedition").status, 200);
  const Ref<FreeExpeditionInfo> first = BootedUser()->FreeExpeditionInfo;
  EXPECT_EQ(first->StartTime, now);
  EXPECT_EQ(first->RewardsByTime.Count(), 12) << "one entry for each hour up to the cap";
  EXPECT_EQ(first->PreDefinedThreeCards.Count(), 3);
  now = now.AddMinutes(5);
  ASSERT_EQ(Call("InitFreeExpedition").status, 200);
  EXPECT_EQ(BootedUser()->FreeExpeditionInfo->StartTime, first->StartTime) << "a second tap keeps the first";
  EXPECT_EQ(Claim().error, "EXPEDITION_NOT_READY");

  // 5 and 175 minutes make 180, three full hours: 3 * 40 = 120 gold and 3 * 60 = 180 card
  // experience before the multiplier.
  now = now.AddMinutes(175);  // three hours out
  const int gold = BootedUser()->Gold;
  const int friendPoints = BootedUser()->FriendPoint;
  NextCallIsPress("claim");
  const Answer paid = Claim();
  ASSERT_EQ(paid.status, 200) << paid.error;
  const float multiplier = paid.result["CardExpMultiplier"].To<float>();
  EXPECT_GE(multiplier, 1.0f);
  // Amounts are rounded up after multiplying. Taking off 1e-6 first keeps a tiny rounding error
  // from adding a whole unit: 198 still gives 198, while 198.3 gives 199.
  EXPECT_EQ(paid.result["CardExp"].As<int>(), static_cast<int>(std::ceil(180 * multiplier - 1e-6)));
  EXPECT_EQ(BootedUser()->Gold - gold, static_cast<int>(std::ceil(120 * multiplier - 1e-6)));
  EXPECT_EQ(BootedUser()->FriendPoint - friendPoints, 3) << "the three hours' drops";
  EXPECT_EQ(BootedUser()->FreeExpeditionInfo->StartTime, now) << "the next expedition starts at once";

  NextCallIsPress("claim");
  EXPECT_EQ(ToJson(Claim().result["Rewards"]), ToJson(paid.result["Rewards"])) << "a lost answer, unpaid";
  EXPECT_EQ(Claim().error, "EXPEDITION_NOT_READY") << "a new press";
  EXPECT_EQ(BootedUser()->FriendPoint - friendPoints, 3);
  EXPECT_EQ(Claim(1).error, "EXPEDITION_NOT_READY") << "another claim is a new one";

  now = now.AddDays(4);  // far past the cap
  // 96 hours have passed since the last claim, but the cap of 720 minutes lets 12 of them count,
  // with one friend point for each.
  const int before = BootedUser()->FriendPoint;
  ASSERT_EQ(Claim().status, 200);
  EXPECT_EQ(BootedUser()->FriendPoint - before, 12) << "no more than twelve hours count";
}

TEST_F(ExpeditionTest, ANewDeckIsRefusedUnlessThePlayerHasIt) {
  ASSERT_EQ(Call("InitFreeExpedition").status, 200);
  // An hour is well past the ten-minute minimum, so only the deck can be the reason for the
  // refusal.
  now = now.AddHours(1);
  EXPECT_EQ(Claim(9).error, "INVALID_DECK");
  // A successful claim would have set StartTime to now. The old time shows that the refused one
  // did not end the expedition.
  EXPECT_EQ(BootedUser()->FreeExpeditionInfo->StartTime, now.AddHours(-1)) << "nothing changed";
  // The other parameters are left out here, and the claim must work without them.
  EXPECT_EQ(Call("FreeExpeditionEnd", {{"SaveBattleSettingIndex", -1}}).status, 200);
}

TEST_F(ExpeditionTest, ATimedExpeditionCostsStaminaByItsLengthAndPaysWhenBack) {
  const Dict start{{"ChapterID", 0}, {"HardLevel", 0}, {"BattleSettingIndex", 0}, {"StaminaRatio", 0.5}};
  EXPECT_EQ(Call("ExpeditionStart", start).error, "REQ_THREE_STAR");
  GiveThreeStars();
  Dict tooMuch = start;
  tooMuch.Set("StaminaRatio", 1.5);
  EXPECT_NE(Call("ExpeditionStart", tooMuch).status, 200);

  const int stamina = BootedUser()->CurStamina();
  ASSERT_EQ(Press("set-out", "ExpeditionStart", start).status, 200);
  const Ref<UserInfo> away = BootedUser();
  EXPECT_EQ(stamina - away->CurStamina(), 15) << "half of six times the base of 5";
  EXPECT_EQ(away->ExpeditionInfo->Duration, 360);
  EXPECT_EQ(Press("set-out", "ExpeditionStart", start).status, 200)
      << "the start whose answer was lost is answered again";
  EXPECT_EQ(stamina - BootedUser()->CurStamina(), 15) << "and charged once";
  EXPECT_EQ(Call("ExpeditionStart", start).error, "EXPEDITION_RUNNING");
  EXPECT_EQ(Call("ExpeditionEnd", {{"FreeMulligan", false}, {"ByAd", false}}).error, "EXPEDITION_NOT_READY");

  // Exactly the Duration of the expedition, so this is the first minute at which it may be
  // claimed.
  now = now.AddMinutes(360);
  const int gold = BootedUser()->Gold;
  const Answer paid = Press("back", "ExpeditionEnd", {{"FreeMulligan", false}, {"ByAd", false}});
  ASSERT_EQ(paid.status, 200) << paid.error;
  // 15 stamina of a base of 5: three times the base at a rate halfway between 1.2 and 0.8.
  const int base = static_cast<int>(std::floor(3 * (1.2 + (0.8 - 1.2) * 0.4) * 800));
  const float multiplier = paid.result["CardExpMultiplier"].To<float>();
  EXPECT_EQ(BootedUser()->Gold - gold, static_cast<int>(std::ceil(base * multiplier - 1e-6)));
  // The record stays after payment and is only marked as rewarded. A new claim then finds no
  // expedition to pay, and a new start is no longer held up by a running one.
  EXPECT_TRUE(BootedUser()->ExpeditionInfo->Rewarded);
  EXPECT_EQ(Press("back", "ExpeditionEnd", {{"FreeMulligan", false}, {"ByAd", false}}).status, 200) << "a lost answer";
  EXPECT_EQ(Call("ExpeditionEnd", {{"FreeMulligan", false}, {"ByAd", false}}).error, "NO_EXPEDITION") << "a new press";
  EXPECT_EQ(BootedUser()->Gold - gold, static_cast<int>(std::ceil(base * multiplier - 1e-6)));
  EXPECT_EQ(Call("ExpeditionStart", start).status, 200) << "the next one may set out";
}

}  // namespace
