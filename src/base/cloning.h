#pragma once

#include <optional>
#include <string>

#include "base/reflection.h"

// A new record of the same run-time class, made by its constructor and then given the source's public fields.
// A record whose declared class strictly derives from `clonable` is cloned in turn, whether it is held directly or
// as an element of a list or map field, unless the field is tagged [shared]: then a list or map of the clone's own
// holds the source's very records. Everything else that is held by reference is shared with the source,
// inner Ref<List<T>> included. An empty clonable record, list or map leaves what the constructor put there.
Ref<Object> CloneRecord(const Object& source, const ClassInfo& clonable);

// A copy of everything reachable through public fields and Values, with sharing and cycles kept. Non-public fields
// are copied as they are. Records that derive from `shared` (rows of static data, say) are not copied.
Ref<Object> CopyGraph(const Object& source, const ClassInfo* shared = nullptr);
void CopyGraph(const TypeInfo& type, void* to, const void* from, const ClassInfo* shared = nullptr);

// A hash of everything reachable through public fields, except weak links and fields tagged [no-digest].
// A record that derives from `shared` counts by its class and its first field only.
uint64_t DigestOf(const Object& record, const ClassInfo* shared = nullptr);

// Where two records with different digests part, as "User.hand[2].Atk: 12 vs 15". Nullopt when they agree.
std::optional<std::string> FirstDifference(const Object& a, const Object& b, const ClassInfo* shared = nullptr);
