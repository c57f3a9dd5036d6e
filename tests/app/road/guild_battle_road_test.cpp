#include "app/road/mode_road.h"
#include "battle/engine/battle_bots.h"
#include "battle/view/scene/game_view.h"
#include "core/server_clock.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_menu.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_ping.h"
#include "features/guild_battle/guild_battle_request_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/sprite.h"

// A guild's master picks the week's battle time on Thursday, is met by a house guild, and on Saturday evening enters
// the battle, chooses a deck, takes a tile by winning its battle, signals a tile to the guild and sees the battle's
// end.
class GuildBattleRoad : public ModeRoad {
 protected:
  GuildBattleRoad() {
    serverClock = "2027-01-07T12:00:00Z";  // a Thursday: the week's times may still be chosen
    StartServer();
  }

  void FoundGuild(const std::string& name) {
    FirstStart();
    const Ref<ConstValue> rules = MasterTable::Const();
    SeedPlayer([&](Dict& profile) {
      profile.Set("Level", rules->CreateGuildReqLv);
      profile.Set("Gold", rules->CreateGuildGold + 100);
    });
    Launch();
    WaitForHub();
    Tap("mapBtn");
    driver->Wait(2);
    Tap("GuildMenu");
    driver->WaitUntil([] { return bool(Scenes::Find<GuildMenu>()); }, "the guild hall");
    driver->Wait(0.5f);
    Tap("create");
    driver->WaitFor("CreateGuildPopup/found");
    Tap("CreateGuildPopup/name");
    driver->Type(name);
    Tap("CreateGuildPopup/found");
    driver->WaitUntil([] { return Player() && Player()->HasGuild(); }, "the new guild");
    driver->WaitUntil([] { return !Scenes::Find<GuildMenu>(); }, "the hall to close");
  }

  void OpenBattleMenu() {
    driver->Wait(3);  // the guild's token flies in
    Tap("GuildHome");
    driver->WaitUntil([] { return bool(Scenes::Find<GuildHome>()); }, "the guild's home");
    driver->Wait(0.5f);
    Tap("guildBattle");
    driver->WaitUntil([] { return bool(Scenes::Find<GuildBattleRequestMenu>()); }, "the guild battle's week");
    driver->Wait(0.5f);
    // A season's first visit greets it.
    if (Scenes::Find<GuildBattleRequestMenu>()->seasonStartNoticePopup->IsActive()) {
      Tap("GuildBattleRequestMenu/seasonOk");
      driver->Wait(0.2f);
    }
  }

  static Handle<GuildBattle> Screen() { return Scenes::Find<GuildBattle>(); }
  static Ref<GuildBattleState> Battle() { return Screen() ? Screen()->State() : New<GuildBattleState>(); }

  // The place, among the map's tiles, of the first one that the guild may attack now.
  static int TileInReach() {
    const Ref<GuildBattleState> battle = Battle();
    return battle->tileMap.FindIndex([&](const Ref<Tile>& tile) {
      return GuildBattleRules::InReach(*battle, *tile, battle->guildId, Util::GetServerTime()) &&
             GuildBattleRules::StatusEnterable(*battle, *tile);
    });
  }
};

TEST_F(GuildBattleRoad, ATimeIsChosenTheBattleIsEnteredATileTakenAPingSentAndTheEndSeen) {
  FoundGuild("Lantern Watch");
  OpenBattleMenu();
  Shot("guild-battle-request");
  Tap("GuildBattleRequestMenu/request#1");
  driver->WaitUntil([] { return bool(Player()->GuildInfo->GetMatchRecord()); }, "the match");
  driver->Wait(0.5f);
  Shot("guild-battle-matched");
  const Ref<GuildBattleMatchRecord> match = Player()->GuildInfo->GetMatchRecord();
  ASSERT_EQ(match->GuildIDs.Count(), 2);
  EXPECT_TRUE(match->GuildIDs[1].starts_with("house_")) << "nobody else picked the time: a house guild meets it";

  // Saturday, ten minutes before the battle's end: time enough for the play however slow the machine, after which the
  // road moves the server's clock to the battle's last seconds.
  Quit();
  server.reset();
  serverClock = "2027-01-09T20:50:00Z";
  StartServer();
  Launch();
  WaitForHub();
  TakeTheDaysGift();  // the new day's greets the game first
  Tap("mapBtn");
  driver->Wait(2);
  OpenBattleMenu();
  Tap("GuildBattleRequestMenu/enter");
  driver->WaitUntil([] { return !Battle()->tileMap.Empty(); }, "the battle's map");
  driver->Wait(1);
  Shot("guild-battle-map");
  Tap("GuildBattle/chooseDeck");
  driver->WaitFor("GuildBattle/deckRegister");
  Tap("GuildBattle/deckRegister");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Screen()->IsBattleSettingSelected(); }, "the deck registered");

  const int target = TileInReach();
  ASSERT_GE(target, 0);
  const std::string tileId = Battle()->tileMap[target]->objectId;
  Tap("GuildBattle/" + tileId + "/touch");
  driver->WaitFor("GuildBattle/attack");
  Shot("guild-battle-tile");
  Tap("GuildBattle/attack");
  driver->WaitUntil([] { return bool(ModeRoad::Battle()); }, "the tile's battle");
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([&] { return Battle()->tileMap[target]->owner == Battle()->guildId; },
                    "the tile taken by the room's replay");
  EXPECT_GT(Battle()->Score, 0);

  // A signal dragged onto the tile: both ping items wait out their cool time.
  driver->Drag("GuildBattle/pingHelp", "GuildBattle/" + tileId);
  driver->Wait(0.2f);
  for (const Handle<GuidBattlePingItem>& item : Screen()->PingItems) {
    EXPECT_TRUE(item->coolTimeBlocker->IsActive()) << "the ping's cool time";
  }
  Shot("guild-battle-ping");

  server->SetClock("2027-01-09T20:59:58Z");
  ASSERT_TRUE(WaitInRealTime([] { return !Battle()->WinnerGuild.empty(); }, 60)) << "the battle's end";
  driver->WaitFor("GuildBattle/leave");
  Shot("guild-battle-end");
  ExpectNoNotYet("the guild battle");
}
