#include <cmath>

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_card_growth_pass.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/player/event_records.h"
#include "data/player/mode_records.h"
#include "data/player/pass_records.h"
#include "data/player/user_info.h"
#include "server/calls/card_draws.h"
#include "server/calls/cloud_call.h"
#include "server/calls/item_draws.h"
#include "server/calls/news_feed.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// Card gachas of the shipped content.
constexpr int kHeroes = 1;     // diamonds or tickets, with the legend guarantee and the same-tier bonus
constexpr int kGold = 2;       // gold, up to a hundred at once
constexpr int kPickup = 3;     // two legends picked up, diamonds or tickets
constexpr int kDaily = 10;     // one free draw a day
constexpr int kEquipment = 1;  // with its guarantee; 2 is free, twice a day
constexpr int kRunes = 1;      // with its guarantee; 7 is free, twice a day

void ExpectFrequency(int seen, int draws, double p, const std::string& what) {
  EXPECT_NEAR(seen / static_cast<double>(draws), p, 4.5 * std::sqrt(p * (1 - p) / draws) + 1e-9) << what;
}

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
  static int PiecesOfTier(const UserInfo& user, int tier) {
    return user.allCards.Where([&](const Ref<CardInfo>& card) { return card->tier() == tier; })
        .Sum(&CardInfo::HeroPiece);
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
  for (int tier = 0; tier < shown.Count(); ++tier) ExpectFrequency(seen[tier], kDraws, shown[tier], "tier");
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

// A picked-up legend takes half of its tier, the other legends share the rest; the legends that were not picked up
// bring the next one on: with the shipped standard of one, no two legends in a row miss the pick-up.
TEST_F(GachaFunctions, PickedUpCardsTakeHalfTheirTierAndComeByTheirGuarantee) {
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[kPickup];
  const int standard = MasterTable::Const()->PickupGuarenteeStandard;
  ASSERT_TRUE(shop->IsPickup());
  ASSERT_EQ(standard, 1);
  UserInfo user;
  Map<int, int> legends;
  int total = 0;
  bool missedLast = false;
  constexpr int kDraws = 100'000;
  for (const DrawnCard& one : DrawCards(user, *shop, kDraws)) {
    if (one.card->Tier < kGuaranteedTier) continue;
    const bool pickedUp = shop->PickupCardIDs.Contains(one.card->ID);
    ASSERT_EQ(one.pickupDue, missedLast);
    if (missedLast) ASSERT_TRUE(pickedUp) << "the legend after one that missed is picked up";
    missedLast = !pickedUp;
    legends.GetOrAdd(one.card->ID) += 1;
    total += 1;
  }
  EXPECT_EQ(user.PickupGuaranteeCount, missedLast ? 1 : 0) << "the count the next draw goes on from";
  // Half by chance, and the guarantee turns every miss's successor: a legend is picked up 2/3 of the time.
  int pickedUp = 0;
  for (const int id : shop->PickupCardIDs) pickedUp += legends.GetOr(id);
  ExpectFrequency(pickedUp, total, 2.0 / 3, "picked-up legends");
  ExpectFrequency(legends.GetOr(shop->PickupCardIDs[0]), pickedUp, 0.5, "each picked-up legend alike");
  EXPECT_GT(legends.Count(), 2) << "the other legends come too";
}

// Every hero bought with diamonds fills the myth counter, the counter's row in the draw's rewards says by how much, and
// a free draw fills nothing.
TEST_F(GachaFunctions, DiamondDrawsFillTheMythCounter) {
  Set([](UserInfo& user) { user.Cash = 100'000; });
  const Answer ten = Draw(kHeroes, "Multi");
  ASSERT_EQ(ten.error, "");
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.MythGachaCounter; }), 10);
  const List<Value>& rewards = ten.result["Rewards"].AsList();
  ASSERT_TRUE(rewards.Any([](const Value& entry) { return entry.AsMap().GetOr("MythGachaCounter") == Value(10); }))
      << ToJson(ten.result["Rewards"]);
  ASSERT_EQ(Draw(kPickup, "Single").error, "");
  ASSERT_EQ(Draw(kDaily, "Single").error, "");
  Set([](UserInfo& user) { user.Gold = 100'000; });
  ASSERT_EQ(Draw(kGold, "Single").error, "");
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.MythGachaCounter; }), 11);
}

