#include <cmath>

#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/item_draws.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// Runes by ID: 0 a common of level 1, 1 a common of level 20, 2 a rare of level 5, 3 an epic of level 8, 4 a legend of
// level 10, 5 an experience rune, 6 a disabled rare, 7 a rare that summons never give, 8 a myth of level 30 (the top).
// Summon row 0 brings one rune of levels 1 to 10 by the group "Box", whose myth share has no rune there; row 1 brings
// three with a legend among them. The book sells row 0, row 1 and a rune around level 28.
constexpr int kCommon = 0;
constexpr int kRare = 2;
constexpr int kEpic = 3;
constexpr int kLegend = 4;
constexpr int kMyth = 8;
constexpr int kOneRune = 0;
constexpr int kThreeRunes = 1;
constexpr int kAroundTwentyEight = 2;

class RuneRewards : public ServiceTest {
 protected:
  RuneRewards() {
    content.Write("master/MasterRune.json", R"({'Defaults': {'Enabled': true, 'Gachable': true}, 'Rows': [
        {'Tier': 0, 'ReqLv': 1}, {'Tier': 0, 'ReqLv': 20}, {'Tier': 1, 'ReqLv': 5}, {'Tier': 2, 'ReqLv': 8},
        {'Tier': 3, 'ReqLv': 10}, {'Tier': 0, 'ReqLv': 1, 'Type': 6}, {'Tier': 1, 'ReqLv': 3, 'Enabled': false},
        {'Tier': 1, 'ReqLv': 3, 'Gachable': false}, {'Tier': 4, 'ReqLv': 30}]})");
    content.Write("master/GachaChance.json", R"([{'Type': 'Box', 'Tier': 0, 'Chance': 0.6},
        {'Type': 'Box', 'Tier': 1, 'Chance': 0.3}, {'Type': 'Box', 'Tier': 2, 'Chance': 0.09},
        {'Type': 'Box', 'Tier': 3, 'Chance': 0.01}, {'Type': 'Box', 'Tier': 4, 'Chance': 0.5},
        {'Type': 'RuneGacha', 'Tier': 0, 'Chance': 0.5}, {'Type': 'RuneGacha', 'Tier': 4, 'Chance': 0.5}])");
    content.Write("master/GachaTable.json", R"([
        {'Enabled': true, 'Count': 1, 'RuneLevelMin': 1, 'RuneLevelMax': 10, 'ChanceType': 'Box'},
        {'ID': 1, 'Enabled': true, 'Count': 3, 'RuneLevelMin': 1, 'RuneLevelMax': 10, 'ChanceType': 'Box',
         'LegendGuarentee': true}])");
    content.Write("master/MasterStoryDungeon.json", "[{'Enabled': true, 'PurchaseLimit': 3}]");
    content.Write("master/MasterStoryDungeonShop.json", R"([
        {'Enabled': true, 'ProductType': 'RuneGacha', 'ProductValue': 0, 'CurrencyType': 'Gold', 'CurrencyAmount': 100},
        {'ID': 1, 'Enabled': true, 'ProductType': 'RuneGacha', 'ProductValue': 1, 'CurrencyType': 'Gold',
         'CurrencyAmount': 300},
        {'ID': 2, 'Enabled': true, 'ProductType': 'RandomRuneByRange', 'ProductValue': 28, 'CurrencyType': 'Gold',
         'CurrencyAmount': 50}])");
    content.Write("master/MasterAchievement.json", R"([{'Enabled': true, 'ProcessBy': 'GreaterOrEqual',
        'ConditionType': 'Level', 'ConditionValue': 1, 'Repeat': 1, 'RewardType': 'RuneGacha', 'RewardValue': 1}])");
    Restart();
    MasterTable::Const()->RandomRuneLevelRange = 3;
    MasterTable::Const()->EquipmentMaxCount = 100;
  }

  Answer Buy(int item) { return Call("BuyStoryShopItem", {{"ShopItemID", item}}); }
  static List<int> RunesOf(const Value& rewards) {
    return rewards.AsList().Select([](const Value& entry) { return entry["Rune"].To<int>(); });
  }
  int Tier(int rune) const { return MasterTable::Instance().MasterRune[rune]->Tier; }
};

// A tier by the group's chances, a tier without a rune in the range leaving its share to the others, and within a
// tier only the enabled, summonable runes of the range that are not for experience.
TEST_F(RuneRewards, ARuneOfARangeComesByItsGroupsTierChancesOverFortyThousandDraws) {
  constexpr int kDraws = 40'000;
  Map<int, int> counts;
  for (int i = 0; i < kDraws; ++i) {
    const Ref<MasterRune> rune = DrawRuneInRange("Box", 1, 10);
    ASSERT_TRUE(rune);
    counts.GetOrAdd(rune->ID) += 1;
  }
  const struct {
    int rune;
    double share;
  } expected[] = {{kCommon, 0.6}, {kRare, 0.3}, {kEpic, 0.09}, {kLegend, 0.01}};
  int seen = 0;
  for (const auto& [rune, share] : expected) {
    const double drawn = static_cast<double>(counts.GetOr(rune)) / kDraws;
    EXPECT_NEAR(drawn, share, 5 * std::sqrt(share * (1 - share) / kDraws) + 1e-3) << "rune " << rune;
    seen += counts.GetOr(rune);
  }
  EXPECT_EQ(seen, kDraws) << "no rune outside the range, disabled, kept from summons or for experience";

  for (int i = 0; i < 200; ++i) EXPECT_EQ(DrawRuneInRange("Box", 1, 10, true)->ID, kLegend);
  EXPECT_FALSE(DrawRuneInRange("Box", 11, 19)) << "no rune lies there";
  EXPECT_FALSE(DrawRuneInRange("Nothing", 1, 10)) << "a group without chances";
}

