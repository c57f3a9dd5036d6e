/*
 * Covers the whole course of a gesture on the player's board: press, preview, hover, then a drop
 * or a hold that fires a trick, along with the blocks and the turn timer that cut it short. The
 * handler only notes actions down, so the battle does not change after a drop and several gestures
 * can follow each other from the same cards. Limits in time are pinned from both sides, with one
 * hold just too short and one just long enough.
 */
#include "battle/view/card_input_fixture.h"

// The order of the numbers depends on the action. SwapCard gives field then hand whichever way the
// card went, so hand 1 to field 2 and field 1 to hand 0 read "2 1" and "1 0". Swaps within one row
// give target then source. The previews differ again: PreSwap gives hand then field, and
// PreSwapInField gives source then target.
TEST_F(CardInput, EveryDropMakesItsAction) {
  const struct {
    std::string from, to, action, preview;
  } drops[] = {
      {"HandPlace1", "field2", "SwapCard 2 1", "PreSwap 1 2"},
      {"field1", "HandPlace0", "SwapCard 1 0", "PreSwap 0 1"},
      {"field0", "field2", "SwapCardInField 2 0", "PreSwapInField 0 2"},
      {"HandPlace0", "HandPlace2", "SwapCardInHand 2 0", "PreSwapInHand 2 0"},
      {"field0", "attackArea", "Attack 0 0", ""},
      {"field2", "discardArea", "Discard 2 0", ""},
      {"HandPlace0", "attackArea", "", ""},   // only field cards attack
      {"HandPlace2", "discardArea", "", ""},  // and are discarded
      {"field1", "deck", "", ""},             // let go over nothing
  };
  for (const auto& drop : drops) {
    SCOPED_TRACE(drop.from + " to " + drop.to);
    // Without this, a preview heard in an earlier row could satisfy a later one.
    board->heard.Clear();
    driver->Drag(drop.from, drop.to);
    EXPECT_EQ(Actions(), drop.action);
    // An empty preview means that the row makes no claim about previews, not that none is heard.
    if (!drop.preview.empty()) EXPECT_TRUE(Heard(drop.preview));
    EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
    EXPECT_EQ(ccc->hoverState, HoverState::Nothing);
    EXPECT_FALSE(AnyCopyShown());
    // The held card was half transparent, so its opacity is read only after the board has come to
    // rest.
    Settle();
    EXPECT_FLOAT_EQ(cards[1]->alpha, 1);
    EXPECT_FLOAT_EQ(hand[0]->alpha, 1);
  }
}

TEST_F(CardInput, ADiscardAreaThatTakesNoDropLeavesTheCard) {
  // The flag is consulted for the drop alone; hovering goes on as usual, as the last check shows.
  ccc->GetNode()->FindDeep("discardArea")->Get<DiscardArea>()->dropable = false;
  driver->Drag("field2", "discardArea");
  EXPECT_EQ(Actions(), "");
  EXPECT_TRUE(Heard("DiscardPreview 2")) << "it still previews";
}

TEST_F(CardInput, AHeldCardPreviewsWhatItsDropWouldDo) {
  driver->Grab("HandPlace1");
  // Press states count from one, so hand index 1 is Hand2Press.
  EXPECT_EQ(ccc->GetPressState(), PressState::Hand2Press);
  EXPECT_TRUE(Heard("UpdateLeaderCardView hand 1")) << "on a copy of the battle, not the live one";
  EXPECT_TRUE(Heard("HandCard1Pressed"));
  EXPECT_EQ(Times("soundCardPick"), 1);
  EXPECT_FLOAT_EQ(hand[1]->alpha, 0.5f);

  driver->MoveTo("field0");
  // 4 is 3 plus hand index 1, and 0 is the field place under it.
  EXPECT_TRUE(Heard("SwapPreview 4 0"));
  EXPECT_EQ(ccc->hoverState, HoverState::Field1);
  // The moving copy belongs to the place the card came from, so it is hand place 1's cursor card
  // that sits on field 0.
  EXPECT_EQ(ccc->hands[1]->cursorCard->GetNode()->WorldPosition(), ccc->fields[0]->GetNode()->WorldPosition())
      << "the held card sits on the place it is over";
  Shot("card-input-hover");

  // Forgets the first pick sound and the swap preview, so that the checks below speak only of what
  // happens from here on.
  board->heard.Clear();
  driver->MoveTo("HandPlace0");
  EXPECT_TRUE(Heard("CancelPreview"));
  EXPECT_FALSE(board->heard.Any([](const std::string& each) { return each.starts_with("SwapPreview"); }))
      << "a hand card over another hand place previews nothing";
  EXPECT_EQ(ccc->hoverState, HoverState::Nothing);

  ccc->FieldPressed(0, true);  // another press while one card is held
  EXPECT_EQ(ccc->GetPressState(), PressState::Hand2Press);
  EXPECT_FALSE(Heard("soundCardPick"));
  driver->LetGo();
  // Still a swap although the hover state was Nothing over that place: the drop does not depend on
  // the hover state. Target 0 comes first, then source 1.
  EXPECT_EQ(Actions(), "SwapCardInHand 0 1");
  EXPECT_TRUE(Heard("HandCard1Released"));
}

