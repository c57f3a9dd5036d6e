#include "app/hub/exit_option_popup.h"
#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_skill.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "dev/duel_by_touch.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_menu.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_camera.h"
#include "features/guild_battle/guild_battle_hud.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/guild_battle/guild_battle_ping.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "features/guild_battle/guild_battle_request_menu.h"
#include "features/guild_battle/guild_battle_result.h"
#include "features/guild_battle/guild_battle_tile_info.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/boxes/wait_boxes.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/decks/battle_setting_viewer.h"
#include "ui/widgets/results/reward_bar.h"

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
      Tap("backBtn");  // the hub's back button puts the season's greeting away
      driver->Wait(0.2f);
    }
  }

  // The week's time chosen on Thursday, and the battle entered on Saturday ten minutes before its end: time enough for
  // the play however slow the machine, after which a road may move the server's clock to the battle's last seconds.
  // The way is shot by the one road that asks, so that no two roads write a shot of the same name.
  void EnterOnSaturday(bool shots = false) {
    FoundGuild("Lantern Watch");
    OpenBattleMenu();
    if (shots) Shot("guild-battle-request");
    Tap("GuildBattleRequestMenu/request#1");
    driver->WaitUntil([] { return bool(Player()->GuildInfo->GetMatchRecord()); }, "the match");
    driver->Wait(0.5f);
    if (shots) Shot("guild-battle-matched");
    const Ref<GuildBattleMatchRecord> match = Player()->GuildInfo->GetMatchRecord();
    ASSERT_EQ(match->GuildIDs.Count(), 2);
    EXPECT_TRUE(match->GuildIDs[1].starts_with("house_")) << "nobody else picked the time: a house guild meets it";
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
    driver->Wait(0.5f);
    if (shots) Shot("guild-battle-versus");
    driver->WaitUntil([] { return Screen()->IsMapShown(); }, "the map's flight in");
  }

  // The decks are chosen from over the whole of the one shown; the registered one is shown alone afterwards.
  void RegisterDeck(bool shots = false) {
    Tap("GuildBattle/chooseDeck");
    driver->WaitFor("GuildBattle/select");
    const Handle<BattleSettingBigSelector> decks = Screen()->bsSelector;
    EXPECT_TRUE(decks->selector->GetNode()->IsActiveInScene() && decks->viewer->GetNode()->IsActiveInScene())
        << "the decks over the deck shown";
    if (shots) Shot("guild-battle-decks");
    // Every guild skill counts in a guild battle: they stand listed on the deck, each with the player's level.
    const auto& skills = decks->viewer->guildAllSkillList;
    EXPECT_TRUE(skills->GetNode()->IsActiveInScene() && !decks->viewer->selectedGuildSkillRoot->IsActiveInScene());
    EXPECT_EQ(skills->GetDataListCount(),
              MasterTable::Instance().MasterGuildSkill.Count([](const auto& skill) { return skill->Enabled; }));
    Tap("GuildBattle/select");
    Tap("YesNoPopupBox/yes");
    driver->WaitUntil([] { return Screen()->IsBattleSettingSelected(); }, "the deck registered");
    driver->Wait(0.5f);
    EXPECT_FALSE(decks->GetNode()->IsActiveInScene()) << "the choice closes with the registration";
    Tap("GuildBattle/myDeck");
    driver->Wait(0.5f);
    EXPECT_TRUE(decks->viewer->GetNode()->IsActiveInScene());
    EXPECT_FALSE(decks->selector->GetNode()->IsActiveInScene()) << "the registered deck alone, with no other to pick";
    if (shots) Shot("guild-battle-registered-deck");
    Tap("backBtn");  // the hub's, over the map while the deck is shown
    driver->Wait(0.3f);
  }

  // Attacks the tile from its panel and wins its battle; the room's replay gives it to the guild.
  // The map's pointers may stand over a tile at the screen's edge: the camera brings it to the middle first, as a
  // finger on the map would.
  void BringIntoView(int target) {
    Screen()->MoveToTile(Screen()->TileViews()[target], Vec3{0, 0, 0});
    driver->Wait(1);
  }

  void TakeTile(int target, const std::string& shot = "") {
    BringIntoView(target);
    const bool hidesArtifact = Battle()->tileMap[target]->ArtifactID >= 0;
    TapNode(Screen()->TileViews()[target]->contentBtn->GetNode());
    driver->WaitFor("GuildBattle/attack");
    // The panel stands on the touched tile at twice the tiles' scale, its price a bare number.
    const Handle<GuildBattleTileInfoPopup> panel = Screen()->tileInfoPopup;
    EXPECT_EQ(panel->GetNode()->Parent(), Screen()->TileViews()[target]->GetNode());
    EXPECT_FLOAT_EQ(panel->GetNode()->LocalScale().x, 2);
    EXPECT_EQ(panel->actionCountText[0]->GetText(), "1");
    // A press on the panel stays on it, between its buttons too: nothing of the map under it takes the press.
    int faces = 0;
    for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
      if (seen.node->Name() != "infoFace") continue;
      ++faces;
      const Vec2 low{seen.place.Center().x, seen.place.Bottom() + seen.place.height * 0.15f};
      const Handle<Node> hit = game->GetFrontEnd().HitTest(low);
      EXPECT_TRUE(hit && hit->IsInside(panel->GetNode()))
          << "a press reaches " << (hit ? hit->Path() : std::string("nothing"));
    }
    EXPECT_EQ(faces, 1);
    if (!shot.empty()) Shot(shot);
    Tap("GuildBattle/attack");
    driver->WaitUntil([] { return bool(ModeRoad::Battle()); }, "the tile's battle");
    if (!shot.empty()) {
      WaitForTheCover();
      driver->Wait(3);  // the cards dealt
      if (hidesArtifact) {
        const Handle<GameView> view = ModeRoad::Battle();
        EXPECT_TRUE(view->arenaStageReward && view->arenaStageReward->IsActive())
            << "the artifact is the stage's prize";
      }
      Shot(shot + "-battle");
      EXPECT_FALSE(driver->IsFree("GuildBattle/minimap")) << "the battle stands over the map's minimap";
      // The map's controls come over the battle and go again; the battle takes no touch meanwhile.
      Tap("GuildBattle/showControls");
      driver->Wait(0.5f);
      EXPECT_TRUE(Screen()->inBattleBlocker->IsActive());
      Shot(shot + "-controls");
      Tap("GuildBattle/hideControls");
      driver->Wait(0.5f);
      EXPECT_FALSE(Screen()->inBattleBlocker->IsActive());
      EXPECT_TRUE(Screen()->shoUIInBattleBtn->IsActive());
    }
    PlayBattle(BestCombinationBot);
    driver->WaitUntil([&] { return Battle()->tileMap[target]->owner == Battle()->guildId; },
                      "the tile taken by the room's replay");
    if (hidesArtifact) {
      // The room's news of the artifact taken shows it to its taker once the battle has gone.
      driver->WaitUntil([] { return bool(Scenes::Find<RewardPopUp>()); }, "the artifact taken");
      driver->Wait(0.5f);
      const Handle<RewardPopUp> shown = Scenes::Find<RewardPopUp>();
      EXPECT_FALSE(shown->desc->GetText().empty()) << "what the artifact does";
      EXPECT_LT(shown->desc->GetNode()->WorldPosition().y, shown->title->GetNode()->WorldPosition().y)
          << "its description under the title";
      if (!shot.empty()) Shot(shot + "-prize");
      ReadOn([] { return !Scenes::Find<RewardPopUp>(); });
      EXPECT_FALSE(Battle()->ArtifactIDs.Empty());
    }
  }

  static Handle<GuildBattle> Screen() { return Scenes::Find<GuildBattle>(); }
  static Ref<GuildBattleState> Battle() { return Screen() ? Screen()->State() : New<GuildBattleState>(); }

  // The tile to attack on the way to an artifact: one that hides an artifact when the guild may attack one now, else
  // the one in reach nearest to such a tile.
  static int TowardAnArtifact() {
    const Ref<GuildBattleState> battle = Battle();
    const DateTime now = Util::GetServerTime();
    int best = -1;
    int bestSteps = 0;
    for (int i = 0; i < battle->tileMap.Count(); ++i) {
      const Ref<Tile>& tile = battle->tileMap[i];
      if (!GuildBattleRules::InReach(*battle, *tile, battle->guildId, now) ||
          !GuildBattleRules::EnterableTile(*battle, *tile) || tile->owner == battle->guildId) {
        continue;
      }
      int steps = -1;
      for (const Ref<Tile>& hider : battle->tileMap) {
        if (hider->ArtifactID < 0 || hider->owner == battle->guildId) continue;
        const int distance = ClientUtil::CalcTileDistance(tile, hider);
        if (steps < 0 || distance < steps) steps = distance;
      }
      if (steps >= 0 && (best < 0 || steps < bestSteps)) {
        best = i;
        bestSteps = steps;
      }
    }
    return best;
  }

  // The place, among the map's tiles, of the first one that the guild may attack now.
  static int TileInReach() {
    const Ref<GuildBattleState> battle = Battle();
    return battle->tileMap.FindIndex([&](const Ref<Tile>& tile) {
      return GuildBattleRules::InReach(*battle, *tile, battle->guildId, Util::GetServerTime()) &&
             GuildBattleRules::EnterableTile(*battle, *tile);
    });
  }

  // The row between the two guilds' lands lies open to both. The master takes a tile of it; a house member comes to
  // take it back, and the master watches that battle from the tile's panel and challenges its fighter, whose duel the
  // room deals. Answers the tile's place among the map's tiles once the duel's screen is up, or -1.
  int DuelTheHouseMemberOnTheMiddleRow(bool shots = false) {
    EnterOnSaturday();
    RegisterDeck();
    const Ref<GuildBattleState> start = Battle();
    const int target = start->tileMap.FindIndex([&](const Ref<Tile>& tile) {
      return tile->y == 0 && tile->type == "NormalBattle" &&
             GuildBattleRules::InReach(*start, *tile, start->guildId, Util::GetServerTime());
    });
    if (target < 0) return Failed("the middle row is in reach");
    const std::string tileId = start->tileMap[target]->objectId;
    TakeTile(target);

    const auto underAttack = [&] {
      const Ref<Tile> tile = Battle()->tileMap[target];
      return tile->owner == Battle()->guildId && tile->status.starts_with("playingBy:") && !tile->players.Empty() &&
             !tile->players[0]->battleData.empty() && tile->players[0]->guildId != Battle()->guildId;
    };
    if (!WaitInRealTime(underAttack, 90)) return Failed("a house member attacks the tile");
    BringIntoView(target);
    TapNode(Screen()->TileViews()[target]->contentBtn->GetNode());
    driver->WaitFor("GuildBattle/watch");
    if (shots) Shot("guild-battle-under-attack");
    Tap("GuildBattle/watch");
    // The room plays the house member's battle at a player's pace, in real time.
    if (!WaitInRealTime([&] { return Screen()->ObservedTile() == tileId && bool(ModeRoad::Battle()); }, 20))
      return Failed("the watched battle");
    if (!WaitInRealTime(
            [] { return ModeRoad::Battle() && ModeRoad::Battle()->master->battleStatus->userActions.Count() >= 2; },
            20))
      return Failed("the watched battle goes on as the room plays it");
    driver->Wait(2);
    if (shots) Shot("guild-battle-watching");
    ExpectNoNotYet("watching a tile battle");

    Tap("GuildBattle/challenge");
    driver->WaitFor("YesNoPopupBox/yes");
    Tap("YesNoPopupBox/yes");
    if (!WaitInRealTime([&] { return Battle()->tileMap[target]->status.starts_with("conflict:"); }, 20))
      return Failed("the room deals the duel");
    driver->WaitUntil([] { return bool(Scenes::Find<PvPScene>()); }, "the duel's screen");
    return target;
  }

  static int Failed(const std::string& what) {
    ADD_FAILURE() << "not seen: " << what;
    return -1;
  }

  // Waits, in real time, for the duel's room to settle the tile and for the duel's screen to go, noting each text the
  // hub's toast shows meanwhile.
  bool WaitForTheDuelToBeSettled(int target, List<std::string>& toasts) {
    return WaitInRealTime(
        [&] {
          const Handle<NotiPopupView> toast = MainMenu::Instance->toast;
          if (toast && toast->IsActive() && toast->label) {
            const std::string text = toast->label->GetText();
            if (toasts.Empty() || toasts.Last() != text) toasts.Add(text);
          }
          return !Battle()->tileMap[target]->status.starts_with("conflict") && !Scenes::Find<PvPScene>();
        },
        60);
  }

  static Ref<GuildPlayerState> Me() {
    const Ref<GuildPlayerState>* mine = Battle()->players.Find(Player()->objectId);
    return mine ? *mine : nullptr;
  }
};

