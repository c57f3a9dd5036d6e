/*
 * Checks equipment and rune gachas at two levels. The first tests and the level ranges call the
 * draw functions directly on a fresh user and compare many draws with the odds, guarantees and
 * levels in the master tables. The others go through server calls, where the price, ticket, daily
 * free draws and storage cap also apply. The guarantee counters live in the user and pass from
 * draw to draw, so a test that needs a clean count begins with a new user.
 */
#include "server/gacha_fixture.h"

namespace {

// Equipment by the shown tier odds and the shown shares of the slots; runes by the tier odds and the chance of an
// experience rune. Neither free gacha has a guarantee to bend them.
TEST_F(GachaFunctions, EquipmentAndRunesFollowTheShownOdds) {
  constexpr int kDraws = 100'000;
  const MasterTable& tables = MasterTable::Instance();
  UserInfo user;

  // The free gachas' odds, without the guarantee that they share with their pages.
  const Ref<EquipGacha> equipGacha = New<EquipGacha>(*tables.EquipGacha[2]);
  // Changed on a copy made for this test, so the shared tables keep their guarantee for the tests
  // that follow.
  equipGacha->LegendGuarantee = false;
  // The odds used for drawing must equal the shown list exactly; the frequencies below then check
  // that the draws follow it.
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
  // The weights need not add up to 1, so each is divided by their sum: a slot of weight 2 among
  // weights adding up to 8 is expected in a quarter of the draws.
  for (int slot = 0; slot < slots.Count(); ++slot)
    ExpectFrequency(bySlot.GetOr(slot), kDraws, slots[slot] / slots.Sum(), "slot");

  const Ref<RuneGacha> runeGacha = New<RuneGacha>(*tables.RuneGacha[7]);
  runeGacha->LegendGuarantee = false;
  const List<RuneGachaOdds::Group> groups = RuneGachaOdds::Groups(*runeGacha);
  const double total = groups.Sum(&RuneGachaOdds::Group::chance);
  // Maps each rune's ID to the index of its odds group, so that a drawn rune can be counted for
  // its group. A drawn rune missing here stops the test before the lookup.
  Map<int, int> groupOf;
  for (int i = 0; i < groups.Count(); ++i) {
    for (const Ref<MasterRune>& rune : groups[i].runes) groupOf.Set(rune->ID, i);
  }
  // Starts each group at zero, so that a group never drawn is still compared with its expected
  // share.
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
  // Lets one loop test both kinds. Each case turns its draws into pairs of tier and guarantee
  // flag, and reads its own counter from the user.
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
           // An experience rune is given tier -1 so that its own tier cannot pass for a guaranteed
           // one; it counts as a miss.
           return std::pair{one.rune->IsExpRune() ? -1 : one.rune->Tier, one.guaranteed};
         });
       },
       [](UserInfo& user) { return user.RuneLegendGuaranteeCount; }},
  };
  for (const Case& test : cases) {
    ASSERT_GT(test.goal, 1) << test.what;
    UserInfo user;
    // Counts the draws since the last piece of a guaranteed tier. With a goal of 10, nine misses
    // bring it to 9, so the tenth draw must be flagged as guaranteed and sets it back to 0. A
    // lucky piece before that also resets it, and the flag must then stay off.
    int since = 0;
    int guarantees = 0;
    for (const auto& [tier, guaranteed] : test.draw(user, 5000)) {
      ASSERT_EQ(guaranteed, since == test.goal - 1) << test.what;
      if (guaranteed) ASSERT_GE(tier, kGuaranteedTier) << test.what;
      since = tier >= kGuaranteedTier ? 0 : since + 1;
      guarantees += guaranteed;
    }
    // The user's counter must end on the same run of misses, since the next purchase carries on
    // from it.
    EXPECT_EQ(test.counter(user), since) << test.what;
    EXPECT_GT(guarantees, 0) << test.what;
  }
}

// Through the server: the price or ticket is taken, the pieces arrive, the store's cap and the day's free draws hold.
TEST_F(GachaFunctions, EquipmentAndRuneDrawsArePaidAndCapped) {
  // The single ticket pays for the first draw, so the cash stays at 1000. The draw of many that
  // follows has no ticket left and costs more than that.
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
  // Two free draws are allowed in a day. The third is refused, and only two runes are added.
  for (int free = 0; free < 2; ++free)
    ASSERT_EQ(Call("BuyRuneGacha", {{"GachaID", 7}, {"GachaType", "Single"}}).error, "");
  EXPECT_EQ(Call("BuyRuneGacha", {{"GachaID", 7}, {"GachaType", "Single"}}).error, "NOT_ENOUGH_FREE_GACHA");
  EXPECT_EQ(BootedUser()->allRunes.Count(), runes + 2);

  Set([](UserInfo& user) { user.Cash = 100'000; });
  // Whole tens of the room left are filled. With room for 297 runes, 29 draws of ten leave 7
  // places, too few for another ten, so the next draw is refused; with room for exactly 300, none
  // are left.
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
  // Neighbouring ranges must meet without gap or overlap: one that ends at level 20 is followed by
  // one that starts at 21.
  for (int i = 1; i < ranges.Count(); ++i) EXPECT_EQ(ranges[i]->MinLevel, ranges[i - 1]->MaxLevel + 1) << i;
  EXPECT_GE(ranges.Last()->MaxLevel, tables.MasterUserLevel.Count()) << "the highest level has its range";

  // The highest level of the range before, 0 for the first. A range passes only if some drawn rune
  // requires more than this, so it cannot merely repeat the runes of lower ranges.
  int below = 0;
  for (const Ref<RuneGacha>& range : ranges) {
    // A new user for each range, so that no guarantee count carries over from the one before.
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

}  // namespace
