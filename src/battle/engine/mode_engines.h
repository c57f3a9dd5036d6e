#pragma once

#include "battle/engine/game_master.h"

// The arena and the legend arena: the deck is shuffled out of sight, under the arena's own opening.
struct GMArena : GameMaster {
  using GameMaster::GameMaster;

  Ref<GameMessage> GameStart(const Ref<UserAction>& act) override;
};

// The masters lab: every stage begins with a choice of artifacts.
struct GMLab : GameMaster {
  using GameMaster::GameMaster;

  Ref<GameMessage> GameStart(const Ref<UserAction>& act) override;
  Ref<GameMessage> EnterStage() override;
  Ref<GameMessage> UseArtifactBag();
};
