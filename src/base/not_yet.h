#pragma once

#include <functional>
#include <string>

#include "base/list.h"

// Who wanted the missing feature. Only a player who asked for it is told.
enum class Asked { ByPlayer, InBackground };

// The one way to reach something that is not built yet. It logs each feature once and never pretends success.
void NotYet(std::string_view feature, Asked asked = Asked::ByPlayer);

void SetNotYetNotice(std::function<void(std::string_view feature)> tellPlayer);
List<std::string> TakeNotYetRequests();  // what players have asked for since the last call
int NotYetReached();                     // how often anything not built yet was reached, asked for or not
