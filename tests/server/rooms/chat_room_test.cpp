/*
 * Drives real chat rooms over the network: each test starts a RoomServer, joins it with scripted
 * clients and checks the frames they get back. A sent line passes through the backend's vet for
 * the speaker's name and silence, and a line that is said goes into HeardLines, from which a
 * newcomer's ChatRoomInfo is filled. That history belongs to the fixture, so it outlives a room.
 * Two further tests use HeardLines alone, with made-up stamps, to check what it drops and what it
 * reads back from its file.
 */
#include "server/rooms/chat_room.h"
#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "scripted_client.h"
#include "server/rooms/heard_lines.h"
#include "server/rooms/room_tickets.h"
#include "testing.h"

namespace {

class ChatRoomTest : public testing::Test {
 protected:
  // The store's side, as a stand-in: Ann and Bob, whose names may change; a silence that the store holds.
  ChatRoomTest() : server(tickets) {
    ChatRoom::Backend backend;
    // Runs for each line sent, so a name or silence changed in the middle of a test counts from
    // the next line on. `done` is called with the mutex held, so nothing it leads to may take that
    // mutex again.
    backend.vet = [this](const std::string& id, const std::string& line, auto done) {
      const std::lock_guard lock(mutex);
      done(ChatRoom::Verdict{.name = names.GetOr(id),
                             .silencedMs = held.GetOr(id),
                             .silenceEnds = held.GetOr(id) > 0 ? "2030-05-06T12:01:00" : ""});
    };
    backend.channels = {"English", "Korean", "Quiet", "Busy"};
    backend.said = [this](const std::string& channel, const Value& line) { heard.Keep(channel, line); };
    // The count is copied into the closure because `backend` is a local that is gone once the
    // constructor returns.
    backend.recent = [this, lines = backend.tuning.recentLines](const std::string& channel) {
      return heard.Recent(channel, lines);
    };
    // The factory holds its own copy of the backend, but the closures in it all point at this
    // fixture, so the rooms of every channel share one `heard`.
    server.Define("ChatRoom", [backend] { return std::make_unique<ChatRoom>(backend); }, true, {"channel"});
  }

  // Returns without waiting for the server's answer; the tests read ChatRoomInfo first to know
  // that the client is in. Each call issues a ticket of its own, so one player can sit in several
  // channels at once.
  std::unique_ptr<ScriptedClient> InChannel(const std::string& player, const std::string& channel) {
    auto client = std::make_unique<ScriptedClient>(server.Address());
    client->Join("ChatRoom", {{"objectId", player}, {"ticket", tickets.Issue(player)}, {"channel", channel}}, "join");
    return client;
  }

