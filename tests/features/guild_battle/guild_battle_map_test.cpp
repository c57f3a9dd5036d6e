// The guild battle's map as the player sees it: what each tile shows of its record and the room's state, the arrows
// at the view's edge, the pings, the minimap and the zoom. The screen is opened without a room, as after losing it.
#include <cmath>
#include <limits>

#include "battle/model/card_info.h"
#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_artifact.h"
#include "data/master/master_card.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_rules.h"
#include "features/guild_battle/guild_battle_camera.h"
#include "features/guild_battle/guild_battle_map_fixture.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/guild_battle/guild_battle_ping.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "features/guild_battle/guild_battle_tile_info.h"
#include "platform/render/screen.h"
#include "ui/framework/counters/count.h"

namespace {

// The unchanged free tile may be entered, and each case alters one thing about it, so a refusal
// can be laid to that change alone.
TEST_F(GuildBattleMap, ATileMayBeEnteredNextToOwnReachableLandOutsideTheStartsAndUnlocked) {
  const Handle<GuildBattleTile> view = View(free);
  struct Case {
    const char* what;
    std::function<void(Tile&)> change;
    bool enterable;
  };
  for (const Case& c :
       {Case{"a free tile next to own land", [](Tile&) {}, true},
        Case{"an own idle tile", [](Tile& t) { t.owner = "ours"; }, false},
        Case{"an own tile under attack",
             [](Tile& t) {
               t.owner = "ours";
               t.status = "playingBy:them";
             },
             true},
        Case{"a tile not to be taken", [](Tile& t) { t.Occupiable = false; }, false},
        Case{"a start's neighbour", [](Tile& t) { t.type = "StartingNeighbor"; }, false},
        Case{"locked for 90 seconds more",
             [](Tile& t) { t.EnterableDate = GuildBattleRules::DateText(kNow.AddSeconds(90)); }, false},
        Case{"a lock that has passed",
             [](Tile& t) { t.EnterableDate = GuildBattleRules::DateText(kNow.AddSeconds(-1)); }, true}}) {
    // The record is changed in place and its saved value written back afterwards, because the view
    // and the battle state both refer to this object. A new record would not be seen by them.
    const Tile saved = *free;
    c.change(*free);
    // Nothing is applied between the change and the question, so the answer comes from the record
    // and the state as they are now, not from what the view last drew.
    EXPECT_EQ(view->EnterableTile(battle), c.enterable) << c.what;
    *free = saved;
  }
  // This neighbour is the only own land beside the free tile, as the start lies two rows away.
  // With it cut off, no side is left to enter from.
  neighbour->Reachable = false;
  EXPECT_FALSE(view->EnterableTile(battle)) << "own land cut off from the start opens nothing";
}

TEST_F(GuildBattleMap, ATileThePlayerCannotEnterNowSitsLowerAndTakesNoTouch) {
  // Without a room the player has no deck registered: nothing can be entered now.
  const Handle<GuildBattleTile> view = View(free);
  // The free tile's place is the map's origin, so the whole of -15 is the lowering.
  EXPECT_EQ(view->GetNode()->LocalPosition(), (Vec3{0, -15, 0}));
  EXPECT_FALSE(view->CanEnterNow());
  EXPECT_FALSE(view->contentBtn->IsActive());
  const Ref<Tile> owned = AddTile("NormalBattle", 1, 0, -1, "ours");
  EXPECT_FALSE(View(owned)->contentBtn->IsActive()) << "an own free tile is no place to fight";
}

TEST_F(GuildBattleMap, CloudsHideWhatTheGuildHasNotEnteredUnlessABossOrAStartIsNear) {
  // The rules are shared by the whole process, so the old distance is kept and written back at the
  // end.
  const Ref<ConstValue> rules = MasterTable::Const();
  const int before = rules->GBHideCloudDist;
  const Ref<Tile> far = AddTile("NormalBattle", 0, -2, 2, "");
  // A distance of -1 switches clouds off, while 0 already hides tiles. The two must not be treated
  // alike.
  rules->GBHideCloudDist = -1;
  EXPECT_FALSE(View(far)->IsCloudShown()) << "no clouds at all";
  rules->GBHideCloudDist = 0;
  EXPECT_TRUE(View(far)->IsCloudShown());
  // The free tile touches only the start's neighbour. That tile's type lifts no clouds, though it
  // lies next to the start.
  EXPECT_TRUE(View(free)->IsCloudShown()) << "a start's neighbour is no start";
  EXPECT_FALSE(View(neighbour)->IsCloudShown()) << "beside a start";
  far->EnteredGuildIDs.Add("ours");
  EXPECT_FALSE(View(far)->IsCloudShown()) << "the guild has been there";
  // The visit is taken back first, so that the announced boss is the only reason left for the sky
  // to be clear.
  far->EnteredGuildIDs.Clear();
  far->bossAppear = 1;
  EXPECT_FALSE(View(far)->IsCloudShown()) << "a boss is announced there";
  rules->GBHideCloudDist = before;
}

TEST_F(GuildBattleMap, ATileTurningIntoTheBossesShowsItAndGainsItsArrow) {
  const Handle<GuildBattleTile> view = View(free);
  const int children = view->GetNode()->ChildCount();
  // The change comes as a separate record, so the one the view was built from keeps its old type
  // and Apply meets a real difference between the two.
  const Ref<Tile> changed = New<Tile>(*free);
  changed->type = "BossBattle";
  view->Apply(changed, battle);
  EXPECT_EQ(view->GetNode()->ChildCount(), children + 1) << "the boss's effect plays";
  EXPECT_EQ(view->contentIcon->SpriteName(), "Icon_BossBattle");
  EXPECT_EQ(view->contentIconRoot->SpriteName(), "Balloon_01");
  EXPECT_EQ(view->capturedColor->GetColor(), GuildBattleTile::YELLOW);
  // Type 3 is the boss's pointer. A plus after it would mean that it has an end, and a boss's
  // arrow has none.
  EXPECT_EQ(PointersOf(view), (List<std::string>{"3"}));

  // An artifact adds its own pointer, 4, beside the boss's, although the icon and the name on the
  // tile do not change.
  changed->ArtifactID = MasterTable::Instance().MasterGuildBattleArtifact[0]->ID;
  view->Apply(changed, battle);
  EXPECT_EQ(view->contentIcon->SpriteName(), "Icon_BossBattle") << "a boss keeps its chest to itself";
  EXPECT_EQ(view->artiName->ShownText(), "");
  EXPECT_EQ(PointersOf(view), (List<std::string>{"3", "4"}));
}

// A start shows its guild's castle alone: the battle icon of the balloon, which the castle's picture holds, stays away.
TEST_F(GuildBattleMap, AStartShowsTheColourOfItsGuildAndNoBattleIcon) {
  const Handle<GuildBattleTile> ours = View(start);
  EXPECT_EQ(ours->contentIconRoot->SpriteName(), "StartingPoint_B");
  EXPECT_TRUE(ours->contentIconRoot->IsActiveInScene());
  // Activity in the scene is what counts: the icon must be out of sight however that is done, by
  // its own flag or by a parent's.
  EXPECT_FALSE(ours->contentIcon->IsActiveInScene());
  const Ref<Tile> theirs = AddTile("StartingPoint", 0, -2, 2, "theirs");
  EXPECT_EQ(View(theirs)->contentIconRoot->SpriteName(), "StartingPoint_R");
  EXPECT_FALSE(View(theirs)->contentIcon->IsActiveInScene());
  EXPECT_TRUE(View(free)->contentIcon->IsActiveInScene()) << "a battle's balloon holds its icon";
}

TEST_F(GuildBattleMap, AFightersFigureIsTheirCardAndABotsIsTheirSides) {
  // The two cards that bots wear, as the content has them.
  MasterTable& tables = MasterTable::Instance();
  const Ref<MasterCard> raider = FindByID(tables.MasterCard, 610);
  const Ref<MasterCard> warden = FindByID(tables.MasterCard, 614);
  ASSERT_TRUE(raider && warden);
  const Handle<GuildBattleTile> view = View(free);
  // The number after the name is cut off on the map. The card set here is the table's first one,
  // which for a bot must not be used: its picture depends on whose side it fights on.
  const auto Figure = [&](const std::string& id, const std::string& guild) {
    const auto player = New<TilePlayerState>();
    player->objectId = id;
    player->guildId = guild;
    player->nickname = "Wren#0042";
    player->RepCardMID = MasterTable::Instance().MasterCard[0]->ID;
    return player;
  };
  // The tile's status and its list of players must both tell of the fight. Only the list changes
  // for the second bot.
  free->status = "playingBy:house_bot_1";
  free->players = {Figure("house_bot_1", "theirs")};
  view->Apply(free, battle);
  ASSERT_TRUE(view->pveUser->IsActive()) << "beside own land, an enemy's fight is seen";
  EXPECT_EQ(view->pveUser->nickname->ShownText(), "Wren");
  EXPECT_EQ(view->pveUser->nickname->GetColor(), GuildBattleTile::RED_NAME);
  // An absent texture becomes an empty name, so a missing picture fails the search below instead
  // of ending the run.
  const std::string enemyBot = view->pveUser->img->GetTexture() ? view->pveUser->img->GetTexture()->Name() : "";
  EXPECT_NE(enemyBot.find(CardInfo::GetCardImageString(raider, false, 0)), std::string::npos) << enemyBot;
  // The same view passes from an enemy's fight to an own one, so colour and picture have to be
  // drawn again rather than kept from the first figure.
  free->players = {Figure("ours_bot_2", "ours")};
  view->Apply(free, battle);
  EXPECT_EQ(view->pveUser->nickname->GetColor(), GuildBattleTile::BLUE_NAME);
  const std::string allyBot = view->pveUser->img->GetTexture() ? view->pveUser->img->GetTexture()->Name() : "";
  EXPECT_NE(allyBot.find(CardInfo::GetCardImageString(warden, false, 0)), std::string::npos) << allyBot;
  EXPECT_TRUE(view->huntingIcon->IsActive());
  EXPECT_EQ(view->outline->GetColor(), GuildBattleTile::DARK_OUTLINE) << "an own fight dims the rim";
}

TEST_F(GuildBattleMap, AnArtifactsArrowGivesWayToTheBossAnnouncementAndComesBack) {
  const Handle<GuildBattleTile> view = View(free);
  free->ArtifactID = MasterTable::Instance().MasterGuildBattleArtifact[0]->ID;
  view->Apply(free, battle);
  // The entry and its arrow are held across the updates below and checked again, so the
  // announcement has to change this arrow and not make another. They last only while the tile
  // keeps a pointer, so the entry must not be read after the last one goes.
  const auto* info = screen->outerTilePointer->InfoOf(view);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->arrow->icon->SpriteName(), "Icon_ChestBox");
  EXPECT_EQ(info->arrow->bg->GetColor(), GuildBattleTile::LIGHT_GRAY);

