/*
 * Steers how a stage or dungeon ends: turn limits that kill, win or lose, a mass retreat, a
 * kill-count goal, and a reward on clearing. The turn limits share the helpers below, which count
 * LifeTime down at the component's own timing and, once it has run out, add the outcome to the
 * update message. The kill goal ignores turns and works from monster deaths instead, recounting
 * the stage's monsters each time rather than keeping a tally. Outcomes travel as messages added to
 * the one that reports the component.
 */
#include "battle/rules/components/flow_components.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/general_reward.h"

namespace {

constexpr std::string_view kKillCountCondition = "KillMonsterCnt";

// A turn limit runs down even when it is marked eternal.
Ref<GameMessage> CountTurn(ExtraComponent& limit, GameMaster& master, std::string_view timing) {
  if (limit.ActTiming != timing) return nullptr;
  --limit.LifeTime;
  return limit.GetUpdateMessage(master);
}

// The count can go on below zero, hence <= and not ==. A LifeTime of 1 drops to 0 and runs out on
// that same count-down, unless the dungeon is already clear.
bool HasRunOut(const ExtraComponent& limit, const GameMaster& master) {
  return limit.LifeTime <= 0 && !master.battleStatus->DungeonInfo->IsClear();
}

Ref<GameMessage> CountTurnToEnd(ExtraComponent& limit, GameMaster& master, std::string_view timing, bool win) {
  const Ref<GameMessage> update = CountTurn(limit, master, timing);
  if (update && HasRunOut(limit, master) && !master.User()->Dead) update->Add(master.BattleEnd(win));
  return update;
}

}  // namespace

Ref<GameMessage> ECRetreatAll::OnStart(GameMaster& master) {
  // Set before the base start makes its message and runs card skills, so both meet the component
  // with the flag in place.
  customExpire = true;
  return ExtraComponent::OnStart(master);
}

Ref<GameMessage> ECRetreatAll::OnEnd(GameMaster& master, std::string_view timing) {
  if (!EndsAt(timing)) return nullptr;
  SetState(UpdateState::End);
  const Ref<GameMessage> message = MakeMessage(master);
  // A player with no hit points left gets neither the retreat nor the win; the message then
  // reports only the end.
  if (master.User()->currentHP > 0) {
    message->Add(master, MessageType::RetreatAllMonster);
    message->Add(master.BattleEnd(true));
  }
  // Called directly and not through ActiveOnEndSkill, so BlockOnEndedSkill has no say here.
  ActivateCardSkills(master, "OnExtraComponentEnded:", message);
  return message;
}

Ref<GameMessage> ECTurnLimitCounter::OnProceedTurn(GameMaster& master, std::string_view timing) {
  const Ref<GameMessage> update = CountTurn(*this, master, timing);
  // The damage equals the player's current hit points: 30 left means a hit of 30.
  if (update && HasRunOut(*this, master)) update->Add(master.DamageUserByEvent(master.User()->currentHP, true));
  return update;
}

Ref<GameMessage> ECTurnLimitCounterNoDead::OnProceedTurn(GameMaster& master, std::string_view timing) {
  return CountTurnToEnd(*this, master, timing, true);
}

Ref<GameMessage> ECTurnLimitCounterNoDeadLose::OnProceedTurn(GameMaster& master, std::string_view timing) {
  return CountTurnToEnd(*this, master, timing, false);
}

Ref<GameMessage> ECStageRewardBox::OnStageClear(GameMaster& master) {
  const auto reward = New<GeneralReward>();
  reward->RewardType = Params.GetOr("RewardType").ToString();
  // An absent key leaves the default that GeneralReward gave the field.
  reward->RewardValue = Params.GetOr("RewardValue", reward->RewardValue).As<int>();
  reward->Extra = Params.GetOr("Extra", reward->Extra).As<int>();

  const Ref<BattleSnapShot> battle = master.battleStatus;
  battle->takenItems.Add(New<DroppedItem>(battle, reward, false));
  return master.NewMessage(MessageType::TakenItemChange)->Set("TakenItems", battle->takenItems);
}

void ECClearStageCondition::ReadParams() {
  Value = Params.GetOr("Value", 0).To<int>();
  Condition = Params.GetOr("Condition").ToString();
}

// Returning early leaves LifeTime untouched, so turns do not wear this condition down.
Ref<GameMessage> ECClearStageCondition::OnProceedTurn(GameMaster&, std::string_view) { return nullptr; }

void ECClearStageCondition::OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) {
  if (Condition != kKillCountCondition || event != "OnMonsterDie") return;
  const int remaining = GetRemainValue(master.CurrentStage());
  parent->Add(GetUpdateMessage(master))->Set("RemainMonCnt", remaining);
  if (remaining > 0 || !master.IsUserAlive()) return;

  // Monsters that leave alive are treated but fail HpBelowZero, so GetRemainValue does not take
  // them for kills.
  for (const auto& monster : master.UntreatedMonsters()) monster->treated = true;
  parent->Add(master, MessageType::RetreatAllMonster);
}

int ECClearStageCondition::GetRemainValue(const Ref<StageInfo>& stage) const {
  if (!stage || Condition != kKillCountCondition) return Value;
  const int killed = stage->Monsters.Count([](const Ref<MonsterInfo>& mi) { return mi->treated && mi->HpBelowZero(); });
  // With a Value of 5, 3 kills leave 2, and 6 kills leave 0 rather than -1.
  return std::max(0, Value - killed);
}

// The stage is tested first because GetRemainValue answers Value without one, and a Value of 0
// would read as clear.
bool ECClearStageCondition::IsClear(const Ref<StageInfo>& stage) const { return stage && GetRemainValue(stage) < 1; }
