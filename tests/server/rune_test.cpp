/*
 * Sends the server's rune calls through the fixture's in-process service, over the shipped
 * content, and checks refusals, charges and stored results. Runes and money are first planted
 * inside the server by code run as a cloud function; the call under test then goes the way of the
 * game's requests, and the outcome is read from a newly booted player. Calls that must not pay
 * twice are sent again under the same press id. Expected prices and odds mostly come from the
 * loaded tables and the RuneComposing functions, so the tables must be loaded before they are
 * asked for.
 */
#include <cmath>

#include "battle/model/battle_user.h"

#include "core/bit_set.h"
#include "data/master/const_value.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/calls/rune_draws.h"
#include "server/calls/wallet.h"
#include "server/service_fixture.h"

namespace {

// Masters of the shipped content.
constexpr int kEmbers = 0;     // tier 0
constexpr int kRipples = 1;    // tier 0
constexpr int kHearth = 3;     // tier 1
constexpr int kLearning = 12;  // an experience rune
constexpr int kCrown = 11;     // tier 4, of ability level 8
constexpr int kClockworkEmber = 158;
constexpr int kClockworkTide = 159;

class RuneFunctions : public ServiceTest {
 protected:
  // The base class has already signed up a player of its own. This second sign-up replaces the
  // session token, so the calls of these tests act for "ada", while playerId still names the first
  // one.
  RuneFunctions() : ServiceTest(Paths::SourceDir() + "/content") { SignUpPlayer("ada"); }

