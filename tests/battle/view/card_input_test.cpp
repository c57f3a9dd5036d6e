#include "battle/model/card_combination_info.h"
#include "battle/model/user_action.h"
#include "battle/model/user_buff.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "battle/view/board_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/display/small_widgets.h"

namespace {

// Takes the board's actions in place of the engine, so that the battle stays as it was.
class StandInHandler : public Component, public UserActionHandler {
 public:
  List<std::string> actions;

  void Action(const Ref<UserAction>& act) override {
    actions.Add(Format("{0} {1} {2}", act->Action, act->Param1, act->Param2));
  }
};

// Hears what a live match would send to the opponent.
class StandInListener : public Component, public TouchListener {
 public:
  List<std::string> heard;

  void OnPressStateChange(PressState state) override { heard.Add(Format("press {0}", static_cast<int>(state))); }
  void OnHoverStateChange(HoverState state) override { heard.Add(Format("hover {0}", static_cast<int>(state))); }
};

// The player's side of the board with the battle's field and hand on it, laid out as the battle screen does.
class CardInput : public BoardTest {
 protected:
  CardInput() {
    ccc = Place<CardControllCenter>("CardBoard", 0, 0);
    const Handle<Grid> row = ccc->GetNode()->FindDeep("handGrid")->Get<Grid>();
    for (int index = 0; index < state->hand.Count(); ++index) {
      const Handle<HandCardPlace> place = Resources::Spawn("Battle/HandPlace", row)->Get<HandCardPlace>();
      place->GetNode()->SetName(Format("HandPlace{0}", index));
      place->index = index;
      ccc->hands.Add(place);
    }
    row->GetNode()->SetLocalX(-40);  // where the battle screen puts a row of three
    row->Reposition();
    for (const Handle<CardPlace> place : Places()) place->Init(master, board.As<BattleBoard>());
    ccc->Init(board.As<BattleBoard>(), master, true);
    handler = board->Add<StandInHandler>();
    ccc->UserActionHandler = handler.As<UserActionHandler>();

    for (int index = 0; index < cards.Count(); ++index) {
      cards[index]->fieldIndex = index;
      cards[index]->SetCardInputable(false);
      ccc->SetFieldCard(index, cards[index]->GetNode(), true);
    }
    for (int index = 0; index < state->hand.Count(); ++index) {
      const auto card = Place<CardViewer>("Card", 0, -500);
      card->SetCib(master->GetBCB(state->hand[index]));
      card->Init();
      card->ImmidateFlip(true);
      card->fieldIndex = index;
      card->SetCardInputable(false);
      hand.Add(card);
      ccc->SetHandCard(index, card->GetNode(), state->hand.Count(), true);
      card->GetNode()->SetLocalScale(1);  // as the screen's move to the hand does
    }
    engine->StepFor(1.5f);                                   // the cards come to rest
    for (const auto card : cards) card->ImmidateFlip(true);  // as the screen's flips do once a card has come in
    for (const auto card : hand) card->ImmidateFlip(true);
    board->heard.Clear();
  }

  List<Handle<CardPlace>> Places() {
    List<Handle<CardPlace>> all;
    for (const auto place : ccc->fields) all.Add(place);
    for (const auto place : ccc->hands) all.Add(place);
    return all;
  }

  std::string Actions() { return Text::Join(std::exchange(handler->actions, {}), ", "); }
  bool Heard(const std::string& what) { return board->heard.Contains(what); }
  int Times(const std::string& what) {
    return board->heard.Count([&](const std::string& each) { return each == what; });
  }
  bool AnyCopyShown() {
    return Places().Any([](const Handle<CardPlace>& place) { return place->cursorCard->GetNode()->IsActive(); });
  }

  Handle<CardControllCenter> ccc;
  Handle<StandInHandler> handler;
  List<Handle<CardViewer>> hand;
};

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
    board->heard.Clear();
    driver->Drag(drop.from, drop.to);
    EXPECT_EQ(Actions(), drop.action);
    if (!drop.preview.empty()) EXPECT_TRUE(Heard(drop.preview));
    EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
    EXPECT_EQ(ccc->hoverState, HoverState::Nothing);
    EXPECT_FALSE(AnyCopyShown());
    Settle();
    EXPECT_FLOAT_EQ(cards[1]->alpha, 1);
    EXPECT_FLOAT_EQ(hand[0]->alpha, 1);
  }
}

