// What a card skill does beyond the player's side: debuffs on monsters, the dungeon's rules, artifacts.

#include "battle/engine/engine_support.h"

using namespace EngineSupport;

namespace {

// A negative LifeTime or the eternal flag keeps a rule out of reach of these skills. A LifeTime of
// 0 still qualifies, unless the state is already End, so a rule in that state does not get a
// second OnEnd from here.
bool CanBeEndedBySkill(const Ref<ExtraComponent>& component) {
  return !component->isEternal && component->LifeTime >= 0 && component->GetState() != UpdateState::End;
}

// LifeTime drops to 0 before OnEnd runs, so NotifyComponents, which wants more than 0, passes the
// rule by for events raised meanwhile. The rule stays in its list: the caller must remove it.
void EndComponent(GameMaster& engine, const Ref<ExtraComponent>& component, const Ref<GameMessage>& m) {
  component->LifeTime = 0;
  m->Add(component->OnEnd(engine, component->ActTiming));
}

// The ended rules leave the dungeon at once: one left in the list would still count down, and a gas would still hurt.
bool ClearComponents(GameMaster& engine, const Ref<Skill>& skill, const Ref<GameMessage>& m) {
  // The text after the colon is the prefix to match: "ClearExtraComponentInDungeon:Gas" ends the
  // rules whose Type starts with "Gas". Without a colon there is no second piece and the magic is
  // refused.
  const auto pieces = Text::Split(skill->DungeonMagic, ':');
  if (pieces.Count() < 2) return false;
  const auto dungeon = engine.battleStatus->DungeonInfo;
  const auto cleared = dungeon->ExtraComponents.Where(
      [&](const auto& component) { return CanBeEndedBySkill(component) && component->Type.starts_with(pieces[1]); });
  for (const auto& component : cleared) EndComponent(engine, component, m);
  for (const auto& component : cleared) dungeon->ExtraComponents.Remove(component);
  // True even when no rule matched, unlike RemoveComponents, so the caller still attaches the stat
  // map.
  return true;
}

bool RemoveComponents(GameMaster& engine, const Ref<Skill>& skill, const Ref<GameMessage>& m) {
  const auto state = engine.battleStatus;
  const std::string typePrefix = skill->FindExtraParam(state, "RemoveSkillType").value_or(Value()).ToString();
  const auto listedIDs = skill->FindExtraParam(state, "RemoveSkillIDs");
  const List<int> skillIDs = listedIDs ? listedIDs->To<List<int>>() : List<int>();
  const auto matches = state->DungeonInfo->ExtraComponents.Where([&](const auto& component) {
    // A type prefix takes precedence: the listed skill ids count only when the prefix is empty.
    return CanBeEndedBySkill(component) &&
           (typePrefix.empty() ? skillIDs.Contains(component->SkillID) : component->Type.starts_with(typePrefix));
  });

  const bool silently = skill->ExtraParams.GetOr("BlockOnEndedSkill", false).To<bool>();
  for (const auto& component : matches) {
    // The flag must be on the rule before EndComponent, because OnEnd runs inside that call.
    if (silently) component->Params.Set("BlockOnEndedSkill", true);
    EndComponent(engine, component, m);
    state->DungeonInfo->ExtraComponents.Remove(component);
  }
  return !matches.Empty();
}

}  // namespace

bool GameMaster::ApplyMonDebuff(const Ref<Skill>& skill, const Ref<GameMessage>& m) {
  if (skill->MonMagic == "None") return false;
  const auto targets = GetMonTargets(skill);
  // Written before the empty test, so a skill that finds no target holds an empty list and not the
  // ids of an earlier use.
  skill->affectedMonsterIds = targets.Select(&MonsterInfo::ID);
  if (targets.Empty()) return false;

  bool applied = false;
  // The |= does not short-circuit: each target gets its OnSkill even after one has reported
  // success.
  for (const auto& target : targets) applied |= target->OnSkill(skill, *this, m);
  if (const auto caster = skill->getCaster(battleStatus)) battleStatus->User->GiveSkillInEffect(*caster, skill);
  return applied;
}

// Any word but "None" counts as an effect, which lets data make a skill that is only shown.
bool GameMaster::ApplyDungeonMagic(const Ref<Skill>& skill, const Ref<GameMessage>& m) {
  const std::string& magic = skill->DungeonMagic;
  if (magic == "None") return false;
  if (magic == "AddExtraComponentToDungeon") {
    m->Add(AddExtraComponent(skill, battleStatus->DungeonInfo->ExtraComponents));
  } else if (magic == "AddExtraComponentToStage") {
    // Without a current stage nothing is added, yet the magic still counts as applied.
    if (const auto stage = CurrentStage()) m->Add(AddExtraComponent(skill, stage->ExtraComponents));
  } else if (magic.starts_with("ClearExtraComponentInDungeon")) {
    if (!ClearComponents(*this, skill, m)) return false;
  } else if (magic == "RemoveExtraComponentInDungeon") {
    if (!RemoveComponents(*this, skill, m)) return false;
  }
  AttachStatMap(m, battleStatus->field);
  return true;
}

// Two WhenExist words decide what a repeated skill does. An empty one on the rule already listed
// lets the new rule stand beside it; otherwise the new rule's word says how the two merge.
Ref<GameMessage> GameMaster::AddExtraComponent(const Ref<Skill>& skill, List<Ref<ExtraComponent>>& targetECs) {
  const auto added = ExtraComponent::CreateExtraComponent(battleStatus, skill);
  const int index = targetECs.FindIndex([&](const auto& component) { return component->SkillID == added->SkillID; });
  if (index < 0 || targetECs[index]->WhenExist.empty()) {
    targetECs.Add(added);
    return added->OnStart(*this);
  }
  if (added->WhenExist == "AddLifeTime") {
    // A rule with 2 left that meets a new one of 3 goes on with 5; the new one is dropped without
    // an OnStart.
    targetECs[index]->LifeTime += added->LifeTime;
  } else if (added->WhenExist == "OverrideEC") {
    // The replacement takes over the old id in battle and the old place in the list, and its
    // OnStart is not called.
    added->IDInBattle = targetECs[index]->IDInBattle;
    targetECs[index] = added;
  }
  // Any other word leaves the listed rule as it was, and its update message is sent all the same.
  return targetECs.ItemAt(index)->GetUpdateMessage(*this);
}

Ref<GameMessage> GameMaster::AddArtifact(const Ref<MasterLabArtifact>& row) {
  const auto artifact = Artifact::FromRow(row);
  // The stage is noted and the artifact listed before OnStart, so its start already finds both in
  // place.
  artifact->AddedStage = battleStatus->DungeonInfo->currentStage;
  User()->Artifacts.Add(artifact);
  const auto message = NewMessage(MessageType::AddArtifact)->Set("AddedArtifactID", artifact->MasterID);
  message->Add(artifact->OnStart(*this));
  return message;
}