  // Returns the new runes' object ids in the order they were added. A negative uses leaves the
  // Count that AddRune gave, while zero or more overwrites it; the clockwork tests set it so that
  // their sums are known.
  List<std::string> Give(int master, int count, int uses = -1) {
    List<std::string> ids;
    RunAsFunction([&](CloudCall& call) {
      for (int i = 0; i < count; ++i) {
        const Ref<RuneInfo> rune = AddRune(*call.user(), master);
        if (uses >= 0) rune->Count = uses;
        ids.Add(rune->objectId);
      }
    });
    return ids;
  }
  void SetPurse(int gold, int cash = 0) {
    RunAsFunction([&](CloudCall& call) {
      call.user()->Gold = gold;
      call.user()->Cash = cash;
    });
  }
  // Boots the player for each lookup, so it shows what the server holds now. The result is null
  // once the rune is gone, and changes made to it do not reach the server.
  Ref<RuneInfo> Rune(const std::string& id) { return BootedUser()->GetRuneInfo(id); }
  Ref<BattleSetting> Deck() { return BootedUser()->BattleSetting[0]; }
  // Saves the whole board of three places at once, with an empty string for an empty place, and
  // returns the error text, which is empty on success.
  std::string Mount(const List<std::string>& board) {
    return Call("SaveRuneSetting", {{"BattleSettingIndex", 0}, {"RuneSetting", Ids(board)}}).error;
  }
  static Value Ids(const List<std::string>& ids) {
    return Value(ids.Select([](const std::string& id) { return Value(id); }));
  }
  static List<Ref<MasterRune>> Masters(const List<int>& ids) {
    return ids.Select([](int id) { return MasterTable::Instance().MasterRune[id]; });
  }
};

TEST_F(RuneFunctions, ThreeRunesOfATierComposeForTheShownPriceAndARepeatPaysOnce) {
  // Two embers are given here and only the first is used, so a spare stays in the bag and is part
  // of the count taken before composing.
  const List<std::string> three = {Give(kEmbers, 2)[0], Give(kEmbers, 1)[0], Give(kRipples, 1)[0]};
  const std::string hearth = Give(kHearth, 1)[0];
  const std::string learning = Give(kLearning, 1)[0];
  const std::string clockwork = Give(kClockworkEmber, 1)[0];
  const auto compose = [&](const List<std::string>& ids, int level) {
    return Call("ComposeRune", {{"RuneIDs", Ids(ids)}, {"ComposeLevel", level}});
  };
  const int price = RuneComposing::Price(Masters({kEmbers, kEmbers, kRipples}), 2);
  // A price of zero would make the purse of price - 1 below negative and the shortage check
  // meaningless.
  ASSERT_GT(price, 0);

  // The refusals must leave the runes alone, since the same three are composed further down. The
  // first cases are too few runes, one rune named twice, and runes of two tiers.
  EXPECT_EQ(compose({three[0], three[1]}, 1).error, "Invalid_Compose_Rune");
  EXPECT_EQ(compose({three[0], three[0], three[1]}, 1).error, "Invalid_Compose_Rune");
  EXPECT_EQ(compose({three[0], three[1], hearth}, 1).error, "Invalid_Compose_Rune");
  EXPECT_EQ(compose({three[0], three[1], learning}, 1).error, "ERR_EXP_RUNE");
  EXPECT_EQ(compose({three[0], three[1], clockwork}, 1).error, "ERR_ARTIFICIAL_RUNE");
  EXPECT_EQ(compose({three[0], three[1], "someone else's"}, 1).error, "RUNE_NOT_FOUND");
  EXPECT_EQ(compose(three, 0).error, "RUNE_COMPOSE_LEVEL_INVALID");
  EXPECT_EQ(compose(three, RuneComposing::HighestLevel(0) + 1).error, "RUNE_COMPOSE_LEVEL_INVALID");
  // Puts one of the three on the board to provoke the refusal. The empty board two lines on frees
  // it again, without which the later compositions would be refused for the same reason.
  ASSERT_EQ(Mount({three[2], "", ""}), "");
  EXPECT_EQ(compose(three, 2).error, "ERR_USING_RUNE");
  ASSERT_EQ(Mount({"", "", ""}), "");
  SetPurse(price - 1);
  EXPECT_EQ(compose(three, 2).error, "SHORTAGE_GOLD");

  // Five more than the price: one charge leaves exactly 5, so the purse checked at the end tells
  // whether the repeat was charged too.
  SetPurse(price + 5);
  // Counted before the press is announced, because booting is itself a call and would use up the
  // press meant for the composition.
  const int before = BootedUser()->allRunes.Count();
  NextCallIsPress("compose");
  const Answer first = compose(three, 2);
  ASSERT_EQ(first.error, "");
  NextCallIsPress("compose");
  const Answer again = compose(three, 2);  // the first answer was lost
  ASSERT_EQ(again.error, "");
  const int rewarded = first.result["Rewards"][0]["Rune"].As<int>();
  EXPECT_EQ(again.result["Rewards"][0]["Rune"].As<int>(), rewarded);

  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->Gold, 5);
  // Three runes are spent and one is made, so the bag ends at before - 3 + 1.
  EXPECT_EQ(user->allRunes.Count(), before - 2);
  EXPECT_TRUE(three.All([&](const std::string& id) { return !user->GetRuneInfo(id); }));
  // Relies on a new rune being added at the end of allRunes.
  const Ref<RuneInfo> made = user->allRunes.Last();
  const List<RuneComposing::Odds> odds = RuneComposing::Candidates(
      RuneComposing::Row(0, 2), RuneComposing::ResultLevel(Masters({kEmbers, kEmbers, kRipples})));
  EXPECT_EQ(made->MasterID, rewarded);
  EXPECT_TRUE(odds.Any([&](const RuneComposing::Odds& entry) { return entry.rune->ID == made->MasterID; }));
  // The repeat brings the game what the lost answer would have: the rune made and the purse.
  ASSERT_EQ(again.result["AddedRunes"].AsList().Count(), 1);
  EXPECT_EQ(again.result["AddedRunes"][0]["objectId"].AsText(), made->objectId);
  EXPECT_EQ(again.result["GameUser"]["Gold"].As<int>(), 5);
}

