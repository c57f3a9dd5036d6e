/*
 * Skips cleared dungeons in two calls and checks their price, their reward and their behaviour
 * when repeated. A start charges stamina and tickets and leaves a pending skip with three picked
 * cards on the user; an end pays the reward, may swap some of the picks for friend points, and
 * clears the pending skip. The fixture writes its own masteries and constants, then restarts the
 * service on them, and the helpers send the calls. Until a skip is ended, another start is
 * refused.
 */
#include "battle/model/card_info.h"
#include "data/player/battle_setting.h"
#include "data/player/expedition_records.h"
#include "data/player/mode_records.h"
#include "data/player/reward_data.h"
#include "server/service_fixture.h"

namespace {

// Outpost dungeon 0 costs 5 stamina and pays 800 gold; every combination multiplies by 1, as far as level 10 allows.
class SkipTest : public ServiceTest {
 protected:
  // The files must be written before the restart at the end, which puts them in force. Eight
  // mastery types get a row at level 0 and one at level 10, while Trick and Health add nothing.
  SkipTest() {
    List<Dict> masteries;
    for (const char* type : {"Double", "Flush", "Triple", "Straight", "AllElement", "Fire", "Water", "Earth"}) {
      for (const int level : {0, 10}) masteries.Add({{"Type", type}, {"Level", level}, {"Value", 1}});
    }
    for (const char* type : {"Trick", "Health"}) masteries.Add({{"Type", type}, {"Value", 0}});
    content.Write("master/MasterMastery.json", ToJson(masteries));
    content.Write("master/ConstValue.json", R"({'MaxTrickPoint': 3, 'MaxUserLevel': 3, 'StaminaRechargeTime': 300,
        'MaxSkipCountOnce': 10, 'FreeSkipCount': 1, 'AdFreeSkipCount': 2, 'DungeonResultMulliganPrice': 10,
        'DungeonResultMulliganPriceRatio': 0.5, 'StartUserCards': [)" +
                                                StartingCards() + "]}");
    Restart();
  }

  // Gives the IDs 0 to 26 as the inside of a JSON list, which the constructor closes with its own
  // bracket.
  static std::string StartingCards() {
    List<std::string> ids;
    for (int id = 0; id < 27; ++id) ids.Add(ToText(id));
    return Text::Join(ids, ", ");
  }

  // Overwrites all three values, so leaving out the friend points sets them to 0. A pending skip
  // is left alone, which lets a test top up the player between a start and its end.
  void Prepare(int stars, int tickets, int friendPoints = 0) {
    RunAsFunction([=](CloudCall& call) {
      List<int>& record = *call.user()->ModStarRecord->GetRecord("Outpost");
      // The record has one entry, the stars of dungeon 0.
      record = {stars};
      call.user()->SkipTicket = tickets;
      call.user()->FriendPoint = friendPoints;
    });
  }

