#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The frames of a game's WebSocket once its handshake is over: the server's own are written whole and unmasked, a
// game's are read as they come, masked, whole or in pieces, with pings, pongs and the close between them.
namespace RoomFrames {

enum Opcode : uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };

// The codes of a close that the reading ends with.
constexpr int kProtocolFault = 1002;
constexpr int kBadText = 1007;
constexpr int kTooBig = 1009;

// The head of one of the server's frames: the last of its message, unmasked.
struct Head {
  std::array<char, 10> bytes{};
  uint8_t size = 0;
  std::string_view View() const { return {bytes.data(), size}; }
};
Head HeadOf(Opcode opcode, size_t payload);
std::string CloseBody(int code);  // the code, two bytes; none for 0

// What a step of the reading found.
struct Heard {
  enum Kind : uint8_t {
    kMore,     // the next frame has not come whole: nothing was taken
    kPiece,    // a piece of a message, kept until its last
    kMessage,  // a whole message: `payload`, until the next step
    kPing,
    kPong,
    kClose,  // `code`, 0 when the close gave none
    kFault,  // the game broke the protocol: close with `code`, and read no more
  };
  Kind kind = kMore;
  size_t used = 0;  // bytes of the input that the step took
  std::string_view payload;
  int code = 0;
};

// Reads a game's frames. The input is unmasked where it lies, so a message of one frame needs no copy.
class Reader {
 public:
  explicit Reader(size_t largestMessage) : largest_(largestMessage) {}
  Heard Next(char* data, size_t size);

 private:
  Heard Fault(int code) { return {.kind = Heard::kFault, .code = code}; }

  size_t largest_;
  bool inMessage_ = false;  // pieces of a message have come, and not its last
  bool text_ = false;       // of the message in pieces
  std::string pieces_;
};

}  // namespace RoomFrames