TEST_F(RuneFunctions, ThePriceKeepsTwoDigitsAndDoublesByLevel) {
  const List<Ref<MasterRune>> inputs = Masters({kEmbers, kEmbers, kRipples});
  const double level = RuneComposing::ResultLevel(inputs);
  // Embers and ripples all require level 1, so their average is 1 and only the lift from the
  // constants is added.
  EXPECT_DOUBLE_EQ(level, 1 + MasterTable::Const()->ComposeRuneAddReqLevel);

  // Requirement levels 10, 12 and 15 with the lift of 2 and the tier's factor 50: 14.33 x 150 = 2150, kept as 2200.
  ASSERT_EQ(MasterTable::Const()->ComposeRunePriceFactor[0], 50);
  // These two asserts pin the content values that the worked price rests on, so a change of the
  // tables stops here and not at a puzzling price below.
  ASSERT_EQ(MasterTable::Const()->ComposeRuneAddReqLevel, 2);
  List<Ref<MasterRune>> made;
  // The runes carry nothing but a required level; whatever else the price reads of them is at its
  // default.
  for (const int reqLv : {10, 12, 15}) {
    const auto rune = New<MasterRune>();
    rune->ReqLv = reqLv;
    made.Add(rune);
  }
  // The rounding comes before the doubling. 2150 becomes 2200 and then 4400 and 8800, whereas
  // doubling first would give 4300 and 8600, which have two digits already and would stay so.
  EXPECT_EQ(RuneComposing::Price(made, 1), 2200);
  EXPECT_EQ(RuneComposing::Price(made, 2), 4400);
  EXPECT_EQ(RuneComposing::Price(made, 3), 8800);
}

// The odds that the composition screen shows are the odds the server draws by.
TEST_F(RuneFunctions, ComposedRunesFollowTheShownOddsOverAHundredThousandDraws) {
  constexpr int kDraws = 100'000;
  for (const auto& [tier, level] : {std::pair{0, 1}, std::pair{0, 3}, std::pair{1, 3}, std::pair{3, 2}}) {
    const Ref<MasterRuneCompose> row = RuneComposing::Row(tier, level);
    ASSERT_TRUE(row);
    const List<RuneComposing::Odds> odds = RuneComposing::Candidates(row, 3);
    ASSERT_FALSE(odds.Empty());
    // The chances are summed so that each can be compared as a share of the total; that the total
    // is itself 1 is checked apart, at the end of the loop.
    double total = 0;
    for (const RuneComposing::Odds& entry : odds) total += entry.chance;
    Map<int, int> seen;
    for (int i = 0; i < kDraws; ++i) {
      const Ref<MasterRune> drawn = DrawComposedRune(odds);
      ASSERT_TRUE(drawn);
      seen.GetOrAdd(drawn->ID) += 1;
    }
    int listed = 0;
    for (const RuneComposing::Odds& entry : odds) {
      EXPECT_TRUE(entry.rune->Enabled && entry.rune->Gachable && !entry.rune->IsExpRune());
      const double p = entry.chance / total;
      const double frequency = seen.GetOr(entry.rune->ID, 0) / static_cast<double>(kDraws);
      // Allows 4.5 standard deviations of a frequency over kDraws. For p = 0.1 that is 4.5 x
      // 0.00095, about 0.0043, which a right draw exceeds about seven times in a million. The
      // added 1e-9 keeps the bound above zero for a sole candidate, where p is 1 and the deviation
      // 0.
      EXPECT_NEAR(frequency, p, 4.5 * std::sqrt(p * (1 - p) / kDraws) + 1e-9) << entry.rune->Name;
      listed += seen.GetOr(entry.rune->ID, 0);
    }
    // A drawn rune missing from the odds would leave the sum short, and a rune listed twice would
    // be counted twice and push it over.
    EXPECT_EQ(listed, kDraws);  // nothing is drawn that the screen does not list
    EXPECT_NEAR(total, 1, 1e-9) << "every tier of the shipped rows has runes to give";
  }
}

