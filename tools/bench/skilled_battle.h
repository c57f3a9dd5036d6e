#pragma once

#include "battle/battle_fixture.h"

// A battle whose every card carries two of the given skills: the first by the card's id, the second `secondOffset`
// rows further on. The rows are fields of MasterSkill.
class SkilledBattle : public BattleTest {
 public:
  SkilledBattle(const List<const char*>& skillRows, int secondOffset);

  // Each turn is a swap and an attack. Throws when the battle ends before the turns are played.
  Ref<GameMaster> Play(int turns) const;

 private:
  void TestBody() override {}
};
