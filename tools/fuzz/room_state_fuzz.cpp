#include "core/rooms/room_schema.h"
#include "core/rooms/room_states.h"
#include "fuzz/fuzz.h"

namespace {

// The room whose state has the most kinds in it: records, maps of records, lists and numbers of every size.
Ref<Object> NewState() { return New<GuildBattleState>(); }

}  // namespace

// Whatever the room server sends, the first state on its first line and a patch on the second, is read into the typed
// state or refused; what was read encodes, and reads back the same.
void Fuzz(std::string_view input) {
  const size_t cut = input.find('\n');
  RoomStateSync sync(NewState());
  sync.ApplyFull(ParseJson(input.substr(0, cut)));
  if (cut != std::string_view::npos) {
    const Value patch = ParseJson(input.substr(cut + 1));
    if (!patch.IsList()) return;
    sync.ApplyPatch(patch.AsList());
  }
  const Value encoded = RoomSchema::Encode(*sync.State());
  RoomStateSync again(NewState());
  again.ApplyFull(encoded);
  Require(ToJson(RoomSchema::Encode(*again.State())) == ToJson(encoded));
}
