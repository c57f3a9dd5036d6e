// Master-table monster skills that act on the player's cards.

#include "battle/rules/monsters/interpreter/row_cast.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

// GiveSkill uses this level twice, for GiveCardSkill and for the Skill it builds itself when the
// card lists none, so both paths agree.
constexpr int kGivenSkillLevel = 10;

// Guards the discards and the reshuffle. Those functions return before touching showsMonster, so
// for a player who is down the flag keeps the value it came with.
bool PlayerIsDown(const RowCast& cast) { return cast.master.User()->currentHP <= 0; }

// Builds a new list in the same order, so a loop over the result is not disturbed when using a
// card changes the field or the hand. Duplicates stay in.
List<int> Occupied(const List<int>& slots) {
  return slots.Where([](int cardID) { return cardID != EMPTY_ID; });
}

// Draws over `range` slots; a slot that is not there counts as empty.
int DrawSlot(const RowCast& cast, const List<int>& slots, int range) {
  // The number is drawn before the list is looked at, so RandomRange is called even for an empty
  // list.
  return slots.GetOr(cast.master.RandomRange(0, range), EMPTY_ID);
}

// ---- Discards ----

// Reads each slot only when its turn comes: a discard can set off skills that move cards. True when a card went.
bool DiscardZone(const RowCast& cast, List<int> BattleSnapShot::* zone) {
  // Goes through battleStatus on each call instead of holding a reference to the list, so the
  // loop's bound and its reads see the zone as it is at that moment.
  const auto slots = [&]() -> const List<int>& { return (*cast.master.battleStatus).*zone; };
  bool discarded = false;
  for (int slot = 0; slot < slots().Count(); ++slot) {
    // Empty slots do not count as discards: a zone that holds nothing but EMPTY_ID returns false,
    // and DiscardZones then does not call GiveHand.
    if (slots()[slot] == EMPTY_ID) continue;
    cast.Append(cast.master.UseCard(cast.master.GetBCB(slots()[slot]), false));
    discarded = true;
  }
  return discarded;
}

// The field goes before the hand when both flags are set. Just the hand's result is used: GiveHand
// runs when at least one hand card went.
template <bool field, bool hand>
void DiscardZones(RowCast& cast) {
  if (PlayerIsDown(cast)) return;
  if (field) DiscardZone(cast, &BattleSnapShot::field);
  if (hand && DiscardZone(cast, &BattleSnapShot::hand)) cast.Append(cast.master.GiveHand());
  cast.showsMonster = false;
}

// Param1 is a slot, counting through the field and then the hand, or one of these codes.
List<int> DiscardTargets(const RowCast& cast) {
  // Counting up from -6 makes the last code, kOneOfFirstInHand, -1. Every code is thus negative
  // and cannot clash with a slot, which starts at 0.
  enum Code { kAll = -6, kWholeHand, kWholeField, kAnyOne, kOneOfHand, kOneOfFirstInHand };
  const Ref<BattleSnapShot> battle = cast.Battle();
  const List<int> both = FieldAndHand(battle);
  switch (const int code = ToInt32(cast.row->Param1)) {
    case kAll: return both;
    case kWholeHand: return battle->hand;
    case kWholeField: return battle->field;
    case kAnyOne: return {DrawSlot(cast, both, both.Count())};
    case kOneOfHand: return {DrawSlot(cast, battle->hand, battle->hand.Count())};
    case kOneOfFirstInHand:
      // Draws over the field's size but takes from the hand: replays count on it.
      return {DrawSlot(cast, battle->hand, battle->field.Count())};
    // With five field slots, a Param1 of 7 is index 2 of the hand, its third slot. A slot past
    // both zones gives EMPTY_ID, which Discard filters out.
    default: return {both.GetOr(code, EMPTY_ID)};
  }
}

