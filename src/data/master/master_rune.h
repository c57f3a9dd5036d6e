#pragma once

#include "data/master/master_data.h"

struct BattleUser;
struct RuneAbility;

// A rune for a deck's rune board.
struct MasterRune : MasterData {
  int SellPrice = 0;
  int Exp = 0;  // given as material
  int Tier = 0;
  int ReqLv = 0;
  int Type = 0;
  int UseCount = 0;  // above 0 the rune is consumable and owned in counted stacks
  List<Ref<RuneAbility>> Ability;
  std::string Color;
  std::string EquipEff;
  std::string CollectionBuff;  // the verb of its collection bonus
  double PvPScore = 0;
  int SortOrder = -1;
  bool Gachable = false;

  bool IsArtificialRune() const;
  bool IsExpRune() const;
  bool ShowReqLevel() const;

  std::string GetName() const override;  // in the tier's colour
  std::string GetTierString() const;
  std::string GetTypeString() const;
  std::string GetRequireLevelString() const;
  std::string GetDesc() const override;
  std::string GetDesc(const Ref<BattleUser>& user, double comfortRatio) const;
  std::string GetTooltip() const;
  std::string StoneImg() const;
};

// The odds of composing runes of a tier at a compose level.
struct MasterRuneCompose : MasterData {
  int Tier = 0;
  int Level = 0;
  int PriceBase = 0;
  int ReqLevel = 0;
  List<double> Chances;  // by resulting tier
};
