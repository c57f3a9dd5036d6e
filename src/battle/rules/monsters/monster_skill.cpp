/*
 * Runs what monsters do in answer to battle events. An event enters through MonsterPattern, which
 * passes it to the basic skills and then to the current skill group; items on a monster pass it to
 * their own skills. Each skill tests its conditions, notes the firing in the monster's history,
 * and then plays its opening effects, does its work and plays its closing effects, all through one
 * SkillCast that collects the messages. Afterwards the pattern counts the event towards the
 * group's repeats and may draw the next group, which is announced as a further event.
 */
#include "battle/rules/monsters/monster_skill.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/rules/monsters/monster_conditions.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/skill_cast.h"
#include "core/client_util.h"
#include "core/util.h"
#include "data/master/master_table.h"

namespace {

constexpr float kToastSeconds = 0.5f;

void PlayAll(const Ref<MonsterEff>& first, const List<Ref<MonsterEff>>& others, const SkillCast& cast) {
  if (first) first->Play(cast);
  for (const auto& effect : others) effect->Play(cast);
}

}  // namespace

std::string MonsterSkillExtension::GetName(const std::string& name, const Ref<MonsterInfo>&) const {
  return ClientUtil::GetLocalStr(name);
}

std::string MonsterSkillExtension::GetDesc(const std::string& desc) const { return ClientUtil::GetLocalStr(desc); }

List<Ref<MonsterInfo>> MonsterSkillExtension::GetTargetMonsters(GameMaster& master, const Ref<MonsterInfo>& mi,
                                                                std::string_view target) {
  if (target == "None") return {};
  // Both plural words leave out treated monsters, while the caster at the end is returned whatever
  // its state.
  if (target == "All") return master.UntreatedMonsters();
  if (target == "AllOthers") {
    return master.UntreatedMonsters().Where([&](const Ref<MonsterInfo>& other) { return other->ID != mi->ID; });
  }
  return {mi};
}

Ref<MonsterSkill> MonsterSkill::Read(const Value& json) { return Util::ToObject<MonsterSkill>(json); }

bool MonsterSkill::TryFire(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType) {
  if (ActivateOnlyOnce && mi->MonsterSkillActivateHistory.Contains(this)) return false;
  if (!CheckCndts(master.battleStatus, mi, eventType)) return false;
  // Every firing is noted, and before any work is done, so a once-only skill cannot be set off
  // again by an event that its own work raises.
  mi->MonsterSkillActivateHistory.Add(this);
  return true;
}

void MonsterSkill::OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
                           const Ref<GameMessage>& context) {
  if (!TryFire(master, mi, eventType)) return;
  const GameMaster::DepthGuard guard(master);
  const SkillCast cast{master, mi, context};

  if (ShowToast && !Name.empty()) {
    cast.Append(GetToastGameMessage(master));
    cast.Emit(MessageType::WaitTime)->Set("Time", kToastSeconds);
  }
  PlayAll(PreEff, PreEffs, cast);
  if (Do) Do->Do(cast);
  for (const auto& extension : Dos) {
    // Asked again before each extension, since the work done so far may have changed the answer. A
    // failure ends the skill at once, and the closing effects are skipped too.
    if (!CheckCndts(master.battleStatus, mi, eventType)) return;
    extension->Do(cast);
  }
  PlayAll(PostEff, PostEffs, cast);
}

bool MonsterSkill::CheckCndts(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& mi,
                              const SkillEvent& eventType) const {
  const auto holds = [&](const Ref<MonsterSkillCondition>& cndt) { return cndt->Check(battleStatus, mi, eventType); };
  // A skill with neither a single condition nor a list of them fires on any event.
  return (!Cndt || holds(Cndt)) && Cndts.All(holds);
}

// Looks only at which event the conditions name, not at whether the skill could fire now.
bool MonsterSkill::HasMonsterEvent(MonsterEvent event) const {
  const auto waitsForIt = [event](const Ref<MonsterSkillCondition>& cndt) {
    const auto onEvent = cndt.As<MSC_MonsterEvent>();
    return onEvent && onEvent->Event == event;
  };
  return waitsForIt(Cndt) || Cndts.Any(waitsForIt);
}

std::string MonsterSkill::GetName() const { return GetName(nullptr); }

std::string MonsterSkill::GetName(const Ref<MonsterInfo>& mi) const {
  return Do ? Do->GetName(Name, mi) : ClientUtil::GetLocalStr(Name);
}

std::string MonsterSkill::GetDesc() const { return GetDesc(Desc); }

std::string MonsterSkill::GetDesc(const std::string& desc) const {
  return Do ? Do->GetDesc(desc) : ClientUtil::GetLocalStr(desc);
}

Ref<GameMessage> MonsterSkill::GetToastGameMessage(GameMaster& master) {
  return master.NewMessage(MessageType::MonsterSkillToast)->Set("MonsterSkill", this);
}

