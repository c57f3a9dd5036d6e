#pragma once

#include "battle/model/skill_timing.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_debuff.h"

// Components that fight: they hurt the player or the monsters, or act for a card.

// Hurts the player every turn by a share (Param1) of the starting hit points.
struct ECGas : ExtraComponent {
  Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing) override;
};

// Holds the gas off while it lasts.
struct ECGasFilter : ExtraComponent {};

// Poisons every monster that enters a stage.
struct ECPoison : ExtraComponent {};

// Strikes every monster for Param2 on its last count-down.
struct ECAllEnemyDamageOnTime : ExtraComponent {
  Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing) override;
};

// Strikes every monster for Param2 on each count-down.
struct ECDamageAll : ExtraComponent {
  Ref<GameMessage> OnProceedTurn(GameMaster& master, std::string_view timing) override;
};

// Strengthens magic cards while it lasts.
struct ECFullMoon : ExtraComponent {
  Ref<GameMessage> OnEnd(GameMaster& master, std::string_view timing) override;
};

// Dead monsters come back as Param1 cards of the player's, with a share (Param2) of the caster's stats.
struct ECRaiseDead : ExtraComponent {
  void OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) override;

 protected:
  void ReadParams() override;

 private:
  Ref<CardInfoInBattle> RaiseCard(GameMaster& master, const Ref<CardInfoInBattle>& caster) const;

  // A clone does not carry these, so the component is idle in a cloned battle: replays count on it.
  std::string EventTiming;
  std::string SetStat;
  std::string CreateCardGoTo;
  std::string CreateParticle;
  int CreateCardID = 0;
  float ParticleDelay = 0;
};

// The caster leaves the field and strikes back, for Param2, at each monster that attacks.
struct ECCounterAtk : ExtraComponent {
  Ref<GameMessage> OnStart(GameMaster& master) override;
  void OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) override;
  Ref<GameMessage> OnEnd(GameMaster& master, std::string_view timing) override;

 protected:
  void ReadParams() override;

 private:
  // A clone does not carry these, so the component is idle in a cloned battle: replays count on it.
  std::string EventTiming;
  std::string CardGoToAfterEnd;
  std::string AtkEff;
  float WaitBeforeHide = 0;
  float WaitAfterUnhide = 0;
  float DelayAfterAtkEff = 0;
  bool RemoveCardBeforeCounter = true;
};

// Keeps a debuff on every monster while it lasts.
struct ECActivateMonDebuff : ExtraComponent {
  ::DebuffType DebuffType = ::DebuffType::NONE;

  Ref<GameMessage> OnStart(GameMaster& master) override;
  Ref<GameMessage> OnEnd(GameMaster& master, std::string_view timing) override;
};

// Gives the player a buff at each occurrence of an event.
struct ECGiveUserBuff : ExtraComponent {
  std::string BuffType;
  std::string Param1Mod;
  std::string Param2Mod;
  std::string ExtraParam;
  std::string EventTiming;
  double Param1Max = 0;
  double Param2Max = 0;
  bool ShowIcon = true;

  void OnEvent(GameMaster& master, const Ref<GameMessage>& parent, std::string_view event) override;
  double GetParam1(GameMaster& master, const Ref<GameMessage>& parent) const;
  double GetParam2(GameMaster& master, const Ref<GameMessage>& parent) const;
  // `base` times what the modifier word measures, which is capped at `max` (0: no cap).
  static double GetParam(GameMaster& master, double base, const std::string& modifier, double max,
                         const Ref<GameMessage>& parent);

 protected:
  void ReadParams() override;
};

// Card skills of the listed timings run Param2 more times.
struct ECRepeatSkillActive : ExtraComponent {
  List<std::string> ActiveTimingList;

  void CardSkillActivate(GameMaster& master, int cardID, SkillTiming timing, const Ref<GameMessage>& message) const;

 protected:
  void ReadParams() override;
};
