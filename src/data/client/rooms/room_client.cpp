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

// The socket belongs to the room from the first frame on; until then a failure goes to `done`, and only once.
void RoomClient::Connect(Value request, Ref<Object> state, Done done) {
  const Ref<JoinedRoom> room = New<JoinedRoom>();
  room->sync_ = std::make_unique<RoomStateSync>(std::move(state));
  const Ref<WebSocket> socket = WebSocket::Open(endPoint_ + "/");
  room->socket_ = socket;
  auto pending = std::make_shared<Done>(std::move(done));
  const auto fail = [pending, room](int code, std::string message) {
    room->socket_ = nullptr;
    if (const Done finish = std::exchange(*pending, nullptr)) finish(nullptr, RoomError{code, std::move(message)});
  };
  // The socket's own handlers hold it weakly: a handler that held its socket would keep both alive for good.
  const Weak<WebSocket> self = socket;
  socket->onOpen = [self, request] {
    if (const Ref<WebSocket> held = self.Lock()) held->Send(ToJson(request));
  };
  socket->onClose = [fail](int code, const std::string& reason) {
    fail(code, reason.empty() ? "The room server could not be reached" : reason);
  };
  socket->onText = [self, room, pending, fail](const std::string& text) {
    const Ref<WebSocket> socket = self.Lock();
    if (!socket) return;
    Value frame;
    try {
      frame = ParseJson(text);
    } catch (const std::exception& error) {
      socket->Close(RoomProtocol::kNormalClose);
      return fail(RoomProtocol::kLost, error.what());
    }
    if (frame.Contains("error")) {
      socket->Close(RoomProtocol::kNormalClose);
      return fail(frame.Get("error").To<int>(), frame.Get("message").ToString());
    }
    if (!frame.Contains("joined")) return;
    room->id_ = frame.Get("joined").ToString();
    room->name_ = frame.Get("name").ToString();
    room->sessionId_ = frame.Get("session").ToString();
    try {
      room->sync_->ApplyFull(frame.Get("state"));
    } catch (const std::exception& error) {
      socket->Close(RoomProtocol::kNormalClose);
      return fail(RoomProtocol::kLost, error.what());
    }
    // From here on the room hears the socket, and nothing that the socket holds holds it.
    socket->onOpen = nullptr;
    Weak<JoinedRoom> weak = room;
    socket->onText = [weak](const std::string& frame) {
      if (const Ref<JoinedRoom> held = weak.Lock()) held->Hear(frame);
    };
    socket->onClose = [weak](int code, const std::string&) {
      if (const Ref<JoinedRoom> held = weak.Lock()) held->Ended(code);
    };
    if (const Done finish = std::exchange(*pending, nullptr)) finish(room, {});
  };
}

JoinedRoom::~JoinedRoom() {
  if (socket_) socket_->Close(RoomProtocol::kNormalClose);
}

bool JoinedRoom::IsConnected() const { return socket_ && socket_->IsOpen(); }

void JoinedRoom::KeepWallPace(bool keep) {
  if (socket_) socket_->keepsWallPace = keep;
}

void JoinedRoom::Send(const std::string& type, const Value& body) {
  if (socket_) socket_->Send(ToJson(Value(Dict{{"send", type}, {"body", body}})));
}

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
