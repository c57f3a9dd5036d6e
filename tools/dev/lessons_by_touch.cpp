#include "dev/lessons_by_touch.h"

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/world_map.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_control_center.h"
#include "core/local_text.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/gacha/gacha_screens.h"
#include "platform/driver/driver.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/video_player.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

Handle<CardGachaGetView> Reveal() { return Scenes::Find<CardGachaGetView>(); }
bool Shows(const std::string& tag) { return TutorialSystem::Instance && TutorialSystem::Instance->IsShowing(tag); }

// A touch and its release at a point of the screen, as a finger on a card.
void TouchAt(Driver& driver, Vec2 point) {
  Input::InjectPointer(point, true);
  driver.Wait(0.05f);
  Input::InjectPointer(point, false);
  driver.Wait(0.2f);
}

Vec2 OnScreen(const Handle<Node>& node) { return Camera::Interface()->WorldToScreen(node->WorldPosition()).XY(); }

// The lesson has lifted its target above its cover, once its text is read.
void TapLifted(Driver& driver, const std::string& target) {
  driver.WaitUntil(
      [&] {
        const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
        return lesson && lesson->IsShowing() && lesson->highlightRoot->GetNode()->FindDeep(target);
      },
      "the lesson to point at " + target);
  driver.Wait(0.3f);
  driver.WaitFor(target);
  driver.Tap(target);
}

}  // namespace

void ReadFilmByTouch(Driver& driver) {
  driver.WaitUntil(
      [] {
        const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
        return lesson && lesson->IsShowing() && lesson->videoPlayer->GetNode()->IsActiveInScene() &&
               lesson->next->IsActiveInScene();
      },
      "the lesson's film and its words");
  driver.Wait(0.2f);
  driver.Tap("blocker");
  driver.WaitUntil([] { return !TutorialSystem::Instance->videoPlayer->GetNode()->IsActiveInScene(); },
                   "the film to go");
}

void TouchWorldMapButton(Driver& driver, const std::string& name) {
  driver.WaitUntil([&] { return WorldMap::Instance && WorldMap::Instance->cam && Scenes::FindNode(name); },
                   "the map's " + name);
  // The player reads the lesson's words through and touches the token once the lesson's finger points at it.
  driver.WaitUntil(
      [&] {
        const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
        if (!lesson || !lesson->IsShowing()) return true;
        const Handle<Node> guide = lesson->guideRoot->Find("TouchGuide");
        if (guide && guide->IsActiveInScene()) return true;
        if (lesson->next->IsActiveInScene()) driver.Tap("blocker");
        driver.Wait(0.2f);
        return false;
      },
      "the lesson's finger over the map's " + name);
  const Handle<Node> button = Scenes::FindNode(name);
  TouchAt(driver, WorldMap::Instance->cam->WorldToScreen(button->WorldPosition()).XY());
}

void TouchTableCard(Driver& driver, const Handle<Node>& card) {
  const Handle<MainCardTable> table = MainCardTable::Instance;
  // The cards come into their line and the line turns to its page: the card is touched once it has come to rest.
  const auto seen = [&] { return table->cam->WorldToScreen(card->WorldPosition()).XY(); };
  const Vec2 size = Screen::Size();
  Vec2 last = seen();
  for (int swipe = 0;; ++swipe) {
    driver.WaitUntil(
        [&] {
          driver.Wait(0.2f);
          const Vec2 now = seen();
          return std::exchange(last, now) == now;
        },
        "the table's card to come to rest");
    const bool beside = last.x < 0 || last.x > size.x;
    if (!beside || swipe == 3) break;
    // A card on another page of the line-up: a finger across the table's middle brings in the side it lies on.
    const bool toTheLeft = last.x > size.x;
    const Vec2 from{size.x * (toTheLeft ? 0.8f : 0.2f), size.y * 0.5f};
    const Vec2 to{size.x * (toTheLeft ? 0.2f : 0.8f), size.y * 0.5f};
    for (int step = 0; step <= 10; ++step) {
      Input::InjectPointer(Lerp(from, to, step / 10.0f), true);
      driver.Wait(0.02f);
    }
    Input::InjectPointer(to, false);
  }
  // A finger reaches only what the screen shows.
  if (last.x < 0 || last.y < 0 || last.x > size.x || last.y > size.y) {
    throw DriveError(Format("the table's card {0} rests off screen, at {1}, {2}", card->Name(), last.x, last.y));
  }
  TouchAt(driver, last);
}

void PlayRevealByTouch(Driver& driver) {
  driver.WaitUntil([] { return Reveal() && !Reveal()->IsSummoning() && !Reveal()->Rows().Empty(); },
                   "the cards of the summon to be laid out");
  driver.Wait(1.5f);
  for (int step = 0; step < 400 && !Reveal()->IsFinished(); ++step) {
    if (driver.IsVisible("RewardPopup/button")) {
      driver.Tap("RewardPopup/button");
    } else if (Scenes::Find<RewardPopUp>()) {
      driver.Wait(0.3f);  // still coming in
    } else if (Reveal()->waiting) {
      TouchAt(driver, OnScreen(Reveal()->illustrationCardPos));
      driver.Wait(0.6f);
    } else if (const auto row = Reveal()->Rows().Find([](const auto& one) { return !one->flipped; })) {
      TouchAt(driver, OnScreen(row->cardViewer->GetNode()));
      driver.Wait(0.4f);
    } else {
      driver.Wait(0.3f);
    }
  }
  if (!Reveal()->IsFinished()) throw DriveError("the summon's reveal did not come to its end");
  driver.Wait(0.6f);
  driver.WaitFor("GachaGetView/close");
  driver.Tap("GachaGetView/close");
  driver.WaitUntil([] { return !Reveal(); }, "the reveal to close");
}

