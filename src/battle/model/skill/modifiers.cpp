// The modifier words: each multiplies a skill's parameter by some quantity of the battle.

#include "battle/model/battle_model.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "data/master/master_card.h"

namespace {

using Card = CardInfoInBattle;

// What a modifier word works with. A card or monster that has left the battle counts as 0.
struct Scope {
  // The references are borrowed from GetParam's arguments, so a Scope must not outlive that call.
  const Skill& skill;
  const Ref<BattleSnapShot>& state;
  const std::string& word;
  // The parameter before its modifier, with the caster's raising skills already applied.
  double value;
  // In the same unit as the quantity it limits, and the largest double when the skill sets no cap.
  double cap;

  const BattleUser& User() const { return *state->User; }
  double Multiplier() const { return state->currentMultiplier(); }
  double LostHealth() const { return static_cast<double>(User().maxHP - User().currentHP); }
  // The casts come before the division so that the fraction survives: 30 of 40 gives 0.75.
  double HealthRatio() const { return static_cast<double>(User().currentHP) / static_cast<double>(User().maxHP); }

  // Limits from above only; a negative quantity passes through.
  double Capped(double quantity) const { return std::min(quantity, cap); }
  double Times(double quantity) const { return value * quantity; }
  double Floored(double quantity) const { return std::floor(value * quantity); }
  // The cap applies to the quantity, not to the product: value 0.5, quantity 15 and cap 9 give
  // floor(0.5 * 9) = 4.
  double FlooredCapped(double quantity) const { return Floored(Capped(quantity)); }

  // `stat` is a field of the card, a query that takes the battle, or a function of the card.
  template <class Stat>
  double Read(Card& card, Stat stat) const {
    // The forms are tried from the fewest arguments to the most. The last branch is for queries
    // that also want a list of IDs and hands them an empty one.
    if constexpr (std::is_invocable_v<Stat, Card&>) {
      return std::invoke(stat, card);
    } else if constexpr (std::is_invocable_v<Stat, Card&, const Ref<BattleSnapShot>&>) {
      return std::invoke(stat, card, state);
    } else {
      return std::invoke(stat, card, state, List<int>());
    }
  }
  template <class Stat>
  double OfCard(int cardID, Stat stat) const {
    const auto card = state->GetBCB(cardID);
    // Every card lookup of the modifiers that can miss ends here or in a similar test, so an ID
    // without a card adds 0 instead of failing.
    return card ? Read(*card, stat) : 0;
  }
  template <class Stat>
  double OfOwner(Stat stat) const {
    return OfCard(skill.OwnerCardID, stat);
  }
  template <class Stat>
  double OfCaster(Stat stat) const {
    return OfCard(skill.CasterCardID, stat);
  }
  // With a test for `stat` this counts cards.
  template <class Stat>
  double Sum(const List<int>& zone, Stat stat) const {
    // A test yields true or false, which Read turns into 1 or 0.
    return zone.Sum([&](int cardID) { return OfCard(cardID, stat); });
  }

  // The caster may have transformed since it cast the skill.
  int CasterMasterID() const {
    // Once the caster is gone, the master ID stored in the skill stands in for its current one.
    const auto caster = skill.getCaster(state);
    return caster ? caster->MasterCardID : skill.CasterCardMasterID;
  }

