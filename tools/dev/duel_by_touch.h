#pragma once

#include <functional>

class Driver;

// Plays the player's side of the live match on the screen by touch, the best-combination bot choosing each move and a
// pop-up's offer taken by its first button, until the room has decided the match or `moves` moves are made.
// `beforeMove` hears the number of each move before it is made. True when the match is over. Throws DriveError when
// the match, a turn or the room's taking of a move does not come.
bool PlayDuelByTouch(Driver& driver, int moves = 400, const std::function<void(int move)>& beforeMove = {});
