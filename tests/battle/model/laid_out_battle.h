#pragma once

#include "battle/battle_fixture.h"

// The fixture's battle on its first stage, with the zones laid out by hand: the fire knight, warrior and thief (cards 1
// to 3) on the field; the fire shaman (4), the water knight (10) and an empty slot in the hand; 5 to 8 in the deck and
// 9 used.
class LaidOutBattleTest : public BattleTest {
 protected:
  LaidOutBattleTest() { LayOut(); }

  void LayOut() {
    state = Generate();
    state->field = {1, 2, 3};
    state->hand = {4, 10, EMPTY_ID};
    state->deck = {5, 6, 7, 8};
    state->used = {9};
    state->killLog.Add(New<BattleSnapShot::KillLog>());
    state->DungeonInfo->currentStage = 0;
  }

  Ref<CardInfoInBattle> Card(int id) const { return state->GetBCB(id); }
  Ref<MonsterInfo> Monster(int place) const { return state->DungeonInfo->GetCurrentStage()->Monsters[place]; }

  // A new master skill, cast by the card at level 1.
  Ref<Skill> Cast(int cardID, std::string_view fields) {
    return New<Skill>(state, AddMasterSkill(fields), Card(cardID), 1);
  }
  Ref<Skill> Activate(int cardID, std::string_view fields) {
    state->User->GiveSkillInEffect(*Card(cardID), Cast(cardID, fields));
    return Card(cardID)->skills->Last();
  }
  Ref<UserBuff> AddBuff(BuffType type, double value) {
    auto buff = New<UserBuff>();
    buff->buffType = type;
    buff->value = value;
    state->User->userBuffList.Add(buff);
    return buff;
  }
  Ref<ExtraComponent> AddRule(ComponentType type, double amount, int lifeTime = 3) {
    state->DungeonInfo->ExtraComponents.Add(ExtraComponent::CreateExtraComponent(state, type, 0, amount, lifeTime));
    return state->DungeonInfo->ExtraComponents.Last();
  }
  Ref<GameMaster> EngineOnState() const {
    auto engine = New<GameMaster>();
    engine->battleOrigin = engine->battleStatus = state;
    return engine;
  }

  Ref<BattleSnapShot> state;
};
