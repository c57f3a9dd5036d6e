// The words of a card skill's ActivateCondition.

#include "battle/engine/engine_support.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "core/enum_util.h"
#include "core/math_util.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"

using namespace EngineSupport;

namespace {

using Cards = List<Ref<CardInfoInBattle>>;

// One word being tested for one card, and the views of the battle that the words share.
struct Query {
  // Several members refer to what the caller of CheckCondition holds, and word is only a view of
  // its text, so a Query must not be kept beyond the test it was built for.
  GameMaster& engine;
  Ref<BattleSnapShot> state;
  const Ref<MasterSkill>& skill;
  const Ref<CardInfoInBattle>& card;
  std::string_view word;
  const List<double>& params;
  // Matters to TargetCardIDs alone, which passes it to both level lookups and to the skill it
  // builds.
  bool copied;

  // Number and Whole take the first parameter without looking at the count, so a word that uses
  // either of them needs at least one parameter.
  double Number() const { return params[0]; }
  int Whole() const { return ToInt32(params[0]); }
  // The count found in the battle is what gets tested, and the first parameter is the bound it is
  // tested against.
  bool Compare(std::string_view code, int64_t count) const { return Util::CheckInequality(code, count, Whole()); }

  // A word may read "Name_Code:Argument".
  List<std::string> Pieces() const { return Text::Split(word, ':'); }
  // The text after the first colon, up to a second one if there is any: "Magic:Heal" gives "Heal".
  // The word must have a colon.
  std::string Argument() const { return Pieces()[1]; }
  // The part after the colon is cut off first, so an underscore in the argument never shifts the
  // parts of the name.
  List<std::string> NameParts() const { return Text::Split(Pieces()[0], '_'); }
  // False for a word without a code.
  bool CompareByCode(int64_t count) const {
    // Only the second part is taken as the code. Anything after a second underscore is ignored
    // here, whereas CompareByRest would make it part of the code.
    const auto parts = NameParts();
    return parts.Count() > 1 && Compare(parts[1], count);
  }
  // The code is all that follows the first "_" of `text`: a second "_" makes it no code, and the word fails.
  bool CompareByRest(std::string_view text, int64_t count) const {
    // The npos test has to come first: npos + 1 wraps round to 0, and the whole text would then be
    // taken as the code.
    const size_t underscore = text.find('_');
    return underscore != text.npos && Compare(text.substr(underscore + 1), count);
  }

  Cards In(const List<int>& zone) const { return CardsOf(engine, zone); }
  Cards Field() const { return In(state->field); }
  Cards Hand() const { return In(state->hand); }
  Cards FieldAndHand() const { return In(engine.FieldAndHand()); }
  // Negative when the card is not on the field; the callers test the sign to tell the two cases
  // apart.
  int FieldSlot() const { return state->field.IndexOf(card->ID); }
  // Looks for the EMPTY_ID that marks an empty slot, not at the number of entries in the list.
  bool FieldIsFull() const { return !state->field.Contains(EMPTY_ID); }
  Ref<CardInfoInBattle> Leader() const { return engine.GetBCB(engine.currentLeaderCardID); }
  // Rounded up to a whole number of points. With a parameter of 0.5 and a maximum of 101 the share
  // is 51, so at 51 HP "UserHPRatioGreater" fails and "UserHPRatioGreaterEq" holds, while at 50 HP
  // "UserHPRatioLess" holds.
  double HPShare() const { return std::ceil(Number() * state->User->maxHP); }
  double HP() const { return static_cast<double>(state->User->currentHP); }
  int MonsterCount() const { return engine.UntreatedMonsters().Count(); }

  // Builds the skill, which takes an id, and picks its targets, which may draw.
  List<int> TargetCardIDs() const {
    // Each call builds another skill and picks again, so a word should call this once, keep the
    // list, and do so only when it really needs the targets.
    const int level = card->GetSkillLevel(skill->ID, copied);
    const int btLevel = card->GetBTSkillLevel(skill->ID, copied);
    return engine.GetTargetCards(state, New<Skill>(state, skill, card, level, copied, btLevel));
  }