void PlayUseCardLessonByTouch(Driver& driver) {
  driver.Wait(1);
  if (!Shows("UseCard") && !Shows("UseCard_Home")) return;
  if (Shows("UseCard")) TapLifted(driver, "homeBtn");
  TapLifted(driver, "editDeck");
  ReadFilmByTouch(driver);
  // Every card of the line-up is held but the one the lesson points at.
  driver.WaitUntil([] { return MainCardTable::Instance && MainCardTable::Instance->forceCardClick; },
                   "the table's card");
  const Handle<MainCardTable> table = MainCardTable::Instance;
  const Handle<CardOnTable> card = table->GetAllCards().Find([](const auto& each) { return each->interactable; });
  if (!card) throw DriveError("the lesson lets no card of the table be touched");
  TouchTableCard(driver, card->GetNode());
  driver.WaitUntil([] { return Scenes::Find<CardMenu>() && !Shows("UseCard") && !Shows("UseCard_Home"); },
                   "the card menu");
  driver.Wait(1);
  driver.Tap("CardMenu/close");
  driver.WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the card menu to close");
  driver.Wait(1);
  driver.Back();  // the deck editor
  driver.Wait(1);
  driver.Tap("mapBtn");
  driver.Wait(2);
}

void PlayIntroLessonByTouch(Driver& driver, const std::function<void(const std::string&)>& shot) {
  constexpr int kMoves = 60;
  const auto tapBlocker = [&driver] {
    driver.WaitFor("blocker");
    driver.Tap("blocker");
  };
  const auto readWords = [&driver, &tapBlocker](const std::string& key) {
    driver.WaitUntil(
        [&] {
          const Handle<Label> words = Shows("Intro") ? TutorialSystem::Instance->text : Handle<Label>{};
          return words && words->IsActiveInScene() && words->GetText() == ClientUtil::GetLocalStr(key);
        },
        "the first lesson's words " + key);
    driver.Wait(2);
    tapBlocker();
  };
  driver.WaitUntil([&] { return driver.IsVisible("text") || driver.IsVisible("nameInput"); },
                   "the first lesson or the name");
  if (driver.IsVisible("nameInput")) return;  // the device has played it
  for (int words = 0; words < 2; ++words) {
    driver.Wait(3);
    tapBlocker();
  }
  driver.WaitFor("attackArea");  // the lesson's battle
  for (int words = 0; words < 2; ++words) {
    driver.Wait(4);
    if (words == 0 && shot) shot("lesson-field");
    tapBlocker();
  }
  driver.Wait(2);
  if (shot) shot("lesson-attack");
  driver.Drag("field1", "attackArea");
  driver.Wait(4);                           // the attack plays out
  readWords("TUTORIAL_INTRO_WELL_STRUCK");  // and the rest is the player's
  driver.Wait(2);
  if (shot) shot("lesson-finish");
  const Handle<GameView> view = Scenes::Find<GameView>();
  if (!view) throw DriveError("the first lesson's battle is gone before its end");
  const Ref<GameMaster> engine = view->master;
  bool struck = false;  // the player's first strike of the free play
  for (int move = 0; move < kMoves && !engine->battleStatus->IsOver; ++move) {
    driver.WaitUntil(
        [&] {
          return engine->battleStatus->IsOver ||
                 (!view->waitingForProcess && view->singlePlayMsgQueue.Empty() && view->ccc->myTurn &&
                  !view->ccc->IsBlock() && driver.IsVisible("field0"));
        },
        "the first lesson's battle to wait for the player");
    if (engine->battleStatus->IsOver) break;
    const Ref<UserAction> act = BestCombinationBot(*engine->battleStatus);
    if (!act) throw DriveError("the bot finds no move in the first lesson's battle");
    const int before = engine->battleStatus->userActions.Count();
    if (act->Action == "SwapCard") {
      driver.Drag(Format("HandPlace{0}", act->Param2), Format("field{0}", act->Param1));
    } else if (act->Action == "Attack") {
      driver.Drag(Format("field{0}", act->Param1), "attackArea");
    } else {
      driver.Drag(Format("field{0}", act->Param1), "discardArea");
    }
    driver.WaitUntil([&] { return engine->battleStatus->userActions.Count() > before; },
                     "the first lesson's battle to take the move");
    if (act->Action == "Attack" && !struck) {
      struck = true;
      driver.Wait(0.5f);  // the strike's numbers rise over the monsters
      if (shot) shot("lesson-free-strike");
    }
  }
  if (!engine->battleStatus->IsOver) throw DriveError("the first lesson's battle did not end");
  readWords("TUTORIAL_INTRO_WON");
  readWords("TUTORIAL_INTRO_DONE");
  driver.Wait(1);
}

void PlayFirstLessonsByTouch(Driver& driver) {
  TapLifted(driver, "summon");
  TapLifted(driver, "heroSummon");
  TapLifted(driver, "free");
  PlayRevealByTouch(driver);
  driver.WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the summon lesson's end");
  driver.Wait(1);
  driver.Back();  // the summon's page
  driver.Wait(1);
  driver.Back();  // the summon menu
  PlayUseCardLessonByTouch(driver);
}

void AddLessonCommands(Driver& driver) {
  driver.AddCommand("play-intro-lesson", 0, [&driver](const List<std::string>&) { PlayIntroLessonByTouch(driver); });
  driver.AddCommand("play-first-lessons", 0, [&driver](const List<std::string>&) { PlayFirstLessonsByTouch(driver); });
}
