#pragma once

#include "base/base.h"

struct MasterEquipmentAdditionalAbility;

// The ability that one slot of a piece of `equipType` receives when a piece of `spendEquipTier` is spent, drawn with
// the server's own generator by exactly the odds that the odds screen shows. Nothing when the type can receive none.
Ref<MasterEquipmentAdditionalAbility> DrawAdditionalAbility(int equipType, int spendEquipTier);
