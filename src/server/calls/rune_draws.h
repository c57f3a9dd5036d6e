#pragma once

#include "base/base.h"
#include "data/master/master_rune.h"

// The rune that a composition gives, drawn with the server's own generator by exactly the odds that the composition
// screen shows. Where the shown odds add up to less than a whole, each keeps its share of what they add up to.
// Nothing when no rune can come of it.
Ref<MasterRune> DrawComposedRune(const List<RuneComposing::Odds>& odds);
