#pragma once

#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_viewer.h"
#include "platform/scene/clock.h"

// The battle screen after its start, with a stopwatch for one routine at a time. Routines are taken from the table
// by their message's type, as the message loop takes them, so a routine that no file lists fails here too.
class SequenceTest : public GameViewTest {
 protected:
  // Seconds of game time until the routine ends, counted in fixed steps; `limit` when it does not.
  float Time(Routine routine, float limit = 30) {
    const RoutineHandle running = view->StartRoutine(std::move(routine));
    float waited = 0;
    while (running.IsRunning() && waited < limit) {
      engine->StepFor(FrameClock::kFixedStep);
      waited += FrameClock::kFixedStep;
    }
    return waited;
  }
  float Play(const Ref<GameMessage>& message, float limit = 30) {
    const GameView::MessageRoutine routine = GameView::FindRoutine(message->Type);
    EXPECT_TRUE(routine) << "no routine plays " << EnumName(message->Type);
    if (!routine) return 0;
    return Time(((*view).*routine)(message), limit);
  }
  static Ref<GameMessage> Message(MessageType type, int param1 = 0, int param2 = 0) {
    return New<GameMessage>(type)->Numbers(param1, param2);
  }
  // The player's cards that have views, in the order of the engine's list.
  List<Handle<CardViewer>> Cards() {
    List<Handle<CardViewer>> cards;
    for (const Ref<CardInfoInBattle> card : master->User()->cardinfos) {
      if (const Handle<CardViewer> shown = view->cardMap.GetOr(card->ID)) cards.Add(shown);
    }
    return cards;
  }
  int IdOf(const Handle<CardViewer>& card) { return card->cib()->ID; }
};

// A routine waits a whole number of frames at least for each of its waits.
constexpr float kTimeSlack = 0.07f;