TEST_F(RuneFunctions, CandidatesAreTheNearestRunesOfEachTierSharingItsChance) {
  const auto row = New<MasterRuneCompose>();
  // The index is the tier and the value the chance of that tier as a whole, which its candidates
  // then split evenly: 0.5 among three runes gives each about 0.167, and 0.3 among four gives
  // 0.075.
  row->Chances = {0.5, 0.3, 0, 0.2};
  const List<RuneComposing::Odds> odds = RuneComposing::Candidates(row, 5.5);
  Map<int, double> byRune;
  for (const RuneComposing::Odds& entry : odds) byRune.Set(entry.rune->ID, entry.chance);
  // Tier 0: the gachable runes of level 1 share it (the experience rune gives nothing); tier 2 has no chance; of tier
  // 3 the comet at level 6 lies nearer than the beacon at level 1.
  EXPECT_NEAR(byRune.GetOr(kEmbers, 0), 0.5 / 3, 1e-12);
  EXPECT_FALSE(byRune.Contains(kLearning));
  EXPECT_NEAR(byRune.GetOr(kHearth, 0), 0.3 / 4, 1e-12);
  EXPECT_FALSE(byRune.Contains(8));
  // The distance to the result level of 5.5 decides within a tier: level 6 is 0.5 away and level 1
  // is 4.5 away, so the nearer rune takes the whole 0.2.
  EXPECT_NEAR(byRune.GetOr(10, 0), 0.2, 1e-12);
  EXPECT_FALSE(byRune.Contains(7));
}

TEST_F(RuneFunctions, UpToTwentyUnmountedRunesSellOnceForTheirPrices) {
  // One more than a single sale may hold; the sale of all of them must be refused and leave them
  // in the bag for the sales below.
  const List<std::string> many = Give(kEmbers, 21);
  const std::string hearth = Give(kHearth, 1)[0];
  const int each = MasterTable::Instance().MasterRune[kEmbers]->SellPrice;
  const int hearthPrice = MasterTable::Instance().MasterRune[kHearth]->SellPrice;
  const auto sell = [&](const List<std::string>& ids) { return Call("RuneSell", {{"RuneIDs", Ids(ids)}}); };

  EXPECT_EQ(sell(many).error, "ERR_INVALID_RUNE_SELL");
  EXPECT_EQ(sell({}).error, "ERR_INVALID_RUNE_SELL");
  ASSERT_EQ(Mount({hearth, "", ""}), "");
  // One mounted rune refuses the whole sale, so many[0] is still there to be sold afterwards.
  EXPECT_EQ(sell({many[0], hearth}).error, "ERR_USING_RUNE");
  ASSERT_EQ(Mount({"", "", ""}), "");

  SetPurse(0);
  const List<std::string> sold = {many[0], many[1], hearth};
  NextCallIsPress("sell");
  const Answer first = sell(sold);
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.result["ErrNo"], Value("0"));
  NextCallIsPress("sell");
  ASSERT_EQ(sell(sold).error, "");  // the first answer was lost
  // No press is announced here, so this counts as a new sale and finds the runes gone, unlike the
  // repeat just before it, which gets the first answer's success.
  EXPECT_EQ(sell(sold).error, "RUNE_NOT_FOUND") << "a new press of the sold runes";
  EXPECT_EQ(BootedUser()->Gold, 2 * each + hearthPrice);
  EXPECT_FALSE(Rune(many[0]));
  EXPECT_TRUE(Rune(many[2]));
}

