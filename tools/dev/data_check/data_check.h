#pragma once

#include "base/base.h"

class MasterSource;

// The faults of master data that the packer lets through, each as "Table.json, row 7: ...": unknown fields, IDs that
// lead nowhere, words that the rules do not know, texts and pictures that are missing, and charging stations that
// would open with nothing to buy. Disabled rows are left out.
// The server's goods tables (ShopGoods::ReadFiles) are checked alike, and may name the master data's rows as it may
// name theirs. The texts must have been loaded.
List<std::string> CheckMasterData(const MasterSource& source, const Map<std::string, List<Value>>& shopGoods = {});

// Keys that two rows of the text files below `folder` give for one language.
List<std::string> CheckTextFiles(const std::string& folder);