// The same hero drawn more than once in one summon pays the bonus of its tier and count, the one the reveal shows on
// its cards; heroes of one tier that differ pay nothing.
TEST_F(GachaFunctions, TheSameHeroDrawnTwicePaysTheBonusTheRevealShows) {
  Set([](UserInfo& user) { user.Cash = 2'000'000'000; });
  int paid = 0;
  for (int call = 0; call < 200; ++call) {
    const Answer answer = Draw(kHeroes, "Multi");
    ASSERT_EQ(answer.error, "");
    Map<int, int> copies;
    for (const Value& card : answer.result["Cards"].AsList()) copies.GetOrAdd(card["MasterCardID"].As<int>()) += 1;
    int expected = 0;
    for (const auto& [master, count] : copies) {
      const int tier = MasterTable::Instance().MasterCard[master]->Tier;
      const auto bonus = MasterTable::Instance().GachaBonus.Find(
          [&](const Ref<GachaBonus>& row) { return row->Tier == tier && row->Count == count; });
      if (count >= 2 && bonus) expected += bonus->Reward.Count();
    }
    const int rewards = answer.result["Rewards"].AsList().Count(
        [](const Value& entry) { return !entry.AsMap().Contains("MythGachaCounter"); });
    ASSERT_EQ(rewards, expected) << ToJson(answer.result["Cards"]);
    ASSERT_EQ(answer.result["MatchingBonus"].As<bool>(), expected > 0);
    paid += expected;
  }
  EXPECT_GT(paid, 0) << "two hundred ten-draws repeat an epic hero now and then";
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
  const Answer ten = Draw(kHeroes, "Multi");
  ASSERT_EQ(ten.error, "");
  // A hero that the ten brings twice may pay diamonds of its own.
  Map<int, int> copies;
  for (const Value& card : ten.result["Cards"].AsList()) copies.GetOrAdd(card["MasterCardID"].As<int>()) += 1;
  int bonusCash = 0;
  for (const auto& [master, count] : copies) {
    const int tier = MasterTable::Instance().MasterCard[master]->Tier;
    const auto bonus = MasterTable::Instance().GachaBonus.Find(
        [&](const Ref<GachaBonus>& row) { return row->Tier == tier && row->Count == count; });
    if (!bonus) continue;
    for (const auto& reward : bonus->Reward)
      if (reward->RewardType == "Cash") bonusCash += reward->RewardValue;
  }
  EXPECT_EQ(Cash(), 5000 - (shop->CurrencyAmount10 - 2 * shop->ReplaceAmount) + bonusCash);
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

// Equipment by the shown tier odds and the shown shares of the slots; runes by the tier odds and the chance of an
// experience rune. Neither free gacha has a guarantee to bend them.
TEST_F(GachaFunctions, EquipmentAndRunesFollowTheShownOdds) {
  constexpr int kDraws = 100'000;
  const MasterTable& tables = MasterTable::Instance();
  UserInfo user;

  const Ref<EquipGacha> equipGacha = tables.EquipGacha[2];
  ASSERT_EQ(EquipmentTierOdds(*equipGacha), equipGacha->GetChances(false));
  Map<int, int> byTier;
  Map<int, int> bySlot;
  for (const DrawnEquipment& one : DrawEquipment(user, *equipGacha, kDraws)) {
    ASSERT_TRUE(one.equipment && one.equipment->Gachable);
    byTier.GetOrAdd(one.equipment->Tier) += 1;
    bySlot.GetOrAdd(one.equipment->EquipType) += 1;
  }
  const List<double> tiers = equipGacha->GetChances(false);
  for (int tier = 0; tier < tiers.Count(); ++tier) ExpectFrequency(byTier.GetOr(tier), kDraws, tiers[tier], "tier");
  const List<double> slots = EquipGacha::PartWeights();
  for (int slot = 0; slot < slots.Count(); ++slot)
    ExpectFrequency(bySlot.GetOr(slot), kDraws, slots[slot] / slots.Sum(), "slot");

  const Ref<RuneGacha> runeGacha = tables.RuneGacha[7];
  const List<RuneGachaOdds::Group> groups = RuneGachaOdds::Groups(*runeGacha);
  const double total = groups.Sum(&RuneGachaOdds::Group::chance);
  Map<int, int> groupOf;
  for (int i = 0; i < groups.Count(); ++i) {
    for (const Ref<MasterRune>& rune : groups[i].runes) groupOf.Set(rune->ID, i);
  }
  List<int> seen;
  for (int i = 0; i < groups.Count(); ++i) seen.Add(0);
  int experience = 0;
  for (const DrawnRune& one : DrawRunes(user, *runeGacha, kDraws)) {
    ASSERT_TRUE(one.rune && groupOf.Contains(one.rune->ID)) << "only what the odds list";
    seen[groupOf.GetOr(one.rune->ID)] += 1;
    experience += one.rune->IsExpRune();
  }
  for (int i = 0; i < groups.Count(); ++i) ExpectFrequency(seen[i], kDraws, groups[i].chance / total, "rune group");
  EXPECT_GT(experience, 0);
  EXPECT_EQ(user.EquipLegendGuaranteeCount + user.RuneLegendGuaranteeCount, 0) << "no guarantee, no count";
}

// The same goal for equipment and runes: the goal-th draw without a piece of a guaranteed tier is one.
TEST_F(GachaFunctions, EquipmentAndRuneGuaranteesFallOnTheirGoals) {
  const MasterTable& tables = MasterTable::Instance();
  const ConstValue& rules = *MasterTable::Const();
  struct Case {
    const char* what;
    int goal;
    std::function<List<std::pair<int, bool>>(UserInfo&, int)> draw;  // tier and guarantee of each
    std::function<int(UserInfo&)> counter;
  };
  const List<Case> cases = {
      {"equipment", rules.EquipLegendGuaranteeStandard,
       [&](UserInfo& user, int count) {
         return DrawEquipment(user, *tables.EquipGacha[kEquipment], count).Select([](const DrawnEquipment& one) {
           return std::pair{one.equipment->Tier, one.guaranteed};
         });
       },
       [](UserInfo& user) { return user.EquipLegendGuaranteeCount; }},
      {"runes", rules.RuneLegendGuaranteeStandard,
       [&](UserInfo& user, int count) {
         return DrawRunes(user, *tables.RuneGacha[kRunes], count).Select([](const DrawnRune& one) {
           return std::pair{one.rune->IsExpRune() ? -1 : one.rune->Tier, one.guaranteed};
         });
       },
       [](UserInfo& user) { return user.RuneLegendGuaranteeCount; }},
  };
  for (const Case& test : cases) {
    ASSERT_GT(test.goal, 1) << test.what;
    UserInfo user;
    int since = 0;
    int guarantees = 0;
    for (const auto& [tier, guaranteed] : test.draw(user, 5000)) {
      ASSERT_EQ(guaranteed, since == test.goal - 1) << test.what;
      if (guaranteed) ASSERT_GE(tier, kGuaranteedTier) << test.what;
      since = tier >= kGuaranteedTier ? 0 : since + 1;
      guarantees += guaranteed;
    }
    EXPECT_EQ(test.counter(user), since) << test.what;
    EXPECT_GT(guarantees, 0) << test.what;
  }
}

// A legend reaches every player's ticker under its summoner's name; a player without a name is not told of.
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

// Pieces of one tier group by the required count become pieces of the player's own cards of that group, at the group's
// price for each result; a repeat pays nothing more.
TEST_F(GachaFunctions, HeroPiecesSynthesiseByTheirGroup) {
  const ConstValue& rules = *MasterTable::Const();
  const int each = rules.RequireHeroPieceSynthesisCount;
  const int price = rules.HeroPieceSynthesisPrice["Amount00"].As<int>();
  const List<Ref<MasterCard>> common = MasterTable::Instance().MasterCard.Where([](const Ref<MasterCard>& card) {
    return card->isEnabled && card->Tier == 0 && card->SubTier == 0 && card->HeroPieceSynthesisEnable;
  });
  const Ref<MasterCard> rare = MasterTable::Instance().MasterCard.Find(
      [](const Ref<MasterCard>& card) { return card->isEnabled && card->Tier == 1 && card->HeroPieceSynthesisEnable; });
  ASSERT_GE(common.Count(), 2);
  ASSERT_TRUE(rare);
  List<int> ids;
  RunAsFunction([&](CloudCall& call) {
    for (const Ref<MasterCard>& master : {common[0], common[1], rare}) {
      const Ref<CardInfo> card = AddCard(*call.user(), master->ID);
      card->HeroPiece = 2 * each;
      ids.Add(card->ID);
    }
    call.user()->Gold = 10 * price;
  });
  const auto synthesise = [&](const Dict& input, int tier = 0) {
    return Call("SynthesisHeroPiece", {{"InputInfo", input}, {"Tier", tier}, {"SubTier", 0}});
  };
  const Dict input{{Format("{0}", ids[0]), each + 5}, {Format("{0}", ids[1]), each - 5}};
  EXPECT_EQ(synthesise({{Format("{0}", ids[0]), each - 1}}).error, "NOT_ENOUGH_HERO_PIECE_SYNTHESIS");
  EXPECT_EQ(synthesise({{Format("{0}", ids[0]), each}, {Format("{0}", ids[2]), each}}).error, "INVALID_SYNTHESIS");
  EXPECT_EQ(synthesise({{Format("{0}", ids[0]), 3 * each}}).error, "NotEnough_HeroPiece");

  const Ref<UserInfo> before = BootedUser();
  const Answer first = synthesise(input);
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(first.result["Rewards"].AsList().Count(), 2);
  int gained = 0;
  for (const Value& reward : first.result["Rewards"].AsList()) {
    const Ref<MasterCard> master = MasterTable::Instance().MasterCard[reward["Extra"].As<int>()];
    EXPECT_EQ(master->Tier, 0);
    EXPECT_TRUE(before->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == master->ID; }));
    gained += reward["HeroPiece"].As<int>();
  }
  const Ref<UserInfo> after = BootedUser();
  EXPECT_EQ(after->Gold, 8 * price);
  EXPECT_EQ(PiecesOfTier(*after, 0), PiecesOfTier(*before, 0) - 2 * each + gained);
  EXPECT_EQ(after->GetCardInfo(ids[2])->HeroPiece, 2 * each);

  const Answer again = synthesise(input);
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Rewards"]), ToJson(first.result["Rewards"]));
  EXPECT_EQ(BootedUser()->Gold, 8 * price);
}

// Rolled as often as one likes while it runs, confirmed once: the offer joins the collection and the gacha is settled.
TEST_F(GachaFunctions, ASelectionGachaIsRolledUntilConfirmedOnce) {
  constexpr int kSelection = 31;
  RunAsFunction([](CloudCall& call) { Grant(call, GeneralReward("SelectionGacha", 3)); });
  RunAsFunction([](CloudCall& call) { Grant(call, GeneralReward("SelectionGacha", 3)); });
  const auto roll = [&](int index) {
    return Call("SelectionGacha", {{"GachaShopID", kSelection}, {"GachaIdx", index}}).error;
  };
  const auto confirm = [&](int index) { return Call("SelectionGachaConfirm", {{"GachaIdx", index}}); };
  EXPECT_EQ(Draw(kSelection, "Multi").error, "GACHA_NOT_SOLD") << "it is never bought";
  EXPECT_EQ(Call("SelectionGacha", {{"GachaShopID", kHeroes}, {"GachaIdx", 0}}).error, "INVALID_SELECTION_GACHA");
  EXPECT_EQ(confirm(0).error, "INVALID_SELECTION_GACHA") << "nothing offered yet";

  // Every roll holds the legend that the shipped chance of 1 promises, in its first place.
  ASSERT_EQ(MasterTable::Const()->SelectionGachaLegend.GetOr(0), 1.0f);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(roll(0), "");
    const int first = BootedUser()->SelectionGachaList[0]->SelectionGachaCards[0];
    ASSERT_GE(MasterTable::Instance().MasterCard[first]->Tier, kGuaranteedTier);
  }
  const List<int> offer = BootedUser()->SelectionGachaList[0]->SelectionGachaCards;
  ASSERT_EQ(offer.Count(), 10);
  const Answer first = confirm(0);
  ASSERT_EQ(first.error, "");
  const List<Value>& added = first.result["AddedCards"].AsList();
  ASSERT_EQ(added.Count(), 10);
  for (int i = 0; i < added.Count(); ++i) EXPECT_EQ(added[i]["MasterCardID"].As<int>(), offer[i]);
  const Ref<UserInfo> after = BootedUser();
  for (const int master : offer)
    EXPECT_TRUE(after->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; }));

  const int pieces = after->allCards.Sum(&CardInfo::HeroPiece);
  EXPECT_EQ(ToJson(confirm(0).result["AddedCards"]), ToJson(first.result["AddedCards"]));
  EXPECT_EQ(BootedUser()->allCards.Sum(&CardInfo::HeroPiece), pieces) << "a repeat pays nothing";
  EXPECT_EQ(roll(0), "Already_End_Gacha");
  EXPECT_EQ(BootedUser()->SelectionGachaList.Count(), 2) << "the other gacha keeps its place";

  now = now.AddDays(4);
  EXPECT_EQ(roll(1), "Already_End_Gacha");
}

