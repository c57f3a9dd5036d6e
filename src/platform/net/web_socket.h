#pragma once

#include "base/base.h"

class WebSocketLink;

// A WebSocket connection that speaks text frames. It runs on the network thread; its events arrive at the start of a
// frame, on the main thread, in the order they happened. Only ws:// is spoken.
//
//   Ref<WebSocket> socket = WebSocket::Open("ws://127.0.0.1:4000/");
//   socket->onText = [](const std::string& frame) { ... };
class WebSocket : public Object {
 public:
  static Ref<WebSocket> Open(std::string url);  // needs an engine; the first event comes in a later frame

  ~WebSocket() override;

  std::function<void()> onOpen;
  std::function<void(const std::string& text)> onText;
  // Once, and last: the peer's close code, or 1006 when the connection broke or never opened.
  std::function<void(int code, const std::string& reason)> onClose;

  // The peer keeps time by the wall clock, as a live match does: while such a socket is open, a stepped clock (in tests
  // and scripts) goes no faster than the wall, or the game would outrun it.
  bool keepsWallPace = false;
  // A frame sent that the peer answers: until `answered` holds, or for that many seconds of the wall's clock when the
  // peer lets it pass, a stepped clock keeps the wall's pace too. `answered` is asked at the start of each frame.
  void AwaitAnswer(std::function<bool()> answered, double seconds);
  bool AwaitsAnswer() const { return !awaited_.Empty(); }

  bool IsOpen() const { return open_; }
  // Before the open it waits for it; after the close it is dropped. Returns the frame's number, counted from 1.
  int64_t Send(std::string text);
  // Whether the frame of that number, and all before it, have gone out on the network.
  bool HasSent(int64_t frame) const;
  // Ends it with this code. No event follows, not even onClose, and the handlers are let go.
  void Close(int code = 1000);

 private:
  friend class WebSocketSystem;

  struct Handlers {
    std::function<void()> onOpen;
    std::function<void(const std::string& text)> onText;
    std::function<void(int code, const std::string& reason)> onClose;
  };
  // Empties the handlers into what it returns. What a handler holds may close this socket as it goes (a room does),
  // so they are let go outside it, once the socket has settled.
  Handlers TakeHandlers();

  struct Awaited {
    std::function<bool()> answered;
    double until;  // of the monotonic clock
  };

  std::shared_ptr<WebSocketLink> link_;
  List<Awaited> awaited_;
  bool open_ = false;
  int64_t sent_ = 0;  // frames handed to the link
};
