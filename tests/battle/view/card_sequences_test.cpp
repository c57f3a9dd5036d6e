/*
 * Plays battle messages on a board view and checks two things: how many seconds each one holds up
 * the sequence, and where the cards have come to rest. A test builds a GameMessage, runs it
 * through Play, or a view routine through Time, and compares the result with a sum of its steps.
 * Many motions go on after that time is up, so the engine is stepped further before resting
 * positions are read. Cards are looked up in the view by id, which is why every cloned record gets
 * a fresh id before it is sent.
 */
#include "battle/model/cc_clonable.h"
#include "battle/model/skill.h"
#include "battle/view/message_ear.h"
#include "battle/view/sequence_fixture.h"
#include "core/services/node_util.h"
#include "data/master/master_monster_skill.h"
#include "platform/scene/spring.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

// The number has no effect on the expected times. It shows up behind the type in the text an ear
// writes, as in "start Wait1", so that several waits in one drain can be told apart.
Ref<GameMessage> Wait(float seconds, int param1 = 0) {
  return New<GameMessage>(MessageType::Wait)->Numbers(param1)->Set("Time", seconds);
}

}  // namespace

TEST_F(SequenceTest, AUsedCardTurnsUpFirstWhenFaceDownAndKeepsACopyOfItsRecord) {
  const Handle<CardViewer> faceDown = Card(0);
  const Handle<CardViewer> faceUp = Card(1);
  // Turned beforehand, so the second card's play has no turn to wait for: 0.15 s against the 0.35
  // s of the card that is still face down.
  faceUp->FrontFlip(false, 0, 0);
  engine->StepFrames(2);
  // The longer of the two times holds only for a card that starts face down, so the test stops
  // here if it does not.
  ASSERT_FALSE(faceDown->showFrontSide);
  const Ref<CardInfoInBattle> record = Clone(faceDown->cib());
  const Ref<GameMessage> used = Message(MessageType::UseCard, 4)->Card(IdOf(faceDown))->Set("CardInfo", record);
  EXPECT_NEAR(Play(used), 0.35f, kTimeSlack) << "0.2 s for the turn, 0.15 s for the flight";
  EXPECT_NEAR(Play(Message(MessageType::UseCard, 5)->Card(IdOf(faceUp))->Set("CardInfo", Clone(faceUp->cib()))), 0.15f,
              kTimeSlack);
  EXPECT_NE(faceDown->cib(), record) << "the view keeps its own copy";
  EXPECT_EQ(faceDown->cib()->ID, record->ID);

  engine->StepFor(2);
  EXPECT_EQ(faceDown->GetNode()->Parent(), view->usedPos);
  EXPECT_EQ(faceDown->panelDepth(), 4 + GameView::USED_BASE_DEPTH);
  EXPECT_FALSE(faceDown->showFrontSide) << "it lies face down on the pile";
  const Vec3 at = faceDown->GetNode()->LocalPosition();
  // The card may lie anywhere within 15 units of the pile's centre. Squares are compared, which
  // needs no root, and 0.1 is the slack.
  EXPECT_LE(at.x * at.x + at.y * at.y, 15 * 15 + 0.1f);
  EXPECT_FLOAT_EQ(at.z, -0.04f);
}

