#include <cmath>

#include "battle/model/card_info.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/card_draws.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

// Card gachas of the shipped content.
constexpr int kHeroes = 1;  // diamonds or tickets, with the legend guarantee and the same-tier bonus
constexpr int kGold = 2;    // gold, up to a hundred at once
constexpr int kDaily = 10;  // one free draw a day

class GachaFunctions : public ServiceTest {
 protected:
  GachaFunctions() : ServiceTest(Paths::SourceDir() + "/content") { SignUpPlayer("ada"); }

  void Set(std::function<void(UserInfo&)> change) {
    RunAsFunction([&](CloudCall& call) { change(*call.user()); });
  }
  template <class T>
  T Read(std::function<T(UserInfo&)> read) {
    T value{};
    RunAsFunction([&](CloudCall& call) { value = read(*call.user()); });
    return value;
  }
  int Cash() {
    return Read<int>([](UserInfo& user) { return user.Cash; });
  }
  Answer Draw(int shop, const char* type, const std::string& drawId = {}) {
    Dict params{{"GachaShopID", shop}, {"GachaType", type}};
    if (!drawId.empty()) params.Set("DrawID", drawId);
    return Call("BuyGacha", params);
  }
  static int TierOf(const Value& card) {
    return MasterTable::Instance().MasterCard[card["MasterCardID"].As<int>()]->Tier;
  }
};

// The odds that the gacha page shows are the odds the server draws by.
TEST_F(GachaFunctions, AHundredThousandCardsFollowTheShownOdds) {
  constexpr int kDraws = 100'000;
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[kGold];
  const List<double> shown = shop->GetChances(false);
  ASSERT_EQ(CardTierOdds(*shop), shown) << "every tier with a chance has cards to give";
  Set([](UserInfo& user) { user.Gold = 2'000'000'000; });

  List<int> seen;
  for (int tier = 0; tier < shown.Count(); ++tier) seen.Add(0);
  for (int call = 0; call < kDraws / 100; ++call) {
    const Answer answer = Draw(kGold, "Multi100");
    ASSERT_EQ(answer.error, "");
    ASSERT_EQ(answer.result["Cards"].AsList().Count(), 100);
    for (const Value& card : answer.result["Cards"].AsList()) seen[TierOf(card)] += 1;
  }
  for (int tier = 0; tier < shown.Count(); ++tier) {
    const double p = shown[tier];
    const double frequency = seen[tier] / static_cast<double>(kDraws);
    EXPECT_NEAR(frequency, p, 4.5 * std::sqrt(p * (1 - p) / kDraws) + 1e-9) << "tier " << tier;
  }
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.Gold; }),
            2'000'000'000 - kDraws / 100 * shop->CurrencyAmount100);
}