void Discard(RowCast& cast) {
  if (PlayerIsDown(cast)) return;
  bool fromField = false;
  bool fromHand = false;
  // The targets are settled before the first card is used, unlike in DiscardZone, so cards that
  // move in during the loop are not discarded.
  for (const int cardID : Occupied(DiscardTargets(cast))) {
    // Look the card up before UseCard, because afterwards it may be in neither zone. The flags
    // gather over the loop: one card from a zone is enough to set its flag.
    fromField |= cast.Battle()->field.Contains(cardID);
    fromHand |= cast.Battle()->hand.Contains(cardID);
    cast.Append(cast.master.UseCard(cast.master.GetBCB(cardID), false));
  }
  // Each zone is dealt to at most once, after the last discard and however many cards went, the
  // field before the hand.
  if (fromField) cast.Append(cast.master.GiveField());
  if (fromHand) cast.Append(cast.master.GiveHand());
  cast.showsMonster = false;
}

void DiscardDeck(RowCast& cast) {
  if (!PlayerIsDown(cast)) DiscardFromDeck(cast.master, cast.row->Param1, cast.row->ID, cast.message);
}

// ---- The deck as a whole ----

void ReshuffleAll(RowCast& cast) {
  if (PlayerIsDown(cast)) return;
  // An empty hand skips the shuffle but still clears showsMonster, while a player who is down
  // leaves it as it was.
  if (!cast.Battle()->hand.Empty()) cast.Append(cast.master.ShuffleAll());
  cast.showsMonster = false;
}

void DeckToTrash(RowCast& cast) {
  cast.Append(cast.master.DeckToTrash(ToInt32(cast.row->Param1)));
  cast.showsMonster = false;
}

void AllDeckToTrash(RowCast& cast) {
  cast.Append(cast.master.AllDeckToTrash());
  cast.showsMonster = false;
}

void KillClones(RowCast& cast) {
  // ClonedBy above 0 marks a clone. Polymorph sets the field to 0, so a clone that was polymorphed
  // no longer counts here. Without clones nothing is appended and showsMonster keeps its value.
  if (!cast.master.User()->cardinfos.Any([](const Ref<CardInfoInBattle>& card) { return card->ClonedBy > 0; })) return;
  cast.Append(cast.master.KillClones(-1));
  cast.Append(cast.master.GiveField());
  cast.Append(cast.master.GiveHand());
  cast.showsMonster = false;
}

// Goes through the player's whole cardinfos list, not just the field or the hand, and adds no
// message of its own.
void DispelAllCardMagic(RowCast& cast) {
  for (const auto& card : cast.master.User()->cardinfos) card->ResetBaseStat();
}

// ---- The card that struck ----

Ref<CardInfoInBattle> Striker(const RowCast& cast) {
  // Null when the event carries no damage message. GainWeight reads damageMsg without a test of
  // its own and relies on its caller having checked this result.
  return cast.damageMsg ? cast.master.GetBCB(cast.damageMsg->CardID) : nullptr;
}

void Revenge(RowCast& cast) {
  if (const Ref<CardInfoInBattle> card = Striker(cast)) cast.Append(cast.master.KillCard(card->ID, nullptr));
}

