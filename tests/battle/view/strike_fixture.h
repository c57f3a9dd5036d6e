#pragma once

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/monster_viewer.h"
#include "platform/scene/clock.h"
#include "ui/framework/popup.h"

// The battle screen for the sequences of blows, hits and skills. It hears the battle events, and times a message played
// by itself.
class StrikeTest : public GameViewTest {
 protected:
  struct Events : Object, IEventListener {
    List<std::string> heard;
    void OnEvent(const std::string& evt, int64_t value, int64_t count, const std::string& condition) override {
      heard.Add(Format("{0} {1} {2} {3}", evt, value, count, condition));
    }
    List<std::string> Named(const std::string& name) const {
      return heard.Where([&](const std::string& each) { return each.starts_with(name + " "); });
    }
  };

  StrikeTest() {
    events = New<Events>();
    view->eventListeners.Add(events);
  }

  // Plays a message as its own tree and gives the game seconds it took, to a frame.
  float Timed(const Ref<GameMessage>& message, float limit = 20) {
    const double start = FrameClock::Now();
    view->StartRoutine(view->HandleMessage(message));
    float waited = 0;
    while (view->waitingForProcess && waited < limit) {
      engine->StepFor(FrameClock::kFixedStep);
      waited += FrameClock::kFixedStep;
    }
    EXPECT_FALSE(view->waitingForProcess) << "still playing after " << limit << " s";
    return static_cast<float>(FrameClock::Now() - start);
  }

  Handle<CardViewer> FieldCard(int slot) { return view->cardMap[master->battleStatus->field[slot]]; }
  Handle<MonsterViewer> FirstMonster() { return view->monsterMap[master->UntreatedMonsters().First()->ID]; }

  static Ref<GameMessage> Msg(MessageType type) { return New<GameMessage>(type); }

  Ref<Events> events;
};