// The event gacha's pulls open by day and by chapter; each gives ten cards of its gacha's master row.
TEST_F(GachaFunctions, TheEventGachaGivesTheOpenedPullsAndNoMore) {
  EXPECT_EQ(Call("EventGacha").error, "Already_End_Gacha") << "a player without one";
  Set([&](UserInfo& user) {
    const auto event = New<UserEventGacha>();
    event->Enabled = true;
    event->GachaInfo = Util::DeepCopy(MasterTable::Instance().CardGachaShop[kHeroes]);
    event->GachaInfo->ChanceType = "Myth";  // a copy that the player could have changed counts for nothing
    event->GachaCount = {1, 1, 1};
    event->StartDate = ServerDateTime::FromServerTime(now);
    event->EndDate = ServerDateTime::FromServerTime(now.AddDays(7));
    user.EventGacha = event;
    user.ModClearRecord->Outpost.Clear();
  });
  EXPECT_EQ(Call("EventGacha").error, "NOT_ENOUGH_EVENT_GACHA") << "no chapter cleared yet";
  Set([](UserInfo& user) {
    for (int dungeon = 0; dungeon < 6; ++dungeon) user.ModClearRecord->Outpost.Add(3);  // the first chapter
  });
  now = now.AddDays(1);  // the second day: the first chapter still opens one pull only
  const Ref<UserInfo> start = BootedUser();
  const int open = start->EventGacha->GetRemainCount(start);
  ASSERT_EQ(open, 1);
  const Answer answer = Call("EventGacha", {{"DrawID", "press-1"}});
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.result["Cards"].AsList().Count(), 10);
  for (const Value& card : answer.result["Cards"].AsList()) EXPECT_LT(TierOf(card), 4);
  const int heroes = BootedUser()->allCards.Count();
  // The same press sent again after a lost answer brings the same ten heroes and takes no further pull.
  const Answer again = Call("EventGacha", {{"DrawID", "press-1"}});
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Cards"]), ToJson(answer.result["Cards"]));
  EXPECT_EQ(BootedUser()->allCards.Count(), heroes);
  EXPECT_EQ(Call("EventGacha", {{"DrawID", "press-2"}}).error, "NOT_ENOUGH_EVENT_GACHA");
  EXPECT_EQ(BootedUser()->EventGacha->UseCount, open);
  now = now.AddDays(8);
  EXPECT_EQ(Call("EventGacha").error, "Already_End_Gacha");
}

