// Turns a card-target word into card ids. The order of the result and the draws are part of the replay contract.

#include "battle/engine/engine_support.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "core/text_util.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"

using namespace EngineSupport;

namespace {

using Ids = List<int>;
using Card = const Ref<CardInfoInBattle>&;

// What a target word is resolved against. The helpers take and return id lists, so they can be
// chained, and a list may hold EMPTY_ID for a missing card until GetTargetCards removes it. The
// members are filled by position there, so their order matters.
struct Selection {
  GameMaster& master;
  Ref<BattleSnapShot> state;
  Ref<CardInfoInBattle> caster;
  int skillID;
  double param1;
  double param2;

  // Negative when the caster is not on the field; the callers test for that.
  int Position() const { return state->field.IndexOf(caster->ID); }
  Ids NotMe(const Ids& ids) const { return Without(ids, caster->ID); }
  // Only the two parameter names count. Any other text, even a number as in "Random_2", gives 0.
  int Count(std::string_view name) const { return ToInt32(name == "Param1" ? param1 : name == "Param2" ? param2 : 0); }

  // The field slots at these distances from the caster; none when the caster is elsewhere.
  Ids Beside(const Ids& offsets) const {
    // Without this check a caster off the field, at -1, would find slot 0 as its right neighbour
    // (-1 + 1).
    if (Position() < 0) return {};
    // Slots past the edge become EMPTY_ID: from slot 0, the offsets 1 and -1 give the card in slot
    // 1 and an empty id.
    return offsets.Select([&](int offset) { return state->field.GetOr(Position() + offset, EMPTY_ID); });
  }

