#pragma once

#include "battle/model/card_interface.h"
#include "data/master/master_data.h"

// The skill in one transcendence slot of a card. `ID` is its row in MasterTR; a negative one marks an empty slot.
// Clones of a card share it.
struct TrSkill : MasterData, IPreApplySkill {
  int Tier = 0;
  int Cost = 0;            // as stored; cards pay GetCost()
  double SkillParam1 = 0;  // the master skill it grants
  double SkillParam2 = 0;  // that skill's level
  double SkillParam3 = 0;
  std::string SkillType;

  double GetParam1() const override;
  double GetParam2() const override;
  Value GetExtraParam(const std::string& name) const override;
  std::string GetMagic() const override;
  int GetCost() const override;

  Ref<MasterSkill> GetMasterSkill() const;
  bool IsWildSkill() const;
  std::string GetNameWithTierColor() const;
};
