/*
 * Tallies which words of the rules a soak has met, family by family, and names those it has not.
 * The Note methods draw words from accepted actions, their messages and the state at a match's
 * end, and store them in seen_ as they are spelled. Unreached matches them to the vocabulary
 * later, and Report prints the result.
 */
#include "dev/soak/coverage.h"

#include "battle/model/battle_model.h"
#include "battle/rules/artifacts/artifact.h"
#include "battle/rules/artifacts/artifact_extensions.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_conditions.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace Soak {
namespace {

// As the rules match: a whole word, or else the first beginning that fits. -1 for none.
int IndexOfWord(const List<std::string>& words, std::string_view text) {
  // The exact search runs over the whole list first, so a pattern cannot hide a full word behind
  // it. With {"Stun*", "StunAll"}, "StunAll" gives 1 and "StunTwo" gives 0.
  const std::vector<std::string>& items = words.Items();
  auto found = std::ranges::find(items, text);
  if (found == items.end()) {
    found = std::ranges::find_if(items, [text](std::string_view word) {
      return word.ends_with('*') && text.starts_with(word.substr(0, word.size() - 1));
    });
  }
  return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

}  // namespace

void Coverage::Reach(Family family, std::string_view word) { seen_[static_cast<int>(family)].Set(word, true); }

// Counts a record under the name of its class, so the vocabulary of such a family has to list
// class names. An empty reference is skipped, which lets callers pass optional parts unchecked.
void Coverage::ReachClass(Family family, const RefBase& record) {
  if (record) Reach(family, ClassOf(*record.Owner()).name);
}

void Coverage::NoteAction(const UserAction& accepted, const List<Ref<GameMessage>>& messages) {
  Reach(Family::Verb, accepted.Action);
  for (const auto& message : messages) NoteMessage(*message);
}

// Walks a message with all that it carries. What is read from it depends on its type, as the
// parameters differ from type to type.
void Coverage::NoteMessage(const GameMessage& message) {
  Reach(Family::Message, EnumName(message.Type));
  if (message.Type == MessageType::CardSkill) {
    NoteCardSkill(*message.Get<Ref<Skill>>("Skill"));
  } else if (message.Type == MessageType::ExtraComponent) {
    Reach(Family::Component, message.Get<Ref<ExtraComponent>>("ExtraComponent")->Type);
  } else if (message.Type == MessageType::ShowToast) {
    Reach(Family::UserEvent, message.GetString("Message"));  // a made-up rule may announce its event
  } else if (message.Type == MessageType::MonsterSkill) {
    // For a monster's skill, Param1 is the key of its row in the master table, and the words come
    // from that row.
    const MasterMonsterSkill& row = *MasterTable::Instance().MasterMonsterSkill[message.Param1];
    Reach(Family::MonsterSkillType, row.Type);
    Reach(Family::MonsterEvent, row.Condition);
    Reach(Family::MonsterExtraCondition, row.ExtraCondition);
  }
  for (const auto& child : message.children.Items()) NoteMessage(*child);
  // Messages also travel as parameter values, not just as children. Values of other types are
  // passed over.
  for (const auto& [key, value] : message.Params.Items()) {
    if (const auto nested = value.RecordIf<GameMessage>()) NoteMessage(*nested);
  }
}

void Coverage::NoteCardSkill(const Skill& skill) {
  Reach(Family::CardMagic, skill.CardMagic);
  Reach(Family::UserMagic, skill.UserMagic);
  Reach(Family::MonsterMagic, skill.MonMagic);
  Reach(Family::DungeonMagic, skill.DungeonMagic);
  Reach(Family::Timing, skill.ActivateTiming);
  Reach(Family::Modifier, skill.Param2Mod);
  // A target word counts only when the skill affected something, so a skill that found no target
  // does not mark it as reached.
  if (!skill.affectedCardIds.Empty()) Reach(Family::CardTarget, skill.CardTarget);
  if (!skill.affectedMonsterIds.Empty()) Reach(Family::MonsterTarget, skill.MonTarget);
  for (const auto& step : skill.PreEffs) ReachClass(Family::CardEffect, step);
  for (const auto& step : skill.PostEffs) ReachClass(Family::CardEffect, step);

  // Of alternatives there is no telling which held.
  const std::string& condition = skill.GetMasterSkill()->ActivateCondition;
  // Stays at the end of the method, since it leaves early. "A&B" counts both A and B, as both must
  // have held, while "A|B" and "A&B|C" count nothing.
  if (Text::Contains(condition, "|")) return;
  for (const std::string& word : Text::Split(condition, '&')) Reach(Family::Condition, word);
}

void Coverage::NoteMonsterSkill(const MonsterSkill& skill) {
  ReachClass(Family::MonsterExtension, skill.Do);
  ReachClass(Family::MonsterEffect, skill.PreEff);
  ReachClass(Family::MonsterCondition, skill.Cndt);
  for (const auto& condition : skill.Cndts) ReachClass(Family::MonsterCondition, condition);
  // The class of a condition does not tell which event it waits for, so the event is noted as a
  // word of its own.
  if (const auto event = skill.Cndt.As<MSC_MonsterEvent>()) Reach(Family::MonsterEvent, EnumName(event->Event));
  if (const auto event = skill.Cndt.As<MSC_UserEvent>()) Reach(Family::UserEvent, event->Event);
}

// Reads what a match has left behind, so it belongs after the last move. A match that is not over
// adds no outcome, but its artifacts and fired monster skills still count.
void Coverage::NoteEnd(const std::string& mode, const Match& match) {
  if (match.IsOver()) Reach(Family::Outcome, mode + (match.IsWon() ? " won" : " lost"));
  for (const auto& engine : match.engines) {
    for (const auto& artifact : engine->User()->Artifacts) {
      ReachClass(Family::Artifact, artifact);
      for (const auto& extension : artifact->Extensions) {
        ReachClass(Family::ArtifactExtension, extension);
        // Some events find no monster left to hear them.
        const auto growing = extension.As<ChangeCardStat>();
        // A stack above zero shows that the event was heard, even if no message told of it.
        if (growing && growing->IncStack > 0) Reach(Family::UserEvent, growing->Timing);
      }
    }
    for (const auto& stage : engine->battleStatus->DungeonInfo->Stages) {
      for (const auto& monster : stage->Monsters) {
        for (const auto& fired : monster->MonsterSkillActivateHistory) NoteMonsterSkill(*fired);
      }
    }
  }
}

List<std::string> Coverage::Unreached(Family family) const {
  List<std::string> words = WordsOf(family).Distinct();
  List<int> reached;
  // A text that fits no word adds -1, which equals no word's index. With words {"A", "B*"} and
  // seen texts "B1" and "Z", reached holds 1 and -1, and "A" is returned.
  for (const auto& [text, seen] : seen_[static_cast<int>(family)].Items()) reached.Add(IndexOfWord(words, text));
  return words.Where([&](const std::string& word) { return !reached.Contains(words.IndexOf(word)); });
}

std::string Coverage::Report() const {
  std::string report;
  for (int index = 0; index < kFamilyCount; ++index) {
    const Family family{index};
    const List<std::string> missing = Unreached(family);
    // Distinct as in Unreached, or the subtraction would count repeated words as reached. Ten
    // distinct words with two missing print as 8 of 10.
    const int total = WordsOf(family).Distinct().Count();
    report += Format("{0}: {1} of {2}", TitleOf(family), total - missing.Count(), total);
    report += missing.Empty() ? "\n" : "; never reached: " + Text::Join(missing, ", ") + "\n";
  }
  return report;
}

}  // namespace Soak