TEST_F(SequenceTest, InsertingMakesRoomAboveThePlaceAndTheDeckTakesTheWaitingCardsInTurn) {
  // Five cards on the deck, bottom first.
  for (int k = 0; k < 5; ++k) {
    // Each card's y equals its place in the deck, so after the insertion y alone tells which place
    // a card has moved to.
    Card(k)->GetNode()->SetLocalPosition({0, static_cast<float>(k), -0.01f * k});
    Card(k)->SetSortingOrder(k + GameView::DECK_BASE_DEPTH);
  }
  const Handle<CardViewer> inserted = Card(6);
  inserted->GetNode()->SetParent(view->attackPos);
  // Read before the insertion, because the grid moves along with it.
  const Vec3 grid = view->previewGrid->GetNode()->LocalPosition();
  EXPECT_NEAR(Time(view->GoToInsert(IdOf(inserted), 2, true)), 0.1f, kTimeSlack);
  engine->StepFor(2);
  for (int k = 0; k < 5; ++k) {
    // Cards 0 and 1 stay, while cards 2, 3 and 4 go to places 3, 4 and 5. That leaves place 2 free
    // for the inserted card.
    const int place = k < 2 ? k : k + 1;
    EXPECT_EQ(Card(k)->panelDepth(), place + GameView::DECK_BASE_DEPTH) << k;
    EXPECT_NEAR(Card(k)->GetNode()->LocalPosition().y, place, 0.05f) << k;
  }
  // The grid moves by one place too: up by 1 in y and down by 1 in z.
  EXPECT_EQ(view->previewGrid->GetNode()->LocalPosition(), grid + Vec3(0, 1, -1));
  EXPECT_EQ(inserted->GetNode()->Parent(), view->deckInsertPos);
  EXPECT_TRUE(inserted->showFrontSide) << "it waits face up";

  EXPECT_NEAR(Time(view->InsertToDeck()), 0.6f, kTimeSlack) << "one waiting card takes the whole 0.6 s";
  engine->StepFor(2);
  EXPECT_EQ(inserted->GetNode()->Parent(), view->deckPos);
  EXPECT_NEAR(inserted->GetNode()->LocalPosition().y, 2, 0.05f) << "where its last move was headed";
  EXPECT_FALSE(inserted->showFrontSide);

  // Seven cards now wait, which at 0.1 s each makes 0.7 s. At exactly six cards the fixed 0.6 s
  // and the time per card come to the same.
  for (int i = 10; i < 17; ++i) Card(i)->GetNode()->SetParent(view->deckInsertPos);
  EXPECT_NEAR(Time(view->InsertToDeck()), 0.7f, kTimeSlack) << "from six cards on, 0.1 s each";
  EXPECT_EQ(Time(view->InsertToDeck()), 0) << "nothing waits";
}

TEST_F(SequenceTest, DiscardedDeckCardsLineUpLeftToRightEachAboveTheLast) {
  for (int index = 0; index < 3; ++index) {
    const Handle<CardViewer> card = Card(index);
    // All three start at the same depth, so the depths 10, 110 and 210 checked below can only come
    // from the index.
    card->SetPanelDepth(10);
    const Ref<GameMessage> discard = Message(MessageType::DiscardDeck)->Set("DiscardedCardID", IdOf(card));
    EXPECT_NEAR(Play(discard->Set("Index", index)), 1.01f, kTimeSlack);
  }
  // Play returns after about a second for each card, and the extra time lets whatever still moves
  // settle before places and depths are read.
  engine->StepFor(2);
  for (int index = 0; index < 3; ++index) {
    const Handle<Node> node = Card(index)->GetNode();
    EXPECT_EQ(node->Parent(), view->attackPos);
    // Cards stand 90 units apart, counted from the deck's own x: offsets 0, 90 and 180.
    EXPECT_NEAR(node->LocalPosition().x, view->deckPos->LocalPosition().x + 90 * index, 0.1f);
    EXPECT_EQ(Card(index)->panelDepth(), 10 + 100 * index);
    EXPECT_TRUE(Card(index)->showFrontSide);
  }
}

TEST_F(SequenceTest, ADrainOfTheDeckWaitsForEveryCardBeforeAReshuffleAndAfterIt) {
  List<std::string> heard;
  // One ear listens before messages and one after them, and both write into the same list. Only so
  // does the list show how the starts and ends of different messages interleave.
  for (const std::string side : {"start", "end"}) {
    const auto ear = New<Ear>();
    ear->side = side;
    // The ear keeps a pointer to this local list, so nothing may be played through these ears once
    // the test has returned.
    ear->heard = &heard;
    (side == "start" ? view->preMessageListeners : view->messageListeners).Add(ear);
  }
  const Ref<GameMessage> drain = Message(MessageType::DiscardDeckReady);
  drain->Add(Wait(0.5f, 1));
  drain->Add(Wait(0.5f, 2));
  // The shuffle stands between the waits as a barrier. Waits 1 and 2 may overlap, but the shuffle
  // must not start until both have ended, and wait 3 must not start until the shuffle has ended.
  drain->Add(Message(MessageType::Shuffle)->Set("deck", List<int>{}));
  drain->Add(Wait(0.5f, 3));
  Play(drain);
  // The drain takes its children out as it plays them, so none is left over to be played a second
  // time.
  EXPECT_TRUE(drain->children.Empty());
  // Both starts come before the first end, which shows that the first two waits run side by side.
  // From the shuffle on, each start is followed by its own end.
  EXPECT_EQ(heard, (List<std::string>{"start Wait1", "start Wait2", "end Wait1", "end Wait2", "start Shuffle0",
                                      "end Shuffle0", "start Wait3", "end Wait3"}));
}

