#pragma once

#include "battle/rules/artifacts/artifact.h"

// Artifacts that act at each occurrence of their event.

// Gives `Value` mana.
struct ManaGenerator : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

// Gives back one swap chance.
struct RecycleShunt : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

// Refills the swap chances.
struct TricksterHat : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

// Raises the maximum hit points by a share of the starting ones.
struct GiantHeart : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

// Raises the attack of the field cards by a share that keeps growing.
struct GiantFist : Artifact {
  int passedTurn = 1;

  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
  double GetValue() const { return Value * passedTurn; }
};

// Shoots one random monster for a share of its maximum hit points.
struct RevolverArtifact : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

struct TricksterRevolver : RevolverArtifact {};

struct MagicTechRevolver : RevolverArtifact {};

// A revolver that fires only while the swap chances are full.
struct TricksterTurret : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

// Shoots every monster for a share of the player's maximum hit points.
struct MagicTechTurret : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

// Reveals the top `Value` cards of the deck.
struct TricksterFluoroscope : Artifact {
  using Artifact::Do;
  Ref<GameMessage> Do(GameMaster& master) override;
};

// Turns a share of the damage taken into a shield that lasts until it is used up.
struct ShieldGenerator : Artifact {
  int64_t ShieldAmount = 0;

  using Artifact::Do;
  void Do(GameMaster& master, const Ref<GameMessage>& parent) override;
};
