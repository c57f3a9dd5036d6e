#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/user_buff.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "platform/scene/clock.h"
#include "platform/widgets/layouts.h"

// The top of the deck drained by a monster on the real board: the cards turn up in a row in front of the field, one
// above the other, and go on to the used pile. With VORENDAL_SHOTS set, a strip of the board over time.
TEST_F(GameViewTest, DrainedDeckCardsLineUpInFrontOfTheFieldAndGoToTheUsedPile) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const List<int> top = state->deck.GetRange(state->deck.Count() - 3, 3);
  const Ref<GameMessage> drain = New<GameMessage>(MessageType::DiscardDeckReady);
  for (int index = 0; index < top.Count(); ++index) {
    const Ref<GameMessage> discard = drain->Add(New<GameMessage>(MessageType::DiscardDeck));
    discard->Set("DiscardedCardID", top[index])->Set("Index", index);
    discard->Add(New<GameMessage>(MessageType::UseCard))
        ->Card(top[index])
        ->Numbers(state->used.Count() + index)
        ->Set("CardInfo", Clone(master->User()->cardinfos.Find(
                              [&](const Ref<CardInfoInBattle>& card) { return card->ID == top[index]; })));
  }
  const RoutineHandle playing = view->StartRoutine(view->HandleMessage(drain));
  const double start = FrameClock::Now();
  for (const float at : {0.35f, 0.9f, 1.5f, 2.6f}) {
    engine->StepUntil([&] { return FrameClock::Now() - start >= at; }, 5);
    Shot(Format("drain-{0}", static_cast<int>(at * 100)));
  }
  engine->StepUntil([&] { return !playing.IsRunning(); }, 10);
  EXPECT_FALSE(playing.IsRunning());
  EXPECT_TRUE(drain->children.Empty());
  for (const int id : top) {
    EXPECT_EQ(view->cardMap[id]->GetNode()->Parent(), view->usedPos) << id;
    EXPECT_FALSE(view->cardMap[id]->showFrontSide) << id;
  }
  engine->StepFor(1);
  Shot("drain-end");
}

// A hand slot added in the battle is made like the first ones and laid out with them.
TEST_F(GameViewTest, AnAddedHandSlotJoinsTheHandAndTheInput) {
  const int slots = view->handPlaces.Count();
  const auto added = New<GameMessage>(MessageType::AddHand)->Numbers(slots);
  const RoutineHandle playing = view->StartRoutine(view->AddHand(added));
  engine->StepUntil([&] { return !playing.IsRunning(); }, 2);
  ASSERT_EQ(view->handPlaces.Count(), slots + 1);
  const Handle<HandCardPlace> place = view->handPlaces.Last();
  EXPECT_EQ(place->GetNode()->Name(), Format("HandPlace{0}", slots));
  EXPECT_EQ(place->index, slots);
  EXPECT_TRUE(place->GetNode()->IsActive());
  EXPECT_EQ(view->ccc->hands.Last(), place);
  EXPECT_EQ(place->GetNode()->Parent(), view->handGrid->GetNode());
}

// A field card makes three cards, which stand around it before they go on to the deck.
TEST_F(GameViewTest, MadeCardsRingTheirMakerOnTheBoard) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const int makerID = state->field[1];
  const Ref<CardInfoInBattle> model =
      master->User()->cardinfos.Find([&](const Ref<CardInfoInBattle>& card) { return card->ID == makerID; });
  const Ref<GameMessage> batch = New<GameMessage>(MessageType::CreateCardReady)->Card(makerID);
  for (int depth = 0; depth < 3; ++depth) {
    const Ref<CardInfoInBattle> record = Clone(model);
    record->ID = 800 + depth;
    batch->Add(New<GameMessage>(MessageType::MakeCard))
        ->Numbers(3)
        ->Set("CardInfo", record)
        ->Set("MakerID", makerID)
        ->Set("Depth", depth)
        ->Set("ExtraParticle", "ParticleEffect/CardskillHonggildongEff01");
  }
  const RoutineHandle playing = view->StartRoutine(view->HandleMessage(batch));
  const double start = FrameClock::Now();
  engine->StepUntil([&] { return FrameClock::Now() - start >= 0.3f; }, 2);
  Shot("made-first");
  engine->StepUntil([&] { return !playing.IsRunning(); }, 5);
  engine->StepFor(0.2f);
  Shot("made-ring");
  const Handle<Node> maker = view->cardMap[makerID]->GetNode();
  for (int depth = 0; depth < 3; ++depth) {
    const Handle<Node> made = view->cardMap[800 + depth]->GetNode();
    EXPECT_EQ(made->Parent(), maker);
    EXPECT_NEAR(made->LocalPosition().Length(), 50, 0.01f) << depth;
    EXPECT_FALSE(view->cardMap[800 + depth]->backSide->IsActive()) << "a new card shows its face";
  }
}

