// The steps of play that every road takes: battles dragged move by move, the results read on, a mode's guide.

#include "app/hub/main_menu.h"
#include "app/live_game.h"
#include "base/not_yet.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "data/player/user_info.h"
#include "features/gacha/card_get_view.h"
#include "platform/render/draw_queue.h"
#include "platform/scene/scene.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/widgets/guide_popup.h"

// Failures are added without ending the road, so one look reports every feature that was taken and
// play goes on.
void LiveGameTest::ExpectNoNotYet(const std::string& where) {
  for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "at " << where << ": " << feature;
}

// Looked up afresh at each call, and empty while no battle screen exists, so callers test the
// handle before they follow it.
Handle<GameView> LiveGameTest::Battle() { return Scenes::Find<GameView>(); }

void LiveGameTest::OpenChapter(int chapterNumber) {
  Tap("mapBtn");
  driver->Wait(2);
  Tap("OutpostList");
  const std::string chapter = Format("chapter#{0}", chapterNumber);
  Tap(chapter);  // chooses the chapter; the second tap opens it
  driver->Wait(1);
  // The tap is repeated only while the chapter's first token is out of sight, since the first tap
  // may already have opened it.
  if (!driver->IsVisible("OutpostDungeonToken0/btn")) Tap(chapter);
  driver->WaitFor("OutpostDungeonToken0/btn");
  driver->Wait(1);  // the road has slid in
}

void LiveGameTest::WaitForTheCover() {
  driver->WaitUntil([] { return !MainMenu::Instance->IsBattleLoadingShown(); }, "the cover to lift");
}

// `mode` has to match two names at once: the page's node and the key of the noted visit.
// "AbyssCrack" looks for the page "GuideAbyssCrack" and then for "Open_AbyssCrack" in the player's
// history.
void LiveGameTest::ReadTheGuide(const std::string& mode) {
  driver->WaitUntil(GuideIsOpen, "the guide of " + mode);
  const Handle<GuidePopup> guide = Scenes::Find<GuidePopup>();
  EXPECT_TRUE(guide->guideRoot->Find("Guide" + mode)) << "the page of " << mode;
  driver->Wait(0.5f);
  Shot(Format("guide-{0}", mode));
  Tap("GuidePopup/close");
  driver->WaitUntil([&] { return !guide && Player()->EasterEggRewardHistory.Contains("Open_" + mode); },
                    "the visit of " + mode + " noted");
}

bool LiveGameTest::GuideIsOpen() {
  const Handle<GuidePopup> guide = Scenes::Find<GuidePopup>();
  // The popup alone is not enough: its root must have a child, because ReadTheGuide looks for the
  // mode's page there as soon as this holds.
  return guide && !guide->guideRoot->Children().Empty();
}

namespace {

// Where the drawable lies in the drawing order, back to front; -1 when it is not drawn.
int DrawnAt(const DrawQueue& queue, const Drawable& drawable) {
  // Items are matched by address, so the index is that of this very drawable. A higher index is
  // drawn later and so lies further in front.
  const std::span<const DrawQueue::Item> items = queue.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].drawable == &drawable) return static_cast<int>(i);
  }
  return -1;
}

// Each monster shows its own picture: every part of its figure is drawn in front of the outline that rings it and of
// the blot under its feet, whichever screen the battle was opened over.
void ExpectTheMonstersInFront(const GameView& view) {
  // One collected queue serves all monsters, which keeps the positions compared below in the same
  // order.
  DrawQueue queue;
  queue.Collect();
  for (const auto& [id, monster] : view.monsterMap) {
    if (!monster || !monster->animViewer || !monster->GetNode()->IsActiveInScene()) continue;
    const SpriteAnimation& figure = *monster->animViewer;
    // A missing or undrawn shadow gives -1, which any part that is drawn passes.
    const int shadow = figure.simpleShadow ? DrawnAt(queue, *figure.simpleShadow) : -1;
    for (const Handle<SpriteRenderer>& copy : figure.outline) {
      const int ring = DrawnAt(queue, *copy);
      // An outline that is not drawn can hide nothing, so its part is not checked.
      if (ring < 0) continue;
      // Each outline copy hangs under the part it rings, so the parent's renderer is the picture
      // to compare with. With the shadow at 3 and the ring at 5, a part at 6 passes; a part at 4,
      // or one not drawn (-1), fails.
      const Handle<SpriteRenderer> part = copy->GetNode()->Parent()->Get<SpriteRenderer>();
      const int own = part ? DrawnAt(queue, *part) : -1;
      EXPECT_GT(own, ring) << figure.Img << ": " << copy->GetNode()->Path() << " over its part";
      EXPECT_GT(own, shadow) << figure.Img << ": the shadow over " << copy->GetNode()->Parent()->Path();
    }
  }
}

}  // namespace