TEST_F(SequenceTest, ACardSentFromTheDeckToTheUsedPilePlaysItsChildrenFirstAndOnce) {
  const Handle<CardViewer> card = Card(0);
  const Ref<GameMessage> trash = Message(MessageType::DeckToTrash, 3)->Card(IdOf(card));
  trash->Add(Wait(0.3f));
  // The child's wait accounts for 0.3 s and the message itself for the other 0.15 s. The card
  // reaches the pile later, hence the extra two seconds before its parent is checked.
  EXPECT_NEAR(Play(trash), 0.45f, kTimeSlack) << "the flight is not waited for";
  EXPECT_TRUE(trash->children.Empty());
  engine->StepFor(2);
  EXPECT_EQ(card->GetNode()->Parent(), view->usedPos);
}

TEST_F(SequenceTest, NewCardsStandOnARingAroundTheirMaker) {
  const Handle<CardViewer> source = Card(0);
  source->SetPanelDepth(30);
  // Builds one message for one new card: count is the size of the whole ring, and depth is this
  // card's place on it, from 0. The id must differ for each call, since the view files the new
  // card under it.
  const auto clone = [&](int id, int depth, int count) {
    const Ref<CardInfoInBattle> record = Clone(source->cib());
    record->ID = id;
    return Message(MessageType::CloneCard, count)
        ->Set("ClonedCardInfo", record)
        ->Set("SourceID", IdOf(source))
        ->Set("Depth", depth)
        ->Set("Multiplier", 1.0);
  };
  // With two cards on the ring the step is 180 degrees: place 0 stands at x = 50 and place 1
  // opposite, at x = -50.
  EXPECT_NEAR(Play(clone(900, 0, 2)), 0.02f, kTimeSlack);
  // The delay is simply added to the message's own time: 0.5 s + 0.02 s.
  EXPECT_NEAR(Play(clone(901, 1, 2)->Set("Delay", 0.5f)), 0.52f, kTimeSlack);
  const Handle<CardViewer> right = view->cardMap[900];
  const Handle<CardViewer> left = view->cardMap[901];
  EXPECT_EQ(right->GetNode()->Parent(), source->GetNode());
  EXPECT_NEAR(right->GetNode()->LocalPosition().x, 50, 0.01f);
  EXPECT_NEAR(left->GetNode()->LocalPosition().x, -50, 0.01f);
  // The maker's depth plus the size of the ring minus the card's place, here 32, so the clone lies
  // above its maker.
  EXPECT_EQ(right->panelDepth(), 30 + 2 - 0);
  EXPECT_TRUE(right->showFrontSide);

  // Seven cards step by 51 degrees, a whole number, so the last does not come back to the start.
  const Ref<CardInfoInBattle> record = Clone(source->cib());
  record->ID = 902;
  Play(Message(MessageType::MakeCard, 7)
           ->Set("CardInfo", record)
           ->Set("MakerID", IdOf(source))
           ->Set("Depth", 6)
           ->Set("ExtraParticle", "ParticleEffect/CloneDestroyEff"));
  const Vec3 last = view->cardMap[902]->GetNode()->LocalPosition();
  // 360 / 7 is cut to 51, and the card with Depth 6 stands at seven steps, 357 degrees. The minus
  // signs start this ring on the left, so the card lies at about (-49.9, 2.6), just short of the
  // starting point at (-50, 0).
  EXPECT_NEAR(last.x, -50 * std::cos(357 * M_PI / 180), 0.01f);
  EXPECT_NEAR(last.y, -50 * std::sin(357 * M_PI / 180), 0.01f);
}

