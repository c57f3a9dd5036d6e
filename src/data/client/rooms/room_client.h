#pragma once

#include "core/rooms/room_schema.h"

class WebSocket;

// Why a join or a reconnect failed: a code of the room server's (room_protocol.h), or 1006 when it was not reached.
struct RoomError {
  int code = 0;
  std::string message;
};

// A room that the game is in. Everything it tells arrives on the main thread.
class JoinedRoom : public Object {
 public:
  ~JoinedRoom() override;

  const std::string& Id() const { return id_; }
  const std::string& Name() const { return name_; }
  const std::string& SessionId() const { return sessionId_; }
  RoomStateSync& Sync() { return *sync_; }
  template <class T>
  Ref<T> State() const {
    return sync_->As<T>();
  }

  // Dropped once the room is left. Returns a number for HasSent, 0 for a message dropped.
  int64_t Send(const std::string& type, const Value& body = {});
  // A message that the room answers, by a message or by a change of its state: until `answered` holds, or for that
  // many seconds of the wall's clock when the room lets it pass, a stepped clock keeps the wall's pace, as it does
  // while a join waits.
  int64_t Ask(const std::string& type, const Value& body, std::function<bool()> answered, double seconds = 10);
  // The same for what the room sends unasked, such as the messages that follow its answer to the join.
  void Await(std::function<bool()> answered, double seconds = 10);
  bool HasSent(int64_t message) const;  // whether it has gone out to the room
  void OnMessage(const std::string& type, std::function<void(const Value& body)> handler);
  std::function<void(int code)> onLeave;                              // once, when the connection ends
  std::function<void(int code, const std::string& message)> onError;  // a frame that could not be read

  void RemoveAllListeners();  // the message handlers and the state's notifications; not the leave
  // Ends the connection. Consented, the player is gone from the room; not, the room keeps the seat for a reconnect.
  void Leave(bool consented = true);
  bool IsConnected() const;
  // The room keeps time by the wall clock (a match, a search): a stepped clock does not outrun it.
  void KeepWallPace(bool keep);

 private:
  friend class RoomClient;

  // The joined frame: the room's id, its session and its whole state. Throws when the state cannot be read.
  void TakeJoined(const Value& frame);
  void HearSocket(WebSocket& socket);  // once joined
  void Hear(const std::string& frame);
  void Ended(int code);

  Ref<WebSocket> socket_;
  std::string id_;
  std::string name_;
  std::string sessionId_;
  std::unique_ptr<RoomStateSync> sync_;
  Map<std::string, std::function<void(const Value&)>> handlers_;
  int64_t patches_ = 0;
};

// A join's answer, for a routine that waits for it: one of `room` and `error` is set once it is `done`.
struct RoomAnswer {
  bool done = false;
  Ref<JoinedRoom> room;
  RoomError error;
};

// The game's way into the rooms of one room server. Each join opens a connection of its own, which the client holds
// until the join is answered: a join still in flight when its client goes away is given up, and `done` never called.
class RoomClient : public Object {
 public:
  using Done = std::function<void(const Ref<JoinedRoom>& room, const RoomError& error)>;  // one of them is empty

  explicit RoomClient(std::string endPoint);  // "ws://host:port"

  const std::string& EndPoint() const { return endPoint_; }

  // `state` is a fresh record of the room's state class: the joined room keeps it up to date.
  void Join(const std::string& name, const Dict& options, Ref<Object> state, Done done);  // an existing one
  void JoinOrCreate(const std::string& name, const Dict& options, Ref<Object> state, Done done);
  void JoinById(const std::string& roomId, const Dict& options, Ref<Object> state, Done done);
  // Takes back the seat of a connection that was lost.
  void Reconnect(const std::string& roomId, const std::string& sessionId, Ref<Object> state, Done done);
  std::shared_ptr<const RoomAnswer> Reconnect(const std::string& roomId, const std::string& sessionId,
                                              Ref<Object> state);

 private:
  void Connect(Value request, Ref<Object> state, Done done);

  std::string endPoint_;
  List<Ref<JoinedRoom>> joining_;  // the joins in flight: nothing else holds them, not even their sockets
};