TEST_F(GuildBattleRoad, ATimeIsChosenTheBattleIsEnteredATileTakenAPingSentAndTheEndSeen) {
  EnterOnSaturday(true);
  Shot("guild-battle-map");
  RegisterDeck(true);
  const int target = TileInReach();
  ASSERT_GE(target, 0);
  TakeTile(target, "guild-battle-tile");
  EXPECT_GT(Battle()->Score, 0);

  // A signal dragged onto the tile: both ping items wait out their cool time.
  DragOnto(Screen()->PingItems[1]->GetNode(), Screen()->TileViews()[target]->GetNode());
  driver->Wait(0.2f);
  for (const Handle<GuidBattlePingItem>& item : Screen()->PingItems) {
    EXPECT_TRUE(item->coolTimeBlocker->IsActive()) << "the ping's cool time";
  }
  Shot("guild-battle-ping");

  // A word to the guild comes back from the room as the log's newest line, under the player's name.
  Tap("GuildBattle/chatInput");
  driver->Type("Hold the middle row tonight, and everyone to the lanterns once the boss has risen!");
  driver->Enter();
  driver->WaitUntil(
      [] { return Battle()->textLogs.Any([](const Ref<TextLog>& line) { return line->type == "UserChat"; }); },
      "the line in the log");
  driver->Wait(0.3f);
  EXPECT_EQ(Screen()->chatInput->GetText(), "");
  const List<Handle<UIListItemTextLog>> lines = Screen()->chatList->GetAllItems<UIListItemTextLog>();
  ASSERT_FALSE(lines.Empty());
  ASSERT_GE(lines.Count(), 2);
  // The speaker's nickname as it stands, with its tag. On a slow machine the room's own news of the map (a boss that
  // rises on the clock) may come above it meanwhile; no one's word does.
  const int mine = lines.FindIndex([](const Handle<UIListItemTextLog>& line) {
    return Text::Contains(line->label->GetText(), "] : Hold the middle row");
  });
  ASSERT_GE(mine, 0) << "the player's line in the list";
  for (int newer = 0; newer < mine; ++newer) {
    EXPECT_FALSE(lines[newer]->label->GetText().starts_with("[")) << lines[newer]->label->GetText();
  }
  const std::string said = lines[mine]->label->GetText();
  EXPECT_TRUE(said.starts_with("[Rowan#")) << said;
  const Handle<UIListItemTextLog>& shorter = lines[mine == 0 ? 1 : 0];
  EXPECT_GT(lines[mine]->GetNode()->Get<Widget>()->Height(), shorter->GetNode()->Get<Widget>()->Height())
      << "the long line wraps onto a taller row, readable, rather than shrinking";
  Shot("guild-battle-chat");

  // The guild makes for a tile that hides an artifact, taking the tiles on its way.
  for (int step = 0; step < 4; ++step) {
    const int next = TowardAnArtifact();
    ASSERT_GE(next, 0) << "a way to an artifact";
    const bool prize = Battle()->tileMap[next]->ArtifactID >= 0;
    TakeTile(next, prize ? "guild-battle-artifact-tile" : "");
    if (prize) break;
  }

  server->SetClock("2027-01-09T20:59:58Z");
  ASSERT_TRUE(WaitInRealTime([] { return !Battle()->WinnerGuild.empty(); }, 60)) << "the battle's end";
  driver->WaitFor("GuildBattle/scores");
  driver->Wait(2);  // the banner plays
  Shot("guild-battle-end");
  Tap("GuildBattle/scores");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildBattleScoreBoard>()); }, "the score board");
  driver->Wait(0.5f);
  Shot("guild-battle-scores");
  // The room holds both guilds' fighters; the board, in the own guild's colour under its name, lists its own alone.
  const Ref<GuildBattleState> ended = Battle();
  ASSERT_TRUE(ended->players.Values().Any([&](const Ref<GuildPlayerState>& player) {
    return !player->IsGuest && player->guildId != ended->guildId;
  })) << "the house guild's fighters are in the room";
  const auto listed = Scenes::Find<GuildBattleScoreBoard>()->playerStateUIList->GetAllItems<UIListItem_PlayerState>();
  ASSERT_FALSE(listed.Empty());
  for (const Handle<UIListItem_PlayerState>& row : listed) {
    EXPECT_EQ(row->data->guildId, ended->guildId) << row->nickname->GetText();
    EXPECT_FALSE(row->data->IsGuest) << row->nickname->GetText();
  }
  ExpectNoNotYet("the guild battle");
}

