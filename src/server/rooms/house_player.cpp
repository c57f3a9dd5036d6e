/*
 * Joins a room over a local link and applies its state frames to the player's own copy before
 * Heard sees them, so that Heard reads the state as it is after the frame.
 */
#include "server/rooms/house_player.h"

#include "base/json.h"
#include "server/rooms/room_server.h"

HousePlayer::HousePlayer(RoomServer& rooms, std::string id, Ref<Object> state)
    : rooms_(rooms), id_(std::move(id)), sync_(std::move(state)) {}

void HousePlayer::Join(const std::string& roomId) {
  // The object must already be owned by a shared_ptr, or this throws.
  auto self = shared_from_this();
  link_ = rooms_.OpenLocal(
      [self](const std::string& text) {
        const Value frame = ParseJson(text);
        if (frame.Contains("joined")) {
          self->sync_.ApplyFull(frame.Get("state"));
        } else if (frame.Contains("patch")) {
          self->sync_.ApplyPatch(frame.Get("patch").AsList());
        }
        self->Heard(frame, frame.Contains("joined") || frame.Contains("patch"));
      },
      [self](int) { self->link_.reset(); });
  link_->Send(rooms_.JoinByIdFrame(roomId, id_));
}

void HousePlayer::Send(const std::string& type, const Value& body) {
  // Before Join and after the link has closed, a message is dropped silently.
  if (link_) link_->Send(ToJson(Value(Dict{{"send", type}, {"body", body}})));
}
