// Master-table monster skills that act on the monster itself.

#include "battle/rules/monsters/interpreter/row_cast.h"
#include "data/master/master_monster.h"

namespace {

// ---- Attack and defence ----

// A skill that builds up turn by turn skips the turn in which the monster has just attacked.
bool IsBuildingUp(const RowCast& cast) {
  const bool perTurn = cast.row->Condition == "AllTurnPassed" || cast.row->Condition == "TurnPassed";
  // With a TurnToAtk of 3, a counter of 3 means it was just reset by an attack, so the skill is
  // skipped. At 2 it builds up. A stunned monster builds up even at 3, and rows with other
  // conditions are not held back.
  return !perTurn || cast.stunned || cast.mi->currentTurnToAtk < cast.mi->TurnToAtk;
}

void Fury(RowCast& cast) { cast.mi->attack += cast.RoundedUp(cast.mi->attack); }

void FuryRepeat(RowCast& cast) {
  // Assigns where Fury adds, so the row's numbers have to describe the whole new attack and not
  // the gain.
  if (IsBuildingUp(cast)) cast.mi->attack = cast.RoundedDown(cast.mi->attack);
}

void IncreaseDef(RowCast& cast) { cast.mi->defence += CeilToInt(cast.FlatPlusShare(cast.mi->defence)); }

void IncreaseDefRepeat(RowCast& cast) {
  if (IsBuildingUp(cast)) IncreaseDef(cast);
}

void Bide(RowCast& cast) {
  // Each hit adds to the attack for good: a Param1 of 0.5 and a damage of 301 give 150, as the
  // half is dropped.
  if (cast.damageMsg) cast.mi->attack += ToInt64(std::floor(cast.row->Param1 * cast.damageMsg->Get(RuleValue::Damage)));
}

void ResetAtk(RowCast& cast) {
  MonsterInfo& mi = *cast.mi;
  mi.attack = mi.originalAttack;
  // Decreases still in force are taken off again, or the reset would cancel them. An original
  // attack of 500 with a decrease of 120 gives 380, whatever Fury had added before.
  for (const auto& decrease : mi.debuffs.Where(&MonsterDebuff::IsAtkDecrease)) mi.attack -= ToInt64(decrease->value);
}

// ---- Attack counter and element ----

void Haste(RowCast& cast) {
  MonsterInfo& mi = *cast.mi;
  // Param2 is the floor. A TurnToAtk of 5 with a Param1 of 2 and a Param2 of 1 becomes 3, and a
  // running counter of 4 is then cut to 3 so that it does not exceed the new interval.
  mi.TurnToAtk = std::max(mi.TurnToAtk - ToInt32(cast.row->Param1), ToInt32(cast.row->Param2));
  mi.currentTurnToAtk = std::min(mi.currentTurnToAtk, mi.TurnToAtk);
  cast.Append(cast.master.GetUpdateMonActionMsg(cast.mi));
}

void HasteCur(RowCast& cast) {
  // Stops at 1: a counter of 2 less 3 becomes 1 and not -1.
  cast.mi->currentTurnToAtk = std::max(cast.mi->currentTurnToAtk - ToInt32(cast.row->Param1), 1);
}

void SlowlyCur(RowCast& cast) {
  // Stops at the full interval: a counter of 2 plus 3 becomes 4 when TurnToAtk is 4.
  cast.mi->currentTurnToAtk = std::min(cast.mi->currentTurnToAtk + ToInt32(cast.row->Param1), cast.mi->TurnToAtk);
}

void CycleAtb(RowCast& cast) {
  // Steps through the values 0, 1 and 2 and back to 0, so it depends on the numeric order of the
  // first three elements.
  cast.mi->atb = static_cast<CardAttribute>((static_cast<int>(cast.mi->GetAtb()) + 1) % 3);
}

// The draw does not leave out the present element, so the monster may keep it.
void ChangeAtbRandom(RowCast& cast) { cast.mi->atb = static_cast<CardAttribute>(cast.master.RandomRange(0, 3)); }
void HideAtb(RowCast& cast) { cast.mi->hideAtb = true; }
void ShowAtb(RowCast& cast) { cast.mi->hideAtb = false; }

// The debuffs just vanish: nothing is undone and nothing follows from them.
void ClearDebuffType(RowCast& cast) {
  // A name that does not parse gives an empty optional, which equals no debuff type, so nothing is
  // removed.
  const std::optional<DebuffType> type = TryParseEnum<DebuffType>(cast.row->StringParam);
  cast.mi->debuffs.RemoveAll([&](const Ref<MonsterDebuff>& debuff) { return debuff->debuffType == type; });
}

// ---- Hit points ----

// What the stage's scaling alone would make the monster's maximum.
double ScaledHealth(const MonsterInfo& mi) { return mi.HealthDelta * mi.GetMasterMonster()->HPPerLevel; }

void Recover(RowCast& cast) { cast.Heal(cast.mi, cast.RoundedUp(cast.mi->health)); }

void SelfDamage(RowCast& cast) {
  cast.Hit(cast.mi, cast.RoundedUp(cast.mi->health));
  cast.showsMonster = false;
}

// Measured against the scaled health, so health gained in battle does not raise the damage.
// SelfDamage goes by the monster's actual maximum instead.
void DamageSelf(RowCast& cast) { cast.Hit(cast.mi, cast.RoundedDown(std::max(0.0, ScaledHealth(*cast.mi)))); }

void StartDamageGauge(RowCast& cast) {
  MonsterInfo& mi = *cast.mi;
  // The current and the full value start equal, so the gauge begins full. The lower limit of 1
  // applies to the base, before the row's numbers are worked in.
  mi.damageGaugeValue = mi.oriDamageGaugeValue = cast.RoundedDown(std::max(1.0, ScaledHealth(mi)));
  const Ref<GameMessage> gauge = cast.Emit(MessageType::StartDamageGauge)->Set(RuleValue::MonID, mi.ID);
  gauge->Set("CurValue", mi.damageGaugeValue)->Set("MaxValue", mi.oriDamageGaugeValue);
}

void Leech(RowCast& cast) {
  const Ref<GameMessage> attack = SelfOrChild(cast.parent, MessageType::MonsterAttack);
  // Without an attack message this is 0, and the first test below then stops before attack is
  // dereferenced.
  const int64_t dealt = attack ? attack->Get(RuleValue::RealDamage) : 0;
  // With nothing to drink the monster's later skills for this event are skipped too: replays count on it.
  cast.endsEvent = dealt < 1 || attack->GetBool(RuleValue::Missed) || attack->GetBool(RuleValue::Dodge);
  // The heal follows the damage really dealt: a Param1 of 0.5 and 300 dealt give 150.
  if (!cast.endsEvent) cast.Heal(cast.mi, ToInt64(cast.row->Param1 * dealt));
}

void Regen(RowCast& cast) { cast.master.Regen(cast.mi, cast.row, cast.message); }

// ---- Acting and leaving ----

void Move(RowCast& cast) {
  cast.master.MonsterAction(cast.mi, cast.message);
  cast.showsMonster = false;
}

void Attack(RowCast& cast) {
  cast.Append(cast.master.MonsterAttackAction(cast.mi));
  cast.showsMonster = false;
}

void Die(RowCast& cast) {
  const Ref<GameMessage> death = cast.mi->GetDieMsg(cast.master);
  // Set before the Suicide event below, so skills which that event sets off already find this
  // monster treated.
  cast.mi->treated = true;
  cast.Append(death->Set("Suicide", true));
  cast.Battle()->AddKillLog(EMPTY_ID, cast.mi->ID);
  cast.master.OnMonsterEvent(cast.mi, MonsterEvent::Suicide, cast.message);
}

void Retreat(RowCast& cast) {
  // Comes first so that the list of untreated monsters handed to the message is taken with this
  // one already marked.
  cast.mi->treated = true;
  cast.Append(MakeRetreatMessage(cast.master, cast.mi, cast.master.UntreatedMonsters()));
}

// The monster waits in the middle of the next stage, which is added when there is none.
void RetreatToNextStage(RowCast& cast) {
  const Ref<DungeonInfo> dungeon = cast.Battle()->DungeonInfo;
  const int next = dungeon->currentStage + 1;
  // True on the last stage: at stage 2 of three, next is 3 and equals the count. Adding a stage
  // makes Stages[next] valid below.
  if (next == dungeon->Stages.Count()) dungeon->Stages.Add(New<StageInfo>());
  // Inserted just when it was really taken out of the current stage. With three monsters waiting
  // it goes in at index 1, with none at 0.
  if (cast.master.CurrentStage()->Monsters.Remove(cast.mi)) {
    List<Ref<MonsterInfo>>& waiting = dungeon->Stages[next]->Monsters;
    waiting.Insert(waiting.Count() / 2, cast.mi);
  }
  // Walks a copy, since deactivating a debuff may change the monster's own list. Unlike
  // ClearDebuffType, this ends each debuff properly before the list is emptied.
  for (const auto& debuff : List(cast.mi->debuffs)) debuff->Deactivate(cast.mi, cast.master, cast.message);
  cast.mi->debuffs.Clear();
  Retreat(cast);
}

constexpr RowEffect kEffects[] = {
    {SkillType::Fury, Fury},
    {SkillType::FuryRepeat, FuryRepeat},
    {SkillType::IncreaseDef, IncreaseDef},
    {SkillType::IncreaseDefRepeat, IncreaseDefRepeat},
    {SkillType::Bide, Bide},
    {SkillType::ResetAtk, ResetAtk},
    {SkillType::Haste, Haste},
    {SkillType::HasteCur, HasteCur},
    {SkillType::SlowlyCur, SlowlyCur},
    {SkillType::CycleAtb, CycleAtb},
    {SkillType::ChangeAtbRandom, ChangeAtbRandom},
    {SkillType::HideAtb, HideAtb},
    {SkillType::ShowAtb, ShowAtb},
    {SkillType::ClearDebuffType, ClearDebuffType},
    {SkillType::Recover, Recover},
    {SkillType::SelfDamage, SelfDamage},
    {SkillType::DamageSelf, DamageSelf},
    {SkillType::StartDamageGauge, StartDamageGauge},
    {SkillType::Leech, Leech},
    {SkillType::Regen, Regen},
    {SkillType::Move, Move},
    {SkillType::Attack, Attack},
    {SkillType::Die, Die},
    {SkillType::Retreat, Retreat},
    {SkillType::RetreatToNextStage, RetreatToNextStage},
};

}  // namespace

std::span<const RowEffect> EffectsOnSelf() { return kEffects; }
