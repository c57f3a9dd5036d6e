#pragma once

#include "battle/model/cc_clonable.h"
#include "battle/model/enums.h"
#include "data/master/master_card_combination.h"

// One term of the attack multiplier: a combination of the field cards, or a bonus from a skill or an artifact.
struct CardCombinationInfo : CCClonable {
  JobCategory jobCategory = JobCategory::Sword;
  Job job = Job::Knight;
  CardCombinationType Type{};
  double ValueToMul = 0;
  double ValueToAdd = 0;  // added after all the factors are multiplied
  int Tier = 0;           // colours the title
  int CasterMasterID = 0;
  int SkillID = 0;
  int MasterArtifactID = 0;

  CardCombinationInfo() = default;
  CardCombinationInfo(CardCombinationType type, double multiplier);

  // A text key or a plain name. A clone has none.
  void SetName(std::string name) { title = std::move(name); }
  const std::string& GetTitleKey() const { return title; }
  std::string GetTitle() const;

 private:
  std::string title;
};
