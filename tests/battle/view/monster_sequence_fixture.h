#pragma once

#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/cc_clonable.h"
#include "battle/model/skill.h"
#include "battle/model/stage_info.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/routine_time.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/local_text.h"
#include "data/master/master_monster.h"
#include "data/master/master_monster_skill.h"
#include "data/master/master_table.h"
#include "dev/bots.h"
#include "platform/render/renderers.h"
#include "platform/scene/clock.h"
#include "platform/scene/spring.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/counters/num_effect.h"

// Notes the battle events that the screen reports.
struct EventEar : Object, IEventListener {
  List<std::string> heard;
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override {
    heard.Add(Format("{0} {1} {2}", evt, customValue, addCount));
  }
};

// The battle screen after its start, with a stopwatch for the monsters' routines. A message's routine is the one its
// type's table names, as the message loop finds it.
class MonsterSequenceTest : public GameViewTest {
 protected:
  explicit MonsterSequenceTest(int dungeon = 7) : GameViewTest(dungeon) {
    view->eventListeners.Add(events);
    FrameClock::SetScale(1);
    LayOutRow();
  }

  // The row as the entry of a stage leaves it: each monster in its slot.
  void LayOutRow() {
    const List<int> ids = RowIds();
    view->MonsterFieldScale(ids.Count(), 0, false);
    for (int i = 0; i < ids.Count(); ++i) {
      Spring::Cancel(view->monsterMap[ids[i]]);
      view->MonsterReposition(ids[i], i, true, false, 10);
    }
  }

  // Seconds of game time until the routine ends, in fixed steps; `limit` when it does not.
  float Time(Routine routine, float limit = 20) {
    return RoutineSeconds(*view, std::move(routine), limit, [this] { engine->StepFor(FrameClock::kFixedStep); });
  }
  float Play(const Ref<GameMessage>& message, float limit = 20) {
    return MessageSeconds(*view, message, limit, [this] { engine->StepFor(FrameClock::kFixedStep); });
  }
  // The first monster on the board and its view.
  Ref<MonsterInfo> FirstMonster() { return master->UntreatedMonsters().First(); }
  Handle<MonsterViewer> ViewOf(int id) { return view->monsterMap.GetOr(id); }
  Ref<GameMessage> ToMonster(MessageType type, int id) { return New<GameMessage>(type)->Target(id); }
  bool Heard(const std::string& event) const { return events->heard.Contains(event); }
  // A new monster like the first one, for the row to take in; the engine knows nothing of it.
  Ref<MonsterInfo> Stranger(int id) {
    const Ref<MonsterInfo> monster = Clone(FirstMonster());
    monster->ID = id;
    return monster;
  }
  List<int> RowIds() {
    List<int> ids;
    for (const Ref<MonsterInfo> monster : master->UntreatedMonsters()) ids.Add(monster->ID);
    return ids;
  }
  // The texts of the status labels under a node, the hidden ones too, and those shown.
  List<std::string> Texts(const Handle<Node>& node, bool shownOnly = false) {
    List<std::string> texts;
    for (const Handle<Label> label : node->GetAllInChildren<Label>(Search::WithInactive)) {
      if (!shownOnly || label->IsActiveInScene()) texts.Add(label->GetText());
    }
    return texts;
  }
  int TextCount(const Handle<Node>& node, const std::string& text) {
    return Texts(node).Count([&](const std::string& each) { return each == text; });
  }
  // A master monster skill for this test only: rows are found by their index.
  Ref<MasterMonsterSkill> SkillRow(const std::string& type) {
    auto& rows = MasterTable::Instance().MasterMonsterSkill;
    const auto row = New<MasterMonsterSkill>();
    row->ID = rows.Count();
    row->Type = type;
    rows.Add(row);
    added.Add(row);
    return row;
  }
  void TearDown() override {
    auto& rows = MasterTable::Instance().MasterMonsterSkill;
    for (const Ref<MasterMonsterSkill> row : added) rows.Remove(row);
  }

  List<Ref<MasterMonsterSkill>> added;

  const Ref<EventEar> events = New<EventEar>();
};