// The duel is played out by touch: the duel's room decides it, the duel ends in its word, and the tile goes to the
// winner's guild, its loser fallen.
TEST_F(GuildBattleRoad, AHouseMembersBattleOnTheGuildsTileIsWatchedAndItsFighterDuelled) {
  const int target = DuelTheHouseMemberOnTheMiddleRow(true);
  ASSERT_GE(target, 0);
  const bool over = PlayDuelByTouch(*driver, 400, [this](int move) {
    // The map's minimap and arrows stand on a sheet of their own, over the duel's boards: shown, they would take the
    // presses meant for the duel's monsters and fly the map about under it.
    EXPECT_FALSE(driver->IsFree("GuildBattle/minimap")) << "move " << move;
    for (const Handle<GuildBattleTile>& tile : Screen()->outerTilePointer->Targets()) {
      const auto* info = Screen()->outerTilePointer->InfoOf(tile);
      EXPECT_FALSE(info && driver->IsFree("GuildBattle/" + info->arrow->GetNode()->Name())) << "move " << move;
    }
    if (move == 2) Shot("guild-battle-duel");
  });
  ASSERT_TRUE(over) << "the duel did not end in 400 moves";
  List<std::string> toasts;
  ASSERT_TRUE(WaitForTheDuelToBeSettled(target, toasts)) << "the duel's room decides the tile, and its screen goes";
  // The guild battle counts the duel as the duel's room decided it.
  ASSERT_TRUE(Me());
  ASSERT_EQ(Me()->PvPWin + Me()->PvPLose, 1);
  const bool won = Me()->PvPWin == 1;
  EXPECT_TRUE(toasts.Contains(won ? "Win" : "Lose")) << toasts.Count() << " toasts";
  EXPECT_EQ(Battle()->tileMap[target]->owner == Battle()->guildId, won) << "the winner's guild holds the tile";
  ASSERT_EQ(Battle()->killLogs.Count(), 1) << "the duel's loser fell";
  EXPECT_EQ(Battle()->killLogs[0]->DieUser == Me()->nickname, !won);
  EXPECT_EQ(Me()->status == "die", !won);
  ExpectNoNotYet("the duel");
}

