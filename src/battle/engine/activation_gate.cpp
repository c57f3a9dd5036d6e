// Whether a card's skill may fire now: the rules that hold for every skill, then its own condition.

#include "battle/engine/engine_support.h"
#include "data/master/master_skill.h"

namespace {

// One word of a condition, and how it joins what stands to its left.
struct Term {
  std::string_view word;  // as written, with any "!"
  char join;              // '&' or '|'
};

List<Term> SplitTerms(std::string_view condition) {
  List<Term> terms;
  char join = '|';
  for (size_t end; (end = condition.find_first_of("&|")) != condition.npos; condition.remove_prefix(end + 1)) {
    terms.Add({condition.substr(0, end), std::exchange(join, condition[end])});
  }
  terms.Add({condition, join});
  return terms;
}

bool IsSilenced(const BattleSnapShot& state, const MasterSkill& skill, int cardID) {
  if (state.User->HasBuff(BuffType::Silence)) return true;
  return skill.ActivateTiming != "OnApplied" && state.hand.Contains(cardID) &&
         state.User->HasBuff(BuffType::HandSilence);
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
bool WorksInZone(const BattleSnapShot& state, const MasterSkill& skill, int cardID, const List<Term>& terms) {
  for (const char* timing : {"OnApplied", "OnOtherCardApplied", "OnTrashToField", "OnOtherCardTrashToField"}) {
    if (skill.ActivateTiming == timing) return true;
  }
  const auto says = [&](std::string_view word) { return terms.Any([&](const Term& t) { return t.word == word; }); };
  if (says("Always")) return true;
  if (state.hand.Contains(cardID) && !terms.Any([](const Term& t) { return t.word.starts_with("Sub"); })) return false;
  if (state.used.Contains(cardID) && !says("InUsed")) return false;
  return !state.deck.Contains(cardID) || says("InDeck");
}

}  // namespace

bool GameMaster::CheckActivateCondition(std::string_view timing, const Ref<MasterSkill>& skill,
                                        const Ref<CardInfoInBattle>& fc, bool copied) {
  return skill->ActivateTiming == timing && CheckActivateCondition(skill, fc, copied);
}

bool GameMaster::CheckActivateCondition(const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc, bool copied) {
  const auto state = battleStatus;
  if (state->IsOver || !skill || skill->ID == 0 || fc->Destroyed) return false;
  if (IsSilenced(*state, *skill, fc->ID)) return false;
  if (!skill->ReactivateInTurn && activatedSkills.Contains(Skill::MakeUID(skill->ID, fc->ID))) return false;
  if (IsGroupUsedUp(*state, *skill)) return false;
  if (skill->LeaderSkill && !IsLeaderCard(fc) && !(copied && fc->HasSkill("CopiedSkillToLeader"))) return false;
  const List<Term> terms = SplitTerms(skill->ActivateCondition);
  if (!WorksInZone(*state, *skill, fc->ID, terms)) return false;

  // Strictly left to right. Every word is tested even when the result is settled, because some draw or take ids.
  bool result = false;
  for (int i = 0; i < terms.Count(); ++i) {
    std::string word(terms[i].word);
    const bool negated = word.starts_with('!');
    std::erase(word, '!');
    const List<double> params = skill->GetCndt(state, fc, i).value_or(List<double>());
    const bool holds = CheckCondition(skill, fc, word, params, copied) != negated;
    result = terms[i].join == '&' ? result && holds : result || holds;
  }
  return result;
}