TEST_F(CardInput, ReleasingAFieldCardRestoresTheDefaultSkillsOnlyWhenNothingWasPlayed) {
  driver->Grab("field1");
  EXPECT_TRUE(Heard("UpdateLeaderCardView field 1"));
  EXPECT_TRUE(Heard("PreviewingRecover on"));
  EXPECT_TRUE(ccc->fields[1]->cursorCard->leaderMark->IsActive());
  driver->LetGo();
  EXPECT_TRUE(Heard("UpdateDefaultSkill"));
  EXPECT_TRUE(Heard("PreviewingRecover off live"));
  EXPECT_TRUE(Heard("FieldCard1Released"));
  // Back at -1 once the card is down, so a count from one hold is not carried into the next.
  EXPECT_EQ(ccc->oldActionCount, -1);

  board->heard.Clear();
  driver->Grab("field1");
  // Lengthens the action list without a drop, so the release sees that something was played and
  // must leave the skills alone.
  Change([&] { state->userActions.Add(New<UserAction>("Attack", 1)); });  // played while the card was held
  driver->LetGo();
  EXPECT_FALSE(Heard("UpdateDefaultSkill"));
  EXPECT_TRUE(Heard("FieldCard1Released"));
}

TEST_F(CardInput, AnotherLeaderLeadsWithTheHeldCard) {
  // Puts a second leader beside the held card, so that its animation can be watched while field 0
  // is the one lifted.
  Change([&] { state->User->Artifacts.Add(New<WavingFlag>()); });  // the middle card always leads
  const auto playing = [](const Handle<CardViewer>& card) {
    // A card with no current clip is reported as "nothing" instead of being read through null.
    const auto clip = card->charAni->GetCurAnimState();
    return clip ? clip->name : "nothing";
  };
  driver->Grab("field0");
  EXPECT_EQ(playing(cards[1]), "skill_stand");
  EXPECT_EQ(playing(cards[2]), "nothing") << "not a leader";
  driver->LetGo();
  EXPECT_EQ(playing(cards[1]), "stand");
}

TEST_F(CardInput, AttackAreaLiftsTheFieldEachTimeTheCardComesOverIt) {
  // The attack area leaves the battle's combinations, and the held card's preview of them on show, as they are.
  Change([&] { state->combos.Add(New<CardCombinationInfo>()); });
  const int combinations = state->combos.Count();
  driver->Grab("field0");
  // Picking the card up has its own messages; only those from the attack area onwards matter here.
  board->heard.Clear();
  driver->MoveTo("attackArea");
  EXPECT_EQ(ccc->hoverState, HoverState::AttackArea);
  EXPECT_FALSE(board->heard.Any([](const std::string& each) { return each.starts_with("UpdateCombination"); }));
  EXPECT_EQ(state->combos.Count(), combinations);
  Settle();
  EXPECT_GT(cards[2]->GetNode()->WorldPosition().y, ccc->fields[2]->GetNode()->WorldPosition().y);
  // The held copy is hidden over the attack area, while the field cards themselves are raised.
  EXPECT_FLOAT_EQ(ccc->fields[0]->cursorCard->alpha, 0);
  Shot("card-input-attack");
  driver->MoveTo("field2");
  Settle();
  EXPECT_FLOAT_EQ(cards[2]->GetNode()->WorldPosition().y, ccc->fields[2]->GetNode()->WorldPosition().y);
  driver->MoveTo("attackArea");
  // Counted since the clear above: one sound for each of the two entries, none for leaving.
  EXPECT_EQ(Times("soundField"), 2);
  driver->LetGo();
  EXPECT_EQ(Actions(), "Attack 0 0");
}

