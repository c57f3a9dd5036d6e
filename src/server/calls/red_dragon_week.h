#pragma once

#include "server/calls/cloud_call.h"

// The gold that red dragon battles pay is limited per week, and the week starts afresh on Monday of the server's
// clock. Turned wherever the player's state is served, so the limit shown is the one the server will pay against.
void OpenRedDragonWeek(CloudCall& call);
