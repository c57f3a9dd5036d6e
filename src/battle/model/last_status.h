#pragma once

#include "base/base.h"

struct BattleSnapShot;

namespace Util {

// How a battle stands. Every report of a battle's end sends it as JSON under "ClientLastStatus".
Dict GetLastStatus(const Ref<BattleSnapShot>& battleStatus);

}  // namespace Util
