#include "app/road/newcomer_hour.h"

#include "app/hub/main_menu.h"
#include "app/tutorial/tutorial_system.h"
#include "base/not_yet.h"
#include "core/local_text.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/driver/shot_fixture.h"
#include "platform/scene/clock.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/scene_popup_controller.h"

// The story's days are fixed: the first half hour is played on the morning of the day whose noon the second half
// comes back to, so that the server's clock never runs backwards, whenever the test runs.
NewcomerHour::NewcomerHour() {
  TakeNotYetRequests();
  notYetBefore = NotYetReached();
  server.reset();
  serverClock = "2026-12-31T09:00:00Z";
  StartServer();
}

int NewcomerHour::NotYetReachedOnTheWay() const { return NotYetReached() - notYetBefore; }

void NewcomerHour::Tap(const std::string& target) {
  try {
    LiveGameTest::Tap(target);
  } catch (const DriveError& error) {
    // A lesson that comes up where the story did not look for one takes the touch: it is named.
    const Handle<TutorialSystem> lesson = TutorialSystem::Instance;
    if (!lesson || !lesson->IsShowing()) throw;
    throw DriveError(Format("{0}, under the lesson {1}", error.what(), lesson->NowPlaying()));
  }
  ExpectNothingRefused(target);
}

void NewcomerHour::Shot(const std::string& name) {
  ExpectTheTopScreenWhole(name);
  ShotAtEachSize(*driver, "hour-" + name, [&] {
    driver->Wait(0.1f);
    const Vec2 size = game->GetFrontEnd().Size();
    ExpectTheTopScreenWhole(Format("{0} at {1}x{2}", name, size.x, size.y));
  });
}

