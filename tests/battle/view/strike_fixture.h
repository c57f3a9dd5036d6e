#pragma once

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/monster_viewer.h"
#include "platform/scene/clock.h"
#include "ui/framework/popup.h"

// The battle screen with a view for every monster in play, kept so after every tree, for the sequences of blows, hits
// and skills. It hears the battle events, and times a message played by itself.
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
    GiveMonstersViews();
    const auto check = afterTree;
    afterTree = [this, check] {
      GiveMonstersViews();
      if (check) check();
    };
    events = New<Events>();
    view->eventListeners.Add(events);
  }

  // A view for each monster in play that has none, at its slot of the row.
  void GiveMonstersViews() {
    const List<Ref<MonsterInfo>> monsters = master->UntreatedMonsters();
    for (int i = 0; i < monsters.Count(); ++i) {
      if (view->monsterMap.GetOr(monsters[i]->ID)) continue;
      view->CreateMonster(Clone(monsters[i]));
      view->MonsterReposition(monsters[i]->ID, i, true, false, 10);
    }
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
