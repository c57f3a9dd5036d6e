/*
 * Drives the game as a player would, through pointer presses on what the screen shows, and checks
 * what a press would reach before making it. Touches by node read the front end's visible widgets
 * and hit tests, then inject a press, a wait and a release. The restart and seeding helpers chain
 * quitting, launching and waiting for the hub, so a test goes on from a known screen. The
 * remaining helpers run a second game process against the same server and read that server's
 * database file.
 */
#include "app/road/mode_road.h"

#include "app/hub/main_menu.h"
#include "base/not_yet.h"
#include "base/paths.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "data/player/user_info.h"
#include "platform/device/child_process.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "ui/framework/parts/slide_panel.h"

ModeRoad::ModeRoad() { TakeNotYetRequests(); }

void ModeRoad::Tap(const std::string& target) {
  LiveGameTest::Tap(target);
  ExpectNoNotYet(target);
}

// The node's own visible place wins; a node that draws nothing itself gets the box around its
// visible descendants. Empty when nothing of it is seen. The centre returned may still lie under
// another widget, as no hit test is made here.
std::optional<Vec2> ModeRoad::PlaceOnScreen(const Handle<Node>& node) {
  std::optional<Rect> own, all;
  for (const SeenWidget& seen : game->GetFrontEnd().VisibleWidgets()) {
    if (!seen.node || !node || !seen.node->IsInside(node)) continue;
    all = all ? all->Union(seen.place) : seen.place;
    if (seen.node == node) own = seen.place;
  }
  if (!all) return std::nullopt;
  return own.value_or(*all).Center();
}

void ModeRoad::TapNode(const Handle<Node>& node) {
  // A player taps what they see once it has come to rest, and on the part of it that shows: a screen still sliding
  // in, or a map still gliding under the arrows at its edge, may for a moment lie under another widget, and a thing
  // half under another is pressed where it is free. The press waits a little for the node to stand still, at the
  // same place in two looks, and for a point of it that a press reaches in both.
  constexpr int kSteps = 5;  // points across and up its place, the middle one first
  // Points run from the middle outwards in rings, so the first usable one is the most central.
  // With kSteps at 5 the offsets are -2 to 2 fifths of the size: a place 100 wide from 0 is tried
  // at 10, 30, 50, 70 and 90.
  const auto freePoints = [&](const Rect& place) {
    List<Vec2> points;
    for (int ring = 0; ring <= kSteps / 2; ++ring) {
      for (int i = -ring; i <= ring; ++i) {
        for (int j = -ring; j <= ring; ++j) {
          // Only the rim of the square belongs to this ring; its inside was tried by the smaller
          // ones.
          if (std::max(std::abs(i), std::abs(j)) != ring) continue;
          const Vec2 point{place.Center().x + i * place.width / kSteps, place.Center().y + j * place.height / kSteps};
          const Handle<Node> hit = game->GetFrontEnd().HitTest(point);
          if (hit && hit->IsInside(node)) points.Add(point);
        }
      }
    }
    return points;
  };
  std::optional<Vec2> point;
  std::optional<Rect> lastPlace;
  List<Vec2> lastFree;
  // At most 40 looks with 0.05 seconds between them, so about two seconds of waiting.
  for (int tries = 0; tries < 40 && !point; ++tries) {
    const Rect seen = node ? SeenPlace(game->GetFrontEnd(), node) : Rect();
    const std::optional<Rect> place = seen.IsEmpty() ? std::nullopt : std::optional<Rect>(seen);
    const List<Vec2> free = place ? freePoints(*place) : List<Vec2>();
    if (place && lastPlace && *place == *lastPlace) {
      const int both = free.FindIndex([&](Vec2 each) { return lastFree.Contains(each); });
      if (both >= 0) point = free[both];
    }
    // An unseen node clears the last place, so the two matching looks must follow each other
    // directly.
    lastPlace = place;
    lastFree = free;
    if (!point) driver->Wait(0.05f);
  }
  // A node that never came to rest gets one last chance at its present centre, provided a press
  // there reaches it.
  if (!point) {
    point = PlaceOnScreen(node);
    ASSERT_TRUE(point) << (node ? node->Path() : std::string("a node gone")) << " is not on the screen";
    const Handle<Node> hit = game->GetFrontEnd().HitTest(*point);
    ASSERT_TRUE(hit && hit->IsInside(node)) << "a press there reaches " << (hit ? hit->Path() : std::string("nothing"));
  }
  game->GetFrontEnd().InjectPointer(*point, true);
  driver->Wait(0.05f);
  game->GetFrontEnd().InjectPointer(*point, false);
  driver->Wait(0.1f);
  ExpectNoNotYet(node->Path());
}

