#include "app/road/newcomer_hour.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/player/user_info.h"
#include "dev/duel_by_touch.h"
#include "features/guild/guild_home.h"
#include "features/guild_battle/guild_battle_request_menu.h"
#include "features/online/pvp/pvp_result.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/scene.h"

// What other players take part in, played alone against the local server: its lobby's bot, its house players as
// friends and its bots' guilds.

namespace {

Handle<PvPScene> Match() { return Scenes::Find<PvPScene>(); }

}  // namespace

void NewcomerHour::DuelsInTheLobby() {
  OpensFromTheMap("PvP");
  driver->WaitUntil([&] { return driver->IsVisible("PvPNewSeasonPopup/ok") || driver->IsVisible("enter"); },
                    "the duels");
  if (driver->IsVisible("PvPNewSeasonPopup/ok")) Tap("PvPNewSeasonPopup/ok");
  TapOnceStill("enter", 0.5f);
  driver->WaitUntil([] { return LobbyConnection::Searching(); }, "the lobby");
  // Alone in the lobby, the player is offered the server's bot after a while of the wall's clock.
  ASSERT_TRUE(WaitInRealTime([&] { return driver->IsVisible("PvPMatchedPopup/accept"); }, 60)) << "a match offered";
  Tap("PvPMatchedPopup/accept");
  driver->WaitUntil([] { return Match() && Match()->started; }, "the match");
  const bool over = PlayDuelByTouch(*driver, 400, [this](int move) {
    if (move == 0) Shot("duel");
    ExpectNoNotYet("the duel");
  });
  EXPECT_TRUE(over) << "the duel is decided";
  driver->WaitUntil([] { return bool(Scenes::Find<PvPResult>()); }, "the duel's result");
  driver->WaitFor("btnMenu");
  Tap("btnMenu");
  LeavesForTheHub();
}

void NewcomerHour::SparsWithTheLobbysBot() {
  OpensFromTheMap("PvP");
  driver->WaitFor("trainingTab");
  Tap("trainingTab");
  driver->WaitFor("user-Bot-Bramble/challenge");
  driver->WaitFor("me");
  Tap("user-Bot-Bramble/challenge");
  driver->WaitUntil([] { return Match() && Match()->started; }, "the friendly match");
  EXPECT_TRUE(PlayDuelByTouch(*driver, 400, [this](int move) {
    if (move == 0) Shot("sparring");
    ExpectNoNotYet("the friendly match");
  })) << "the friendly match is decided";
  // A friendly match tells its end in a word and goes back to the lobby.
  driver->WaitUntil([] { return !Match(); }, "the way back to the lobby");
  driver->WaitFor("user-Bot-Bramble/challenge");
  LeavesForTheHub();
}

void NewcomerHour::SummonsARaidBossWithFriends() {
  // The house's players asked to be friends; the requests still waiting in the mail are taken.
  LeavesForTheHub();
  Tap("mail");
  Tap("requests");
  driver->Wait(1);
  for (int request = 0; request < 3 && driver->IsVisible("request/accept"); ++request) {
    const int friends = Player()->FriendInfos.Count();
    Tap("request/accept");
    driver->WaitUntil([&] { return Player()->FriendInfos.Count() > friends; }, "a new friend");
    driver->Wait(1);
  }
  EXPECT_GE(Player()->FriendInfos.Count(), 1) << "friends to fight beside";
  LeavesForTheHub();

  OpensFromTheMap("TokenRaid");
  TapOnceStill("summon");
  TapOnceStill("SummonRaidBoss/summon", 1.5f);
  Tap("YesNoPopupBox/yes");
  TapOnceStill("raidRow");
  // The raid opens to friends only once a battle has dealt a share of the boss's health: the first is fought alone.
  TapOnceStill("fight", 0.5f);
  driver->WaitFor("start");
  driver->Wait(0.5f);
  if (driver->IsVisible("friendRow")) Tap("friendRow");  // a friend's hero joins the deck for this battle
  Tap("start");
  if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  PlaysToTheResult("raid");
  LeavesForTheHub();
}

void NewcomerHour::JoinsAGuild() {
  OpensFromTheMap("GuildMenu");
  TapOnceStill("search", 0.5f);
  driver->Type("Oakenshield");  // one of the house bots' guilds
  Tap("searchButton");
  driver->WaitFor("found");
  Tap("found");
  driver->WaitFor("JoinGuildPopup/join");
  Tap("JoinGuildPopup/join");
  driver->WaitUntil([] { return Player()->HasGuild(); }, "the guild joined");
  driver->Wait(3);  // the guild's token flies in
  // The guild's home, and its battle's week: the tile of this week's match, once the guild's master has chosen it.
  Tap("GuildHome");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildHome>()); }, "the guild's home");
  driver->Wait(1);
  Tap("guildBattle");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildBattleRequestMenu>()); }, "the guild battle's week");
  driver->Wait(1);
  if (Scenes::Find<GuildBattleRequestMenu>()->seasonStartNoticePopup->IsActive()) {
    Tap("backBtn");  // the hub's back button puts the season's greeting away
    driver->Wait(0.5f);
  }
  Shot("guild-battle-week");
  LeavesForTheHub();
}