TEST_F(SequenceTest, CardsMadeByAMonsterAreSmallerOnATighterRingAndMadeWithoutIt) {
  const Ref<CardInfoInBattle> record = Clone(Card(0)->cib());
  record->ID = 910;
  const Handle<MonsterViewer> monster = Monster();
  // Kept from before the play, as the centre that the distance below is measured from.
  const Vec3 centre = monster->GetNode()->WorldPosition();
  EXPECT_NEAR(Play(Message(MessageType::MakeCardByMonster, 1)
                       ->Set("CardInfo", record)
                       ->Set("MonsterID", monster->Monster()->ID)
                       ->Set("Depth", 0)),
              0.02f, kTimeSlack);
  const Handle<CardViewer> made = view->cardMap[910];
  // The card hangs on the view and not on the monster, so its distance from the monster has to be
  // measured in world space.
  EXPECT_EQ(made->GetNode()->Parent(), view->GetNode());
  EXPECT_NEAR(made->GetNode()->LocalScale().x, 0.75f, 1e-4f);
  // The radius shrinks with the card: 50 * 0.75 = 37.5, in the monster's own units, which its
  // world scale turns into world units.
  EXPECT_NEAR((made->GetNode()->WorldPosition() - centre).Length(), 37.5f * monster->GetNode()->WorldScale().x, 0.1f);

  const Ref<CardInfoInBattle> orphan = Clone(record);
  orphan->ID = 911;
  // No monster on the board has the id 12345. The card must still be made, and takes the row of
  // monsters as its parent.
  Play(Message(MessageType::MakeCardFromMonster, 1)->Set("CardInfo", orphan)->Set("MonsterID", 12345)->Set("Depth", 0));
  EXPECT_EQ(view->cardMap[911]->GetNode()->Parent(), view->monsterPos) << "a monster that is gone gives its row";

  // A monster's trait at the start of a battle makes its cards before the monster has come onto the board.
  const Ref<CardInfoInBattle> early = Clone(record);
  early->ID = 912;
  // With no monster to stand around, the row's position and scale take the place of the monster's
  // in the same distance check.
  const Vec3 row = view->monsterPos->WorldPosition();
  Play(Message(MessageType::MakeCardByMonster, 1)->Set("CardInfo", early)->Set("MonsterID", 12345)->Set("Depth", 0));
  const Handle<CardViewer> madeEarly = view->cardMap.GetOr(912);
  // The lookup and the assertion come first, so that a card which was not made ends the test here
  // and is not used below.
  ASSERT_TRUE(madeEarly);
  EXPECT_EQ(madeEarly->GetNode()->Parent(), view->GetNode());
  EXPECT_NEAR((madeEarly->GetNode()->WorldPosition() - row).Length(), 37.5f * view->monsterPos->WorldScale().x, 0.1f);
}

TEST_F(SequenceTest, DestroyedAndAbsorbedCardsAreParkedOutOfSight) {
  const Handle<CardViewer> hidden = Card(0);
  // The card is inactive before it is destroyed. The message must still take its 0.1 s and move
  // the card to the view, without making it visible again.
  hidden->GetNode()->SetActive(false);
  EXPECT_NEAR(Play(Message(MessageType::DestroyCard)->Card(IdOf(hidden))), 0.1f, kTimeSlack);
  EXPECT_EQ(hidden->GetNode()->Parent(), view->GetNode());
  EXPECT_FALSE(hidden->GetNode()->IsActive());

  const Handle<CardViewer> absorbed = Card(1);
  const Handle<CardViewer> target = Card(2);
  // The target's record is passed on unchanged, and the old values below are taken from it too.
  // With no difference to count up, the expected time holds just the flight and fixed pauses.
  const Ref<CardInfoInBattle> after = Clone(target->cib());
  const Ref<GameMessage> merge = Message(MessageType::MergeCard)
                                     ->Card(IdOf(absorbed))
                                     ->Set("TargetCardID", IdOf(target))
                                     ->Set("TargetCardInfo", after)
                                     ->Set("Skill", New<Skill>())
                                     ->Set("OldAtkOrigin", after->AtkOrigin)
                                     ->Set("OldRcvOrigin", after->RcvOrigin);
  // Unchanged stats: no counting up, only the change and a pause.
  const float travel = 0.00055f * (absorbed->GetNode()->WorldPosition() - target->GetNode()->WorldPosition()).Length();
  // The wait for the flight is the larger of half the travel time and all but its last 0.1 s. The
  // two meet at 0.2 s: a flight of 0.1 s is waited for 0.05 s, one of 0.5 s for 0.4 s. The
  // distance had to be taken before this play, which moves the card.
  EXPECT_NEAR(Play(merge), std::max(travel / 2, travel - 0.1f) + 0.2f + 0.2f + 0.2f, kTimeSlack);
  EXPECT_FALSE(absorbed->GetNode()->IsActive());
  EXPECT_EQ(target->cib()->ID, after->ID);
}