  bool Mentions(std::string_view part) const { return Text::Contains(word, part); }
  bool HasArgument() const { return Mentions(":"); }
  // Needs a colon in the word, or there is no second piece to take; HasArgument tells.
  // "CARD_COUNT_HAND_JOB:Knight" gives "Knight".
  std::string Argument() const { return Text::Split(word, ':')[1]; }
};

using Modifier = double (*)(const Scope&);

bool IsClone(const Card& card) { return card.ClonedBy > 0; }

double ClonesInBattle(const Scope& s) {
  // Goes through all the user's cards, whichever zone they are in, unlike the deck and used
  // variants, which sum a single zone.
  return s.User().cardinfos.Count([](const Ref<Card>& card) { return IsClone(*card); });
}

double CopiesOfCaster(const Scope& s) {
  // Compares with the master ID stored in the skill, so a later transformation of the caster does
  // not change which cards count.
  return s.User().cardinfos.Count(
      [&](const Ref<Card>& card) { return card->MasterCardID == s.skill.CasterCardMasterID; });
}

double EnemyCount(const Scope& s) {
  const auto stage = s.state->DungeonInfo->GetCurrentStage();
  return stage ? stage->GetLivingMonsterCnt() : 0;
}

double TimesHealthOfLastKills(const Scope& s) {
  const List<int> killed = s.state->GetLastKillMonIds(s.skill.OwnerCardID, false);
  // Without a kill the parameter stays as it is instead of dropping to 0. With kills of 300 and
  // 200 original health, a parameter of 0.1 gives 50.
  if (killed.Empty()) return s.value;
  return s.Times(static_cast<double>(killed.Sum([&](int monsterID) {
    const auto monster = s.state->DungeonInfo->GetMonsterInfo(monsterID);
    return monster ? monster->originalHealth : 0;
  })));
}

double HandAndMythAttack(const Scope& s) {
  const double hand = s.Sum(s.state->hand, &Card::GetAtk);
  // The myth is a single card ID outside the hand list, so it is added separately and gives 0 when
  // there is no such card.
  return hand + s.OfCard(s.state->myth, &Card::GetAtk);
}

double Overheal(const Scope& s) {
  // Only healing beyond the lost health counts: recovery 120 at multiplier 1.5 is 180, and with
  // 100 health lost 80 remain. The lower bound of 0 keeps a heal that does not fill up from
  // turning negative.
  return std::max(std::floor(s.OfOwner(&Card::GetRcv) * s.Multiplier()) - s.LostHealth(), 0.0);
}

// These hold steady enough to be shown in a description.
const Map<std::string, Modifier>& DescribableWords() {
  // FindModifier looks here first in battle and for descriptions alike, so a word added here
  // changes the rate a text shows.
  static const Map<std::string, Modifier> kWords = {
      {"COMBO_POINT", [](const Scope& s) { return s.Times(s.Capped(s.Multiplier())); }},
      {"COMBO_POINT_EXCEPT_MYSKILL",
       [](const Scope& s) {
         // The master ID is the caster's current one, while the same-skill variant below goes by
         // the ID of the skill.
         return s.Times(s.Capped(s.state->GetMultiplierExceptSomething("CasterMasterID", s.CasterMasterID())));
       }},
      {"COMBO_POINT_EXCEPT_SAME_SKILL",
       [](const Scope& s) {
         return s.Times(s.Capped(s.state->GetMultiplierExceptSomething("SkillID", s.skill.masterSkillID)));
       }},
      {"REMAINING_HP_RATIO", [](const Scope& s) { return s.Times(s.Capped(s.HealthRatio())); }},
      {"REMAINING_HP_RATIO_INV", [](const Scope& s) { return s.Times(s.Capped(1 - s.HealthRatio())); }},
      {"COMBO_POINT*Extra1",
       [](const Scope& s) { return s.Times(std::floor(s.Capped(s.Multiplier()) * s.OfOwner(&Card::Extra1))); }},
  };
  return kWords;
}

// Only some of these heed the cap.
const Map<std::string, Modifier>& BattleWords() {
  // The helper chosen sets the rounding: Floored and FlooredCapped give whole numbers, Times keeps
  // fractions. Flooring comes last, after the battle multiplier: attack 101 * 1.1 * parameter 1.5
  // = 166.65 gives 166. A description never reaches this table by asking for a rate; it must
  // evaluate with the flag off.
  static const Map<std::string, Modifier> kWords = {
      {"CARD_ORIGIN_RECOVER", [](const Scope& s) { return s.Floored(s.OfOwner(&Card::RcvOrigin)); }},
      {"CARD_ORIGIN_ATTACK", [](const Scope& s) { return s.Floored(s.OfOwner(&Card::GetAtkWithoutTempMagic)); }},
      {"CASTER_CARD_ORIGIN_ATTACK",
       [](const Scope& s) { return s.Floored(s.OfCaster(&Card::GetAtkWithoutTempMagic)); }},
      {"CARD_BASE_ATTACK", [](const Scope& s) { return s.Floored(s.OfOwner(&Card::AtkOrigin)); }},
      {"CARD_RECOVER", [](const Scope& s) { return s.Floored(s.OfOwner(&Card::GetRcv) * s.Multiplier()); }},
      {"CARD_ATTACK", [](const Scope& s) { return s.Floored(s.OfOwner(&Card::GetAtk) * s.Multiplier()); }},
      {"CASTER_CARD_ATTACK", [](const Scope& s) { return s.Floored(s.OfCaster(&Card::GetAtk) * s.Multiplier()); }},
      {"ENEMY_COUNT", [](const Scope& s) { return s.Floored(EnemyCount(s)); }},
      {"ALL_CARDS_ATTACK_COUNT", [](const Scope& s) { return s.Floored(s.Sum(s.state->field, &Card::GetAtkCnt)); }},
      {"TOTAL_SAME_CARD_COUNT", [](const Scope& s) { return s.Floored(CopiesOfCaster(s)); }},
      {"TOTAL_CARD_COUNT", [](const Scope& s) { return s.Floored(s.state->GetAllCardIDList().Count()); }},
      {"CLONED_CARD_COUNT", [](const Scope& s) { return s.Floored(ClonesInBattle(s)); }},
      {"CLONED_CARD_COUNT_IN_DECK", [](const Scope& s) { return s.Floored(s.Sum(s.state->deck, IsClone)); }},
      {"CLONED_CARD_COUNT_IN_USED", [](const Scope& s) { return s.Floored(s.Sum(s.state->used, IsClone)); }},
      {"SWAP_CHANCE_COUNT", [](const Scope& s) { return s.Floored(s.User().CurrentSwapChance); }},
      {"INIT_HEALTH", [](const Scope& s) { return s.Floored(s.User().initHP); }},
      {"MAX_HEALTH", [](const Scope& s) { return s.Floored(s.User().maxHP); }},
      {"CURRENT_HEALTH", [](const Scope& s) { return s.FlooredCapped(s.User().currentHP); }},
      {"LOST_HEALTH", [](const Scope& s) { return s.FlooredCapped(s.LostHealth()); }},
      {"USER_SHIELD", [](const Scope& s) { return s.FlooredCapped(s.User().GetShieldValue()); }},
      {"HAND_COUNT", [](const Scope& s) { return s.FlooredCapped(s.state->hand.Count()); }},  // empty slots too
      {"DECK_COUNT", [](const Scope& s) { return s.FlooredCapped(s.state->deck.Count()); }},
      {"USED_COUNT", [](const Scope& s) { return s.FlooredCapped(s.state->used.Count()); }},
      {"KILL_MON_COUNT_IN_TURN",
       [](const Scope& s) { return s.Times(s.state->GetKillMonIdsInTurn(s.skill.CasterCardID).Count()); }},
      {"LAST_KILL_MON_COUNT",
       [](const Scope& s) { return s.Times(s.state->GetLastKillMonIds(s.skill.CasterCardID, false).Count()); }},
      {"LAST_KILL_MON_MAX_HP", TimesHealthOfLastKills},
      {"CARD_CRITICAL_CHANCE",
       [](const Scope& s) { return s.Times(s.OfOwner([&](Card& card) { return card.GetCriticalChance(s.state); })); }},
      {"SKILL_EXTRA_VALUE", [](const Scope& s) { return s.Times(s.OfOwner(&Card::SkillExtraValue)); }},
      {"Weight", [](const Scope& s) { return s.Times(s.Capped(s.OfOwner(&Card::Extra1))); }},
      {"HAND_CARDS_ATK", [](const Scope& s) { return s.Times(s.Sum(s.state->hand, &Card::GetAtk)); }},
      {"MYTH_HAND_CARDS_ATK", [](const Scope& s) { return s.Times(HandAndMythAttack(s)); }},
      {"CARD_OVER_RECOVER", [](const Scope& s) { return s.Times(Overheal(s)); }},
      {"CUTTED_HEALTH", [](const Scope& s) { return RoundHalfAway(s.Times(s.User().cuttedHP)); }},
  };
  return kWords;
}

// What a word's argument can name of a card.
using Trait = std::string (*)(const Scope&, const Card&);

std::string JobName(const Scope&, const Card& card) { return EnumName(card.GetJob()); }
std::string CategoryName(const Scope&, const Card& card) { return EnumName(card.GetJobCategory()); }
// The ID is compared as text, so the argument must be spelled as to_string prints it, without
// leading zeros.
std::string MasterIDText(const Scope&, const Card& card) { return std::to_string(card.GetMasterCard()->ID); }
std::string ElementName(const Scope& s, const Card& card) { return EnumName(card.GetAtb(s.state)); }
std::string TypeName(const Scope&, const Card& card) { return card.GetMasterCard()->Type; }

double CountWithTrait(const Scope& s, const List<int>& zone, Trait trait) {
  // Taken once, before the loop. The comparison is exact, including upper and lower case.
  const std::string wanted = s.Argument();
  return s.Sum(zone, [&](const Card& card) { return trait(s, card) == wanted; });
}

// "CARD_COUNT_HAND_FIELD_JOB_NotMe:Knight": any zones, one trait and optionally whom to leave out.
double CardCount(const Scope& s) {
  // Zone and trait names are looked for anywhere in the word, not at fixed positions. A new name
  // must therefore not occur inside words that already exist.
  static constexpr std::pair<std::string_view, List<int> BattleSnapShot::*> kZones[] = {
      {"HAND", &BattleSnapShot::hand},
      {"DECK", &BattleSnapShot::deck},
      {"FIELD", &BattleSnapShot::field},
      {"USED", &BattleSnapShot::used},
  };
  static constexpr std::pair<std::string_view, Trait> kTraits[] = {
      {"JOB", JobName},     {"CLASS", CategoryName}, {"MASTER_CARD_ID", MasterIDText},
      {"ATB", ElementName}, {"TYPE", TypeName},
  };
  // The first entry that occurs in the word wins, so the order of the table matters if two could
  // match.
  const auto trait = std::ranges::find_if(kTraits, [&](const auto& entry) { return s.Mentions(entry.first); });
  if (trait == std::end(kTraits)) return 0;

  List<int> cardIDs;
  for (const auto& [name, zone] : kZones) {
    // Each zone named adds its cards, so the zones can be combined freely; a word naming none
    // counts 0.
    if (s.Mentions(name)) cardIDs.AddRange((*s.state).*zone);
  }
  if (s.Mentions("NotMe")) {
    // Leaves out just the caster. This test comes first, so a word holding both endings would drop
    // the one card and not its copies.
    cardIDs.Remove(s.skill.CasterCardID);
  } else if (s.Mentions("NotSameCard")) {
    // Uses the master ID the caster has now, so after a transformation the copies of its new form
    // are left out.
    const int ownMasterID = s.CasterMasterID();
    cardIDs.RemoveAll([&](int cardID) {
      const auto card = s.state->GetBCB(cardID);
      // IDs without a card stay in the list; they add 0 in the count below.
      return card && card->MasterCardID == ownMasterID;
    });
  }
  // With two knights in hand and the caster, also a knight, on the field, the example word above
  // counts 2, and a parameter of 0.1 becomes 0.2.
  return CountWithTrait(s, cardIDs, trait->second);
}

double AttacksOfType(const Scope& s) {
  // Adds up attacks, not cards: two matching cards with 2 and 1 attacks give 3.
  return s.Sum(s.state->field,
               [&](Card& card) { return TypeName(s, card) == s.Argument() ? card.GetAtkCnt(s.state) : 0; });
}

// Only a member's own name counts: a number or a padded name names no debuff here.
std::optional<DebuffType> DebuffNamed(const std::string& name) {
  for (const DebuffType debuff : EnumValues<DebuffType>()) {
    if (EnumName(debuff) == name) return debuff;
  }
  return std::nullopt;
}

double DebuffedMonsterCount(const Scope& s) {
  const auto stage = s.state->DungeonInfo->GetCurrentStage();
  // An unknown debuff name ends up as 0, the same as having no current stage.
  const auto debuff = stage ? DebuffNamed(s.Argument()) : std::nullopt;
  if (!debuff) return 0;
  // Each living monster counts once, however much of the debuff it has.
  return stage->Monsters.Count(
      [&](const Ref<MonsterInfo>& monster) { return monster->IsLiving() && monster->HasDebuff(*debuff) > 0; });
}

double DungeonRuleCount(const Scope& s) {
  const std::string typePrefix = s.HasArgument() ? s.Argument() : "";
  // The argument only has to be the beginning of the type, so one word can cover a family of
  // rules; those with no life time left are skipped.
  return s.state->DungeonInfo->ExtraComponents.Count(
      [&](const Ref<ExtraComponent>& rule) { return rule->LifeTime > 0 && rule->Type.starts_with(typePrefix); });
}

double CasterSkillCount(const Scope& s) {
  // Also keeps Argument from being called on a word without a colon.
  if (!s.HasArgument()) return 0;
  const std::string magic = s.Argument();
  return s.OfCaster([&](const Card& caster) {
    // Compares the whole magic name and counts every skill of the caster that has it, this one
    // included if it fits.
    return caster.skills->Count([&](const Ref<Skill>& skill) { return skill->CardMagic == magic; });
  });
}

double LeaderCount(const Scope& s, const Map<std::string, int>& byCardType) {
  // The cap limits the count before the parameter multiplies it: 7 cards with cap 5 and parameter
  // 0.2 give 1.
  return s.HasArgument() ? s.Capped(byCardType.GetOr(s.Argument())) : 0;
}

// `id` selects the field that must equal the argument: the master ID for one word, the clone
// source for the other. What is summed is the matching cards' AtkOrigin, not GetAtk.
double FieldAttackWhere(const Scope& s, int Card::* id) {
  const int wanted = Text::ParseInt(s.Argument());
  return s.Sum(s.state->field, [&](const Card& card) { return card.*id == wanted ? card.AtkOrigin : 0; });
}

// Words with an argument after a colon. The first prefix that fits decides.
constexpr std::pair<std::string_view, Modifier> kPrefixWords[] = {
    {"TARGET_TYPE_CARDS_ATTACK_COUNT", [](const Scope& s) { return s.Floored(AttacksOfType(s)); }},
    {"CARD_COUNT", [](const Scope& s) { return s.Times(CardCount(s)); }},
    {"DEBUFFED_MONSTER_COUNT", [](const Scope& s) { return s.Times(DebuffedMonsterCount(s)); }},
    {"EXTRACOMPONENT_IN_DUNGEON_COUNT", [](const Scope& s) { return s.Times(DungeonRuleCount(s)); }},
    {"CASTER_SKILL_COUNT", [](const Scope& s) { return s.Times(CasterSkillCount(s)); }},
    {"LEADER_CARDTYPE_PASSEDTURN_COUNT",
     [](const Scope& s) { return s.Times(LeaderCount(s, s.state->leaderCardTypeInPassedTurnCount)); }},
    {"LEADER_CARDTYPE_INGAME_COUNT",
     [](const Scope& s) { return s.Times(LeaderCount(s, s.state->leaderCardTypeInGameCount)); }},
    {"AtkFromFieldCardMID", [](const Scope& s) { return s.Times(FieldAttackWhere(s, &Card::MasterCardID)); }},
    {"HAND_CARD_COUNT_JOB_CAT", [](const Scope& s) { return s.Times(CountWithTrait(s, s.state->hand, CategoryName)); }},
    {"HAND_CARD_COUNT_JOB", [](const Scope& s) { return s.Times(CountWithTrait(s, s.state->hand, JobName)); }},
    {"FIELD_CARD_COUNT_TYPE", [](const Scope& s) { return s.Times(CountWithTrait(s, s.state->field, TypeName)); }},
    {"AtkFromFieldCardClonedBy", [](const Scope& s) { return s.Times(FieldAttackWhere(s, &Card::ClonedBy)); }},
};

// A null result means that the parameter is to be used unchanged.
Modifier FindModifier(std::string_view word, bool forDesc) {
  if (word.empty() || word == "None") return nullptr;  // most skills
  if (const Modifier modifier = DescribableWords().GetOr(word)) return modifier;
  // Stopping here is what makes a description show the bare rate for words whose quantity exists
  // only in battle.
  if (forDesc) return nullptr;
  if (const Modifier modifier = BattleWords().GetOr(word)) return modifier;
  // Scanned in order, so a longer prefix must stand before a shorter one it begins with:
  // HAND_CARD_COUNT_JOB_CAT has to precede HAND_CARD_COUNT_JOB, or categories would be compared as
  // jobs.
  for (const auto& [prefix, modifier] : kPrefixWords) {
    if (word.starts_with(prefix)) return modifier;
  }
  return nullptr;
}

}  // namespace

