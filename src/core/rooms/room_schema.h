#pragma once

#include <array>

#include "base/base.h"

// How a room's state travels between the room server and the game. A record goes as the list of its fields in
// declaration order (a field's place is its wire index, so every field is declared, also one that nobody reads), a map
// of records as an object by key, an array as a list. A room sends its whole state once, on a join, and then patches.
//
// A patch is a list of changes, each {"p": path, "v": value} or {"p": path, "d": true} for a removal. A path starts at
// the state: a number is a field's wire index in a record or a place in an array, a text a key in a map. An array only
// grows or shrinks at its end.
namespace RoomSchema {

Value Encode(const Object& record);
// What turns `before` into `after`, both encoded; the same schema on both sides.
List<Value> Diff(const Value& before, const Value& after);
// What Diff(sent, Encode(record)) gives, with `sent` made Encode(record): the server's patch of its state, which costs
// what changed rather than the whole state. `sent` must be the caller's own, sharing no container with another value.
//
// `settled` holds a bit for each of the record's own fields (by wire index, the first 64) that the caller vouches for:
// a text there is still the one that was sent, and a list there still holds the elements that were sent, each as it
// was, and grew or shrank only at its end. What was sent of them is not looked at again, only a list's new end. Where
// checks are on (a build without NDEBUG) the promise is checked first, and a broken one throws UnsettledField with
// `sent` as it was.
List<Value> Patch(const Object& record, Value& sent, uint64_t settled = 0);
// What a patch keeps of the state's own fields between one patch and the next: the leaves of each field as the state
// held them, laid end to end, so that the next patch looks at what was sent of a field only when the field no longer
// reads the same. A field with a long text, or of a kind it does not lay out, is looked at every time. It speaks for
// one `sent` alone, as the patches with it left it: whoever sets `sent` by other means forgets it first.
struct Shadow {
  std::string leaves;               // at least as long as they are
  std::array<uint32_t, 64> ends{};  // of each field's leaves
  int count = 0;                    // of the fields laid out
  uint64_t kept = 0;                // those whose leaves it holds
  void Forget() { kept = 0; }
};

// The same patch as the JSON that ToJson writes of it, made as the walk finds each change; empty when nothing changed.
// With a shadow, the fields that read as they did at its last patch are passed by.
std::string PatchJson(const Object& record, Value& sent, uint64_t settled = 0, Shadow* shadow = nullptr);

// Lays one change of a patch on an encoded state, as the game's copy lays it; throws FormatError on a change that
// does not fit. The state keeps no container of the change's.
void Lay(Value& state, const Value& change);

// A settled field of the state that changed all the same.
struct UnsettledField : Error {
  using Error::Error;
};

}  // namespace RoomSchema

// What changed in one map entry.
enum class RoomMapChange { Added, Changed, Removed };

// The game's copy of a room's state: the server's full state and then its patches, kept in a typed record, with
// notifications on the main thread after each step. The state is the server's: the game reads it and writes it only
// where a room's own rules say so.
class RoomStateSync {  // [no-reflect]
 public:
  explicit RoomStateSync(Ref<Object> state);

  // The first state of a join, and the state after each patch. Throws FormatError on a change that does not fit.
  void ApplyFull(const Value& wire);
  void ApplyPatch(const List<Value>& changes);

  const Ref<Object>& State() const { return state_; }
  template <class T>
  Ref<T> As() const {
    return state_.Cast<T>();
  }

  // After each step: the state as a whole (true for the first), the changed fields of the state record itself, the
  // entries of its maps, and the elements added to its arrays.
  std::function<void(bool first)> onStateChange;
  std::function<void(const List<std::pair<std::string, Value>>& fields)> onFieldChanges;
  std::function<void(const std::string& field, const std::string& key, const Ref<Object>& entry, RoomMapChange)>
      onMapChange;
  std::function<void(const std::string& field, int index, const Value& element)> onArrayAdd;

 private:
  struct Notices;

  void Apply(const List<Value>& changes, bool first);
  void ApplyOne(const Value& change, Notices& notices);

  Ref<Object> state_;
  Value mirror_;  // the state as it was sent, so that a patch can be laid on it
};
