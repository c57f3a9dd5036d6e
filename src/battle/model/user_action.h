#pragma once

#include "base/base.h"

struct BattleSnapShot;
struct GameMaster;

// One recorded player input, the engine's only input. A battle is its starting state plus the log of these.
struct UserAction : Object {
  std::string UserId;  // tells the two sides of a live match apart
  std::string Action;  // the verb
  int Param1 = 0;
  int Param2 = 0;
  int Index = 0;  // position in the log, where the recording side numbers it
  bool ExtraBool = false;
  int Param3 = 0;

  UserAction() : Object(OneThread{}) {}
  explicit UserAction(std::string action, int param1 = 0, int param2 = 0);

  // The turn in which the engine applied the action; -1 before. It is not part of the log's JSON.
  int GetTurn() const { return turn; }
  void SetTurn(int value) { turn = value; }

  virtual Ref<UserAction> Clone() const;

  // Covers the verb and the first two parameters. Saved battles store it, so it is the same in every run.
  int GetHashCode() const;
  // Two interleaved times-33 hashes over the text's UTF-16 units, which a unit of 0 ends.
  static int HashText(std::string_view text);

 private:
  int turn = -1;
};

// An action that the referee of a live match passes from one player's engine to the other's.
struct MiddleManAction : UserAction {
  Value obj;

  using UserAction::UserAction;

  Ref<UserAction> Clone() const override;
};

// What is needed to play a battle again, with the error that ended it if there was one.
struct Replay : Object {
  Ref<BattleSnapShot> InitialState;
  List<Ref<UserAction>> UserActions;
  List<std::string> StackTrace;
  std::string Condition;

  static Ref<Replay> From(const GameMaster& master, const std::string& condition = {},
                          const std::string& stackTrace = {});

  std::string StacktraceMessage() const;  // [property]
  int StacktraceMessageLines() const;     // [property]
};
