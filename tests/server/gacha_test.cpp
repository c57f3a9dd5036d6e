#include "data/master/master_quest.h"
#include "server/gacha_fixture.h"

namespace {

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

// Every draw fills the no-overlap count up to its target; once it is full, the next legend (the next picked-up hero, in
// a pick-up gacha) is one the player does not hold yet, and a hero new to the player of that kind, by chance too,
// starts the count again. Each draw here is made a legend by its guarantee.
TEST_F(GachaFunctions, AFullNoOverlapCountBringsAHeroNewToThePlayer) {
  struct Kind {
    int shop;
    int target;  // 0: the content's
  };
  for (const Kind kind : {Kind{kHeroes, 4}, Kind{kPickup, 0}}) {
    SCOPED_TRACE(kind.shop);
    const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[kind.shop];
    const bool pickup = shop->IsPickup();
    const auto counts = [&](const Ref<MasterCard>& card) {
      return pickup ? shop->PickupCardIDs.Contains(card->ID) : card->Tier >= kGuaranteedTier;
    };
    const List<Ref<MasterCard>> kinds = shop->GetGachableList(true).Where(counts);
    ASSERT_GT(kinds.Count(), 1);

    // The player holds every hero of that kind but the last.
    UserInfo user;
    for (int i = 0; i + 1 < kinds.Count(); ++i) user.allCards.Add(CardInfo::CreateMockCardInfo(i, kinds[i]->ID, 1, 0));
    user.TargetLegendAvoidOverlapCount = kind.target;
    const int target = pickup ? MasterTable::Const()->MaxPickupAvoidOverlapCount : kind.target;
    ASSERT_GT(target, 1);
    int& count = pickup ? user.PickupAvoidOverlapCount : user.LegendAvoidOverlapCount;
    count = target - 1;

    const int goal = shop->LegendGuaranteeGoal();
    bool lastCame = false;
    for (int draw = 0; draw < target + 30; ++draw) {
      (pickup ? user.LegendGuaranteeCountForPickup : user.LegendGuaranteeCount) = goal - 1;
      const int before = count;
      const Ref<MasterCard> card = DrawCards(user, *shop, 1)[0].card;
      ASSERT_GE(card->Tier, kGuaranteedTier);
      const bool held = user.allCards.Any([&](const Ref<CardInfo>& one) { return one->MasterCardID == card->ID; });
      if (before >= target && counts(card) && !lastCame) EXPECT_FALSE(held) << "draw " << draw << ": a new one";
      ASSERT_EQ(count, counts(card) && !held ? 0 : std::min(before + 1, target)) << "draw " << draw;
      if (!held) user.allCards.Add(CardInfo::CreateMockCardInfo(100 + draw, card->ID, 1, 0));
      lastCame = lastCame || card->ID == kinds.Last()->ID;
    }
    EXPECT_TRUE(lastCame);
    EXPECT_EQ(count, target) << "with every one held, the count stays full";
  }

  // A player without a target has no count.
  UserInfo user;
  DrawCards(user, *MasterTable::Instance().CardGachaShop[kHeroes], 10);
  EXPECT_EQ(user.LegendAvoidOverlapCount, 0);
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

// The free draw offered on a summon page counts toward the legend that the page promises, as its paid draws do.
TEST_F(GachaFunctions, AFreeDrawCountsTowardItsPagesGuarantee) {
  const int goal = MasterTable::Instance().CardGachaShop[kHeroes]->LegendGuaranteeGoal();
  Set([&](UserInfo& user) { user.LegendGuaranteeCount = goal - 1; });
  const Answer free = Draw(kDaily, "Single");
  ASSERT_EQ(free.error, "");
  EXPECT_EQ(free.result["Reason"][0].ToString(), "GACHA_REASON_LEGEND_GUARANTEE");
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.LegendGuaranteeCount; }), 0);

  const int equipmentGoal = MasterTable::Const()->EquipLegendGuaranteeStandard;
  Set([&](UserInfo& user) { user.EquipLegendGuaranteeCount = equipmentGoal - 1; });
  ASSERT_EQ(Call("BuyEquipGacha", {{"GachaID", 2}, {"GachaType", "Single"}}).error, "");
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.EquipLegendGuaranteeCount; }), 0) << "the promised legend came";
}

