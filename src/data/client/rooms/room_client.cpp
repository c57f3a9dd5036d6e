#include "data/client/rooms/room_client.h"

#include "base/errors.h"
#include "base/json.h"
#include "core/rooms/room_protocol.h"
#include "platform/net/web_socket.h"

RoomClient::RoomClient(std::string endPoint) : endPoint_(std::move(endPoint)) {}

void RoomClient::Join(const std::string& name, const Dict& options, Ref<Object> state, Done done) {
  Connect(Value(Dict{{"join", name}, {"how", "join"}, {"options", Value(options)}}), std::move(state), std::move(done));
}

void RoomClient::JoinOrCreate(const std::string& name, const Dict& options, Ref<Object> state, Done done) {
  Connect(Value(Dict{{"join", name}, {"how", "joinOrCreate"}, {"options", Value(options)}}), std::move(state),
          std::move(done));
}

void RoomClient::JoinById(const std::string& roomId, const Dict& options, Ref<Object> state, Done done) {
  Connect(Value(Dict{{"join", roomId}, {"how", "id"}, {"options", Value(options)}}), std::move(state), std::move(done));
}

void RoomClient::Reconnect(const std::string& roomId, const std::string& sessionId, Ref<Object> state, Done done) {
  Connect(Value(Dict{{"reconnect", roomId}, {"session", sessionId}}), std::move(state), std::move(done));
}

std::shared_ptr<const RoomAnswer> RoomClient::Reconnect(const std::string& roomId, const std::string& sessionId,
                                                        Ref<Object> state) {
  const auto answer = std::make_shared<RoomAnswer>();
  Reconnect(roomId, sessionId, std::move(state), [answer](const Ref<JoinedRoom>& room, const RoomError& error) {
    answer->room = room;
    answer->error = error;
    answer->done = true;
  });
  return answer;
}

// The socket belongs to the room from the first frame on; until the answer the room belongs to this client, and a
// failure goes to `done`, only once. The socket's handlers hold the room, the socket and the client weakly: a handler
// that held what holds the socket would keep both alive for as long as the socket stays open, for good if it never
// closes.
void RoomClient::Connect(Value request, Ref<Object> state, Done done) {
  const Ref<JoinedRoom> room = New<JoinedRoom>();
  room->sync_ = std::make_unique<RoomStateSync>(std::move(state));
  const Ref<WebSocket> socket = WebSocket::Open(endPoint_ + "/");
  room->socket_ = socket;
  // The join waits on the room server as a call waits on the backend: a stepped clock keeps the wall's pace meanwhile,
  // or a driven wait would give up on an answer that a busy machine sends late.
  socket->keepsWallPace = true;
  joining_.Add(room);
  const Weak<RoomClient> client = this;
  const Weak<JoinedRoom> joining = room;
  const Weak<WebSocket> self = socket;
  auto pending = std::make_shared<Done>(std::move(done));
  // Hands the join back from the client, whichever way it went, and answers it.
  const auto answer = [client, pending](const Ref<JoinedRoom>& room, const Ref<JoinedRoom>& joined, RoomError error) {
    if (const Ref<RoomClient> owner = client.Lock()) owner->joining_.Remove(room);
    if (const Done finish = std::exchange(*pending, nullptr)) finish(joined, error);
  };
  const auto fail = [answer](const Ref<JoinedRoom>& room, int code, std::string message) {
    room->socket_ = nullptr;
    answer(room, nullptr, RoomError{code, std::move(message)});
  };
  socket->onOpen = [self, request] {
    if (const Ref<WebSocket> held = self.Lock()) held->Send(ToJson(request));
  };
  socket->onClose = [joining, fail](int code, const std::string& reason) {
    if (const Ref<JoinedRoom> room = joining.Lock())
      fail(room, code, reason.empty() ? "The room server could not be reached" : reason);
  };
  socket->onText = [self, joining, answer, fail](const std::string& text) {
    const Ref<WebSocket> socket = self.Lock();
    const Ref<JoinedRoom> room = joining.Lock();
    if (!socket || !room) return;
    Value frame;
    try {
      frame = ParseJson(text);
    } catch (const std::exception& error) {
      socket->Close(RoomProtocol::kNormalClose);
      return fail(room, RoomProtocol::kLost, error.what());
    }
    if (frame.Contains("error")) {
      socket->Close(RoomProtocol::kNormalClose);
      return fail(room, frame.Get("error").To<int>(), frame.Get("message").ToString());
    }
    if (!frame.Contains("joined")) return;
    try {
      room->TakeJoined(frame);
    } catch (const std::exception& error) {
      socket->Close(RoomProtocol::kNormalClose);
      return fail(room, RoomProtocol::kLost, error.what());
    }
    room->HearSocket(*socket);
    answer(room, room, {});
  };
}

