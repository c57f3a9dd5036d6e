/*
 * Builds a monster from its master row, scales its stats and answers questions about its skills
 * and state. Generate runs in a fixed order: SetDelta computes the base stats from the row,
 * JoinBattle makes the random draws and takes an id, and ApplySkillStat adds the skill bonuses on
 * top. Later rescaling and PvP levels go through SetDelta again, which starts from the row and not
 * from the current stats. The queries read the skill ids and the debuff list afresh on each call,
 * so a change to either shows at once.
 */
#include "battle/rules/monsters/monster_info.h"

#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_model.h"
#include "core/util.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"

namespace {

const Ref<MasterMonsterSkill>& SkillRow(int id) { return MasterTable::Instance().MasterMonsterSkill[id]; }

// A parameter that is 0 and has both bounds lies between them.
double PlacedParam(double param, double min, double max, double ratio) {
  // Bounds 10 and 20 give 10 at ratio 0 and 15 at ratio 0.5. A bound of 0 counts as missing, and
  // the parameter is then used as it is.
  return param == 0 && min != 0 && max != 0 ? min + (max - min) * ratio : param;
}

// Draws and takes the id in this order: replays count on it.
void JoinBattle(MonsterInfo& mi, const MasterMonster& row, const Ref<BattleSnapShot>& battleStatus) {
  if (battleStatus->Mod == "PvP" && mi.Level == 0) {
    mi.Level = 1;
    const Ref<ConstValue> tuning = MasterTable::Const();
    if (tuning->PvPMinMonsterLife > 0) {
      mi.lifeTime = ToInt32(std::max(tuning->PvPMinMonsterLife, tuning->PvPMonsterLifeMul * mi.TurnToAtk));
    }
  }
  if (row.RandomInitialTTA || battleStatus->AllMonsterRandomTTA) {
    // The upper bound is exclusive: a monster with 3 turns starts at 2 or 3, one with 2 turns at 1
    // or 2.
    mi.currentTurnToAtk = battleStatus->RandomRange(mi.TurnToAtk < 3 ? 1 : 2, mi.TurnToAtk + 1);
  }
  mi.ID = battleStatus->GetNextID();
  if (row.Element == "Random") mi.atb = static_cast<CardAttribute>(battleStatus->RandomRange(0, 3));
  if (battleStatus->DungeonInfo) mi.MonsterSkills.AddRange(battleStatus->DungeonInfo->AdditionalMonSkills);
}

}  // namespace

DroppedItem::DroppedItem(const Ref<BattleSnapShot>& battleStatus, const Ref<GeneralReward>& reward, bool isQuestItem)
    : ID(battleStatus->GetNextID()), Reward(reward), IsQuestItem(isQuestItem) {}

void MonsterInfo::Generate(const Ref<BattleSnapShot>& battleStatus, int id, double hthDelta, double atkDelta) {
  const Ref<MasterMonster> row = MasterTable::Instance().MasterMonster[id];
  MasterMonsterID = row->ID;
  skill = row->Skill;
  AttackDelta = atkDelta;
  HealthDelta = hthDelta;
  // Must be set before SetDelta, which scales defence by it; outside a battle it keeps its default
  // of 1.
  if (battleStatus) ComfortRatio = battleStatus->ComfortRatio;

  // A raid boss arrives with the hit points that others have left it.
  const int64_t presetHP = CurrentHP;
  SetDelta(hthDelta, atkDelta);
  if (presetHP != 0) CurrentHP = presetHP;

  armor = row->Armor;
  TurnToAtk = currentTurnToAtk = row->Turn;
  // Taken from the base hit points, before ApplySkillStat, so health bonuses do not lengthen the
  // gauge.
  damageGaugeValue = oriDamageGaugeValue = ToInt32(row->ExtraDamageGaugeRatio * originalHealth);
  atb = static_cast<CardAttribute>(Util::GetAtb(row->Element));
  for (const Value& json : row->Skills) MonsterSkills.Add(MonsterSkill::Read(json));
  if (!row->Pattern.IsNone()) Pattern = MonsterPattern::Read(row->Pattern);

  if (battleStatus) JoinBattle(*this, *row, battleStatus);
  // Ratio 0 puts every ranged parameter at its minimum.
  ApplySkillStat(skill, 0);
}

