// The chat's questions to the store: who speaks, and whether they are silenced.
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/calls/cloud_call.h"
#include "server/game_service.h"
#include "server/rooms/heard_lines.h"
#include "server/rooms/live_rooms/backends.h"
#include "server/rooms/room_standing.h"

namespace LiveRooms {

// The chat's questions to the store, each on the backend's thread.
ChatRoom::Backend ChatBackend(RoomServer& rooms, GameService& service, std::shared_ptr<RoomStanding> standing) {
  RoomServer* server = &rooms;
  GameService* backend = &service;
  ChatRoom::Backend chat;
  chat.vet = [server, backend, standing](const std::string& playerId, const std::string& line,
                                         std::function<void(ChatRoom::Verdict)> done) {
    server->toBackend([backend, standing, playerId, line, done] {
      ChatRoom::Verdict verdict;
      try {
        // A player who is not found (an account deleted while seated) is not in good standing either.
        if (!standing->InGoodStanding(playerId) || !backend->players.Exists(playerId)) {
          verdict.sentAway = true;
        } else {
          const Value said = backend->RunForPlayer(playerId, [](CloudCall& call) {
            const Ref<UserInfo> user = call.user();
            const double left = (user->ChatSilence - call.now).TotalMilliseconds();
            return Value(Dict{{"name", user->Nickname},
                              {"silenced", static_cast<int64_t>(std::max(0.0, left))},
                              {"ends", user->ChatSilence.ToString("o")}});
          });
          verdict.name = said["name"].ToString();
          verdict.silencedMs = said["silenced"].To<int64_t>();
          if (verdict.silencedMs > 0) verdict.silenceEnds = said["ends"].ToString();
        }
      } catch (const std::exception& error) {
        Log::Warning("A chat line could not be vetted: {0}", error.what());
        verdict.vetted = false;
      }
      done(verdict);
    });
  };
  chat.said = [heard = service.options.heardChat](const std::string& channel, const Value& line) {
    if (heard) heard->Keep(channel, line);
  };
  // The channels of the remote configuration, which the games choose from.
  const Value offered = service.config.GetOr("ChatRoomChannels");
  if (offered.IsList()) {
    for (const Value& channel : offered.AsList()) chat.channels.Add(channel.ToString());
  }
  // A channel keeps as many lines as the games keep of it.
  if (const auto tuning = MasterTable::Const()) chat.tuning.recentLines = std::max(tuning->MaxCachedChatCount, 0);
  chat.recent = [heard = service.options.heardChat, lines = chat.tuning.recentLines](const std::string& channel) {
    return heard ? heard->Recent(channel, lines) : List<Value>();
  };
  return chat;
}

}  // namespace LiveRooms
