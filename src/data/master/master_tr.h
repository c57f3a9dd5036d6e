#pragma once

#include "data/master/master_data.h"

struct CardInfo;
struct MasterSkill;

// A skill that a transcended card can roll.
struct MasterTR : MasterData {
  int Tier = 0;
  int MinGrade = 0;
  int MaxGrade = 0;
  int Cost = 0;
  int Rareness = 0;
  float SkillParam1 = 0;  // the MasterSkill ID
  float SkillParam2 = 0;  // its level
  double Chance = 0;      // a weight
  Value Constraint;       // MasterCard fields (or "Class") and the values they must have; ! negates
  bool ExclusiveSkill = false;

  Ref<MasterSkill> GetMasterSkill() const;
  int GetSkillLv() const;
  bool ShowAble(const Ref<CardInfo>& ci, int TrGrade = -1) const;  // -1: the card's own grade
};

// The enabled skills that the card may roll at the grade: lower tiers first, in the table's order within a tier.
List<Ref<MasterTR>> TrSkillsOffered(const Ref<CardInfo>& card, int grade);
