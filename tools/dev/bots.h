#pragma once

// The battle bots live with the rules, where the server seats them too.
#include "battle/engine/battle_bots.h"