  // Guards `names` and `held`, which vet reads while a test may be changing them.
  std::mutex mutex;
  Map<std::string, std::string> names{{"ann", "Ann#1"}, {"bob", "Bob#2"}};
  Map<std::string, int64_t> held;  // a silence that the store holds, in ms
  HeardLines heard;
  RoomTickets tickets;
  // Declared last so that it is destroyed first: its rooms call back into the members above.
  RoomServer server;
};

// A line is stamped by the server's clock, which the game reads its age by, also where that clock was set apart from
// the wall's.
TEST_F(ChatRoomTest, ALineIsStampedByTheServersClock) {
  const DateTime set(2030, 5, 6, 12, 0, 0);
  const double began = Clock::MonotonicSeconds();
  // The set time runs on with the monotonic clock: 2.5 seconds after `began` it reads 12:00:02.5.
  // A source that stood still would give every reading the same time.
  Clock::SetSource([set, began] { return set.AddSeconds(Clock::MonotonicSeconds() - began); });
  // Without this, later tests in the same process would go on reading 2030.
  const ScopeExit restored([] { Clock::SetSource({}); });
  const auto ann = InChannel("ann", "English");
  ASSERT_TRUE(ann->Message("ChatRoomInfo"));
  ann->Send("ChatMsg", "hello");
  const auto hello = ann->Message("ChatMsg");
  ASSERT_TRUE(hello);
  const int64_t stamp = hello->Get("TimeStamp").To<int64_t>();
  // Noon on that day is 1'904'299'200'000 ms after the epoch, so a stamp passes from there up to,
  // but not including, 1'904'299'260'000.
  const int64_t expected = static_cast<int64_t>((set - DateTime::UnixEpoch()).TotalMilliseconds());
  EXPECT_GE(stamp, expected);
  EXPECT_LT(stamp, expected + 60'000) << "within the test's minute";
}

TEST_F(ChatRoomTest, AChannelTellsItsRecentLinesOnEntryAndStampsEachLineWithTheSpeakersName) {
  const auto ann = InChannel("ann", "English");
  const auto first = ann->Message("ChatRoomInfo");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Get("channel"), "English");
  EXPECT_TRUE(first->Get("recentChats").AsList().Empty());
  ann->Send("ChatMsg", "hello");
  ann->Send("ChatMsg", "again");
  const auto hello = ann->Message("ChatMsg");
  const auto again = ann->Message("ChatMsg");
  ASSERT_TRUE(hello && again);
  EXPECT_EQ(hello->Get("Msg").Get("Nick"), "Ann#1");
  EXPECT_EQ(hello->Get("Msg").Get("UserId"), "ann");
  // Strictly less, though both lines may reach the room within one millisecond: equal stamps would
  // fail here.
  EXPECT_LT(hello->Get("TimeStamp").To<int64_t>(), again->Get("TimeStamp").To<int64_t>()) << "each line later";

  // Another channel is another room; this one tells a newcomer what was said.
  const auto elsewhere = InChannel("bob", "Korean");
  EXPECT_TRUE(elsewhere->Message("ChatRoomInfo")->Get("recentChats").AsList().Empty());
  const auto bob = InChannel("bob", "English");
  const auto told = bob->Message("ChatRoomInfo");
  ASSERT_TRUE(told);
  // The list must come oldest first, in the order the lines were said.
  EXPECT_EQ(told->Get("recentChats").AsList().Select([](const Value& line) { return line.Get("Msg").Get("Msg"); }),
            (List<Value>{"hello", "again"}));

  auto stranger = std::make_unique<ScriptedClient>(server.Address());
  stranger->Join("ChatRoom", {{"objectId", "eve"}, {"channel", "English"}}, "join");
  const auto refused = stranger->Joined();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Get("error").To<int>(), RoomProtocol::kJoinRefused) << "no ticket, no chat";
}

TEST_F(ChatRoomTest, RefusedJoinsMakeNoRoomAndAChannelGoesWithItsLastPlayerButNotItsLines) {
  const std::string bobs = tickets.Issue("bob");
  // In turn: no ticket, one that was never issued, one issued to another player, and a good one,
  // which leaves only the channel's name to refuse.
  const Dict refused[] = {{{"objectId", "eve"}},
                          {{"objectId", "eve"}, {"ticket", "00ff"}},
                          {{"objectId", "eve"}, {"ticket", bobs}},
                          {{"objectId", "eve"}, {"ticket", tickets.Issue("eve")}}};  // a channel nobody offers
  for (int i = 0; i < 300; ++i) {
    Dict options = refused[i % 4];
    // A new name each time, so rooms wrongly made by refused joins would pile up in the count
    // instead of falling together into one.
    options.Set("channel", Format("made up {0}", i));
    ScriptedClient stranger(server.Address());
    stranger.Join("ChatRoom", options, "join");
    const auto answer = stranger.Joined();
    ASSERT_TRUE(answer && answer->Contains("error"));
  }
  EXPECT_EQ(server.Count("ChatRoom"), 0);

  // Rooms come and go on the server's own time, so this polls for up to 100 times 20 ms, about two
  // seconds. It returns the last count, so that a failure prints the real number.
  const auto keptRooms = [&](int wanted) {
    for (int tries = 0; tries < 100 && server.Count("ChatRoom") != wanted; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return server.Count("ChatRoom");
  };
  const auto quiet = InChannel("ann", "Quiet");
  ASSERT_TRUE(quiet->Message("ChatRoomInfo"));
  const auto busy = InChannel("ann", "Busy");
  ASSERT_TRUE(busy->Message("ChatRoomInfo"));
  busy->Send("ChatMsg", "anyone here?");
  ASSERT_TRUE(busy->Message("ChatMsg"));
  EXPECT_EQ(keptRooms(2), 2);
  for (const auto& client : {quiet.get(), busy.get()}) {
    client->SendFrame(R"({"leave": true})");
    ASSERT_TRUE(client->Closed());
  }
  EXPECT_EQ(keptRooms(0), 0) << "each channel goes with its last player";
  const auto bob = InChannel("bob", "Busy");
  const auto told = bob->Message("ChatRoomInfo");
  ASSERT_TRUE(told);
  ASSERT_EQ(told->Get("recentChats").AsList().Count(), 1) << "what was said there is told anew";
  EXPECT_EQ(told->Get("recentChats")[0]["Msg"]["Msg"], Value("anyone here?"));
}

// What a line says shows as itself: no control letter, no direction override, no line break. Lines in a quick row, in
// one channel or across several, are each said: the room keeps no pace of its own.
TEST_F(ChatRoomTest, LinesInAQuickRowAreEachSaidAndALineSaysOnlyWhatShows) {
  const auto english = InChannel("ann", "English");
  const auto korean = InChannel("ann", "Korean");
  const auto quiet = InChannel("ann", "Quiet");
  for (const auto& room : {english.get(), korean.get(), quiet.get()}) ASSERT_TRUE(room->Message("ChatRoomInfo"));
  // Worked through: the bell and the escape go but "[31m" stays, as it is plain text; carriage
  // return and line feed become a space each, hence two; both direction marks vanish; the tab
  // becomes one space.
  english->Send("ChatMsg", "one\a\x1b[31m\r\ntwo \u202Eevil\u200F\t!");
  const auto shown = english->Message("ChatMsg");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Get("Msg").Get("Msg"), Value("one[31m  two evil !"));
  // Only blanks are left of this once it is cleaned. Had it been said, the loop below would meet
  // it in place of "five".
  english->Send("ChatMsg", "\x07\r\n");
  korean->Send("ChatMsg", "two");
  EXPECT_EQ(korean->Message("ChatMsg")->Get("Msg").Get("Msg"), Value("two")) << "the empty line said nothing";
  korean->Send("ChatMsg", "three");
  ASSERT_TRUE(korean->Message("ChatMsg"));
  quiet->Send("ChatMsg", "four");
  ASSERT_TRUE(quiet->Message("ChatMsg"));
  for (const char* line : {"five", "six", "seven", "eight"}) {
    english->Send("ChatMsg", line);
    // Takes the next message of any kind. Waiting for ChatMsg alone could pass over a refusal sent
    // in between.
    const auto heard = english->Until([](const Value& frame) { return frame.Contains("message"); });
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->Get("message"), "ChatMsg") << line;
    EXPECT_EQ(heard->Get("body").Get("Msg").Get("Msg"), line);
  }
}

