#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "server/rooms/room_server.h"

namespace boost::asio {
class io_context;
}

// One connection, a socket's or the server's own. Its frames go to the hub in the order they came.
struct RoomLinkBase : std::enable_shared_from_this<RoomLinkBase> {  // [no-reflect]
  virtual ~RoomLinkBase() = default;
  virtual void Deliver(std::string frame) = 0;  // from the room's thread
  virtual void End(int code) = 0;               // after what was delivered; no frame is heard after it

  void Refuse(int code, const std::string& message);

  RoomHub* hub = nullptr;        // outlives every link: the server's threads end before it does
  std::weak_ptr<Room> room;      // set by its first frame
  std::weak_ptr<RoomSeat> seat;  // set once it has joined
  bool consented = false;
  std::shared_ptr<void> ticketUse;  // the use of the ticket it joined with, while it lives
};

struct RoomKind {  // [no-reflect]
  RoomServer::Factory make;
  bool joinable = true;
  List<std::string> filterBy;
};

// What the server's threads share: the kinds and the open rooms, and the way a connection's frames reach a seat.
struct RoomHub : std::enable_shared_from_this<RoomHub> {  // [no-reflect]
  RoomHub(RoomServer& server, RoomTickets& tickets, int threads);

  RoomServer& server;
  RoomTickets& tickets;
  struct Loop;  // the io contexts that the threads run, one each (server.cpp)
  std::shared_ptr<Loop> loop;
  struct Sockets;  // the acceptor of the games' sockets (links.cpp), which ends before the loop
  std::shared_ptr<Sockets> sockets;
  int threadCount;
  std::atomic<int64_t> idleLimitMs{300'000};  // of a game's socket (RoomServer::SetIdleLimit)
  std::vector<std::thread> threads;

  boost::asio::io_context& Io() const;  // the first thread's: the acceptor's and the server's delayed work
  // The threads in use in turn: a new socket's, until its first frame finds its room and it moves to the room's
  // thread.
  boost::asio::io_context& NextIo() const;
  // A new room's thread, as the place of its context (RoomServer::kRoomsPerThread): a few threads, each kept warm by
  // many rooms, serve a light load with fewer sleeps and wakes than every thread with a room or two. A room keeps its
  // thread from its making to its end. Under the lock, as Make and Forget are.
  size_t DealRoom();
  void LetGoOfSlot(size_t slot);
  boost::asio::io_context& IoAt(size_t slot) const;
  struct Beats;                               // the rooms' repeating timers of one thread (timers.cpp)
  std::vector<std::shared_ptr<Beats>> beats;  // of each thread, as the loop's contexts
  static std::shared_ptr<Beats> MakeBeats(boost::asio::io_context& io);

  mutable std::mutex mutex;  // guards what follows
  Map<std::string, RoomKind> kinds;
  Map<std::string, std::shared_ptr<Room>> rooms;  // by id, in the order they were made
  // The rooms that joins by name go to, by their kind and options on its keys, in the order they were made.
  Map<std::string, List<std::shared_ptr<Room>>> byJoinKey;
  bool stopping = false;
  List<std::function<void()>> atStop;  // RoomServer::AtStop

  static std::string RandomId(size_t bytes);  // hex
  static int64_t WallClockMs();

  // The rooms' table (room_table.cpp).
  std::shared_ptr<Room> Find(const std::string& id) const;
  std::shared_ptr<Room> Make(const std::string& name, const Dict& options, const std::string& id = {},
                             bool forAJoin = false);
  std::shared_ptr<Room> FindByName(const std::string& name, const Dict& options);
  void Forget(const Room& room);
  // A frame from a link: to its room's thread, or, the first one, to the room that it asks for. With `mayRunNow`,
  // the caller runs on a thread of the loop outside any room's handler, and the room takes the frame at once when
  // it runs on the same thread and has nothing else to do.
  void Hear(const std::shared_ptr<RoomLinkBase>& link, std::string_view text, bool mayRunNow);
  void HearNow(const std::shared_ptr<RoomLinkBase>& link, std::string_view text, bool mayRunNow);
  // Until the server opens, what every connection says waits here, in the order it came (RoomServer::Open).
  std::atomic<bool> open{true};
  std::mutex heldMutex;
  std::deque<std::pair<std::shared_ptr<RoomLinkBase>, std::string>> held;
  void Open();

  // Taking and leaving seats, on the room's thread (seats.cpp).
  static void Welcome(Room& room, RoomSeat& seat);
  static void Join(Room& room, const std::shared_ptr<RoomLinkBase>& link, const Dict& options);
  static void Refused(Room& room, RoomLinkBase& link, int code, const std::string& reason);
  static void Reconnect(Room& room, const std::shared_ptr<RoomLinkBase>& link, const std::string& sessionId);
  static void OnFrame(Room& room, const std::shared_ptr<RoomLinkBase>& link, const Value& frame);
  static void Left(Room& room, const std::shared_ptr<RoomLinkBase>& link);
  static void SendAway(Room& room, const std::string& playerId, const std::string& scope);
  static void CloseLogin(Room& room, const std::string& login);
  // Once the seat's hold is over, it is let go as a leave of its own unless its player came back.
  static void LetGoUnlessBack(Room& room, const std::shared_ptr<RoomSeat>& seat);
  static void PostLeft(const std::shared_ptr<Room>& room, std::shared_ptr<RoomLinkBase> link);

  // Runs a room's handler; what it throws is logged and goes no further.
  template <class Handler>
  static void Guard(Room& room, Handler&& handler) {
    try {
      handler();
    } catch (const std::exception& error) {
      Failed(room, error);
    }
  }
  static void Failed(Room& room, const std::exception& error);
  // After each handler: its changes go out, and a room with no seat left is disposed.
  static void AfterHandler(Room& room);

  // A room's strand and timers (timers.cpp): a new room is given its strand, and work for the room runs on it. A
  // room that is forgotten gives its place on its thread back (under the lock).
  void GiveStrand(Room& room);
  void TakeStrand(const Room& room);
  static boost::asio::io_context& IoOf(const Room& room);  // the thread's that the room's strand runs on
  static void Run(const std::shared_ptr<Room>& room, std::function<void()> work);
  // A seated link's frame to its room's strand, taken there by OnFrame: with `mayRunNow` (see Hear) at once when the
  // strand is free, else in its turn. The frame, the room and the link go along as they are, in no wrapper.
  static void PassOn(std::shared_ptr<Room> room, std::shared_ptr<RoomLinkBase> link, Value frame, bool mayRunNow);
  static void CancelTimers(Room& room);  // their waits end unheard
  // A tick of the room's thread for its repeating timers of that period: each of them runs, then one patch goes out.
  static void Tick(Room& room, int64_t period);
  static void FlushWithEarlyRepeats(Room& room);  // after a handler (AfterHandler)
  // When the first of the room's repeats that may come early may come, as FlushWithEarlyRepeats tells it; never when
  // none may.
  static std::chrono::steady_clock::time_point EarlyFrom(const Room& room);
  static void StopTimers(Room& room);  // cancelled and forgotten

  // While one lives on a thread, the frames given at once to the games' sockets of that thread wait, and each socket
  // sends all of its own in one go when it ends: a seat's patch and the heartbeat that comes with it in one call to
  // the kernel, which on the loopback wakes the game's thread once instead of twice. Frames that go to a socket of
  // another thread, or that wait their turn on its strand, are not held.
  class HeldWrites {
   public:
    HeldWrites();
    ~HeldWrites();
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

   private:
    bool holds_ = false;  // the outermost of the thread's
    std::vector<std::shared_ptr<RoomLinkBase>> links_;
  };

  // The games' sockets (links.cpp). Listen binds the acceptor on the loopback interface and takes the sockets that it
  // hears for as long as the result is kept; StopListening closes it, from the loop's threads.
  std::shared_ptr<void> Listen(int port);
  std::string ListenAddress() const;
  void StopListening();
};