void LiveGameTest::PlayBattle(Bot bot, int moves) {
  playedMoves = 0;
  // Set before the wait, so that PlayedBattle does not repeat the reason of an earlier battle if
  // this one never opens.
  playStopped = "the battle screen never came";
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  const Handle<GameView> view = Battle();
  const Ref<GameMaster> engine = view->master;
  WaitForTheCover();
  EXPECT_TRUE(view->backGroundImg->GetTexture())
      << "the battlefield behind the monsters: Map/" << engine->battleStatus->DungeonInfo->Img;
  PlayBattleLessons();
  // Stands as the reason unless a break below replaces it. The count rises only after a finished
  // drag, so a cap of 4 that is reached leaves `playedMoves` at 4.
  playStopped = Format("the cap of {0} moves", moves);
  for (; playedMoves < moves; ++playedMoves) {
    if (engine->battleStatus->IsOver) {
      playStopped = "the battle's end";
      break;
    }
    // This wait also acts: while it polls, it closes tale pages and takes the first artifact. It
    // ends when the player may move, when the battle is over, or when something needs the test's
    // answer.
    driver->WaitUntil(
        [&] {
          // A page of the tale waits for a tap, and a lab's offer for the first artifact.
          if (driver->IsVisible("storyClose")) driver->Tap("storyClose");
          // Asked before the artifact is tapped, so a road's own stop leaves an offer on the
          // screen untouched.
          if (stopWhen && stopWhen()) return true;
          if (driver->IsVisible("pick1")) {
            if (!pickArtifacts) return true;
            driver->Tap("pick1");
          }
          if (driver->IsVisible("ArenaContinuePopup/go")) return true;  // the test answers an arena's offer
          // A move is possible only when nothing is being processed, no message is left to play,
          // and the field shows with no tale page over it. `IsOver` comes first, so the view is
          // not consulted once the battle has ended.
          return engine->battleStatus->IsOver || (!view->waitingForProcess && view->singlePlayMsgQueue.Empty() &&
                                                  driver->IsVisible("field0") && !driver->IsVisible("storyClose"));
        },
        "the battle to wait for the player");
    // The wait does not tell which condition ended it, so each is tested again here. The battle's
    // end goes first and wins over a stop that holds at the same moment.
    if (engine->battleStatus->IsOver) {
      playStopped = "the battle's end";
      break;
    }
    ExpectTheMonstersInFront(*view);
    if (!pickArtifacts && driver->IsVisible("pick1")) {
      playStopped = "the lab's offer";
      break;
    }
    if (driver->IsVisible("ArenaContinuePopup/go")) {
      playStopped = "the arena's offer to go on";
      break;
    }
    if (stopWhen && stopWhen()) {
      playStopped = "the road's own stop";
      break;
    }
    const Ref<UserAction> act = bot(*engine->battleStatus);
    ASSERT_TRUE(act);
    DragMove(*engine, *act);
    ExpectNoNotYet("the battle");
  }
}

// Reads the battle now on the screen, not the one PlayBattle held: once that screen is gone, the
// text says "not over" even if `playStopped` names the battle's end.
std::string LiveGameTest::PlayedBattle() const {
  const Handle<GameView> view = Battle();
  const bool over = view && view->master && view->master->battleStatus->IsOver;
  return Format("{0} moves played, stopped by {1}; the battle is {2}", playedMoves, playStopped,
                over ? "over" : "not over");
}

void LiveGameTest::DragMove(const GameMaster& engine, const UserAction& act) {
  // Counted before the drag, because the wait at the end knows that the move was taken only by
  // this number growing.
  const int before = engine.battleStatus->userActions.Count();
  // A swap goes from the hand to the field: `Param2` is the hand's place and `Param1` the field's.
  // With `Param1` 2 and `Param2` 0, HandPlace0 is dragged onto field2. The other moves use
  // `Param1` alone.
  if (act.Action == "SwapCard") {
    driver->Drag(Format("HandPlace{0}", act.Param2), Format("field{0}", act.Param1));
  } else if (act.Action == "Attack") {
    driver->Drag(Format("field{0}", act.Param1), "attackArea");
  } else if (act.Action == "Discard") {
    driver->Drag(Format("field{0}", act.Param1), "discardArea");
  } else {
    FAIL() << "a move the bot should not make: " << act.Action;
  }
  driver->WaitUntil([&] { return engine.battleStatus->userActions.Count() > before; }, act.Action);
}

bool LiveGameTest::TheNewCardHasLanded() {
  const Handle<CardGetView> reveal = Scenes::Find<CardGetView>();
  // A reveal that is gone, or has no card yet, counts as landed, so a wait on this cannot hang on
  // a screen that has closed.
  return !reveal || !reveal->createdCardArea || reveal->createdCardArea->dropable->detected;
}

void LiveGameTest::ReadOn(const std::function<bool()>& done) {
  driver->WaitUntil(
      [&] {
        // The reveal's card is touched only while its popup is not up; with the popup open the
        // card is already turned, and the loop below closes it.
        if (driver->IsVisible("CardGetView/cardButton") && !driver->IsVisible("GetSingleCardPopup/close")) {
          // The new card falls into view before it lies still on its ground, and a finger on it meanwhile may find
          // the backdrop instead.
          driver->WaitUntil(TheNewCardHasLanded, "the new card to land");
          driver->Tap("CardGetView/cardButton");  // turns it over
          driver->WaitFor("GetSingleCardPopup/close");
        }
        // One button is tapped per pass, and the pass then reports "not yet", so the next one
        // looks at the screen as the tap left it.
        for (const char* button : {"RewardPopup/button", "UserLevelUpPopup/close", "GetSingleCardPopup/close"}) {
          if (driver->IsVisible(button)) {
            driver->TapWhenFree(button);
            return false;
          }
        }
        // `done` is asked only when none of the pop-ups above shows and the reveal has gone, so it
        // may describe just the screen that the road expects next.
        return !driver->IsVisible("CardGetView") && done();
      },
      "the way on");
  ExpectNoNotYet("the result");
}
