/*
 * Writes the heads and close bodies of the server's frames, and reads a game's masked frames out
 * of a buffer that the caller owns. Each call of Next takes at most one frame: it checks the head,
 * waits until the frame is whole, unmasks it in place and reports what it was. The caller moves on
 * by `used` and calls again until kMore. What lasts between calls is the message in pieces; pings,
 * pongs and closes may come amid it and leave it untouched.
 */
#include "server/rooms/room_server/frames.h"

#include <cstring>

#include "base/text.h"

namespace RoomFrames {

namespace {

constexpr size_t kPiecesKept = 64 * 1024;

// The codes that a close may carry on the wire: the protocol's own, save those only ever reported, and the
// applications' from 3000.
bool IsSendableCode(int code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

uint64_t BigEndian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The mask's four bytes, again and again, over the payload: a word at a time where it can.
void Unmask(char* data, size_t size, const unsigned char* key) {
  uint32_t key32 = 0;
  std::memcpy(&key32, key, 4);
  // The mask repeats every four bytes, so a word holds it twice, in the same byte order as the
  // copied payload. Of 11 bytes, one word covers eight and the loop below the last three, starting
  // again at key[0].
  const uint64_t key64 = uint64_t{key32} << 32 | key32;
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, data + at, 8);
    word ^= key64;
    std::memcpy(data + at, &word, 8);
  }
  for (; at < size; ++at) data[at] = static_cast<char>(data[at] ^ key[at % 4]);
}

}  // namespace

Head HeadOf(Opcode opcode, size_t payload) {
  Head head;
  head.bytes[0] = static_cast<char>(0x80 | opcode);
  if (payload < 126) {
    head.bytes[1] = static_cast<char>(payload);
    head.size = 2;
  } else if (payload <= 0xFFFF) {
    // 126 says that a two-byte length follows, high byte first: a payload of 300 gives 126, 1, 44.
    head.bytes[1] = 126;
    head.bytes[2] = static_cast<char>(payload >> 8);
    head.bytes[3] = static_cast<char>(payload);
    head.size = 4;
  } else {
    head.bytes[1] = 127;
    for (int i = 0; i < 8; ++i) head.bytes[2 + i] = static_cast<char>(uint64_t{payload} >> (56 - 8 * i));
    head.size = 10;
  }
  return head;
}

std::string CloseBody(int code) {
  if (code == 0) return {};
  return {static_cast<char>(code >> 8 & 0xFF), static_cast<char>(code & 0xFF)};
}

// The payload returned points into `data`, or into `pieces_` for a joined message, so the caller
// must be done with it before it moves the buffer or calls again.
Heard Reader::Next(char* data, size_t size) {
  // A large message that came in pieces leaves its room behind; the next step may let it go.
  if (!inMessage_ && pieces_.capacity() > kPiecesKept) std::string().swap(pieces_);
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  if (size < 2) return {};
  const bool last = (bytes[0] & 0x80) != 0;
  const auto opcode = static_cast<Opcode>(bytes[0] & 0x0F);
  if ((bytes[0] & 0x70) != 0) return Fault(kProtocolFault);  // no extension was agreed
  if ((bytes[1] & 0x80) == 0) return Fault(kProtocolFault);  // a game masks every frame
  const bool control = (opcode & 0x08) != 0;
  if (opcode != kContinuation && opcode != kText && opcode != kBinary && opcode != kClose && opcode != kPing &&
      opcode != kPong)
    return Fault(kProtocolFault);

  uint64_t length = bytes[1] & 0x7F;
  size_t headSize = 2;
  if (length == 126) {
    if (size < 4) return {};
    length = BigEndian(bytes + 2, 2);
    headSize = 4;
    if (length < 126) return Fault(kProtocolFault);  // the length in its shortest form only
  } else if (length == 127) {
    if (size < 10) return {};
    length = BigEndian(bytes + 2, 8);
    headSize = 10;
    if (length <= 0xFFFF || (length >> 63) != 0) return Fault(kProtocolFault);
  }
  if (control && (!last || length > 125)) return Fault(kProtocolFault);
  if (!control) {
    if ((opcode == kContinuation) != inMessage_) return Fault(kProtocolFault);
    const size_t before = opcode == kContinuation ? pieces_.size() : 0;
    // Judged from the head alone, so an oversized message is refused before its payload has been
    // gathered.
    if (length > largest_ || before + length > largest_) return Fault(kTooBig);
  }
  const size_t whole = headSize + 4 + static_cast<size_t>(length);
  // Nothing may be unmasked before this point: the caller offers the same bytes again after kMore,
  // and a second unmasking would undo the first.
  if (size < whole) return {};

  char* payload = data + headSize + 4;
  Unmask(payload, static_cast<size_t>(length), bytes + headSize);
  const std::string_view body(payload, static_cast<size_t>(length));
  Heard heard{.used = whole, .payload = body};

  switch (opcode) {
    case kPing: heard.kind = Heard::kPing; return heard;
    case kPong: heard.kind = Heard::kPong; return heard;
    case kClose:
      if (body.size() == 1) return Fault(kProtocolFault);
      heard.kind = Heard::kClose;
      heard.payload = {};
      if (body.size() >= 2) {
        // The casts keep a byte such as 0xE8, of code 1000, from turning negative where char is
        // signed.
        heard.code = static_cast<unsigned char>(body[0]) << 8 | static_cast<unsigned char>(body[1]);
        if (!IsSendableCode(heard.code)) return Fault(kProtocolFault);
        if (!Text::IsValid(body.substr(2))) return Fault(kBadText);
      }
      return heard;
    default: break;
  }

  // Continuations carry no type of their own, so the first frame's is kept for the whole message.
  if (opcode != kContinuation) text_ = opcode == kText;
  if (!last) {
    if (opcode != kContinuation) pieces_.clear();
    pieces_.append(body);
    inMessage_ = true;
    heard.kind = Heard::kPiece;
    heard.payload = {};
    return heard;
  }
  if (opcode == kContinuation) {
    pieces_.append(body);
    inMessage_ = false;
    // `pieces_` stays filled because the payload views it; the first piece of the next such
    // message clears it.
    heard.payload = pieces_;
  }
  // Checked only on the whole message, since a character may be split between two pieces.
  if (text_ && !Text::IsValid(heard.payload)) return Fault(kBadText);
  heard.kind = Heard::kMessage;
  return heard;
}

}  // namespace RoomFrames
