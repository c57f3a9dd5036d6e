/*
 * Supplies the default level and texts of a row; a missing text key gives an empty string.
 */
#include "data/master/master_data.h"

#include "data/master/record_helpers.h"

// IDs count from 0 and levels from 1.
int MasterData::level() const { return ID + 1; }

std::string MasterData::GetName() const { return IsNullOrEmptyOrNone(Name) ? "" : GetLocalStr(Name); }

std::string MasterData::GetDesc() const { return IsNullOrEmptyOrNone(Desc) ? "" : GetLocalStr(Desc); }
