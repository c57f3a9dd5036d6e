/*
 * Checks what a player may see, buy and claim in the shops: event shops, packages, banners, card
 * draws and passes. Each test reads a master record from JSON with ReadRow, puts the player into a
 * state by writing to user's lists, and asks the record for its answer. Rules that look rows up in
 * tables get them from InstallRows, and rules that events can alter get those through RunEvents,
 * in both cases before the question is put. The fixture fixes the server's clock, which the dates
 * in the histories are measured against.
 */
#include "data/master/tier_color.h"
#include "record_test_helpers.h"

namespace {

class ShopRecordsTest : public MasterRecordTest {
 protected:
  // Members are initialized before this body runs, so now already holds its date here although it
  // is declared further down.
  ShopRecordsTest() { SetServerNow(now); }

  // Midnight at the start of 1 June; the purchase and event dates below lie on, before or after
  // this instant.
  const DateTime now{2024, 6, 1};
};

TEST_F(ShopRecordsTest, EventShopPagesUnlockAsTheySellOut) {
  const auto event = ReadRow<MasterDungeonEvent>(R"({"Shop": [
    {"CurrencyType": "Cash", "SellCount": 2, "ShopPage": 0},
    {"CurrencyType": "DungeonEventToken", "CurrencyAmount": 100, "ShopPage": 1}]})");
  // With no progress at all the second page counts as locked.
  EXPECT_TRUE(event->IsLockedItem(nullptr, event->Shop[1]));

  const auto progress = ReadRow<DungeonEventInfo>(R"({"Token": 100, "ShopHistory": [1]})");
  user->DungeonEvent = {progress};
  // One of the two on sale has been bought, so one is left. That keeps page 1 locked, and the 100
  // tokens, though they match the price, find nothing to buy.
  EXPECT_EQ(event->RemainSellCnt(progress, event->Shop[0]), 1);
  EXPECT_FALSE(event->RemainBuyableItem(user));

  // Two of two sold opens page 1, where 100 tokens pay the price of 100 exactly; at 99 the answer
  // turns again.
  progress->ShopHistory = {2, 50};
  EXPECT_TRUE(event->RemainBuyableItem(user));
  EXPECT_FALSE(event->PageSoldOut(progress, 1)) << "an unlimited item never sells out";
  progress->Token = 99;
  EXPECT_FALSE(event->RemainBuyableItem(user));
}

TEST_F(ShopRecordsTest, TimeLimitedPackagesNeedTheirPredecessorsAndSomethingNew) {
  const auto item = ReadRow<MasterTimeLimitShopItem>(R"({"ID": 9, "Enabled": true, "IsEventItem": true, "SetID": 2,
    "BuyLimitCount": 1, "ReqPackageList": [3, 4], "Rewards": [{"RewardType": "CardBack", "RewardValue": 6}]})");
  // The required packages are 3 and 4, bought here in the other order, which does not matter. The
  // item still stays hidden because it is an event item and its set 2 has not been activated.
  user->TimeLimitShopHistory = {4, 3};
  EXPECT_FALSE(item->IsShowable(user, now));
  user->ActivatedEventSetID = {ReadRow<EventSetIDInfo>(R"({"SetID": 2, "EndDate": "2024-06-02T00:00:00Z"})")};
  EXPECT_TRUE(item->IsSellable(user, now));

  user->TimeLimitShopHistory = {3};
  EXPECT_FALSE(item->IsShowable(user, now));
  // The 9 is the item's own ID, so its limit of one purchase is used up: it can still be shown but
  // no longer sold.
  user->TimeLimitShopHistory = {3, 4, 9};
  EXPECT_TRUE(item->IsShowable(user, now));
  EXPECT_FALSE(item->IsSellable(user, now));
  // Card back 6 is the package's sole reward; once the player owns it the package is hidden as
  // well.
  user->CardBackList = {6};
  EXPECT_FALSE(item->IsShowable(user, now));
}

