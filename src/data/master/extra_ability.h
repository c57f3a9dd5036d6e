#pragma once

#include "base/base.h"

struct UserInfo;

// One passive effect of a rune, a piece of equipment, a guild skill or a collection.
struct ExtraAbility : Object {
  std::string Target;  // words separated by ","
  std::string Magic;
  std::string ActivateTiming;  // unset for a permanent effect
  double Param1 = 0;
  double Param2 = 0;
  std::string Param1Mod;  // "MOD_ITEM_LEVEL" and "MOD_USER_LEVEL" scale the parameter
  std::string Param2Mod;
  std::string ExtraParam;
  bool ShowIcon = true;

  double GetParam1(int equipmentInfoLevel) const;
  double GetParam2(int equipmentInfoLevel) const;
  std::string GetCondition() const;

  virtual std::string GetDesc() const;
  virtual std::string GetDesc(int userLevel, double comfortRatio) const;  // level -1 leaves the parameters unscaled
  virtual std::string GetDescKey() const;
};

// An ability of a rune or of a rune set.
struct RuneAbility : ExtraAbility {};

// An ability of equipment: it grows with the piece's level, not with the player's.
struct EquipAbility : ExtraAbility {
  std::string GetDesc() const override;
  std::string GetDesc(int equipLevel, double comfortRatio) const override;
  std::string GetDescKey() const override;
  double GetTotalParam(int equipLevel) const;
};
