#pragma once

// Every monster skill extension. Class and field names are what master data writes.
#include "battle/rules/monsters/extensions/appearance_extensions.h"
#include "battle/rules/monsters/extensions/card_extensions.h"
#include "battle/rules/monsters/extensions/debuff_extensions.h"
#include "battle/rules/monsters/extensions/health_extensions.h"
#include "battle/rules/monsters/extensions/player_extensions.h"
#include "battle/rules/monsters/extensions/presence_extensions.h"
#include "battle/rules/monsters/extensions/rule_extensions.h"
#include "battle/rules/monsters/extensions/stat_extensions.h"
