#pragma once

#include "app/road/mode_road.h"

struct DungeonEventInfo;

// What the roads of the event dungeons share.

// An event dungeon's entry screen is up, and no battle stands over it.
bool ReadyIsUp();

// The server's clock stands inside the Frost Fair, whatever the day.
class DungeonEventRoad : public ModeRoad {
 protected:
  explicit DungeonEventRoad(int houseBots = 0);

  static Ref<DungeonEventInfo> FrostFair();
  void StartAlone();

  // The fair's road, step by step.
  void StartsWithFortyDice();
  void WalksTheDiceBoardRoundALap();
  void ReadsTheDiceStandings();
  void FindsTheFairsMapFromTheHub();
  void WinsTheFirstDungeon();
  void BuysGoldAtTheFairsStall();
  void SkipsTheWonDungeon();
  void LosesTheNextByDoingNothing();
  void ClaimsTheQuestAfterARestart();
  void FindsTheFairOverPastItsEnd();
  int tokensAfterDefeat = 0;  // the fair's tokens once its second dungeon was lost
};
