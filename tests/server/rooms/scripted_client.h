#pragma once

#include <memory>

#include "base/base.h"

// A game's socket into the room server, written out by hand: it sends the frames a test gives it and waits for the
// ones it expects, so that a test can send what no game would.
class ScriptedClient {
 public:
  explicit ScriptedClient(const std::string& address);  // host:port
  ~ScriptedClient();

  void SendFrame(const std::string& text);
  void Join(const std::string& name, const Dict& options, const std::string& how = "joinOrCreate");
  void JoinById(const std::string& roomId, const Dict& options) { Join(roomId, options, "id"); }
  void Reconnect(const std::string& roomId, const std::string& sessionId);
  void Send(const std::string& type, const Value& body = {});

  // The next frame; none when the connection closed first or nothing came within the time.
  std::optional<Value> Next(double seconds = 5);
  // Frames until one that `wanted` accepts; the state's patches are laid on `state` on the way.
  std::optional<Value> Until(const std::function<bool(const Value&)>& wanted, double seconds = 5);
  std::optional<Value> Joined() {
    return Until([](const Value& frame) { return frame.Contains("joined") || frame.Contains("error"); });
  }
  std::optional<Value> Message(const std::string& type, double seconds = 5);
  // The close code, once the server has closed the connection.
  std::optional<int> Closed(double seconds = 5);
  void Drop();         // the connection breaks, as a killed game's would
  void StopReading();  // what the server sends from now on stays in the socket, as with a game that hangs

  Value state;           // the room's state as the frames have told it, encoded
  std::string lastText;  // of the frame that Next gave last, as it came
  std::string roomId;
  std::string sessionId;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