TEST_F(CardInput, ADiscardAreaThatTakesNoDropLeavesTheCard) {
  ccc->GetNode()->FindDeep("discardArea")->Get<DiscardArea>()->dropable = false;
  driver->Drag("field2", "discardArea");
  EXPECT_EQ(Actions(), "");
  EXPECT_TRUE(Heard("DiscardPreview 2")) << "it still previews";
}

TEST_F(CardInput, AHeldCardPreviewsWhatItsDropWouldDo) {
  driver->Grab("HandPlace1");
  EXPECT_EQ(ccc->GetPressState(), PressState::Hand2Press);
  EXPECT_TRUE(Heard("UpdateLeaderCardView hand 1")) << "on a copy of the battle, not the live one";
  EXPECT_TRUE(Heard("HandCard1Pressed"));
  EXPECT_EQ(Times("soundCardPick"), 1);
  EXPECT_FLOAT_EQ(hand[1]->alpha, 0.5f);

  driver->MoveTo("field0");
  EXPECT_TRUE(Heard("SwapPreview 4 0"));
  EXPECT_EQ(ccc->hoverState, HoverState::Field1);
  EXPECT_EQ(ccc->hands[1]->cursorCard->GetNode()->WorldPosition(), ccc->fields[0]->GetNode()->WorldPosition())
      << "the held card sits on the place it is over";
  Shot("card-input-hover");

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
  EXPECT_EQ(ccc->oldActionCount, -1);

  board->heard.Clear();
  driver->Grab("field1");
  Change([&] { state->userActions.Add(New<UserAction>("Attack", 1)); });  // played while the card was held
  driver->LetGo();
  EXPECT_FALSE(Heard("UpdateDefaultSkill"));
  EXPECT_TRUE(Heard("FieldCard1Released"));
}