  // Without a current stage the dungeon's rules stand alone. "OnBlueMoon" and
  // "ExistExtraComponent" look at both sets, while "ExistFullMoon" and "RedMoonDay" look at the
  // dungeon's only.
  List<Ref<ExtraComponent>> DungeonAndStageRules() const {
    const auto stage = engine.CurrentStage();
    return stage ? Concat(state->DungeonInfo->ExtraComponents, stage->ExtraComponents)
                 : state->DungeonInfo->ExtraComponents;
  }
};

using Q = const Query&;

// The test is a plain function pointer, so an entry can be a named function or a lambda that
// captures nothing. That also lets the tables be constexpr.
struct Word {
  std::string_view text;
  bool (*holds)(Q);
};

// ---- Cards ----

bool HasCombination(Q q, CardCombinationType type) {
  // Reads the stored list and works nothing out. After a change to the field the answer stays the
  // old one until the list is rebuilt, as UpdateCombination does.
  return q.state->combos.Any([type](const auto& combo) { return combo->Type == type; });
}

// "Other" is decided by master card, not by card id: a second copy of the tested card does not
// count, even though it has the same type.
bool IsOtherCardOfType(Q q, const Ref<CardInfoInBattle>& other, const std::string& type) {
  return other->MasterCardID != q.card->MasterCardID && other->GetMasterCard()->Type == type;
}

bool HasOtherOfOwnType(Q q, const Cards& cards) {
  return cards.Any([&](const auto& other) { return IsOtherCardOfType(q, other, q.card->GetMasterCard()->Type); });
}

// One match is enough here, and the parameters are master card ids, not the ids that the zones
// hold.
bool HasAnyListedCard(Q q, const Cards& cards) {
  return cards.Any([&](const auto& other) { return q.params.Contains(other->MasterCardID); });
}

// A master card that is listed twice must be there twice.
bool HasAllListedCards(Q q, const Cards& cards) {
  return q.params.All([&](double id) {
    // With parameters 7, 7, 9 the wanted count for 7 is 2, so cards 7 and 9 alone fail, while 7,
    // 7, 9 and any further cards pass.
    const int wanted = q.params.Count([id](double listed) { return listed == id; });
    return cards.Count([id](const auto& other) { return other->MasterCardID == id; }) >= wanted;
  });
}

// The parameter is the element's number in CardAttribute, compared with the element that the card
// has in the current battle state.
bool HasElementInHand(Q q) {
  return q.Hand().Any([&](const auto& other) { return static_cast<int>(other->GetAtb(q.state)) == q.Whole(); });
}

bool HasCloneMadeBy(Q q, const Cards& cards) {
  return cards.Any([&](const auto& other) { return other->ClonedBy == q.Whole(); });
}

// The test for a full field is needed as well: without it two cards of the category beside an
// empty slot would pass.
bool FieldIsAll(Q q, JobCategory category) {
  return q.FieldIsFull() &&
         q.Field().All([category](const auto& other) { return other->GetJobCategory() == category; });
}

bool FieldHasThreeDifferentCards(Q q) {
  // Copies of one master card collapse into one: master ids 5, 5, 8 leave two distinct values and
  // fail.
  return q.FieldIsFull() && q.Field().Select(&CardInfoInBattle::MasterCardID).Distinct().Count() == FIELD_SIZE;
}

// Counts cards, not skills: a card that lists the skill twice adds one. The caller chooses which
// listing is searched, GetSkills or GetSkillsRecursive.
int CountSkillHolders(Q q, List<Ref<MasterSkill>> (CardInfoInBattle::*skillsOf)() const) {
  return q.Field().Count([&](const auto& other) {
    return ((*other).*skillsOf)().Any([&](const auto& row) { return row->ID == q.skill->ID; });
  });
}

bool NeighbourHasSameJob(Q q, int offset) {
  // A card off the field has slot -1, and looking one to the right from there would land on slot 0
  // and take the first card for a neighbour.
  if (q.FieldSlot() < 0) return false;
  // From slot 0 the left neighbour is index -1, and from slot 2 the right one is index 3. Both are
  // outside the field and read as EMPTY_ID, and where no card is found the word fails.
  const auto neighbour = q.engine.GetBCB(q.state->field.GetOr(q.FieldSlot() + offset, EMPTY_ID));
  return neighbour && neighbour->GetJob() == q.card->GetJob();
}

// The card has to beat every other card on the field outright: with 500 against 500 neither is the
// highest. The card itself need not be on the field.
bool IsHighest(Q q, double (CardInfoInBattle::*stat)(const Ref<BattleSnapShot>&, List<int>)) {
  return q.Field().All([&](const auto& other) {
    // Skipped because the comparison is strict: a card never exceeds its own value and would
    // always fail against itself.
    if (other == q.card) return true;
    // Read inside the loop, so nothing is read when no other card is there. Reading a stat sorts
    // the card's skills, as AttachStatMap notes, so moving this line changes which cards get
    // sorted.
    const double own = ((*q.card).*stat)(q.state, {});
    return own > ((*other).*stat)(q.state, {});
  });
}

// The name says where to look, by containing "Field", "Hand" or "TargetCards" in any mix, and the
// argument is the card type. "CardTypeCountFieldHand:Dragon" with a parameter of 2 needs two other
// Dragon cards across field and hand.
bool HasOtherCardsOfType(Q q) {
  const auto pieces = q.Pieces();
  List<int> ids;
  if (Text::Contains(pieces[0], "Field")) ids.AddRange(q.state->field);
  if (Text::Contains(pieces[0], "Hand")) ids.AddRange(q.state->hand);
  // Guarded by the name because picking targets is not a mere read: words that ask for field or
  // hand must not set it off.
  if (Text::Contains(pieces[0], "TargetCards")) ids.AddRange(q.TargetCardIDs());
  return q.In(ids).Count([&](const auto& other) { return IsOtherCardOfType(q, other, pieces[1]); }) >= q.Number();
}

bool HasActiveSkillCount(Q q) {
  const std::string magic = q.Argument();
  // The prefix "SKILL_COUNT" has an underscore of its own, so the code is the third part and
  // CompareByCode, which takes the second, would not do. Only skills whose caster is the card's
  // own master card are counted, not those that came from a different one.
  return q.Compare(q.NameParts()[2], q.card->skills->Count([&](const auto& active) {
    return active->CasterCardMasterID == q.card->MasterCardID && active->CardMagic == magic;
  }));
}

// ---- This action and earlier turns ----

bool IsBeingDiscarded(Q q) {
  const auto action = q.engine.GetCurrentUserAction();
  // With no action under way, or one without a name, the word holds for any card.
  if (!action || action->Action.empty()) return true;
  // Param1 is compared as a slot of the field, so these two actions pick out one card.
  // "ThreeDiscardTrick" below takes in every card on the field, and any other action fails.
  if (action->Action == "Discard" || action->Action == "SuperDiscard") return q.FieldSlot() == action->Param1;
  return action->Action == "ThreeDiscardTrick" && q.FieldSlot() >= 0;
}

bool OtherCardOfTypeAttacked(Q q) {
  // Once the card itself has attacked the word fails, whoever else attacked. What is excluded is
  // this card's id, so another copy of the same master card does count, unlike in
  // IsOtherCardOfType.
  if (q.engine.attackedCardId.Contains(q.card->ID)) return false;
  return q.In(q.engine.attackedCardId).Any([&](const auto& other) {
    return other->GetMasterCard()->Type == q.Argument();
  });
}

bool HitCountIsDivisible(Q q) {
  // Zero leaves no remainder for any divisor, so without this test the word could hold before the
  // first hit. The second parameter is the remainder wanted: with 3 and 1 it holds at 1, 4 and 7
  // hits.
  const int hits = q.card->AttackedCountInTurn;
  return hits != 0 && Remainder(hits, q.Whole()) == ToInt32(q.params.GetOr(1));
}

// "LEADER_CARDTYPE_..._COUNT:Type_Code"
bool HasLeaderTypeCount(Q q) {
  // Here type and code both follow the colon, since the name is full of underscores. In
  // "LEADER_CARDTYPE_INGAME_COUNT:Dragon_X" the type is "Dragon" and the code "X", so a type in
  // such a word cannot contain an underscore itself.
  const auto pieces = q.Pieces();
  const auto parts = Text::Split(pieces.GetOr(1), '_');
  const auto& counts = pieces[0] == "LEADER_CARDTYPE_INGAME_COUNT" ? q.state->leaderCardTypeInGameCount
                                                                   : q.state->leaderCardTypeInPassedTurnCount;
  return parts.Count() > 1 && q.Compare(parts[1], counts.GetOr(parts[0]));
}

// ---- Buffs, monsters and the dungeon ----

bool HasBuffFromSkill(Q q) {
  // The parameter is the skill's id. A lifeTime of -1 counts as live, and one of 0 does not.
  return q.state->User->userBuffList.Any(
      [&](const auto& buff) { return buff->skillID == q.Whole() && (buff->lifeTime > 0 || buff->lifeTime == -1); });
}

bool OwnBuffIsAbsent(Q q) {
  // The skill's UserMagic is read as a buff type, and only buffs of that type that this very skill
  // made can block it.
  return !q.engine.BuffsOfType(ParseEnum<BuffType>(q.skill->UserMagic)).Any([&](const auto& buff) {
    // A buff with a lifeTime of -1 blocks only while its value is above zero. HasBuffFromSkill
    // ignores the value, so with -1 and a value of 0 both "HasBuff" and "OnlyOneBuff" can hold for
    // the same buff.
    return buff->skillID == q.skill->ID && (buff->lifeTime > 0 || (buff->lifeTime == -1 && buff->value > 0));
  });
}

// std::invoke lets the test be a lambda that takes the monster or a pointer to a member function,
// such as &MonsterInfo::IsTaunt. Without a stage or a target the word fails and the test is not
// run.
template <class Test>
bool TargetIs(Q q, Test test) {
  const auto stage = q.engine.CurrentStage();
  const auto target = stage ? stage->GetTargetMonster(q.state->firstTargetID) : nullptr;
  return target && std::invoke(test, target);
}

template <class Test>
bool TargetHasDebuff(Q q, Test test) {
  return TargetIs(q, [&](const Ref<MonsterInfo>& target) { return target->debuffs.Any(test); });
}

// Only a debuff's own name, as written: master data that gives a number or pads the name names none.
std::optional<DebuffType> DebuffNamed(std::string_view name) {
  for (const EnumInfo::Entry& entry : TypeOf<DebuffType>().Enum().entries) {
    if (entry.name == name) return static_cast<DebuffType>(entry.value);
  }
  return std::nullopt;
}

bool HasDebuffedMonsters(Q q) {
  const auto type = DebuffNamed(q.Pieces().GetOr(1));
  // An unknown debuff or a missing stage must fail outright. Counted as zero monsters, it could
  // satisfy a code that accepts small numbers.
  if (!type || !q.engine.CurrentStage()) return false;
  return q.CompareByRest(q.Pieces()[0], q.engine.UntreatedMonsters().Count([&](const auto& monster) {
    // Each monster adds one however many such debuffs it has, and one whose HpBelowZero holds is
    // left out even while it is still untreated.
    return !monster->HpBelowZero() && monster->HasDebuff(*type) > 0;
  }));
}

// A moon must be there in either case: asking for one that is not red does not hold merely because
// there is none.
bool HasMoon(const List<Ref<ExtraComponent>>& rules, bool red) {
  return ComponentsOfType(rules, ComponentType::FullMoon).Any([red](const auto& moon) {
    return moon->GetBoolParam("IsRedMoon") == red;
  });
}

// The place in this table is the number that FindConditionWord returns. An entry put in the middle
// shifts the numbers of those after it, and any new entry shifts those of all the prefixed words.
constexpr Word kExactWords[] = {
    {"Always", [](Q) { return true; }},
    {"None", [](Q) { return true; }},

    // Where the card is.
    {"Myth", [](Q q) { return q.state->myth == q.card->ID; }},
    {"NonLeader", [](Q q) { return !q.engine.IsLeaderCard(q.card); }},
    {"Left", [](Q q) { return q.FieldSlot() == 0; }},
    {"Center", [](Q q) { return q.FieldSlot() == 1; }},
    {"Right", [](Q q) { return q.FieldSlot() == 2; }},
    {"Sub", [](Q q) { return q.state->hand.Contains(q.card->ID); }},
    {"SubPos", [](Q q) { return q.state->hand.IndexOf(q.card->ID) == q.Whole(); }},
    {"InField", [](Q q) { return q.FieldSlot() >= 0; }},
    {"InDeck", [](Q q) { return q.state->deck.Contains(q.card->ID); }},
    {"InUsed", [](Q q) { return q.state->used.Contains(q.card->ID); }},

    // The turn and the piles.
    {"EvenTurn", [](Q q) { return q.state->turn % 2 == 0; }},
    {"OddTurn", [](Q q) { return q.state->turn % 2 != 0; }},
    {"MultipleTurn", [](Q q) { return Remainder(q.state->turn, q.Whole()) == 0; }},
    {"NoMultipleTurn", [](Q q) { return Remainder(q.state->turn, q.Whole()) != 0; }},
    {"TargetTurn", [](Q q) { return q.params.Select(ToInt32).Contains(q.state->turn); }},
    {"UsedCount", [](Q q) { return q.state->used.Count() == q.Whole(); }},
    {"DeckCount", [](Q q) { return q.state->deck.Count() == q.Whole(); }},

    // The player.
    {"SwapChanceCnt", [](Q q) { return q.state->User->CurrentSwapChance == q.Number(); }},
    {"SwapChanceCntGE", [](Q q) { return q.state->User->CurrentSwapChance >= q.Number(); }},
    {"SwapChanceCntLE", [](Q q) { return q.state->User->CurrentSwapChance <= q.Number(); }},
    {"UserHPEq", [](Q q) { return q.state->User->currentHP == ToInt64(q.Number()); }},
    {"UserHPRatioLess", [](Q q) { return q.HP() < q.HPShare(); }},
    {"UserHPRatioLessEq", [](Q q) { return q.HP() <= q.HPShare(); }},
    {"UserHPRatioGreater", [](Q q) { return q.HP() > q.HPShare(); }},
    {"UserHPRatioGreaterEq", [](Q q) { return q.HP() >= q.HPShare(); }},
    {"NoShield", [](Q q) { return q.state->User->GetShieldValue() <= 0; }},
    {"HasBuff", HasBuffFromSkill},
    {"OnlyOneBuff", OwnBuffIsAbsent},

    // The monsters. "Less" and "More" include equality.
    {"MonCnt", [](Q q) { return q.MonsterCount() == q.Number(); }},
    {"MonCntLess", [](Q q) { return q.MonsterCount() <= q.Number(); }},
    {"MonCntMore", [](Q q) { return q.MonsterCount() >= q.Number(); }},
    {"TargetPoisoned",
     [](Q q) { return TargetIs(q, [](const auto& mi) { return mi->HasDebuff(DebuffType::Poison) > 0; }); }},
    {"TargetStuned",
     [](Q q) { return TargetHasDebuff(q, [](const auto& debuff) { return debuff->debuffType == DebuffType::Stun; }); }},
    {"TargetAtkDecreased", [](Q q) { return TargetHasDebuff(q, &MonsterDebuff::IsAtkDecrease); }},
    {"TargetDefDecreased", [](Q q) { return TargetHasDebuff(q, &MonsterDebuff::IsDefDecrease); }},
    {"TargetIsBackOff", [](Q q) { return TargetIs(q, &MonsterInfo::IsBackOff); }},
    {"TargetIsTaunt", [](Q q) { return TargetIs(q, &MonsterInfo::IsTaunt); }},
    {"TargetIDContained",
     [](Q q) { return TargetIs(q, [&](const auto& mi) { return q.params.Contains(mi->MasterMonsterID); }); }},

    // The card itself.
    {"TargetCard", [](Q q) { return q.card->MasterCardID == q.Whole(); }},
    {"CardAtb", [](Q q) { return static_cast<int>(q.card->GetAtb(q.state)) == q.Whole(); }},
    {"CardExtra1GE", [](Q q) { return q.card->Extra1 >= q.Whole(); }},
    {"CardExtra1LE", [](Q q) { return q.card->Extra1 <= q.Whole(); }},
    {"CriticalChanceGreater", [](Q q) { return q.card->GetCriticalChance(q.state) > q.Number(); }},

    // The field.
    {"LeaderJobCategory",
     [](Q q) { return q.Leader() && static_cast<int>(q.Leader()->GetJobCategory()) == q.Whole(); }},
    {"SameLeaderJobCategory",
     [](Q q) { return q.Leader() && q.Leader()->GetJobCategory() == q.card->GetJobCategory(); }},
    {"SameJobLeft", [](Q q) { return NeighbourHasSameJob(q, -1); }},
    {"SameJobRight", [](Q q) { return NeighbourHasSameJob(q, 1); }},
    {"HighestAtk", [](Q q) { return IsHighest(q, &CardInfoInBattle::GetAtk); }},
    {"HighestRcv", [](Q q) { return IsHighest(q, &CardInfoInBattle::GetRcv); }},
    {"FieldAllSword", [](Q q) { return FieldIsAll(q, JobCategory::Sword); }},
    {"FieldAllMagic", [](Q q) { return FieldIsAll(q, JobCategory::Magic); }},
    {"FieldAllFaith", [](Q q) { return FieldIsAll(q, JobCategory::Faith); }},
    {"AllDiffClass", [](Q q) { return q.Field().Select(&CardInfoInBattle::GetClass).Distinct().Count() == 3; }},
    {"CompleteSetInField",
     [](Q q) {
       // The type wanted is that of the tested card, which need not be on the field itself.
       return FieldHasThreeDifferentCards(q) && q.Field().All([&](const auto& other) {
         return other->GetMasterCard()->Type == q.card->GetMasterCard()->Type;
       });
     }},
    {"3SameSkill", [](Q q) { return CountSkillHolders(q, &CardInfoInBattle::GetSkillsRecursive) == 3; }},
    {"3SameSkillDiffCards",
     [](Q q) { return FieldHasThreeDifferentCards(q) && CountSkillHolders(q, &CardInfoInBattle::GetSkills) == 3; }},
    {"2SameSkillOrMore", [](Q q) { return CountSkillHolders(q, &CardInfoInBattle::GetSkillsRecursive) > 1; }},

    // Combinations. The element names test the combination, not the card.
    {"Double", [](Q q) { return HasCombination(q, CardCombinationType::Double); }},
    {"Flush", [](Q q) { return HasCombination(q, CardCombinationType::Flush); }},
    {"Triple", [](Q q) { return HasCombination(q, CardCombinationType::Triple); }},
    {"Straight", [](Q q) { return HasCombination(q, CardCombinationType::Straight); }},
    {"AllElement", [](Q q) { return HasCombination(q, CardCombinationType::AllElement); }},
    {"Fire", [](Q q) { return HasCombination(q, CardCombinationType::Fire); }},
    {"Water", [](Q q) { return HasCombination(q, CardCombinationType::Water); }},
    {"Earth", [](Q q) { return HasCombination(q, CardCombinationType::Earth); }},
    {"Special", [](Q q) { return HasCombination(q, CardCombinationType::Special); }},
    {"Classic", [](Q q) { return HasCombination(q, CardCombinationType::Classic); }},
    {"DefaultCombi", [](Q q) { return HasCombination(q, CardCombinationType::DefaultCombi); }},
    {"NoCombination",
     [](Q q) {
       // UpdateCombination files buffs, artifacts and dungeon rules as Special, so a bonus from
       // those does not count as a combination here.
       return q.state->combos.All([](const auto& combo) { return combo->Type == CardCombinationType::Special; });
     }},
    {"SameElement",
     [](Q q) {
       // One shared element is meant: a field with fire, water and earth forms AllElement, which
       // is not accepted.
       return HasCombination(q, CardCombinationType::Fire) || HasCombination(q, CardCombinationType::Water) ||
              HasCombination(q, CardCombinationType::Earth);
     }},

    // The moon.
    {"ExistFullMoon", [](Q q) { return HasComponent(q.state->DungeonInfo->ExtraComponents, ComponentType::FullMoon); }},
    {"RedMoonDay", [](Q q) { return q.state->isRedMoonDay || HasMoon(q.state->DungeonInfo->ExtraComponents, true); }},
    {"OnBlueMoon", [](Q q) { return !q.state->isRedMoonDay && HasMoon(q.DungeonAndStageRules(), false); }},

    // Other cards.
    {"ExistCardInHand", [](Q q) { return q.engine.IsCardExist(q.state->hand, q.Whole()); }},
    {"ExistCardInDeck", [](Q q) { return q.engine.IsCardExist(q.state->deck, q.Whole()); }},
    {"ExistCardInUsed", [](Q q) { return q.engine.IsCardExist(q.state->used, q.Whole()); }},
    {"ExistCardsInHand", [](Q q) { return HasAllListedCards(q, q.Hand()); }},
    {"ExistCardsInField", [](Q q) { return HasAllListedCards(q, q.Field()); }},
    {"ExistCardsInFieldHand", [](Q q) { return HasAllListedCards(q, q.FieldAndHand()); }},
    {"ExistCardsInBattle", [](Q q) { return HasAllListedCards(q, q.state->User->cardinfos); }},
    {"AnyCardInHand", [](Q q) { return HasAnyListedCard(q, q.Hand()); }},
    {"AnyCardInField", [](Q q) { return HasAnyListedCard(q, q.Field()); }},
    {"AnyCardInFieldHand", [](Q q) { return HasAnyListedCard(q, q.FieldAndHand()); }},
    {"ExistSameTypeInHand", [](Q q) { return HasOtherOfOwnType(q, q.Hand()); }},
    {"ExistSameTypeInField", [](Q q) { return HasOtherOfOwnType(q, q.Field()); }},
    {"ExistSameTypeInFieldHand", [](Q q) { return HasOtherOfOwnType(q, q.FieldAndHand()); }},
    {"ExistAtbInHand", HasElementInHand},
    {"NotExistAtbInHand", [](Q q) { return !HasElementInHand(q); }},
    {"ExistCardInFieldClonedBy", [](Q q) { return HasCloneMadeBy(q, q.Field()); }},
    {"AppliedCardClonedBy", [](Q q) { return HasCloneMadeBy(q, q.In(q.engine.onAppliedCardID)); }},
    {"TargetCardsTierLessEq",
     [](Q q) { return q.In(q.TargetCardIDs()).All([&](const auto& target) { return target->Tier <= q.Whole(); }); }},

    // This action.
    {"CardDiscarded", IsBeingDiscarded},
    {"SkillActivated", [](Q q) { return q.engine.activatedSkills.Contains(Skill::MakeUID(q.Whole(), q.card->ID)); }},
    {"AttackedCountIsDivisibleBy", HitCountIsDivisible},
};

// Tried in this order for a word that is none of the exact ones.
constexpr Word kPrefixedWords[] = {
    {"NoMagic", [](Q q) { return !q.card->HasSkill(q.Argument()); }},
    {"Magic", [](Q q) { return q.card->HasSkill(q.Argument()); }},
    {"CardTypeCount", HasOtherCardsOfType},
    {"AttackCardType", OtherCardOfTypeAttacked},
    {"UsedCardCnt", [](Q q) { return q.CompareByCode(q.state->used.Count()); }},
    {"ExistExtraComponent",
     [](Q q) { return HasComponent(q.DungeonAndStageRules(), Util::StringToEnum<ComponentType>(q.Argument())); }},
    {"SKILL_COUNT", HasActiveSkillCount},
    {"ReactiveInTurnCount",
     [](Q q) {
       // The key joins skill and card, so the count is for this skill on this card; the same skill
       // on another card has a count of its own.
       return q.CompareByCode(q.engine.activatedSkillInTurnCount.GetOr(Skill::MakeUID(q.skill->ID, q.card->ID)));
     }},
    {"AttackedCount",
     [](Q q) { return q.CompareByRest(q.word, q.engine.attackedCardId.Contains(q.card->ID) ? 1 : 0); }},
    {"AttackCnt", [](Q q) { return q.CompareByCode(q.card->GetAtkCnt(q.state)); }},
    {"DebuffedMonCnt", HasDebuffedMonsters},
    {"PassedTurnLeaderType",
     [](Q q) { return q.Pieces().Count() > 1 && q.state->leaderCardTypeInPassedTurnCount.Contains(q.Argument()); }},
    {"LEADER_CARDTYPE_INGAME_COUNT", HasLeaderTypeCount},
    {"LEADER_CARDTYPE_PASSEDTURN_COUNT", HasLeaderTypeCount},
};

// The border between the two tables in a word's number: below it the number is a place in
// kExactWords, from it on a place in kPrefixedWords. FindConditionWord and CheckCondition must
// both keep to this.
constexpr int kExactWordCount = static_cast<int>(std::size(kExactWords));

}  // namespace

