#include "data/master/master_monster_skill.h"

#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/record_helpers.h"

namespace {

// Only the exact name counts: no number, no blanks.
template <class E>
E MemberNamedOrNone(const std::string& name) {
  for (const auto& member : TypeOf<E>().Enum().entries) {
    if (member.name == name) return static_cast<E>(member.value);
  }
  return E::None;
}

// Slots 1 to 3 are on the field and the rest in the hand; 0 is any field slot and -1 any hand slot.
std::string BoundSlotLabel(double slot) {
  constexpr int kFieldSlots = 3;
  if (slot == 0) return GetLocalStr("LABEL_FIELD") + "?";
  if (slot == -1) return GetLocalStr("LABEL_HAND") + "?";
  return slot <= kFieldSlots ? GetLocalStr("LABEL_FIELD") + ToText(slot)
                             : GetLocalStr("LABEL_HAND") + ToText(slot - kFieldSlots);
}

}  // namespace

bool IsRaisedOnTheDying(MonsterEvent event) {
  switch (event) {
    case MonsterEvent::DamagedRightAfter:
    case MonsterEvent::BeforeDie:
    case MonsterEvent::Die:
    case MonsterEvent::OneHitDie:
    case MonsterEvent::Suicide:
    case MonsterEvent::CriticalHitDie: return true;
    default: return false;
  }
}

SkillType MasterMonsterSkill::getSkillType() const { return MemberNamedOrNone<SkillType>(Type); }

MonsterEvent MasterMonsterSkill::getConditionType() const { return MemberNamedOrNone<MonsterEvent>(Condition); }

// Asked of every row of a monster at most of a battle's events: the text is compared with the one name of the event,
// where reading it as an event walks the names. The names and the numbers of the events are each their own.
bool MasterMonsterSkill::IsRaisedBy(MonsterEvent event) const {
  const auto& entries = TypeOf<MonsterEvent>().Enum().entries;
  const auto at = static_cast<size_t>(event);
  if (event == MonsterEvent::None || at >= entries.size() || entries[at].value != static_cast<int64_t>(event)) {
    return getConditionType() == event;
  }
  return Condition == entries[at].name;
}

MasterMonsterSkill::TargetType MasterMonsterSkill::getSkillTarget() const { return ParseEnum<TargetType>(Target); }

std::string MasterMonsterSkill::GetName(const Ref<MonsterInfo>& mi) const {
  const std::string name = MasterData::GetName();
  if (name.empty()) return name;
  switch (getSkillType()) {
    case SkillType::Thorn: return mi ? Format("{0} ({1})", name, ToInt64(Param2 + Param1 * mi->attack)) : name;
    case SkillType::DisturbRecover:
    case SkillType::DisturbStun: return Format("{0} ({1:#0.##%})", name, Param2);
    case SkillType::HealOthers: return Format("{0} ({1:#0.##%})", name, Param1);
    case SkillType::Binding: return Format("{0} ({1})", name, BoundSlotLabel(Param2));
    default: return name;
  }
}

std::string MasterMonsterSkill::GetDesc() const {
  if (IsNullOrEmptyOrNone(DescLocalization)) return "";
  const std::string format = ClientUtil::GetLocalSkillStr(DescLocalization);
  switch (getSkillType()) {
    case SkillType::Binding: return Format(format, Param1, GetLocalStr(Format("MON_SKILL_BIND_TARGET{0}", Param2)));
    case SkillType::Summon:
    case SkillType::SummonCall:
    case SkillType::SummonCopy: {
      const int monsterID = ToInt32(Param1);
      return monsterID == -1 ? format : Format(format, Tables().MasterMonster[monsterID]->GetName(), Param2);
    }
    case SkillType::Polymorph: return Format(format, Tables().MasterCard[ToInt32(Param1)]->GetName(), Param2);
    default:
      if (Param1 == 0) return Format(format, "", Param2);
      return Param2 == 0 ? Format(format, Param1, "") : Format(format, Param1, Param2);
  }
}
