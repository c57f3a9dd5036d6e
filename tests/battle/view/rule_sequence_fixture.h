#pragma once

#include "base/cloning.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/routine_time.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "battle/view/widgets/monster_viewer.h"
#include "platform/scene/clock.h"

// The rules of a dungeon or a stage on the real battle screen. The rules are made here, not by the engine, so the
// battle itself never changes: the fixture holds it to its replay at the end of each test.
class RuleSequenceTest : public GameViewTest {
 protected:
  // The clock moves in fixed steps here.
  static constexpr float kTimeSlack = kFixedStepTimeSlack;

  // Seconds of game time until the routine ends, which the battle's speed makes pass faster than the wall clock;
  // about `limit` when it does not end.
  float Time(Routine routine, float limit = 30) {
    return RoutineSeconds(*view, std::move(routine), limit, [this] { engine->StepFor(FrameClock::kFixedStep); });
  }
  // As the message loop finds the routine: by the message's type.
  float Play(const Ref<GameMessage>& message, float limit = 30) {
    return MessageSeconds(*view, message, limit, [this] { engine->StepFor(FrameClock::kFixedStep); });
  }
  static Ref<GameMessage> Message(MessageType type, int param1 = 0, int param2 = 0) {
    return New<GameMessage>(type)->Numbers(param1, param2);
  }
  static Ref<ExtraComponent> Rule(ComponentType type, double param2 = 0, int id = 900) {
    const auto rule = New<ExtraComponent>(type);
    rule->Param2 = param2;
    rule->IDInBattle = id;
    rule->LifeTime = 4;
    rule->Params.Set("BuffIcon", "mobskill_icon04");
    return rule;
  }
  // The message of a rule in one state of its life, with a clone as the engine sends it.
  static Ref<GameMessage> At(const Ref<ExtraComponent>& rule, UpdateState state, int param1 = 0) {
    const Ref<ExtraComponent> copy = Clone(rule);
    copy->SetState(state);
    return Message(MessageType::ExtraComponent, param1)->Set("ExtraComponent", copy);
  }
  float PlayRule(const Ref<GameMessage>& message, float limit = 30) {
    const auto rule = message->Get<Ref<ExtraComponent>>("ExtraComponent");
    const GameView::MessageRoutine routine = GameView::FindRoutine(rule->GetCompoType());
    EXPECT_TRUE(routine) << "no routine plays the rule " << rule->Type;
    return routine ? Time(((*view).*routine)(message), limit) : 0;
  }
  Handle<ExtraComponentIcon> Icon(int id) {
    for (const Handle<ExtraComponentIcon>& icon : view->extraComponentIconController->iconList) {
      if (icon && icon->ID == id) return icon;
    }
    return nullptr;
  }
  Ref<MonsterInfo> EngineMonster(int id) {
    return master->UntreatedMonsters().Find([id](const Ref<MonsterInfo>& m) { return m->ID == id; });
  }
  // A monster of the stage on the board, placed there if the entry has not placed one yet.
  Handle<MonsterViewer> AnyMonster() {
    for (const auto& [id, monster] : view->monsterMap) {
      if (monster) return monster;
    }
    const Ref<MonsterInfo> first = master->UntreatedMonsters().First();
    const Handle<MonsterViewer> made = view->CreateMonster(Clone(first));
    made->GetNode()->SetParent(view->monsterPos);
    made->GetNode()->SetActive(true);
    return made;
  }
};