TEST_F(RuneFunctions, MountedRunesAreKeptUnmountedAndCollectedAcrossARestart) {
  const List<std::string> embers = Give(kEmbers, 3);
  const std::string ripples = Give(kRipples, 1)[0];
  // An ordinary rune may stand in one place only, in contrast to the clockwork rune that follows.
  EXPECT_EQ(Mount({ripples, ripples, ""}), "INVALID_DECK_RUNE");
  // A clockwork rune of two uses may stand in every place, as the board lets it; the third only forms no set.
  const std::string clockwork = Give(kClockworkEmber, 1, 2)[0];
  ASSERT_EQ(Mount({clockwork, clockwork, clockwork}), "");
  ASSERT_EQ(Call("ApplyRuneSetting").error, "");
  EXPECT_EQ(Deck()->RuneSetting, (List<std::string>{clockwork, clockwork, clockwork}));
  EXPECT_EQ(Mount({"someone else's", "", ""}), "INVALID_DECK_RUNE");
  // The board must name all three places, even the empty ones; a list of two is refused.
  EXPECT_EQ(Mount({ripples, ""}), "INVALID_DECK");
  // A rune's level is that of its ability, which a player of any level may wear; a rune of learning is only ever spent.
  const std::string crown = Give(kCrown, 1)[0];
  RunAsFunction([](CloudCall& call) { call.user()->Level = 1; });
  EXPECT_EQ(Mount({crown, "", ""}), "");
  EXPECT_EQ(Mount({Give(kLearning, 1)[0], "", ""}), "ERR_EXP_RUNE");
  // The text "None" is accepted as an empty place and is stored as an empty string.
  ASSERT_EQ(Mount({embers[0], "None", ripples}), "");
  EXPECT_EQ(Deck()->RuneSetting, (List<std::string>{embers[0], "", ripples}));

  ASSERT_EQ(Call("UnmountRune", {{"objId", ripples}}).error, "");
  EXPECT_EQ(Deck()->RuneSetting, (List<std::string>{embers[0], "", ""}));

  const auto collect = [&](const List<std::string>& ids) { return Call("CollectRune", {{"RuneIDs", Ids(ids)}}).error; };
  EXPECT_EQ(collect({embers[0], embers[1]}), "ERR_COLLECT_RUNE_COUNT");
  // Three runes are not enough if they are not of one kind, and the error is the same as for too
  // few.
  EXPECT_EQ(collect({embers[0], embers[1], ripples}), "ERR_COLLECT_RUNE_COUNT");
  NextCallIsPress("collect");
  // One of these embers is on the board. Collecting allows that, where selling and composing
  // refuse a mounted rune, and its place passes to the collection rune.
  ASSERT_EQ(collect(embers), "");
  NextCallIsPress("collect");
  EXPECT_EQ(collect(embers), "");  // the first answer was lost
  // The collection rune's id is built from the master's id, here "Collection0", so it can be
  // mounted by name without an entry in the bag.
  const std::string collected = "Collection" + ToText(kEmbers);
  EXPECT_EQ(Deck()->RuneSetting[0], collected);  // the board wears the collection rune instead
  // The collection's rune is no rune of the bag: off the board it is still neither sold nor composed away.
  ASSERT_EQ(Mount({"", "", ""}), "");
  EXPECT_EQ(Call("RuneSell", {{"RuneIDs", Ids({collected})}}).error, "RUNE_NOT_FOUND");
  const List<std::string> two = Give(kEmbers, 2);
  EXPECT_EQ(Call("ComposeRune", {{"RuneIDs", Ids({collected, two[0], two[1]})}, {"ComposeLevel", 1}}).error,
            "RUNE_NOT_FOUND");
  ASSERT_EQ(Mount({collected, "", ""}), "");

  // The new service works on the same data folder, so what is read from here on was really stored
  // and does not come from the old service's memory.
  Restart();
  const Ref<UserInfo> user = BootedUser();
  // The collection is kept as bits, one for each master id; the converted list holds the indices
  // of the set bits, here only 0.
  EXPECT_EQ(Util::ConvertBitArray(user->RuneCollection), List<int>{kEmbers});
  EXPECT_TRUE(embers.All(
      [&](const std::string& id) { return !user->allRunes.Any([&](const auto& r) { return r->objectId == id; }); }));
  EXPECT_EQ(user->BattleSetting[0]->RuneSetting, (List<std::string>{collected, "", ""}));
  const List<std::string> more = Give(kEmbers, 3);
  EXPECT_EQ(collect(more), "ERR_RUNE_ALREADY_COLLECTED");
}

