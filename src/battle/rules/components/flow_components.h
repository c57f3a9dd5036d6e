#pragma once

#include "battle/rules/components/extra_component.h"

struct StageInfo;

// Components that decide when a stage or the battle ends, and what it pays.

// Survive the turns and the monsters give up.
struct ECRetreatAll : ExtraComponent {
  Ref<GameMessage> OnStart(GameMaster& master) override;
  Ref<GameMessage> OnEnd(GameMaster& master, std::string_view timing) override;
};

// The player dies when the turns run out.
struct ECTurnLimitCounter : ExtraComponent {
  Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing) override;
};

// The battle is won when the turns run out.
struct ECTurnLimitCounterNoDead : ExtraComponent {
  Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing) override;
};

// The battle is lost when the turns run out.
struct ECTurnLimitCounterNoDeadLose : ExtraComponent {
  Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing) override;
};

// A reward that is banked when its stage is cleared.
struct ECStageRewardBox : ExtraComponent {
  Ref<GameMessage> OnStageClear(GameMaster& master) override;
};

// Clears its stage by a goal other than an empty field. Data gives "Condition" and "Value" in the parameters.
struct ECClearStageCondition : ExtraComponent {
  int Value = 0;
  std::string Condition;

  Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing) override;
  void OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) override;
  int GetRemainValue(const Ref<StageInfo>& stage) const;
  bool IsClear(const Ref<StageInfo>& stage) const;

 protected:
  void ReadParams() override;
};
