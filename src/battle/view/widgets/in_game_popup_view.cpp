#include "battle/view/widgets/in_game_popup_view.h"

#include "battle/model/game_message.h"

Routine InGamePopupView::HandleMessage(Ref<GameMessage> message) {
  if (std::optional<Routine> handler = Handlers(EnumName(message->Type), message)) co_await std::move(*handler);
  // A routine may take children out or add some while the others play.
  for (int index = 0; index < message->children.Count(); ++index) {
    if (const Ref<GameMessage> child = message->children[index]) co_await HandleMessage(child);
  }
}

void InGamePopupView::OnBoxClosed() {
  if (IsOpen()) Close();
  Destroy(GetNode());
}