void MonsterItemSkill::OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, int monsterItemID,
                               const SkillEvent& eventType, const Ref<GameMessage>& context) {
  if (!TryFire(master, mi, eventType)) return;
  const GameMaster::DepthGuard guard(master);
  const SkillCast cast{master, mi, context, monsterItemID};

  PlayAll(PreEff, PreEffs, cast);
  if (Do) Do->Do(cast);
  // Unlike in MonsterSkill::OnEvent, the conditions are not asked again between extensions.
  for (const auto& extension : Dos) extension->Do(cast);
  PlayAll(PostEff, PostEffs, cast);
}

void MonsterItemInfo::OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
                              const Ref<GameMessage>& context) const {
  for (const auto& skill : Skills) {
    // The overload that takes the item's ID is not virtual, so it has to be chosen by type here;
    // the plain OnEvent would run the skill without that ID.
    if (const auto itemSkill = skill.As<MonsterItemSkill>()) {
      itemSkill->OnEvent(master, mi, ID, eventType, context);
    } else {
      skill->OnEvent(master, mi, eventType, context);
    }
  }
}

Ref<MasterMonsterItem> MonsterItemInfo::GetMasterData() const {
  return FindRow(MasterTable::Instance().MasterMonsterItem,
                 [&](const MasterMonsterItem& row) { return row.GUID == GUID; });
}

void MonsterSkillGroup::OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
                                const Ref<GameMessage>& context) const {
  for (const auto& skill : Skills) skill->OnEvent(master, mi, eventType, context);
}

Ref<MonsterPattern> MonsterPattern::Read(const Value& json) {
  const Ref<MonsterPattern> pattern = Util::ToObject<MonsterPattern>(json);
  pattern->CurSkillGroupRepeatedCnt = 0;
  return pattern;
}

void MonsterPattern::OnEvent(GameMaster& master, const Ref<MonsterInfo>& mi, const SkillEvent& eventType,
                             const Ref<GameMessage>& gm) {
  for (const auto& skill : BasicSkills) skill->OnEvent(master, mi, eventType, gm);

  // Looked up after the basic skills, so if they led to a change of group, the new group answers
  // this event.
  const Ref<MonsterSkillGroup> group = GetCurSkillGroup();
  if (!group) return;
  group->OnEvent(master, mi, eventType, gm);

  // Events other than the group's ChangeTiming run its skills but do not count as a repeat.
  if (!group->ChangeTiming.empty() && group->ChangeTiming != eventType.Name()) return;
  ++CurSkillGroupRepeatedCnt;
  // With a RepeatCnt of 2, the first counted event leaves the group in place and the second moves
  // on.
  if (group->RepeatCnt == -1 || CurSkillGroupRepeatedCnt < group->RepeatCnt) return;

  // The change is an event itself, so groups that count every event can chase each other without end.
  const GameMaster::DepthGuard guard(master);
  // Reset before the event below, which can lead back into this method and must find the new
  // group's count at 0.
  CurSkillGroupRepeatedCnt = 0;
  SetNextSkillGroup(master.battleStatus);
  // Raised even when the group had no successor and stays the same.
  master.OnMonsterEvent(mi, MonsterEvent::AfterMSGroupChanged, gm);
}

Ref<MonsterSkillGroup> MonsterPattern::FindGroup(int id) const {
  return SkillGroups.Find([id](const Ref<MonsterSkillGroup>& group) { return group->ID == id; });
}

Ref<MonsterSkillGroup> MonsterPattern::GetCurSkillGroup() const {
  return curSkillGroupID == -1 ? nullptr : FindGroup(curSkillGroupID);
}

List<Ref<MonsterSkill>> MonsterPattern::GetCurSkills() const {
  List<Ref<MonsterSkill>> skills = BasicSkills;
  if (const auto group = GetCurSkillGroup()) skills.AddRange(group->Skills);
  return skills;
}

// With IDs 7, 8 and 9 and chances 0.2 and 0.3 for the first two, a draw of 0.1 picks 7, 0.4 picks
// 8 and 0.7 picks 9.
void MonsterPattern::SetNextSkillGroup(const Ref<BattleSnapShot>& battleStatus) {
  const Ref<MonsterSkillGroup> group = GetCurSkillGroup();
  if (!group) return;

  // Always draws, even for a group with no successor: replays count on it.
  const double draw = battleStatus->RandomValue();
  const List<int>& ids = group->NextSkillGroupIDs;
  if (ids.Empty()) return;

  double reached = 0;
  for (int i = 0; i < ids.Count() - 1; ++i) {
    // The chance of an ID without a group is not added up, so that share falls to the last ID.
    if (!FindGroup(ids[i])) continue;
    reached += group->NextSkillGroupChances[i];
    if (draw < reached) {
      curSkillGroupID = ids[i];
      return;
    }
  }
  // The last ID takes whatever remains; its own chance is never read.
  curSkillGroupID = ids.Last();
}
