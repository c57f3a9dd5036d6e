#pragma once

struct UserInfo;

// Gives the player 2,000 cards, 1,000 runes and 500 pieces of equipment: the collection of a player of some years.
// Other counts of cards keep the runes and equipment in the same proportion.
void MakeVeteran(UserInfo& user, int cards = 2000);
