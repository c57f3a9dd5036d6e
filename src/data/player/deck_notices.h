#pragma once

#include <string>

struct UserInfo;
struct InvalidIndexCardInfo;

// The notice that the server took `misplaced` out of some of the player's decks: the card's name and a line for each
// deck. A deck or card that the player's record no longer holds is named blank rather than left out.
std::string DeckNotice(const UserInfo& user, const InvalidIndexCardInfo& misplaced);