  Answer SkipStart(int count) {
    return Call("OutpostSkipStart",
                {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", count}, {"HardLevel", 0}});
  }
  // Rejected holds places among the three picks, from 0 to 2; by default no card is swapped.
  Answer SkipEnd(List<int> rejected = {}, bool free = true) {
    return Call("OutpostSkipEnd", {{"FreeMulligan", free}, {"Rejected", rejected}, {"ByAd", false}});
  }
};

TEST_F(SkipTest, OnlyAThreeStarDungeonMayBeSkipped) {
  Prepare(2, 5);
  EXPECT_EQ(SkipStart(1).error, "NEED_THREE_STARS");
  Prepare(3, 5);
  // The count must lie between 1 and the 10 of MaxSkipCountOnce, so 0 and 11 are bad requests
  // rather than refusals with a name.
  EXPECT_EQ(SkipStart(0).status, 400);
  EXPECT_EQ(SkipStart(11).status, 400);
  EXPECT_EQ(SkipEnd().error, "NO_SKIP_TO_END");
  // Still the full stamina of level 1, so the refused starts charged nothing.
  EXPECT_EQ(BootedUser()->Stamina, 50);
}

TEST_F(SkipTest, AStartChargesAllItsClearsOnceAndDealsThePick) {
  Prepare(3, 5);
  // Names the press of the next call, so that the same name further down marks a repeat of it.
  NextCallIsPress("skip");
  ASSERT_EQ(SkipStart(3).status, 200);
  Ref<UserInfo> user = BootedUser();
  // Three clears at 5 stamina each: 50 - 15.
  EXPECT_EQ(user->Stamina, 35);
  EXPECT_EQ(user->SkipTicket, 3);  // one of the three was the day's free skip
  EXPECT_EQ(user->GetRemainFreeSkipCount(), 0);
  ASSERT_TRUE(user->SkipInfo);
  EXPECT_EQ(user->SkipInfo->Mod, "Outpost");
  EXPECT_EQ(user->SkipInfo->BattleSetting->CardList, user->BattleSetting[0]->CardList);
  EXPECT_EQ(user->SkipInfo->PreDefinedThreeCards.Distinct().Count(), 3);

  // The same start again, as after a lost answer, charges nothing; another one waits for the first to end.
  NextCallIsPress("skip");
  const Answer again = SkipStart(3);
  EXPECT_EQ(again.status, 200);
  EXPECT_TRUE(again.result["GameUser"].Contains("SkipInfo"));
  // This call carries no press name, so it counts as a new start even though its parameters are
  // the same.
  EXPECT_EQ(SkipStart(3).error, "SKIP_PENDING");
  EXPECT_EQ(SkipStart(2).error, "SKIP_PENDING");
  user = BootedUser();
  EXPECT_EQ(user->Stamina, 35);
  EXPECT_EQ(user->SkipTicket, 3);
}

TEST_F(SkipTest, AnEndPaysEveryClearOnceAndAnswersALostReplyAgain) {
  Prepare(3, 5);
  SkipStart(2);
  // Read before the end, which clears the pending skip.
  const List<int> picked = BootedUser()->SkipInfo->PreDefinedThreeCards;
  NextCallIsPress("end");
  const Answer end = SkipEnd();
  ASSERT_EQ(end.status, 200);
  Dict reply = end.result.AsMap();
  const auto r = New<RewardData>();
  r->Apply(reply, BootedUser());
  EXPECT_EQ(r->extraRewards.Count(), 1);
  // Both clears are paid in one reward: 2 x 800 gold.
  EXPECT_EQ(ToJson(r->extraRewards[0]), R"({"Name":"BasicReward","Gold":1600})");
  EXPECT_EQ(r->mulliganCards.Count(), 3);
  EXPECT_EQ(r->OldStar, 3);
  EXPECT_EQ(r->Star, 3);
  EXPECT_TRUE(reply.Contains("GameUser"));

  Ref<UserInfo> user = BootedUser();
  // The 1000 of a new player and the 1600 of the reward.
  EXPECT_EQ(user->Gold, 2600);
  EXPECT_EQ(user->CurrentExp, 10);  // the stamina of both clears
  EXPECT_TRUE(user->SkipInfo->Mod.empty());
  const List<int> deck = user->BattleSetting[0]->CardList;
  // The picks are places in the deck, not card IDs, so each is looked up in the deck before the
  // comparison.
  EXPECT_EQ(r->mulliganCards.Select(&CardInfo::ID), picked.Select([&](int place) { return deck[place]; }));

  NextCallIsPress("end");
  const Answer repeated = SkipEnd();
  EXPECT_EQ(repeated.status, 200);
  EXPECT_EQ(ToJson(repeated.result["Rewards"]), ToJson(end.result["Rewards"]));
  EXPECT_EQ(BootedUser()->Gold, 2600);
  // Without the press name this is a new end, and no skip is pending any more.
  EXPECT_EQ(SkipEnd({0}).error, "NO_SKIP_TO_END");
}

TEST_F(SkipTest, SwappingCardsCostsFriendPointsUnlessItIsFree) {
  // The price is 10 + 0.5 x 5 = 12.5, rounded up to 13, so 12 points are one too few.
  Prepare(3, 5, 12);
  SkipStart(1);
  // 10 and half of the 5 stamina, rounded up.
  EXPECT_EQ(SkipEnd({0, 0}, false).status, 400);
  EXPECT_EQ(SkipEnd({1}, true).error, "NOT_DOUBLE_MEMBERSHIP");
  EXPECT_EQ(SkipEnd({0, 2}, false).error, "SHORTAGE_FRIENDPOINT");
  // The refused ends left the skip pending, so it can still be ended once the player has the
  // points.
  Prepare(3, 5, 13);
  const Answer paid = SkipEnd({0, 2}, false);
  ASSERT_EQ(paid.status, 200);
  EXPECT_EQ(BootedUser()->FriendPoint, 0);
  EXPECT_EQ(paid.result["MulliganCard"].AsList().Count(), 3);
}

TEST_F(SkipTest, AHardSkipCostsTheSwapPriceThatThePickShowed) {
  content.Write("master/MasterHardOutpost.json", "[{'Enabled': true, 'HardLevel': 1, 'AddStamina': 5}]");
  // The fixture has already started the service, so the hard level's row needs another restart.
  Restart();
  RunAsFunction([](CloudCall& call) {
    *call.user()->ModStarRecord->GetRecord("HardOutpost1") = {3};
    call.user()->FriendPoint = 13;  // 10 and half of the dungeon's 5 stamina, rounded up
  });
  ASSERT_EQ(Call("OutpostSkipStart", {{"DungeonID", 0}, {"BattleSettingIndex", 0}, {"SkipCount", 1}, {"HardLevel", 1}})
                .status,
            200);
  // 50 less the dungeon's 5 and the level's added 5.
  EXPECT_EQ(BootedUser()->Stamina, 40);  // the level's stamina is charged for the clear
  ASSERT_EQ(SkipEnd({1}, false).status, 200);
  // Had the added stamina counted, the price would have been 10 + 5 = 15 and the swap refused.
  EXPECT_EQ(BootedUser()->FriendPoint, 0);
}

TEST_F(SkipTest, AdvertsAddFreeSkipsUpToTheDaysNumber) {
  Prepare(3, 0);
  for (int advert = 0; advert < 2; ++advert) EXPECT_EQ(Call("AddFreeSkipCount").status, 200);
  EXPECT_EQ(Call("AddFreeSkipCount").error, "NO_MORE_ADS");
  // One free skip a day and two from adverts.
  EXPECT_EQ(BootedUser()->GetRemainFreeSkipCount(), 3);
  // Three clears are free, and the fourth takes a ticket that the player lacks.
  EXPECT_EQ(SkipStart(4).error, "SHORTAGE_SKIPTICKET");
  // The refused start used up no free skip, so all three are still there.
  ASSERT_EQ(SkipStart(3).status, 200);
  EXPECT_EQ(BootedUser()->GetRemainFreeSkipCount(), 0);
  // Using the free skips does not make room for more adverts on the same day.
  EXPECT_EQ(Call("AddFreeSkipCount").error, "NO_MORE_ADS");
  // A new day counts afresh.
  now = now.AddDays(1);
  EXPECT_EQ(Call("AddFreeSkipCount").status, 200);
  // The new day's own free skip and the one advert just seen.
  EXPECT_EQ(BootedUser()->GetRemainFreeSkipCount(), 2);
}

}  // namespace
