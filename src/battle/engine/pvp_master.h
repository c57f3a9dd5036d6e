#pragma once

#include "base/base.h"

struct GameMessage;
struct GMPvP;
struct MiddleManAction;
struct UserAction;

// The local referee of a live match. Each client runs both players' engines under one of these on the room's list of
// actions, and so both reach the same states.
struct PvPMaster : Object {
  enum class EPvPMessage {
    None,
    StartPlayerTurn,
    EndPlayerTurn,
    PopupOpen,
    AddMon,
    PlayerWin,
    UseSwapChance,
    NextMonsterSelected,
    NextMonsterMulligan,
  };

  // One node of an answer: what to show in which player's view.
  struct PvPMessage : Object {
    EPvPMessage msg = EPvPMessage::None;
    std::string param;   // the winner, for PlayerWin
    std::string target;  // user id
    Ref<GameMessage> innerMsg;
    List<Ref<PvPMessage>> children;
  };

  bool gameover = false;
  std::string currentTurn;  // user id; empty before the first turn
  Ref<GMPvP> master1;       // moves first
  Ref<GMPvP> master2;
  std::string winner;
  std::string loser;
  List<std::string> selectedMonsters;  // "masterID:element,..." for each chosen wave, where a screen watches

  void Init(const Ref<GMPvP>& first, const Ref<GMPvP>& second);
  // The strength of a player's deck; the mean of both scales the monsters.
  static double GetStatScore(const Ref<GMPvP>& master);
  // None means that the action was refused and neither engine recorded it.
  Ref<PvPMessage> Action(const Ref<UserAction>& act);
  // Reads one engine's message tree into `node` and returns what must be relayed to the other engine.
  List<Ref<struct MiddleManAction>> HandleMessage(const Ref<PvPMessage>& node, const Ref<GameMessage>& message);
  Ref<PvPMessage> MiddleManAction(const Ref<struct MiddleManAction>& relay);
  // The engine of that player; master2's for anyone else.
  Ref<GMPvP> EngineOf(const std::string& userId) const;

 private:
  const std::string& OpponentOf(const std::string& userId) const;  // one of the ids kept below
  // The players' ids as Init finds them on the engines, which keep them for the whole match: every move and relay
  // asks them, and the engines' records are seldom in the cache then.
  std::string firstId_, secondId_;
  // What a walk finds to relay, in order: a move mostly relays one or two.
  class Relays;
  // HandleMessage's walk: a message's own relays, then its children's, into one list.
  void GatherRelays(const Ref<PvPMessage>& node, const Ref<GameMessage>& message, Relays& relays);
};