// The goal-th draw without a legend is a legend, marked as the guarantee's; a legend by chance starts the count anew.
TEST_F(GachaFunctions, TheLegendGuaranteeFallsExactlyOnItsGoal) {
  const int goal = MasterTable::Instance().CardGachaShop[kHeroes]->LegendGuaranteeGoal();
  ASSERT_GT(goal, 10);
  Set([](UserInfo& user) { user.Cash = 2'000'000'000; });

  int sinceLegend = 0;
  int guarantees = 0;
  for (int call = 0; call < 300; ++call) {
    const Answer answer = Draw(kHeroes, "Multi");
    ASSERT_EQ(answer.error, "");
    const List<Value>& cards = answer.result["Cards"].AsList();
    for (int i = 0; i < cards.Count(); ++i) {
      const bool legend = TierOf(cards[i]) >= kGuaranteedTier;
      const bool guaranteed = answer.result["Reason"][i].ToString() == "GACHA_REASON_LEGEND_GUARANTEE";
      ASSERT_EQ(guaranteed, sinceLegend == goal - 1) << "draw " << call * 10 + i;
      if (guaranteed) ASSERT_TRUE(legend);
      sinceLegend = legend ? 0 : sinceLegend + 1;
      guarantees += guaranteed;
    }
    ASSERT_EQ(Read<int>([](UserInfo& user) { return user.LegendGuaranteeCount; }), sinceLegend);
  }
  EXPECT_GT(guarantees, 0) << "three thousand draws at these odds reach the goal";

  Set([&](UserInfo& user) { user.LegendGuaranteeCount = goal - 1; });
  const Answer single = Draw(kHeroes, "Single");
  EXPECT_GE(TierOf(single.result["Cards"][0]), kGuaranteedTier);
  EXPECT_EQ(single.result["Reason"][0].ToString(), "GACHA_REASON_LEGEND_GUARANTEE");
}

TEST_F(GachaFunctions, PricesTicketsAndShortages) {
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[kHeroes];
  Set([](UserInfo& user) {
    user.Cash = 0;
    user.DiaSummonTicket = 0;
  });
  EXPECT_EQ(Draw(kHeroes, "Single").error, "SHORTAGE_CASH");
  EXPECT_EQ(Draw(kHeroes, "Multi100").error, "GACHA_NOT_SOLD");
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.allCards.Count(); }), BootedUser()->allCards.Count());

  // A ticket pays a single draw whole; for ten, the tickets held pay their part and diamonds the rest.
  Set([](UserInfo& user) {
    user.Cash = 5000;
    user.DiaSummonTicket = 3;
  });
  ASSERT_EQ(Draw(kHeroes, "Single").error, "");
  EXPECT_EQ(Cash(), 5000);
  ASSERT_EQ(Draw(kHeroes, "Multi").error, "");
  EXPECT_EQ(Cash(), 5000 - (shop->CurrencyAmount10 - 2 * shop->ReplaceAmount));
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.DiaSummonTicket; }), 0);
}

// Free draws are the server's to count, by its own day: the game's claim to have watched an advert earns nothing more.
TEST_F(GachaFunctions, FreeDrawsKeepToTheDayLimit) {
  ASSERT_EQ(Draw(kDaily, "Single").error, "");
  EXPECT_EQ(Draw(kDaily, "Single").error, "NOT_ENOUGH_FREE_GACHA");
  EXPECT_EQ(Draw(kDaily, "Multi").error, "GACHA_NOT_SOLD");
  now = now.AddHours(11.5);  // still the same day
  EXPECT_EQ(Draw(kDaily, "Single").error, "NOT_ENOUGH_FREE_GACHA");
  now = now.AddHours(1);
  EXPECT_EQ(Draw(kDaily, "Single").error, "");
}

// A draw whose answer was lost is answered again with the same cards, and charges nothing the second time.
TEST_F(GachaFunctions, ARepeatedPressIsNeitherChargedNorDrawnTwice) {
  Set([](UserInfo& user) { user.Cash = 10'000; });
  const Answer first = Draw(kHeroes, "Multi", "press-1");
  ASSERT_EQ(first.error, "");
  const int cash = Cash();
  const int pieces = Read<int>([](UserInfo& user) { return user.allCards.Sum(&CardInfo::HeroPiece); });
  const Answer again = Draw(kHeroes, "Multi", "press-1");
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Cards"]), ToJson(first.result["Cards"]));
  EXPECT_EQ(Cash(), cash);
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.allCards.Sum(&CardInfo::HeroPiece); }), pieces);
  ASSERT_EQ(Draw(kHeroes, "Multi", "press-2").error, "");
  EXPECT_LT(Cash(), cash);
}

// A card drawn twice in one draw is new the first time and pays its hero pieces the second.
TEST_F(GachaFunctions, CardsOwnedBeforeComeAsHeroPieces) {
  Set([](UserInfo& user) { user.Gold = 2'000'000'000; });
  List<int> met = BootedUser()->allCards.Select(&CardInfo::MasterCardID);
  const Answer answer = Draw(kGold, "Multi100");
  ASSERT_EQ(answer.error, "");
  int owned = 0;
  for (const Value& card : answer.result["Cards"].AsList()) {
    const int master = card["MasterCardID"].As<int>();
    EXPECT_EQ(card["Plus"].As<int>(), met.Contains(master) ? 1 : 0) << master;
    owned += met.Contains(master);
    met.Add(master);
  }
  EXPECT_EQ(answer.result["CardPieces"].AsList().Count(), owned);
  EXPECT_GT(owned, 0) << "a hundred cards from fewer than fifty kinds repeat";
}

}  // namespace
