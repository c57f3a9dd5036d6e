#pragma once

#include "data/master/master_data.h"

// An artifact of the masters lab.
struct MasterLabArtifact : MasterData {
  std::string Type;  // an Artifact class
  std::string ActivateCondition;
  std::string Sound;
  double Value = 0;
  int MinStage = 0;
  int Tier = 0;
  std::optional<List<Dict>> Extension;  // even an empty list adds its count to the description's arguments

  std::string GetDesc() const override;
  std::string GetDesc(double comfortRatio) const;
};

// An artifact of the guild-battle map.
struct MasterGuildBattleArtifact : MasterData {
  int ActiveOrder = 0;
  int TilePoint = 0;
  std::string Type;  // a GuildBattleArtifact class
  std::string ActivateCondition;
  double Value = 0;
  std::optional<List<Dict>> Extension;
  Dict ExtraParams;  // copied into the artifact's fields of the same names
  int MinBossCnt = 0;
  int MaxBossCnt = 0;
  bool OnlyBoss = false;

  std::string GetDesc() const override;
  std::string GetDesc(double comfortRatio) const;
  std::string GetTooltip() const;
};
