#pragma once

#include "base/base.h"

class CloudCall;
struct MasterCorridor;

// The corridor's season as the server keeps it for a player, and the rules of its deck.

// The first season whose window holds `now`, or none.
Ref<MasterCorridor> RunningCorridor(DateTime now);

// The ranking of a season.
std::string CorridorBoardName(int season);

// Pays the rank reward of the caller's season once its walking is over (by mail, once). Gives the caller the running
// season's state when theirs is of another season or none: the walk starts again at
// distance 0 with no cards of the player's own. Nothing without a running season.
void JoinCorridor(CloudCall& call);

// What every stage of a distance comes to: the monsters drawn for it are scaled to it, and a win there scores it.
int64_t CorridorStageScore(const MasterCorridor& season, int distance);

// Refuses the call unless the cards may be the deck's own choice: cards the player owns, each once; no target card,
// wild card or banned card; no two of one hero, nor a hero and the one it shares its pieces with; and no more of a
// tier than the season takes.
void CheckCorridorCards(CloudCall& call, const MasterCorridor& season, const List<int>& cardIDs);
