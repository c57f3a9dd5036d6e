#include "server/calls/cloud_call.h"
#include "server/calls/event_combo_sets.h"

// The combo sets of the events running now; the game's boot opens them too.
CLOUD_FUNCTION(FetchEventCombo) { OpenEventComboSets(call); }