void NewcomerHour::ExpectTheTopScreenWhole(const std::string& where) {
  const Handle<MainMenu> hub = MainMenu::Instance;
  if (!hub || hub->GetPopups().Empty()) return;
  auto* top = dynamic_cast<ScenePopupController*>(hub->GetPopups().Last().Get());
  if (!top || !top->GetNode()->IsActiveInScene()) return;
  const Handle<Node> screen = top->GetNode();
  const Handle<Node> box = screen->FindDeep("dialog");
  const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
  const auto under = [](const Handle<Node>& node, const Handle<Node>& part) {
    for (Handle<Node> at = node; at; at = at->Parent()) {
      if (at == part) return true;
    }
    return false;
  };
  const Vec2 size = game->GetFrontEnd().Size();
  const Rect window{0, 0, size.x, size.y};
  // A text may reach a pixel over an edge that it stands on.
  const auto inside = [](const Rect& inner, const Rect& outer) {
    return inner.Left() >= outer.Left() - 2 && inner.Right() <= outer.Right() + 2 &&
           inner.Bottom() >= outer.Bottom() - 2 && inner.Top() <= outer.Top() + 2;
  };
  std::optional<Rect> boxPlace;
  int first = -1;  // the screen's backmost part
  std::optional<Rect> covered;
  for (int i = 0; i < drawn.Count(); ++i) {
    if (!under(drawn[i].node, screen)) continue;
    if (first < 0) first = i;
    covered = covered ? covered->Union(drawn[i].place) : drawn[i].place;
    if (box && drawn[i].node == box) boxPlace = drawn[i].place;
  }
  for (const SeenWidget& seen : drawn) {
    if (Text::Trim(seen.text).empty() || !seen.node->Get<Label>() || !under(seen.node, screen)) continue;
    // The game's own texts fit their places; a player's words (shown without markup) may end short in a row.
    const Handle<Label> label = seen.node->Get<Label>();
    EXPECT_FALSE(label->IsTruncated() && label->markup) << where << ": \"" << seen.text << "\" ends cut short";
    // Wholly beyond an edge it waits there, as the other side's board of a duel or a panel that slides in does.
    EXPECT_TRUE(!seen.place.Overlaps(window) || inside(seen.place, window))
        << where << ": \"" << seen.text << "\" is cut by the screen's edge";
    if (boxPlace && under(seen.node, box)) {
      EXPECT_TRUE(inside(seen.place, *boxPlace)) << where << ": \"" << seen.text << "\" stands out of its box";
    }
  }
  if (first < 0) return;
  // The frame's parts that the screen hides: drawn behind it they are covered, in front of it they are a fault.
  // Those that it lets show, such as the back button that is its way out, stand clear of its texts and icons.
  // The back button stands on a layer of its own over a screen that it closes.
  const List<Handle<Node>> frame{hub->emersiveMoveTop,    hub->emersiveMoveBottom, hub->sideButtons,
                                 hub->leftSlidePanelRoot, hub->backBtnFrameHolder, hub->backBtnLayerHolder};
  List<Handle<Node>> hidden;
  if (top->hubFrame != HubFrame::Whole) hidden.AddRange({hub->sideButtons, hub->leftSlidePanelRoot});
  if (top->hubFrame == HubFrame::Nothing) hidden.AddRange({hub->emersiveMoveTop, hub->emersiveMoveBottom});
  List<Rect> contents;  // of the screen: its texts and its icons, not its backdrops
  for (int i = first; i < drawn.Count(); ++i) {
    const SeenWidget& seen = drawn[i];
    if (!under(seen.node, screen)) continue;
    const bool icon = seen.node->Get<BasicSprite>() && seen.place.width * seen.place.height < 0.02f * size.x * size.y;
    if ((seen.node->Get<Label>() && !seen.text.empty()) || icon) contents.Add(seen.place.Grown(-2, -2));
  }
  // A screen that keeps the bars in sight, dimmed behind it, keeps its own buttons and words off their purses.
  if (top->hubFrame == HubFrame::BarsOnly) {
    for (const SeenWidget& seen : drawn) {
      const bool barPart = under(seen.node, hub->emersiveMoveTop) || under(seen.node, hub->emersiveMoveBottom);
      const bool small = seen.place.width * seen.place.height < 0.02f * size.x * size.y;
      if (!barPart || !((seen.node->Get<Label>() && !seen.text.empty()) || (seen.node->Get<BasicSprite>() && small))) {
        continue;
      }
      for (int i = first; i < drawn.Count(); ++i) {
        const SeenWidget& own = drawn[i];
        const bool content =
            (own.node->Get<Label>() && !own.text.empty()) ||
            (own.node->Get<BasicSprite>() && own.place.width * own.place.height < 0.02f * size.x * size.y);
        if (!content || !under(own.node, screen) || !own.place.Grown(2, 2).Overlaps(seen.place)) continue;
        ADD_FAILURE() << where << ": " << top->GetName() << "'s " << (own.text.empty() ? own.node->Name() : own.text)
                      << " lies on the hub's bar (" << seen.node->Name() << ")";
        break;
      }
    }
  }
  for (int i = first + 1; i < drawn.Count(); ++i) {
    const SeenWidget& seen = drawn[i];
    if (!seen.node->Get<Label>() && !seen.node->Get<BasicSprite>()) continue;
    if (!covered->Overlaps(seen.place) || under(seen.node, screen)) continue;
    const Handle<Node> part = frame.Find([&](const Handle<Node>& each) { return each && under(seen.node, each); });
    // An errand's toast slides over whatever is open, the diary's side menu that it comes from included.
    const auto toast = [](Handle<Node> at) {
      for (; at; at = at->Parent()) {
        if (at->Get<DiaryToast>()) return true;
      }
      return false;
    };
    if (!part || toast(seen.node)) continue;
    if (hidden.Contains(part)) {
      ADD_FAILURE() << where << ": the hub's " << part->Name() << " (" << seen.node->Name() << ") over "
                    << top->GetName();
    } else if (contents.Any([&](const Rect& content) { return content.Overlaps(seen.place); })) {
      ADD_FAILURE() << where << ": the hub's " << part->Name() << " (" << seen.node->Name() << ") covers a part of "
                    << top->GetName();
    }
  }
}

double NewcomerHour::GameSeconds() const { return earlierGamesSeconds + (game ? FrameClock::RealNow() : 0); }

void NewcomerHour::ExpectTheHubClear(const std::string& where) {
  ASSERT_TRUE(MainMenu::Instance && MainMenu::Instance->ready) << where << ": the hub";
  EXPECT_EQ(MainMenu::Instance->GetPopupCount(), 0) << where << ": a box is left open over the hub";
  EXPECT_FALSE(TutorialSystem::IsAnyShowing()) << where << ": a lesson is left over the hub";
  EXPECT_FALSE(MainMenu::Instance->IsBattleLoadingShown()) << where << ": the battle's cover is left over the hub";
  EXPECT_FALSE(Battle()) << where << ": a battle is left under the hub";
}

void NewcomerHour::ExpectNothingRefused(const std::string& where) {
  ExpectNoNotYet(where);
  const Handle<NotiPopupView> toast = MainMenu::Instance ? MainMenu::Instance->toast : Handle<NotiPopupView>();
  if (toast && toast->IsActive() && toast->label) {
    EXPECT_NE(toast->label->GetText(), ClientUtil::GetLocalStr("HUB_NOT_YET")) << "at " << where;
  }
}
