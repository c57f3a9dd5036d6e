#pragma once

// The records of a battle, for source files that work with most of them.

#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_combination_info.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/game_message.h"
#include "battle/model/pre_apply_skill.h"
#include "battle/model/skill.h"
#include "battle/model/stage_info.h"
#include "battle/model/user_action.h"
#include "battle/model/user_buff.h"