TEST_F(SequenceTest, AHiddenCardFadesOutFliesToItsAnchorAndComesBackFromNothing) {
  const Handle<CardViewer> card = Card(0);
  EXPECT_NEAR(Play(Message(MessageType::HideCard)->Card(IdOf(card))->Set("WaitBeforeHide", 0.0f)), 0.4f, kTimeSlack);
  EXPECT_FALSE(card->GetNode()->IsActive());
  EXPECT_FLOAT_EQ(card->alpha, 1) << "hidden, it is ready to fade in";

  // The first part left the card inactive, so it is shown again to have something to hide.
  card->GetNode()->SetActive(true);
  const Ref<GameMessage> toSky =
      Message(MessageType::HideCard)->Card(IdOf(card))->Set("WaitBeforeHide", 0.2f)->Set("Pivot", "Sky");
  // Of these 1.2 s, the 0.2 s is the wait that the message asks for before hiding. The first hide
  // took less because it had neither that wait nor an anchor to fly to.
  EXPECT_NEAR(Play(toSky), 0.3f + 0.1f + 0.2f + 0.6f, kTimeSlack);
  EXPECT_EQ(card->GetNode()->Parent(), view->skyPos);

  const Ref<GameMessage> back = Message(MessageType::UnhideCard)
                                    ->Card(IdOf(card))
                                    ->Set("WaitAfterUnhide", 0.1f)
                                    ->Set("SrcPivot", "Deck");  // without its destination it goes nowhere
  // Started as a routine instead of played to its end, so the test can look at the card in the
  // middle of its fade.
  const RoutineHandle showing = view->StartRoutine(view->UnhideCard(back));
  engine->Step(0.02f);
  EXPECT_TRUE(card->GetNode()->IsActive());
  EXPECT_LT(card->face->GetAlpha(), 0.5f) << "it starts from nothing";
  engine->StepFor(0.5f);
  EXPECT_FALSE(showing.IsRunning());
  // The source anchor alone moves nothing: the card is still where the hide to the sky left it.
  EXPECT_EQ(card->GetNode()->Parent(), view->skyPos);
  EXPECT_NEAR(card->face->GetAlpha(), 1, 0.01f);
}

TEST_F(SequenceTest, SealedCardsVanishIntoTheMonsterOneByOne) {
  const Handle<MonsterViewer> monster = Monster();
  const List<int> sealed{IdOf(Card(0)), IdOf(Card(1)), IdOf(Card(2))};
  const auto seal = [&](MessageType type) {
    // The monster's id travels as text here, which is what makes the case at the end possible,
    // where the text is no number.
    return Message(type, 1)->Set("SealedCards", sealed)->Set("MonsterID", ToText(monster->Monster()->ID));
  };
  // The ready message returns almost at once and does not wait for the cards. The seal message
  // after it is the one that takes the 4.6 s.
  EXPECT_NEAR(Play(seal(MessageType::SealCardReady)), 0.02f, kTimeSlack) << "the cards fly on by themselves";
  EXPECT_NEAR(Play(seal(MessageType::SealCard)), 4.6f, kTimeSlack);
  for (const int id : sealed) EXPECT_FALSE(view->cardMap[id]->GetNode()->IsActive()) << id;

  // Only the second of the three sealed cards is set free, so the right one has to be found by its
  // id.
  const Ref<GameMessage> unseal = Message(MessageType::UnsealCard)
                                      ->Set("CardID", ToText(sealed[1]))
                                      ->Set("MonsterID", ToText(monster->Monster()->ID))
                                      ->Set("Particle", "None");
  EXPECT_NEAR(Play(unseal), 0.6f, kTimeSlack);
  const Handle<CardViewer> back = view->cardMap[sealed[1]];
  EXPECT_TRUE(back->GetNode()->IsActive());
  EXPECT_TRUE(back->showFrontSide);
  EXPECT_EQ(back->GetNode()->Parent(), view->monsterAttackPos);

  // The second Set replaces the monster's id. The message then takes no time at all, but the bad
  // id is reported as an error.
  EXPECT_EQ(Play(seal(MessageType::SealCard)->Set("MonsterID", "monster")), 0) << "an id that is not a number";
  EXPECT_FALSE(TakeErrors().Empty());
}