// The running event summon comes with the start of the game: once an occurrence of its event, never over one that
// still runs, and afresh with the next occurrence.
TEST_F(GachaFunctions, TheRunningEventSummonIsHandedOutOnceAnOccurrence) {
  const Ref<EnchantEvent> event = MasterTable::Instance().EnchantEvent.Find(
      [](const Ref<EnchantEvent>& row) { return row && row->Action == "EventGacha"; });
  ASSERT_TRUE(event);
  const List<int> pulls = event->Param["GachaCount"].To<List<int>>();
  const int days = event->Param["Days"].To<int>();
  const auto startedOn = [](const Ref<UserInfo>& user) { return user->EventGacha->StartDate.ToServerTime(); };
  Set([](UserInfo& user) { user.ModClearRecord->Outpost = List<int>::Filled(30, 3); });  // every chapter cleared

  Ref<UserInfo> user = BootedUser();
  ASSERT_TRUE(user->EventGacha && user->EventGacha->Enabled && user->EventGacha->GachaInfo);
  EXPECT_EQ(user->EventGacha->GachaInfo->ID, event->Param["GachaShopID"].To<int>());
  EXPECT_EQ(user->EventGacha->GachaCount, pulls);
  EXPECT_EQ(startedOn(user), now.Date());
  EXPECT_EQ(user->EventGacha->EndDate.ToServerTime(), now.Date().AddDays(days));
  EXPECT_EQ(user->EventGacha->GetRemainCount(user), pulls[0]) << "the first day's pulls";
  ASSERT_EQ(Call("EventGacha").error, "");
  EXPECT_EQ(BootedUser()->EventGacha->UseCount, 1) << "a second start hands out nothing";

  now = now.AddDays(days);
  user = BootedUser();
  EXPECT_EQ(user->EventGacha->UseCount, 1) << "its days are over, and this month's occurrence was given";
  EXPECT_EQ(Call("EventGacha").error, "Already_End_Gacha");

  now = DateTime(2030, 6, 2, 9);
  user = BootedUser();
  EXPECT_EQ(startedOn(user), DateTime(2030, 6, 2)) << "the next month's";
  EXPECT_EQ(user->EventGacha->UseCount, 0);
  now = DateTime(2030, 6, 25);
  EXPECT_EQ(startedOn(BootedUser()), DateTime(2030, 6, 2)) << "June's is over, and was given";

  // One handed out late in a month runs its days into the next, whose own waits for it to end.
  now = DateTime(2030, 7, 24, 9);
  ASSERT_EQ(startedOn(BootedUser()), DateTime(2030, 7, 24));
  ASSERT_EQ(Call("EventGacha").error, "");
  now = DateTime(2030, 7, 24).AddDays(days).AddHours(-1);
  user = BootedUser();
  EXPECT_EQ(startedOn(user), DateTime(2030, 7, 24));
  EXPECT_EQ(user->EventGacha->UseCount, 1);
  now = now.AddHours(2);
  EXPECT_EQ(startedOn(BootedUser()), now.Date()) << "August's, once July's has ended";
}

