#pragma once

// Every screen of the runes, for the screens that open them.
#include "features/runes/rune_book.h"
#include "features/runes/rune_chance.h"
#include "features/runes/rune_combination.h"
#include "features/runes/rune_compose.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_manage.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_recharge.h"
#include "features/runes/rune_rows.h"
#include "features/runes/rune_sell.h"
