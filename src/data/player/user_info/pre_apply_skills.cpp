/*
 * Gathers the skills that act before a battle from three sources: runes, the player's collections
 * and the starting cards' own skills. Each source builds PreApplySkill objects and fills in their
 * targetCards, the list that ApplyPreApplySkills later works through. Card skills must first pass
 * CheckActiveCondition, which evaluates a small text expression. Targets are also chosen by text,
 * which GetTargetCards and GetTargetCardList turn into filters over the cards. No card's stats are
 * changed here.
 */
#include "battle/model/pre_apply_skill.h"
#include "data/player/player_support.h"

namespace {

using Cards = List<Ref<ICardInfo>>;

// A word's position in its list is the enum or tier number it is compared with, so Water, at index
// 1, means CardAttribute 1; reordering a list changes what its words select. A word found in none
// of the lists is taken as a job name, and one that names no job selects nothing.
Cards CardsOfTerm(const std::string& term, const Cards& cards) {
  static const List<std::string> kAttributes = {"Fire", "Water", "Earth"};
  static const List<std::string> kTiers = {"Tier0", "Tier1", "Tier2", "Tier3"};
  static const List<std::string> kClasses = {"Sword", "Magic", "Faith"};
  if (term == "All") return cards;
  const int attribute = kAttributes.IndexOf(term);
  const int tier = kTiers.IndexOf(term);
  const int category = kClasses.IndexOf(term);
  return cards.Where([&](const Ref<ICardInfo>& card) {
    if (attribute >= 0) return card->GetAtb() == CardAttribute{attribute};
    if (tier >= 0) return card->GetTier() == tier;
    if (category >= 0) return card->GetClass() == JobCategory{category};
    return EnumName(card->GetJob()) == term;
  });
}

Cards CardsOfMaster(const Cards& cards, int masterCardID) {
  return cards.Where([&](const Ref<ICardInfo>& card) { return card->GetMasterCardID() == masterCardID; });
}

// What a collected card of that job strengthens; empty for nothing.
std::string CollectionBuffOf(const std::string& job) {
  // Indexed by the number of the job category: category 1 yields IncreaseAtkRatio.
  static const List<std::string> kByCategory = {"IncreaseHthRatio", "IncreaseAtkRatio", "IncreaseRcvRatio"};
  return kByCategory.GetOr(static_cast<int>(CardInfo::GetJobCategory(job)));
}

// Everything in a condition that is not part of a word. Character i stands between the terms i and i + 1.
std::string OperatorsOf(std::string condition) {
  // A condition of A&!B|C leaves "&|". Words may hold only letters and digits, since any other
  // character would be counted as an operator and shift those after it. The unsigned parameter
  // matters because std::isalnum is undefined for negative values.
  std::erase_if(condition, [](unsigned char c) { return std::isalnum(c) || c == '!' || c == ' '; });
  return condition;
}

}  // namespace

// One id for which GetRuneInfo gives null makes the whole result null, through the check in the
// other overload.
Ref<MasterRuneCombination> UserInfo::GetRuneCombination(const List<std::string>& runeIDs) const {
  return GetRuneCombination(runeIDs.Select([&](const std::string& id) { return GetRuneInfo(id); }));
}

Ref<MasterRuneCombination> UserInfo::GetRuneCombination(const List<Ref<RuneInfo>>& runes) {
  // Has to come first, as the code below dereferences every rune.
  if (runes.Count() < 3 || runes.Contains(nullptr)) return nullptr;
  const List<int> ids = runes.Select(&RuneInfo::MasterID);
  // Only runes whose master row has a UseCount above 0 are limited: with a Count of 1, such a rune
  // placed twice rules out the combination.
  const auto isOverused = [&](const Ref<RuneInfo>& rune) {
    return rune->GetMasterRune()->UseCount > 0 && std::ranges::count(ids.Items(), rune->MasterID) > rune->Count;
  };
  if (runes.Any(isOverused)) return nullptr;

  const auto& table = Tables().MasterRuneCombination;
  // An exact match depends on the order in which the runes are placed and wins over a match by
  // type. The types are sorted before their lookup, so 2, 0, 1 is searched as 0, 1, 2, and the
  // table has to store them ascending.
  if (auto exact = FindRow(table, [&](auto& row) { return row.Enabled && row.Combination == ids; })) return exact;
  List<int> types = runes.Select([](const Ref<RuneInfo>& rune) { return rune->GetMasterRune()->Type; });
  types.Sort();
  return FindBy(table, &MasterRuneCombination::TypeCombination, types);  // Disabled rows match by type too.
}