// A growth pass pays a step once its card reaches the step's grade, the upgraded side only to those who bought it.
TEST_F(GachaFunctions, AGrowthPassPaysEachReachedStepOnce) {
  const Ref<CardInfo> card = BootedUser()->allCards[0];
  const auto pass = New<MasterCardGrowthPass>();
  pass->Enabled = true;
  pass->TargetCardID = card->MasterCardID;
  pass->BeginDate = ServerDateTime::FromServerTime(now.AddDays(-1));
  pass->EndDate = ServerDateTime::FromServerTime(now.AddDays(7));
  for (const auto& [number, grade, gold] : {std::tuple{1, card->Grade, 100}, std::tuple{2, card->Grade + 1, 200}}) {
    const auto step = New<CardGrowthPassReward>();
    step->Step = number;
    step->Grade = grade;
    step->FreePassReward = New<GeneralReward>("Gold", gold);
    step->DiaPassReward = New<GeneralReward>("Cash", gold / 10);
    pass->PassRewards.Add(step);
  }
  MasterTable::Instance().MasterCardGrowthPass = {pass};
  const auto claim = [&](int step, bool upgrade) {
    return Call("ReqCardGrowthPassReward", {{"MasterID", 0}, {"ReqStep", step}, {"UpgradeReward", upgrade}});
  };
  const int gold = BootedUser()->Gold;
  EXPECT_EQ(claim(2, false).error, "NOT_CLEAR_CONDITION");
  EXPECT_EQ(claim(1, true).error, "NOT_UPGRADED_PASS");
  const Answer first = claim(1, false);
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(claim(1, false).result["Rewards"].AsList().Count(), 1) << "a repeat is answered again";
  EXPECT_EQ(BootedUser()->Gold, gold + 100) << "and pays nothing more";
  EXPECT_EQ(Call("ReqRemainCardGrowthPassReward", {{"MasterID", 0}}).error, "ALREADY_REWARDED");

  Set([&](UserInfo& user) {
    user.GetCardInfo(card->ID)->Grade += 1;
    user.CardGrowthPassUpgradeHistory.Add(0);
  });
  const Answer rest = Call("ReqRemainCardGrowthPassReward", {{"MasterID", 0}});
  ASSERT_EQ(rest.error, "");
  EXPECT_EQ(rest.result["Rewards"].AsList().Count(), 3) << "step 2 free, and both upgraded sides";
  const Ref<UserInfo> after = BootedUser();
  EXPECT_EQ(after->Gold, gold + 300);
  EXPECT_EQ(after->CardGrowthPassInfos[0]->RewardedUpgradeSteps.Count(), 2);
}

