/*
 * Decides which skills a transcended card may roll. TrSkillsOffered passes each table row through
 * ShowAble, which checks the grade range and then requires every entry of Constraint to hold for
 * the card's master row.
 */
#include "data/master/master_tr.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/record_helpers.h"

namespace {

// None for a name that cards do not have.
Value CardTrait(const MasterCard& card, const std::string& name) {
  // A real field of the record wins; "Class" is computed from Job only when no field has that
  // name.
  if (const FieldInfo* field = ClassOf<MasterCard>().FindField(name)) return field->Read(card);
  return name == "Class" ? Value(MasterCard::GetJobCategory(card.Job)) : Value();
}

bool ConstraintHolds(const MasterCard& card, const std::string& key, const Value& expected) {
  const Value actual = CardTrait(card, Text::Replace(key, "!", ""));
  // A missing trait never matches, so a plain key on it fails while a negated one holds.
  const bool matches =
      !actual.IsNone() && (expected.IsList() ? expected.AsList().Contains(actual) : expected == actual);
  return matches != key.starts_with('!');
}

}  // namespace

Ref<MasterSkill> MasterTR::GetMasterSkill() const {
  const auto& skills = Tables().MasterSkill;
  // An ID at or past the table's end gives null.
  return SkillParam1 < skills.Count() ? skills[ToInt32(SkillParam1)] : nullptr;
}

int MasterTR::GetSkillLv() const { return ToInt32(SkillParam2); }

bool MasterTR::ShowAble(const Ref<CardInfo>& ci, int TrGrade) const {
  // A card whose own grade is negative is tested as grade 0.
  const int grade = TrGrade == -1 ? std::max(ci->TrGrade, 0) : TrGrade;
  if (grade < MinGrade || grade > MaxGrade) return false;
  if (!Constraint.IsMap()) return true;
  for (const auto& [key, expected] : Constraint.AsMap()) {
    if (!ConstraintHolds(*Tables().MasterCard[ci->MasterCardID], key, expected)) return false;
  }
  return true;
}

List<Ref<MasterTR>> TrSkillsOffered(const Ref<CardInfo>& card, int grade) {
  List<Ref<MasterTR>> skills =
      Tables().MasterTR.Where([&](const Ref<MasterTR>& row) { return row && row->ShowAble(card, grade); });
  std::stable_sort(skills.Items().begin(), skills.Items().end(),
                   [](const auto& x, const auto& y) { return x->Tier < y->Tier; });
  return skills;
}