double Skill::GetParam(const Ref<BattleSnapShot>& battleStatus, double param, const std::string& mod, double maxCP,
                       bool forDesc) const {
  const Modifier modifier = FindModifier(mod, forDesc);
  // A word found in no table has no effect and raises no error.
  if (!modifier) return param;
  double cap = std::numeric_limits<double>::max();
  // A maxCP of 0 means no cap. For stat words it is brought to the battle's scale: 1000 at a ratio
  // of 10 limits the quantity to 100.
  if (maxCP != 0) cap = IsComfortRatioMaxCP(mod) ? maxCP / battleStatus->ComfortRatio : maxCP;
  // The values fill Scope by position, so they must keep the order of its fields.
  return modifier({*this, battleStatus, mod, param, cap});
}

bool Skill::IsComfortRatioMaxCP(std::string_view mod) {
  static constexpr std::string_view kStatWords[] = {
      "CARD_ORIGIN_RECOVER", "CARD_ORIGIN_ATTACK", "LAST_KILL_MON_MAX_HP", "CARD_RECOVER",
      "CARD_OVER_RECOVER",   "CURRENT_HEALTH",     "LOST_HEALTH",          "USER_SHIELD",
      "INIT_HEALTH",         "CARD_ATTACK",        "CUTTED_HEALTH",        "MAX_HEALTH",
  };
  // CapTexts asks this as well, so one list governs both the cap applied and the cap printed. Only
  // whole words match.
  return std::ranges::find(kStatWords, mod) != std::end(kStatWords);
}

List<std::string> CardVocabulary::Modifiers() {
  List<std::string> words = DescribableWords().Keys();
  words.AddRange(BattleWords().Keys());
  // The star marks words that continue after the prefix; the exact words above are listed as they
  // are.
  for (const auto& [prefix, modifier] : kPrefixWords) words.Add(Format("{0}*", prefix));
  return words;
}