// The exact words first, then the prefixes: "Name_Code:Argument" matches the prefix only where no word is exact.
int GameMaster::FindConditionWord(std::string_view condition) {
  // This pass has to come first: "AttackedCountIsDivisibleBy" also begins with the prefix
  // "AttackedCount" and would otherwise get the wrong test.
  for (int i = 0; i < kExactWordCount; ++i) {
    if (condition == kExactWords[i].text) return i;
  }
  // The first prefix that fits wins, so a new one that begins with an existing one must stand
  // before it. "Magic:Heal" fits the second entry and returns kExactWordCount + 1.
  for (int i = 0; i < static_cast<int>(std::size(kPrefixedWords)); ++i) {
    if (condition.starts_with(kPrefixedWords[i].text)) return kExactWordCount + i;
  }
  return -1;
}

// Looks the word up on each call. A caller that tests the same word repeatedly can keep the number
// from FindConditionWord and use the overload that takes it.
bool GameMaster::CheckCondition(const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc,
                                std::string_view condition, const List<double>& cndtParam, bool copied) {
  return CheckCondition(FindConditionWord(condition), skill, fc, condition, cndtParam, copied);
}

// The number and the text must belong to the same word: the number picks the test, but prefixed
// words still read their code and argument from the text.
bool GameMaster::CheckCondition(int word, const Ref<MasterSkill>& skill, const Ref<CardInfoInBattle>& fc,
                                std::string_view condition, const List<double>& cndtParam, bool copied) {
  // A word found in neither table has the number -1 and never holds, so a misspelt condition
  // switches its skill's condition off instead of raising an error.
  if (word < 0) return false;
  const Word& found = word < kExactWordCount ? kExactWords[word] : kPrefixedWords[word - kExactWordCount];
  // The Query is filled by position, so this order must follow the order of its members.
  return found.holds({*this, battleStatus, skill, fc, condition, cndtParam, copied});
}

// The list holds the ids of cards in the battle, while masterID names a master card, so the cards
// have to be looked up before they can be compared.
bool GameMaster::IsCardExist(const List<int>& target, int masterID) const {
  return CardsOf(*this, target).Any([masterID](const auto& card) { return card->MasterCardID == masterID; });
}

List<std::string> CardVocabulary::Conditions() {
  List<std::string> words;
  for (const Word& word : kExactWords) words.Add(std::string(word.text));
  // The star marks a word that may go on, so "Magic*" stands for "Magic:Heal" and the like. Both
  // lists keep the order of their tables.
  for (const Word& word : kPrefixedWords) words.Add(Format("{0}*", word.text));
  return words;
}
