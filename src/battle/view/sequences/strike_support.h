#pragma once

// What the attack, skill and highlight sequences share: the way a card is lifted to the middle of the board and finds
// its way back.

#include "battle/view/scene/game_view.h"

namespace strike {

// The scale a card stands at on the board: that of its parent, or of the deck while it waits to be put in.
float BoardScale(const GameView& view, const Handle<CardViewer>& card);

// Whether the card is one of the attack row's (the middle of the board, where attacks and skills show).
bool IsLifted(const GameView& view, const Handle<CardViewer>& card);

// Lifts a card into the attack row at `place`, face up, a little larger, on top at `depth`; 0.68 s.
Routine Lift(GameView& view, Handle<CardViewer> card, Vec3 place, int depth);

// Sends a lifted card back to where the engine now keeps it, shrinks it to its size and waits until it has landed;
// a card that the engine lists nowhere only shrinks. 0.68 s.
Routine PutBack(GameView& view, Handle<CardViewer> card, int cardID);

// A place bound while its card stands lifted in the attack row keeps that card: it attacks no more and stays on the
// field, and nothing else would bring it back. Sends it home, on a routine of the view.
void ReturnToBoundPlace(GameView& view, int placeIndex);  // an index of `cardPlaces`

}  // namespace strike
