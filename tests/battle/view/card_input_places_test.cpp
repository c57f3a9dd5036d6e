#include "battle/view/card_input_fixture.h"

TEST_F(CardInput, ABoundPlaceTakesNothing) {
  Change([&] {
    const auto bind = New<UserBuff>();
    bind->buffType = BuffType::Binding;
    bind->value = 2;  // field slot 1
    state->User->userBuffList.Add(bind);
  });
  // The place is given its mark directly, apart from the buff in the state, and a mark of 0
  // further down releases it again.
  ccc->fields[1]->UpdateBindMark(2);
  EXPECT_TRUE(ccc->fields[1]->IsBound());
  EXPECT_TRUE(ccc->fields[1]->vibMotor->IsEnabled());
  Shot("card-input-bound");

  driver->Tap("field1");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
  driver->Grab("HandPlace0");
  driver->MoveTo("field1");
  // The first number of a SwapPreview is 3 plus the hand index and the second is the field index,
  // so hand place 0 over field 1 would read "3 1".
  EXPECT_FALSE(Heard("SwapPreview 3 1"));
  driver->LetGo();
  EXPECT_EQ(Actions(), "");

  ccc->fields[1]->UpdateBindMark(0);
  EXPECT_FALSE(ccc->fields[1]->IsBound());
  EXPECT_FALSE(ccc->fields[1]->bindMarkOnBase->IsActive());
  EXPECT_FALSE(ccc->fields[1]->vibMotor->IsEnabled());
}

// A press in a replay still shows the card's skills, but no copy is lifted. With no copy to carry,
// the move to the attack area and the release have nothing to play.
TEST_F(CardInput, AReplayShowsPressesButTakesNoDragAndNoPile) {
  master->Replaying = true;
  driver->Grab("field0");
  EXPECT_TRUE(Heard("UpdateLeaderCardView field 0"));
  EXPECT_FALSE(AnyCopyShown());
  driver->MoveTo("attackArea");
  driver->LetGo();
  // In a live battle 1.6 s is long enough to fire FlipTop, so the empty action list shows that the
  // replay stopped it and not a hold that was too short.
  driver->Hold("deck", 1.6f);
  driver->Tap("used");
  EXPECT_EQ(Actions(), "");
  EXPECT_FALSE(Heard("ShowUsedCardList"));
  master->Replaying = false;
}

TEST_F(CardInput, TheOpponentsBoardTakesNoInput) {
  board->localPlayer = false;
  for (const Handle<CardPlace> place : Places()) place->Init(master, board.As<BattleBoard>());
  ccc->Init(board.As<BattleBoard>(), master, false);
  // Set after Init, in the order the fixture uses, so that an action let through would land in the
  // list checked below.
  ccc->UserActionHandler = handler.As<UserActionHandler>();
  EXPECT_FALSE(ccc->fields[0]->Get<BoxCollider>()->IsEnabled());
  // These two calls go straight to the control center, past the disabled colliders, so the refusal
  // has to hold there as well.
  ccc->FieldPressed(0, true);
  ccc->UserAction(New<UserAction>("Attack", 0));
  EXPECT_EQ(Actions(), "");
}

// With the control center as its own handler, a drop is played by the engine instead of only being
// noted down.
TEST_F(CardInput, ALocalBattlePlaysTheActionAndSavesIt) {
  ccc->UserActionHandler = ccc.As<UserActionHandler>();
  // Both ids are read before the drag, because the swap exchanges them and they could not be told
  // apart afterwards.
  const int handCard = state->hand[0], fieldCard = state->field[1];
  driver->Drag("HandPlace0", "field1");
  // Fetched from the master again, so that the checks below read the battle as the action left it.
  state = master->battleStatus;
  Freeze();
  EXPECT_EQ(state->field[1], handCard);
  EXPECT_EQ(state->hand[0], fieldCard);
  EXPECT_EQ(state->userActions.Last()->UserId, state->User->objectId);
  EXPECT_EQ(board->queued.Count(), 1);
  EXPECT_TRUE(services.events.Contains("save battle"));

  ccc->UserAction(New<UserAction>("SwapCardInField", 1, 1));  // refused by the engine
  EXPECT_EQ(board->queued.Count(), 1);
}

// Has no expectations besides its shots: one of the board at rest and one with a card held, which
// must be taken before the release.
TEST_F(CardInput, BoardLooksRight) {
  Shot("card-input-board");
  driver->Grab("field1");
  Shot("card-input-held");
  driver->LetGo();
}

TEST_F(CardInput, TheMythCardGoesOntoTheFieldOrIntoTheHand) {
  const int mythID = state->deck.Last();
  // The state must name the myth card as well as the place holding it, since previews and drops
  // are worked out from the battle.
  Change([&] { state->myth = mythID; });
  const auto card = Place<CardViewer>("Card", 0, -500);
  card->SetCib(master->GetBCB(mythID));
  card->Init();
  card->SetCardInputable(false);
  ccc->myth->SetActive(true);
  // The place has just become active, so its row is laid out again before the driver aims at it.
  ccc->myth->GetNode()->Parent()->Get<Grid>()->Reposition();
  ccc->myth->Init(master, board.As<BattleBoard>());
  ccc->myth->SetCard(card->GetNode(), true, 0);
  card->GetNode()->SetLocalScale(1);
  engine->StepFor(1.5f);
  card->ImmidateFlip(true);
  const auto listener = board->Add<StandInListener>();
  ccc->_touchListener = listener.As<TouchListener>();
  Shot("card-input-myth");

  driver->Grab("mythPlace");
  EXPECT_EQ(ccc->GetPressState(), PressState::MythPress);
  EXPECT_TRUE(listener->heard.Empty()) << "the opponent does not see the myth card lifted";
  // The myth card is announced under the name of hand card 0, so this message alone does not tell
  // the two apart.
  EXPECT_TRUE(Heard("HandCard0Pressed"));
  driver->MoveTo("field1");
  EXPECT_TRUE(Heard("PreviewMythCardOnField 1"));
  driver->LetGo();
  EXPECT_TRUE(Heard("PreDropMythInField"));
  // The first number is the target's index, here field 1, and the second stays 0 for the hand as
  // well.
  EXPECT_EQ(Actions(), "DropMythCardInField 1 0");
  // The whole list is compared, so this also shows that hovering over field 1 sent nothing while
  // the myth card was held.
  EXPECT_EQ(Text::Join(listener->heard, ", "), "press 0") << "its release is sent";

  driver->Drag("mythPlace", "HandPlace2");
  EXPECT_TRUE(Heard("PreviewMythCardOnHand 2"));
  EXPECT_EQ(Actions(), "DropMythCardInHand 2 0");
}