  // The base of the filters below: looks up the cards, tests them and goes back to ids.
  Ids Keep(const Ids& ids, const std::function<bool(Card)>& test) const {
    return CardsOf(master, ids).Where(test).Select(&CardInfoInBattle::ID);
  }
  Ids OfElement(const Ids& ids, CardAttribute element) const {
    return Keep(ids, [&](Card card) { return card->GetAtb(state) == element; });
  }
  Ids OfClass(const Ids& ids, JobCategory category) const {
    return Keep(ids, [&](Card card) { return card->GetJobCategory() == category; });
  }
  Ids OfJob(const Ids& ids, Job job) const {
    return Keep(ids, [&](Card card) { return card->GetJob() == job; });
  }
  Ids OfType(const Ids& ids, const std::string& type) const {
    return Keep(ids, [&](Card card) { return card->GetMasterCard()->Type == type; });
  }
  Ids With(const Ids& ids, int CardInfoInBattle::* field, std::optional<int> value) const {  // no value: no test
    return value ? Keep(ids, [&](Card card) { return *card.*field == *value; }) : ids;
  }
};
using S = const Selection&;

// Works both ways: a caster in field slot 1 gets the hand card at 1, and a caster in the hand gets
// the field card at its own place. A caster in neither gets an empty id.
Ids SameIndex(S s) {
  if (s.Position() >= 0) return {s.state->hand.GetOr(s.Position(), EMPTY_ID)};
  return {s.state->field.GetOr(s.state->hand.IndexOf(s.caster->ID), EMPTY_ID)};
}

// The caster is among the results when it is on the field itself; the "NotMe" words take it out.
Ids SameElement(S s) { return s.OfElement(s.state->field, s.caster->GetAtb(s.state)); }
Ids SameClass(S s) { return s.OfClass(s.state->field, s.caster->GetJobCategory()); }
Ids SameJob(S s) { return s.OfJob(s.state->field, s.caster->GetJob()); }
Ids SameJobInHand(S s) { return s.OfJob(s.state->hand, s.caster->GetJob()); }

// Goes by the skills that GetSkills lists for each deck card, not by HasSkill as
// "HasSameSkillInField" does.
Ids SkillOwnersInDeck(S s) {
  return s.Keep(s.state->deck,
                [&](Card card) { return card->GetSkills().Select(&MasterSkill::ID).Contains(s.skillID); });
}

// Whole words, tried before any prefix. The order inside an entry is the order of the result: from
// slot 1, "BothSide" gives slot 2 and then slot 0, while "LeftAll" from slot 2 gives slots 0 and
// 1. "All" appends the caster when it is not on the field.
const Map<std::string, Ids (*)(S)> kExactWords{
    {"Me", [](S s) { return Ids{s.caster->ID}; }},
    {"All", [](S s) { return s.Position() >= 0 ? s.state->field : Concat(s.state->field, Ids{s.caster->ID}); }},
    {"Other", [](S s) { return s.NotMe(s.state->field); }},
    {"Field_0", [](S s) { return Ids{s.state->field[0]}; }},
    {"Field_1", [](S s) { return Ids{s.state->field[1]}; }},
    {"Center", [](S s) { return Ids{s.state->field[1]}; }},
    {"Field_2", [](S s) { return Ids{s.state->field[2]}; }},
    {"Left", [](S s) { return s.Beside({-1}); }},
    {"Right", [](S s) { return s.Beside({1}); }},
    {"BothSide", [](S s) { return s.Beside({1, -1}); }},
    {"LeftAll", [](S s) { return s.Beside({-2, -1}); }},
    {"RightAll", [](S s) { return s.Beside({1, 2}); }},
    {"SameIndex", SameIndex},
    {"SelectedLeader", [](S s) { return Ids{s.master.currentLeaderCardID}; }},
    {"SelectedLeaderNotMe", [](S s) { return s.NotMe({s.master.currentLeaderCardID}); }},
    {"Leader", [](S s) { return s.Keep(s.state->field, [&](Card card) { return s.master.IsLeaderCard(card); }); }},
    {"RandomTargetInHand",
     [](S s) { return Ids{s.state->hand.GetOr(s.master.RandomRange(0, s.state->hand.Count()), EMPTY_ID)}; }},
    {"SameElement", SameElement},
    {"SameElementNotMe", [](S s) { return s.NotMe(SameElement(s)); }},
    {"DiffElement",
     [](S s) {
       return s.Keep(s.state->field, [&](Card card) { return card->GetAtb(s.state) != s.caster->GetAtb(s.state); });
     }},
    {"SameClass", SameClass},
    {"SameClassNotMe", [](S s) { return s.NotMe(SameClass(s)); }},
    {"SameJob", SameJob},
    {"SameJobNotMe", [](S s) { return s.NotMe(SameJob(s)); }},
    {"SameJobInHand", SameJobInHand},
    {"SameJobInHandNotMe", [](S s) { return s.NotMe(SameJobInHand(s)); }},
    {"LowerTierThanMe",
     [](S s) { return s.Keep(s.state->field, [&](Card card) { return card->Tier < s.caster->Tier; }); }},
    {"HasSameSkillInField",
     [](S s) { return s.Keep(s.state->field, [&](Card card) { return card->HasSkill(s.skillID); }); }},
    {"ThisSkillOwner", SkillOwnersInDeck},
};

// Zone words: "InFieldHand:Job_Knight,Random_Param1".

const List<std::string> kZonePrefixes{"InBattle", "InUsed", "InHand", "InField", "InDeck", "InAllCard", "AppliedCard"};

// Goes by the player's card records rather than by the piles, so the order is that of the records.
Ids AllInBattle(S s) { return s.state->User->cardinfos.Select(&CardInfoInBattle::ID); }

// Joined in this order, whatever order the word names them in.
const Map<std::string, Ids (*)(S)> kZones{
    {"Battle", AllInBattle},
    {"AllCard", [](S s) { return s.state->GetAllCardIDList(); }},
    {"Used", [](S s) { return s.state->used; }},
    {"Field", [](S s) { return s.state->field; }},
    {"Deck", [](S s) { return s.state->deck; }},
    {"Hand", [](S s) { return s.state->hand; }},
    {"Myth", [](S s) { return Ids{s.state->myth}; }},
    {"AppliedCard", [](S s) { return s.master.onAppliedCardID; }},
};

// One condition of a zone word, split for its filter: "Job_Knight" has the value "Knight". The
// full text is kept because a filter may look for more in it, such as "Not".
struct Condition {
  std::string text;
  std::string value;  // all after the first "_"
};
using C = const Condition&;

// The value must name a parameter: "Random_Param1" with a param1 of 2 asks for two. The result
// follows the order of the draws, not that of the list.
Ids PickRandomly(S s, const Ids& ids, C condition) {
  if (s.Count(condition.value) <= 0) return {};  // without a draw
  return s.master.RandomRangeDiffNums(0, ids.Count(), s.Count(condition.value)).Select([&](int index) {
    return ids[index];
  });
}

Ids BySkill(S s, const Ids& ids, C condition) {
  // "Not" anywhere in the condition, even in its value, turns the test round.
  const bool wanted = !Text::Contains(condition.text, "Not");
  const auto skillID = Text::TryParseInt(condition.value);
  return s.Keep(ids, [&](Card card) {
    // A number is taken as a skill id; other text is passed on as it is, together with the
    // caster's master card id.
    return (skillID ? card->HasSkill(*skillID) : card->HasSkill(condition.value, s.caster->MasterCardID)) == wanted;
  });
}

// The end of the list is the top: with ids 4, 7, 9, 2 and a count of 2 the result is 9, 2. The
// clamp makes a count that is too large take the whole list and a negative one take nothing.
Ids OnTop(S s, const Ids& ids, C condition) {
  const int count = Clamp(s.Count(condition.value), 0, ids.Count());
  return ids.GetRange(ids.Count() - count, count);
}

// The first key that a condition contains, even inside its value, decides what it does.
const Map<std::string, Ids (*)(S, const Ids&, C)> kConditions{
    {"Job", [](S s, const Ids& ids, C c) { return s.OfJob(ids, ParseEnum<Job>(c.value)); }},
    {"Class", [](S s, const Ids& ids, C c) { return s.OfClass(ids, ParseEnum<JobCategory>(c.value)); }},
    {"Atb", [](S s, const Ids& ids, C c) { return s.OfElement(ids, ParseEnum<CardAttribute>(c.value)); }},
    {"CardType", [](S s, const Ids& ids, C c) { return s.OfType(ids, c.value); }},
    {"MasterID",
     [](S s, const Ids& ids, C c) { return s.With(ids, &CardInfoInBattle::MasterCardID, Text::TryParseInt(c.value)); }},
    {"Random", PickRandomly},
    {"HasSkill", BySkill},
    {"ClonedBy",
     [](S s, const Ids& ids, C c) { return s.With(ids, &CardInfoInBattle::ClonedBy, Text::ParseInt(c.value)); }},
    {"OnTop", OnTop},
    {"Tier", [](S s, const Ids& ids, C c) { return s.With(ids, &CardInfoInBattle::Tier, Text::TryParseInt(c.value)); }},
};

// Applies one filter at most; further conditions need their own comma-separated part. Text that
// holds no known key leaves the list as it was.
Ids ApplyCondition(S s, const Ids& ids, const std::string& text) {
  for (const auto& [key, filter] : kConditions.Items()) {
    if (!Text::Contains(text, key)) continue;
    const size_t underscore = text.find('_');
    return filter(s, ids, {text, underscore == text.npos ? "" : text.substr(underscore + 1)});
  }
  return ids;
}

// For "InFieldHand:Job_Knight,Random_Param1" the field's ids are joined with the hand's, the
// knights are kept, and the draw is made among those knights. Conditions run from left to right,
// each on what the last one left, so swapping them changes the result.
Ids SelectInZones(S s, const std::string& word) {
  const List<std::string> parts = Text::Split(word, ':');
  Ids ids;
  for (const auto& [name, zone] : kZones.Items()) {
    // Only the part before the colon is searched, so a condition's value cannot add a zone.
    if (Text::Contains(parts[0], name)) ids.AddRange(zone(s));
  }
  if (ids.Empty()) return ids;

  // Done before the conditions, so that draws and counts from the top see real cards only.
  ids = Without(ids, EMPTY_ID);
  // The timing matters for draws. With three cards and one draw, "PreNotMe" picks among the other
  // two, while "NotMe" picks among all three and is left with nothing if the caster is drawn.
  const bool casterLeftFirst = Text::Contains(word, "PreNotMe");
  if (casterLeftFirst) ids = s.NotMe(ids);
  for (const std::string& condition : Text::Split(parts.GetOr(1), ',')) ids = ApplyCondition(s, ids, condition);
  if (!casterLeftFirst && Text::Contains(word, "NotMe")) return s.NotMe(ids);
  if (!Text::Contains(word, "ExceptSameCard")) return ids;
  // Compares master cards, so the caster goes and so do other cards of the same kind.
  return s.Keep(ids, [&](Card card) { return card->MasterCardID != s.caster->MasterCardID; });
}

// Words with an argument after the colon: "HandIndex:0,2".

Ids ByCardType(S s, const std::string& head, const List<std::string>& arguments) {
  const Ids inZones = s.state->GetAllCardIDList();
  // The arguments were split at commas, so joining them restores a type name that contains one.
  // Cards that are in none of the piles are dropped.
  const Ids ids =
      s.OfType(AllInBattle(s), Text::Join(arguments, ",")).Where([&](int id) { return inZones.Contains(id); });
  return Text::Contains(head, "NotMe") ? s.NotMe(ids) : ids;
}

// Every field card with this master card id, not just the first.
Ids OnField(S s, const std::string&, const List<std::string>& arguments) {
  return s.With(s.state->field, &CardInfoInBattle::MasterCardID, Text::ParseInt(arguments[0]));
}

Ids OnDeck(S s, const std::string&, const List<std::string>& arguments) {
  Ids ids = s.With(s.state->deck, &CardInfoInBattle::MasterCardID, Text::ParseInt(arguments[0]));
  for (const std::string& part : arguments) {
    // In "OnDeckID:12,ClonedBy:3" the word was cut at its first colon only, so this part still
    // holds its own and is split here.
    if (part.starts_with("ClonedBy"))
      ids = s.With(ids, &CardInfoInBattle::ClonedBy, Text::ParseInt(Text::Split(part, ':')[1]));
  }
  return ids;
}

Ids DeckCards(S s, const std::string&, const List<std::string>& arguments) {
  const auto fits = [&](int index, const std::string& name) {
    // Arguments go by position, element first and then job category. One that is missing or "None"
    // lets every card pass: "DeckCard:Fire" takes fire cards of any category.
    return Util::IsNullOrEmptyOrNone(arguments.GetOr(index)) || arguments[index] == name;
  };
  return s.Keep(s.state->deck, [&](Card card) {
    return fits(0, EnumName(card->GetAtb(s.state))) && fits(1, EnumName(card->GetJobCategory()));
  });
}

Ids HandSlots(S s, const std::string&, const List<std::string>& arguments) {
  // An index past the end gives an empty id: "HandIndex:0,2" with two cards in hand ends up as the
  // first card alone.
  return arguments.Select(
      [&](const std::string& index) { return s.state->hand.GetOr(Text::ParseInt(index), EMPTY_ID); });
}

Ids FieldClasses(S s, const std::string&, const List<std::string>& arguments) {
  Ids ids;
  // The result is grouped by the order of the arguments, not of the slots: with Magic in slot 0
  // and Sword in slot 1, "OnFieldClass:Sword,Magic" puts the Sword card first.
  for (const std::string& name : arguments) {
    ids.AddRange(s.Keep(s.state->field, [&](Card card) { return EnumName(card->GetJobCategory()) == name; }));
  }
  return ids;
}

// No key here is the beginning of another, so at most one can match a word. A new key should keep
// to that, or the order of the table would decide.
const Map<std::string, Ids (*)(S, const std::string& head, const List<std::string>& arguments)> kArgumentWords{
    {"CardType", ByCardType}, {"OnFieldID", OnField},   {"OnDeckID", OnDeck},
    {"DeckCard", DeckCards},  {"HandIndex", HandSlots}, {"OnFieldClass", FieldClasses},
};

// Tries whole words, then zone prefixes, then words with arguments. An unknown word selects
// nothing, without an error, but a known argument word without a colon throws.
Ids Select(S s, const std::string& word) {
  if (const auto* exact = kExactWords.Find(word)) return (*exact)(s);
  if (kZonePrefixes.Any([&](const std::string& prefix) { return word.starts_with(prefix); }))
    return SelectInZones(s, word);
  for (const auto& [prefix, select] : kArgumentWords.Items()) {
    if (!word.starts_with(prefix)) continue;
    const size_t colon = word.find(':');
    if (colon == word.npos) throw FormatError(Format("the card target \"{0}\" lacks its argument", word));
    return select(s, word.substr(0, colon), Text::Split(word.substr(colon + 1), ','));
  }
  return {};
}

}  // namespace

// The words that Select understands; "*" marks those that are matched by their beginning.
List<std::string> CardVocabulary::CardTargets() {
  const auto prefixes = Concat(kZonePrefixes, kArgumentWords.Keys());
  return Concat(kExactWords.Keys(), prefixes.Select([](const std::string& prefix) { return prefix + "*"; }));
}

List<int> GameMaster::GetTargetCards(const Ref<BattleSnapShot>& state, const Ref<CardInfoInBattle>& caster,
                                     int masterSkillID, double param1, double param2, const std::string& target) {
  // The one place where empty ids leave the result for good, so the selectors above may return
  // them freely.
  return Without(Select({*this, state, caster, masterSkillID, param1, param2}, target), EMPTY_ID);
}