// A combination's abilities replace those of the single runes unless it is marked Additional, in
// which case both count. An empty slot prevents any combination, but the remaining runes still
// give their own abilities.
List<Ref<PreApplySkill>> UserInfo::GetPreApplySkillFromRune(const List<Ref<RuneInfo>>& runes,
                                                            const Cards& cards) const {
  List<Ref<PreApplySkill>> skills;
  // The trailing arguments select the PreApplySkill constructor: a combination passes itself, a
  // rune its name and origin.
  const auto add = [&](const Ref<ExtraAbility>& ability, const auto&... source) {
    skills.Add(New<PreApplySkill>(ability, Level, source...));
    skills.Last()->targetCards = GetTargetCardList(ability->Target, cards);
  };

  const Ref<MasterRuneCombination> combination = GetRuneCombination(runes);
  if (combination && !combination->Ability.Empty()) {
    for (const auto& ability : combination->Ability) add(ability, combination);
    if (!combination->Additional) return skills;
  }
  for (const Ref<RuneInfo>& rune : runes) {
    if (!rune) continue;
    const Ref<MasterRune> row = rune->GetMasterRune();
    for (const auto& ability : row->Ability) add(ability, row->Name, ESkillFrom::Rune);
  }
  return skills;
}

// Buffs are summed by magic before they become skills, so the conversion to whole numbers happens
// once for the total. Ten buffs of 0.001 on a base of 150 would each give 0.15 and vanish, while
// their sum gives 1.5.
List<Ref<PreApplySkill>> UserInfo::GetPreApplySkillsFromCollection(const Cards& cards) const {
  const Ref<ConstValue> tunables = MasterTable::Const();
  Map<std::string, double> sums;
  for (const int id : GetHistory(CardCollection)) {
    const Ref<MasterCard> card = Tables().MasterCard[id];
    const std::string magic = card->Collectable ? CollectionBuffOf(card->Job) : "";
    if (!magic.empty()) sums.GetOrAdd(magic) += tunables->CardCollectionBuffValue;
  }
  // The index is the group's id and the value a multiplier: a 3 at index 7 adds three times the
  // buff of group 7.
  for (int i = 0; i < CardGroupCollection.Count(); ++i) {
    const Ref<MasterCardGroup> group = Tables().MasterCardGroup.GetOr(i);
    if (CardGroupCollection[i] <= 0 || !group || !group->Enabled) continue;
    sums.GetOrAdd(group->Magic) += tunables->CardGroupCollectionBuffValue * CardGroupCollection[i];
  }
  for (const int id : GetHistory(RuneCollection)) {
    const Ref<MasterRune> rune = Tables().MasterRune[id];
    if (!rune->Enabled || rune->CollectionBuff.empty()) continue;
    sums.GetOrAdd(rune->CollectionBuff) += tunables->RuneCollectionBuffValue;
  }
  // Makes the order of the skills independent of the order in which things were collected.
  sums.SortByKey();

  List<Ref<PreApplySkill>> skills;
  for (const auto& [magic, sum] : sums) {
    const auto ability = New<ExtraAbility>();
    ability->Target = "All";
    ability->Magic = magic;
    ability->Param1 = sum;
    skills.Add(New<PreApplySkill>(ability, Level, "", ESkillFrom::Collection));
    skills.Last()->targetCards = cards;
  }
  return skills;
}

List<Ref<PreApplySkill>> UserInfo::GetPreApplySkills(const Cards& startingCards) {
  List<Ref<PreApplySkill>> skills;
  for (const Ref<ICardInfo>& card : startingCards) {
    // A sub-skill id without a row arrives as null and is dropped by the first test.
    const auto addIfActive = [&](const Ref<MasterSkill>& row, int slot) {
      if (!row || row->ActivateTiming != "BeforeBattleStart" || !CheckActiveCondition(startingCards, card, row)) return;
      const auto skill = New<PreApplySkill>(row, card->GetSkillLevel(slot), card, card->GetBTSkillLevel(slot));
      skill->targetCards = GetTargetCards(startingCards, card, row);
      skill->startingCards = startingCards;
      skill->ActivateOrder = row->ActivateOrder;
      skills.Add(skill);
    };

    // A card's own skills come before all of its sub-skills, which share their parent's levels.
    const List<Ref<MasterSkill>> rows = card->MasterSkills();
    // Slots at level 0 are left out of both loops below, so an unlearned skill does not bring its
    // sub-skills into play either.
    List<int> learned;
    for (int slot = 0; slot < rows.Count(); ++slot) {
      if (card->GetSkillLevel(slot) > 0) learned.Add(slot);
    }
    for (const int slot : learned) addIfActive(rows[slot], slot);
    for (const int slot : learned) {
      for (const int id : rows[slot]->SubSkillIDs) addIfActive(Tables().MasterSkill.GetOr(id), slot);
    }
  }
  // Orders across all cards, not card by card; effects that overwrite a value depend on it.
  skills.SortBy(&PreApplySkill::ActivateOrder);
  return skills;
}

