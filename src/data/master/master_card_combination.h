#pragma once

#include "data/master/master_data.h"

// What a mastery improves.
enum class MasteryType {
  Double,
  Flush,
  Triple,
  Straight,
  AllElement,
  Fire,
  Water,
  Earth,
  Attack,
  Recover,
  Health,
  Trick,
};

// The kinds of hand that the field can form.
enum class CardCombinationType {
  Double,
  Flush,
  Triple,
  Straight,
  AllElement,
  Fire,
  Water,
  Earth,
  Special,
  Classic,
  DefaultCombi = 9999,
};

// One level of a mastery.
struct MasterCardCombination : MasterData {
  using MasteryType = ::MasteryType;
  using CardCombinationType = ::CardCombinationType;

  bool Upgradable = false;
  std::string Type;  // a MasteryType name
  int ReqUserLevelToNextLevel = 0;
  int Level = 0;
  double Value = 0;

  int level() const override;
  CardCombinationType type() const;
  std::string GetDesc() const override;
  std::string GetSpriteName() const;
};