TEST_F(CardInput, HoldingOverATargetFiresTheTrickOnce) {
  // Tricks need a swap chance; without this check a changed fixture would fail further down for an
  // unclear reason.
  ASSERT_TRUE(state->CanUseSwapChance());
  driver->Grab("field1");
  driver->MoveTo("HandPlace0", 1.5f);
  EXPECT_EQ(Actions(), "") << "0.5 + 1.5 s";
  EXPECT_TRUE(ccc->hands[0]->effect->IsActive());
  EXPECT_TRUE(ccc->fields[1]->effect->IsActive());
  Shot("card-input-trick");
  // Moving to the same place again continues the hold, so the total reaches 2 s and the trick
  // fires.
  driver->MoveTo("HandPlace0", 0.5f);
  // SuperSwap puts the hand index first, unlike SwapCard, so the two must not be built alike.
  EXPECT_EQ(Actions(), "SuperSwap 0 1") << "(hand, field)";
  EXPECT_FALSE(ccc->hands[0]->effect->IsActive());
  driver->LetGo();
  EXPECT_EQ(Actions(), "") << "the trick took the card";

  driver->Grab("field2");
  driver->MoveTo("discardArea", 2.1f);
  // The release follows a hold of 2.1 s, past the 2 s limit, and must not add a plain Discard to
  // the trick.
  driver->LetGo();
  EXPECT_EQ(Actions(), "SuperDiscard 2 0");
}

TEST_F(CardInput, WithoutASwapChanceNoTrickStarts) {
  Change([&] { state->User->CurrentSwapChance = 0; });
  ASSERT_FALSE(state->CanUseSwapChance());
  driver->Grab("HandPlace0");
  // Longer than the 2 s that would fire the trick, yet the release still makes the ordinary swap.
  driver->MoveTo("field0", 2.5f);
  EXPECT_TRUE(Heard("SwapPreview 3 0")) << "the preview still shows";
  driver->LetGo();
  EXPECT_EQ(Actions(), "SwapCard 0 0");
  // Both piles fire in under 2 s when a chance is left, so these holds are long enough to prove
  // the refusal.
  driver->Hold("deck", 2);
  driver->Hold("used", 2);
  EXPECT_EQ(Actions(), "");
}

TEST_F(CardInput, TheDeckFlipsWhenHeldAndListsWhenTapped) {
  // Too short for the flip, which comes by 1.6 s, and too long for a tap, so neither happens.
  driver->Hold("deck", 1.4f);
  EXPECT_EQ(Actions(), "");
  EXPECT_FALSE(ccc->deckEff->IsActive());
  EXPECT_FALSE(Heard("ShowDeckList"));

  driver->Tap("deck");
  EXPECT_TRUE(Heard("ShowDeckList"));

  board->heard.Clear();
  driver->Hold("deck", 0.25f);
  EXPECT_FALSE(Heard("ShowDeckList")) << "a tap lasts 0.2 s at most";

  ccc->GetNode()->FindDeep("deck")->Get<DeckArea>()->clickable = false;
  driver->Tap("deck");
  EXPECT_FALSE(Heard("ShowDeckList"));
  driver->Hold("deck", 1.6f);
  EXPECT_EQ(Actions(), "FlipTop 0 0") << "the tutorial stops the list, not the hold";
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
}

// The used pile fires sooner than the deck: 1.4 s is enough here but leaves the deck unflipped.
TEST_F(CardInput, TheUsedPileDiscardsTheFieldWhenHeldAndListsWhenTapped) {
  driver->Hold("used", 1.2f);
  EXPECT_EQ(Actions(), "");
  EXPECT_FALSE(ccc->tombEff->IsActive());
  driver->Tap("used");
  EXPECT_TRUE(Heard("ShowUsedCardList"));
  driver->Hold("used", 1.4f);
  EXPECT_EQ(Actions(), "ThreeDiscardTrick 0 0");
}

