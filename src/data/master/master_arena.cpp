/*
 * Resolves the text key stored in UnlockDesc to its localized text.
 */
#include "data/master/master_arena.h"

#include "data/master/record_helpers.h"

std::string MasterArenaGrade::GetUnlockDesc() const { return GetLocalStr(UnlockDesc); }
