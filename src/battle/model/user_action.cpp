#include "battle/model/user_action.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"

UserAction::UserAction(std::string action, int param1, int param2)
    : Action(std::move(action)), Param1(param1), Param2(param2) {}

Ref<UserAction> UserAction::Clone() const { return New<UserAction>(*this); }

int UserAction::GetHashCode() const {
  uint32_t hash = 2166136261;  // FNV-1a
  for (const unsigned char byte : Format("{0}{1}{2}", Action, Param1, Param2)) hash = (hash ^ byte) * 16777619;
  return static_cast<int>(hash);
}

Ref<UserAction> MiddleManAction::Clone() const { return New<MiddleManAction>(*this); }

Ref<Replay> Replay::From(const GameMaster& master, const std::string& condition, const std::string& stackTrace) {
  auto replay = New<Replay>();
  replay->InitialState = master.battleOrigin;
  replay->UserActions = master.battleStatus->userActions;
  replay->Condition = condition;
  replay->StackTrace = Text::Tokens(stackTrace, "\r\n");
  return replay;
}

std::string Replay::StacktraceMessage() const {
  List<std::string> lines = StackTrace;
  if (!Condition.empty()) lines.Insert(0, Condition);
  return Text::Join(lines, "\n");
}

int Replay::StacktraceMessageLines() const { return StackTrace.Count() + (Condition.empty() ? 0 : 1); }