// The snowman gains a share of what the monster had before the hit, unless its weight would overflow.
void GainWeight(const RowCast& cast, const Ref<CardInfoInBattle>& snowman) {
  if (!cast.damageMsg->Has(RuleValue::Damage)) return;
  // The damage is added back because CurrentHP is already reduced: with 700 left after a hit of
  // 300 and a Param1 of 0.5, the gain is 500.
  const int64_t gain = ToInt64(cast.row->Param1 * (cast.mi->CurrentHP + cast.damageMsg->Get(RuleValue::Damage)));
  // The gain is tested first because it is narrowed to int below, then the new total, which is
  // summed in 64 bits. A weight of 2000000000 with a gain of 200000000 passes the int limit of
  // 2147483647, so the weight stays and no message goes out.
  if (!std::in_range<int>(gain) || !std::in_range<int>(snowman->Extra1 + gain)) return;

  snowman->Set(&CardInfoInBattle::Extra1, snowman->Extra1 + WrapToInt32(gain));
  // Must follow the Set above, as it records the new total. The key uses CardInfoID, for example
  // "42:Extra1", whereas the message below names the card by its battle ID.
  cast.Battle()->cardInfoChanges.Set(Format("{0}:Extra1", snowman->CardInfoID), snowman->Extra1);
  const Ref<GameMessage> message = cast.parent->Add(cast.master, MessageType::GainSnowmanWeight)->Card(snowman->ID);
  // The new total comes first, then the gain.
  message->Numbers(snowman->Extra1, WrapToInt32(gain))->Show("CardInfoInBattle", snowman);
}

void IncreaseSnowmanWeight(RowCast& cast) {
  const Ref<CardInfoInBattle> card = Striker(cast);
  if (!card || card->GetMasterCard()->Type != "Snowman") return;
  // Must come before the hit below: the gain is worked out from CurrentHP, which that hit may
  // lower. The hit follows even when GainWeight gives up.
  GainWeight(cast, card);
  cast.Append(HitByMonster(cast.master, cast.mi, ToInt64(cast.row->Param2 * cast.mi->CurrentHP), false));
  cast.showsMonster = false;
}

// ---- Seals ----

void SealCard(RowCast& cast) {
  List<int> targets;
  // Asks for targets Param1 times before any card is removed. With a Param1 of 0 nothing is
  // sealed, yet both messages below still go out with an empty list.
  for (int i = 0; i < cast.row->Param1; ++i) targets.AddRange(cast.master.GetTargetCards(cast.Battle(), cast.row));

  const List<int> sealed = Occupied(targets);
  for (const int cardID : sealed) {
    const Ref<CardInfoInBattle> card = cast.master.GetBCB(cardID);
    // Mark, copy, then remove. The copy in the seal list has to carry the monster's ID, since
    // UnsealCard finds the card by it, and it must be taken while the card is still there.
    card->Set(&CardInfoInBattle::SealedBy, cast.mi->ID);
    cast.Battle()->seal.Add(Clone(card));
    cast.master.RemoveCard(cardID);
  }
  // Two messages with the same contents go out, SealCardReady before SealCard.
  for (const MessageType type : {MessageType::SealCardReady, MessageType::SealCard}) {
    cast.Emit(type)->Numbers(cast.row->ID)->Set("SealedCards", sealed)->Set("MonsterID", cast.mi->ID);
  }
}

template <bool toDeck>
void UnsealCard(RowCast& cast) {
  const Ref<CardInfoInBattle> card = cast.Battle()->seal.Find([&](const Ref<CardInfoInBattle>& sealed) {
    // The second test lets a summoned monster free a card that its summoner sealed. Find yields a
    // single card, so one cast frees one card at most.
    return sealed->SealedBy == cast.mi->ID || sealed->SealedBy == cast.mi->SummonBy;
  });
  if (!card) return;
  const Ref<GameMessage> unseal = cast.Emit(MessageType::UnsealCard)->Set("CardID", card->ID);
  unseal->Set("MonsterID", cast.mi->ID)->Set("Particle", cast.row->Particle2);
  cast.Append(StowCard(cast.master, card, toDeck));
}

// ---- Changing and making cards ----

// Param2 is a hand slot, or one of these codes.
List<int> PolymorphTargets(const RowCast& cast) {
  // The codes run from -3 to -1 and do not match those of DiscardTargets: -3 is the whole hand
  // here but one random card from either zone there.
  enum Code { kWholeHand = -3, kWholeField, kOneOfHand };
  const Ref<BattleSnapShot> battle = cast.Battle();
  switch (const int code = ToInt32(cast.row->Param2)) {
    case kWholeHand: return battle->hand;
    case kWholeField: return battle->field;
    case kOneOfHand: return {DrawSlot(cast, battle->hand, battle->hand.Count())};
    default: return {battle->hand.GetOr(code, EMPTY_ID)};
  }
}

