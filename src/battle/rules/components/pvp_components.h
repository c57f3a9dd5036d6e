#pragma once

#include "battle/rules/components/extra_component.h"

// The structures of a PvP battle, which the PvP engines build themselves.

// Falls when a wave is cleared, and lets the player choose the next one. Param1 is its index.
struct PvPInhibitor : ExtraComponent {
  PvPInhibitor();

  double AttackDelta = 0;
  double HealthDelta = 0;
  int MobLevelUp = 0;
  int MaxMulligenCnt = 0;
  int NextMonsterCandidateCnt = 0;
  bool NextMonsterMulliganEach = false;

  Ref<GameMessage> OnEnd(GameMaster& master, std::string_view timing) override;
};

// The last structure: whoever brings its hit points (Param1) to 0 wins.
struct PvPNexus : ExtraComponent {
  PvPNexus();
  explicit PvPNexus(int hitPoints);

  bool ShowHPWhenStart = false;

  Ref<GameMessage> OnStart(GameMaster& master) override;
  Ref<GameMessage> GetUpdateMessage(GameMaster& master) override;
};

// The redraws (Param1) that all of a battle's monster choices share.
struct PvPNextMonsterMulligan : ExtraComponent {
  PvPNextMonsterMulligan();
};