// Strictly left to right: '&' binds no tighter than '|'.
bool UserInfo::CheckActiveCondition(const Cards& startingCards, const Ref<ICardInfo>& caster,
                                    const Ref<MasterSkill>& skill) {
  if (!skill || skill->ID == 0) return false;
  // Turning '|' into '&' lets one split yield all the terms, while the operators are read from the
  // untouched text. A|!B&C becomes the terms A, !B, C with "|&" and is evaluated as (A or not B)
  // and C.
  const List<std::string> terms = Text::Split(Text::Replace(skill->ActivateCondition, "|", "&"), '&');
  const std::string operators = OperatorsOf(skill->ActivateCondition);
  const auto holds = [&](int i) {
    // The parameters are found by the term's position, so a term that needs none still takes up a
    // place in ConditionParams.
    const bool negated = terms[i].starts_with('!');
    const std::string word = negated ? Text::Replace(terms[i], "!", "") : terms[i];
    return CheckCondition(startingCards, caster, word, skill->ConditionParams.GetOr(i)) != negated;
  };

  bool result = holds(0);
  // There is no short circuit: holds(i) runs even when the result is already settled, so every
  // term needs valid parameters.
  for (int i = 1; i < terms.Count() && i <= std::ssize(operators); ++i) {
    if (operators[i - 1] == '&') result &= holds(i);
    if (operators[i - 1] == '|') result |= holds(i);
  }
  return result;
}

// A word not known here counts as met, and so fails when negated. The two CardExtra1 conditions
// read parameters[0], so their rows must supply it.
bool UserInfo::CheckCondition(const Cards& startingCards, const Ref<ICardInfo>& caster, const std::string& condition,
                              const List<double>& parameters) {
  const auto isStarting = [&](double masterCardID) {
    return startingCards.Any([&](const Ref<ICardInfo>& card) { return card->GetMasterCardID() == masterCardID; });
  };
  if (condition == "StartingCard") return isStarting(caster->GetMasterCardID());
  if (condition == "ExistCardsInBattle") return parameters.All(isStarting);
  if (condition == "CardExtra1GE") return caster->SnowManWeight() >= ToInt32(parameters[0]);
  if (condition == "CardExtra1LE") return caster->SnowManWeight() <= ToInt32(parameters[0]);
  return true;
}

// Each further term narrows the selection: "Fire,Sword" gives the fire cards that are also swords,
// and "Fire,Water" gives none, because a card has one attribute.
Cards UserInfo::GetTargetCardList(const std::string& target, const Cards& startingCards) {
  const List<std::string> terms = Text::Split(target, ',');
  Cards selected = CardsOfTerm(terms[0], startingCards);
  for (int i = 1; i < terms.Count(); ++i) selected = CardsOfTerm(terms[i], selected).Distinct();
  return selected;
}

// The special words are tried first; whatever is left goes to GetTargetCardList as a
// comma-separated list. The caster is recognised by GetID, not by object.
Cards UserInfo::GetTargetCards(const Cards& startingCards, const Ref<ICardInfo>& caster,
                               const Ref<MasterSkill>& skill) {
  const std::string& target = skill->CardTarget;
  if (target == "Me") return {caster};
  if (target == "SameClassNotMe") {
    return startingCards.Where([&](const Ref<ICardInfo>& card) {
      return card->GetID() != caster->GetID() && card->GetClass() == caster->GetClass();
    });
  }
  if (target == "InExtraParams") {
    Cards selected;
    for (const int id : skill->ExtraParams["TargetCardIDs"].To<List<int>>()) {
      selected.AddRange(CardsOfMaster(startingCards, id));
    }
    return selected;
  }
  if (target.starts_with("CardType")) {
    // Expects a colon with the type behind it, as pieces[1] is read without a check. NotMe in the
    // part before the colon leaves the caster out.
    const List<std::string> pieces = Text::Split(target, ':');
    const bool withoutCaster = Text::Contains(pieces[0], "NotMe");
    return startingCards.Where([&](const Ref<ICardInfo>& card) {
      if (withoutCaster && card->GetID() == caster->GetID()) return false;
      return Tables().MasterCard[card->GetMasterCardID()]->Type == pieces[1];
    });
  }
  return GetTargetCardList(target, startingCards);
}
