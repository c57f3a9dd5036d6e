#pragma once

// The gacha's screens, for those that open them.
#include "features/gacha/broadcaster.h"
#include "features/gacha/card_reveal.h"
#include "features/gacha/gacha_card.h"
#include "features/gacha/gacha_detail.h"
#include "features/gacha/gacha_menu.h"
#include "features/gacha/gacha_odds.h"
#include "features/gacha/item_reveal.h"
#include "features/gacha/selection_gacha.h"