  free->bossAppear = 1;  // "BossAppearTimes" 20 minutes: ten from now
  view->Apply(free, battle);
  EXPECT_FALSE(info->arrow->icon->IsActive());
  EXPECT_EQ(info->arrow->bg->GetColor(), GuildBattleTile::YELLOW);
  Settle();
  // The start lies 9 minutes and 58.5 seconds back, so the boss is 10:01.5 away. The clock's lead
  // of a second leaves 10:00.5, which shows as 10:00.
  EXPECT_EQ(info->arrow->timer->ShownText(), "10:00");
  EXPECT_EQ(view->bossAppearTimer->ShownText(), "10:00");

  // Taking back the announcement removes its pointer alone. The artifact's is still registered,
  // and its chest returns.
  free->bossAppear = 0;
  view->Apply(free, battle);
  EXPECT_TRUE(info->arrow->icon->IsActive());
  EXPECT_EQ(info->arrow->icon->SpriteName(), "Icon_ChestBox");
  EXPECT_FALSE(info->arrow->timer->IsActive());

  // With -1 the artifact goes as well, and with it the tile's last pointer.
  free->ArtifactID = -1;
  view->Apply(free, battle);
  EXPECT_FALSE(screen->outerTilePointer->InfoOf(view)) << "the last pointer takes its arrow along";
}