TEST_F(RuneFunctions, ARechargeTakesThreeUsesOfAnotherKindForEachAndARepeatTakesNoMore) {
  // The target starts with 2 uses and the material with 10. Each use gained costs 3, so 4 would
  // need 12 and is refused, while 3 take 9 and leave the target at 5 and the material at 1.
  const std::string target = Give(kClockworkEmber, 1, 2)[0];
  const std::string tide = Give(kClockworkTide, 1, 10)[0];
  const std::string sameKind = Give(kClockworkEmber, 1, 10)[0];
  const std::string embers = Give(kEmbers, 1)[0];
  const auto recharge = [&](const std::string& to, const List<Value>& materials, const List<Value>& counts,
                            const std::string& press = {}) {
    const Dict params{{"TargetRuneID", to}, {"MaterialRuneIDs", materials}, {"MaterialCounts", counts}};
    // Without a press id each recharge goes out as a plain call and counts as a new one; only the
    // pair that passes "recharge" is treated as one press sent twice.
    return press.empty() ? Call("RechargeRune", params).error : Press(press, "RechargeRune", params).error;
  };

  EXPECT_EQ(recharge(embers, {Value(tide)}, {Value(1)}), "ERR_RECHARGE_RUNE_INVALID");
  EXPECT_EQ(recharge(target, {Value(sameKind)}, {Value(1)}), "ERR_RECHARGE_RUNE_INVALID");
  EXPECT_EQ(recharge(target, {Value(tide)}, {Value(4)}), "ERR_RUNE_COUNT_SHORTAGE");
  EXPECT_EQ(recharge(target, {Value(tide)}, {Value(-1)}), "ERR_RECHARGE_RUNE_INVALID");
  // An empty material with a count of zero is accepted as filler beside a real one, as the
  // recharge below shows, but a request whose counts are all zero is refused.
  EXPECT_EQ(recharge(target, {Value(tide), Value()}, {Value(0), Value(0)}), "ERR_RECHARGE_RUNE_INVALID");
  EXPECT_EQ(recharge(target, {Value(tide)}, {Value(1), Value(1)}), "ERR_RECHARGE_RUNE_INVALID");

  ASSERT_EQ(recharge(target, {Value(tide), Value()}, {Value(3), Value(0)}, "recharge"), "");
  // The first answer was lost.
  EXPECT_EQ(recharge(target, {Value(tide), Value()}, {Value(3), Value(0)}, "recharge"), "");
  EXPECT_EQ(Rune(target)->Count, 5);
  EXPECT_EQ(Rune(tide)->Count, 1);
  EXPECT_EQ(recharge(target, {Value(tide)}, {Value(1)}), "ERR_RUNE_COUNT_SHORTAGE") << "a new press takes anew";
}

TEST_F(RuneFunctions, TheRuneBagGrowsByStepsAtRisingPricesUpToItsCap) {
  const ConstValue& rules = *MasterTable::Const();
  const int start = BootedUser()->RuneInvenSize;
  ASSERT_EQ(start, rules.RuneInvenDefaultSize);
  SetPurse(0, 1'000'000);
  int paid = 0;
  for (int step = 0; step < 3; ++step) {
    // Each step has a press id of its own; with a shared one the second purchase would be taken
    // for a repeat of the first.
    ASSERT_EQ(Press(Format("step-{0}", step), "ExpandRuneInven").error, "");
    paid += std::min(rules.RuneInvenExpandPrice * (step + 1), rules.RuneInvenExpandMaxPrice);
  }
  // A lost answer repeated buys nothing more.
  const Answer again = Press("step-2", "ExpandRuneInven");
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(BootedUser()->RuneInvenSize, start + 3 * rules.RuneInvenAddingSize);
  EXPECT_EQ(BootedUser()->Cash, 1'000'000 - paid);

  RunAsFunction([&](CloudCall& call) { call.user()->RuneInvenSize = rules.EquipmentMaxCount; });
  EXPECT_EQ(Call("ExpandRuneInven").error, "LIMIT_RUNE_INVEN_SIZE");
  // Back to the first size, so that the limit no longer answers first and the price is that of the
  // first step, of which the purse holds one less.
  RunAsFunction([&](CloudCall& call) { call.user()->RuneInvenSize = start; });
  SetPurse(0, rules.RuneInvenExpandPrice - 1);
  EXPECT_EQ(Call("ExpandRuneInven").error, "SHORTAGE_CASH");
}

