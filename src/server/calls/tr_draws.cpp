/*
 * Finds the skills a card may be offered, draws candidates among them, and makes the chosen row
 * into a skill for the card. TrSkillPool does the filtering, so DrawTrCandidates looks only at
 * chances and relies on each being above zero. The bonus ratio is drawn separately, from steps in
 * the constants.
 */
#include "server/calls/tr_draws.h"

#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "server/accounts/secrets.h"

namespace {

constexpr int kSteps = 1 << 30;  // the resolution of a draw

double Number(const Value& value, double otherwise) { return value.IsNumber() ? value.As<double>() : otherwise; }

// The half step keeps the point off both ends, so it is above zero and below the total.
double DrawPoint(double total) { return (Secrets::RandomBelow(kSteps) + 0.5) / kSteps * total; }

// Gathers both the single skill and the list of skills; empty places and negative IDs are skipped.
List<int> CarriedIDs(const CardInfo& card) {
  List<int> ids;
  if (card.TrSkill && card.TrSkill->ID >= 0) ids.Add(card.TrSkill->ID);
  for (const Ref<TrSkill>& skill : card.TRSkills) {
    if (skill && skill->ID >= 0) ids.Add(skill->ID);
  }
  return ids;
}

}  // namespace

List<Ref<MasterTR>> TrSkillPool(const Ref<CardInfo>& card) {
  const int grade = std::max(card->TrGrade, 0);
  const List<int> carried = CarriedIDs(*card);
  return MasterTable::Instance().MasterTR.Where([&](const Ref<MasterTR>& row) {
    return row && row->Enabled && row->Chance > 0 && !carried.Contains(row->ID) && row->ShowAble(card, grade);
  });
}

Ref<TrSkill> TrSkillOf(const MasterTR& row) {
  const Ref<TrSkill> skill = New<TrSkill>();
  skill->ID = row.ID;
  skill->Name = row.Name;
  skill->Desc = row.Desc;
  skill->Img = row.Img;
  skill->Enabled = true;
  skill->Tier = row.Tier;
  skill->Cost = row.Cost;
  skill->SkillParam1 = row.SkillParam1;
  skill->SkillParam2 = row.SkillParam2;
  return skill;
}

List<Ref<MasterTR>> DrawTrCandidates(const List<Ref<MasterTR>>& pool, int sure) {
  List<Ref<MasterTR>> left = pool;
  List<Ref<MasterTR>> drawn;
  const Ref<MasterTR> sureRow = left.Find([&](const Ref<MasterTR>& row) { return row->ID == sure; });
  // The sure skill leaves the pool before the weights are summed, so its chance does not affect
  // the other draws. From a pool of five with a sure skill, two more are drawn and it is inserted
  // at one of three places.
  if (sureRow) left.Remove(sureRow);
  const int wanted = std::min(kTrCandidateCount, pool.Count());
  while (drawn.Count() < wanted - (sureRow ? 1 : 0) && !left.Empty()) {
    double point = DrawPoint(left.Sum(&MasterTR::Chance));
    // Stands if rounding keeps the point from falling below zero in the walk.
    Ref<MasterTR> pick = left.Last();
    for (const Ref<MasterTR>& row : left) {
      point -= row->Chance;
      if (point < 0) {
        pick = row;
        break;
      }
    }
    drawn.Add(pick);
    // Removing the pick keeps the candidates distinct, and the next round sums the chances of what
    // is left.
    left.Remove(pick);
  }
  if (sureRow) drawn.Insert(Secrets::RandomBelow(drawn.Count() + 1), sureRow);
  return drawn;
}

int DrawGuaranteeBonusRatio() {
  const double point = DrawPoint(1.0);
  double reached = 0;
  for (const Dict& step : MasterTable::Const()->TRSkillGuaranteeBonus) {
    reached += Number(step.GetOr("Chance"), 0);
    if (point < reached) return std::max(1, ToInt32(Number(step.GetOr("Ratio"), 1)));
  }
  return 1;
}
