#pragma once

#include "data/master/master_data.h"

struct ExtraAbility;

// A passive bonus that a guild unlocks and its members learn.
struct MasterGuildSkill : MasterData {
  int MaxLevel = 0;
  int ReqGuildLv = 0;
  std::string Icon;
  std::string Type;
  List<double> Values;   // by level, from level 1
  List<int> UserPrices;  // of the next level, by the current one
  List<int> GuildPrices;
  Dict Param;
  List<Ref<ExtraAbility>> Abilities;

  // Unaffordable past the last level.
  int GetUserPrice(int skillLevel) const;
  int GetGuildPrice(int skillLevel) const;

  using MasterData::GetDesc;
  std::string GetDesc(int skillLevel) const;
};