void MonsterInfo::SetDelta(double hthDelta, double atkDelta) {
  const Ref<MasterMonster> row = GetMasterMonster();
  // A MaxHP row keeps the row's hit points out. On a new monster health is still 0 here, so
  // ApplySkillStat then arrives at Param2 alone.
  const bool fixedHealth = row->Skill.Any([](int id) { return SkillRow(id)->getSkillType() == SkillType::MaxHP; });
  if (!fixedHealth) health = ToInt64(std::ceil(row->HPPerLevel * hthDelta));
  CurrentHP = originalHealth = health;
  originalAttack = attack = ToInt64(std::ceil(row->APPerLevel * atkDelta));

  // Rounded at full scale, so that the comfort ratio does not change which digits survive.
  const int fullDefence = WrapToInt32(int64_t{row->Defence} +
                                      FloorToInt(row->DFPerLevel * (RaidBoss ? atkDelta : hthDelta) * ComfortRatio));
  // With a comfort ratio of 10, a full-scale defence of 4567 is cut to 4000 and stored as 400.
  originalDefence = defence = Divide(WrapToInt32(GetLookGoodValue(fullDefence, -1)), ToInt32(ComfortRatio));

  // At most two digits are zeroed, so 12345 becomes a cap of 12300. Without a ratio in the row,
  // maxDamage stays as it was.
  if (row->MaxDmgRatio > 0) maxDamage = GetLookGoodValue(std::max<int64_t>(1, ToInt64(row->MaxDmgRatio * health)), 2);
}

bool MonsterInfo::AdjustDelta(double hthDelta, double atkDelta) {
  if (HpBelowZero()) return false;
  const int64_t oldHP = CurrentHP;
  const int64_t oldMax = health;
  SetDelta(hthDelta, atkDelta);
  // SetDelta has just refilled CurrentHP, hence the saved values: 50 of 200 becomes 75 of 300.
  // Rounding up keeps a living monster from dropping to 0.
  CurrentHP = CeilToInt(static_cast<double>(oldHP) / oldMax * health);
  return health != oldMax;
}

// Rows apply in list order, each to the result of those before it, so MaxHP also multiplies health
// added earlier. Calling this twice adds the bonuses twice.
void MonsterInfo::ApplySkillStat(const List<int>& skillIds, double skillRatio) {
  for (const int id : skillIds) {
    const Ref<MasterMonsterSkill> row = SkillRow(id);
    const double perDelta = PlacedParam(row->Param1, row->Param1Min, row->Param1Max, skillRatio);
    const double flat = PlacedParam(row->Param2, row->Param2Min, row->Param2Max, skillRatio);
    // A flat 100 with 5 per delta gives 107.5 at delta 1.5, rounded to 108.
    const auto bonus = [&](double delta) { return ToInt32(RoundHalfAway(flat + perDelta * delta)); };

    switch (row->getSkillType()) {
      case SkillType::StatUpDefense:
        // The sum is cut to one leading digit again: 400 plus 57 stays 400, while 400 plus 110
        // becomes 500.
        defence = WrapToInt32(GetLookGoodValue(WrapToInt32(int64_t{defence} + bonus(HealthDelta)), -1));
        break;
      case SkillType::DisturbStun: StunResist += row->Param2; break;
      case SkillType::MaxHP:
        // Param1 is the share added and Param2 a flat amount: 0.5 and 100 turn 1000 into 1600.
        // Both come straight from the row, without the bounds.
        health = CeilToInt(row->Param2 + (row->Param1 + 1) * health);
        CurrentHP = CeilToInt(row->Param2 + (row->Param1 + 1) * CurrentHP);
        break;
      case SkillType::StatUpAttack: attack += bonus(AttackDelta); break;
      case SkillType::StatUpHealth:
        health += bonus(HealthDelta);
        CurrentHP += bonus(HealthDelta);
        break;
      default: break;
    }
  }
}

int64_t MonsterInfo::GetLookGoodValue(int64_t val, int maxDigit) {
  if (val <= 0) return val;
  int64_t unit = 1;
  // One digit always survives: 12345 gives 10000 for -1 and 12300 for 2, and 87 gives 80 for
  // either.
  for (int zeroed = 0; val / unit >= 10 && (maxDigit == -1 || zeroed < maxDigit); ++zeroed) unit *= 10;
  return val / unit * unit;
}

void MonsterInfo::PvpLevelUp(GameMaster& master, int lv) {
  const auto* pvp = dynamic_cast<const GMPvP*>(&master);
  if (!pvp) throw CastError("monsters gain levels only in a PvP battle");

  const int64_t oldAttack = attack;
  const int64_t oldHealth = health;
  for (int i = 0; i < lv; ++i) {
    HealthDelta *= pvp->mobLevelUpIncDef;
    AttackDelta *= pvp->mobLevelUpIncAtk;
    ++Level;
  }
  // The rebuild drops skill bonuses, so the old attack and health serve as lower limits. CurrentHP
  // is left at the rebuilt value; PvpMerge and PvPRenew refill it afterwards.
  SetDelta(HealthDelta, AttackDelta);
  attack = std::max(attack, oldAttack);
  health = std::max(health, oldHealth);
}

Ref<GameMessage> MonsterInfo::PvpMerge(GameMaster& master, const Ref<MonsterInfo>&) {
  PvpLevelUp(master, 2);
  // Refilled before the message is made, so that the clone in it shows the merged monster at full
  // health.
  CurrentHP = health;
  return master.NewMessage(MessageType::PvPMerge)->SetShown("MonsterInfo", [&] { return Clone(); });
}

