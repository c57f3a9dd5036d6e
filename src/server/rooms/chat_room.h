#pragma once

#include "server/rooms/room_server.h"

// One channel of the world chat. A player with a ticket joins it by the channel's name and hears its recent lines at
// once; each line a player says is stamped with the player's name, as the store knows it, and the room's clock.
class ChatRoom : public Room {  // [no-reflect]
 public:
  static constexpr int kRecentLines = 50;
  static constexpr size_t kLongestLine = 200;  // in bytes

  // The player's name, asked of the store on the backend's thread; `done` on any thread.
  using NameOf = std::function<void(const std::string& playerId, std::function<void(std::string)> done)>;

  explicit ChatRoom(NameOf nameOf = {});

  void OnCreate(const Dict& options) override;
  void OnJoin(RoomSeat& seat, const Dict& options) override;
  void OnMessage(RoomSeat& seat, const std::string& type, const Value& body) override;
  void OnLeave(RoomSeat& seat, bool consented) override;

 private:
  NameOf nameOf_;
  Map<std::string, std::string> names_;  // by player id
  List<Value> recent_;                   // `ChatInfo`s, oldest first
  int64_t lastStamp_ = 0;
};
