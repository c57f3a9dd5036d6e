#pragma once

#include <concepts>

#include "base/base.h"

// Base of every record that makes up the state of a battle.
//
// A clone is not a full copy. It starts from a freshly constructed record of the same run-time type and takes over the
// public fields only. Clonable records in fields, lists and maps are cloned; every other record is shared. An empty
// reference to a clonable record or a list keeps what the constructor put there.
//
// A battle lives on one thread, so its records count their references without locked instructions.
struct CCClonable : Object {
  CCClonable() : Object(OneThread{}) {}

  Ref<CCClonable> Clone() const;
  // The same clone, sharing with `earlier`, a clone made before, each record of its lists that still reads as it did
  // then (CloneRecordAfter): only for a clone that nothing writes, as what a screen is shown.
  Ref<CCClonable> CloneAfter(const CCClonable* earlier) const;
};

// Clones a record and keeps its static type: `message->Set("MonsterInfo", Clone(monster))`.
template <std::derived_from<CCClonable> T>
Ref<T> Clone(const Ref<T>& record) {
  // A clone is of the record's own class, so it is a T without asking.
  const Ref<CCClonable> clone = record->Clone();
  return Ref<T>(static_cast<T*>(clone.Get()), clone.Owner());
}

template <std::derived_from<CCClonable> T>
Ref<T> CloneAfter(const Ref<T>& record, const Ref<T>& earlier) {
  const Ref<CCClonable> clone = record->CloneAfter(earlier.Get());
  return Ref<T>(static_cast<T*>(clone.Get()), clone.Owner());
}

template <std::derived_from<CCClonable> T>
List<Ref<T>> CloneAll(const List<Ref<T>>& records) {
  return records.Select([](const Ref<T>& record) { return Clone(record); });
}
