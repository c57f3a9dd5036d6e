#pragma once

struct UserInfo;

// Gives the player 2,000 cards, 1,000 runes and 500 pieces of equipment: the collection of a player of some years.
void MakeVeteran(UserInfo& user);