// Through the server: the price or ticket is taken, the pieces arrive, the store's cap and the day's free draws hold.
TEST_F(GachaFunctions, EquipmentAndRuneDrawsArePaidAndCapped) {
  Set([](UserInfo& user) {
    user.Cash = 1000;
    user.EquipmentTicket = 1;
  });
  const int pieces = BootedUser()->allEquipItems.Count();
  const Answer ticket = Call("BuyEquipGacha", {{"GachaID", kEquipment}, {"GachaType", "Single"}});
  ASSERT_EQ(ticket.error, "");
  EXPECT_EQ(ticket.result["Rewards"].AsList().Count(), 1);
  EXPECT_EQ(Cash(), 1000);
  EXPECT_EQ(BootedUser()->allEquipItems.Count(), pieces + 1);
  EXPECT_EQ(Call("BuyEquipGacha", {{"GachaID", kEquipment}, {"GachaType", "Multi"}}).error, "SHORTAGE_CASH");

  const int runes = BootedUser()->allRunes.Count();
  for (int free = 0; free < 2; ++free)
    ASSERT_EQ(Call("BuyRuneGacha", {{"GachaID", 7}, {"GachaType", "Single"}}).error, "");
  EXPECT_EQ(Call("BuyRuneGacha", {{"GachaID", 7}, {"GachaType", "Single"}}).error, "NOT_ENOUGH_FREE_GACHA");
  EXPECT_EQ(BootedUser()->allRunes.Count(), runes + 2);

  Set([](UserInfo& user) { user.Cash = 100'000; });
  const int room = MasterTable::Const()->EquipmentMaxCount - BootedUser()->allRunes.Count();
  for (int i = 0; i < room / 10; ++i)
    ASSERT_EQ(Call("BuyRuneGacha", {{"GachaID", kRunes}, {"GachaType", "Multi"}}).error, "") << i;
  EXPECT_EQ(Call("BuyRuneGacha", {{"GachaID", kRunes}, {"GachaType", "Multi"}}).error, "MAX_RUNE_COUNT");
}

// The paid rune summon has a range for every player level, and each range draws runes up to its highest level only,
// its own top ones among them.
TEST_F(GachaFunctions, EachRuneSummonRangeDrawsRunesUpToItsOwnLevel) {
  const MasterTable& tables = MasterTable::Instance();
  List<Ref<RuneGacha>> ranges = tables.RuneGacha.Where(
      [](const Ref<RuneGacha>& row) { return row && row->Enabled && row->CurrencyType1 == "Cash"; });
  ranges.SortBy([](const Ref<RuneGacha>& row) { return row->MinLevel; });
  ASSERT_GE(ranges.Count(), 3);
  EXPECT_EQ(ranges[0]->MinLevel, 1);
  for (int i = 1; i < ranges.Count(); ++i) EXPECT_EQ(ranges[i]->MinLevel, ranges[i - 1]->MaxLevel + 1) << i;
  EXPECT_GE(ranges.Last()->MaxLevel, tables.MasterUserLevel.Count()) << "the highest level has its range";

  int below = 0;
  for (const Ref<RuneGacha>& range : ranges) {
    UserInfo user;
    const List<DrawnRune> drawn = DrawRunes(user, *range, 2000);
    ASSERT_EQ(drawn.Count(), 2000);
    EXPECT_TRUE(drawn.All([&](const DrawnRune& one) { return one.rune->ReqLv <= range->MaxLevel; })) << range->ID;
    EXPECT_TRUE(drawn.Any([&](const DrawnRune& one) { return one.rune->ReqLv > below; }))
        << "range " << range->MinLevel << " to " << range->MaxLevel << " brings runes of its own";
    below = range->MaxLevel;
  }
  Set([](UserInfo& user) { user.Cash = 10'000; });
  const Answer ten = Call("BuyRuneGacha", {{"GachaID", ranges.Last()->ID}, {"GachaType", "Multi"}});
  ASSERT_EQ(ten.error, "");
  EXPECT_EQ(ten.result["Rewards"].AsList().Count(), 10);
}

// A bundle's free summons: one hero a server day, as many as the bundle brought, a repeated press answered once.
TEST_F(GachaFunctions, ABundlesFreeSummonsComeOneAServerDayAndARepeatIsAnsweredOnce) {
  RunAsFunction([](CloudCall& call) {
    const auto info = New<PremiumBenefitInfo>();
    info->BundleID = "bundle.legend";
    info->GachaInfo = MasterTable::Instance().CardGachaShop[kHeroes];
    info->GachaCount = 2;
    call.user()->PremiumBenefit = {info};
  });
  const auto summon = [&](const std::string& press) {
    const Answer answer = Call("PremiumBenefitGacha", {{"BundleID", "bundle.legend"}, {"DrawID", press}});
    return answer.status == 200 ? answer.result : Value(Dict{{"error", answer.error}});
  };
  const Value first = summon("press-1");
  ASSERT_EQ(first["Cards"].AsList().Count(), 1) << ToJson(first);
  EXPECT_EQ(ToJson(summon("press-1")["Cards"]), ToJson(first["Cards"])) << "a repeat is answered from the first";
  EXPECT_EQ(BootedUser()->PremiumBenefit.First()->UseCount, 1);
  EXPECT_EQ(summon("press-2")["error"], "PREMIUM_BENEFIT_NOT_READY") << "the next waits for the server's next day";
  now = now.Date().AddDays(1);
  EXPECT_EQ(summon("press-3")["Cards"].AsList().Count(), 1);
  now = now.AddDays(1);
  EXPECT_EQ(summon("press-4")["error"], "NOT_ENOUGH_PREMIUM_BENEFIT") << "the bundle brought two";
  EXPECT_EQ(summon("press-5")["error"], "NOT_ENOUGH_PREMIUM_BENEFIT");
  EXPECT_EQ(BootedUser()->PremiumBenefit.First()->UseCount, 2);
}

}  // namespace
