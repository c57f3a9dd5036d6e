#pragma once

#include "data/master/master_data.h"

// One level of a mastery.
struct MasterCardCombination : MasterData {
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