TEST_F(GuildBattleMap, ALockCountsDownAndItsEndRedrawsTheTile) {
  free->EnterableDate = GuildBattleRules::DateText(kNow.AddSeconds(91.5));  // the clock runs a second ahead
  const Handle<GuildBattleTile> view = View(free);
  Settle();
  EXPECT_TRUE(view->lockedRoot->IsActive());
  // Of the 91.5 seconds the clock's lead takes one, and the 90.5 left show as 01:30.
  EXPECT_EQ(view->lockedTimer->ShownText(), "01:30");
  EXPECT_FALSE(view->EnterableTile(battle));
  // Half a second past the lock's end. The step of a little over a second lets the timer tick
  // once, and that tick redraws the tile without a new Apply.
  Util::SetServerTime(kNow.AddSeconds(92));
  engine->StepFor(1.1f);
  EXPECT_FALSE(view->lockedRoot->IsActive());
  EXPECT_TRUE(view->EnterableTile(battle));
}

TEST_F(GuildBattleMap, ADroppedPingBlocksEveryItemAndPointsAtItsTileWhileItsEffectLasts) {
  const Handle<GuildBattleTile> view = View(free);
  ASSERT_EQ(screen->PingItems.Count(), 2);
  screen->pingUIRoot->SetActive(true);
  ASSERT_TRUE(view->CanSendPing());
  view->OnPingDrop(1);  // no room: nothing is sent, all else happens
  for (const Handle<GuidBattlePingItem>& item : screen->PingItems) EXPECT_TRUE(item->coolTimeBlocker->IsActive());
  // The items are blocked by now, but the drop on a tile does not look at that, so a second ping
  // adds a second pair of its own.
  view->OnPingDrop(1);
  EXPECT_EQ(PointersOf(view), (List<std::string>{"1", "1"})) << "two pings, two pairs";
  // Long enough for the items' waiting time to pass, while the pings' effects are still to end.
  engine->StepFor(1.6f);
  for (const Handle<GuidBattlePingItem>& item : screen->PingItems) EXPECT_FALSE(item->coolTimeBlocker->IsActive());
  // The pointers have not been initialised in this test, so the flag is set by hand to let the
  // steps below run them.
  screen->outerTilePointer->isInit = true;
  engine->StepFor(5);
  EXPECT_FALSE(screen->outerTilePointer->InfoOf(view)) << "each effect's end removed its own pair";

  EXPECT_FALSE(View(start)->CanSendPing()) << "no pings on a start";
}