TEST_F(SequenceTest, ASealingWhoseAuraDoesNotLoadStillTakesTheCards) {
  const Handle<MonsterViewer> monster = Monster();
  const Ref<MasterMonsterSkill> skill = MasterTable::Instance().MasterMonsterSkill[1];
  // The field holds two effect names parted by a comma. The exchange puts in names that match no
  // effect and hands back the old text in the same step.
  const std::string effects = std::exchange(skill->Particle2, "NoSuchVanish,NoSuchAura");
  const List<int> sealed{IdOf(Card(0)), IdOf(Card(1))};
  const Ref<GameMessage> ready = Message(MessageType::SealCardReady, 1)
                                     ->Set("SealedCards", sealed)
                                     ->Set("MonsterID", ToText(monster->Monster()->ID));
  Play(ready);
  // Put back right after the play and before any check, because the row belongs to the shared
  // master table and others would read the changed names.
  skill->Particle2 = effects;
  for (const int id : sealed) EXPECT_EQ(view->cardMap[id]->GetNode()->Parent(), monster->GetNode()) << id;
}

TEST_F(SequenceTest, ARevivalPutsEveryCardBackPileByPile) {
  const Handle<CardViewer> dead = Card(0);
  // The card is marked as dead by its layer, and the revival has to bring it back to the ordinary
  // one, checked below as "temp".
  dead->GetNode()->SetLayer(Layers::Find("DieCardLayer"));
  const List<int> cards = master->User()->cardinfos.Select([](const Ref<CardInfoInBattle>& c) { return c->ID; });
  // Ten cards go to the deck and five to the used pile. An empty hand is an empty list, while an
  // empty myth or field place is marked with kNoCard.
  const Ref<GameMessage> revival = Message(MessageType::Resurrect)
                                       ->Set("myth", GameView::kNoCard)
                                       ->Set("deck", cards.GetRange(0, 10))
                                       ->Set("deckFlipped", List<int>{})
                                       ->Set("used", cards.GetRange(10, 5))
                                       ->Set("hand", List<int>{})
                                       ->Set("field", List<int>{GameView::kNoCard});
  EXPECT_NEAR(Play(revival), 3 * 0.15f + 0.25f, kTimeSlack);
  EXPECT_EQ(dead->GetNode()->Layer(), Layers::Find("temp"));
  // Without the gaps between moves, the three pauses of 0.15 s drop out and just the closing 0.25
  // s is left of 0.7 s.
  view->useMoveGap = false;
  EXPECT_NEAR(Play(revival), 0.25f, kTimeSlack);
}

TEST_F(SequenceTest, ACardThatRevivesThePlayerShowsInColourOnAGreyBoard) {
  const Handle<CardViewer> card = Card(0);
  // The hub has been listening since the board was set up, so only lines from this count on belong
  // to the revival.
  const int heardBefore = hub->heard.Count();
  const Ref<GameMessage> revival = Message(MessageType::ResurrectByCard)
                                       ->Card(IdOf(card))
                                       ->Set("Skill", New<Skill>())
                                       ->Set("WaitNonGrayScaleTime", 0.4f);
  revival->Add(Wait(0.2f));
  // The sum is 2.1 s. In it, 0.4 s is the time in colour that the message asks for and 0.2 s is
  // the child's wait.
  EXPECT_NEAR(Play(revival), 0.25f + 0.5f + 0.4f + 0.25f + 0.2f + 0.5f, kTimeSlack) << "no revival effect";
  EXPECT_TRUE(revival->children.Empty());
  EXPECT_TRUE(card->showFrontSide);
  EXPECT_EQ(card->GetNode()->Parent(), view->attackPos);
  List<std::string> screen;
  for (int i = heardBefore; i < hub->heard.Count(); ++i) {
    const std::string& line = hub->heard[i];
    // Only lines about the grey screen and the camera's layers are kept, so other calls to the hub
    // cannot upset the comparison.
    if (Text::Contains(line, "Gray") || Text::Contains(line, "CamLayer")) screen.Add(line);
  }
  // The steps come in pairs. The colour camera goes on before the board turns grey and off only
  // after the grey has faded, and the effect layer is taken from the camera in between and given
  // back last.
  EXPECT_EQ(screen, (List<std::string>{"NonGrayscaleCameraOn Sequences", "GrayscaleFadeIn Sequences 0.125",
                                       "SetCamLayer Sequences EffectLayer False", "GrayscaleFadeOut Sequences 0.25",
                                       "NonGrayscaleCameraOff Sequences", "SetCamLayer Sequences EffectLayer True"}));
}

