#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"

// The routine of each message type and of each kind of rule. Every file of routines adds its own rows when the program
// starts, so no file lists the routines of another; a type that no file has claimed has no routine.
namespace {

template <class Type>
Map<Type, GameView::MessageRoutine>& Table() {
  static Map<Type, GameView::MessageRoutine> table;
  return table;
}

template <class Type>
void Claim(Type type, GameView::MessageRoutine routine) {
  auto& table = Table<Type>();
  if (routine == nullptr || table.Contains(type)) {
    // Two files claim one type, or one gives no routine: a slip that would play a message twice or not at all.
    Log::Error("The battle screen's routine of {0} is claimed twice or is empty", EnumName(type));
    std::abort();
  }
  table.Set(type, routine);
}

}  // namespace

RoutineRows::RoutineRows(std::initializer_list<MessageRow> rows) {
  for (const MessageRow& row : rows) Claim(row.type, row.routine);
}

RoutineRows::RoutineRows(std::initializer_list<ComponentRow> rows) {
  for (const ComponentRow& row : rows) Claim(row.type, row.routine);
}

GameView::MessageRoutine GameView::FindRoutine(MessageType type) {
  const auto& table = Table<MessageType>();
  return table.GetOr(type, nullptr);
}

GameView::MessageRoutine GameView::FindRoutine(ComponentType type) {
  const auto& table = Table<ComponentType>();
  return table.GetOr(type, nullptr);
}