void Polymorph(RowCast& cast) {
  for (const int cardID : Occupied(PolymorphTargets(cast))) {
    // Each shape takes the current cardIndexToClone and leaves the next number for the one after
    // it, so no two shapes in a battle share an index from this counter.
    const Ref<CardInfo> shape =
        CardInfo::CreateMockCardInfo(cast.Battle()->cardIndexToClone++, ToInt32(cast.row->Param1), -1, 0);
    const Ref<CardInfoInBattle> card = cast.master.GetBCB(cardID);
    card->Set(&CardInfoInBattle::CardBackID, cast.master.User()->CardBackID);
    // The existing card object takes on the new shape instead of being replaced, and the message
    // below still names it by the cardID found at the start.
    card->Apply(shape);
    cast.master.User()->CardStatsChanged();
    // Clears the marks of a clone, or KillClones would still find this card through its ClonedBy.
    for (const auto field :
         {&CardInfoInBattle::ClonedBy, &CardInfoInBattle::ClonedIn, &CardInfoInBattle::AdditionalSkillWhenCloned}) {
      card->Set(field, 0);
    }
    cast.Emit(MessageType::CardChange)->Card(cardID)->Show("CardInfo", card);
  }
}

// An imprinted card takes after the monster and gets the row's skills; the other kind stays as its master row has it.
enum class Make { Imprinted, AsIs };

template <Make make, bool toDeck>
void CreateCards(RowCast& cast) {
  const MasterTable& tables = MasterTable::Instance();
  const MasterMonsterSkill& row = *cast.row;
  List<Ref<CardInfoInBattle>> cards;
  for (int i = 0; i < row.Param1; ++i) {
    const Ref<CardInfoInBattle> card = CreateFullyGrownCard(cast.master, tables.MasterCard[ToInt32(row.Param2)]);
    if (make == Make::Imprinted) {
      ImprintCard(cast.master, card, cast.mi);
      // Every skill comes at its own highest level, unlike in GiveSkill, which uses one fixed
      // level.
      for (const int skillID : row.ArrayParam.Select(ToInt32))
        card->GiveSKill(skillID, tables.MasterSkill[skillID]->MaxLv);
    }
    // "NameOverride:Frost" names the card "Frost". Any text without that prefix leaves the name
    // alone, and both kinds of card can be renamed.
    if (row.StringParam.starts_with("NameOverride")) {
      card->Set(&CardInfoInBattle::nameOverride, Text::Replace(row.StringParam, "NameOverride:", ""));
    }
    const Ref<GameMessage> made = cast.Emit(MessageType::MakeCardByMonster)->Set("MonsterID", cast.mi->ID);
    // The index counts from 0: a Param1 of 3 announces 0, 1 and 2, each with the total of 3.
    AnnounceNewCard(made, card, i, ToInt32(row.Param1));
    cards.Add(card);
  }
  // The cards are dealt together once all of them have been announced, so the messages about their
  // making come first.
  DealNewCards(cast.master, cards, toDeck, cast.message);
}

void SetLifetime(Skill& skill, std::string_view cardMagic) {
  // The first word that the magic contains decides.
  static constexpr std::pair<std::string_view, bool Skill::*> kLifetimes[] = {
      {"Persist", &Skill::permanent},
      {"UntilUsed", &Skill::untilUsed},
      {"WhileNextAppear", &Skill::whileNextAppear},
      {"UntilAttackFinish", &Skill::untilAttackFinish},
      {"UntilAtk", &Skill::untilAttack},
      {"UntilNextTurn", &Skill::untilNextTurn},
  };
  // Order in the table settles a magic that holds several words: with both "UntilUsed" and
  // "Persist" the skill gets permanent alone. With none of the words its flags stay as they are.
  for (const auto& [word, flag] : kLifetimes) {
    if (!Text::Contains(cardMagic, word)) continue;
    // A limited lifetime also sets permanent: "UntilUsed" leaves both untilUsed and permanent
    // true.
    skill.*flag = skill.permanent = true;
    return;
  }
}