void MonsterInfo::PvPRenew(GameMaster& master, const Ref<GameMessage>& gm) {
  // Debuffs are undone before the level-up rebuilds the stats; giving back a decrease afterwards
  // would add it to fresh values. The loop runs over a copy, so a change to the list cannot
  // disturb it.
  for (const auto& debuff : List(debuffs)) debuff->Deactivate(this, master, gm);
  debuffs.Clear();
  PvpLevelUp(master, 1);
  CurrentHP = health;
  ID = master.battleStatus->GetNextID();
  treated = false;
}

Ref<MasterMonster> MonsterInfo::GetMasterMonster() const {
  return MasterTable::Instance().MasterMonster[MasterMonsterID];
}

int MonsterInfo::GetMonsterTier() const { return Tier >= 0 ? Tier : GetMasterMonster()->Tier; }

// Goes by the master row's image; an Img set on the monster has no influence.
bool MonsterInfo::IsMineStone() const { return GetMasterMonster()->Img.starts_with("Mine_"); }

// Freeze replaces the armor instead of adding to it. FindDebuff also returns one that has run out,
// so this holds until the debuff is off the list.
double MonsterInfo::GetArmor() const {
  const Ref<MonsterDebuff> ice = FindDebuff(DebuffType::Freeze);
  return ice ? ice->value : armor;
}

CardAttribute MonsterInfo::GetAtb() const {
  // The latest change wins, and an earlier one shows again once the later is removed.
  const Ref<MonsterDebuff> change =
      debuffs.FindLast([](const Ref<MonsterDebuff>& debuff) { return debuff->debuffType == DebuffType::ChangeAtb; });
  return change ? static_cast<CardAttribute>(ToInt32(change->value)) : atb;
}

bool MonsterInfo::IsTaunt() const {
  // Untaunt beats both the skill and the forced taunt.
  return (HasSkill(SkillType::Taunt) || HasDebuff(DebuffType::ForceTaunt) > 0) && HasDebuff(DebuffType::Untaunt) == 0;
}

bool MonsterInfo::IsBackOff() const { return HasSkill(SkillType::BackOff); }

TargetOrder MonsterInfo::GetTargetOrder() const {
  // Taunt is tested first, so a monster with both skills falls back to BackOff only while it is
  // untaunted.
  if (IsTaunt()) return TargetOrder::Taunt;
  return IsBackOff() ? TargetOrder::BackOff : TargetOrder::Normal;
}

bool MonsterInfo::HasSkill(SkillType skillType) const {
  // Asked many times for every hit and every target, of monsters that mostly have no skill at all; the name is
  // borrowed rather than built.
  if (skill.Empty()) return false;
  static const auto& names = TypeOf<SkillType>().Enum().entries;
  // The enum value serves as an index into the name table; a value beyond its end counts as a
  // skill the monster lacks.
  const auto index = static_cast<size_t>(skillType);
  return index < names.size() && HasSkill(names[index].name);
}

bool MonsterInfo::HasSkill(std::string_view skillType) const {
  return skill.Any([skillType](int id) { return SkillRow(id)->Type == skillType; });
}

bool MonsterInfo::HasRowFor(MonsterEvent event) const {
  return skill.Any([event](int id) { return SkillRow(id)->IsRaisedBy(event); });
}

Ref<MasterMonsterSkill> MonsterInfo::GetSkill(SkillType skillType) const {
  return SkillRow(skill.Find([skillType](int id) { return SkillRow(id)->getSkillType() == skillType; }));
}

List<Ref<MasterMonsterSkill>> MonsterInfo::GetSkills() const { return skill.Select(SkillRow); }

// Only the ids go: bonuses that ApplySkillStat has already added stay in the stats.
void MonsterInfo::RemoveSkill(SkillType skillType) {
  skill.RemoveAll([skillType](int id) { return SkillRow(id)->getSkillType() == skillType; });
}

void MonsterInfo::RemoveSkill(MonsterEvent eventType) {
  skill.RemoveAll([eventType](int id) { return SkillRow(id)->IsRaisedBy(eventType); });
  MonsterSkills.RemoveAll([eventType](const Ref<MonsterSkill>& own) { return own->HasMonsterEvent(eventType); });
}

bool MonsterInfo::CheckRemove(int skillID, bool isSingle) const {
  const Ref<MasterMonsterSkill> row = SkillRow(skillID);
  const std::string& type = row->Type;
  if (isSingle && (type == "Taunt" || type == "HealOthers")) return true;
  if (TurnToAtk == 1 && (type == "Haste" || type == "HasteCur")) return true;
  if (type == "DisturbRecover" || type == "UserSilence" || type == "Binding" || type == "Weaken") {
    // An effect with Param1 of 3 on a monster that attacks every 2 turns would be renewed before
    // it ends, so it is left off; at 4 turns it may stay.
    return row->Param1 >= TurnToAtk;
  }
  return false;
}