TEST_F(GuildBattleMap, APingGoesToTheTileDrawnOnTop) {
  const Handle<GuildBattleTile> low = View(free);
  const Handle<GuildBattleTile> high = View(neighbour);  // a row nearer: drawn over the one above it
  // The point halfway between the two centres lies inside both tiles, so something has to decide
  // between them.
  const Vec3 between = (low->GetNode()->WorldPosition() + high->GetNode()->WorldPosition()) * 0.5f;
  EXPECT_EQ(GuidBattlePingItem::TileAt({low, high}, between), high);
  // The reversed list must give the same answer: what is drawn on top decides, not the order of
  // the views.
  EXPECT_EQ(GuidBattlePingItem::TileAt({high, low}, between), high);
  // Well inside the upper tile the lower one must not win, or being on top would count even where
  // it does not reach.
  EXPECT_FALSE(GuidBattlePingItem::TileAt({low, high}, low->GetNode()->WorldPosition() + Vec3{10, 0, 0}) == high);
}

TEST_F(GuildBattleMap, ArrowsStandOnTheEdgeTowardTheirTileAndKeepClearOfTheBars) {
  GuildBattleOuterTilePointer& pointers = *screen->outerTilePointer;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The smaller value is wanted, but a NaN or an infinity gives way to the other one. Such values
  // arise when a direction has no part along an axis and is divided by it.
  EXPECT_EQ(GuildBattleOuterTilePointer::GetVaildMinValue(nan, 2), 2);
  EXPECT_EQ(GuildBattleOuterTilePointer::GetVaildMinValue(3, nan), 3);
  EXPECT_EQ(GuildBattleOuterTilePointer::GetVaildMinValue(inf, 4), 4);
  EXPECT_FALSE((WidgetRect{0, 1, 0, 1}.IsOverlap(WidgetRect{1, 2, 0, 1}))) << "touching edges";
  EXPECT_TRUE((WidgetRect{0, 1, 0, 1}.IsOverlap(WidgetRect{0.5f, 2, 0.5f, 2})));

  // A rectangle is given as left, right, bottom and top. The arrow is 10 by 10, so its edges lie 5
  // from its middle.
  pointers.pointerPosRect = {-100, 100, -200, 200};
  pointers.arrowWidgetRect = {0, 10, 0, 10};
  const Vec3 above = pointers.EdgePoint({0, 0, 0}, {0, 500, 0});
  EXPECT_FLOAT_EQ(above.x, 0);
  EXPECT_FLOAT_EQ(above.y, 200) << "straight above: on the top edge";
  // Going diagonally the right edge is met first, at a third of the way, where the height is 100.
  // The top edge at 200 would come later.
  const Vec3 corner = pointers.EdgePoint({0, 0, 0}, {300, 300, 0});
  EXPECT_FLOAT_EQ(corner.x, 100);
  EXPECT_FLOAT_EQ(corner.y, 100);

  // A kill-log row across the top edge pulls the arrow down until it is clear of the row.
  pointers.nonOverlapWidgetRanges = {WidgetRect{-50, 50, 180, 220}};
  // The row's lower edge is at 180 and half an arrow is 5, so 175 is the first place where the two
  // merely touch, which does not count as an overlap.
  const Vec3 clear = pointers.GetNonOverlapPos({0, 0, 0}, above);
  EXPECT_FLOAT_EQ(clear.y, 175);
  EXPECT_FALSE(WidgetRect::Around({clear.x, clear.y}, 10, 10).IsOverlap(pointers.nonOverlapWidgetRanges[0]));
  // This obstacle covers every place down to the middle. The search then ends at the middle itself
  // instead of running on.
  pointers.nonOverlapWidgetRanges = {WidgetRect{-300, 300, -300, 300}};
  EXPECT_EQ(pointers.GetNonOverlapPos({0, 0, 0}, above), (Vec3{0, 0, 0})) << "an obstacle over the middle";
}

