/*
 * Decides whether a monster skill may fire, one condition at a time, from the battle snapshot, the
 * monster itself and the event being raised. Conditions about events compare checkValue with their
 * own event; the others ignore it and look at state such as debuffs, hit points or the battle's
 * mode. Those that look at the whole stage share one count, which passes over treated monsters.
 */
#include "battle/rules/monsters/monster_conditions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/util.h"

namespace {

template <class Test>
int CountInPlay(const Ref<BattleSnapShot>& battleStatus, Test test) {
  return battleStatus->DungeonInfo->GetCurrentStage()->Monsters.Count(
      [&](const Ref<MonsterInfo>& monster) { return !monster->treated && test(*monster); });
}

}  // namespace

bool MSC_CheckCount::CheckInequality(std::string_view sign, int leftParam, int rightParam) {
  return Util::CheckInequality(sign, leftParam, rightParam);
}

bool MSC_CheckCount::Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
                           const SkillEvent&) const {
  if (CheckType == "RegenCount") return CheckInequality(CheckSign, mi->regenCount, Value);
  if (CheckType == "CurrentSwapChance") return CheckInequality(CheckSign, battleStatus->User->CurrentSwapChance, Value);
  // An unknown CheckType makes the condition fail instead of raising an error.
  return false;
}

bool MSC_Item::Check(const Ref<BattleSnapShot>&, const Ref<MonsterInfo>& mi, const SkillEvent&) const {
  // Comparing with Has serves both uses: with Has false the condition holds when no item carries
  // the GUID, so an empty item list passes.
  return Has == mi->MonsterItems.Any([&](const Ref<MonsterItemInfo>& item) { return item->GUID == ItemGUID; });
}

bool MSC_MonsterEvent::Check(const Ref<BattleSnapShot>&, const Ref<MonsterInfo>& mi,
                             const SkillEvent& checkValue) const {
  // Always waives only the match on the event; the stun, freeze, sleep and life tests below still
  // apply.
  if (Event != MonsterEvent::Always && checkValue != Event) return false;
  if (!IgnoreStun && mi->HasDebuff(DebuffType::Stun) > 0) return false;
  if (!IgnoreFreeze && mi->HasDebuff(DebuffType::Freeze) > 0) return false;
  if (!IgnoreSleep && mi->HasDebuff(DebuffType::Sleep) > 0) return false;
  // A retreat is raised on a monster that has already left the stage.
  return IgnoreDie || IsRaisedOnTheDying(Event) || Event == MonsterEvent::OnRetreat || mi->IsLiving();
}

bool MSC_UserEvent::Check(const Ref<BattleSnapShot>&, const Ref<MonsterInfo>&, const SkillEvent& checkValue) const {
  return checkValue == Event;
}

bool MSC_Live::Check(const Ref<BattleSnapShot>&, const Ref<MonsterInfo>& mi, const SkillEvent&) const {
  // The two flags have opposite senses, so being unequal means agreement: Live true needs treated
  // false, and Live false needs treated true.
  return Live != mi->treated;
}

bool MSC_MonsterItemEvent::Check(const Ref<BattleSnapShot>&, const Ref<MonsterInfo>&,
                                 const SkillEvent& checkValue) const {
  return checkValue == Event;
}

bool MSC_MonsterSkillExist::Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>&,
                                  const SkillEvent&) const {
  return CountInPlay(battleStatus, [&](const MonsterInfo& monster) { return !monster.HasSkill(SkillType); }) > 0;
}

bool MSC_MonsterDebuffExist::Check(const Ref<BattleSnapShot>&, const Ref<MonsterInfo>& mi, const SkillEvent&) const {
  return mi->HasDebuff(DebuffType) > 0;
}

bool MSC_MonsterCount::Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>&,
                             const SkillEvent&) const {
  const int count = CountInPlay(battleStatus, [&](const MonsterInfo& monster) {
    return TargetMonsterMID < 0 || monster.MasterMonsterID == TargetMonsterMID;
  });
  // The order counts when several bounds are set: with LT 3 and GT 1 only LT is read, so a count
  // of 0 passes.
  if (LT != -1) return count < LT;
  if (LTE != -1) return count <= LTE;
  if (GT != -1) return count > GT;
  if (GTE != -1) return count >= GTE;
  // With no bound set at all, any count passes.
  return E == -1 || count == E;
}

bool MSC_ExistMonster::Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>&,
                             const SkillEvent&) const {
  const int count =
      CountInPlay(battleStatus, [&](const MonsterInfo& monster) { return monster.MasterMonsterID == MonsterMID; });
  return NonExist ? count == 0 : count > 0;
}

bool MSC_CheckMod::Check(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>&, const SkillEvent&) const {
  return battleStatus->Mod == Mod && battleStatus->GetIntModID() == ModID;
}

bool MSC_CheckRemainHP::Check(const Ref<BattleSnapShot>&, const Ref<MonsterInfo>& mi, const SkillEvent&) const {
  // NaN marks a ratio that was not given; it compares unequal even to itself, so only isnan can
  // find it.
  const bool hasRatio = !std::isnan(Ratio);
  if (RemainHP == NOT_GIVEN && !hasRatio) return false;
  const int64_t base = RemainHP == NOT_GIVEN ? mi->health : RemainHP;
  // With health 999, no RemainHP and Ratio 0.5, the bound is floor(499.5) = 499; with RemainHP 200
  // and the same ratio it is 100.
  return Util::CheckInequality(Sign, mi->CurrentHP, hasRatio ? ToInt64(std::floor(Ratio * base)) : base);
}
