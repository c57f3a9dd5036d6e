// Master-table monster skills that act on the player or on the score.

#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/interpreter/row_cast.h"

namespace {

// ---- Buffs and debuffs ----

// The view plays these as part of the skill.
template <BuffType type>
void DebuffWithin(RowCast& cast) {
  cast.Append(cast.master.MakeUserDebuff(cast.mi, type, cast.row));
}

// The view plays these once the skill is over.
template <BuffType type>
void DebuffAfter(RowCast& cast) {
  // Goes to the parent message instead of through cast.Append. That is the sole difference from
  // DebuffWithin, as the debuff itself is made by the same call.
  cast.parent->Add(cast.master.MakeUserDebuff(cast.mi, type, cast.row));
}

void GiveBuff(RowCast& cast) {
  // StringParam names the buff type, while the icon comes from the row and overrides the buff's
  // own.
  const auto type = ParseEnum<BuffType>(cast.row->StringParam);
  // Applying the buff gives it another id, but replays count on this one being taken.
  const auto buff = New<UserBuff>(type, cast.row, cast.Battle()->GetNextID());
  buff->iconNameOverride = cast.row->Icon;
  cast.parent->Add(cast.master.ApplyUserBuff(buff, true));
}

void RemoveAllUserBuffs(RowCast& cast) {
  const Ref<BattleUser> user = cast.master.User();
  // Runs from the last buff to the first, so RemoveAt shifts no entry that is still to be visited:
  // removing index 2 leaves 0 and 1 in place. Permanent buffs stay.
  for (int i = user->userBuffList.Count() - 1; i >= 0; --i) {
    const Ref<UserBuff> buff = user->userBuffList[i];
    if (buff->permanent) continue;
    cast.Append(cast.master.AfterBuffRemoved(buff));
    user->userBuffList.RemoveAt(i);
  }
  // Sent once after the loop, so both messages follow the last removal. They go out even when no
  // buff was removed.
  cast.Append(cast.master.MakeUserBuffPacket());
  cast.Append(cast.master.ScreenMessage(MessageType::UpdateUserInfo)->SetShown("user", [&] {
    return cast.master.ShownUser();
  }));
}

void RemoveAllUserExtraComponents(RowCast& cast) {
  const Ref<DungeonInfo> dungeon = cast.Battle()->DungeonInfo;
  const Ref<StageInfo> stage = cast.master.CurrentStage();
  // A rule has to pass all three tests: a SkillID of at least 1, no custom expiry and not eternal.
  const auto isDispellable = [](const Ref<ExtraComponent>& rule) {
    return rule->SkillID >= 1 && !rule->customExpire && !rule->isEternal;
  };
  // Collected from the dungeon and the stage before any OnEnd runs, since ending a rule may change
  // the lists that would otherwise be walked.
  List<Ref<ExtraComponent>> dispelled = dungeon->ExtraComponents.Where(isDispellable);
  dispelled.AddRange(stage->ExtraComponents.Where(isDispellable));

  for (const auto& rule : dispelled) {
    rule->LifeTime = 0;
    cast.Append(rule->OnEnd(cast.master, ""));
  }
  // Removes by membership instead of testing again, so a rule that some OnEnd has just added stays
  // even if it could be dispelled.
  const auto wasDispelled = [&](const Ref<ExtraComponent>& rule) { return dispelled.Contains(rule); };
  stage->ExtraComponents.RemoveAll(wasDispelled);
  dungeon->ExtraComponents.RemoveAll(wasDispelled);
}

// ---- Hit points ----

void ReportVitals(const BattleUser& user, const Ref<GameMessage>& message) {
  // Reads the player's values at the time of the call, so Thorn and CutLife call it after their
  // changes.
  message->Set("NewMaxHP", user.maxHP)->Set("NewHP", user.currentHP)->Set("NewShield", user.GetShieldValue());
}

void Kill(RowCast& cast) { cast.Append(cast.master.DamageUserByEvent(cast.master.User()->currentHP, true)); }

int64_t TakeShareOfLife(const RowCast& cast) {
  // The clamp keeps hit points below zero from counting as a negative base for the damage.
  const int64_t damage = cast.RoundedDown(std::max<int64_t>(0, cast.master.User()->currentHP));
  cast.Append(cast.master.DamageUserByEvent(damage)->Set("Immediately", true));
  return damage;
}

void Damage(RowCast& cast) { TakeShareOfLife(cast); }

void DamageTogether(RowCast& cast) {
  const int64_t damage = TakeShareOfLife(cast);
  // The monster takes the same amount that was worked out from the player's hit points before the
  // blow, and is spared when the blow brings the player down.
  if (cast.master.User()->currentHP > 0) cast.Hit(cast.mi, damage);
}

void Thorn(RowCast& cast) {
  const CardAttribute element = cast.mi->GetAtb();
  const int64_t raw = cast.RoundedDown(cast.mi->attack);
  // raw comes from the monster's attack, real is what the player's buffs make of it for this
  // element. The shield is then charged with real, and the hit points lose what DamageOnShield
  // returns.
  const int64_t real = cast.master.DamageFromUserBuff(element, raw);
  cast.master.User()->Damage(cast.master.DamageOnShield(real));

  const Ref<GameMessage> sting = cast.Emit(MessageType::UserForceDamaged);
  // RealDamage is the amount before the shield took its part, so it can be more than the hit
  // points lost.
  sting->Set(RuleValue::Damage, raw)->Set(RuleValue::RealDamage, real)->Set(RuleValue::Atb, static_cast<int>(element));
  sting->Add(cast.master.MakeUserBuffPacket());
  ReportVitals(*cast.master.User(), sting);
}

// Cuts the maximum by a share of what the monster's last attack got past the shields.
void CutLife(RowCast& cast) {
  const Ref<BattleUser> user = cast.master.User();
  const int64_t shown = cast.RoundedDown(cast.mi->attack);
  // The maximum is cut by a number based on atkOnHealth. The one based on the full attack is sent
  // just for display.
  const int64_t cut = ToInt64(cast.FlatPlusShare(cast.mi->atkOnHealth));
  // Kept for the message, because the Heal call below changes currentHP. With 900 of 1000 hit
  // points and a cut of 300, the player ends at 700 of 700 and OldHP is 900.
  const int64_t oldHP = user->currentHP;
  user->maxHP -= cut;
  user->cuttedHP += oldHP - user->maxHP;
  cast.Append(user->Heal(cast.master, 0, false));  // brings the hit points down to the new maximum

  // Has to follow the cut and the Heal: a cut of 1000 from a maximum of 1000 then leaves an
  // immortal player at 1 of 1.
  if (user->HasBuff(BuffType::Immortal) || user->HasBuff(BuffType::CursedImmortal)) {
    user->currentHP = std::max<int64_t>(1, user->currentHP);
    user->maxHP = std::max<int64_t>(1, user->maxHP);
  }
  const Ref<GameMessage> message =
      cast.Emit(MessageType::UserCutLife)->Set(RuleValue::Damage, shown)->Set(RuleValue::RealDamage, cut);
  ReportVitals(*user, message);
  message->Set("OldHP", oldHP);
}

// Changes the maximum alone. The current hit points stay and no message is sent.
void ResetUserHP(RowCast& cast) { cast.master.User()->maxHP = cast.master.User()->initHP; }

// ---- Score ----

void SetScore(const RowCast& cast, int64_t score) {
  // Replaces the score, so callers that add must pass the sum. The other score functions go
  // through here, which keeps the stored score and the announced one equal.
  cast.Battle()->Score = score;
  cast.Emit(MessageType::ScoreUpdate)->Set("Score", score);
}

void LostHPToScoreRenew(RowCast& cast) {
  const int64_t lost = cast.mi->health - cast.mi->CurrentHP;
  // The score can rise here but not fall: with 1000 health and 400 left the loss is 600, which
  // replaces a score of 500. If the monster heals later, the 600 stays.
  if (lost > cast.Battle()->Score) SetScore(cast, lost);
}

void AddScore(RowCast& cast) { SetScore(cast, cast.Battle()->Score + ToInt64(cast.row->Param1)); }

void DamageToScore(RowCast& cast) {
  if (cast.damageMsg) SetScore(cast, cast.Battle()->Score + cast.damageMsg->Get(RuleValue::Damage));
}

// CutLife and CutLifeOnly run the same function, so a change to it affects both skill types.
constexpr RowEffect kEffects[] = {
    {SkillType::DisturbRecover, DebuffWithin<BuffType::RecoverDisturbed>},
    {SkillType::Binding, DebuffWithin<BuffType::Binding>},
    {SkillType::UserSilence, DebuffAfter<BuffType::Silence>},
    {SkillType::UserHandSilence, DebuffAfter<BuffType::HandSilence>},
    {SkillType::Weaken, DebuffAfter<BuffType::Weaken>},
    {SkillType::RatioPoison, DebuffAfter<BuffType::RatioPoisoned>},
    {SkillType::FixedPoison, DebuffAfter<BuffType::FixedPoisoned>},
    {SkillType::UserBuff, GiveBuff},
    {SkillType::RemoveAllUserBuffs, RemoveAllUserBuffs},
    {SkillType::RemoveAllUserExtraComponents, RemoveAllUserExtraComponents},
    {SkillType::Kill, Kill},
    {SkillType::Damage, Damage},
    {SkillType::DamageTogether, DamageTogether},
    {SkillType::Thorn, Thorn},
    {SkillType::CutLife, CutLife},
    {SkillType::CutLifeOnly, CutLife},
    {SkillType::ResetUserHP, ResetUserHP},
    {SkillType::LostHPToScoreRenew, LostHPToScoreRenew},
    {SkillType::AddScore, AddScore},
    {SkillType::DamageToScore, DamageToScore},
};

}  // namespace

std::span<const RowEffect> EffectsOnPlayer() { return kEffects; }