// Once the map has flown in, the arrows make way for the rows of the artifacts and the kills alone: one may stand over
// the minimap or the contribution gauge.
TEST_F(GuildBattleMap, TheOpeningsEndLeavesTheArrowsFreeOverTheMinimapAndTheGauge) {
  // The flight's end comes first and the shown opening second. The arrows' obstacles are read only
  // after both.
  screen->OnOpeningAnimationEnded();
  screen->OnOpeningShown();
  for (const Handle<Widget>& widget :
       {screen->minimap->GetNode()->Get<Widget>(), screen->contributionViewer->GetNode()->Get<Widget>()}) {
    EXPECT_FALSE(screen->outerTilePointer->nonOverlapWidgets.Contains(widget)) << widget->GetNode()->Name();
  }
  EXPECT_FALSE(screen->loading->IsActive());
}

TEST_F(GuildBattleMap, TheZoomStaysWithinItsRangeAndWaitsForTheFlightOrTheSetting) {
  GuildBattleMapCamera& camera = *screen->camera;
  // Zoom sets the scale directly, while ZoomByUser obeys the switch and the range. The first
  // therefore serves to set up each case.
  camera.Zoom(0.3f, false);
  camera.zoomEnable = false;
  camera.ZoomByUser(0.1f, true);
  EXPECT_FLOAT_EQ(camera.curZoomScale, 0.3f) << "zoom switched off";
  camera.zoomEnable = true;
  camera.ZoomByUser(1, true);
  EXPECT_FLOAT_EQ(camera.curZoomScale, GuildBattleMapCamera::kZoomMax) << "clamped";
  // 0.2 is the farthest zoom, so the further step out below has nothing left to change.
  camera.Zoom(0.2f, false);
  screen->tileInfoPopup->SetActive(true);
  // The panel has to stay open here. Closing it before finding out that the zoom cannot move would
  // lose it for nothing.
  camera.ZoomByUser(-0.1f, true);
  EXPECT_TRUE(screen->tileInfoPopup->IsActive()) << "at the farthest, a further zoom-out does nothing at all";
  camera.ZoomByUser(0.1f, true);
  EXPECT_FLOAT_EQ(camera.curZoomScale, 0.3f);
  EXPECT_FALSE(screen->tileInfoPopup->IsActive()) << "a zoom closes the tile's panel";
}