// The player quits the duel from its pause menu: the menu gives way to the question, a no goes back to the duel, and
// a yes loses it. The duel's screen stays over the map under the wait box, its room left, until the tile's news comes;
// then the guild battle closes it: the player has fallen and the house's guild holds the tile.
TEST_F(GuildBattleRoad, ADuelQuitIsLostAndTheGuildBattleClosesItsScreenOnceTheTileIsSettled) {
  const int target = DuelTheHouseMemberOnTheMiddleRow();
  ASSERT_GE(target, 0);
  PlayDuelByTouch(*driver, 1);
  const int entered = Player()->PvPEnterCount;
  const auto askToQuit = [this] {
    Tap("ExitOptionPopup/quit");
    driver->WaitFor("YesNoPopupBox/yes");
    EXPECT_TRUE(Scenes::Find<ExitOptionPopup>()) << "the pause menu stays under the question";
  };
  Tap("option");
  driver->WaitFor("ExitOptionPopup/quit");
  askToQuit();
  Tap("YesNoPopupBox/no");
  driver->Wait(0.5f);
  EXPECT_TRUE(Scenes::Find<ExitOptionPopup>()) << "a no goes back to the pause menu";
  EXPECT_TRUE(Scenes::Find<PvPScene>() && Scenes::Find<PvPScene>()->IsConnected());
  askToQuit();
  Shot("guild-battle-duel-quit");
  Tap("YesNoPopupBox/yes");
  // A quick room may have settled the tile by the time the tap is over; until then the screen stays.
  if (const Handle<PvPScene> duel = Scenes::Find<PvPScene>()) {
    EXPECT_FALSE(duel->IsConnected()) << "the duel's room is left";
    EXPECT_TRUE(MainMenu::Instance->waitBox->IsOpen()) << "the wait box over it";
  } else {
    EXPECT_NE(Battle()->tileMap[target]->owner, Battle()->guildId)
        << "the battle closes the duel's screen, not the quit";
  }
  EXPECT_EQ(Player()->PvPEnterCount, entered + 1);
  List<std::string> toasts;
  ASSERT_TRUE(WaitForTheDuelToBeSettled(target, toasts)) << "the guild battle closes the duel's screen";
  EXPECT_FALSE(toasts.Contains("Win")) << "a duel quit is no win";
  EXPECT_NE(Battle()->tileMap[target]->owner, Battle()->guildId) << "the house's guild took the tile";
  ASSERT_TRUE(Me());
  EXPECT_EQ(Me()->PvPLose, 1);
  EXPECT_EQ(Me()->status, "die");
  ASSERT_EQ(Battle()->killLogs.Count(), 1);
  EXPECT_EQ(Battle()->killLogs[0]->DieUser, Me()->nickname) << "the one who quit fell";
  EXPECT_FALSE(MainMenu::Instance->waitBox->IsOpen()) << "the wait box goes with the duel";
  driver->Wait(0.5f);
  Shot("guild-battle-duel-quit-settled");
  ExpectNoNotYet("quitting the duel");
}

