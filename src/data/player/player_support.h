#pragma once

// What the source files of this folder have in common. Not for other headers.

#include "battle/model/card_info.h"
#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"

using Util::GetServerTime;

// The server sends small tables as maps from an id in decimal to a number. A missing id reads as 0.
inline int NumberUnder(const Dict& table, int id) { return Util::ConvertToInt(table.GetOr(std::to_string(id))); }

// The first record whose field has that value, or none: FindBy(allRunes, &RuneInfo::objectId, id).
template <class Record, class Field, class Key>
Ref<Record> FindBy(const List<Ref<Record>>& records, Field field, const Key& key) {
  for (const Ref<Record>& record : records.Items()) {
    if (std::invoke(field, *record) == key) return record;
  }
  return nullptr;
}