TEST_F(GuildBattleMap, AMinimapCellUnderACloudTellsNothingOfItsTile) {
  const Ref<ConstValue> rules = MasterTable::Const();
  const int before = rules->GBHideCloudDist;
  rules->GBHideCloudDist = 0;
  const Ref<Tile> far = AddTile("NormalBattle", 0, -2, 2, "");
  // Artifact and points are both set, so the cell has something to give away if it ignores the
  // cloud.
  far->ArtifactID = MasterTable::Instance().MasterGuildBattleArtifact[0]->ID;
  far->Point = 3;
  const Handle<GuildBattleTile> view = View(far);
  const Handle<GuildBattleMinimapTile> cell = Instantiate(screen->minimap->minimapTileTemplate, screen->GetNode());
  cell->Init(view);
  cell->UpdateUI(view, battle);
  EXPECT_EQ(cell->tileImg->GetColor(), cell->outOfSightColor);
  EXPECT_FALSE(cell->pointLabel->IsActive());
  far->EnteredGuildIDs.Add("ours");
  // The tile's view is brought up to date before its cell, since the cell is drawn from the view.
  view->Apply(far, battle);
  cell->UpdateUI(view, battle);
  EXPECT_EQ(cell->tileImg->GetColor(), cell->ArtifactColor);
  EXPECT_TRUE(cell->pointLabel->IsActive());
  rules->GBHideCloudDist = before;
}

TEST_F(GuildBattleMap, TheMinimapHoldsTheWholeMapAndADragThereMovesTheView) {
  // Five tiles in a row three above the middle widen the map, so the cells at the far ends test
  // the minimap's sides.
  for (int x = -2; x <= 2; ++x) AddTile("NormalBattle", x, -3, 3 - x, "");
  List<Handle<GuildBattleTile>> views;
  for (const Ref<Tile>& tile : battle.tileMap) views.Add(View(tile));
  // Built while hidden behind the map's flight, and shown after it.
  GuildBattleMinimap& minimap = *screen->minimap;
  minimap.Init(screen, battle, views);
  minimap.GetNode()->SetActive(true);
  Settle();
  const WidgetRect area = WidgetRect::Of(*minimap.minimapBackground);
  for (const Handle<GuildBattleMinimapTile>& cell : minimap.miniTileMap) {
    const WidgetRect shown = WidgetRect::Of(*cell->tileImg);
    EXPECT_TRUE(shown.Left >= area.Left && shown.Right <= area.Right && shown.Bottom >= area.Bottom &&
                shown.Top <= area.Top)
        << cell->tileID << " stands outside the minimap";
  }

  // A drag beyond the minimap's corner brings the view only as far as the minimap's picture allows, at either zoom.
  GuildBattleMapCamera& camera = *screen->camera;
  // The map's bounds are wide, so it is the minimap's picture and not the map that limits the
  // drag.
  camera.mapBounds = Rect{-1500, -1500, 3000, 3000};
  const Rect& picture = minimap.Picture();
  for (const float zoom : {0.2f, 0.5f}) {
    camera.Zoom(zoom, false);
    // A point far beyond the corner on both axes, which must be held back on each.
    minimap.MoveMapTo({1000, 1000});
    Settle();
    const Vec2 half = camera.ViewSizeInMap() / 2;
    const Vec2 centre = camera.MapPointAtCentre();
    for (const auto& [at, low, high, halfView] : {std::tuple{centre.x, picture.Left(), picture.Right(), half.x},
                                                  {centre.y, picture.Bottom(), picture.Top(), half.y}}) {
      // If the picture is no wider than the view, the view rests on its middle. Otherwise it stops
      // with its edge on the picture's edge. For a picture from -500 to 500, half a view of 300
      // stops at 200 and one of 600 stays at 0.
      const float expected = high - low <= 2 * halfView ? (low + high) / 2 : high - halfView;
      EXPECT_NEAR(at, expected, 1) << zoom;
    }
  }
}