TEST_F(CardInput, AnotherLeaderLeadsWithTheHeldCard) {
  Change([&] { state->User->Artifacts.Add(New<WavingFlag>()); });  // the middle card always leads
  const auto playing = [](const Handle<CardViewer>& card) {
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
  // Stale combinations, which the attack area must work out again without touching the battle.
  Change([&] { state->combos.Add(New<CardCombinationInfo>()); });
  driver->Grab("field0");
  driver->MoveTo("attackArea");
  EXPECT_EQ(ccc->hoverState, HoverState::AttackArea);
  Settle();
  EXPECT_GT(cards[2]->GetNode()->WorldPosition().y, ccc->fields[2]->GetNode()->WorldPosition().y);
  EXPECT_FLOAT_EQ(ccc->fields[0]->cursorCard->alpha, 0);
  Shot("card-input-attack");
  driver->MoveTo("field2");
  Settle();
  EXPECT_FLOAT_EQ(cards[2]->GetNode()->WorldPosition().y, ccc->fields[2]->GetNode()->WorldPosition().y);
  driver->MoveTo("attackArea");
  EXPECT_EQ(Times("soundField"), 2);
  driver->LetGo();
  EXPECT_EQ(Actions(), "Attack 0 0");
}

TEST_F(CardInput, HoldingOverATargetFiresTheTrickOnce) {
  ASSERT_TRUE(state->CanUseSwapChance());
  driver->Grab("field1");
  driver->MoveTo("HandPlace0", 1.5f);
  EXPECT_EQ(Actions(), "") << "0.5 + 1.5 s";
  EXPECT_TRUE(ccc->hands[0]->effect->IsActive());
  EXPECT_TRUE(ccc->fields[1]->effect->IsActive());
  Shot("card-input-trick");
  driver->MoveTo("HandPlace0", 0.5f);
  EXPECT_EQ(Actions(), "SuperSwap 0 1") << "(hand, field)";
  EXPECT_FALSE(ccc->hands[0]->effect->IsActive());
  driver->LetGo();
  EXPECT_EQ(Actions(), "") << "the trick took the card";

  driver->Grab("field2");
  driver->MoveTo("discardArea", 2.1f);
  driver->LetGo();
  EXPECT_EQ(Actions(), "SuperDiscard 2 0");
}

TEST_F(CardInput, WithoutASwapChanceNoTrickStarts) {
  Change([&] { state->User->CurrentSwapChance = 0; });
  ASSERT_FALSE(state->CanUseSwapChance());
  driver->Grab("HandPlace0");
  driver->MoveTo("field0", 2.5f);
  EXPECT_TRUE(Heard("SwapPreview 3 0")) << "the preview still shows";
  driver->LetGo();
  EXPECT_EQ(Actions(), "SwapCard 0 0");
  driver->Hold("deck", 2);
  driver->Hold("used", 2);
  EXPECT_EQ(Actions(), "");
}

TEST_F(CardInput, TheDeckFlipsWhenHeldAndListsWhenTapped) {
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
  driver->Hold("deck", 0.8f);
  EXPECT_EQ(Actions(), "FlipTop 0 0");
  driver->Hold("deck", 0.25f);
  FrameClock::SetScale(1);
  EXPECT_FALSE(Heard("ShowDeckList"));
}

TEST_F(CardInput, ABlockEndsTheHoldUnlessTheFlipMayGoOn) {
  for (const bool mayGoOn : {false, true}) {
    SCOPED_TRACE(mayGoOn);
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

  driver->Drag("HandPlace0", "field0");
  EXPECT_EQ(Actions(), "");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
}

TEST_F(CardInput, TheTrickSoundFollowsTheCardBack) {
  ASSERT_EQ(ccc->superSwapRdyClips.Count(), 1);
  EXPECT_EQ(ccc->superSwapRdy, ccc->superSwapRdyClips[0]->clip) << "the one card back has the plain sound type";
  ccc->superSwapRdyClips[0]->type = "Bells";
  ccc->superSwapRdy = nullptr;
  ccc->Init(board.As<BattleBoard>(), master, true);
  EXPECT_EQ(ccc->superSwapRdy, nullptr);
}

TEST_F(CardInput, TheTurnTimerPassesOnceAndTricksAddToIt) {
  ccc->SetRemainTime(20);
  driver->Hold("deck", 1.6f);
  EXPECT_EQ(Actions(), "FlipTop 0 0");
  EXPECT_NEAR(ccc->remainTime, 25, 0.2f) << "20 + 10, but no more than 25";

  ccc->SetRemainTime(0.5f);
  engine->StepFor(2);
  EXPECT_EQ(Actions(), "PassMyTurn 0 0");

  driver->Hold("deck", 1.6f);
  EXPECT_EQ(Actions(), "FlipTop 0 0");
  EXPECT_LE(ccc->remainTime, 0) << "no timer, no bonus";

  ccc->PlayerTurnEnd();
  EXPECT_FALSE(ccc->myTurn);
  driver->Drag("HandPlace0", "field0");
  EXPECT_EQ(Actions(), "");
}

TEST_F(CardInput, ABoundPlaceTakesNothing) {
  Change([&] {
    const auto bind = New<UserBuff>();
    bind->buffType = BuffType::Binding;
    bind->value = 2;  // field slot 1
    state->User->userBuffList.Add(bind);
  });
  ccc->fields[1]->UpdateBindMark(2);
  EXPECT_TRUE(ccc->fields[1]->IsBound());
  EXPECT_TRUE(ccc->fields[1]->vibMotor->IsEnabled());
  Shot("card-input-bound");

  driver->Tap("field1");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
  driver->Grab("HandPlace0");
  driver->MoveTo("field1");
  EXPECT_FALSE(Heard("SwapPreview 3 1"));
  driver->LetGo();
  EXPECT_EQ(Actions(), "");

  ccc->fields[1]->UpdateBindMark(0);
  EXPECT_FALSE(ccc->fields[1]->IsBound());
  EXPECT_FALSE(ccc->fields[1]->bindMarkOnBase->IsActive());
  EXPECT_FALSE(ccc->fields[1]->vibMotor->IsEnabled());
}

TEST_F(CardInput, AReplayShowsPressesButTakesNoDragAndNoPile) {
  master->Replaying = true;
  driver->Grab("field0");
  EXPECT_TRUE(Heard("UpdateLeaderCardView field 0"));
  EXPECT_FALSE(AnyCopyShown());
  driver->MoveTo("attackArea");
  driver->LetGo();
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
  ccc->UserActionHandler = handler.As<UserActionHandler>();
  EXPECT_FALSE(ccc->fields[0]->Get<BoxCollider>()->IsEnabled());
  ccc->FieldPressed(0, true);
  ccc->UserAction(New<UserAction>("Attack", 0));
  EXPECT_EQ(Actions(), "");
}

TEST_F(CardInput, ALocalBattlePlaysTheActionAndSavesIt) {
  ccc->UserActionHandler = ccc.As<UserActionHandler>();
  const int handCard = state->hand[0], fieldCard = state->field[1];
  driver->Drag("HandPlace0", "field1");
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

TEST_F(CardInput, BoardLooksRight) {
  Shot("card-input-board");
  driver->Grab("field1");
  Shot("card-input-held");
  driver->LetGo();
}

TEST_F(CardInput, TheMythCardGoesOntoTheFieldOrIntoTheHand) {
  const int mythID = state->deck.Last();
  Change([&] { state->myth = mythID; });
  const auto card = Place<CardViewer>("Card", 0, -500);
  card->SetCib(master->GetBCB(mythID));
  card->Init();
  card->SetCardInputable(false);
  ccc->myth->SetActive(true);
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
  EXPECT_TRUE(Heard("HandCard0Pressed"));
  driver->MoveTo("field1");
  EXPECT_TRUE(Heard("PreviewMythCardOnField 1"));
  driver->LetGo();
  EXPECT_TRUE(Heard("PreDropMythInField"));
  EXPECT_EQ(Actions(), "DropMythCardInField 1 0");
  EXPECT_EQ(Text::Join(listener->heard, ", "), "press 0") << "its release is sent";

  driver->Drag("mythPlace", "HandPlace2");
  EXPECT_TRUE(Heard("PreviewMythCardOnHand 2"));
  EXPECT_EQ(Actions(), "DropMythCardInHand 2 0");
}

TEST_F(CardInput, TheMythPlaceOpensAndClosesAndTakesNoPressWhileEmptyOrBound) {
  const Handle<MythCardPlace> myth = ccc->myth;
  const auto alpha = [&] { return myth->closedImg->GetAlpha(); };
  myth->SetActive(true);
  myth->GetNode()->Parent()->Get<Grid>()->Reposition();
  myth->Init(master, board.As<BattleBoard>());
  EXPECT_EQ(alpha(), 1) << "covered while it holds nothing";
  driver->Grab("mythPlace");
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing) << "an empty place is not pressed";
  driver->LetGo();

  myth->ChangeState(true, 0);
  engine->StepFor(0.125f);
  EXPECT_GT(alpha(), 0.1f) << "a fade of 0.25 s";
  EXPECT_LT(alpha(), 0.9f) << "with no delay, it starts at once";
  engine->StepFor(0.2f);
  EXPECT_EQ(alpha(), 0);
  myth->ChangeState(false, 0.33f);
  engine->StepFor(0.3f);
  EXPECT_EQ(alpha(), 0) << "still waiting out its delay";
  engine->StepFor(0.3f);
  EXPECT_EQ(alpha(), 1);
  myth->ChangeState(true, 0.45f);
  myth->SetState(false);
  engine->StepFor(1);
  EXPECT_EQ(alpha(), 1) << "setting the state at once drops a fade on its way";
  myth->SetState(true);
  EXPECT_EQ(alpha(), 0);

  const int mythID = state->deck.Last();
  Change([&] { state->myth = mythID; });
  const auto card = Place<CardViewer>("Card", 0, -500);
  card->SetCib(master->GetBCB(mythID));
  card->Init();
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
  EXPECT_EQ(Text::Join(listener->heard, ", "), "press 5, hover 8, hover 0, hover 2, press 0")
      << "a release puts the hover back without a word";
}

TEST_F(CardInput, AnEmptySlotIsPressedButShowsNothing) {
  Change([&] { state->field[0] = EMPTY_ID; });  // the place still holds its former card
  driver->Grab("field0");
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
  ccc->OnThreeDiscardTrick();
  EXPECT_EQ(ccc->GetPressState(), PressState::Nothing);
  EXPECT_FALSE(AnyCopyShown());
  EXPECT_TRUE(ccc->tombExplode->IsActive());
  EXPECT_EQ(
      ccc->fields[2]->GetNode()->Children().Count([](const Handle<Node>& child) { return child->Name() == "Shatter"; }),
      1);
  driver->LetGo();
  EXPECT_EQ(Actions(), "");
}

}  // namespace
