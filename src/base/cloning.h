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
// The same clone, but one that takes over from `earlier`, a clone made before of a record of the same class, each
// record of a list of clonable records that reads there, in the same place, as the source's record does (ReadsAsClone):
// a clone made now would be the same. Those records are then held by both clones, so this is for clones that nothing
// writes, such as what a screen is shown. Without `earlier`, or with one of another class, it is CloneRecord.
Ref<Object> CloneRecordAfter(const Object& source, const Object* earlier, const ClassInfo& clonable);
// Whether a clone of `source` made now would read as `clone` does, field for field: the same numbers and texts (by
// their bytes), the same records shared, and clones of its own of the records cloned that read alike in turn. A field
// of a kind it cannot tell answers no.
bool ReadsAsClone(const Object& source, const Object& clone, const ClassInfo& clonable);
// The same answer, as CloneRecordAfter asks it: by the mark of writes where the source keeps one and the clone holds
// it, so that only the records it holds clones of are compared; a clone that reads alike otherwise takes the source's
// mark over, and the next question goes by the mark.
bool StillReadsAsClone(const Object& source, const Object& clone, const ClassInfo& clonable);

// A mark for a record's writes (Object::FieldsMark), never given before in the process. Never 0.
uint64_t NewFieldsMark();
// Where on, a record compared by its mark is compared field for field as well, and one that reads otherwise stops the
// battle: a write that went past the mark. On in the tests and the soak.
void CheckFieldsMarks(bool on);
bool ChecksFieldsMarks();

// A copy of everything reachable through public fields and Values, with sharing and cycles kept. Non-public fields
// are copied as they are. Records that derive from `shared` (rows of static data, say) are not copied.
Ref<Object> CopyGraph(const Object& source, const ClassInfo* shared = nullptr);
void CopyGraph(const TypeInfo& type, void* to, const void* from, const ClassInfo* shared = nullptr);

// A hash of everything reachable through public fields, except weak links and fields tagged [no-digest].
// A record that derives from `shared` counts by its class and its first field only.
uint64_t DigestOf(const Object& record, const ClassInfo* shared = nullptr);

// Where two records with different digests part, as "User.hand[2].Atk: 12 vs 15". Nullopt when they agree.
std::optional<std::string> FirstDifference(const Object& a, const Object& b, const ClassInfo* shared = nullptr);
