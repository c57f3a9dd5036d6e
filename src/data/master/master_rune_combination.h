#pragma once

#include "data/master/master_data.h"

struct BattleUser;
struct RuneAbility;
struct RuneInfo;
struct UserInfo;

// A rune set: abilities that apply while the board holds the right runes.
struct MasterRuneCombination : MasterData {
  List<Ref<RuneAbility>> Ability;
  List<int> Combination;      // MasterRune IDs
  List<int> TypeCombination;  // one rune type per slot; takes precedence unless empty
  std::string RuneBoardParticle;
  std::string RuneBoardActParticle;
  bool Additional = false;  // the runes keep their own abilities
  int Tier = 0;
  double PvPScore = 0;
  int SortOrder = -1;

  std::string GetDesc() const override;
  std::string GetDesc(const Ref<UserInfo>& user) const;
  std::string GetDesc(const Ref<BattleUser>& user, double comfortRatio) const;
  std::string GetTooltip() const;
  std::string GetNameWithTierColor() const;

  // The player's runes that would fill the set, as far as they go. Rune levels never restrict the choice.
  List<Ref<RuneInfo>> GetEquipableRuneInfos(const Ref<UserInfo>& user, bool checkLv = false) const;
  bool IsEquippable(const Ref<UserInfo>& user, bool checkLv = false) const;
};
