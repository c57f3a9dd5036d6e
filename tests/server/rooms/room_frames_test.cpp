/*
 * Builds a game's frames by hand, runs them through the reader and compares what comes out with
 * what the protocol calls for. GameFrame makes the masked bytes, and ReadAll feeds them to one
 * RoomFrames::Reader in chunks and collects a Step for each thing heard. The reader keeps state
 * between calls, so each run makes a reader of its own. The last test goes the other way and
 * checks the bytes of the heads and close bodies that the server writes.
 */
#include "server/rooms/room_server/frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using RoomFrames::Heard;

// A frame as a game sends it: masked with a key of its own.
std::string GameFrame(uint8_t first, std::string_view payload, const std::string& lengthBytes = "") {
  std::string frame(1, static_cast<char>(first));
  const unsigned char key[4] = {0x37, 0xFA, 0x21, 0x3D};
  // Given length bytes go out as they are, with only the mask bit added, so a test can state a
  // length in a form the payload would not get: {126, 0, 2} spells 2 in the 16-bit form.
  if (!lengthBytes.empty()) {
    frame += lengthBytes;
    frame[1] = static_cast<char>(frame[1] | 0x80);
  } else if (payload.size() < 126) {
    frame += static_cast<char>(0x80 | payload.size());
  } else if (payload.size() <= 0xFFFF) {
    frame += {static_cast<char>(0x80 | 126), static_cast<char>(payload.size() >> 8), static_cast<char>(payload.size())};
  } else {
    frame += static_cast<char>(0x80 | 127);
    // High byte first: 70,000 goes out as 00 00 00 00 00 01 11 70. The widening to 64 bits keeps
    // the shift by 56 defined where size_t is narrower.
    for (int i = 7; i >= 0; --i) frame += static_cast<char>(uint64_t{payload.size()} >> (8 * i));
  }
  frame.append(reinterpret_cast<const char*>(key), 4);
  for (size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ key[i % 4]);
  return frame;
}

struct Step {
  Heard::Kind kind;
  std::string payload;
  int code = 0;
};

// Every step that the bytes make, given `chunk` bytes at a time as a socket may give them.
std::vector<Step> ReadAll(std::string bytes, size_t chunk, size_t largest = 1 << 20) {
  RoomFrames::Reader reader(largest);
  std::vector<Step> steps;
  std::string buffer;
  size_t given = 0;
  while (given < bytes.size()) {
    // substr stops at the end of the bytes, so the last lump may be shorter. A chunk of zero would
    // never end the loop.
    buffer += bytes.substr(given, chunk);
    given += chunk;
    size_t at = 0;
    for (;;) {
      const Heard heard = reader.Next(buffer.data() + at, buffer.size() - at);
      // Nothing is used up here: the bytes from `at` on stay in the buffer and are offered again
      // with the next lump behind them.
      if (heard.kind == Heard::kMore) break;
      at += heard.used;
      // A piece moves `at` on but leaves no step, so a split message shows only once, when it is
      // whole. The payload is copied because the buffer is erased and grown later.
      if (heard.kind != Heard::kPiece) steps.push_back({heard.kind, std::string(heard.payload), heard.code});
      if (heard.kind == Heard::kFault) return steps;
    }
    buffer.erase(0, at);
  }
  return steps;
}

}  // namespace

