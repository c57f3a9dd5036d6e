#pragma once

#include <memory>

#include "core/rooms/room_schema.h"

class RoomLocalLink;
class RoomServer;

// A player of the server's own, on its room's thread: it joins through a link of the server's own, keeps its copy of
// the room's state from the frames it hears, as a game does, and sends the room's messages as a game does. The room
// hands it every frame there; the link is gone once the room has closed it.
class HousePlayer : public std::enable_shared_from_this<HousePlayer> {
 public:
  virtual ~HousePlayer() = default;

  void Join(const std::string& roomId);

 protected:
  HousePlayer(RoomServer& rooms, std::string id, Ref<Object> state);

  // A frame heard, once the copy of the state has taken what it carries: `synced` for the room's state, false for a
  // message of the room's.
  virtual void Heard(const Value& frame, bool synced) = 0;
  void Send(const std::string& type, const Value& body);

  RoomServer& rooms_;
  const std::string id_;
  std::shared_ptr<RoomLocalLink> link_;
  RoomStateSync sync_;
};
