#include "app/hub/hub_fixture.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/tokens/game_content_token.h"
#include "platform/render/screen.h"
#include "platform/widgets/scroll_view.h"

namespace {

// Where a node and all that it holds are seen on the screen; empty when none of it is.
Rect SeenPlace(FrontEnd& frontEnd, const Handle<Node>& node) {
  Rect place;
  const List<SeenWidget> widgets = frontEnd.VisibleWidgets();
  for (const SeenWidget& widget : widgets.Items())
    if (widget.node == node || widget.node->IsInside(node))
      place = place.IsEmpty() ? widget.place : place.Union(widget.place);
  return place;
}

}  // namespace

// The column of shortcuts at the right edge keeps clear of the map's tokens at every size, with every shortcut that a
// veteran may have: its room ends above the middle of the screen, where the map's camera keeps the island, so the
// Mines stay in sight on a short screen too. The shortcuts that the room does not hold are scrolled to.
TEST_F(HubTest, TheShortcutsAtTheRightEdgeLeaveTheMapsTokensInSight) {
  const Handle<WorldMapShortcut> shortcuts = Scenes::Find<WorldMapShortcut>();
  ASSERT_TRUE(shortcuts);
  const List<Handle<Node>> entries = shortcuts->grid->GetNode()->Children();
  for (const Handle<Node>& entry : entries) entry->SetActive(true);
  shortcuts->UpdateScrollView();
  engine->StepFrames(2);
  Shot("hub-shortcuts-veteran");
  const auto seen = [&](const Handle<Node>& node) { return SeenPlace(*frontEnd, node); };
  for (const auto& [width, height] :
       {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    shortcuts->questScrollView->ResetPosition();
    engine->StepFrames(2);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const List<Rect> shown = entries.Select(seen).Where([](const Rect& one) { return !one.IsEmpty(); });
    ASSERT_GE(shown.Count(), 3) << "the shortcuts in sight at " << size;
    int pictures = 0;
    for (const Handle<GameContentToken>& token : Scenes::FindAll<GameContentToken>()) {
      for (const Handle<Sprite>& icon : token->contentIcons) {
        const Rect whole = seen(icon->GetNode());
        if (whole.IsEmpty()) continue;
        const Rect picture = whole.Grown(-whole.width * 0.1f, -whole.height * 0.1f);  // the art's clear margin
        ++pictures;
        for (const Rect& entry : shown)
          EXPECT_FALSE(entry.Overlaps(picture))
              << "a shortcut lies over " << token->GetNode()->Name() << " at " << size;
      }
    }
    EXPECT_GE(pictures, 10) << size;

    // Those beyond the room are scrolled into it.
    if (shown.Count() < entries.Count()) {
      EXPECT_TRUE(shortcuts->questScrollHelper->IsActiveInScene()) << "the pointer to more, at " << size;
      const Rect first = shown[0];
      for (int step = 0; step <= 10; ++step) {
        frontEnd->InjectPointer(first.Center() + Vec2{0, static_cast<float>(step) * 20}, true);
        engine->Step();
      }
      frontEnd->InjectPointer(first.Center() + Vec2{0, 200}, false);
      engine->StepFor(1);
      EXPECT_FALSE(seen(entries.Last()).IsEmpty()) << "the last shortcut, dragged in at " << size;
    }
  }
}
