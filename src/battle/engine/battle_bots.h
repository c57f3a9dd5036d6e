#pragma once

#include "base/base.h"

struct BattleSnapShot;
struct GameMaster;
struct UserAction;

// Players for tools, tests and the server's seats. A bot looks at a battle that waits for input and names the next one.
// It remembers nothing, sees only what the screen shows and leaves the battle as it is, so a test may carry its moves
// out by touch.
using Bot = Ref<UserAction> (*)(const BattleSnapShot& battle);

// Brings the three cards of field and hand that hit hardest together onto the field, then attacks. Its moves are
// "SwapCard" (field slot, hand slot) and "Attack" (the leader's field slot), none with a bound slot's card; it uses no
// tricks and picks no target.
Ref<UserAction> BestCombinationBot(const BattleSnapShot& battle);

// Attacks with whatever was dealt, led by the first card that is not bound.
Ref<UserAction> BlindBot(const BattleSnapShot& battle);

// Throws the first field card away that is not bound, "Discard" (slot): the turn passes without a blow, so the monsters
// strike until the player falls. It plays to lose.
Ref<UserAction> DiscardBot(const BattleSnapShot& battle);

// Plays a battle that has started until it is won, lost or `turnLimit` turns old, reading on past a story's pages.
// True for a win.
bool PlayOut(GameMaster& engine, Bot bot, int turnLimit = 60);
