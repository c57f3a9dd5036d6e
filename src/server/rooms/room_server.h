#pragma once

#include <chrono>

#include "base/base.h"
#include "core/rooms/room_schema.h"

class RoomServer;
class RoomTickets;
struct RoomHub;
struct RoomLinkBase;

// A join that the room turns down; the code is one of room_protocol.h.
struct RoomRefusal : Error {
  RoomRefusal(int code, std::string message) : Error(std::move(message)), code(code) {}
  int code;
};

// One player's place in a room. It outlives a lost connection while the room holds it for a reconnect.
struct RoomSeat {         // [no-reflect]
  std::string sessionId;  // the secret that takes the seat back
  std::string playerId;   // set by the room at the join, from the player's ticket
  std::string scope;      // what else the ticket of the join vouched for, such as a guild
  std::string login;      // the session that the ticket was issued under; empty for the server's own players
  Dict options;           // of the join
  bool connected = true;
  bool observer = false;
  std::shared_ptr<RoomLinkBase> link;  // [no-reflect]
  std::shared_ptr<void> ticketUse;     // [no-reflect] the use of the ticket that it was taken with, while it is held
  int64_t patches = 0;                 // sent on the current link
  int64_t holdUntil = 0;               // while disconnected: the end of the wait for a reconnect, ms
  List<std::string> early;             // [no-reflect] messages sent while it joins, which follow the state
};

// A room of the room server: the state it owns and the rules of its messages. Each room runs on a strand of the
// server's threads: its handlers and timers never run at once, and after each of them the changes of the state go to
// every connected seat as one patch.
class Room {  // [no-reflect]
 public:
  virtual ~Room();

  const std::string& Id() const { return id_; }
  const std::string& Name() const { return name_; }
  RoomServer& Server() const { return *server_; }
  const List<std::shared_ptr<RoomSeat>>& Seats() const { return seats_; }

  // The room's own handlers. OnJoin may throw RoomRefusal; OnLeave may keep the seat with HoldSeat.
  virtual void OnCreate(const Dict& options) {}
  virtual void OnJoin(RoomSeat& seat, const Dict& options) {}
  virtual void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) {}
  virtual void OnLeave(RoomSeat& seat, bool consented) {}
  virtual void OnReconnect(RoomSeat& seat) {}
  virtual void OnDispose() {}

 protected:
  Room();

  // The player named in the join's "objectId", once their "ticket" shows that they are that player.
  std::string RequireTicket(const Dict& options) const;

  void Send(RoomSeat& seat, const std::string& type, const Value& body = {});
  void Broadcast(const std::string& type, const Value& body = {});
  void Kick(RoomSeat& seat, int code);                  // ends the seat's connection and frees the seat
  void HoldSeat(RoomSeat& seat, int64_t milliseconds);  // in OnLeave: keeps an unconsented leaver's seat that long
  // A seat of a player who is not connected, as a lost connection's: their session takes it back within that long,
  // and after it they have left (OnLeave, consented). For a room made again from what it kept.
  void AwaitSeat(const std::string& playerId, const std::string& sessionId, int64_t milliseconds);
  void Dispose();  // ends every connection with 1000
  bool Disposed() const { return disposed_; }

  int64_t Now() const;  // ms of the wall clock: what the room tells the players as its clock
  int After(int64_t milliseconds, std::function<void()> run);
  // With `mayComeEarly`, a run may come up to an eighth of the period before its time, right after another handler of
  // the room, so that what it sends goes out with that handler's frames: still once a period, as a heartbeat is.
  int Every(int64_t milliseconds, std::function<void()> run, bool mayComeEarly = false);
  void Cancel(int timer);

  // A field of the state that the room sets once, or a list that it changes only at its end, each element staying as
  // it was added: the patches no longer look at what the seats already have of it. Changed tells the next patch that
  // such a field changed all the same. Where checks are on, a change that was not told is logged, and still sent.
  template <class S, class T>
  void Settle(T S::* field) {
    settled_ |= FieldBit(&(state.Cast<S>().Get()->*field));
  }
  template <class S, class T>
  void Changed(T S::* field) {
    changed_ |= FieldBit(&(state.Cast<S>().Get()->*field));
  }

  Ref<Object> state;             // set by the constructor of the room
  bool disposeWhenEmpty = true;  // when the last seat is gone

 private:
  friend class RoomServer;
  friend struct RoomHub;

  void Flush();
  void Remove(const std::shared_ptr<RoomSeat>& seat);
  uint64_t FieldBit(const void* field) const;  // of the state's own field at that address

  std::string id_;
  std::string name_;
  RoomServer* server_ = nullptr;
  RoomHub* hub_ = nullptr;    // outlives the room
  std::weak_ptr<Room> self_;  // what a waiting timer keeps alive, without asking the hub
  List<std::shared_ptr<RoomSeat>> seats_;
  Value sent_;                 // the state as the seats have it
  RoomSchema::Shadow shadow_;  // of the state at the last patch, which tells the next what it need not look at
  // The JSON of a settled text of `sent_`, by wire index, with the very value it was written from: a welcome writes
  // such a text, a match's seeds among them, once for all its seats.
  struct WrittenText {
    Value of;
    std::string json;
  };
  Map<int, WrittenText> writtenTexts_;
  uint64_t settled_ = 0;       // the fields of the state that Settle named, a bit each by wire index
  uint64_t changed_ = 0;       // those of them that Changed named since the last patch
  Dict options_;               // of its making
  std::string joinKey_;        // its kind and options on the kind's keys, for the joins by name; empty if none
  bool madeForAJoin_ = false;  // by a join by name, which may yet be refused
  bool seatedAnyone_ = false;
  bool disposed_ = false;
  std::atomic<bool> closing_{false};  // read by the joins that look for a room by name
  struct Timers;
  std::unique_ptr<Timers> timers_;
  // No repeat that may come early is due to before this: until then a handler's flush does not look at the repeats.
  std::chrono::steady_clock::time_point earlyFrom_ = std::chrono::steady_clock::time_point::max();
};

