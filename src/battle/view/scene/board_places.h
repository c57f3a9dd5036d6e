#pragma once

// The card places of the battle screen, for the board files that walk them.

#include "battle/view/scene/board_support.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"

namespace board {

// The myth card's place that takes the card: the input's, else one on the node of the screen's covered slot.
inline Handle<CardPlace> MythSlot(const GameView& view) {
  if (view.ccc && view.ccc->myth) return view.ccc->myth;
  return view.mythPlace ? view.mythPlace->Get<CardPlace>() : nullptr;
}

// The node that shows or hides the myth card's place.
inline Handle<Node> MythNode(const GameView& view) {
  if (view.mythPlace) return view.mythPlace->GetNode();
  const Handle<CardPlace> slot = MythSlot(view);
  return slot ? slot->GetNode() : nullptr;
}

}  // namespace board
