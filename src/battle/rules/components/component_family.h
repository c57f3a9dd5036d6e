#pragma once

// Every kind of extra component.
#include "battle/rules/components/combat_components.h"
#include "battle/rules/components/flow_components.h"
#include "battle/rules/components/pvp_components.h"
#include "battle/rules/components/stat_components.h"
