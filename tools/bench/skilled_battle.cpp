/*
 * Deals the given skills over the shared card table once, then plays a fixed script of swaps and
 * attacks on it.
 */
#include "bench/skilled_battle.h"

#include "battle/engine/game_master.h"
#include "battle/model/user_action.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"

SkilledBattle::SkilledBattle(const List<const char*>& skillRows, int secondOffset) {
  const List<int> skills = skillRows.Select([](const char* fields) { return AddMasterSkill(fields)->ID; });
  for (const auto& card : Tables().MasterCard) {
    // With 10 rows and an offset of 3, the card with ID 12 gets rows 2 and 5. The count is the
    // divisor, so at least one row is needed.
    card->Skill1 = skills[card->ID % skills.Count()];
    card->Skill2 = skills[(card->ID + secondOffset) % skills.Count()];
  }
}

Ref<GameMaster> SkilledBattle::Play(int turns) const {
  const auto engine = StartBattle();
  for (int turn = 0; turn < turns; ++turn) {
    engine->Action(New<UserAction>("SwapCard", turn % FIELD_SIZE, 0));
    engine->Action(New<UserAction>("Attack", turn % FIELD_SIZE));
  }
  if (engine->battleStatus->turn != turns || engine->battleStatus->IsOver) throw Error("the battle ended early");
  return engine;
}