// The errand of summoning counts every summon, also a free one and one that brings only hero pieces.
TEST_F(GachaFunctions, EverySummonCountsForTheSummoningErrand) {
  const auto errand = [&] {
    return Read<int>([](UserInfo& user) {
      const auto quest = user.CurQuests.Find([](const Ref<UserQuestInfo>& one) {
        return one->GetMasterQuest() && one->GetMasterQuest()->CheckType == "Summon";
      });
      return quest ? static_cast<int>(quest->Count) : -1;
    });
  };
  Set([](UserInfo& user) {
    for (const Ref<MasterCard>& card : MasterTable::Instance().MasterCard) {
      // Every hero below a legend is held, so that the draws repeat, the summon lesson's new hero taken long ago.
      if (card && card->Tier < kGuaranteedTier && !card->Element.empty()) AddCard(user, card->ID);
    }
    user.EasterEggRewardHistory.Add("Tutorial_Gacha9");
  });
  bool repeated = false;
  for (int day = 0; day < 4; ++day, now = now.AddDays(1)) {
    ASSERT_EQ(Call("ReqUpdateQuestList", {}).error, "");
    ASSERT_EQ(errand(), 0) << "day " << day;
    const Answer free = Draw(kDaily, "Single");
    ASSERT_EQ(free.error, "");
    repeated |= free.result["Cards"][0]["Plus"].As<int>() > 0;
    EXPECT_EQ(errand(), 1) << "day " << day;
    const auto shown = free.result["GameUser"]["CurQuests"].AsList().Find([](const Value& quest) {
      return MasterTable::Instance().MasterQuest[quest["MasterQuestID"].As<int>()]->CheckType == "Summon";
    });
    EXPECT_EQ(shown["Count"].As<int>(), 1) << "the game is told, day " << day;
  }
  EXPECT_TRUE(repeated) << "the draws bring heroes held before";
}

// Until the summon lesson is marked played, the day's free hero of a player the game offers it to is one the player
// does not hold, so that the deck lesson a new hero brings always follows; once it is, the free draw may repeat a hero,
// as any draw does.
TEST_F(GachaFunctions, TheSummonLessonsFreeHeroIsNewToThePlayer) {
  const int held = BootedUser()->allCards.Count();
  const int days = 35 - held + 1;  // while the game would offer the lesson, to a player of at most 35 heroes
  ASSERT_GT(days, 5);
  for (int day = 0; day < days; ++day, now = now.AddDays(1)) {
    const Answer free = Draw(kDaily, "Single");
    ASSERT_EQ(free.error, "");
    EXPECT_EQ(free.result["Cards"][0]["Plus"].As<int>(), 0) << "day " << day;
  }
  EXPECT_EQ(BootedUser()->allCards.Count(), held + days);

  Set([](UserInfo& user) {
    user.EasterEggRewardHistory.Add("Tutorial_Gacha9");
    for (const Ref<MasterCard>& card : MasterTable::Instance().MasterCard) {
      if (card && card->Tier < kGuaranteedTier && !card->Element.empty()) AddCard(user, card->ID);
    }
  });
  bool repeated = false;
  for (int day = 0; day < 4; ++day, now = now.AddDays(1)) {
    const Answer free = Draw(kDaily, "Single");
    ASSERT_EQ(free.error, "");
    repeated |= free.result["Cards"][0]["Plus"].As<int>() > 0;
  }
  EXPECT_TRUE(repeated) << "the lesson played, the free draw keeps to the page's odds";
}

// A draw made at the very stroke of midnight belongs to the day it opens, as the game shows it.
TEST_F(GachaFunctions, ADrawAtMidnightIsTheNewDaysFreeDraw) {
  now = DateTime(2030, 5, 7);
  ASSERT_EQ(Draw(kDaily, "Single").error, "");
  now = now.AddSeconds(1);
  EXPECT_EQ(Draw(kDaily, "Single").error, "NOT_ENOUGH_FREE_GACHA");
}

// A player stored before the count had a target takes a new player's at the next boot.
TEST_F(GachaFunctions, APlayerStoredWithoutANoOverlapTargetTakesANewPlayersAtBoot) {
  const int target = Read<int>([](UserInfo& user) { return user.TargetLegendAvoidOverlapCount; });
  ASSERT_GT(target, 0) << "a new player's";
  Set([](UserInfo& user) { user.TargetLegendAvoidOverlapCount = 0; });
  ASSERT_EQ(Call("GameBoot").status, 200);
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.TargetLegendAvoidOverlapCount; }), target);
  Set([](UserInfo& user) { user.TargetLegendAvoidOverlapCount = 7; });
  ASSERT_EQ(Call("GameBoot").status, 200);
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.TargetLegendAvoidOverlapCount; }), 7) << "a target kept";
}

