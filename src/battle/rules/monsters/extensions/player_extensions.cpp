/*
 * Runs the monster skills that act on the player: damage, debuffs, buffs and swap chances. Changes
 * are made to the BattleUser or through the GameMaster, and the resulting messages are appended to
 * the cast. Values in a message are read after the change, so they show the new state. Removing
 * buffs takes two separate steps, undoing their effects and dropping them from the list, and the
 * caller decides whether both happen.
 */
#include "battle/rules/monsters/extensions/player_extensions.h"

#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "battle/rules/rule_steps.h"
#include "core/client_util.h"

namespace {

// Leaves the list itself alone; callers drop the buffs afterwards.
void UndoBuffs(const SkillCast& cast, const List<Ref<UserBuff>>& buffs) {
  for (const auto& buff : buffs) cast.Append(cast.master.AfterBuffRemoved(buff));
}

void RemoveRandomBuffs(const SkillCast& cast, int count) {
  const Ref<BattleUser> user = cast.User();
  if (count >= user->userBuffList.Count()) {
    // Taking every buff this way undoes none of their lasting effects: replays count on it.
    user->userBuffList.Clear();
    return;
  }
  const List<int> picks = cast.master.RandomRangeDiffNums(0, user->userBuffList.Count(), count);
  // The indices are turned into buffs before anything is removed, since removal would shift them.
  const List<Ref<UserBuff>> removed = picks.Select([&](int index) { return user->userBuffList[index]; });
  UndoBuffs(cast, removed);
  const List<int> removedIds = removed.Select(&UserBuff::ID);
  // Matched by ID, because the picked positions may no longer fit.
  user->userBuffList.RemoveAll([&](const Ref<UserBuff>& buff) { return removedIds.Contains(buff->ID); });
}

}  // namespace

void MSDamage::Do(const SkillCast& cast) {
  const CardAttribute element = cast.caster->GetAtb();
  // Two figures are kept for the message: raw is the scaled power, real is what remains after the
  // player's buffs.
  const int64_t raw = cast.ScaledPower(AtkRatio, HealthRatio);
  const int64_t real = cast.master.DamageFromUserBuff(element, raw);
  const Ref<BattleUser> user = cast.User();
  // The shield is charged first and its result goes to the hit points. The message below reads
  // both, so this has to come before it.
  user->Damage(cast.master.DamageOnShield(real));

  const Ref<GameMessage> message =
      cast.Emit(MessageType::UserEventDamaged)->Set(RuleValue::Atb, static_cast<int>(element));
  message->Set("NewHP", user->currentHP)->Set("NewMaxHP", user->maxHP)->Set("NewShield", user->GetShieldValue());
  message->Set(RuleValue::Damage, raw)
      ->Set(RuleValue::RealDamage, real)
      ->Set("CutLife", false)
      ->Set("Immediately", true);
}

void MSFixedDamage::Do(const SkillCast& cast) {
  const int64_t damage = DamageOverride > 0 ? DamageOverride : cast.ScaledPower(AtkRatio, HealthRatio);
  cast.Append(cast.master.DamageUserByEvent(damage)->Set("Immediately", true));
}

// The damage equals the hit points the player has at this moment.
void MSKillUser::Do(const SkillCast& cast) { cast.Append(cast.master.DamageUserByEvent(cast.User()->currentHP, true)); }

void MSUserDebuff::Do(const SkillCast& cast) {
  cast.Append(cast.master.MakeUserDebuff(cast.caster, BuffType, LifeTime, Value, AccValue, IconNameOverride));
}

std::string MSUserDebuff::GetName(const std::string& name, const Ref<MonsterInfo>& mi) const {
  const std::string plain = ClientUtil::GetLocalStr(name);
  if (!mi || BuffType != ::BuffType::Bleeding) return plain;
  // Bleeding also shows its damage, padded to two digits: a Value of 0.25 with 30 attack gives 7.5
  // and reads (07).
  return plain + Format("({0:00})", std::floor(Value * mi->attack));
}

std::string MSUserDebuff::GetDesc(const std::string& desc) const {
  return ClientUtil::GetLocalStr(desc, false, LifeTime, Value);
}

void MSUserBuff::Do(const SkillCast& cast) {
  // Only a buff that came from an enemy can be extended; the player's own buff of the same type is
  // left alone.
  const Ref<UserBuff> existing = cast.User()->userBuffList.Find(
      [&](const Ref<UserBuff>& buff) { return buff->buffType == BuffType && buff->fromEnemy; });
  if (existing && (AccValue || IncBuffTurn)) {
    // With both flags set, a buff of value 10 and lifetime 2 that meets Value 5 and LifeTime 3
    // becomes 15 and 5.
    if (AccValue) existing->value += Value;
    if (IncBuffTurn) existing->lifeTime += LifeTime;
    cast.Append(cast.master.MakeUserBuffPacket());
    return;
  }

  const auto buff = New<UserBuff>();
  buff->Apply(EnumName(BuffType), LifeTime, Value, -1, ExtraParam);
  buff->name = Name;
  // This mark is what lets a later cast find the buff and extend it.
  buff->fromEnemy = true;
  // Read after Apply has set up the buff; a lifetime of 0 marks it as a half-turn buff.
  buff->isHalfTurnBuff = buff->lifeTime == 0;
  cast.Append(cast.master.ApplyUserBuff(buff, false));
}

void MSRemoveUserBuff::Do(const SkillCast& cast) {
  const Ref<BattleUser> user = cast.User();
  if (user->userBuffList.Empty()) return;

  if (RemoveType == "All") {
    // Undone before the list is cleared, as the list itself is walked here.
    UndoBuffs(cast, user->userBuffList);
    user->userBuffList.Clear();
  } else if (RemoveType == "Random") {
    RemoveRandomBuffs(cast, RemoveCnt);
  }
  cast.Append(cast.master.MakeUserBuffPacket());
  cast.Append(cast.master.ScreenMessage(MessageType::UpdateUserInfo)->SetShown("user", [&] {
    return cast.master.ShownUser();
  }));
}

void MSAddSwapChance::Do(const SkillCast& cast) {
  const Ref<BattleUser> user = cast.User();
  const int step = AddValue > 0 ? 1 : -1;
  // Moves one point at a time with a message for each. Adding 3 to 4 of 6 sends 5 and 6, then
  // stops; an AddValue of 0 never enters the loop.
  for (int added = 0; added != AddValue; added += step) {
    const int next = user->CurrentSwapChance + step;
    // The bound depends on the direction: the maximum when adding, 0 when taking away.
    if (step > 0 ? next > user->MaxSwapChance : next < 0) return;
    user->CurrentSwapChance = next;
    cast.Append(cast.master.CreateUpdateSwapChanceMsg());
  }
}
