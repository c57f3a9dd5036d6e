// The seeds of the matches that the live rooms deal.
#include "core/backend_protocol.h"
#include "server/accounts/secrets.h"
#include "server/calls/cloud_call.h"
#include "server/calls/pvp_matches.h"
#include "server/game_service.h"
#include "server/rooms/live_rooms/backends.h"

namespace LiveRooms {

Dict BotSeed(const Dict& playerSeed, std::string id, std::string name) {
  // Writing the seed out and reading it back makes a deep copy, so the bot's id and name below
  // never reach the player's own seed.
  Dict seed = BackendProtocol::Read(BackendProtocol::Write(playerSeed)).AsMap();
  if (id.empty()) id = "Bot" + Secrets::NewObjectId();
  if (name.empty()) name = kBotNames[Secrets::RandomBelow(std::size(kBotNames))];
  Dict& user = seed["userInfo"].AsMap();
  user.Set("objectId", id);
  user.Set("Nickname", name);
  seed.Set("objectId", Secrets::NewObjectId());
  // Drawn anew, not copied from the player: from 1 to 2147483646, so never 0.
  seed.Set("seed", 1 + Secrets::RandomBelow(std::numeric_limits<int>::max() - 1));
  return seed;
}

// The order of the seeds counts: the room builds its first engine from the first one and starts it
// first, and it refuses a packet without exactly two.
std::string SeedsPacket(GameService& backend, List<Value> seeds, const std::string& mod) {
  return BackendProtocol::Write(Dict{{"BattleSeeds", std::move(seeds)},
                                     {"GMVersion", "3.5.49"},
                                     {"MasterTableStamp", backend.master.TimeStamp()},
                                     {"GameMod", mod}});
}

// The deck is -1 when a player joined a friendly match without a numeric settingIndex.
Value DuelSeed(GameService& backend, const std::string& id, int deck) {
  return backend.RunForPlayer(id, [&](CloudCall& call) { return Value(PvPMatches::MakeSeed(call, deck)); });
}

}  // namespace LiveRooms