// A draw whose answer was lost is answered again with the same cards, and charges nothing the second time.
TEST_F(GachaFunctions, ARepeatedPressIsNeitherChargedNorDrawnTwice) {
  // A count the draw moves whatever it brings: on by the draws, or back below them with a new legend. Started as far
  // from 0 as from the target, it cannot end where it began, so the reply always carries it.
  Set([](UserInfo& user) {
    user.Cash = 10'000, user.LegendAvoidOverlapCount = user.TargetLegendAvoidOverlapCount / 2;
  });
  const Answer first = Draw(kHeroes, "Multi", "press-1");
  ASSERT_EQ(first.error, "");
  const int cash = Cash();
  const int pieces = Read<int>([](UserInfo& user) { return user.allCards.Sum(&CardInfo::HeroPiece); });
  const int avoid = Read<int>([](UserInfo& user) { return user.LegendAvoidOverlapCount; });
  EXPECT_GT(Read<int>([](UserInfo& user) { return user.TargetLegendAvoidOverlapCount; }), 0) << "a new player's";
  EXPECT_EQ(first.result["GameUser"]["LegendAvoidOverlapCount"].To<int>(), avoid) << "the reply brings the count";
  const Answer again = Draw(kHeroes, "Multi", "press-1");
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(ToJson(again.result["Cards"]), ToJson(first.result["Cards"]));
  EXPECT_EQ(Cash(), cash);
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.LegendAvoidOverlapCount; }), avoid) << "counted once";
  EXPECT_EQ(Read<int>([](UserInfo& user) { return user.allCards.Sum(&CardInfo::HeroPiece); }), pieces);
  ASSERT_EQ(Draw(kHeroes, "Multi", "press-2").error, "");
  EXPECT_LT(Cash(), cash);
}

// A card drawn twice in one draw is new the first time and pays its hero pieces the second. Each copy counts those
// before it on its "Plus", from the held card's own, as a selection's offer shows them; the held card keeps its own.
TEST_F(GachaFunctions, CardsOwnedBeforeComeAsHeroPiecesAndCountTheirCopies) {
  Set([](UserInfo& user) {
    user.Gold = 2'000'000'000;
    for (const Ref<CardInfo>& card : user.allCards) card->Plus = 3;
  });
  const List<int> held = BootedUser()->allCards.Select(&CardInfo::MasterCardID);
  List<int> met = held;
  const Answer answer = Draw(kGold, "Multi100");
  ASSERT_EQ(answer.error, "");
  int owned = 0;
  Map<int, int> earlier;
  for (const Value& card : answer.result["Cards"].AsList()) {
    const int master = card["MasterCardID"].As<int>();
    int& copies = earlier.GetOrAdd(master);
    EXPECT_EQ(card["Plus"].As<int>(), held.Contains(master) ? 3 + copies + 1 : copies) << master;
    copies += 1;
    owned += met.Contains(master);
    met.Add(master);
  }
  EXPECT_TRUE(earlier.Values().Any([](int copies) { return copies > 1; })) << "some hero comes more than once";
  EXPECT_TRUE(BootedUser()->allCards.All([](const Ref<CardInfo>& card) { return card->Plus == 3 || card->Plus == 0; }))
      << "a copy pays pieces and leaves the held card's own count";
  EXPECT_EQ(answer.result["CardPieces"].AsList().Count(), owned);
  EXPECT_GT(owned, 0) << "a hundred cards from fewer than fifty kinds repeat";
  // Each as a reward of hero pieces that names its card, as the reward pop-up shows it.
  for (const Value& piece : answer.result["CardPieces"].AsList()) {
    const Ref<GeneralReward> reward = New<GeneralReward>(piece.AsMap());
    EXPECT_EQ(reward->RewardType, "HeroPiece");
    const Ref<MasterCard> card = FindByID(MasterTable::Instance().MasterCard, reward->Extra);
    ASSERT_TRUE(card) << reward->Extra;
    EXPECT_EQ(reward->RewardValue, card->HeroPiece);
  }
}

}  // namespace
