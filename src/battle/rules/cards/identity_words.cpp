// The words that change a card's element or job. The new value lives in the attached copy's Param1.

#include "battle/rules/cards/card_magic.h"
#include "core/sequence_util.h"

using namespace EngineSupport;

namespace {

bool Asks(const CardMagicStep& step, std::string_view key, std::string_view choice) {
  return step.Extra(key).value_or(Value()).ToString() == choice;
}

// BestElement and BestJob judge a complete combination, so a single empty slot makes both give up
// and the word fails.
bool FieldIsFull(const CardMagicStep& step) { return !step.State()->field.Contains(EMPTY_ID); }

// The element that gives the field its best multiplier; the earliest wins a tie.
std::optional<CardAttribute> BestElement(const CardMagicStep& step) {
  if (!FieldIsFull(step)) return std::nullopt;
  // The trials run on clones, so the cards in play keep their elements. A target that is not on
  // the field has no clone here and ends the search.
  const auto field = CloneAll(CardsOf(step.master, step.State()->field));
  const auto trial = field.Find([&](const auto& card) { return card->ID == step.target->ID; });
  if (!trial) return std::nullopt;
  // These skills would hide the element that each trial sets on the clone. Those with "Super" stay
  // and keep their effect during the trials.
  DropSkills(trial, [](const Ref<Skill>& held) {
    return Text::Contains(held->CardMagic, "ChangeAtb") && !Text::Contains(held->CardMagic, "Super");
  });

  CardAttribute choice = step.target->GetAtb(step.State());
  // Starts below any real multiplier so that Fire can win at any value. With 1.5 for Fire and 2
  // for both Water and Earth, Water is chosen.
  double best = std::numeric_limits<double>::lowest();
  for (CardAttribute element : {CardAttribute::Fire, CardAttribute::Water, CardAttribute::Earth}) {
    trial->Set(&CardInfoInBattle::attribute, element);
    const double multiplier = GameMaster::GetMultiplier(step.master.CalcCombination(AsICardInfos(field), false));
    if (multiplier > best) {
      best = multiplier;
      choice = element;
    }
  }
  return choice;
}

// The first job that the field's best combination has and the field lacks.
std::optional<Job> BestJob(const CardMagicStep& step) {
  if (!FieldIsFull(step)) return std::nullopt;
  // A card with ChangeJobAbsolute counts as Wild, which leaves its job open when the best
  // combination is sought.
  const List<Job> jobs = CardsOf(step.master, step.State()->field).Select([](const Ref<CardInfoInBattle>& card) {
    return card->HasSkill("ChangeJobAbsolute") ? Job::Wild : card->GetJob();
  });
  const List<Job> lacking = Util::Difference(step.master.GetBestJobCombination(jobs), jobs);
  return lacking.Empty() ? std::nullopt : std::optional(lacking[0]);
}

void ReportElement(const CardMagicStep& step) {
  step.Report(MessageType::ChangeAtb)->Set(RuleValue::Atb, step.target->GetAtb(step.State()));
}

// Without AbsoluteAtb the attached copy already holds the element, and only the report is left to
// do.
WordResult ChangeElement(const CardMagicStep& step) {
  if (Asks(step, "SetAtb", "AbsoluteAtb")) {
    const auto element = BestElement(step);
    if (!element) return WordResult::Failed;
    // Has to be set before the report, which reads the element back through GetAtb.
    step.attached->Param1 = static_cast<int>(*element);
  }
  ReportElement(step);
  return WordResult::Done;
}

// A negative step can leave the element below Fire, as it does on the server.
void RotateElement(const CardMagicStep& step) {
  // Changes the card's own attribute, not the attached copy. With three elements, value 2 and a
  // step of 2 give (2 + 2) % 3 = 1.
  step.target->Set(&CardInfoInBattle::attribute,
                   CardAttribute{(static_cast<int>(step.target->attribute) + ToInt32(step.P1())) % 3});
  ReportElement(step);
}

WordResult ChangeJob(const CardMagicStep& step) {
  if (Asks(step, "SetJob", "AbsoluteJob")) {
    const auto job = BestJob(step);
    if (!job) return WordResult::Failed;
    step.attached->Param1 = static_cast<int>(*job);
    // The job is settled now, so the card must not count as Wild the next time BestJob looks at
    // the field.
    DropSkills(step.target, [](const Ref<Skill>& held) { return held->CardMagic == "ChangeJobAbsolute"; });
  }
  const auto message = step.Report(MessageType::ChangeJob)->Set("Job", step.target->GetJob());
  if (const auto particle = step.Extra("ChangeParticle")) message->Set("ChangeParticle", particle->ToString());
  return WordResult::Done;
}

}  // namespace

// ChangeElement does not look at the word, so all the words mapped to it are treated alike here.
CardMagicWords IdentityWords() {
  return {
      {"ChangeAtb", ChangeElement},
      {"ChangeAtbUntilUsed", ChangeElement},
      {"ChangeAtbPersist", ChangeElement},
      {"ChangeAtbToMine", ChangeElement},
      {"ChangeAtbToMinePersist", ChangeElement},
      {"UpdateAtb", ChangeElement},
      {"IncreaseAtbPersist", Always<RotateElement>},
      {"ChangeJob", ChangeJob},
      {"UpdateJob", ChangeJob},
  };
}