TEST_F(ShopRecordsTest, PurchasesCountOnlyWhileTheyCoolDown) {
  const auto item = ReadRow<MasterDailyShopItem>(R"({"ID": 1, "Enabled": true, "BuyLimitCount": 1})");
  // The date is the end of the cooldown, not the time of purchase. It equals now and so has run
  // out; the refusal that follows comes from no event offering item 1 yet.
  user->DailyShopHistory = {ReadRow<PackagePurchaseCooltime>(R"({"ShopItemID": 1, "Date": "2024-06-01T00:00:00Z"})")};
  EXPECT_FALSE(item->IsSellable(user, now));
  RunEvents(
      R"([{"Action": "ShowDailyShopItems", "EndDate": "2024-07-01T00:00:00Z", "Param": {"DailyShopItems": [1]}}])");
  EXPECT_TRUE(item->IsSellable(user, now));
  // With an hour of cooldown left the purchase counts again and fills the limit of one.
  user->DailyShopHistory[0]->Date = ServerDateTime(now.AddHours(1));
  EXPECT_FALSE(item->IsSellable(user, now));

  // The product has no ID in its JSON and so matches ShopItemID 0. Of the entries for it, the
  // first is still cooling down and the second ran out in May, while the third belongs to another
  // item: 5 - 2 = 3.
  user->ChargingStationHistory = Util::DeserializeJson<List<Ref<PackagePurchaseCountCooltime>>>(R"([
    {"ShopItemID": 0, "Date": "2024-06-02T00:00:00Z", "PurchaseCount": 2},
    {"ShopItemID": 0, "Date": "2024-05-02T00:00:00Z", "PurchaseCount": 9},
    {"ShopItemID": 1, "Date": "2024-06-02T00:00:00Z", "PurchaseCount": 9}])");
  EXPECT_EQ(ReadRow<MasterChargeProduct>(R"({"BuyLimitCount": 5})")->GetRemainBuyCount(user), 3);
}

TEST_F(ShopRecordsTest, PackageContentsAndTooltip) {
  SetTexts({{"ItemCountFormat", "{0} x{1}"}, {"CODE_ACC_MILEAGE", "+{0}"}});
  const auto item =
      ReadRow<MasterOneTimeShopItem>(R"({"Name": "Pack", "TooltipTop": "Top", "TooltipBottom": "End", "Mileage": 7,
    "Rewards": [{"RewardType": "RandomCard", "RewardValue": 3}, {"RewardType": "Cash", "RewardValue": 100},
                {"RewardType": "RandomCard", "RewardValue": 3}]})");
  // The two equal RandomCard rewards merge into one entry with an Extra of 2; the Cash reward,
  // which had nothing to merge with, keeps -1.
  EXPECT_EQ(PackageInnerItem::ToMergeedItemList(item->Rewards).Select(&GeneralReward::Extra), (List<int>{2, -1}));
  EXPECT_EQ(item->GetTooltip(), "[FFD766]Pack[-]\nTop\nCARD_TIRE_3 x2\nCash x100\n(+7)\n\nEnd");
}

TEST_F(ShopRecordsTest, ABannerFollowsItsProducts) {
  InstallRows("UISkin", R"([{"Enabled": true, "MarketItemID": "skin"}])");
  // The cache is rebuilt after the row is installed, so that the banner can find the skin by its
  // market ID.
  store.DataCaching();
  const auto banner = ReadRow<ShopBanner>(R"({"Enabled": true, "Img": "x", "MarketItemIDs": ["gone", "skin"]})");
  // The skin row has ID 0, so the player owns the one product that exists; "gone" matches no row
  // and cannot keep the banner up.
  user->UISkinList = {0};
  EXPECT_FALSE(banner->IsShowable(user, now));
  user->UISkinList.Clear();
  EXPECT_TRUE(banner->IsShowable(user, now));
  banner->ReqOpenMod = "Unknown";
  EXPECT_FALSE(banner->IsShowable(user, now));
}

TEST_F(ShopRecordsTest, GachaOddsTakeTheBestEventBonus) {
  InstallRows(
      "GachaChance",
      R"([{"Type": "Cash", "Chance": 0.9}, {"Type": "Myth", "Chance": 1}, {"Type": "Cash", "Chance": 0.1}, {"Type": "Cash"}])");
  InstallRows("MasterCard", R"([{"ID": 0, "isEnabled": true, "Gachable": true, "Job": "Monk"},
    {"ID": 1, "isEnabled": true, "Gachable": true, "Job": "Thief"},
    {"ID": 2, "isEnabled": true, "Gachable": true, "Job": "Monk", "Tier": 2}, {"ID": 3}, {"ID": 4}])");
  // The two Chance bonuses do not add up; the larger, 0.1, is used. It raises tier 1 from 0.1 to
  // 0.2 and the sum to 1.1, which gives 0.9 / 1.1 = 81.82% and 0.2 / 1.1 = 18.18%. The third Cash
  // row has no chance and is not listed.
  RunEvents(
      R"([{"Action": "CashGacha1", "Param1": "Chance", "Param2": 0.1}, {"Action": "CashGacha1", "Param1": "Chance", "Param2": 0.05},
    {"Action": "AddToGachaList", "Param": {"ChanceType": "Cash", "MasterCardID": 3}}])");
  const auto gacha = ReadRow<CardGachaShop>(R"({"ChanceType": "Cash", "Category": "Faith", "PickupCardIDs": [4]})");
  EXPECT_EQ(gacha->GetChanceString("/"),
            "[" + GetTierColorHTML(0) + "]SCNDT_Tier0 81.82%[-]/[00FF00]SCNDT_Tier1 18.18%[-]");
  // Card 1 has the wrong job for the category and card 2 is of a tier without a chance. Card 3 is
  // not gachable by its own row but is added by the event, and card 4, the pickup, appears when
  // the argument is true.
  EXPECT_EQ(IDs(gacha->GetGachableList(false)), (Ints{0, 3}));
  EXPECT_EQ(IDs(gacha->GetGachableList(true)), (Ints{0, 3, 4}));
}