// The minimap's frame marks what the view holds, at every zoom and screen size: the cells of the tiles in view stand
// inside it, those well beyond the view's edges outside it.
TEST_F(GuildBattleMap, TheMinimapsFrameMarksTheTilesInViewAtEveryZoomAndSize) {
  // Builds a cross of tiles through the middle, leaving out places the fixture has already filled:
  // column 0 here, and rows 0 to 2 below.
  for (int x = -8; x <= 8; ++x) {
    if (x != 0) AddTile("NormalBattle", x, 0, 0, "");
  }
  for (int row = -8; row <= 8; ++row) {
    if (row < 0 || row > 2) AddTile("NormalBattle", 0, row, -row, "");
  }
  List<Handle<GuildBattleTile>> views;
  for (const Ref<Tile>& tile : battle.tileMap) views.Add(View(tile));
  GuildBattleMinimap& minimap = *screen->minimap;
  minimap.Init(screen, battle, views);
  minimap.GetNode()->SetActive(true);
  GuildBattleMapCamera& camera = *screen->camera;
  camera.mapBounds = Rect{-1800, -1800, 3600, 3600};
  for (const auto& [width, height] : {std::pair{540, 960}, {768, 1024}, {540, 1260}}) {
    Screen::SetSize(width, height);
    for (const float zoom : {0.2f, 0.35f, 0.5f}) {
      camera.Zoom(zoom, false);
      camera.CentreOn({0, 0});
      Settle();
      const Vec2 half = camera.ViewSizeInMap() / 2;
      const WidgetRect frame = WidgetRect::Of(*minimap.focusFrame);
      int inside = 0;
      for (int i = 0; i < views.Count(); ++i) {
        const Handle<GuildBattleMinimapTile>& cell = views[i]->minimapTile;
        if (!cell) continue;
        const Vec3 place = GuildBattleTile::PlaceOf(views[i]->x, views[i]->y, views[i]->z);
        // The distance from the middle in halves of the view, taking the axis that is farther out:
        // 0.5 is halfway to the edge, 1 on it, and more than 1 out of view.
        const float reach = std::max(std::abs(place.x) / half.x, std::abs(place.y) / half.y);
        if (reach > 0.85f && reach < 1.15f) continue;  // a cell's own size from the edge
        const WidgetRect shown = WidgetRect::Of(*cell->tileImg);
        const float cx = (shown.Left + shown.Right) / 2;
        const float cy = (shown.Bottom + shown.Top) / 2;
        // A cell belongs to the frame by its middle, so one that the frame's line crosses still
        // has a definite answer.
        const bool framed = cx > frame.Left && cx < frame.Right && cy > frame.Bottom && cy < frame.Top;
        EXPECT_EQ(framed, reach < 1) << cell->tileID << " at zoom " << zoom << ", " << width << "x" << height;
        inside += reach < 1;
      }
      // Without this the loop could pass with nothing in view, since tiles without a cell and
      // those near the edge are skipped.
      EXPECT_GT(inside, 3) << "tiles beside the middle are in view at zoom " << zoom;
    }
  }
  // The screen's size is global and is put back to the first of the sizes tried.
  Screen::SetSize(540, 960);
}

// The minimap shows the layer from the top cell and the running season's offset above it to as far below: a season
// with more room draws the same cells smaller, round the layer's middle.
TEST_F(GuildBattleMap, TheMinimapsRoomRoundTheMapIsTheSeasons) {
  for (int x = -2; x <= 2; ++x) AddTile("NormalBattle", x, -1, 1, "");
  List<Handle<GuildBattleTile>> views;
  for (const Ref<Tile>& tile : battle.tileMap) views.Add(View(tile));
  const DateTime now = Util::GetServerTime();
  // Finds the season under way at the server's time, with its end not included. That row is
  // changed below, so its offset is kept and restored.
  const Ref<MasterGuildBattleSeason> season =
      MasterTable::Instance().MasterGuildBattleSeason.Find([&](const Ref<MasterGuildBattleSeason>& row) {
        return row->BeginDate.ToServerTime() <= now && now < row->EndDate.ToServerTime();
      });
  ASSERT_TRUE(season);
  const float kept = season->MinimapSizeOffset;
  GuildBattleMinimap& minimap = *screen->minimap;
  minimap.GetNode()->SetActive(true);
  List<float> scales;
  // With the top cell at 204, an offset of 0.3 puts the picture's top at 204 + 288 = 492, and 0.6
  // puts it at 204 + 576 = 780.
  for (const float offset : {0.3f, 0.6f}) {
    season->MinimapSizeOffset = offset;
    minimap.miniTileMap.Clear();  // the first cells stay in the layer, unmeasured
    // Cells and top tile are both forgotten so that the second Init measures the map afresh
    // instead of building on the first.
    minimap.topTile = {};
    minimap.Init(screen, battle, views);
    Settle();
    EXPECT_EQ(minimap.offset, offset);
    // The top cell stands at 204 in the layer; the offset adds 960 layer units for each world unit.
    EXPECT_NEAR(minimap.Picture().Top(), 204 + offset * 960, 0.5f);
    // A middle at 0 means the picture reaches as far below as above, though the tiles themselves
    // are not spread evenly.
    EXPECT_NEAR(minimap.Picture().Center().y, 0, 0.5f);
    scales.Add(minimap.Scale());
  }
  season->MinimapSizeOffset = kept;
  EXPECT_LT(scales[1], scales[0]);
}

