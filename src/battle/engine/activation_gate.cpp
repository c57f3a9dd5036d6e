// Whether a card's skill may fire now: the rules that hold for every skill, then its own condition.

#include <unordered_map>

#include "battle/engine/engine_support.h"
#include "data/master/master_skill.h"

namespace {

// One word of a condition, and how it joins what stands to its left.
struct Term {
  std::string word;  // without its "!"s
  bool negated;
  char join;    // '&' or '|'
  int meaning;  // GameMaster::FindConditionWord's answer
};

// A row's timing and condition as the gate reads them. A row is fixed while battles read it, so each is split once for
// each thread; the texts it was split from are kept, and a row that reads otherwise now is split again.
struct Gate : Object {  // [no-reflect]
  Gate() : Object(OneThread{}) {}

  std::string timing;
  std::string condition;
  List<Term> terms;
  bool entering = false;   // the timing is about a card coming into play, which works in every zone
  bool onApplied = false;  // a silence of the hand does not hold it back
  bool always = false;     // the words that let a skill work away from the field
  bool inUsed = false;
  bool inDeck = false;
  bool sub = false;
};

void Split(Gate& gate, std::string_view condition) {
  char join = '|';
  const auto add = [&](std::string_view text, char joinedBy) {
    std::string word(text);
    std::erase(word, '!');
    gate.always |= text == "Always";
    gate.inUsed |= text == "InUsed";
    gate.inDeck |= text == "InDeck";
    gate.sub |= text.starts_with("Sub");
    const int meaning = GameMaster::FindConditionWord(word);
    gate.terms.Add({std::move(word), text.starts_with('!'), joinedBy, meaning});
  };
  for (size_t end; (end = condition.find_first_of("&|")) != condition.npos; condition.remove_prefix(end + 1)) {
    add(condition.substr(0, end), std::exchange(join, condition[end]));
  }
  add(condition, join);
}

// A word's test may fire skills and so ask for more gates: the caller holds the one it reads.
Ref<Gate> GateOf(const MasterSkill& skill) {
  // Rows of master data that are replaced leave their entries behind; a thread that has seen very many starts again.
  constexpr size_t kMostRows = 1 << 16;
  thread_local std::unordered_map<const MasterSkill*, Ref<Gate>> gates;
  if (gates.size() > kMostRows) gates.clear();
  Ref<Gate>& held = gates[&skill];
  if (held && held->condition == skill.ActivateCondition && held->timing == skill.ActivateTiming) return held;
  held = New<Gate>();
  Gate& gate = *held;
  gate.timing = skill.ActivateTiming;
  gate.condition = skill.ActivateCondition;
  for (const char* timing : {"OnApplied", "OnOtherCardApplied", "OnTrashToField", "OnOtherCardTrashToField"}) {
    gate.entering |= skill.ActivateTiming == timing;
  }
  gate.onApplied = skill.ActivateTiming == "OnApplied";
  Split(gate, skill.ActivateCondition);
  return held;
}

bool IsSilenced(const BattleSnapShot& state, const Gate& gate, int cardID) {
  if (state.User->HasBuff(BuffType::Silence)) return true;
  return !gate.onApplied && state.hand.Contains(cardID) && state.User->HasBuff(BuffType::HandSilence);
}

bool IsGroupUsedUp(const BattleSnapShot& state, const MasterSkill& skill) {
  const auto blocksForBattle = [&](const Ref<LimitSkillGroup>& group) {
    const auto isMember = [&](int id) { return group->SkillMIDs.Contains(id); };
    return group->Count < 1 && (isMember(skill.ID) || skill.SubSkillIDs.Any(isMember));
  };
  return state.LimitSkillGroups.Any(blocksForBattle) ||
         state.LimitSkillInTurnGroups.Any([&](const auto& group) { return group->IsLimited(skill.ID); });
}

// Away from the field a skill must say that it works there, unless its timing is about a card coming into play.
// A word says so as written: "!Always" does not.
bool WorksInZone(const BattleSnapShot& state, const Gate& gate, int cardID) {
  if (gate.entering || gate.always) return true;
  if (state.hand.Contains(cardID) && !gate.sub) return false;
  if (state.used.Contains(cardID) && !gate.inUsed) return false;
  return !state.deck.Contains(cardID) || gate.inDeck;
}

}  // namespace

bool GameMaster::CheckActivateCondition(std::string_view timing, const Ref<MasterSkill>& skill,
                                        const Ref<CardInfoInBattle>& fc, bool copied) {
  return skill->ActivateTiming == timing && CheckActivateCondition(skill, fc, copied);
}

bool GameMaster::CheckActivateCondition(const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc, bool copied) {
  const auto state = battleStatus;
  if (state->IsOver || !skill || skill->ID == 0 || fc->Destroyed) return false;
  const Ref<Gate> gate = GateOf(*skill);
  if (IsSilenced(*state, *gate, fc->ID)) return false;
  if (!skill->ReactivateInTurn && activatedSkills.Contains(Skill::MakeUID(skill->ID, fc->ID))) return false;
  if (IsGroupUsedUp(*state, *skill)) return false;
  if (skill->LeaderSkill && !IsLeaderCard(fc) && !(copied && fc->HasSkill("CopiedSkillToLeader"))) return false;
  if (!WorksInZone(*state, *gate, fc->ID)) return false;

  // Strictly left to right. Every word is tested even when the result is settled, because some draw or take ids.
  const List<Term>& terms = gate->terms;
  bool result = false;
  for (int i = 0; i < terms.Count(); ++i) {
    const Term& term = terms[i];
    const List<double> params = skill->GetCndt(state, fc, i).value_or(List<double>());
    const bool holds = CheckCondition(term.meaning, skill, fc, term.word, params, copied) != term.negated;
    result = term.join == '&' ? result && holds : result || holds;
  }
  return result;
}
