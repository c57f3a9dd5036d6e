/*
 * Answers questions about a kind of monster, builds its voice paths and turns stage lists of IDs
 * into monster rows. Skills come in two forms that are checked side by side: Skill holds IDs of
 * MasterMonsterSkill rows, while Skills holds values that are read into MonsterSkill objects again
 * on each call. A rule about skills may therefore have to be applied to both forms.
 */
#include "data/master/master_monster.h"

#include "battle/rules/monsters/monster_conditions.h"
#include "battle/rules/monsters/monster_skill.h"
#include "data/master/record_helpers.h"

namespace {

// The table is filtered rather than the monster's list walked, so an ID repeated in Skill still
// gives one row.
List<Ref<MasterMonsterSkill>> ScoutedSkillRows(const MasterMonster& monster) {
  return RowsWhere(Tables().MasterMonsterSkill, [&](const MasterMonsterSkill& skill) {
    return skill.ShowOnScoutInfo && monster.Skill.Contains(skill.ID);
  });
}

}  // namespace

std::string MasterMonster::GetSoundPath(const std::string& format, int num) const {
  return VoicePath(SoundType, format, num);
}

std::string MasterMonster::GetSoundPath(const std::string& format, int min, int max) const {
  return GetSoundPath(format, RandomVoiceVariant(min, max));
}

std::string MasterMonster::DamageSound() const { return GetSoundPath("Sound/Monster/SE_MONS_{0}_DMG_{1}", 1, 2); }

// Dying shares the DMG format with damage but takes number 3, outside the 1 to 2 that DamageSound
// passes.
std::string MasterMonster::DieSound() const { return GetSoundPath("Sound/Monster/SE_MONS_{0}_DMG_{1}", 3); }

std::string MasterMonster::AttackSound() const { return GetSoundPath("Sound/Monster/SE_MONS_{0}_ATK_{1}", 1, 2); }

std::string MasterMonster::WaitSound() const { return GetSoundPath("Sound/Monster/SE_MONS_{0}_IDLE_{1}", 1, 2); }

std::string MasterMonster::GetAllSkillName() const {
  return Text::Join(ScoutedSkillRows(*this).Select([](const auto& skill) { return skill->GetName(); }), ", ");
}

std::string MasterMonster::GetAllSkillDesc() const {
  // Generic because it formats both table rows and MonsterSkill objects.
  const auto lineOf = [](const auto& skill) { return skill->GetName() + " : " + skill->GetDesc(); };
  std::string text = Text::Join(ScoutedSkillRows(*this).Select(lineOf), "\n");
  // Parts the table-driven lines from the object skills, as Join puts breaks only between its own
  // items.
  if (!text.empty() && !Skills.Empty()) text += "\n";
  for (int i = 0; i < Skills.Count(); ++i) {
    const auto skill = MonsterSkill::Read(Skills[i]);
    // A skill object without a name is left out of the text.
    if (skill->Name.empty()) continue;
    text += lineOf(skill);
    if (i + 1 < Skills.Count()) text += "\n";
  }
  return text;
}

bool MasterMonster::HasSkillCondition(MonsterEvent cndt) const {
  const auto awaitsEvent = [&](const Ref<MonsterSkillCondition>& condition) {
    const auto onEvent = condition.As<MSC_MonsterEvent>();
    return onEvent && onEvent->Event == cndt;
  };
  // A skill can hold its conditions singly in Cndt or as a list in Cndts, so both places are
  // searched.
  return Skills.Any([&](const Value& json) {
    const auto skill = MonsterSkill::Read(json);
    return awaitsEvent(skill->Cndt) || skill->Cndts.Any(awaitsEvent);
  });
}

bool MasterMonster::HasSkillDo(const std::type_info& type) const {
  const auto isOfType = [&](const Ref<MonsterSkillExtension>& action) {
    const Object* record = action.Owner();
    // typeid on the dereferenced record gives its dynamic class, so an action derived from the
    // wanted type does not match. The null test must come first, because typeid throws on a null
    // pointer to a polymorphic type.
    return record && typeid(*record) == type;
  };
  return Skills.Any([&](const Value& json) {
    const auto skill = MonsterSkill::Read(json);
    return isOfType(skill->Do) || skill->Dos.Any(isOfType);
  });
}

bool MasterMonster::IsPasserBy() const {
  const auto retreatsOnAppearing = [](int skillID) {
    const auto skill = Tables().MasterMonsterSkill.GetOr(skillID);
    return skill && skill->Type == "Retreat" && skill->Condition == "Appear";
  };
  // Either form can mark such a monster: an object skill that waits for OnRetreat, or a table row
  // that retreats on Appear. IDs with no row are passed over.
  return HasSkillCondition(MonsterEvent::OnRetreat) || Skill.Any(retreatsOnAppearing);
}

List<Ref<MasterMonster>> MonstersOfStages(const StageList& stages) {
  List<Ref<MasterMonster>> monsters;
  for (const List<int>& stage : stages) {
    for (const int id : stage) monsters.Add(Tables().MasterMonster[id]);
  }
  return monsters;
}

List<Ref<MasterMonster>> DistinctMonstersOfStages(const StageList& stages) {
  return MonstersOfStages(stages).Distinct();
}