// A channel keeps its own lines: a flood of lines elsewhere leaves a line of it to be reported.
TEST(HeardLinesTest, LinesSaidElsewhereNeverPushOutAChannelsLine) {
  HeardLines heard;
  const auto line = [](int64_t stamp, const std::string& who) {
    return Value(Dict{{"TimeStamp", stamp}, {"Msg", Dict{{"UserId", who}, {"Msg", "hi"}}}});
  };
  heard.Keep("English", line(1000, "victim's foe"));
  // The stamps run from 2000 to 16'999, far less than a day, so age drops nothing here. As the
  // line of 2001 must still be found below, kMostPerChannel has to be at least 15'000.
  for (int i = 0; i < 15'000; ++i) heard.Keep("Korean", line(2000 + i, "abuser"));
  ASSERT_TRUE(heard.Find(1000, "victim's foe"));
  EXPECT_EQ(heard.Find(1000, "victim's foe")->channel, "English");
  // Together with the first line this makes one more than the bound, so exactly the oldest has to
  // go.
  for (size_t i = 0; i < HeardLines::kMostPerChannel; ++i) heard.Keep("English", line(20'000 + i, "chatty"));
  EXPECT_FALSE(heard.Find(1000, "victim's foe")) << "a channel's own lines push its oldest out, past its bound";
  // Age is measured against the stamp of the newest line, not the wall clock. The line of 2000 is
  // now kKeptMs + 1 old and goes; that of 2001 is exactly kKeptMs old and stays.
  heard.Keep("Korean", line(2001 + HeardLines::kKeptMs, "late"));
  EXPECT_FALSE(heard.Find(2000, "abuser")) << "a day later";
  EXPECT_TRUE(heard.Find(2001, "abuser"));
  EXPECT_EQ(heard.Recent("Korean", 2).Count(), 2);
}

// A server that starts again tells each channel's lines of before, with the times they were said, and what it let go
// stays gone.
TEST(HeardLinesTest, ALineKeptInTheFileIsHeardAgainAfterARestartWithItsOwnStamp) {
  const File::TemporaryFolder folder;
  const std::string path = folder.Path() + "/" + HeardLines::kFile;
  const auto line = [](int64_t stamp, const std::string& who, const std::string& text) {
    return Value(Dict{{"TimeStamp", stamp}, {"Type", "UserChat"}, {"Msg", Dict{{"UserId", who}, {"Msg", text}}}});
  };
  {
    // The inner scope destroys this store before the next one opens the same file, as a restart
    // would.
    HeardLines heard(path);
    heard.Keep("English", line(1000, "ann", "too old"));
    // This stamp is kKeptMs + 4000 after the first line's, so keeping it lets "too old" go.
    heard.Keep("English", line(5000 + HeardLines::kKeptMs, "ann", "hello from the fields"));
    heard.Keep("Korean", line(6000 + HeardLines::kKeptMs, "bob", "annyeong"));
    heard.Keep("English", line(7000 + HeardLines::kKeptMs, "bob", "hi ann"));
  }
  HeardLines again(path);
  const List<Value> english = again.Recent("English", 50);
  ASSERT_EQ(english.Count(), 2);
  // Comparing the whole JSON shows that the stamp and every other field came back from the file
  // unchanged.
  EXPECT_EQ(ToJson(english[0]), ToJson(line(5000 + HeardLines::kKeptMs, "ann", "hello from the fields")));
  EXPECT_EQ(ToJson(english[1]), ToJson(line(7000 + HeardLines::kKeptMs, "bob", "hi ann")));
  EXPECT_EQ(ToJson(Value(again.Recent("Korean", 50))),
            ToJson(Value(List<Value>{line(6000 + HeardLines::kKeptMs, "bob", "annyeong")})));
  EXPECT_FALSE(again.Find(1000, "ann")) << "a line older than a day was let go from the file too";
  ASSERT_TRUE(again.Find(7000 + HeardLines::kKeptMs, "bob"));
  EXPECT_EQ(again.Find(7000 + HeardLines::kKeptMs, "bob")->channel, "English");
}

TEST_F(ChatRoomTest, TheRoomJudgesEachLineWhateverTheGameClaims) {
  const auto ann = InChannel("ann", "English");
  ASSERT_TRUE(ann->Message("ChatRoomInfo"));
  // A line that never came gives an empty Value, so the expectation fails instead of reading an
  // empty optional.
  const auto said = [](const std::optional<Value>& line) { return line ? line->Get("Msg") : Value(); };

  ann->Send("ChatMsg", "you bastard");  // its readers mask the word
  EXPECT_EQ(said(ann->Message("ChatMsg")).Get("Msg"), "you bastard");
  ann->Send("ChatMsg", "   ");  // nothing to say
  {
    const std::lock_guard lock(mutex);
    // Changed after ann has joined and spoken, so a name remembered from either moment would fail
    // the last check.
    names.Set("ann", "Annabel#1");
  }
  ann->Send("NicknameChanged", "Queen#0");
  // A long line is said whole, also one of letters of three bytes each.
  std::string full;
  // 100 letters make 300 bytes in UTF-8, so a limit that counted bytes as letters would show as a
  // cut line.
  for (int letter = 0; letter < 100; ++letter) full += "\uAC00";
  ann->Send("ChatMsg", full);
  const auto whole = ann->Message("ChatMsg");
  ASSERT_TRUE(whole);
  EXPECT_EQ(said(whole).Get("Msg"), full) << "the blank line said nothing";
  EXPECT_EQ(said(whole).Get("Nick"), "Annabel#1") << "the store's name, not the game's";
}

TEST_F(ChatRoomTest, ASilenceThatTheStoreHoldsRefusesTheLines) {
  {
    const std::lock_guard lock(mutex);
    // Set before bob joins, and he still gets ChatRoomInfo: a silence refuses his lines, not his
    // entry.
    held.Set("bob", 60'000);
  }
  const auto bob = InChannel("bob", "English");
  ASSERT_TRUE(bob->Message("ChatRoomInfo"));
  bob->Send("ChatMsg", "let me speak");
  // The game may have logged in before the silence: it hears the end first, and the refusal counts down to it.
  const auto told = bob->Until([](const Value& frame) { return frame.Contains("message"); });
  ASSERT_TRUE(told);
  EXPECT_EQ(told->Get("message"), "ChatSilenceUpdated");
  EXPECT_EQ(told->Get("body"), "2030-05-06T12:01:00");
  EXPECT_EQ(bob->Message("ChatRefused").value_or(Value()), "MSG_CHAT_SILENCE");
  // Ann enters only after bob has read his refusal, so a line that had been kept all the same
  // would be in her list.
  const auto ann = InChannel("ann", "English");
  EXPECT_TRUE(ann->Message("ChatRoomInfo")->Get("recentChats").AsList().Empty()) << "nothing was said";
}

}  // namespace
