/*
 * Plays arena runs against the service through its named calls: starting, picking, refreshing,
 * trading cards after a loss and claiming the reward. State that would take long to reach by play,
 * such as losses or an earlier start date, is seeded straight into the player, and results are
 * read back from the booted player. Press gives a call a name, so the same name again stands for a
 * call sent again after a lost answer, while Call is a new request. A run goes through draft, play
 * and claim in that order, and calls made out of turn must be refused.
 */
#include "base/json.h"
#include "battle/model/enums.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/pvp_records.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/service_fixture.h"

namespace {

// The shipped tables: one free start a week and five in all, then an arena ticket or 100 diamonds; two free refreshes
// and one more after an advert for each pick, one more for a refill; seven wins or three losses end a run.
class PvPArena : public ServiceTest {
 protected:
  PvPArena() : ServiceTest(Paths::SourceDir() + "/content") {
    Seed([](UserInfo& user) { user.Cash = 1000; });
  }

  void Seed(std::function<void(UserInfo&)> change) {
    RunAsFunction([&](CloudCall& call) { change(*call.user()); });
  }
  Ref<PvPArenaDeckInfo> Run() { return BootedUser()->PvPArenaDeckInfo; }
  Answer Pick(int index) { return Call("PvPArenaOnSelect", {{"Index", index}}); }
  // Fills all 27 slots, three a pick, so that a test can begin after the draft. It returns nothing
  // because ASSERT leaves its function by a plain return.
  void DraftWhole() {
    ASSERT_EQ(Call("CreateArenaDeck").error, "");
    while (Run()->Deck.Count() < 27) ASSERT_EQ(Pick(Run()->Deck.Count() % 3).error, "");
  }
  static std::string JobOf(int heroID) { return FindByID(MasterTable::Instance().MasterCard, heroID)->Job; }
};

TEST_F(PvPArena, ADraftFillsTheDeckThreeSlotsAPickFromGroupsOfTheSlotsJobs) {
  const Answer started = Call("CreateArenaDeck");
  ASSERT_EQ(started.error, "");
  EXPECT_TRUE(started.result["Data"]["Deck"].As<List<int>>().Empty());
  EXPECT_EQ(Run()->Mastery.Count(), 12);
  for (int pick = 0; pick < 9; ++pick) {
    const Ref<PvPArenaDeckInfo> run = Run();
    ASSERT_EQ(run->CurrentCandidate.Count(), 3);
    EXPECT_EQ(run->RemainRefresh, 3);
    List<int> dealt;
    for (const List<int>& group : run->CurrentCandidate) {
      ASSERT_EQ(group.Count(), 3);
      for (int place = 0; place < 3; ++place) {
        // Slots take the nine jobs in turn. Pick 4 fills slots 12 to 14, so its place 2 is slot 14
        // and asks for job 14 % 9 = 5.
        EXPECT_EQ(JobOf(group[place]), EnumName(static_cast<Job>((pick * 3 + place) % 9))) << "pick " << pick;
        EXPECT_FALSE(run->Deck.Contains(group[place]));
        dealt.Add(group[place]);
      }
    }
    EXPECT_EQ(dealt.Distinct().Count(), 9) << "no hero twice in a deal";
    // Kept before the pick, because afterwards the run holds the next deal or, after the ninth
    // pick, none.
    const List<int> chosen = run->CurrentCandidate[pick % 3];
    ASSERT_EQ(Pick(pick % 3).error, "");
    EXPECT_EQ(Run()->Deck.GetRange(pick * 3, 3), chosen);
  }
  EXPECT_EQ(Run()->Deck.Distinct().Count(), 27);
  EXPECT_TRUE(Run()->CurrentCandidate.Empty());
  EXPECT_EQ(Pick(0).error, "PVP_ARENA_DECK_COMPLETE");
}

TEST_F(PvPArena, APickOrRefreshRepeatedAfterALostAnswerIsAnsweredWithoutASecondStep) {
  ASSERT_EQ(Call("CreateArenaDeck").error, "");
  const Dict first{{"Index", 1}};
  ASSERT_EQ(Press("pick", "PvPArenaOnSelect", first).error, "");
  const List<int> afterFirst = Run()->Deck;
  EXPECT_EQ(Press("pick", "PvPArenaOnSelect", first).error, "");
  EXPECT_EQ(Run()->Deck, afterFirst);
  EXPECT_EQ(Call("PvPArenaOnSelect", {{"Index", 1}}).error, "") << "the next pick is a new one";
  EXPECT_EQ(Run()->Deck.Count(), 6);

  // The name carries the number of refreshes the player saw left, so a repeat shares it and the
  // next refresh gets another: 3 and 3 again spend one, then 2 and 1 spend the rest.
  const auto refresh = [&](int seen) { return Press(Format("refresh-{0}", seen), "PvPArenaRefresh"); };
  const List<List<int>> before = Run()->CurrentCandidate;
  ASSERT_EQ(refresh(3).error, "");
  const List<List<int>> redealt = Run()->CurrentCandidate;
  EXPECT_NE(redealt, before);
  EXPECT_EQ(refresh(3).error, "") << "a repeat";
  EXPECT_EQ(Run()->CurrentCandidate, redealt);
  EXPECT_EQ(Run()->RemainRefresh, 2);
  ASSERT_EQ(refresh(2).error, "");
  ASSERT_EQ(refresh(1).error, "");
  EXPECT_EQ(refresh(0).error, "PVP_ARENA_NO_REFRESH");
  EXPECT_TRUE(Call("PvPArenaOnSelect", {{"Index", 3}}).error.starts_with("the parameter Index "));
}

TEST_F(PvPArena, AWeekHasOneFreeStartThenTicketsOrCashUpToItsLimit) {
  // Clears the run even when the start was refused. A run left in place would be found by the next
  // CreateArenaDeck, and no new start would be counted.
  const auto startAndEnd = [&]() {
    const Answer started = Call("CreateArenaDeck");
    Seed([](UserInfo& user) { user.PvPArenaDeckInfo = nullptr; });
    return started.error;
  };
  Seed([](UserInfo& user) { user.PvPArenaTicket = 1; });
  ASSERT_EQ(Call("CreateArenaDeck").error, "");
  EXPECT_EQ(Call("CreateArenaDeck").error, "") << "a repeat finds its run";
  EXPECT_EQ(BootedUser()->PvPArenaTicket, 1);
  EXPECT_EQ(BootedUser()->Cash, 1000);
  Seed([](UserInfo& user) { user.PvPArenaDeckInfo = nullptr; });
  ASSERT_EQ(startAndEnd(), "");
  EXPECT_EQ(BootedUser()->PvPArenaTicket, 0) << "the second start takes the ticket";
  ASSERT_EQ(startAndEnd(), "");
  EXPECT_EQ(BootedUser()->Cash, 900);
  // The third start left 900, so the cash is lowered below the price of 100. The refused start
  // does not count: two more paid starts still fit before the limit of five.
  Seed([](UserInfo& user) { user.Cash = 50; });
  EXPECT_EQ(startAndEnd(), "SHORTAGE_CASH");
  Seed([](UserInfo& user) { user.Cash = 1000; });
  ASSERT_EQ(startAndEnd(), "");
  ASSERT_EQ(startAndEnd(), "");
  EXPECT_EQ(startAndEnd(), "PVP_ARENA_START_LIMIT");
  EXPECT_EQ(BootedUser()->LastPvPArenaCreateDeckCount, 5);
  // Moves the last start back a week instead of the clock, which puts the five counted starts in
  // an earlier week.
  Seed([&](UserInfo& user) { user.LastPvPArenaCreateDeckDate = now.AddDays(-7); });
  EXPECT_EQ(startAndEnd(), "") << "a new week";
  EXPECT_EQ(BootedUser()->Cash, 800) << "and its first start is free";
}

TEST_F(PvPArena, EachLossLetsThreeCardsBeTradedForARefillPick) {
  DraftWhole();
  const List<int> slots{4, 14, 24};  // a sorcerer, a summoner and a monk
  const Dict discard{{"DiscardCards", Value(slots)}};
  EXPECT_EQ(Call("PvPArenaDiscardCards", discard).error, "PVP_ARENA_NO_DISCARD") << "no loss yet";
  Seed([](UserInfo& user) { user.PvPArenaDeckInfo->Lose = 1; });
  EXPECT_TRUE(Call("PvPArenaDiscardCards", {{"DiscardCards", Value(List<int>{4, 4, 5})}})
                  .error.starts_with("the parameter DiscardCards "));
  const List<int> deck = Run()->Deck;
  ASSERT_EQ(Press("discard", "PvPArenaDiscardCards", discard).error, "");
  EXPECT_EQ(Press("discard", "PvPArenaDiscardCards", discard).error, "") << "a repeat";
  // Two reasons to refuse hold here, as the one loss is used up and three slots stand empty. The
  // refill is named first; once it is done, the same call at the end of the test gets
  // PVP_ARENA_NO_DISCARD.
  EXPECT_EQ(Call("PvPArenaDiscardCards", discard).error, "PVP_ARENA_REFILL_FIRST") << "a new press";
  const Ref<PvPArenaDeckInfo> run = Run();
  EXPECT_EQ(run->DiscardCount, 1);
  for (const int slot : slots) EXPECT_EQ(run->Deck[slot], -1);
  EXPECT_EQ(run->RemainRefresh, 3);
  for (const List<int>& group : run->CurrentCandidate) {
    for (int place = 0; place < 3; ++place)
      EXPECT_EQ(JobOf(group[place]), EnumName(static_cast<Job>(slots[place] % 9)));
  }
  EXPECT_EQ(Pick(0).error, "PVP_ARENA_REFILL_FIRST");
  EXPECT_EQ(Call("PvPArenaRefresh").error, "PVP_ARENA_REFILL_FIRST");
  ASSERT_EQ(Call("PvPArenaRefreshForDiscard").error, "");
  const List<int> chosen = Run()->CurrentCandidate[2];
  ASSERT_EQ(Call("PvPArenaOnSelectForDiscard", {{"Index", 2}}).error, "");
  // The chosen group fills the emptied slots in the order of the discard: its second card goes to
  // slot 14.
  for (int place = 0; place < 3; ++place) EXPECT_EQ(Run()->Deck[slots[place]], chosen[place]);
  EXPECT_EQ(Run()->Deck.Distinct().Count(), 27);
  EXPECT_EQ(Call("PvPArenaDiscardCards", discard).error, "PVP_ARENA_NO_DISCARD") << "one discard for each loss";
}

TEST_F(PvPArena, AFinishedRunPaysTheRowOfItsWinsOnceWithItsBoxesOpened) {
  DraftWhole();
  EXPECT_EQ(Call("ClaimPvPArenaReward").error, "PVP_ARENA_NOT_FINISHED");
  Seed([](UserInfo& user) {
    user.PvPArenaDeckInfo->Win = 4;  // 2500 gold and two boxes of the second tier
    user.PvPArenaDeckInfo->Lose = 3;
  });
  const int gold = BootedUser()->Gold;
  const Answer claimed = Press("claim", "ClaimPvPArenaReward");
  ASSERT_EQ(claimed.error, "");
  EXPECT_EQ(claimed.result["Win"], Value("4"));
  const List<Value> rewards = claimed.result["Rewards"].As<List<Value>>();
  ASSERT_EQ(rewards.Count(), 3);
  EXPECT_EQ(rewards[0]["Gold"], Value(2500));
  EXPECT_EQ(rewards[1]["PvPArenaBoxTier"], Value("2"));
  EXPECT_EQ(rewards[2]["PvPArenaBoxTier"], Value("2"));
  EXPECT_EQ(Run(), nullptr);
  const Ref<UserInfo> paid = BootedUser();
  // A lower bound, as the two opened boxes may add gold to the row's 2500.
  EXPECT_GE(paid->Gold, gold + 2500);

  // The claim has removed the run, so the repeat must bring back the first claim's rewards with no
  // run left to work them out from.
  const Answer repeated = Press("claim", "ClaimPvPArenaReward");
  ASSERT_EQ(repeated.error, "");
  EXPECT_EQ(ToJson(repeated.result["Rewards"]), ToJson(claimed.result["Rewards"]));
  EXPECT_EQ(Call("ClaimPvPArenaReward").error, "NO_ARENA_RUN") << "a new press of the ended run";
  EXPECT_EQ(BootedUser()->Gold, paid->Gold);
  EXPECT_EQ(BootedUser()->Cash, paid->Cash);
}

}  // namespace
