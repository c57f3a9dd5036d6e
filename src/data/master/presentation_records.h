#pragma once

#include "data/master/master_data.h"

// A tip of the battle loading screen.
struct MasterLoadingTip : MasterData {
  float ImgPosY = 0;
  float ImgSizeY = 0;
  float TitleY = 0;
  float DescY = 0;
  float MinShowSec = 0;
  int ShowLevelMin = 0;
  int ShowLevelMax = 0;  // included
  int DescSize = 0;
  std::string GameMod;  // "Normal" for the general tips
  std::string Title;
  bool IsMonster = false;
  List<int> ShowDungeons;
};

// The colours of a battle map.
struct MapInfo : MasterData {
  std::string Map;
  std::string MonsterAppearEffectColor;
  std::string BackgroundHairColor;  // of the overlay on the background
};

// The colours of a rank list.
struct RankColorInfo : MasterData {
  std::string BackgroundColor;
  std::string ReplayColor;
};

// The device's kinds of vibration, by their numbers in the table.
enum class HapticKind { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, None };

// The vibration that goes with a sound effect.
struct HapticTuple : MasterData {
  std::string SoundFile;
  HapticKind HapticType = HapticKind::Selection;
  List<int64_t> pattern;  // milliseconds per step
  List<int> amplitudes;
};