TEST_F(ShopRecordsTest, LevelUpPacksPayTheirPaidPartToBuyersOnly) {
  // Reward 5 has no condition to hold it back, yet it belongs to Step 1 and the pack to step 0, so
  // no count below includes it.
  InstallRows("MasterLvUPPackageReward",
              R"([{"ID": 4, "Condition": 10, "Reward": [{"RewardType": "Cash", "RewardValue": 5}],
    "FreeReward": [{"RewardType": "Gold", "RewardValue": 9}]}, {"ID": 5, "Step": 1, "Reward": [{}]}])");
  const auto pack = ReadRow<MasterLevelUpPackShopItem>("{}");
  EXPECT_EQ(pack->GetTotalCash(), 5);
  user->Level = 9;
  EXPECT_EQ(pack->GetCanTakeRewardCnt(user), 0);
  user->Level = 10;
  EXPECT_EQ(pack->GetCanTakeRewardCnt(user), 1);
  // Buying the pack adds the paid part of reward 4 to its free part, which level 10 had already
  // unlocked.
  user->LevelUpPackShopHistory = {0};
  EXPECT_EQ(pack->GetCanTakeRewardCnt(user), 2);
  user->LevelUpPackFreeRewardRecord = {4};
  EXPECT_EQ(pack->GetRemainRewardCnt(user), 1);
}

TEST_F(ShopRecordsTest, AGrowthPassPaysForTheGradesReached) {
  const auto pass = ReadRow<MasterCardGrowthPass>(
      R"({"PassRewards": [{"Step": 1, "Grade": 5}, {"Step": 2, "Grade": 0, "IsTR": true}]})");
  GiveCard(0)->Grade = 5;
  EXPECT_EQ(pass->GetRemainRewardCount(user), 1);
  // The pass has no ID in its JSON, so the 0 here and the MasterID 0 below both refer to it. The
  // purchase raises the count by one and a rewarded step lowers it by one.
  user->CardGrowthPassUpgradeHistory = {0};
  EXPECT_EQ(pass->GetRemainRewardCount(user), 2);
  user->CardGrowthPassInfos = {ReadRow<CardGrowthPassInfo>(R"({"MasterID": 0, "RewardedSteps": [1]})")};
  EXPECT_EQ(pass->GetRemainRewardCount(user), 1);
}

TEST_F(ShopRecordsTest, RaidPassRewardsSortByScoreThenBoss) {
  InstallRows("MasterRaidPassReward",
              R"([{"ID": 0, "BossID": 1, "Score": 10}, {"ID": 1, "BossID": 2, "Score": 10, "IsPaidReward": true},
    {"ID": 2, "BossID": 1, "Score": 10}, {"ID": 3, "BossID": 1, "Score": 20}, {"ID": 4, "BossID": 3, "Score": 30}])");
  const auto pass = ReadRow<MasterRaidPass>(R"({"BossID": [2, 1]})");
  const auto sorted = pass->GetSortedRewards();
  EXPECT_EQ(sorted.Keys(), (List<int>{20, 10}));
  // Within a score the order follows the pass's BossID list, so boss 2 comes before boss 1.
  // Rewards 0 and 2 share boss and score, and the first of them stands for both.
  EXPECT_EQ(IDs(sorted[10]), (Ints{1, 0}));

  user->CurRaidPassInfo = ReadRow<RaidPassInfo>(R"({"PassPoints": {"1": 10, "2": 99}, "RewardedHistory": [2]})");
  // Reward 1 is paid and the pass was not bought, reward 2 has been taken, and reward 3 needs 20
  // points where boss 1 has 10.
  EXPECT_EQ(IDs(pass->GetRewards().Where([&](const auto& reward) { return reward->CanTake(user, pass); })), Ints{0});
}

}  // namespace