// The book's rune summons give the runes they drew, one entry each, for the book's price once: a repeat after a lost
// answer is the first answer. Three runes hold a legend; a rune by level keeps to the spread about it.
TEST_F(RuneRewards, TheBooksRuneGoodsPayTheirDrawnRunesOnceAndARepeatIsTheFirstAnswer) {
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 1000; });
  NextCallIsPress("three");
  const Answer three = Buy(kThreeRunes);
  ASSERT_EQ(three.error, "");
  const List<int> runes = RunesOf(three.result["Rewards"]);
  ASSERT_EQ(runes.Count(), 3) << ToJson(three.result["Rewards"]);
  EXPECT_TRUE(runes.Any([&](int rune) { return Tier(rune) >= 3; })) << "the row's legend";
  List<int> owned = BootedUser()->allRunes.Select(&RuneInfo::MasterID);
  List<int> drawn = runes;
  owned.Sort();
  drawn.Sort();
  EXPECT_EQ(owned, drawn);
  EXPECT_EQ(BootedUser()->Gold, 700);

  NextCallIsPress("three");
  const Answer again = Buy(kThreeRunes);
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Rewards"]), ToJson(three.result["Rewards"]));
  EXPECT_EQ(Buy(kThreeRunes).error, "ALREADY_PURCHASED") << "a new press";
  EXPECT_EQ(BootedUser()->allRunes.Count(), 3);
  EXPECT_EQ(BootedUser()->Gold, 700);

  const Answer byLevel = Buy(kAroundTwentyEight);
  ASSERT_EQ(byLevel.error, "");
  EXPECT_EQ(RunesOf(byLevel.result["Rewards"]), List<int>{kMyth}) << "levels 25 to 30: the common of 20 is out";
  EXPECT_EQ(BootedUser()->Gold, 650);
}

// A reward paid one at a time, here an achievement's, pays a summon of three with all three runes: a store without room
// for them refuses the claim whole, and a claim sent again after a lost answer is answered with the first one's runes.
TEST_F(RuneRewards, AClaimOfASummonOfThreePaysEveryRuneOnceAndAFullStoreRefusesItWhole) {
  constexpr int kAchievement = 0;
  MasterTable::Const()->EquipmentMaxCount = 2;
  EXPECT_EQ(Call("ReqAchiReward", {{"ID", kAchievement}}).error, "MAX_RUNE_COUNT");
  EXPECT_TRUE(BootedUser()->allRunes.Empty());
  EXPECT_FALSE(BootedUser()->RewardedAchievement.Contains(kAchievement)) << "still to be claimed";

  MasterTable::Const()->EquipmentMaxCount = 100;
  const Answer first = Press("claim", "ReqAchiReward", {{"ID", kAchievement}});
  ASSERT_EQ(first.error, "");
  List<int> drawn = RunesOf(first.result["Rewards"]);
  ASSERT_EQ(drawn.Count(), 3) << ToJson(first.result["Rewards"]);
  EXPECT_TRUE(drawn.Any([&](int rune) { return Tier(rune) >= 3; })) << "the row's legend";
  List<int> owned = BootedUser()->allRunes.Select(&RuneInfo::MasterID);
  owned.Sort();
  drawn.Sort();
  EXPECT_EQ(owned, drawn);

  const Answer again = Press("claim", "ReqAchiReward", {{"ID", kAchievement}});
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Rewards"]), ToJson(first.result["Rewards"]));
  EXPECT_EQ(BootedUser()->allRunes.Count(), 3);
}

// Every summon of three holds a legend, however rare the legend's own chance; the guarantee does not make every rune
// one.
TEST_F(RuneRewards, EveryDrawOfTheGuaranteedRowHoldsALegend) {
  List<int> all;
  for (int draw = 0; draw < 200; ++draw) {
    RunAsFunction([&](CloudCall& call) {
      const List<Value> paid = Grant(call, List<Ref<GeneralReward>>{New<GeneralReward>("RuneGacha", kThreeRunes)});
      const List<int> runes = RunesOf(Value(paid));
      ASSERT_EQ(runes.Count(), 3);
      EXPECT_TRUE(runes.Any([&](int rune) { return Tier(rune) >= 3; })) << draw;
      all.AddRange(runes);
      call.user()->allRunes.Clear();
    });
  }
  EXPECT_GT(all.Count([&](int rune) { return Tier(rune) < 3; }), 300);
}

// Runes beyond the store's cap refuse the purchase whole: nothing is charged and the good stays for sale.
TEST_F(RuneRewards, ASummonThatOverfillsTheStoreIsRefusedAndChargesNothing) {
  MasterTable::Const()->EquipmentMaxCount = 2;
  RunAsFunction([](CloudCall& call) { call.user()->Gold = 1000; });
  EXPECT_EQ(Buy(kThreeRunes).error, "MAX_RUNE_COUNT");
  EXPECT_EQ(BootedUser()->Gold, 1000);
  EXPECT_TRUE(BootedUser()->allRunes.Empty());
  EXPECT_FALSE(BootedUser()->StoryShopPurchaseHistory.Contains(kThreeRunes));
  ASSERT_EQ(Buy(kOneRune).error, "");
  EXPECT_EQ(BootedUser()->allRunes.Count(), 1);
  EXPECT_EQ(BootedUser()->Gold, 900);
}

}  // namespace
