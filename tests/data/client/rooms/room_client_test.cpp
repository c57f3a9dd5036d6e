#include "data/client/rooms/room_client.h"

#include <atomic>
#include <thread>

#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "core/services/app_util.h"
#include "platform/scene/scene_fixture.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_tickets.h"

namespace {

// Seats ticket holders and turns out whoever asks to be.
class DoorRoom : public Room {
 public:
  DoorRoom() { state = New<ChatRoomState>(); }

  void OnJoin(RoomSeat& seat, const Dict& options) override {
    seat.playerId = RequireTicket(options);
    state.Cast<ChatRoomState>()->channel = options.GetOr("channel").ToString();
  }
  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override {
    if (type == "Out") return Kick(seat, RoomProtocol::kKicked);
    state.Cast<ChatRoomState>()->channel = body.ToString();
    Broadcast("Said", body);
  }
  void OnLeave(RoomSeat& seat, bool consented) override {
    if (!consented) HoldSeat(seat, 5000);
  }
};

class RoomClientTest : public SceneTest {
 protected:
  RoomClientTest() : rooms(tickets), client(New<RoomClient>(ClientUtil::GetEndPoint(rooms.Address(), "ws"))) {
    rooms.Define("Door", [] { return std::make_unique<DoorRoom>(); });
  }

  // Runs frames until `done`, for as long as a few seconds of the wall clock.
  bool StepUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      engine.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  Ref<JoinedRoom> Join(const Dict& options, RoomError* error = nullptr) {
    Ref<JoinedRoom> joined;
    bool finished = false;
    client->JoinOrCreate("Door", options, New<ChatRoomState>(),
                         [&](const Ref<JoinedRoom>& room, const RoomError& failure) {
                           joined = room;
                           if (error) *error = failure;
                           finished = true;
                         });
    EXPECT_TRUE(StepUntil([&] { return finished; }));
    return joined;
  }