TEST_F(GuildBattleMap, TheViewCentresOnTheMapPointAskedAtAnyZoom) {
  GuildBattleMapCamera& camera = *screen->camera;
  // The points below lie within these bounds, so the camera has no reason to hold any of them
  // back.
  camera.mapBounds = Rect{-534, -612, 1068, 1224};
  for (const float zoom : {0.2f, 0.35f, 0.5f}) {
    camera.Zoom(zoom, false);
    for (const Vec2 point : {Vec2{0, 0}, Vec2{178, -204}, Vec2{-356, 408}}) {
      camera.CentreOn(point);
      // The view's place is read only after settling, once the move has taken effect.
      Settle();
      const Vec2 centre = camera.MapPointAtCentre();
      EXPECT_NEAR(centre.x, point.x, 1) << zoom;
      EXPECT_NEAR(centre.y, point.y, 1) << zoom;
    }
  }
}

TEST_F(GuildBattleMap, AnArrowShowsOnlyForATileBeyondTheView) {
  const Ref<Tile> far = AddTile("NormalBattle", 0, -12, 12, "");  // twelve rows up
  List<Handle<GuildBattleTile>> views;
  for (const Ref<Tile>& tile : battle.tileMap) views.Add(View(tile));
  GuildBattleMapCamera& camera = *screen->camera;
  // The bounds have no width and run from -408 to 2448. At 204 for each row, that is the start two
  // rows down and the far tile twelve rows up.
  camera.mapBounds = Rect{0, -408, 0, 2856};
  camera.Zoom(0.5f, false);
  camera.CentreOn({0, 0});
  Settle();
  GuildBattleOuterTilePointer& pointers = *screen->outerTilePointer;
  pointers.Init(screen, views[0]);
  // The views follow the order of the state's tiles: start, neighbour, free, then the far one
  // added here.
  const Handle<GuildBattleTile> near = views[2];
  const Handle<GuildBattleTile> beyond = views.Last();
  // No end is given, so these pointers stay until removed, and only the view's position decides
  // whether their arrows show.
  pointers.AddPointerTarget(near, PointerType::Artifact, std::nullopt);
  pointers.AddPointerTarget(beyond, PointerType::Artifact, std::nullopt);
  Settle();
  EXPECT_FALSE(pointers.InfoOf(near)->arrow->IsActive()) << "the middle tile is in view";
  const Handle<GuildBattleOuterTilePointerArrow> arrow = pointers.InfoOf(beyond)->arrow;
  ASSERT_TRUE(arrow->IsActive());
  const Vec3 at = arrow->GetNode()->WorldPosition();
  EXPECT_NEAR(at.y, pointers.pointerPosRect.Top, 0.01f) << "on the top edge, straight above";
  // The far tile is in the same column as the middle, so the arrow must stand straight above it
  // without drifting sideways.
  EXPECT_NEAR(at.x, pointers.GetNode()->WorldPosition().x, 0.05f);
  EXPECT_NEAR(arrow->arrowRoot->LocalEuler().z, 0, 3) << "pointing up, at the tile's decoration";

  // Its touch brings the tile into view.
  screen->loading->SetActive(false);
  // The arrow is found by its node's name and touched as a player would, with the loading cover
  // already switched off.
  driver->Tap(arrow->GetNode()->Name());
  engine->StepFor(3);
  // The test is on the tile's decoration, the same point the arrow aimed at. Once it is inside the
  // view the arrow has to vanish by itself.
  EXPECT_TRUE(pointers.IsInnerPosition(beyond->deco->GetNode()->WorldPosition()));
  EXPECT_FALSE(arrow->IsActive());
}

}  // namespace