TEST_F(SequenceTest, AFailedSwapSnapsBothCardsBackAndShakesOnlyTheFieldCard) {
  const Handle<CardViewer> field = Card(0);
  const Handle<CardViewer> hand = Card(1);
  // Both cards start away from their slots, otherwise a snap back to zero could not be seen.
  field->GetNode()->SetLocalPosition({30, 20, 0});
  hand->GetNode()->SetLocalPosition({-40, 10, 0});
  // The hand card's id travels as the message's number, the field card as its card. Only the
  // latter is expected to shake.
  const Ref<GameMessage> failed = Message(MessageType::SwapTriedButFail, IdOf(hand))->Card(IdOf(field));
  EXPECT_NEAR(Play(failed), 0.1f, kTimeSlack);
  EXPECT_EQ(hand->GetNode()->LocalPosition(), Vec3(0, 0, 0));
  EXPECT_NE(field->GetNode()->LocalPosition().x, 0) << "still shaking";
  engine->StepFor(0.5f);
  EXPECT_NEAR(field->GetNode()->LocalPosition().x, 0, 0.01f) << "and back on its slot";
}

TEST_F(SequenceTest, ADividedCardLeavesItsPiecesAroundItInFrontOfTheField) {
  const Handle<CardViewer> divided = Card(0);
  List<Ref<CardInfoInBattle>> pieces;
  for (int i = 0; i < 3; ++i) {
    pieces.Add(Clone(divided->cib()));
    // Each piece starts as a clone with the divided card's id. It needs its own, 920 to 922, to be
    // found in the view beside the original.
    pieces.Last()->ID = 920 + i;
  }
  const Ref<GameMessage> divide =
      Message(MessageType::DivideCard)->Card(IdOf(divided))->Set("DividedCardInfoList", pieces);
  divide->Add(Wait(0.2f));
  // The child's 0.2 s comes on top of the division's own 0.55 s, so children are waited for here.
  EXPECT_NEAR(Play(divide), 0.05f + 0.5f + 0.2f, kTimeSlack);
  EXPECT_TRUE(divide->children.Empty());
  EXPECT_FALSE(divided->GetNode()->IsActive());
  EXPECT_EQ(divided->GetNode()->Parent(), view->GetNode());
  for (int i = 0; i < 3; ++i) {
    const Handle<CardViewer> piece = view->cardMap[920 + i];
    EXPECT_EQ(piece->GetNode()->Parent(), view->attackPos) << i;
    // The pieces lie one above the other, from one to three steps over the field's depth.
    EXPECT_EQ(piece->panelDepth(), GameView::ATTACK_DEPTH + i + 1) << i;
  }
}

TEST_F(SequenceTest, ADeadCardThatChangesKeepsItsFigureWhereItLayAndStill) {
  const Handle<CardViewer> card = Card(0);
  ASSERT_TRUE(card->charAni);
  const int figureLayer = Layers::Find("temp");
  // The figure and the card are put on different layers on purpose. If the change copied the
  // card's layer to the figure, the check below would see it.
  ClientUtil::SetLayerRecursive(card->charAni, figureLayer, true);
  card->GetNode()->SetLayer(Layers::Find("DieCardLayer"));
  const Ref<CardInfoInBattle> changed = Clone(master->User()->cardinfos[5]);
  // The record comes from another card but keeps this card's id, so the same view is changed and
  // not a new one looked for.
  changed->ID = IdOf(card);
  EXPECT_EQ(Time(view->CardChangeFunc(IdOf(card), changed, "")), 0) << "no effect, no wait";
  EXPECT_EQ(card->charAni->GetNode()->Layer(), figureLayer);
  EXPECT_EQ(card->cib()->GetMasterCardID(), changed->GetMasterCardID());
}
