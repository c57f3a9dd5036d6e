#pragma once

#include "base/base.h"

class CloudCall;

// A call repeated after its answer was lost finds its work done and changes nothing, so nothing differs to be sent
// by itself. This sends what the first answer would have brought the player's queue: the profile (purse, boards,
// collection, bag size) and the items of the inventory (scrolls), as they stand, and the given records as updated.
void AnswerAsItStands(CloudCall& call, const List<Ref<Object>>& updated = {}, const char* updatedKey = nullptr);