void JoinedRoom::TakeJoined(const Value& frame) {
  id_ = frame.Get("joined").ToString();
  name_ = frame.Get("name").ToString();
  sessionId_ = frame.Get("session").ToString();
  sync_->ApplyFull(frame.Get("state"));
}

// From here on the room hears the socket, and its owner says whether it keeps the wall's pace.
void JoinedRoom::HearSocket(WebSocket& socket) {
  const Weak<JoinedRoom> joined = this;
  socket.keepsWallPace = false;
  socket.onOpen = nullptr;
  socket.onText = [joined](const std::string& frame) {
    if (const Ref<JoinedRoom> held = joined.Lock()) held->Hear(frame);
  };
  socket.onClose = [joined](int code, const std::string&) {
    if (const Ref<JoinedRoom> held = joined.Lock()) held->Ended(code);
  };
}

JoinedRoom::~JoinedRoom() {
  if (socket_) socket_->Close(RoomProtocol::kNormalClose);
}

bool JoinedRoom::IsConnected() const { return socket_ && socket_->IsOpen(); }

void JoinedRoom::KeepWallPace(bool keep) {
  if (socket_) socket_->keepsWallPace = keep;
}

int64_t JoinedRoom::Send(const std::string& type, const Value& body) {
  return socket_ ? socket_->Send(ToJson(Value(Dict{{"send", type}, {"body", body}}))) : 0;
}

int64_t JoinedRoom::Ask(const std::string& type, const Value& body, std::function<bool()> answered, double seconds) {
  const int64_t sent = Send(type, body);
  if (sent > 0) Await(std::move(answered), seconds);
  return sent;
}

void JoinedRoom::Await(std::function<bool()> answered, double seconds) {
  if (socket_) socket_->AwaitAnswer(std::move(answered), seconds);
}

bool JoinedRoom::HasSent(int64_t message) const { return socket_ && socket_->HasSent(message); }

void JoinedRoom::OnMessage(const std::string& type, std::function<void(const Value& body)> handler) {
  handlers_.Set(type, std::move(handler));
}

void JoinedRoom::RemoveAllListeners() {
  handlers_.Clear();
  sync_->onStateChange = nullptr;
  sync_->onFieldChanges = nullptr;
  sync_->onMapChange = nullptr;
  sync_->onArrayAdd = nullptr;
}

void JoinedRoom::Leave(bool consented) {
  const Ref<WebSocket> socket = std::exchange(socket_, nullptr);
  if (!socket) return;
  if (consented) socket->Send(ToJson(Value(Dict{{"leave", true}})));
  socket->Close(consented ? RoomProtocol::kNormalClose : 4000);
  if (const auto leave = std::exchange(onLeave, nullptr))
    leave(consented ? RoomProtocol::kNormalClose : RoomProtocol::kLost);
}

void JoinedRoom::Hear(const std::string& text) {
  try {
    const Value frame = ParseJson(text);
    if (frame.Contains("patch")) {
      const int64_t seq = frame.Get("seq").To<int64_t>();
      if (seq != patches_ + 1) throw FormatError(Format("Patch {0} came after {1}", seq, patches_));
      patches_ = seq;
      sync_->ApplyPatch(frame.Get("patch").AsList());
    } else if (frame.Contains("message")) {
      const std::string type = frame.Get("message").ToString();
      if (const auto* handler = handlers_.Find(type); handler && *handler) {
        const auto keep = *handler;  // a handler may remove itself
        keep(frame.Get("body"));
      }
    }
  } catch (const std::exception& error) {
    Log::Exception(error);
    if (onError) onError(RoomProtocol::kLost, error.what());
  }
}

void JoinedRoom::Ended(int code) {
  socket_ = nullptr;
  if (const auto leave = std::exchange(onLeave, nullptr)) leave(RoomProtocol::FromWire(code));
}