// A message in three pieces with a ping between them, then a message of one frame and a close: the same steps
// whether the bytes come at once, one at a time or in odd lumps.
TEST(RoomFramesTest, PiecesPingsAndACloseReadTheSameHoweverTheBytesCome) {
  const std::string big(70'000, 'z');
  // The close's text is two literals because the b of "bye" is a hex digit that \xa0 would
  // otherwise take in. Its first two bytes, 0x0FA0, are the code 4000.
  const std::string bytes = GameFrame(0x01, R"({"send":)") + GameFrame(0x89, "are you there") +
                            GameFrame(0x00, R"("Add","body":")") + GameFrame(0x80, big + R"("})") +
                            GameFrame(0x81, "{}") + GameFrame(0x8A, "") +
                            GameFrame(0x88,
                                      "\x0f\xa0"
                                      "bye");
  for (const size_t chunk : {bytes.size(), size_t{1}, size_t{7}, size_t{4099}}) {
    const std::vector<Step> steps = ReadAll(bytes, chunk);
    ASSERT_EQ(steps.size(), 5u) << "in lumps of " << chunk;
    EXPECT_EQ(steps[0].kind, Heard::kPing);
    EXPECT_EQ(steps[0].payload, "are you there");
    EXPECT_EQ(steps[1].kind, Heard::kMessage);
    EXPECT_EQ(steps[1].payload, R"({"send":"Add","body":")" + big + R"("})");
    EXPECT_EQ(steps[2].kind, Heard::kMessage);
    EXPECT_EQ(steps[2].payload, "{}");
    EXPECT_EQ(steps[3].kind, Heard::kPong);
    EXPECT_EQ(steps[4].kind, Heard::kClose);
    EXPECT_EQ(steps[4].code, 4000);
  }
}

// What breaks the protocol ends the reading with the close code that says why.
TEST(RoomFramesTest, AFrameThatBreaksTheProtocolEndsTheReadingWithItsCode) {
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  };
  std::string unmasked = GameFrame(0x81, "hi");
  // Only the mask bit goes; the four key bytes stay behind the head.
  unmasked[1] = static_cast<char>(unmasked[1] & 0x7F);
  const Case cases[] = {
      {"unmasked", unmasked, RoomFrames::kProtocolFault},
      {"an extension's bit", GameFrame(0xC1, "hi"), RoomFrames::kProtocolFault},
      {"an unknown opcode", GameFrame(0x83, "hi"), RoomFrames::kProtocolFault},
      {"a piece that follows nothing", GameFrame(0x80, "hi"), RoomFrames::kProtocolFault},
      {"a new message amid the pieces", GameFrame(0x01, "a") + GameFrame(0x81, "b"), RoomFrames::kProtocolFault},
      {"a control frame in pieces", GameFrame(0x09, ""), RoomFrames::kProtocolFault},
      {"a long ping", GameFrame(0x89, std::string(126, 'p')), RoomFrames::kProtocolFault},
      {"a length longer than it needs", GameFrame(0x81, "hi", std::string{126, 0, 2}), RoomFrames::kProtocolFault},
      {"a close of one byte", GameFrame(0x88, "x"), RoomFrames::kProtocolFault},
      {"a close with a code never sent", GameFrame(0x88, "\x03\xed"), RoomFrames::kProtocolFault},
      {"text that is not UTF-8", GameFrame(0x81, "\xc3\x28"), RoomFrames::kBadText},
      {"pieces of text that are not", GameFrame(0x01, "\xe2\x82") + GameFrame(0x80, "\x28"), RoomFrames::kBadText},
      {"too long a message", GameFrame(0x81, std::string(101, 'x')), RoomFrames::kTooBig},
      {"too long in pieces", GameFrame(0x01, std::string(60, 'x')) + GameFrame(0x80, std::string(60, 'x')),
       RoomFrames::kTooBig},
  };
  for (const Case& each : cases) {
    // The limit of 100 makes 101 bytes too many, and also two pieces of 60 that would each fit
    // alone. The ping of 126 is over it too, yet must fail as a protocol fault.
    const std::vector<Step> steps = ReadAll(each.bytes, each.bytes.size(), 100);
    ASSERT_FALSE(steps.empty()) << each.what;
    EXPECT_EQ(steps.back().kind, Heard::kFault) << each.what;
    EXPECT_EQ(steps.back().code, each.code) << each.what;
  }
  // Binary messages and a close without a code are the protocol's too.
  const std::vector<Step> fine = ReadAll(GameFrame(0x82, "\xc3\x28") + GameFrame(0x88, ""), 3, 100);
  ASSERT_EQ(fine.size(), 2u);
  EXPECT_EQ(fine[0].payload, "\xc3\x28");
  EXPECT_EQ(fine[1].kind, Heard::kClose);
  // Zero stands for a close that carried no code.
  EXPECT_EQ(fine[1].code, 0);
}

// The server's heads give each length in its shortest form.
TEST(RoomFramesTest, TheServersHeadsGiveTheLengthInItsShortestForm) {
  EXPECT_EQ(RoomFrames::HeadOf(RoomFrames::kText, 125).View(), std::string("\x81\x7d"));
  // The explicit size keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(RoomFrames::HeadOf(RoomFrames::kText, 126).View(), std::string("\x81\x7e\x00\x7e", 4));
  EXPECT_EQ(RoomFrames::HeadOf(RoomFrames::kPing, 65535).View(), std::string("\x89\x7e\xff\xff"));
  EXPECT_EQ(RoomFrames::HeadOf(RoomFrames::kClose, 65536).View(), std::string("\x88\x7f\0\0\0\0\0\x01\0\0", 10));
  EXPECT_EQ(RoomFrames::CloseBody(4004), "\x0f\xa4");
  EXPECT_EQ(RoomFrames::CloseBody(0), "");
}
