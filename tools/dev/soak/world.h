#pragma once

#include "dev/soak/dice.h"

namespace Soak {

// Made-up master data: a few dozen cards and monsters with skills drawn from every vocabulary, and rows for every mode.
struct World {
  // Cards below DECK_SLOT_COUNT fit the deck slot of their ID. Myths and wild cards follow.
  static constexpr int kCardCount = 33;
  static constexpr int kMythCard = 27;
  static constexpr int kMonsterCount = 20;
  static constexpr int kMineStone = kMonsterCount;
  static constexpr int kRuneCount = 6;
  static constexpr int kGuildArtifactCount = 3;

  uint64_t seed = 0;
  bool skills = true;          // without them cards and monsters only trade blows
  double monsterStrength = 1;  // scales hit points and attack

  // Replaces everything in MasterTable::Instance().
  void Install() const;

  // An author that knows the names of this world's rows and words: $card, $monster, $component and so on.
  Author MakeAuthor(uint64_t authorSeed) const;
};

// The parts of Install.
void DefineCardNames(Author& author);
void AddCardSkills(Author& author);
void AddMonsters(Author& author, const World& world);
void AddModes(Author& author, const World& world);

}  // namespace Soak
