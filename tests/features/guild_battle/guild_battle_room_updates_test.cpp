#include "features/guild_battle/guild_battle.h"

#include <memory>

#include "core/rooms/room_states.h"
#include "core/services/app_util.h"
#include "data/client/rooms/room_client.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "server/rooms/room_server.h"
#include "server/rooms/room_tickets.h"
#include "ui/screen_fixture.h"

// What the battle's screen makes of its room's news once the map stands.
namespace {

// A battle room whose state the test writes, with the player in it.
class FieldRoom : public Room {
 public:
  explicit FieldRoom(const std::string& player, const std::string& winner = "") {
    const auto battle = New<GuildBattleState>();
    battle->guildId = "ours";
    battle->WinnerGuild = winner;
    const DateTime now = DateTime::UtcNow();
    battle->StartDate = GuildBattleRules::DateText(now.AddMinutes(-10));
    battle->EndDate = GuildBattleRules::DateText(now.AddMinutes(50));
    battle->maxActionCount = 5;
    battle->recoverActionCountSec = 3600;
    for (const auto& [x, y, z, type, owner] : {std::tuple{0, 1, -1, "StartingPoint", "ours"},
                                               {0, 0, 0, "NormalBattle", ""},
                                               {0, -1, 1, "StartingPoint", "theirs"}}) {
      const auto tile = New<Tile>();
      tile->objectId = Format("tile_{0}", y);
      tile->type = type;
      tile->status = "idle";
      tile->owner = owner;
      tile->x = x;
      tile->y = y;
      tile->z = z;
      tile->ArtifactID = -1;
      tile->Occupiable = true;
      tile->MasterTileID = MasterTable::Instance().MasterGuildBattleTile[0]->ID;
      battle->tileMap.Add(tile);
    }
    const auto me = New<GuildPlayerState>();
    me->objectId = player;
    me->guildId = "ours";
    me->online = true;
    me->battleSettingIndex = 0;
    battle->players.Set(player, me);
    state = battle;
  }

  Ref<GuildBattleState> Battle() const { return state.Cast<GuildBattleState>(); }
};

class GuildBattleRoomUpdates : public ScreenTest {
 protected:
  GuildBattleRoomUpdates() : rooms(tickets) {}

  RoomTickets tickets;
  RoomServer rooms;
};

// A later state refreshes the scores and nothing else: the actions left wait for the second's routine, and the
// result waits for the room's word that the battle has ended.
TEST_F(GuildBattleRoomUpdates, ALaterStateRefreshesTheScoresAlone) {
  Connect();
  const std::string player = user->objectId;
  rooms.Define("Field", [player] { return std::make_unique<FieldRoom>(player); }, false);
  const std::string roomId = rooms.Create("Field", {});
  const Handle<GuildBattle> screen = Open<GuildBattle>("GuildBattle");
  ASSERT_TRUE(screen);
  screen->Init(user, New<GuildInfo>(),
               {ClientUtil::GetEndPoint(rooms.Address(), "ws"), roomId, tickets.Issue(player), false});
  WaitFor([&] { return !screen || (screen->GetRoom() && screen->TileViews().Count() == 3); });
  ASSERT_TRUE(screen) << Text::Join(hub->toasts, " / ");
  screen->StopRoutine("UpdateByTime");  // the second's own steps stay out of this test
  screen->userActionCount->SetText("");

  const auto post = [&](int score, const std::string& winner) {
    rooms.Post(roomId, [score, winner](Room& room) {
      const Ref<GuildBattleState> battle = static_cast<FieldRoom&>(room).Battle();
      battle->Score = score;
      battle->otherGuildScore = 3;
      battle->WinnerGuild = winner;
    });
    WaitFor([&] { return screen->State()->Score == score; });
    Settle();
  };
  post(7, "");
  EXPECT_EQ(screen->userActionCount->GetText(), "") << "the actions left are the second's routine's";
  post(9, "ours");
  EXPECT_FALSE(screen->resultRoot->IsActive()) << "the result waits for the room's end";
  EXPECT_TRUE(screen->GetRoom()->IsConnected());
}

// The room tells of the end once: a join that finds the battle decided shows the result from its first state.
TEST_F(GuildBattleRoomUpdates, AJoinThatFindsTheBattleDecidedShowsTheResult) {
  Connect();
  const std::string player = user->objectId;
  rooms.Define("Field", [player] { return std::make_unique<FieldRoom>(player, "ours"); }, false);
  const std::string roomId = rooms.Create("Field", {});
  const Handle<GuildBattle> screen = Open<GuildBattle>("GuildBattle");
  ASSERT_TRUE(screen);
  screen->Init(user, New<GuildInfo>(),
               {ClientUtil::GetEndPoint(rooms.Address(), "ws"), roomId, tickets.Issue(player), false});
  WaitFor([&] { return !screen || (screen->GetRoom() && screen->TileViews().Count() == 3); });
  ASSERT_TRUE(screen) << Text::Join(hub->toasts, " / ");
  Settle();
  EXPECT_TRUE(screen->resultRoot->IsActive());
  EXPECT_FALSE(screen->pingUIRoot->IsActive());
}

}  // namespace