// A connection into the room server that the server makes itself, for its bots: it speaks the frames that a game's
// socket does (room_protocol.h) and hears them on the room's thread.
class RoomLocalLink {  // [no-reflect]
 public:
  virtual ~RoomLocalLink() = default;
  virtual void Send(std::string frame) = 0;
  virtual void Close() = 0;  // a lost connection, as far as the room can tell
};

// WebSocket rooms on the loopback interface, on threads of their own, so that no cloud call can hold up a live match.
class RoomServer {  // [no-reflect]
 public:
  using Factory = std::function<std::unique_ptr<Room>()>;
  // Sockets that have not said what they came for yet, at most: past it the oldest of them is closed for the newest. A
  // game speaks as soon as it is connected, so only callers that keep still are closed, and they cannot take the files
  // that the players' joins and the backend's calls need.
  static constexpr size_t kMostUnheardSockets = 128;
  // A new room goes to the thread in use that holds the fewest open rooms, and another thread comes into use only once
  // each of those holds so many: a light load keeps a few threads warm instead of waking every one for a room or two.
  static constexpr int kRoomsPerThread = 128;

  // With no count of threads, one for each core that the process may run on.
  // A server made `held` takes connections at once and keeps what they say until Open: a game that comes back to its
  // match while the server starts finds the match made again, and not a room that does not exist yet.
  RoomServer(RoomTickets& tickets, int port = 0, int threads = 0, bool held = false);
  ~RoomServer();  // ends every room and connection

  std::string Address() const;  // host and port, without a scheme
  // Hears what the connections of a held server said meanwhile, in order, and from then on at once. Any thread.
  void Open();
  // How long a game's socket may stay silent: it is pinged after half of it and dropped, as a lost connection, when
  // the other half passes without a word. Five minutes; for the sockets accepted after it is set.
  void SetIdleLimit(std::chrono::milliseconds limit);
  RoomTickets& Tickets() const { return tickets_; }

  // A kind of room. `joinable`: players may join it by name, in the open room of that name whose options agree with
  // theirs on the keys of `filterBy` (a chat room's channel, say), which is made when there is none; otherwise only
  // by id, once the server has made one with Create.
  void Define(const std::string& name, Factory make, bool joinable = true, List<std::string> filterBy = {});
  // Makes a room of that kind and gives its id. Any thread. A room may be given its id, which a player can know
  // before the room is made; while a room of that id is open, it is that room's.
  std::string Create(const std::string& name, const Dict& options, const std::string& id = {});
  // Runs on the room's thread if it still exists.
  void Post(const std::string& roomId, std::function<void(Room&)> work);
  // Runs on the thread of every open room of that kind.
  void PostAll(const std::string& name, const std::function<void(Room&)>& work);
  // Sends the player away from every room, or only from the seats they took with a ticket of `scope`: each seat of
  // theirs ends as a leave of their own, held or not. Any thread.
  void SendAway(const std::string& playerId, const std::string& scope = {});
  // Closes every connection seated under that session (the seats' `login`) as a lost one, code 1004 to the game: a
  // seat that its room holds is taken back only under a pass that is still good. Any thread.
  void CloseLogin(const std::string& login);
  // Runs `run` on one of the server's threads that much later. Any thread.
  void Later(int64_t milliseconds, std::function<void()> run);
  // The processor time that the server's threads have used, in seconds.
  double CpuSeconds() const;
  int ThreadCount() const;
  // The cores that this process may run on, as its affinity allows.
  static int MachineThreads();
  // The count of rooms of that kind that are open.
  int Count(const std::string& name) const;

  std::shared_ptr<RoomLocalLink> OpenLocal(std::function<void(const std::string& frame)> onFrame,
                                           std::function<void(int code)> onClose);
  // What a player of the house sends on its local link to sit down in the room `roomId` as `playerId`, with a fresh
  // ticket of `scope` (a guild's rooms want the guild's).
  std::string JoinByIdFrame(const std::string& roomId, const std::string& playerId,
                            const std::string& scope = {}) const;

  // Runs as the server stops, before its rooms end. Any thread.
  void AtStop(std::function<void()> run);

  // Hands work to the backend's thread, for what the room must ask or tell the store. Set before the first room.
  std::function<void(std::function<void()>)> toBackend;

 private:
  std::shared_ptr<RoomHub> hub_;
  RoomTickets& tickets_;
  std::shared_ptr<void> accept_;
};
