/*
 * Changes cards before a battle by looking up a skill's magic in a table of small functions.
 * ApplyPreApplySkills walks the skills in list order and hands each one's targets to
 * ApplyPreApplySkillToCards, which finds the function once and runs it on every target. The
 * functions write straight into the cards, so a later skill sees what an earlier one left, and the
 * order counts wherever one overwrites instead of adding.
 */
#include "battle/model/pre_apply_skill.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "data/player/player_support.h"

namespace {

// A skill's parameters, read once however many cards it is applied to.
struct Dose {
  double p1;
  double p2;
  // A reference, so a Dose must not outlive the skill it was made from.
  const IPreApplySkill& skill;
};

void AddAttack(ICardInfo& card, double ratio, double flat = 0) {
  card.SetATK(card.GetATK() + ToInt32(flat + ratio * card.BaseATK()));
}

void AddRecovery(ICardInfo& card, double ratio, double flat = 0) {
  card.SetRCV(card.GetRCV() + ToInt32(flat + ratio * card.BaseRCV()));
}

void AddHealth(ICardInfo& card, double ratio, double flat = 0) {
  card.SetHTH(card.GetHTH() + ToInt32(flat + ratio * card.BaseHTH()));
}

// Parameter 1 is the ratio and parameter 2 the flat amount: 0.1 and 5 on a base of 200 add 25.
template <auto... add>
void AddStats(ICardInfo& card, const Dose& dose) {
  (add(card, dose.p1, dose.p2), ...);
}

// Every target comes up to the healthiest starting card, so raising one never moves the mark for the next.
void MatchHighestHealth(ICardInfo& card, const Dose& dose) {
  const auto* skill = dynamic_cast<const PreApplySkill*>(&dose.skill);
  // std::ranges::max needs at least one element, so an empty list has to leave here.
  if (!skill || skill->startingCards.Empty()) return;
  card.SetHTH(std::ranges::max(skill->startingCards.Select(&ICardInfo::GetHTH).Items()));
}

// The cost effects hand SetCost a difference from the original cost: a wanted cost of 2 on an
// original 4 passes -2. CriticalDamage adds to the critical ratio while CriticalRatio replaces it.
// ScaleCharImg takes the natural logarithm and never goes below 1, so 10 gives about 2.3.
const Map<std::string, void (*)(ICardInfo&, const Dose&)> kEffects = {
    {"IncreaseAtk", AddStats<AddAttack>},
    {"IncreaseRcv", AddStats<AddRecovery>},
    {"IncreaseHth", AddStats<AddHealth>},
    {"IncreaseStatAtk", AddStats<AddAttack>},
    {"IncreaseStatRcv", AddStats<AddRecovery>},
    {"IncreaseStatHth", AddStats<AddHealth>},
    {"IncreaseStatAll", AddStats<AddAttack, AddRecovery, AddHealth>},
    {"IncreaseStatHthRcv", AddStats<AddRecovery, AddHealth>},
    {"IncreaseStatRcvAtk", AddStats<AddAttack, AddRecovery>},
    {"IncreaseStatAtkHth", AddStats<AddAttack, AddHealth>},
    {"IncreaseAtkRatio", [](auto& card, auto& dose) { AddAttack(card, dose.p1 + dose.p2); }},
    {"IncreaseRcvRatio", [](auto& card, auto& dose) { AddRecovery(card, dose.p1); }},
    {"IncreaseHthRatio", [](auto& card, auto& dose) { AddHealth(card, dose.p1); }},
    {"CriticalChance", [](auto& card, auto& dose) { card.SetCriticalChance(card.GetCriticalChance() + dose.p1); }},
    {"CriticalDamage", [](auto& card, auto& dose) { card.SetCriticalRatio(card.GetCriticalRatio() + dose.p1); }},
    {"CriticalRatio", [](auto& card, auto& dose) { card.SetCriticalRatio(dose.p1); }},
    {"Leech", [](auto& card, auto& dose) { card.SetBaseLeech(card.GetBaseLeech() + dose.p1); }},
    {"IncreaseCost", [](auto& card, auto& dose) { card.SetCost(ToInt32(dose.p1)); }},
    {"DecreaseCost", [](auto& card, auto& dose) { card.SetCost(-ToInt32(dose.p1)); }},
    {"SetCost", [](auto& card, auto& dose) { card.SetCost(ToInt32(dose.p1) - card.GetOriginalCost()); }},
    {"NeverHandCard", [](auto& card, auto&) { card.SetOkayToBeInHand(false); }},
    {"GiveSkill",
     [](auto& card, auto& dose) { card.GiveSkill({ToInt32(dose.p1), ToInt32(dose.p2), dose.skill.GetCost()}); }},
    {"Transform",
     [](auto& card, auto& dose) {
       card.SetMasterCardID(dose.skill.GetExtraParam("TransformCardID").template To<int>());
     }},
    {"ScaleCharImg", [](auto& card, auto& dose) { card.SetCharImgScale(std::max(1.0, std::log(dose.p1))); }},
    {"HthCompetive", MatchHighestHealth},
};

}  // namespace

void UserInfo::ClearCachedCardInfo() {
  for (const Ref<CardInfo>& card : allCards) card->Clear();
}

void UserInfo::ApplyPreApplySkills(const List<Ref<PreApplySkill>>& skills) {
  for (const Ref<PreApplySkill>& skill : skills) {
    if (!skill->UserSkill) ApplyPreApplySkillToCards(skill, skill->targetCards);
  }
}

void UserInfo::ApplyPreApplySkillToCards(const Ref<IPreApplySkill>& skill, const List<Ref<ICardInfo>>& cards) {
  // A magic without an entry leaves the cards untouched and raises no error.
  const auto effect = kEffects.GetOr(skill->GetMagic());
  if (!effect) return;
  const Dose dose{skill->GetParam1(), skill->GetParam2(), *skill};
  for (const Ref<ICardInfo>& card : cards) effect(*card, dose);
}

void UserInfo::ApplyPreApplySkillToCard(const Ref<IPreApplySkill>& skill, const Ref<ICardInfo>& card) {
  ApplyPreApplySkillToCards(skill, {card});
}

// Taken from the table itself, so a new entry there shows up here too.
List<std::string> CardVocabulary::PreBattleCardMagics() { return kEffects.Keys(); }
