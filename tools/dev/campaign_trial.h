#pragma once

#include "dev/bots.h"

struct MasterMine;
struct MasterOutpostDungeon;
struct MasterRank;
struct UserInfo;

// The campaign of the installed master data, played by bots with no screen and no server.

// What the bots' players are given besides a new account's belongings, to weigh it.
struct TrialGifts {
  int trSkillID = -1;    // a row of MasterTR, held by the first hero of the first deck after its transcendence
  List<int> runes;       // master runes, one a place, worn on the first deck's board
  bool runeSets = true;  // false: the board's combination gives nothing, only the runes themselves
};

// The player that the server makes for a new account, with the gifts.
Ref<UserInfo> MakeNewPlayer(const TrialGifts& gifts = {});

// A started battle with the player's first deck.
Ref<GameMaster> StartDungeon(const Ref<UserInfo>& player, const MasterOutpostDungeon& dungeon, int seed,
                             int hardLevel = 0);

// A started battle of a rank event, with the player's first deck.
Ref<GameMaster> StartRankBattle(const Ref<UserInfo>& player, const MasterRank& event, int seed);

// A started battle in a mine, with the player's first deck and each layer's least reward.
Ref<GameMaster> StartMineBattle(const Ref<UserInfo>& player, const MasterMine& mine, int seed);

// How a number of new players fared in one dungeon, up to their first win.
struct DungeonResults {
  Ref<MasterOutpostDungeon> dungeon;
  int players = 0;  // who got this far
  int firstTryWins = 0;
  int wins = 0;
  int losses = 0;
  // Sums over the wins.
  int turns = 0;
  int winsInStarTime = 0;
  double healthLeft = 0;  // as shares of the maximum
};

// Each player keeps the starting deck and spends nothing. After a loss they replay the dungeon before it for
// experience and try again, and after a few losses in one place they give up. One entry a dungeon, in play order.
// `finishers`, when given, gets the players who won the last dungeon, as the campaign left them.
List<DungeonResults> TryCampaign(Bot bot, int playerCount, const TrialGifts& gifts = {},
                                 List<Ref<UserInfo>>* finishers = nullptr);
