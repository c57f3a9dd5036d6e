#pragma once

#include "battle/engine/game_master.h"

// One player's side of a live match. Killed monsters are handed to the opponent, and the goal is the nexus behind a
// row of inhibitors, one of which falls with every wave.
struct GMPvP : GameMaster {
  int startNexusHP = 0;
  double mobAttackDelta = 0;
  double mobHealthDelta = 0;
  double mobLevelUpIncAtk = 0;  // factors on a monster's deltas for each level it gains
  double mobLevelUpIncDef = 0;
  bool trunPassAfterResurrect = false;

  using GameMaster::GameMaster;

  virtual void Init(double avgStatScore, bool firstTurn, int incNexusHP);
  virtual void InitPvPExtraComponents();

  Ref<GameMessage> Action(const Ref<UserAction>& act) override;
  Ref<GameMessage> GameStart(const Ref<UserAction>& act) override;
  Ref<GameMessage> OnMyTurn(const Ref<UserAction>& act) override;
  Ref<GameMessage> OpponentDie(const Ref<UserAction>& act);
  Ref<GameMessage> Resurrect_(double healRatio, float addTurnLimit) override;
  Ref<GameMessage> MonsterAttackAction(const Ref<MonsterInfo>& mi) override;
  void OnMonsterEvent(const Ref<MonsterInfo>& mi, MonsterEvent cndt, const Ref<GameMessage>& parent) override;

  // Ages a monster by one action.
  void updateLifeTime(const Ref<MonsterInfo>& mi, const Ref<GameMessage>& gm);
  // A monster arrives on a full stage: it merges into a random one or replaces it.
  Ref<GameMessage> OnPvPTooManyMonster(const Ref<MonsterInfo>& arriving);

 protected:
  // How the base that the player attacks is laid out.
  struct BaseLayout {
    int inhibitorCnt = 0;
    int mulliganCnt = 0;
    bool mulliganEach = false;
    int candidateCnt = 0;
    bool showNexusHP = false;
  };

  void AddBaseComponents(const BaseLayout& layout);

  void AddManaOnCardAttack(const Ref<GameMessage>& parent, const Ref<CardInfoInBattle>& card) override;
  Ref<GameMessage> MonsterTurnAction(const Ref<MonsterInfo>& mi) override;
  Ref<GameMessage> MonsterNoAttackAction(const Ref<MonsterInfo>& mi) override;
  void OnStageClear(const Ref<GameMessage>& parent) override;
  void IdlePostProcessBeforeGiveField(const Ref<GameMessage>& gm) override;
  void FieldCardsAttackProcess(const Ref<GameMessage>& parent) override;
  Ref<GameMessage> RunVerb(const Ref<UserAction>& act) override;
};

// A live match of the PvP arena.
struct GMPvPArena : GMPvP {
  using GMPvP::GMPvP;

  void Init(double avgStatScore, bool firstTurn, int incNexusHP) override;
  void InitPvPExtraComponents() override;
  List<Ref<MasterInhibitor>> GetInhibitorList() const override;
};

// A live match of a guild battle.
struct GMGuildPvP : GMPvP {
  using GMPvP::GMPvP;

  void Init(double avgStatScore, bool firstTurn, int incNexusHP) override;
  void InitPvPExtraComponents() override;
  List<Ref<MasterInhibitor>> GetInhibitorList() const override;
};

// A guild battle's duel, whose match is of the mode "GuildPvP".
bool IsGuildDuelMode(std::string_view mod);
// The engine that a match of that game mode plays by; a mode of neither variant plays the plain match.
Ref<GMPvP> MakePvPEngine(std::string_view mod, const Ref<BattleSnapShot>& origin);
