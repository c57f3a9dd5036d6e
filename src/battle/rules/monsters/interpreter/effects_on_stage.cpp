// Master-table monster skills that act on the other monsters or on the stage.

#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/interpreter/row_cast.h"
#include "core/util.h"

namespace {

List<Ref<MonsterInfo>> Others(const RowCast& cast) {
  // Treated monsters are not filtered out here. HealOthers and KillOthers test for them on their
  // own.
  return MonsterSkillExtension::GetTargetMonsters(cast.master, cast.mi, "AllOthers");
}

// ---- Helping ----

void HealOthers(RowCast& cast) {
  for (const auto& other : Others(cast)) {
    if (!other->treated) cast.Heal(other, cast.RoundedDown(other->health));
  }
}

void FuryOthers(RowCast& cast) {
  const List<Ref<MonsterInfo>> others = Others(cast);
  // The gain is worked out from each monster's own attack, not from the caster's.
  for (const auto& other : others) other->attack += cast.RoundedUp(other->attack);
  cast.message->ShowAll("Others", others);
}

void IncreaseDefOthers(RowCast& cast) {
  const List<Ref<MonsterInfo>> others = Others(cast);
  for (const auto& other : others) other->defence += CeilToInt(cast.FlatPlusShare(other->defence));
  cast.message->ShowAll("Others", others);
}

// ---- Killing ----

void Kill(const RowCast& cast, const Ref<MonsterInfo>& victim) {
  // A null victim is ignored, so the callers can pass a neighbour that does not exist.
  if (victim) cast.Hit(victim, victim->CurrentHP);
}

// A swallowed monster is not handed to the opponent of a live match.
void Swallow(const RowCast& cast, const Ref<MonsterInfo>& victim) {
  // The mark has to be on the victim before the hit, because its death may be dealt with while
  // Kill is still running.
  if (victim) victim->pvpShadow = true;
  Kill(cast, victim);
}

void KillOthers(RowCast& cast) {
  for (const auto& victim : Others(cast)) {
    // Tested inside the loop, so a monster that was treated as a result of an earlier kill is not
    // hit again.
    if (victim->treated) continue;
    // Comes before the hit points are read and the hit is made, so neither is affected by a
    // defence that is about to go.
    StripDeathDefences(victim);
    const int64_t hitPoints = victim->CurrentHP;
    const Ref<GameMessage> hit = victim->OnDamage(cast.master, EMPTY_ID, std::max<int64_t>(0, hitPoints), hitPoints,
                                                  FIXED_DAMAGE_TYPE, 0, "", 0, false);
    // DamagedByMonster is set on the message before AfterDamage receives it, so the steps run
    // there can see where the hit came from.
    victim->AfterDamage(cast.master, hit->Set(RuleValue::DamagedByMonster, true), nullptr, true);
    cast.Append(hit);
  }
}

void KillLeft(RowCast& cast) { Swallow(cast, NeighboursOf(cast.master, cast.mi).left); }

void KillBothSides(RowCast& cast) {
  // Both neighbours are looked up before the first kill. A lookup after the left one had died
  // could find a different monster on the right.
  const Neighbours sides = NeighboursOf(cast.master, cast.mi);
  Kill(cast, sides.left);
  Kill(cast, sides.right);
}

void BlackHoleExplosion(RowCast& cast) {
  // The caster gets the same mark as its victims, although nothing here kills it.
  cast.mi->pvpShadow = true;
  const Neighbours sides = NeighboursOf(cast.master, cast.mi);
  Swallow(cast, sides.left);
  Swallow(cast, sides.right);
}

void BlackHoleExplosionAllNotMe(RowCast& cast) {
  for (const auto& victim : Others(cast)) Swallow(cast, victim);
}

// The monster whose death raised the event, if any.
Ref<MonsterInfo> DeadBody(const RowCast& cast) {
  const Ref<GameMessage> death = SelfOrChild(cast.parent, MessageType::MonsterDead);
  // Null when the event holds no death message. Both absorbing skills then do nothing.
  return death ? cast.Battle()->DungeonInfo->GetMonsterInfo(death->TargetMonID) : nullptr;
}

void AbsorbDeadBodyMHP(RowCast& cast) {
  const Ref<MonsterInfo> body = DeadBody(cast);
  if (!body) return;
  const int64_t gain = ToInt64(cast.row->Param1 * body->health);
  // The maximum goes up before the heal, to make room for it: from a body with 2000 health and a
  // Param1 of 0.25, a monster at 1000 of 1000 gets to 1500 of 1500.
  cast.mi->health += gain;
  cast.Heal(cast.mi, gain);
}

void AbsorbDeadBodyATK(RowCast& cast) {
  // Takes the share from the body's attack as it stands, including what it gained or lost in
  // battle.
  if (const Ref<MonsterInfo> body = DeadBody(cast)) cast.mi->attack += ToInt64(cast.row->Param1 * body->attack);
}

// ---- Coming and going ----

template <GameMaster::SummonType type>
void Summon(RowCast& cast) {
  cast.master.SummonByMonster(cast.message, cast.mi, cast.row, type);
}

void SummonForMine(RowCast& cast) { cast.master.SummonForMine(cast.mi, cast.row, cast.message); }
void StatUpForMine(RowCast& cast) { cast.master.StatUpForMine(cast.mi, cast.row, cast.message); }

void UnsealMonster(RowCast& cast) {
  const Ref<StageInfo> stage = cast.master.CurrentStage();
  const int place = stage->Monsters.IndexOf(cast.mi);
  const int prisoner =
      stage->SealedMonsters.FindIndex([&](const Ref<MonsterInfo>& sealed) { return sealed->SealdBy == cast.mi->ID; });
  // Both searches are done before anything changes, so a caster that has left the stage, or that
  // sealed no one, leaves the stage untouched.
  if (place < 0 || prisoner < 0) return;

  const Ref<MonsterInfo> freed = stage->SealedMonsters.RemoveAt(prisoner);
  // The mark is cleared before the monster enters the stage, at the caster's index, so it does not
  // come in as still sealed. Each cast frees one monster.
  freed->SealdBy = EMPTY_ID;
  stage->Admit(place, freed);
  const Ref<GameMessage> unseal = cast.Emit(MessageType::UnsealMonster)->Numbers(cast.row->ID);
  unseal->Set("CasterMonsterID", cast.mi->ID)->Show("UnsealedMonster", freed);
}

void RetreatAll(RowCast& cast) {
  // Every monster is marked, the caster included if it is still untreated, before the battle is
  // ended.
  for (const auto& monster : cast.master.UntreatedMonsters()) monster->treated = true;
  cast.Emit(MessageType::RetreatAllMonster);
  cast.Append(cast.master.BattleEnd(true));
}

// ---- Battle rules ----

void AddRule(const RowCast& cast, List<Ref<ExtraComponent>>& rules) {
  // A rule of the same type in this list blocks the new one, and the old one is not renewed. Just
  // the given list is searched, so a dungeon rule does not block the same type on the stage.
  if (HasComponent(rules, Util::StringToEnum<ComponentType>(cast.row->StringParam))) return;
  const Ref<ExtraComponent> rule = ExtraComponent::CreateExtraComponent(cast.Battle(), cast.row);
  // OnStart runs before the rule joins the list, so anything it sets off does not find the rule
  // there yet.
  cast.Append(rule->OnStart(cast.master));
  rules.Add(rule);
}

void AddExtraComponent(RowCast& cast) {
  // The local reference keeps the dungeon alive while AddRule works on a list inside it.
  const Ref<DungeonInfo> dungeon = cast.Battle()->DungeonInfo;
  AddRule(cast, dungeon->ExtraComponents);
}

void AddExtraComponentToStage(RowCast& cast) {
  if (const Ref<StageInfo> stage = cast.master.CurrentStage()) AddRule(cast, stage->ExtraComponents);
}

// The three Summon rows differ just in the type passed to SummonByMonster.
constexpr RowEffect kEffects[] = {
    {SkillType::HealOthers, HealOthers},
    {SkillType::FuryOthers, FuryOthers},
    {SkillType::IncreaseDefOthers, IncreaseDefOthers},
    {SkillType::KillOthers, KillOthers},
    {SkillType::KillLeft, KillLeft},
    {SkillType::KillBothSides, KillBothSides},
    {SkillType::BlackHoleExplosion, BlackHoleExplosion},
    {SkillType::BlackHoleExplosionAllNotMe, BlackHoleExplosionAllNotMe},
    {SkillType::AbsorbDeadBodyMHP, AbsorbDeadBodyMHP},
    {SkillType::AbsorbDeadBodyATK, AbsorbDeadBodyATK},
    {SkillType::Summon, Summon<GameMaster::SummonType::Magic>},
    {SkillType::SummonCall, Summon<GameMaster::SummonType::Call>},
    {SkillType::SummonCopy, Summon<GameMaster::SummonType::Copy>},
    {SkillType::SummonForMine, SummonForMine},
    {SkillType::StatUpForMine, StatUpForMine},
    {SkillType::UnsealMonster, UnsealMonster},
    {SkillType::RetreatAll, RetreatAll},
    {SkillType::AddExtraComponent, AddExtraComponent},
    {SkillType::AddExtraComponentToStage, AddExtraComponentToStage},
};

}  // namespace

std::span<const RowEffect> EffectsOnStage() { return kEffects; }
