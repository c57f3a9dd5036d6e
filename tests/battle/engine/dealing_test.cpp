/*
 * Checks how cards travel between the field, the hand, the deck, the used pile and the myth place.
 * A deck list keeps its top card at the end, and -99 marks an empty place. The tests call single
 * engine steps or play an action, then compare the piles and often the count of random draws too.
 * Some of them switch on checks that compare remembered marks with the real state and throw an
 * Error when a value was written past the model.
 */
#include "battle/engine/engine_fixture.h"

namespace {

using DealingTest = EngineTest;

TEST_F(DealingTest, RefillsFromTheTopAndStopsWhenNoCardCanCome) {
  // With 8 on top, then 7 and 6, field slots 0 and 2 get 8 and 7 before the hand gets 6. When 8
  // may not be held it goes to the used pile and 7 takes the place. In the last row neither 6 nor
  // 9 may be held, so dealing stops with 6 still in the deck and no random draw, instead of
  // turning the piles over.
  Cases(
      {
          {"field first, left to right", "battle.field=[-99,2,-99] battle.hand=[-99,5]",
           "battle.field=[8,2,7] battle.hand=[6,5] draws=0"},
          {"through a shuffle", "battle.field=[-99,2,3] battle.deck=[] battle.used=[9]",
           "battle.field=[9,2,3] battle.FirstShuffled=True user.CurrentSwapChance=3 draws=1"},
          {"a card that may not be held is passed on", "battle.hand=[-99,5] c8.OkayToBeInHand=false",
           "battle.hand=[7,5] battle.used=[9,10,8]"},
          {"nothing left, yet the empty deck is shuffled",
           "battle.field=[-99,-99,3] battle.hand=[-99,5] battle.deck=[6] battle.used=[]",
           "battle.field=[6,-99,3] battle.hand=[-99,5] battle.FirstShuffled=True user.CurrentSwapChance=3 draws=0"},
          {"nothing that may be held",
           "battle.hand=[-99,5] battle.deck=[6] battle.used=[9] c6.OkayToBeInHand=false "
           "c9.OkayToBeInHand=false",
           "battle.hand=[-99,5] battle.deck=[6] draws=0"},
      },
      [&](const Case&) {
        MasterTable::Const()->ShuffleTrickCnt = 2;
        engine->IdlePostProcess(out);
      });
}

TEST_F(DealingTest, ADiscardedCardThatStaysInTheTrashLeavesItsSlotEmpty) {
  Arrange("battle.deck=[] battle.used=[]");
  Attach(1, "StayInUsed");
  ASSERT_TRUE(Act("Discard", 0));
  // With the deck empty the used pile is turned to, but StayInUsed keeps card 1 there, so nothing
  // can fill slot 0.
  Expect("battle.field=[-99,2,3] battle.used=[1] battle.FirstShuffled=True draws=0");
}

TEST_F(DealingTest, AShuffleGoesUnderTheDeckInTheOrderDrawn) {
  Arrange("battle.deck=[6] battle.used=[7,8,9,10]");
  Attach(8, "StayInUsed");
  // The clone carries the same random state, so it has to be taken before the real shuffle for its
  // rolls to match.
  const auto dice = Clone(battle);
  List<int> pool{7, 9, 10};
  List<int> expected{6};
  // Each roll picks one of the cards left and puts it at the front, so the first one rolled ends
  // just below 6 and the last at the bottom. A single remaining card still costs a roll, which
  // makes three.
  for (int left = 3; left > 0; --left) expected.Insert(0, pool.RemoveAt(dice->RandomRange(0, left)));

  engine->Shuffle(false);
  EXPECT_EQ(battle->deck, expected);
  Expect("battle.used=[8] draws=3");
}

TEST_F(DealingTest, AScriptedOrderComesOnTop) {
  // The override holds indexes into the used pile, topmost first: 2 is card 10 and 0 is card 8.
  // Card 9 is left for the bottom with one roll, and the override is used up.
  Arrange("battle.deck=[] battle.used=[8,9,10] battle.deckOrderOverride=[2,0]");
  engine->Shuffle(false);
  Expect("battle.deck=[9,8,10] battle.deckOrderOverride=[] draws=1");
}

TEST_F(DealingTest, ShufflingEverythingDealsAnew) {
  Arrange("battle.myth=10 battle.used=[9] battle.deckFlipped=[8]");
  // The message counts all ten cards gathered, the myth, used and flipped ones included. Five are
  // then dealt to the field and hand, which leaves five in the deck.
  out = engine->ShuffleAll();
  Expect("out.OldMythCardID=10 out.deck.Count=10 battle.myth=-99 battle.deck.Count=5 battle.deckFlipped=[] draws=10");
}

TEST_F(DealingTest, OnlyTheFirstMythCardTakesTheMythPlace) {
  const auto myth = AddSkillRow("Never");
  myth->CardMagic = "UseMythPlace";
  engine->GetBCB(8)->GiveSKill(myth->ID, 1);
  engine->GetBCB(7)->GiveSKill(myth->ID, 1);
  // Card 8 is drawn first and takes the open myth place. Card 7 has the same skill but finds the
  // place taken, so it fills the field slot.
  Arrange("battle.field=[-99,2,3]");
  engine->GiveField();
  Expect("battle.myth=8 battle.AppearedMyth=True battle.field=[7,2,3]");
}

TEST_F(DealingTest, ASlotTurnedIntoTheMythsPlaceIsSeenThroughTheCardAndOnePastItStopsTheBattle) {
  const bool checked = SkillIndex::ChecksAgainstWalk();
  SkillIndex::CheckAgainstWalk(true);
  // The check is a static setting that outlives this test, so it is put back however the test is
  // left.
  const ScopeExit restore([checked] { SkillIndex::CheckAgainstWalk(checked); });
  const auto myth = AddSkillRow("Never");
  myth->CardMagic = "UseMythPlace";
  const auto card = engine->GetBCB(8);
  card->GiveSKill(AddSkillRow("Never")->ID, 1);
  EXPECT_FALSE(card->MayTakeMythPlace());

  // Changes the slot behind the card's back, which makes its earlier answer stale. The check
  // throws until SlotsChanged tells the card to look again.
  card->SkillMetaDatas[0]->MasterSkillID = myth->ID;
  EXPECT_THROW(card->MayTakeMythPlace(), Error);
  card->SlotsChanged();
  Arrange("battle.field=[-99,2,3]");
  engine->GiveField();
  Expect("battle.myth=8 battle.field=[7,2,3]");
}

TEST_F(DealingTest, CardsMoveBetweenThePiles) {
  // Five are asked for but the deck holds three, so those three move, from the top down.
  out = engine->DeckToTrash(5);
  Expect("out.children.Count=3 battle.deck=[] battle.used=[9,10,8,7,6]");
  engine->TrashToDeck(1);
  Expect("battle.deck=[6] battle.used=[9,10,8,7] draws=1");

  engine->KillCard(1, nullptr);
  // The second number is an index into the used pile of four: 5 lies outside it, while 2 is card
  // 8, which takes the slot card 1 left.
  EXPECT_FALSE(engine->PickOneFromUsed(0, 5, out));
  EXPECT_TRUE(engine->PickOneFromUsed(0, 2, out));
  // Card 4 goes on top of 6, at the end of the list, and its hand slot stays empty.
  engine->InsertIntoDeck(engine->GetBCB(4), true);
  Expect("battle.field=[8,2,3] battle.hand=[-99,5] battle.deck=[6,4] battle.used=[9,10,7] c1.Destroyed=True draws=1");
}

TEST_F(DealingTest, ADestroyedCardLeavesTheListAndOneDestroyedPastTheModelStopsTheBattle) {
  const bool checked = SkillIndex::ChecksAgainstWalk();
  SkillIndex::CheckAgainstWalk(true);
  const ScopeExit restore([checked] { SkillIndex::CheckAgainstWalk(checked); });
  const auto user = battle->User;
  user->RemoveDestroyedCards();
  engine->KillCard(1, nullptr);
  user->RemoveDestroyedCards();
  EXPECT_FALSE(engine->GetBCB(1));
  EXPECT_TRUE(engine->GetBCB(2));

  // A copy walks its cards once whatever it was told; the battle itself is stopped.
  const auto copy = Clone(battle);
  copy->User->FindCard(2)->Destroyed = true;
  copy->User->RemoveDestroyedCards();
  EXPECT_FALSE(copy->User->FindCard(2));
  // Unlike KillCard above, this sets the flag without telling the user, so the next removal throws
  // while the check is on.
  engine->GetBCB(2)->Destroyed = true;
  EXPECT_THROW(user->RemoveDestroyedCards(), Error);
}

TEST_F(DealingTest, AMovedCardIsShownByTheClonedPlayersCardWhileItReadsAsThatDoes) {
  const bool checked = ChecksFieldsMarks();
  const ScopeExit restore([checked] { CheckFieldsMarks(checked); });
  CheckFieldsMarks(true);
  const auto card = engine->GetBCB(1);
  const auto shownAtStay = [&] { return engine->StayField(card, 0)->Get<Ref<CardInfoInBattle>>("CardInfo"); };
  const auto player = engine->ShownUser();
  // This compares identity: the message shares the shown player's own card instead of a new clone.
  EXPECT_EQ(shownAtStay(), player->FindCard(1)) << "unwritten since the player was shown";

  Attach(1, "Plain");  // a skill in effect, which the card's mark leaves out
  const auto holding = shownAtStay();
  EXPECT_NE(holding, player->FindCard(1));
  EXPECT_EQ(holding->skills->Count(), 1);

  // Set marks the card as written, so a fresh copy is sent. The plain assignment to Level below
  // leaves the mark behind.
  card->Set(&CardInfoInBattle::AtkOrigin, card->AtkOrigin + 7);
  const auto raised = shownAtStay();
  EXPECT_EQ(FirstDifference(*raised, *Clone(card)), std::nullopt);
  EXPECT_NE(raised->AtkOrigin, player->FindCard(1)->AtkOrigin);

  // The player shown now has taken in both changes, so its card can be shared again.
  const auto next = engine->ShownUser();
  EXPECT_EQ(shownAtStay(), next->FindCard(1));
  card->Level += 1;
  EXPECT_THROW(shownAtStay(), Error) << "a card written past its mark";
}

TEST_F(DealingTest, ClonesTakeIdsInOrderAndOnlySelfDestroyingOnesAreKilled) {
  const auto fading = AddSkillRow("Never");
  fading->CardMagic = "DestroyCard";
  const auto cloning = Attach(1, "Clone");
  cloning->masterSkillID = 7;
  engine->CloneCard2(engine->GetBCB(1), cloning);
  // Set between the two calls, so only the second clone, 10001, carries the DestroyCard skill.
  cloning->ExtraParams.Set("GiveSkillID", fading->ID);
  const auto fleeting = engine->CloneCard2(engine->GetBCB(1), cloning);
  Arrange("battle.hand=[10000,10001]");
  Expect("c10001.ClonedBy=7 c10001.skills.0.OwnerCardID=10001 c1.skills.0.OwnerCardID=1");

  // Clones remember the master skill that made them, here 7, so 8 matches none. With -1 the maker
  // does not matter, yet only the clone with DestroyCard dies, and card 8 is dealt into its hand
  // slot.
  engine->KillClones(8);
  EXPECT_FALSE(fleeting->Destroyed);
  engine->KillClones(-1);
  Expect("battle.hand=[10000,8] c10001.Destroyed=True c10000.Destroyed=False");
}

TEST_F(DealingTest, AKilledCloneInTheMythPlaceLeavesThePlaceOpen) {
  // Kept there, the place would hold an id that no card answers once the destroyed cards are gone, and no myth could
  // take it again for the rest of the battle.
  const auto fading = AddSkillRow("Never");
  fading->CardMagic = "DestroyCard";
  const auto cloning = Attach(1, "Clone");
  cloning->masterSkillID = 7;
  cloning->ExtraParams.Set("GiveSkillID", fading->ID);
  const auto clone = engine->CloneCard2(engine->GetBCB(1), cloning);
  // The clone is set into the myth place by hand, so that killing it has to clear the place.
  Arrange(Format("battle.myth={0}", clone->ID));
  engine->KillClones(-1);
  EXPECT_TRUE(clone->Destroyed);
  Expect("battle.myth=-99");
}

}  // namespace