  RoomTickets tickets;
  RoomServer rooms;
  Ref<RoomClient> client;
};

TEST_F(RoomClientTest, AJoinedRoomKeepsTheStateAndHearsItsMessagesOnTheMainThread) {
  const Ref<JoinedRoom> room = Join({{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}, {"channel", "English"}});
  ASSERT_TRUE(room);
  EXPECT_EQ(room->State<ChatRoomState>()->channel, "English");
  EXPECT_FALSE(room->SessionId().empty());
  EXPECT_FALSE(engine.IsAwaitingOutside()) << "once joined, the room's owner says whether it keeps the wall's pace";

  const std::thread::id main = std::this_thread::get_id();
  std::string heard;
  room->OnMessage("Said", [&](const Value& body) {
    EXPECT_EQ(std::this_thread::get_id(), main);
    heard = body.ToString();
  });
  room->Send("Say", "Deutsch");
  ASSERT_TRUE(StepUntil([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, "Deutsch");
  EXPECT_EQ(room->State<ChatRoomState>()->channel, "Deutsch");  // the patch came before the message

  int left = 0;
  room->onLeave = [&](int code) { left = code; };
  room->Send("Out");
  ASSERT_TRUE(StepUntil([&] { return left != 0; }));
  EXPECT_EQ(left, RoomProtocol::kKicked);
}

// A message asked of the room keeps a stepped clock at the wall's pace until its answer is heard; one that the room
// lets pass keeps it for its seconds only, and a room left keeps it no longer.
TEST_F(RoomClientTest, AMessageAskedOfTheRoomKeepsTheWallsPaceUntilItIsAnswered) {
  const Ref<JoinedRoom> room = Join({{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}, {"channel", "English"}});
  ASSERT_TRUE(room);
  std::string heard;
  room->OnMessage("Said", [&](const Value& body) { heard = body.ToString(); });
  EXPECT_GT(room->Ask("Say", "Deutsch", [&] { return heard == "Deutsch"; }), 0);
  EXPECT_TRUE(engine.IsAwaitingOutside()) << "the answer is on its way";
  ASSERT_TRUE(StepUntil([&] { return !engine.IsAwaitingOutside(); }));
  EXPECT_EQ(heard, "Deutsch") << "the wall's pace is let go once the answer is heard, not before";

  const auto started = std::chrono::steady_clock::now();
  room->Ask("Say", "Cymraeg", [] { return false; }, 0.3);
  engine.Step();
  EXPECT_TRUE(engine.IsAwaitingOutside()) << "an answer that does not come is waited for a while";
  ASSERT_TRUE(StepUntil([&] { return !engine.IsAwaitingOutside(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

  room->Ask("Say", "Gaeilge", [] { return false; });
  room->Leave(true);
  EXPECT_FALSE(engine.IsAwaitingOutside()) << "a room left awaits nothing";
  EXPECT_EQ(room->Ask("Say", "Kernewek", [] { return false; }), 0);
  EXPECT_FALSE(engine.IsAwaitingOutside());
}

// A message is numbered as it is sent and known to have left once it is on the network: a report can wait for the
// last to go before it sends the next. A room that has been left sends nothing, and nothing is said to have gone.
TEST_F(RoomClientTest, AMessageIsKnownToHaveLeftOnceItIsOnTheNetwork) {
  const Ref<JoinedRoom> room = Join({{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}, {"channel", "English"}});
  ASSERT_TRUE(room);
  const int64_t first = room->Send("Say", "one");
  const int64_t second = room->Send("Say", "two");
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(StepUntil([&] { return room->HasSent(second); }));
  EXPECT_TRUE(room->HasSent(first)) << "messages leave in the order they were sent";
  EXPECT_FALSE(room->HasSent(second + 1));
  EXPECT_FALSE(room->HasSent(0));

  room->Leave(true);
  const int64_t dropped = room->Send("Say", "three");
  EXPECT_EQ(dropped, 0);
  EXPECT_FALSE(room->HasSent(dropped));
}

TEST_F(RoomClientTest, ARefusedOrUnreachableJoinFailsWithItsCodeAndALostSeatIsTakenBack) {
  RoomError error;
  EXPECT_FALSE(Join({{"objectId", "ann"}}, &error));
  EXPECT_EQ(error.code, RoomProtocol::kJoinRefused);

  const Ref<RoomClient> nowhere = New<RoomClient>("ws://127.0.0.1:1");
  bool failed = false;
  nowhere->Join("Door", {}, New<ChatRoomState>(), [&](const Ref<JoinedRoom>& room, const RoomError& failure) {
    failed = !room && failure.code == RoomProtocol::kLost;
  });
  EXPECT_TRUE(StepUntil([&] { return failed; }));

  const Ref<JoinedRoom> room = Join({{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}, {"channel", "English"}});
  ASSERT_TRUE(room);
  const std::string roomId = room->Id();
  const std::string session = room->SessionId();
  room->Leave(false);
  Ref<JoinedRoom> back;
  client->Reconnect(roomId, session, New<ChatRoomState>(),
                    [&](const Ref<JoinedRoom>& again, const RoomError&) { back = again; });
  ASSERT_TRUE(StepUntil([&] { return back != nullptr; }));
  EXPECT_EQ(back->State<ChatRoomState>()->channel, "English");

  RoomError unknown;
  bool done = false;
  client->Reconnect(roomId, "not-a-session", New<ChatRoomState>(),
                    [&](const Ref<JoinedRoom>&, const RoomError& failure) {
                      unknown = failure;
                      done = true;
                    });
  ASSERT_TRUE(StepUntil([&] { return done; }));
  EXPECT_EQ(unknown.code, RoomProtocol::kSeatNotFound);
}

// Seats nobody until it is let go: a join to it stays in flight.
class SlowDoorRoom : public Room {
 public:
  explicit SlowDoorRoom(std::atomic<bool>& open) : open_(open) { state = New<ChatRoomState>(); }

  void OnJoin(RoomSeat&, const Dict&) override {
    while (!open_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    throw RoomRefusal(RoomProtocol::kJoinRefused, "Closed");
  }

 private:
  std::atomic<bool>& open_;
};

// Nothing but the client holds a join in flight: it is let go with what its answer holds when the client goes, and
// when the game ends under a client that is still held (as the lobby's is), the answer goes with the game.
TEST(RoomJoinInFlight, IsLetGoWithWhatItsAnswerHoldsWhenItsClientOrTheGameGoes) {
  for (const bool gameEnds : {false, true}) {
    SCOPED_TRACE(gameEnds ? "the game ends" : "the client goes");
    std::atomic<bool> open = false;
    RoomTickets tickets;
    RoomServer rooms(tickets);
    rooms.Define("SlowDoor", [&] { return std::make_unique<SlowDoorRoom>(open); });
    Ref<RoomClient> client;
    Weak<Object> answerHeld, state;
    {
      Engine engine;
      client = New<RoomClient>(ClientUtil::GetEndPoint(rooms.Address(), "ws"));
      {
        const Ref<Object> held = New<ChatRoomState>();
        const Ref<Object> fresh = New<ChatRoomState>();
        answerHeld = held;
        state = fresh;
        client->JoinOrCreate("SlowDoor", {{"objectId", "ann"}, {"ticket", tickets.Issue("ann")}}, fresh,
                             [held](const Ref<JoinedRoom>&, const RoomError&) { ADD_FAILURE() << "answered"; });
      }
      for (int i = 0; i < 20; ++i) {  // the socket opens and asks
        engine.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(engine.IsAwaitingOutside()) << "a stepped clock keeps the wall's pace while the join waits";
      if (!gameEnds) {
        client = nullptr;
        EXPECT_FALSE(answerHeld.Lock());
        EXPECT_FALSE(state.Lock());
        open = true;
        engine.StepFrames(20);
      }
    }
    EXPECT_FALSE(answerHeld.Lock());
    client = nullptr;
    EXPECT_FALSE(state.Lock());
    open = true;
  }
}

}  // namespace
