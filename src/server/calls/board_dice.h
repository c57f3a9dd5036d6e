#pragma once

#include "base/base.h"

class CloudCall;
struct MasterZuduZorede;
struct MasterZuduZoredeTile;

// The board-dice event on the server: who plays it, how stamina earns its tokens, and how a roll moves the token.

// The board whose play is open by the server's clock, and the one whose ranking is (until its real end).
Ref<MasterZuduZorede> PlayableBoard(DateTime now);
Ref<MasterZuduZorede> RankedBoard(DateTime now);
// Gives the player the record of the board that runs, opened afresh for a new board.
void JoinZuduZorede(CloudCall& call);
// Every `TokenPerStamina` stamina spent while the board runs earns a token, up to the day's limit.
void CountZuduZoredeStamina(CloudCall& call, int stamina);

// One roll, as the board plays it: the tiles stood on (the start, where the dice lead, then where each push leads),
// the start tile passed going forward, and the rewards in the order they were earned.
struct BoardRoll {
  List<int> tileHistory;  // tile IDs
  int cyclesDone = 0;
  List<Ref<struct GeneralReward>> rewards;
};
// `tiles` are the board's, by their place. A push lands where it lands and may push again, up to `kMostPushes`.
inline constexpr int kMostPushes = 3;
BoardRoll MoveOnBoard(const List<Ref<MasterZuduZoredeTile>>& tiles, int fromIdx, int steps);
// What the dice move: their sum, twice over for a double.
int DiceSteps(int first, int second);
