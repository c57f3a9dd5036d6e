/*
 * Builds, copies and hashes recorded inputs, and packs a battle's starting state and action log,
 * with any error text, into a Replay.
 */
#include "battle/model/user_action.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"

UserAction::UserAction(std::string action, int param1, int param2)
    : Object(OneThread{}), Action(std::move(action)), Param1(param1), Param2(param2) {}

Ref<UserAction> UserAction::Clone() const { return New<UserAction>(*this); }

// The parts are joined without a separator, so "Wait" with 1 and 23 hashes like "Wait" with 12 and
// 3: both give "Wait123".
int UserAction::GetHashCode() const { return HashText(Format("{0}{1}{2}", Action, Param1, Param2)); }

int UserAction::HashText(std::string_view text) {
  const std::u16string units = Text::ToUtf16(text);
  uint32_t h1 = 5381;
  uint32_t h2 = 5381;
  // Even units go into h1, odd ones into h2. For "A", h1 becomes 177573 ^ 65 = 177636 and h2 stays
  // 5381.
  for (size_t i = 0; i < units.size() && units[i] != 0; i += 2) {
    h1 = (h1 * 33) ^ units[i];
    if (i + 1 == units.size() || units[i + 1] == 0) break;
    h2 = (h2 * 33) ^ units[i + 1];
  }
  return static_cast<int>(h1 + h2 * 1566083941u);
}

// Overridden so that a clone made through a UserAction keeps obj.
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
