// The words that make, divide, merge and transform cards.

#include "battle/rules/cards/card_magic.h"
#include "battle/rules/rule_steps.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"

using namespace EngineSupport;

namespace {

using Card = Ref<CardInfoInBattle>;
constexpr float kPauseAfterLastCard = 0.5f;

Ref<MasterCard> MasterCardOf(const Value& id) { return MasterTable::Instance().MasterCard[id.To<int>()]; }

// The new card takes its level, grade and IsTr from the card that makes it; only the master card
// differs.
Card CreateLike(const CardMagicStep& step, int masterCardID) {
  return step.master.CreateCardDuringBattle(masterCardID, step.target->Level, step.target->Grade, step.target->IsTr);
}

// An empty particle and the word "None" both leave the field off the message. ReportChange
// differs: it sets the field whatever the text is.
void AddExtraParticle(const CardMagicStep& step, const Ref<GameMessage>& message) {
  const std::string& particle = step.skill->ExtraParticle;
  if (!particle.empty() && particle != "None") message->Set("ExtraParticle", particle);
}

// Adds no message of its own, so the caller has to report the loss in the message it builds. The
// record stays readable through step.target, and DivideCard still takes the stats from it
// afterwards.
void DestroySilently(const CardMagicStep& step) {
  step.master.RemoveCard(step.target->ID);
  step.State()->User->DestroyCard(*step.target);
}

// A product such as "Atk*Param1*0.5". A term that is neither a number nor a known word counts as 1.
double GetValue(const CardMagicStep& step, const Value& expression) {
  using Step = const CardMagicStep&;
  // The stats are those of step.target, the card that makes the new one, not of the new card. With
  // an attack of 200 and a Param1 of 3, "Atk*Param1*0.5" gives 200 * 3 * 0.5 = 300.
  static const Map<std::string, double (*)(Step)> kTerms{
      {"Param1", [](Step s) { return s.P1(); }},
      {"Param2", [](Step s) { return s.P2(); }},
      {"Atk", [](Step s) { return s.target->GetAtk(s.State()); }},
      {"AtkWithoutTempMagic", [](Step s) { return s.target->GetAtkWithoutTempMagic(s.State()); }},
      {"Rcv", [](Step s) { return s.target->GetRcv(s.State()); }},
      {"RcvWithoutTempMagic", [](Step s) { return s.target->GetRcvWithoutTempMagic(s.State()); }},
      {"AtkOrigin", [](Step s) { return s.target->AtkOrigin; }},
      {"RcvOrigin", [](Step s) { return s.target->RcvOrigin; }},
      {"Multi", [](Step s) { return s.State()->currentMultiplier(); }},
  };
  double product = 1;
  for (const std::string& term : Text::Split(expression.ToString(), '*')) {
    product *= kTerms.Contains(term) ? kTerms[term](step) : Text::TryParseDouble(term).value_or(1);
  }
  return product;
}

// A CreateCardIDs list wins, and P1 is then ignored. Without it, CreateCardID is repeated P1
// times, and a count of zero or less gives an empty list.
List<int> CardsToCreate(const CardMagicStep& step) {
  List<int> ids;
  if (const auto listed = step.Extra("CreateCardIDs")) {
    ids = listed->To<List<int>>();
  } else {
    for (int count = ToInt32(step.P1()); ids.Count() < count; CheckRound(ids.Count())) {
      ids.Add(step.Extra("CreateCardID").value_or(Value()).To<int>());
    }
  }
  // Picks places in the list, not distinct cards: an ID listed twice can be picked twice. The
  // shuffle happens even if the count covers the whole list, so the order of creation changes as
  // well.
  if (const auto keep = step.Extra("RandomPickCount")) {
    step.State()->ShuffleList(ids);
    ids = ids.Take(keep->To<int>());
  }
  return ids;
}

// Each override on the maker gets one draw, until one succeeds.
int OverriddenCardID(const CardMagicStep& step, int masterCardID) {
  const auto state = step.State();
  for (const Ref<Skill>& held : step.target->skills) {
    // The word is tested first, so other skills use up no draw. With a Param1 of 0.3, a draw of
    // 0.25 replaces the card and ends the search, while 0.6 passes on to the next override.
    if (held->CardMagic == "OverrideCreateCardID" && state->RandomValue() <= held->GetParam1(state)) {
      return held->FindExtraParam(state, "OverrideCreateCardID").value_or(Value()).To<int>();
    }
  }
  return masterCardID;
}

// Builds one card from the maker's side: the override may replace the ID, then the maker's stats
// feed the expressions. ApplyCreateInBattleCardStat comes last, as in MakeClone and DivideCard, so
// that it works on the final base values.
Card MakeCard(const CardMagicStep& step, int masterCardID) {
  const Card card = CreateLike(step, OverriddenCardID(step, masterCardID));
  if (const auto attack = step.Extra("SetAtk")) {
    // The result becomes both the current and the original attack, so the new card starts at its
    // own base value and not as a boosted card.
    card->Set(&CardInfoInBattle::AtkCurrent, ToInt32(GetValue(step, *attack)));
    card->Set(&CardInfoInBattle::AtkOrigin, card->AtkCurrent);
  }
  if (const auto recovery = step.Extra("SetRcv")) {
    card->Set(&CardInfoInBattle::RcvCurrent, ToInt32(GetValue(step, *recovery)));
    card->Set(&CardInfoInBattle::RcvOrigin, card->RcvCurrent);
  }
  if (const auto extra = step.Extra("SetSkillExtraValue")) {
    card->Set(&CardInfoInBattle::SkillExtraValue, GetValue(step, *extra));
  }
  // The element is the one in effect now, with changes from skills, while the job is copied from
  // the plain field.
  if (step.Flag("CopyAtb")) card->Set(&CardInfoInBattle::attribute, step.target->GetAtb(step.State()));
  if (step.Flag("CopyJob")) card->Set(&CardInfoInBattle::job, step.target->job);
  step.master.ApplyCreateInBattleCardStat(card);
  return card;
}

// Puts a finished card away and returns the message for it, which the caller must add to its own.
// ToDeck wins over WithoutActivateSkill, which matters only when the card is used.
Ref<GameMessage> Stow(const CardMagicStep& step, const Card& card) {
  return step.Flag("ToDeck") ? step.master.InsertIntoDeck(card, false)
                             : step.master.UseCard(card, !step.Flag("WithoutActivateSkill"));
}

// Works in two passes: every card is made and announced first, then each one attacks and is put
// away. The skills applied between the passes therefore see the whole batch.
void CreateCard(const CardMagicStep& step) {
  GameMaster& master = step.master;
  const auto header = step.Report(MessageType::CreateCardReady);
  const List<int> ids = CardsToCreate(step);
  List<Card> made;
  for (int index = 0; index < ids.Count(); ++index) {
    const auto message = master.NewMessage(MessageType::MakeCard)->Set("MakerID", step.target->ID);
    made.Add(MakeCard(step, ids[index]));
    AnnounceNewCard(message, made.Last(), index, ids.Count());
    AddExtraParticle(step, header->Add(message));
  }
  // The user's list can hold the new cards by now, so they are filtered out; otherwise a card
  // would stand on both sides of the call below.
  const auto others = master.User()->cardinfos.Where([&](const Card& card) { return !made.Contains(card); });
  master.ApplyPreApplySkillsInBattle(others, made, header);

  // The attack comes before the card is put away, and both go into one sequel so that they are
  // reported in that order.
  for (const Card& card : made) {
    const auto sequel = master.NewMessage();
    if (step.Flag("Attack")) sequel->Add(step.ForceAttack(card->ID));
    // Moves the card by hand instead of through UseCard, and leaves the sequel out of the header.
    // ToDeck takes precedence: with both flags set the card goes to the deck and is reported.
    if (!step.Flag("ToDeck") && step.Flag("OnlyAddToUsed")) {  // unseen, and so is its attack
      step.State()->RemoveDeck(card->ID);
      if (!step.State()->used.Contains(card->ID)) step.State()->AddUsed(card->ID);  // its attack may have used it
      master.MakeFieldEmpty(card->ID);
      master.MakeHandEmpty(card->ID);
    } else {
      sequel->Add(Stow(step, card));
      header->Add(sequel);
    }
  }
}

// Scales by P2, originals from originals and current values from the stats in effect. With a P2 of
// 0.5, an original attack of 100 that is now boosted to 150 gives a clone with 50 and 75.
Card MakeClone(const CardMagicStep& step) {
  const Card& source = step.target;
  const Card clone = step.master.CloneCard2(source, step.skill);
  const auto scaled = [&](double stat) { return ToInt32(stat * step.P2()); };
  clone->Set(&CardInfoInBattle::AtkOrigin, scaled(source->AtkOrigin));
  clone->Set(&CardInfoInBattle::RcvOrigin, scaled(source->RcvOrigin));
  clone->Set(&CardInfoInBattle::AtkCurrent, scaled(source->GetAtk(step.State())));
  clone->Set(&CardInfoInBattle::RcvCurrent, scaled(source->GetRcv(step.State())));
  clone->Set(&CardInfoInBattle::HthOrigin, scaled(source->HthOrigin));
  // Comes before the creation stats are applied, so that step already sees a card without skills.
  if (step.Flag("NoSkill")) clone->RemoveAllSkills();
  step.master.ApplyCreateInBattleCardStat(clone);
  return clone;
}

void CloneCard(const CardMagicStep& step) {
  const auto header = step.Report(MessageType::CreateCardReady);
  const bool attacks = step.Flag("Attack");
  List<Card> clones;
  for (int index = 0; index < ToInt32(step.P1()); ++index) {
    CheckRound(index);
    clones.Add(MakeClone(step));
    const auto message = header->Add(step.master, MessageType::CloneCard)->Numbers(ToInt32(step.P1()));
    message->Set("SourceID", step.target->ID)->Set("Multiplier", attacks ? step.State()->currentMultiplier() : 1.0);
    message->Show("ClonedCardInfo", clones.Last())->Set("Depth", index);
    if (attacks) message->Set("Attack", true);
    // Numbers has put the clone count into Param1, so this marks the last clone only. With three
    // clones, just the message of Depth 2 carries the pause.
    if (index == message->Param1 - 1) message->Set("Delay", kPauseAfterLastCard);
  }
  for (const Card& clone : clones) {
    const auto sequel = header->Add(step.master);
    if (attacks) sequel->Add(step.ForceAttack(clone->ID));
    sequel->Add(Stow(step, clone));
    // The skill is given after the attack and after the clone is put away, so it has no part in
    // either.
    if (const auto gift = step.Extra("GiveSkillID")) {
      step.master.GiveCardSkill(clone, gift->To<int>(), step.skill->level, sequel, step.skill->btSkillLevel);
    }
  }
}

// Replaces a card in battle by P1 new ones. If the target is not in battle it is left where it is,
// but the new cards are made all the same.
void DivideCard(const CardMagicStep& step) {
  const Card& whole = step.target;
  const auto message = step.Report(MessageType::DivideCard);
  if (step.TargetIsInBattle()) {
    DestroySilently(step);
    message->Show("CusedSkill", step.skill);
  }
  AddExtraParticle(step, message);

  List<Card> halves;
  for (int count = ToInt32(step.P1()); halves.Count() < count; CheckRound(halves.Count())) {
    const Card half = CreateLike(step, step.OwnExtra("DivideCardID").To<int>());
    // Each piece gets half of the original attack, rounded down, however many pieces there are:
    // 101 gives 50 for two pieces and also for three. Boosts on the whole card are not passed on,
    // because the original value is used.
    half->Set(&CardInfoInBattle::AtkCurrent, std::floor(whole->AtkOrigin * 0.5));
    half->Set(&CardInfoInBattle::AtkOrigin, half->AtkCurrent);
    half->Set(&CardInfoInBattle::RcvCurrent, std::floor(whole->RcvOrigin * 0.5));
    half->Set(&CardInfoInBattle::RcvOrigin, half->RcvCurrent);
    half->Set(&CardInfoInBattle::attribute, whole->attribute);
    half->Set(&CardInfoInBattle::job, whole->job);
    step.master.ApplyCreateInBattleCardStat(half);
    halves.Add(half);
  }
  message->Set("DividedCardInfoList", halves);  // the live records, not clones
  for (const Card& half : halves) {
    const auto sequel = message->Add(step.master);
    // Asks the word itself, not a flag: DivideCardAttack attacks and DivideCard does not.
    if (step.WordHas("Attack")) sequel->Add(step.ForceAttack(half->ID));
    sequel->Add(step.master.UseCard(half, true));
  }
}

// Gives the card the skill slots of its new master card, keeping those that both have and those it gained elsewhere.
void SwapMasterCard(const Card& card, int masterCardID) {
  // Must be read before the ID changes, since GetMasterCard follows MasterCardID and would then
  // return the new skills.
  const auto oldSkills = card->GetMasterCard()->GetSkills().Select(&MasterSkill::ID);
  card->Set(&CardInfoInBattle::MasterCardID, masterCardID);
  const auto newSkills = card->GetMasterCard()->GetSkills().Select(&MasterSkill::ID);
  // Runs backwards so that removing a slot does not shift those still to be visited.
  for (int slot = card->SkillMetaDatas.Count() - 1; slot >= 0; --slot) {
    const int skillID = card->SkillMetaDatas[slot]->MasterSkillID;
    if (oldSkills.Contains(skillID) && !newSkills.Contains(skillID)) card->RemoveSkillByIndex(slot);
  }
  // Suppose the old master has skills 1 and 2, the new one 2 and 3, and the card holds 1, 2, 9.
  // Skill 1 is removed, leaving 2, 9, and 3 goes in at index 1, giving 2, 3, 9.
  for (int index = 0; index < newSkills.Count(); ++index) {
    if (oldSkills.Contains(newSkills[index])) continue;
    // Skills and monsters can have taken the slots before it away.
    card->GiveSKill(newSkills[index], 1, std::min(index, card->SkillMetaDatas.Count()), 0);
  }
}

// The partner survives and becomes the merged card, while step.target is destroyed. The recipe
// names the new master card and may add one skill.
void MergeInto(const CardMagicStep& step, const Card& partner, const Value& recipe) {
  step.parent->Set("TargetCards", List<int>{partner->ID, step.target->ID});
  step.skill->affectedCardIds.Add(partner->ID);
  // Saved first, because both the new stats and the message need the values from before the merge.
  const double oldAttack = partner->AtkOrigin;
  const double oldRecovery = partner->RcvOrigin;
  SwapMasterCard(partner, recipe["MergedCardID"].To<int>());
  const bool sums = step.WordHas("SumStat");
  // With the partner at 101 and the target at 60, MergeCardSumStat gives 161. The plain word
  // ignores the target's attack: a P1 of 1.25 gives 126.25, rounded up to 127.
  partner->Set(&CardInfoInBattle::AtkCurrent,
               sums ? oldAttack + step.target->AtkOrigin : std::ceil(oldAttack * step.P1()));
  partner->Set(&CardInfoInBattle::AtkOrigin, partner->AtkCurrent);
  partner->Set(&CardInfoInBattle::RcvCurrent,
               sums ? oldRecovery + step.target->RcvOrigin : std::ceil(oldRecovery * step.P2()));
  partner->Set(&CardInfoInBattle::RcvOrigin, partner->RcvCurrent);
  if (recipe.Contains("GiveSkillID")) partner->GiveSKill(recipe["GiveSkillID"].To<int>(), 1);

  const auto message = step.master.NewMessage(MessageType::MergeCard)->Card(step.target->ID);
  // The target has to be gone before the partner's OnMerged skills run below, so that they act on
  // the board as it is after the merge.
  DestroySilently(step);
  message->Set("TargetCardID", partner->ID)->Show("TargetCardInfo", partner);
  message->Set("OldAtkOrigin", oldAttack)->Set("OldRcvOrigin", oldRecovery)->Show("Skill", step.skill);
  step.master.CardSkillActivate(partner->ID, "OnMerged", message);
  step.parent->Add(message);
  // The merge can empty a hand slot, which is refilled at once. A gap in the field alone does not
  // lead to a draw here.
  if (step.State()->hand.Contains(EMPTY_ID)) step.parent->Add(step.master.GiveHand());
}

// The order of the cards counts before the order of the recipes: the first card that fits any
// recipe is used. At most one merge happens, and without a match there is no change and no
// message.
void MergeCard(const CardMagicStep& step) {
  const Value recipes = step.OwnExtra("MergeInfo");
  for (const Card& partner : CardsOf(step.master, Without(step.master.FieldAndHand(), step.target->ID))) {
    for (const Value& recipe : recipes.AsList()) {
      if (recipe["TargetCardID"].To<int>() == partner->MasterCardID) return MergeInto(step, partner, recipe);
    }
  }
}

// One draw is compared with the running sum of the chances. For entries of 0.2 and 0.3, a draw of
// 0.1 takes the first, 0.4 the second, and 0.7 neither, which falls back to TransformCardID.
Value PickTransformation(const CardMagicStep& step) {
  if (const auto table = step.Extra("RandomTransform")) {
    const double draw = step.State()->RandomValue();
    double chance = 0;
    for (const Value& entry : table->AsList()) {
      chance += entry["Chance"].To<double>();
      if (draw <= chance) return step.State()->PickRandom(entry["IDs"].AsList());
    }
  }
  return step.OwnExtra("TransformCardID");
}

void ReportChange(const CardMagicStep& step) {
  step.Report(MessageType::CardChange)
      ->Show("CardInfo", step.target)
      ->Set("ExtraParticle", step.skill->ExtraParticle.str());
}

// The copy is taken before Apply overwrites the card, because it keeps the former job for CopyJob
// and for a later Untransform. BlockAddHidden leaves no such record behind.
void Transform(const CardMagicStep& step) {
  const Card former = Clone(step.target);
  if (!step.Flag("BlockAddHidden")) step.State()->hidden.Add(former);
  step.target->Apply(MasterCardOf(PickTransformation(step)));
  RemoveCopiedSlots(step.target);
  if (step.WordHas("CopyJob")) step.target->Set(&CardInfoInBattle::job, former->job);
  ReportChange(step);
}

void Untransform(const CardMagicStep& step) {
  step.target->Apply(MasterCardOf(step.OwnExtra("UntransformCardID")));
  List<Card>& hidden = step.State()->hidden;
  // The hidden record supplies only the job; the master card comes from the skill's parameter. The
  // record is removed once used, and if there is none the job stays as Apply left it.
  const int index = hidden.FindIndex([&](const Card& former) { return former->ID == step.target->ID; });
  if (index >= 0) step.target->Set(&CardInfoInBattle::job, hidden.RemoveAt(index)->job);
  ReportChange(step);
}

}  // namespace

// Words that share a function are told apart inside it by WordHas, so the spelling of a key
// decides what it does. Always wraps the functions that return no WordResult.
CardMagicWords CreationWords() {
  return {
      {"CreateCard", Always<CreateCard>},   {"Clone", Always<CloneCard>},
      {"DivideCard", Always<DivideCard>},   {"DivideCardAttack", Always<DivideCard>},
      {"MergeCard", Always<MergeCard>},     {"MergeCardSumStat", Always<MergeCard>},
      {"Transform", Always<Transform>},     {"TransformCopyJob", Always<Transform>},
      {"Untransform", Always<Untransform>},
  };
}
