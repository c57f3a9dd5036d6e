#include "server/gacha_fixture.h"

namespace {

// A legend reaches every player's ticker under its summoner's name, for a day; a player without a name is not told
// of.
TEST_F(GachaFunctions, LegendsAreToldToOtherPlayers) {
  const int goal = MasterTable::Instance().CardGachaShop[kHeroes]->LegendGuaranteeGoal();
  const auto summonLegend = [&](const std::string& nickname) {
    Set([&](UserInfo& user) {
      user.Nickname = nickname;
      user.Cash = 10'000;
      user.LegendGuaranteeCount = goal - 1;
    });
    return Draw(kHeroes, "Single").result["Cards"][0]["MasterCardID"].As<int>();
  };
  summonLegend("");
  const int legend = summonLegend("Ada of the Long Name#0001");
  SignUpPlayer("bob");
  const Answer news = Call("FetchGachaCongrats");
  ASSERT_EQ(news.error, "");
  ASSERT_EQ(news.result["List"].AsList().Count(), 1);
  EXPECT_EQ(news.result["List"][0]["Nickname"].ToString(), "Ada of the Long Name#0001");
  EXPECT_EQ(news.result["List"][0]["MasterCardID"].As<int>(), legend);
  for (int i = 0; i < 40; ++i) summonLegend("Bob");
  EXPECT_EQ(Call("FetchGachaCongrats").result["List"].AsList().Count(), 30) << "the ticker keeps the latest";
  now = now.AddHours(25);
  EXPECT_TRUE(Call("FetchGachaCongrats").result["List"].AsList().Empty()) << "a day on, they are no news";
}

// The friends hear of a summon's heroes above the second tier when the player tells of them, once, and only of the
// last summon: one with nothing notable, or a later one, leaves nothing of the earlier to tell.
TEST_F(GachaFunctions, ASummonsGoodHeroesAreToldOnceAndOnlyTheLastSummons) {
  const int goal = MasterTable::Instance().CardGachaShop[kHeroes]->LegendGuaranteeGoal();
  const auto posts = [&] {
    List<FeedPost> found;
    RunAsFunction([&](CloudCall& call) {
      found = NewsFeed(call.database()).News({call.user()->objectId}, now.AddDays(-1), now, 10);
    });
    return found;
  };
  EXPECT_EQ(Call("AddSocialAction_Gacha").error, "NO_SUMMON_TO_TELL");

  Set([&](UserInfo& user) {
    user.Cash = 10'000;
    user.Gold = 10'000;
    user.LegendGuaranteeCount = goal - 1;
  });
  const Answer legend = Draw(kHeroes, "Single");
  ASSERT_EQ(legend.error, "");
  EXPECT_TRUE(legend.result["Tellable"].To<bool>());
  EXPECT_EQ(Call("AddSocialAction_Gacha").error, "NAME_BEFORE_POSTING");
  Set([](UserInfo& user) { user.Nickname = "Ada#0001"; });
  ASSERT_EQ(Call("AddSocialAction_Gacha").error, "");
  ASSERT_EQ(Call("AddSocialAction_Gacha").error, "") << "a repeat is answered";
  const List<FeedPost> told = posts();
  ASSERT_EQ(told.Count(), 1) << "and posts nothing more";
  EXPECT_EQ(told[0].type, "Gacha");
  EXPECT_TRUE(told[0].global) << "a legend is everyone's news";
  const Value param = ParseJson(told[0].param);
  ASSERT_EQ(param["Cards"].AsList().Count(), 1);
  EXPECT_EQ(param["Cards"][0].As<int>(), legend.result["Cards"][0]["MasterCardID"].As<int>());
  EXPECT_EQ(param["ShopId"].As<int>(), kHeroes);

  // Gold summons bring no hero above the second tier.
  const Answer gold = Draw(kGold, "Single");
  ASSERT_EQ(gold.error, "");
  EXPECT_FALSE(gold.result["Tellable"].To<bool>());
  EXPECT_EQ(Call("AddSocialAction_Gacha").error, "NO_SUMMON_TO_TELL");
  EXPECT_EQ(posts().Count(), 1);
}

}  // namespace
