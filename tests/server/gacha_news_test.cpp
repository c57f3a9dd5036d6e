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

// The friends hear of a summon's heroes above the second tier from the summon itself, once the player has a name:
// the server posts them as they are drawn. A summon before the name is kept until the player asks for it to be told,
// and only the last: one with nothing notable leaves nothing of the earlier to tell.
TEST_F(GachaFunctions, ASummonsGoodHeroesAreToldOnceAndOnlyTheLastSummons) {
  const int goal = MasterTable::Instance().CardGachaShop[kHeroes]->LegendGuaranteeGoal();
  const auto posts = [&] {
    List<FeedPost> found;
    RunAsFunction([&](CloudCall& call) {
      found = NewsFeed(call.database()).News({call.user()->objectId}, now.AddDays(-1), now, 10);
    });
    return found;
  };
  const auto legendDue = [&] {
    Set([&](UserInfo& user) {
      user.Cash = 10'000;
      user.Gold = 10'000;
      user.LegendGuaranteeCount = goal - 1;
    });
  };
  EXPECT_EQ(Call("AddSocialAction_Gacha").error, "NO_SUMMON_TO_TELL");

  legendDue();
  const Answer unnamed = Draw(kHeroes, "Single");
  ASSERT_EQ(unnamed.error, "");
  EXPECT_FALSE(unnamed.result.AsMap().Contains("Tellable")) << "the telling is the server's own";
  EXPECT_TRUE(posts().Empty()) << "no post without a name";
  EXPECT_EQ(Call("AddSocialAction_Gacha").error, "NAME_BEFORE_POSTING");
  Set([](UserInfo& user) { user.Nickname = "Ada#0001"; });
  ASSERT_EQ(Call("AddSocialAction_Gacha").error, "");
  ASSERT_EQ(posts().Count(), 1) << "the kept summon, told once named";

  legendDue();
  const Answer legend = Draw(kHeroes, "Single");
  ASSERT_EQ(legend.error, "");
  ASSERT_EQ(posts().Count(), 2) << "the summon posts at once";
  ASSERT_EQ(Call("AddSocialAction_Gacha").error, "") << "asking again is answered";
  const List<FeedPost> told = posts();
  ASSERT_EQ(told.Count(), 2) << "and posts nothing more";
  for (const FeedPost& post : told) {
    EXPECT_EQ(post.type, "Gacha");
    EXPECT_TRUE(post.global) << "a legend is everyone's news";
  }
  const int drawnLegend = legend.result["Cards"][0]["MasterCardID"].As<int>();
  EXPECT_TRUE(told.Any([&](const FeedPost& post) {
    const Value param = ParseJson(post.param);
    return param["Cards"].AsList().Count() == 1 && param["Cards"][0].As<int>() == drawnLegend &&
           param["ShopId"].As<int>() == kHeroes;
  })) << "the post names the summon's legend and its shop";

  // Gold summons bring no hero above the second tier.
  const Answer gold = Draw(kGold, "Single");
  ASSERT_EQ(gold.error, "");
  EXPECT_EQ(Call("AddSocialAction_Gacha").error, "NO_SUMMON_TO_TELL");
  EXPECT_EQ(posts().Count(), 2);
}

}  // namespace
