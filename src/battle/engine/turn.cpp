// The end of a turn.

#include "battle/engine/engine_support.h"

using namespace EngineSupport;

namespace {

// Walks a copy, so Deactivate may change the monster's own list, and removes only after the loop,
// so a debuff is still listed while it is deactivated. A lifeTime of 2 becomes 1 and stays; 1
// becomes 0, is deactivated and then goes.
void CountDownDebuffs(GameMaster& engine, const Ref<MonsterInfo>& monster, const Ref<GameMessage>& root) {
  for (const auto& debuff : List<Ref<MonsterDebuff>>(monster->debuffs)) {
    if (--debuff->lifeTime == 0) debuff->Deactivate(monster, engine, root);
  }
  monster->debuffs.RemoveAll([](const auto& debuff) { return debuff->lifeTime <= 0; });
  root->Add(engine.ScreenMessage(MessageType::UpdateMonsterDebuffs))
      ->Show(RuleValue::MonID, monster->ID)
      ->Show("MonsterInfo", monster);
}

// Each step takes the monsters anew: one summoned while the others act does not act, but its debuffs count down.
void PlayMonstersTurn(GameMaster& engine, const Ref<GameMessage>& root) {
  for (const auto& monster : engine.UntreatedMonsters()) engine.MonsterAction(monster, root);
  if (engine.IsUserAlive() && !engine.battleStatus->droppedItems.Empty()) root->Add(engine.SweepItems());
  RaiseOnUntreatedMonsters(engine, MonsterEvent::AllTurnPassed, root);
  for (const auto& monster : engine.UntreatedMonsters()) CountDownDebuffs(engine, monster, root);
}

// The living check comes before the healing, so regeneration cannot bring back a dead player. Pain
// follows, on the healed hit points, and ProceedTurn looks for death only after both.
void ApplyRegenerationAndPain(GameMaster& engine, const Ref<GameMessage>& root) {
  if (engine.IsUserAlive()) {
    for (const auto& buff : engine.BuffsOfType(BuffType::Regeneration)) {
      root->Add(engine.Heal(nullptr, buff->value, false));
    }
  }
  for (const auto& buff : engine.BuffsOfType(BuffType::DelayedPain)) {
    root->Add(engine.DamageUserByEvent(ToInt64(buff->value)));
  }
}

void EndRetreatRules(GameMaster& engine, const Ref<GameMessage>& root) {
  const auto dungeon = engine.battleStatus->DungeonInfo;
  const auto due = dungeon->ExtraComponents.Where(
      [](const auto& component) { return component->LifeTime == 0 && component->IsKind(ComponentType::RetreatAll); });
  // OnEnd runs while the components are still in the dungeon's list, the reverse of TakeExpired.
  // Looping over the separate `due` list lets OnEnd change that list.
  for (const auto& component : due) root->Add(component->OnEnd(engine, "AfterMonsterTurn"));
  for (const auto& component : due) dungeon->ExtraComponents.Remove(component);
}

void ResetCardsForNewTurn(const Ref<BattleSnapShot>& state) {
  BattleUser& user = *state->User;
  if (!user.MayHoldSkillsInEffect()) {
    // No skill ends, and a card's count and its stats are each put back apart: neither reads the other.
    user.ResetAttackCounts();
    ResetEveryCardsStats(state, false);
    return;
  }
  bool held = false;
  // Worked out once and again only after ResetCurrentStats reports true, so the cards are not all
  // searched for each card.
  bool raised = HoldsLastingRaise(user);
  for (const auto& card : user.cardinfos) {
    // A skill stays only if it is permanent and not marked untilNextTurn.
    DropSkills(card, [](const auto& skill) { return !skill->permanent || skill->untilNextTurn; });
    card->Set(&CardInfoInBattle::AttackedCountInTurn, 0);
    if (ResetCurrentStats(state, card, true, raised)) raised = HoldsLastingRaise(user);
    held = held || !card->skills->Empty();
  }
  user.AttackCountsReset();
  user.StatsReset(false);
  // `held` is gathered after the dropping, so this is called only when every card's skill list is
  // empty.
  if (!held) user.HoldsNoSkillsInEffect();
}

void RollLeaderCounters(BattleSnapShot& state) {
  // The exchange leaves the current counts empty, so each turn enters the game totals once.
  state.leaderCardTypeInPassedTurnCount = std::exchange(state.leaderCardTypeInCurrentTurnCount, {});
  for (const auto& [type, count] : state.leaderCardTypeInPassedTurnCount) {
    state.leaderCardTypeInGameCount.GetOrAdd(type) += count;
  }
}

// Removes the expired components and hands them back, so that the caller can run OnEnd when they
// are no longer listed. Those with customExpire are left alone.
List<Ref<ExtraComponent>> TakeExpired(List<Ref<ExtraComponent>>& components, std::string_view timing) {
  const auto expired = components.Where([&](const auto& component) {
    return component->LifeTime < 1 && component->ActTiming == timing && !component->customExpire;
  });
  for (const auto& component : expired) components.Remove(component);
  return expired;
}

}  // namespace

