#include "battle/model/stage_info.h"

#include <algorithm>

#include "battle/model/battle_model.h"
#include "battle/model/endless_rule_error.h"
#include "battle/rules/artifacts/passive_artifacts.h"
#include "battle/rules/components/combat_components.h"
#include "battle/rules/components/flow_components.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_monster.h"

namespace {

void ScaleStrength(MonsterInfo& monster, double factor) {
  const int health = ToInt32(factor * static_cast<double>(monster.originalHealth));
  monster.originalHealth = monster.CurrentHP = monster.health = health;
  monster.originalAttack = monster.attack = ToInt64(factor * static_cast<double>(monster.originalAttack));
  monster.oriDamageGaugeValue = monster.damageGaugeValue =
      ToInt32(monster.GetMasterMonster()->ExtraDamageGaugeRatio * health);
}

}  // namespace

void StageInfo::GenerateStage(const Ref<BattleSnapShot>& battleStatus, const List<int>& masterMonsterIDs,
                              double healthDelta, double attackDelta) {
  StageHealthDelta = healthDelta / battleStatus->ComfortRatio;
  StageAttackDelta = attackDelta / battleStatus->ComfortRatio;
  Monsters.Clear();
  for (const int id : masterMonsterIDs) AddMonster(battleStatus, id, StageHealthDelta, StageAttackDelta);
}

Ref<MonsterInfo> StageInfo::AddMonster(const Ref<BattleSnapShot>& battleStatus, int masterMonsterID, double healthDelta,
                                       double attackDelta) {
  auto monster = New<MonsterInfo>();
  monster->Generate(battleStatus, masterMonsterID, healthDelta, attackDelta);
  Monsters.Add(monster);
  return monster;
}

void StageInfo::Initialize(const Ref<BattleSnapShot>& battleStatus) {
  for (const auto& monster : Monsters) {
    monster->AttackDelta /= battleStatus->ComfortRatio;
    monster->HealthDelta /= battleStatus->ComfortRatio;
    monster->Generate(battleStatus, monster->MasterMonsterID, monster->HealthDelta, monster->AttackDelta);
  }
}

bool StageInfo::IsClear() {
  bool hasCondition = false;
  for (const auto& component : ExtraComponents) {
    const auto condition = component.As<ECClearStageCondition>();
    if (!condition) continue;
    if (!condition->IsClear(this)) return false;
    hasCondition = true;
  }
  return hasCondition || GetLivingMonsterCnt() == 0;
}

Ref<MonsterInfo> StageInfo::GetTargetMonster(int firstTargetID) const {
  // A monster's order reads its rows and debuffs, and every card's blow asks for its target: each monster in play is
  // asked once, in one walk that finds the highest order and the first monster to have it.
  const Ref<MonsterInfo>* byOrder = nullptr;
  TargetOrder highest = TargetOrder::BackOff;
  const Ref<MonsterInfo>* picked = nullptr;
  std::optional<TargetOrder> pickedOrder;
  for (const Ref<MonsterInfo>& monster : Monsters.Items()) {
    const bool isPick = !picked && monster->CurrentHP > 0 && monster->ID == firstTargetID;
    if (isPick) picked = &monster;
    if (monster->treated) continue;
    const TargetOrder order = monster->GetTargetOrder();
    if (isPick) pickedOrder = order;
    if (!byOrder || order > highest) {
      byOrder = &monster;
      highest = order;
    }
  }
  if (!byOrder) return nullptr;
  if (picked && (pickedOrder ? *pickedOrder : (*picked)->GetTargetOrder()) >= highest) return *picked;
  return *byOrder;
}

TargetOrder StageInfo::GetMaxTargetOrder() const {
  std::optional<TargetOrder> highest;
  for (const auto& monster : Monsters) {
    if (!monster->treated) highest = std::max(highest.value_or(TargetOrder::BackOff), monster->GetTargetOrder());
  }
  return highest.value_or(TargetOrder::Normal);
}

int StageInfo::GetLivingMonsterCnt() const {
  return static_cast<int>(
      std::ranges::count_if(Monsters.Items(), [](const Ref<MonsterInfo>& monster) { return !monster->treated; }));
}

void StageInfo::ApplyStageDebuffToMonster(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& monster) {
  // Each debuff takes an id, so all the poisons come before the others. The kinds are compared as views, which a name
  // of another length answers without reading its letters (on the heap for a long name): every monster that arrives
  // asks every rule of the dungeon.
  constexpr std::string_view kPoisonLand = "PoisonLand";
  constexpr std::string_view kPoisonGas = "PoisonGas";
  constexpr std::string_view kActivateMonDebuff = "ActivateMonDebuff";
  const Ref<DungeonInfo> dungeon = battleStatus->DungeonInfo;
  for (const auto& rule : dungeon->ExtraComponents) {
    if (rule->Type != kPoisonLand && rule->Type != kPoisonGas) continue;
    monster->ActivateDebuff(battleStatus, rule->LifeTime, rule->Param2, DebuffType::Poison);
  }
  for (const auto& rule : dungeon->ExtraComponents) {
    if (rule->Type != kActivateMonDebuff) continue;
    const DebuffType type = rule.Cast<ECActivateMonDebuff>()->DebuffType;
    monster->ActivateDebuff(battleStatus, rule->LifeTime, rule->Param2, type, rule->Params);
  }
  for (const auto& artifact : battleStatus->User->Artifacts) {
    if (artifact.Is<Flashlight>()) ScaleStrength(*monster, artifact->Value);
  }
}

void StageInfo::Admit(int index, const Ref<MonsterInfo>& monster) {
  // Six places, and a dozen in play at the height of a fight, the dying included. Monsters at no hit points are in
  // play but not alive, so they leave room for more: ones that split when hit double with every turn.
  constexpr int kMostInPlay = 100;
  if (Monsters.Count([](const Ref<MonsterInfo>& one) { return !one->treated; }) >= kMostInPlay) {
    throw EndlessRuleError("Monsters bring in monsters without end");
  }
  Monsters.Insert(index, monster);
}