TEST_F(CardInput, TheMythPlaceOpensAndClosesAndTakesNoPressWhileEmptyOrBound) {
  const Handle<MythCardPlace> myth = ccc->myth;
  // Reads the cover's opacity: 1 is closed and 0 is open.
  const auto alpha = [&] { return myth->closedImg->GetAlpha(); };
  myth->SetActive(true);
  myth->GetNode()->Parent()->Get<Grid>()->Reposition();
  myth->Init(master, board.As<BattleBoard>());
  EXPECT_EQ(alpha(), 1) << "covered while it holds nothing";
  driver->Grab("mythPlace");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing) << "an empty place is not pressed";
  driver->LetGo();

  myth->ChangeState(true, 0);
  // Half of the 0.25 s fade, so the value should be near the middle; the wide bounds below leave
  // room for frame steps and easing.
  engine->StepFor(0.125f);
  EXPECT_GT(alpha(), 0.1f) << "a fade of 0.25 s";
  EXPECT_LT(alpha(), 0.9f) << "with no delay, it starts at once";
  engine->StepFor(0.2f);
  EXPECT_EQ(alpha(), 0);
  myth->ChangeState(false, 0.33f);
  engine->StepFor(0.3f);
  EXPECT_EQ(alpha(), 0) << "still waiting out its delay";
  // 0.6 s in all, just past the 0.33 s delay plus the 0.25 s fade, which end at 0.58 s.
  engine->StepFor(0.3f);
  EXPECT_EQ(alpha(), 1);
  myth->ChangeState(true, 0.45f);
  myth->SetState(false);
  // The dropped fade would have ended after 0.45 + 0.25 = 0.7 s, so a full second would show the
  // place open if it were still running.
  engine->StepFor(1);
  EXPECT_EQ(alpha(), 1) << "setting the state at once drops a fade on its way";
  myth->SetState(true);
  EXPECT_EQ(alpha(), 0);

  const int mythID = state->deck.Last();
  Change([&] { state->myth = mythID; });
  const auto card = Place<CardViewer>("Card", 0, -500);
  card->SetCib(master->GetBCB(mythID));
  card->Init();
  // The place gets a card before it is bound, so that the refused press can only come from the
  // mark and not from emptiness.
  myth->SetCard(card->GetNode(), false, 0);
  myth->UpdateBindMark(2);
  driver->Grab("mythPlace");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing) << "a bound place is not pressed";
  driver->LetGo();
  myth->UpdateBindMark(0);
  driver->Grab("mythPlace");
  EXPECT_EQ(ccc->GetPressState(), PressState::MythPress);
  driver->LetGo();
}

TEST_F(CardInput, TheOpponentHearsPressesAndHovers) {
  const auto listener = board->Add<StandInListener>();
  ccc->_touchListener = listener.As<TouchListener>();
  driver->Grab("field1");
  driver->MoveTo("HandPlace2");
  driver->MoveTo("discardArea");
  driver->LetGo();
  // The numbers are the enum values themselves, so reordering PressState or HoverState breaks this
  // check. Going from hand place 2 (8) to the discard area (2) passes through 0, because the old
  // target is left before the new one is entered.
  EXPECT_EQ(Text::Join(listener->heard, ", "), "press 5, hover 8, hover 0, hover 2, press 0")
      << "a release puts the hover back without a word";
}

TEST_F(CardInput, AnEmptySlotIsPressedButShowsNothing) {
  // Only the state is emptied, so the place still accepts the press while the skills, the copy and
  // the attack follow the state and stay away.
  Change([&] { state->field[0] = EMPTY_ID; });  // the place still holds its former card
  driver->Grab("field0");
  // The enum counts places from one, so field index 0 is Field1Press.
  EXPECT_EQ(ccc->GetPressState(), PressState::Field1Press);
  EXPECT_FALSE(Heard("UpdateLeaderCardView field 0"));
  EXPECT_FALSE(AnyCopyShown());
  driver->MoveTo("attackArea");
  driver->LetGo();
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
  EXPECT_TRUE(Heard("FieldCard0Released"));
}

TEST_F(CardInput, AFiredThreeDiscardPutsTheHeldCardDown) {
  driver->Grab("field2");
  // Called directly while the driver still holds the card, as when the trick fires in the middle
  // of a drag.
  ccc->OnThreeDiscardTrick();
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
  EXPECT_FALSE(AnyCopyShown());
  EXPECT_TRUE(ccc->tombExplode->IsActive());
  EXPECT_EQ(
      ccc->fields[2]->GetNode()->Children().Count([](const Handle<Node>& child) { return child->Name() == "Shatter"; }),
      1);
  // The driver's release comes after the card was already put down, and it must not play anything.
  driver->LetGo();
  EXPECT_EQ(Actions(), "");
}