// Plays the end of a turn in a fixed order: monsters' debuffs on the player, card skills,
// monsters, regeneration and pain, the player's own buffs, then death or stage clear, and last the
// resets for the new turn. Moving a step changes which hit points, stats and counters the later
// ones see.
Ref<GameMessage> GameMaster::ProceedTurn(bool monsterNoMove) {
  const DepthGuard guard(*this);
  const auto root = NewMessage(MessageType::TurnPassed)->Numbers(-1);
  root->Add(UpdateUserBuff(false, true));
  OnUserEvent(root, "TurnPassed");
  // The debuffs just counted down may have killed the player. This return skips everything below,
  // the turn number and the resets included.
  if (!IsUserAlive()) {
    root->Add(UserDie());
    return root;
  }

  ActivateFieldThenHand(*this, "OnProceedTurn", root);
  if (CurrentStage()->GetLivingMonsterCnt() > 0) ActivateFieldThenHand(*this, "BeforeMonsterTurn", root);
  ExtraComponentProceedTurn(root, "BeforeMonsterTurn");
  // Without the monsters' turn, the item sweep, the AllTurnPassed event and the countdown of
  // monster debuffs are skipped as well.
  if (!monsterNoMove) PlayMonstersTurn(*this, root);
  ActivateFieldThenHand(*this, "AfterMonsterTurn", root);
  currentLeaderCardID = EMPTY_ID;
  ApplyRegenerationAndPain(*this, root);
  root->Add(UpdateUserBuff(true, true));
  ExtraComponentProceedTurn(root, "AfterMonsterTurn");

  // Death is tested first, so a player who falls in the same turn as the last monster does not
  // clear the stage.
  if (!IsUserAlive()) {
    root->Add(UserDie());
  } else if (CurrentStage()->IsClear()) {
    OnStageClear(root);
  }
  root->Add(ExpireHalfTurnUserBuff());
  EndRetreatRules(*this, root);

  const auto state = battleStatus;
  // Once the dungeon is clear the turn number stays, and no new kill log is opened.
  if (!state->DungeonInfo->IsClear()) {
    state->turn += 1;
    state->killLog.Add(New<BattleSnapShot::KillLog>());
  }
  root->Param1 = state->turn;
  // Done before the "AfterTurnPassed" skills, so what they change belongs to the new turn and is
  // not wiped.
  ResetCardsForNewTurn(state);
  activatedSkillInTurnCount.Clear();
  for (int i = 0; i < MasterTable::Const()->TurnManaCnt; ++i) AddMana(root, NO_SOURCE, NO_SOURCE, 0);

  // The four zones are joined only when a card waits for the timing, which is seldom.
  if (AnyCardDueAt("AfterTurnPassed")) {
    ActivateEach(*this, Concat(state->field, state->hand, state->deck, state->used), "AfterTurnPassed", root);
  }
  OnUserEvent(root, "AfterTurnPassed");
  // Rolled only after the "AfterTurnPassed" skills and event, which therefore still find the ended
  // turn's counts as the current ones.
  RollLeaderCounters(*state);
  for (const auto& group : state->LimitSkillInTurnGroups) group->Clear();
  return root;
}

void GameMaster::ExtraComponentProceedTurn(const Ref<GameMessage>& gm, std::string_view condition) {
  const auto dungeon = battleStatus->DungeonInfo;
  for (const auto& component : CurrentStage()->ExtraComponents) gm->Add(component->OnProceedTurn(*this, condition));
  for (const auto& component : dungeon->ExtraComponents) gm->Add(component->OnProceedTurn(*this, condition));

  // Both lists are cleared of expired components before the first OnEnd runs, so an ending
  // component finds none of the others that expire with it. The stage's end before the dungeon's.
  const auto endedInDungeon = TakeExpired(dungeon->ExtraComponents, condition);
  const auto endedInStage = TakeExpired(CurrentStage()->ExtraComponents, condition);
  for (const auto& component : Concat(endedInStage, endedInDungeon)) gm->Add(component->OnEnd(*this, condition));
}
