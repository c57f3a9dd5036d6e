#include "fuzz/fuzz.h"
#include "server/rooms/room_server/frames.h"

// Whatever a game's socket gives, in whatever lumps (the first byte sets their size), is read a frame at a time: each
// step takes no more than it was given, a message is no longer than the bound, and a fault ends the reading.
void Fuzz(std::string_view input) {
  if (input.empty()) return;
  const size_t lump = static_cast<uint8_t>(input[0]) % 64 + 1;
  constexpr size_t kLargest = 4096;
  RoomFrames::Reader reader(kLargest);
  std::string buffer;
  for (size_t given = 1; given < input.size(); given += lump) {
    buffer.append(input.substr(given, lump));
    size_t at = 0;
    for (;;) {
      const RoomFrames::Heard heard = reader.Next(buffer.data() + at, buffer.size() - at);
      if (heard.kind == RoomFrames::Heard::kMore) break;
      Require(heard.used > 0 || heard.kind == RoomFrames::Heard::kFault);
      Require(heard.used <= buffer.size() - at);
      Require(heard.payload.size() <= kLargest);
      if (heard.kind == RoomFrames::Heard::kFault) return;
      at += heard.used;
    }
    buffer.erase(0, at);
  }
}
