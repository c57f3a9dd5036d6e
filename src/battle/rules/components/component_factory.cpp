// Turns a component type into an object of the class that carries it.

#include "battle/model/battle_model.h"
#include "battle/rules/components/component_family.h"
#include "core/util.h"
#include "data/master/master_monster_skill.h"

namespace {

// Empty for the types that a plain component carries.
Ref<ExtraComponent> NewCarrier(ComponentType type) {
  using enum ComponentType;
  // A type with no case here falls to the default, and ConvertEC then clones the origin instead of
  // building a subclass. A new type with a class of its own therefore needs a case, or its
  // overrides never run.
  switch (type) {
    case RetreatAll: return New<ECRetreatAll>();
    case Gas: return New<ECGas>();
    case GasFilter: return New<ECGasFilter>();
    case TurnLimitCounter: return New<ECTurnLimitCounter>();
    case TurnLimitCounterNoDead: return New<ECTurnLimitCounterNoDead>();
    case TurnLimitCounterNoDeadLose: return New<ECTurnLimitCounterNoDeadLose>();
    case StageRewardBox: return New<ECStageRewardBox>();
    case PoisonLand:
    case PoisonGas: return New<ECPoison>();
    case AllEnemyDamageOnTime: return New<ECAllEnemyDamageOnTime>();
    case FullMoon: return New<ECFullMoon>();
    // New leaves Type empty; CopySettings brings the origin's name over, and that is how the
    // shared class still knows which of these kinds it is.
    case IncreaseCriticalChance:
    case IncreaseCriticalRatio:
    case IncreaseAttackFireRatio:
    case IncreaseAttackWaterRatio:
    case IncreaseAttackEarthRatio:
    case IncreaseAttackFixed:
    case IncreaseAttackRatio:
    case IncreaseAttackCnt:
    case IncreaseStat:
    case IncreaseStatOnlyField: return New<ECIncreaseStat>();
    case RaiseDead: return New<ECRaiseDead>();
    case CounterAtk: return New<ECCounterAtk>();
    case ExplosionBoost:
    case WideAreaDamageBoost: return New<ECExplosionBoost>();
    case PoisonBoost: return New<ECPoisonBoost>();
    case IncreaseShieldAmount: return New<ECIncreaseShieldAmount>();
    case IncreaseShieldLifetime: return New<ECIncreaseShieldLifetime>();
    case ActivateMonDebuff: return New<ECActivateMonDebuff>();
    case ClearStageCondition: return New<ECClearStageCondition>();
    case IncreaseStatCreateInBattle: return New<ECIncreaseStatCreateInBattle>();
    case OnEventIncreaseStat: return New<ECOnEventIncreaseStat>();
    case RepeatSkillActive: return New<ECRepeatSkillActive>();
    case IncreaseUseageSwapChance: return New<ECIncreaseUseageSwapChance>();
    case DamageAll: return New<ECDamageAll>();
    case GiveUserBuff: return New<ECGiveUserBuff>();
    default: return nullptr;
  }
}

}  // namespace

// The assignment takes the base part alone, so a subclass's own fields keep their defaults until
// ReadParams fills them. IDInBattle comes over too, so a caller that wants a fresh id has to set
// one.
void ExtraComponent::CopySettings(const ExtraComponent& origin) {
  *this = origin;
  SkillID = -1;
  // A copy taken while the origin starts would otherwise hold the flag until a start of its own,
  // because OnStart's guard resets the origin's alone; OnEnd would then skip the card skills.
  isStarting = false;
}

Ref<ExtraComponent> ExtraComponent::ConvertEC(const Ref<ExtraComponent>& origin, ComponentType type) {
  const Ref<ExtraComponent> carrier = NewCarrier(type);
  if (!carrier) return ::Clone(origin);
  carrier->CopySettings(*origin);
  // Has to follow CopySettings, which brings the Params it reads.
  carrier->ReadParams();
  return carrier;
}

Ref<ExtraComponent> ExtraComponent::CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus, ComponentType type,
                                                         double param1, double param2, int lifeTime) {
  const auto plain = New<ExtraComponent>(type);
  plain->IDInBattle = battleStatus->GetNextID();
  plain->LifeTime = lifeTime;
  plain->Param1 = param1;
  plain->Param2 = param2;
  return ConvertEC(plain, type);
}

Ref<ExtraComponent> ExtraComponent::CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus,
                                                         const Ref<ExtraComponent>& origin) {
  const auto plain = New<ExtraComponent>();
  // The new id goes to this copy, so the origin keeps its own.
  plain->CopySettings(*origin);
  plain->IDInBattle = battleStatus->GetNextID();
  return ConvertEC(plain, plain->GetCompoType());
}

Ref<ExtraComponent> ExtraComponent::CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus,
                                                         const Ref<Skill>& skill) {
  const Ref<ExtraComponent> component = ConvertEC(skill->ExtraComponent, skill->ExtraComponent->GetCompoType());
  component->IDInBattle = battleStatus->GetNextID();
  // ReadParams has already run by now, so it saw the origin's Param1 and Param2, not the skill's.
  component->Param2 = skill->GetParam2(battleStatus);
  if (component->GetBoolParam("OverrideParam1")) component->Param1 = skill->GetParam1(battleStatus);
  // A missing key counts as true here but as false for OverrideParam1. With neither key set and a
  // skill Param1 of 3, LifeTime becomes 3 while the component's Param1 stays as the origin had it.
  if (component->Params.GetOr("LifeTimeUseParam1", true).As<bool>()) {
    component->LifeTime = ToInt32(skill->GetParam1(battleStatus));
  }
  component->Params.Set("CardID", skill->CasterCardID);
  // Set after ConvertEC, since CopySettings puts the id back to -1.
  component->SkillID = skill->masterSkillID;
  return component;
}

Ref<ExtraComponent> ExtraComponent::CreateExtraComponent(const Ref<BattleSnapShot>& battleStatus,
                                                         const Ref<MasterMonsterSkill>& row) {
  const auto type = Util::StringToEnum<ComponentType>(row->StringParam);
  // The row's Param1 serves twice: a 3 there gives both a Param1 of 3 and a LifeTime of 3
  // count-downs.
  return CreateExtraComponent(battleStatus, type, row->Param1, row->Param2, ToInt32(row->Param1));
}