// The myth card's place opens with its effects the first time, and only turns over once it is shown.
TEST_F(GameViewTest, AMythCardOpensItsPlaceOnceAndIsSeatedInIt) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const auto pick = [&](int id) {
    const Ref<CardInfoInBattle> record =
        master->User()->cardinfos.Find([&](const Ref<CardInfoInBattle>& card) { return card->ID == id; });
    return New<GameMessage>(MessageType::PickMyth)->Card(id)->Set("CardInfo", Clone(record));
  };
  const auto time = [&](const Ref<GameMessage>& message) {
    const RoutineHandle playing = view->StartRoutine(view->PickMyth(message));
    const double start = FrameClock::Now();
    engine->StepUntil([&] { return !playing.IsRunning(); }, 5);
    return static_cast<float>(FrameClock::Now() - start);
  };
  EXPECT_EQ(time(New<GameMessage>(MessageType::PickMyth)->Card(GameView::kNoCard)), 0) << "no card, nothing to do";
  const int first = state->deck.Last();
  EXPECT_NEAR(time(pick(first)), 0.3f + 0.3f + 0.5f + 0.25f, 0.1f);
  const Handle<Node> place = view->ccc->myth->GetNode();
  EXPECT_TRUE(place->IsActive());
  EXPECT_TRUE(view->cardMap[first]->GetNode()->IsInside(place)) << "seated in the place";
  EXPECT_TRUE(view->cardMap[first]->showFrontSide);
  EXPECT_NEAR(time(pick(state->deck[state->deck.Count() - 2])), 0.6f + 0.25f, 0.1f) << "the place is open already";
}

// A binding buff locks the card place it names, counted from one; the magic's list unlocks the others.
TEST_F(GameViewTest, ABindingLocksItsPlaceUntilTheMagicIsGone) {
  ASSERT_GE(view->cardPlaces.Count(), 2);
  const auto binding = New<UserBuff>();
  binding->buffType = BuffType::Binding;
  binding->value = 2;
  binding->lifeTime = 3;
  const Ref<GameMessage> bound =
      New<GameMessage>(MessageType::ApplyUserMagic)->Set("BuffInfo", binding)->Set("user", Clone(master->User()));
  view->StartRoutine(view->ApplyUserMagic(bound));
  EXPECT_TRUE(view->cardPlaces[1]->IsBound());
  EXPECT_FALSE(view->cardPlaces[0]->IsBound());

  view->StartRoutine(
      view->UserMagicUpdate(New<GameMessage>(MessageType::UserMagicUpdate)->Set("UserMagics", List<Ref<UserBuff>>{})));
  EXPECT_FALSE(view->cardPlaces[1]->IsBound());
}

// A slot bound once the attack has lifted the field, by a skill at its start, keeps its card: the engine neither lets
// it attack nor moves it, so no later message brings it back from the attack row.
TEST_F(GameViewTest, APlaceBoundDuringAnAttackTakesItsLiftedCardBack) {
  const List<int> field = master->battleStatus->field;
  const auto binding = New<UserBuff>();
  binding->buffType = BuffType::Binding;
  binding->value = 2;
  binding->lifeTime = 1;
  const auto attack = New<GameMessage>(MessageType::General);
  attack->Add(New<GameMessage>(MessageType::AttackReady))
      ->Numbers(field[0], GameView::kNoTarget)
      ->Set("AttackerIDs", field)
      ->Set("AtkMultiplier", 1)
      ->Set("ComboHistory", List<List<Ref<CardCombinationInfo>>>{});
  attack->Add(New<GameMessage>(MessageType::ApplyUserMagic))
      ->Set("BuffInfo", binding)
      ->Set("user", Clone(master->User()));
  PlayDirectly(attack);
  engine->StepFor(1);
  EXPECT_TRUE(view->cardMap[field[1]]->GetNode()->IsInside(view->fieldPlaces[1]->GetNode()));
  EXPECT_NEAR(view->cardMap[field[1]]->GetNode()->LocalScale().x, 1, 1e-3f) << "at its size on the place";
  for (const int slot : {0, 2}) EXPECT_EQ(view->cardMap[field[slot]]->GetNode()->Parent(), view->attackPos) << slot;
}