// One step more for every expansion bought, up to the cap, whatever the bag's first size.
TEST_F(RuneFunctions, TheBagsPriceRisesByAStepForEachExpansionBoughtUpToTheCap) {
  // Changes the loaded table itself, which the price function reads. The fixture's destructor
  // resets the table, so the values do not reach the next test.
  ConstValue& rules = *MasterTable::Const();
  rules.RuneInvenAddingSize = 10;
  rules.RuneInvenExpandPrice = 50;
  rules.RuneInvenExpandMaxPrice = 200;
  struct Case {
    int firstSize, size, price;
  };
  // The price is that of the whole steps already bought plus one. From 100 to 120 are two steps of
  // 10, so 3 x 50 = 150; from 100 to 150 it would be 300 and is capped at 200. From 40 to 55 only
  // one step is whole, giving 100, and a bag below its first size pays the first price.
  for (const Case& c : List<Case>{{100, 100, 50},
                                  {100, 120, 150},
                                  {100, 150, 200},
                                  {40, 40, 50},
                                  {40, 55, 100},
                                  {40, 100, 200},
                                  {40, 30, 50}}) {
    rules.RuneInvenDefaultSize = c.firstSize;
    EXPECT_EQ(RuneBagExpansionPrice(c.size), c.price) << c.firstSize << " -> " << c.size;
  }
}

TEST_F(RuneFunctions, BookmarksAndTheAppliedSettingHoldOnlyWhatExists) {
  const auto mark = [&](const List<int>& ids) {
    return Call("SaveRuneCombinationBookMark",
                {{"RuneCombinationBookMark", Value(ids.Select([](int id) { return Value(id); }))}})
        .error;
  };
  EXPECT_EQ(mark({0, 0}), "ERR_RUNE_COMBINATION_INVALID");
  EXPECT_EQ(mark({0, 99}), "ERR_RUNE_COMBINATION_INVALID");
  ASSERT_EQ(mark({1, 0}), "");
  EXPECT_EQ(BootedUser()->RuneCombinationBookMark, (List<int>{1, 0}));
  // The combination page lists the combinations of rune types whether open or not, and a closed one of runes never.
  auto& table = MasterTable::Instance().MasterRuneCombination;
  const Ref<MasterRuneCombination> byType = table.Find([](const auto& row) { return !row->TypeCombination.Empty(); });
  const Ref<MasterRuneCombination> byRunes = table.Find([](const auto& row) { return row->TypeCombination.Empty(); });
  ASSERT_TRUE(byType && byRunes && byType->ID != byRunes->ID);
  // The flags are changed in the table the service reads and put back by hand. Only EXPECT stands
  // in between, since a failed ASSERT would return before they are restored.
  const bool typeWasOpen = byType->Enabled, runesWereOpen = byRunes->Enabled;
  byType->Enabled = byRunes->Enabled = false;
  EXPECT_EQ(mark({byRunes->ID}), "ERR_RUNE_COMBINATION_INVALID");
  EXPECT_EQ(mark({1, byType->ID}), "");
  byType->Enabled = typeWasOpen;
  byRunes->Enabled = runesWereOpen;

  // A rune that left the player by another road comes off the board.
  const List<std::string> runes = Give(kEmbers, 2);
  ASSERT_EQ(Mount({runes[0], runes[1], ""}), "");
  // Removes the rune directly from the player, past the sale, composition and collection calls,
  // while its id is on the saved board.
  RunAsFunction([&](CloudCall& call) { call.user()->DeleteRune({runes[1]}); });
  ASSERT_EQ(Call("ApplyRuneSetting").error, "");
  EXPECT_EQ(Deck()->RuneSetting, (List<std::string>{runes[0], "", ""}));
}

}  // namespace

// What the rune screen saves is what the next battle's player is made of.
TEST_F(RuneFunctions, TheNextBattleCountsTheMountedRunes) {
  // Taken before anything is mounted, from the same dungeon as the second battle, so the
  // difference in health comes from the rune.
  const Ref<BattleUser> before = NextBattleUser();
  const std::string hearth = Give(kHearth, 1)[0];  // every hero's health up
  ASSERT_EQ(Mount({hearth, "", ""}), "");
  const Ref<BattleUser> mounted = NextBattleUser();
  // The battle's list may hold null for empty places, hence the check before the id is read.
  EXPECT_TRUE(mounted->RuneInfos.Any([&](const Ref<RuneInfo>& rune) { return rune && rune->objectId == hearth; }));
  EXPECT_GT(mounted->maxHP, before->maxHP);
}