TEST_F(CardInput, FasterBattlesShortenTheHoldsButNotTheTap) {
  FrameClock::SetScale(2);
  // At double speed 0.8 s counts as 1.6 s, the length that flips the deck at normal speed.
  driver->Hold("deck", 0.8f);
  EXPECT_EQ(Actions(), "FlipTop 0 0");
  driver->Hold("deck", 0.25f);
  // The scale is set through a static call and not on the board, so it is put back within the
  // test.
  FrameClock::SetScale(1);
  EXPECT_FALSE(Heard("ShowDeckList"));
}

TEST_F(CardInput, ABlockEndsTheHoldUnlessTheFlipMayGoOn) {
  for (const bool mayGoOn : {false, true}) {
    SCOPED_TRACE(mayGoOn);
    // Called directly, so that one press can span the block. The hold adds up to 0.5 + 1.2 = 1.7
    // s, enough to flip if it is allowed to go on.
    ccc->DeckPressed(true);
    engine->StepFor(0.5f);
    ccc->Block(mayGoOn);
    EXPECT_TRUE(ccc->IsBlock());
    engine->StepFor(1.2f);
    EXPECT_EQ(Actions(), mayGoOn ? "FlipTop 0 0" : "");
    EXPECT_FALSE(ccc->deckEff->IsActive());
    ccc->Unblock();
    ccc->DeckPressed(false);
  }

  driver->Grab("field0");
  driver->MoveTo("HandPlace1");
  ccc->Block(false);  // a held card is put down
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
  EXPECT_FALSE(AnyCopyShown());
  EXPECT_TRUE(Heard("CancelPreview"));
  driver->LetGo();
  Settle();
  EXPECT_FLOAT_EQ(cards[0]->alpha, 1);

  // The block from above has not been lifted, so this drag is refused. The empty list also covers
  // the earlier release, since nothing has read the actions since the loop.
  driver->Drag("HandPlace0", "field0");
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
}

TEST_F(CardInput, TheTrickSoundFollowsTheCardBack) {
  ASSERT_EQ(ccc->superSwapRdyClips.Count(), 1);
  EXPECT_EQ(ccc->superSwapRdy, ccc->superSwapRdyClips[0]->clip) << "the one card back has the plain sound type";
  ccc->superSwapRdyClips[0]->type = "Bells";
  // Cleared first, so that the clip found by the fixture's Init does not linger. The only clip now
  // has another type, and Init must leave the field null instead of falling back on it.
  ccc->superSwapRdy = nullptr;
  ccc->Init(board.As<BattleBoard>(), master, true);
  EXPECT_EQ(ccc->superSwapRdy, nullptr);
}

TEST_F(CardInput, TheTurnTimerPassesOnceAndTricksAddToIt) {
  ccc->SetRemainTime(20);
  driver->Hold("deck", 1.6f);
  EXPECT_EQ(Actions(), "FlipTop 0 0");
  // About 18.5 s are left when the flip fires, and 10 more would make 28.5, so the cap applies.
  // The tolerance covers the rest of the hold after that.
  EXPECT_NEAR(ccc->remainTime, 25, 0.2f) << "20 + 10, but no more than 25";

  ccc->SetRemainTime(0.5f);
  engine->StepFor(2);
  // Two seconds run well past the half second left, so a repeated pass would show up as a second
  // entry.
  EXPECT_EQ(Actions(), "PassMyTurn 0 0");

  // The handler only noted the pass, so it is still the player's turn and the trick is taken.
  driver->Hold("deck", 1.6f);
  EXPECT_EQ(Actions(), "FlipTop 0 0");
  EXPECT_LE(ccc->remainTime, 0) << "no timer, no bonus";

  ccc->PlayerTurnEnd();
  EXPECT_FALSE(ccc->myTurn);
  driver->Drag("HandPlace0", "field0");
  EXPECT_EQ(Actions(), "");
}