// The map is looked over: it flies in from the guild's start, is dragged and zoomed, steered from its minimap, and an
// arrow at the view's edge brings an artifact's or the boss's tile into view.
TEST_F(GuildBattleRoad, TheMapIsDraggedZoomedAndSteeredByItsMinimapAndItsArrows) {
  EnterOnSaturday();
  const Handle<GuildBattleMapCamera> camera = Screen()->camera;
  driver->WaitUntil([&] { return camera->zoomEnable; }, "the flight in from the start");
  driver->WaitFor("GuildBattle/minimap");
  Shot("guild-battle-flown-in");

  // A drag across the map moves the view the other way.
  const Vec2 before = camera->MapPointAtCentre();
  driver->Grab("GuildBattle/map");
  driver->MoveTo("GuildBattle/members", 0.3f);
  driver->LetGo();
  driver->Wait(0.5f);
  const Vec2 dragged = camera->MapPointAtCentre();
  EXPECT_GT(std::abs(dragged.x - before.x) + std::abs(dragged.y - before.y), 50) << "the drag moved the view";

  // The wheel over the map zooms out, the map's middle staying put: its amount is the zoom's change, so that two
  // notches go the whole way. Two fingers zoom by the pixels they move apart, a thousandth a pixel.
  driver->Grab("GuildBattle/map");
  Input::InjectWheel(-2);
  driver->Wait(0.3f);
  EXPECT_FLOAT_EQ(camera->curZoomScale, GuildBattleMapCamera::kZoomMin);
  const Vec2 finger = Input::Position();
  Input::InjectSecondFinger(finger + Vec2{100, 0}, true);
  driver->Wait(0.1f);
  Input::InjectSecondFinger(finger + Vec2{200, 0}, true);
  driver->Wait(0.1f);
  EXPECT_NEAR(camera->curZoomScale, GuildBattleMapCamera::kZoomMin + 0.1f, 1e-4f);
  Input::InjectSecondFinger(finger + Vec2{200, 0}, false);
  driver->LetGo();
  Shot("guild-battle-zoomed-out");

  // A touch on the minimap's middle brings the view to the map's middle, where the boss waits.
  Tap("GuildBattle/minimap");
  driver->Wait(0.3f);
  const Vec2 middle = camera->MapPointAtCentre();
  EXPECT_LT(std::abs(middle.x - camera->mapBounds.Center().x), 120) << middle.x;
  EXPECT_LT(std::abs(middle.y - camera->mapBounds.Center().y), 120) << middle.y;

  // From a corner of the map the tiles worth an arrow (an artifact's, the boss's) lie beyond the view, and have one.
  // Which corner depends on where this map put them: the corners are tried in turn. The arrow's touch brings its tile
  // back.
  const Handle<GuildBattleOuterTilePointer> pointers = Screen()->outerTilePointer;
  // An arrow may stand under the minimap, which is no obstacle of theirs: the one followed is one that a touch reaches.
  const auto reachable = [&] {
    Handle<GuildBattleTile> found;
    for (const Handle<GuildBattleTile>& tile : pointers->Targets()) {
      const auto* info = pointers->InfoOf(tile);
      if (info && info->arrow->IsActive() && driver->IsFree("GuildBattle/" + info->arrow->GetNode()->Name())) {
        found = tile;
      }
    }
    return found;
  };
  camera->Zoom(GuildBattleMapCamera::kZoomMax, true);
  const auto fromACorner = [&] {
    const Rect& map = camera->mapBounds;
    for (const Vec2 corner : {Vec2{map.Left(), map.Bottom()}, Vec2{map.Right(), map.Top()}, Vec2{map.Left(), map.Top()},
                              Vec2{map.Right(), map.Bottom()}}) {
      camera->CentreOn(corner);
      driver->Wait(0.3f);
      if (const Handle<GuildBattleTile> found = reachable()) return found;
    }
    return Handle<GuildBattleTile>();
  };
  Handle<GuildBattleTile> target = fromACorner();
  ASSERT_TRUE(target) << "an arrow points beyond the view";
  Shot("guild-battle-arrows");
  // The arrows change with the room's news (a boss rising at the map's heart among it), and the one found may have
  // gone under the minimap meanwhile: the touch goes to one that it reaches as it is made.
  if (!(target = reachable())) target = fromACorner();
  ASSERT_TRUE(target) << "an arrow points beyond the view after the shot";
  driver->Tap("GuildBattle/" + pointers->InfoOf(target)->arrow->GetNode()->Name());
  driver->WaitUntil([&] { return pointers->IsInnerPosition(target->deco->GetNode()->WorldPosition()); },
                    "the arrow's tile in view");
  driver->Wait(0.5f);
  EXPECT_FALSE(pointers->InfoOf(target)->arrow->IsActive()) << "a tile in view needs no arrow";
  Shot("guild-battle-arrow-followed");
  ExpectNoNotYet("the guild battle's map");
}