void GiveSkill(RowCast& cast) {
  GameMaster& master = cast.master;
  const MasterMonsterSkill& row = *cast.row;
  for (const int cardID : Occupied(master.GetTargetCards(cast.Battle(), cast.row))) {
    const Ref<CardInfoInBattle> card = master.GetBCB(cardID);
    // Picked anew for each card, so one cast can give different skills to different cards.
    const int skillID = ToInt32(cast.Battle()->PickRandom(row.ArrayParam));
    const Ref<MasterSkill> masterSkill = MasterTable::Instance().MasterSkill[skillID];
    master.GiveCardSkill(card, skillID, kGivenSkillLevel, cast.message, 0);

    // Searched after GiveCardSkill, so that a skill already listed on the card by then is reused.
    // A separate one is built when the search finds nothing.
    Ref<Skill> skill = card->skills->Find([&](const Ref<Skill>& active) { return active->masterSkillID == skillID; });
    if (!skill) skill = New<Skill>(cast.Battle(), masterSkill, card, kGivenSkillLevel);
    // Overwrites the values of a skill the card already had. Param1 is drawn before Param2, and
    // swapping the two would change the outcome of a replay. Values and lifetime are set before
    // the skill takes effect and is activated below.
    skill->Param1 = master.RandomRange(ToInt32(row.Param1Min), ToInt32(row.Param1Max));
    skill->Param2 = master.RandomRange(ToInt32(row.Param2Min), ToInt32(row.Param2Max));
    SetLifetime(*skill, masterSkill->CardMagic);
    // A skill that the card already had now stands in its list twice: replays count on it.
    master.battleStatus->User->GiveSkillInEffect(*card, skill);
    master.ActivateSkill(skill, cast.message);
  }
}

// The template arguments fix each variant at compile time, so skills that differ just in zone or
// destination share one function, and a change to it reaches all of them.
constexpr RowEffect kEffects[] = {
    {SkillType::DiscardField, DiscardZones<true, false>},
    {SkillType::DiscardHand, DiscardZones<false, true>},
    {SkillType::DiscardAll, DiscardZones<true, true>},
    {SkillType::Discard, Discard},
    {SkillType::DiscardDeck, DiscardDeck},
    {SkillType::ReshuffleAll, ReshuffleAll},
    {SkillType::DeckToTrash, DeckToTrash},
    {SkillType::AllDeckToTrash, AllDeckToTrash},
    {SkillType::KillClones, KillClones},
    {SkillType::DispelAllCardMagic, DispelAllCardMagic},
    {SkillType::Revenge, Revenge},
    {SkillType::IncreaseSnowmanWeight, IncreaseSnowmanWeight},
    {SkillType::SealCard, SealCard},
    {SkillType::UnsealCard, UnsealCard<false>},
    {SkillType::UnsealCardToDeck, UnsealCard<true>},
    {SkillType::Polymorph, Polymorph},
    {SkillType::CreateCardSetSkills, CreateCards<Make::Imprinted, false>},
    {SkillType::CreateCardToDeckSetSkills, CreateCards<Make::Imprinted, true>},
    {SkillType::CreateCardOrigin, CreateCards<Make::AsIs, false>},
    {SkillType::CreateCardOriginToDeck, CreateCards<Make::AsIs, true>},
    {SkillType::GiveSkill, GiveSkill},
};

}  // namespace

// The span owns nothing. It stays valid for the whole run because kEffects has static storage.
std::span<const RowEffect> EffectsOnCards() { return kEffects; }
