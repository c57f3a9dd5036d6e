#pragma once

struct CardInfo;

// Whether the card may stand in the deck's `slot` with its transcendence skill `trSlot`: no myth card, and one whose
// kind the slot takes. The game and the server judge a deck by this alike. The card is left as it was.
bool FitsSlot(CardInfo& card, int slot, int trSlot);
