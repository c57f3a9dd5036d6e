// How events reach a monster's skill objects, and which of those are ready.

#include "battle/rules/monsters/monster_conditions.h"
#include "battle/rules/monsters/monster_info.h"

namespace {

bool IsEventCondition(const Ref<MonsterSkillCondition>& condition) {
  return condition.Is<MSC_MonsterEvent>() || condition.Is<MSC_UserEvent>();
}

// The last condition that is not about an event decides alone. Damage limits and absorbers go by this too, so replays
// count on it.
bool IsActivatable(const MonsterSkill& skill, const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi) {
  Ref<MonsterSkillCondition> deciding = skill.Cndts.FindLast(std::not_fn(IsEventCondition));
  if (!deciding && !IsEventCondition(skill.Cndt)) deciding = skill.Cndt;
  return !deciding || deciding->Check(battleStatus, mi, {});
}

// Visits the records as they stood when the pass began. The few that a monster holds are kept on the stack.
template <class T, class Visit>
void ForEachAsItStood(const List<Ref<T>>& records, Visit visit) {
  constexpr int kKept = 4;
  const int count = records.Count();
  if (count == 0) return;
  if (count > kKept) {
    for (const auto& record : List<Ref<T>>(records)) visit(record);
    return;
  }
  Ref<T> kept[kKept];
  for (int i = 0; i < count; ++i) kept[i] = records[i];
  for (int i = 0; i < count; ++i) visit(kept[i]);
}

}  // namespace

void MonsterInfo::OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
                          const Ref<GameMessage>& context) {
  // Most monsters hold nothing that hears events: the engine tells them dozens of times an attack.
  if (!HearsEvents()) return;
  // Skills and items that come or go during the pass do not change it.
  ForEachAsItStood(MonsterSkills, [&](const auto& own) { own->OnEvent(master, mi, eventType, context); });
  ForEachAsItStood(MonsterItems, [&](const auto& item) { item->OnEvent(master, mi, eventType, context); });
  if (const Ref<MonsterPattern> pattern = Pattern) pattern->OnEvent(master, mi, eventType, context);
}

List<Ref<MonsterSkill>> MonsterInfo::GetAllSkills() const {
  List<Ref<MonsterSkill>> all = MonsterSkills;
  if (Pattern) all.AddRange(Pattern->GetCurSkills());
  return all;
}

bool MonsterInfo::HaveEventSkill(MonsterEvent monsterEvent) const {
  return GetAllSkills().Any([&](const Ref<MonsterSkill>& own) { return own->HasMonsterEvent(monsterEvent); });
}

List<Ref<MonsterSkill>> MonsterInfo::GetActivatableSkills(const Ref<BattleSnapShot>& battleStatus) {
  return GetAllSkills().Where([&](const Ref<MonsterSkill>& own) { return IsActivatable(*own, battleStatus, this); });
}

List<Ref<MonsterSkill>> MonsterInfo::ActivatableSkillsWhere(const Ref<BattleSnapShot>& battleStatus,
                                                            SkillFilter filter) {
  return GetAllSkills().Where([&](const Ref<MonsterSkill>& own) {
    return std::invoke(filter, own) && IsActivatable(*own, battleStatus, this);
  });
}

bool MonsterInfo::HasActivatedSkillWhere(const Ref<BattleSnapShot>& battleStatus, MonsterEvent timing,
                                         SkillFilter filter) {
  return GetAllSkills().Any([&](const Ref<MonsterSkill>& own) {
    return std::invoke(filter, own) && own->CheckCndts(battleStatus, this, timing);
  });
}