void ModeRoad::TapTheShadeBeside(const Handle<SlidePanel>& drawer) {
  ASSERT_TRUE(drawer && drawer->panel);
  const Vec2 size = game->GetFrontEnd().Size();
  const Vec2 point{size.x - 6, size.y / 2};
  const Handle<Node> hit = game->GetFrontEnd().HitTest(point);
  ASSERT_TRUE(hit && hit->IsInside(drawer->panel)) << "a press there reaches " << (hit ? hit->Path() : "nothing");
  game->GetFrontEnd().InjectPointer(point, true);
  driver->Wait(0.05f);
  game->GetFrontEnd().InjectPointer(point, false);
  driver->Wait(0.3f);
}

void ModeRoad::DragOnto(const Handle<Node>& from, const Handle<Node>& to) {
  const std::optional<Vec2> start = PlaceOnScreen(from);
  const std::optional<Vec2> end = PlaceOnScreen(to);
  ASSERT_TRUE(start && end) << "the drag's ends are on the screen";
  constexpr int kSteps = 15;
  // The pointer arrives at step 15 and is held there for six more steps before the release.
  for (int step = 0; step <= kSteps + 6; ++step) {
    game->GetFrontEnd().InjectPointer(Lerp(*start, *end, std::min(static_cast<float>(step) / kSteps, 1.0f)), true);
    driver->Wait(1.0f / 60);
  }
  game->GetFrontEnd().InjectPointer(*end, false);
  driver->Wait(0.1f);
}

void ModeRoad::StartPastTheCampaign(int dungeons) {
  FirstStart();
  // The profile is seeded between the first start and the launch, so the launched game meets the
  // records already filled.
  SeedPlayer([dungeons](Dict& profile) {
    profile["ModStarRecord"].AsMap().Set("Outpost", List<int>::Filled(dungeons, 3));
    profile["ModClearRecord"].AsMap().Set("Outpost", List<int>::Filled(dungeons, 6));
  });
  Launch();
  WaitForHub();
}

void ModeRoad::BuyByTouch(const std::function<int()>& tokens) {
  // Counted before the first tap, since the final wait needs a strict drop; a good that costs
  // nothing would never satisfy it.
  const int before = tokens();
  Tap("buy");
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([&] { return tokens() < before; }, "the purchase");
}

void ModeRoad::RestartAndResume() {
  // Copied before the game quits, to compare with the battle that comes back.
  const std::string seed = Battle()->master->battleStatus->BattleSeedID;
  Quit();
  Launch();
  WaitForHub();
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle again");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, seed) << "the very battle that was cut off";
  WaitForTheCover();
}

// The script must be on disk before the process starts. The data folder and the error log don't
// depend on the name, so games started in one test share them. The caller owns the process.
std::unique_ptr<ChildProcess> ModeRoad::OtherGame(const std::string& name, const std::string& script) {
  File::WriteAtomic(otherDevice.Path() + "/" + name + ".drive", script);
  return std::make_unique<ChildProcess>(
      Paths::BuildDir() + "/vorendal-dev",
      List<std::string>{"drive", "--server", address, "--data-dir", otherDevice.Path() + "/data",
                        otherDevice.Path() + "/" + name + ".drive"},
      otherDevice.Path() + "/errors.log");
}

void ModeRoad::WaitForTheOtherGame(const std::function<bool()>& done, const std::string& what) {
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (!done() && std::chrono::steady_clock::now() < patience) driver->Wait(0.5f);
  // Asked once more after the loop, so a success during the last wait still counts.
  ASSERT_TRUE(done()) << what << "; the other game said: " << OtherGamesErrors();
}

std::string ModeRoad::OtherGamesErrors() {
  const std::string path = otherDevice.Path() + "/errors.log";
  return File::Exists(path) ? File::Read(path) : std::string();
}

List<Dict> ModeRoad::Stored(Sql query, const std::string& value) {
  return Database(serverFolder.Path() + "/vorendal.sqlite").Query(query, value);
}
