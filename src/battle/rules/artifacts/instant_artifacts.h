#pragma once

#include "battle/model/enums.h"
#include "battle/rules/artifacts/artifact.h"

// Artifacts that do their work once, when they are picked up.

// Adds `Value` hand slots.
struct RobotHand : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Raises the most swap chances by `Value`.
struct TricksterGloves : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Gives `Value` swap chances, even past the maximum.
struct BluePotion : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Raises the maximum hit points by a share of the starting ones.
struct YellowDustPotion : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Raises the maximum hit points by a fixed amount.
struct YellowPotion : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
  double GetDescParam(double comfortRatio) const override;
};

// Makes every card tier `Value`.
struct Neuralyzer : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Gives a shield against the next `Value` attacks.
struct Frypan : Artifact {
  std::string overrideIconName = "MasterSkillIcon294";

  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Lets the player pick three legend cards.
struct LegendCardCollection : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Shuffles a copy of every card into the deck.
struct CopyMachine : Artifact {
  Ref<GameMessage> OnStart(GameMaster& master) override;
};

// Gives every card of one category the same job.
struct ChangeJobArtifact : Artifact {
  JobCategory targetClass = JobCategory::Wild;
  Job destJob = Job::Wild;

  Ref<GameMessage> OnStart(GameMaster& master) override;
};

struct PopularSword : ChangeJobArtifact {
  PopularSword();
};

struct PopularStaff : ChangeJobArtifact {
  PopularStaff();
};

struct PopularBook : ChangeJobArtifact {
  PopularBook();
};
