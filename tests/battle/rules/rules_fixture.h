#pragma once

#include "battle/battle_fixture.h"

// A battle laid out by hand, in which one rule at a time is set off.
//
// Three fire monsters of kinds 0, 1 and 2 (1000 hit points, 100 attack, no defence, attacking every third turn) face a
// player with 1000 hit points and 2 of 3 swap chances. Cards 1 to 3 are on the field, 4 and 5 in the hand, 6 to 8 in
// the deck and 9 and 10 used; all are fire knights with 100 attack.
//
// Tables set and check the state with `path=value` words. A path starts with
//   m0, m1, m2   the monsters            c1 .. c10   the cards           user, battle, dungeon, stage
//   out          the messages: `out` alone lists the types of its children, `out.0.Damage` reads the first one
//   kinds        the master ids of the stage's monsters                  draws   the random numbers drawn so far
// and goes on through fields, list positions, map keys and `Count`.
class RulesTest : public BattleTest {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Localization::Clear(); }

  void Reset();
  void Arrange(std::string_view assignments);
  void Expect(std::string_view expectations);

  // Runs every case on a fresh battle: `prepare`, its `given`, `act`, its `then`.
  template <class Case, class Act>
  void RunCases(std::initializer_list<Case> cases, Act act, const std::function<void()>& prepare = {}) {
    int number = 0;
    for (const Case& each : cases) {
      SCOPED_TRACE(Format("case {0}: {1}", number++, each.what));
      Reset();
      if (prepare) prepare();
      Arrange(each.given);
      EXPECT_NO_THROW(act(each));
      Expect(each.then);
    }
  }

  // What a table's case usually is: some data, the state before and the state after.
  struct Case {
    const char* what;
    const char* given;
    const char* then;
  };

  // Gives the monster a master-table skill that always fires, on TurnPassed unless the fields say otherwise.
  static Ref<MasterMonsterSkill> GiveRow(const Ref<MonsterInfo>& mi, std::string_view fields);
  static void GiveSkill(const Ref<MonsterInfo>& mi, std::string_view json);
  void GiveDebuff(const Ref<MonsterInfo>& mi, DebuffType type, int turns, double value = 0);
  void GiveBuff(BuffType type, double value, int turns = 3);
  // A hit from card 1 with all that follows it, appended to `out`.
  Ref<GameMessage> Hit(const Ref<MonsterInfo>& mi, int64_t damage, int damageType = 0);

  Ref<GameMaster> engine;
  Ref<BattleSnapShot> battle;
  List<Ref<MonsterInfo>> m;
  Ref<GameMessage> out;

 private:
  Value Read(std::string_view path) const;
  int Draws() const;
};
