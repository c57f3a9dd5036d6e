#include "app/road/top_screen_whole.h"

#include "app/hub/main_menu.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/scene/front_end.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "testing.h"
#include "ui/framework/scene_popup_controller.h"

void ExpectTheTopScreenWholeOver(FrontEnd& frontEnd, const std::string& where) {
  const Handle<MainMenu> hub = MainMenu::Instance;
  if (!hub || hub->GetPopups().Empty()) return;
  auto* top = dynamic_cast<ScenePopupController*>(hub->GetPopups().Last().Get());
  if (!top || !top->GetNode()->IsActiveInScene()) return;
  const Handle<Node> screen = top->GetNode();
  const Handle<Node> box = screen->FindDeep("dialog");
  const List<SeenWidget> drawn = frontEnd.VisibleWidgets();
  const auto under = [](const Handle<Node>& node, const Handle<Node>& part) {
    for (Handle<Node> at = node; at; at = at->Parent()) {
      if (at == part) return true;
    }
    return false;
  };
  const Vec2 size = frontEnd.Size();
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
  // The hub's frame stands around every screen, and the screen makes room for it: none of the frame's texts and icons
  // lies on one of the screen's, whichever is drawn over the other, and nothing of the frame drawn in front of the
  // screen covers one of them. The back button stands on a layer of its own over a screen that it closes.
  const List<Handle<Node>> frame{hub->emersiveMoveTop,    hub->emersiveMoveBottom, hub->sideButtons,
                                 hub->leftSlidePanelRoot, hub->backBtnFrameHolder, hub->backBtnLayerHolder};
  const auto partOf = [&](const Handle<Node>& node) {
    return frame.Find([&](const Handle<Node>& each) { return each && under(node, each); });
  };
  // An errand's toast slides over whatever is open, the diary's side menu that it comes from included.
  const auto toast = [](Handle<Node> at) {
    for (; at; at = at->Parent()) {
      if (at->Get<DiaryToast>()) return true;
    }
    return false;
  };
  const auto content = [&](const SeenWidget& seen) {
    const bool icon = seen.node->Get<BasicSprite>() && seen.place.width * seen.place.height < 0.02f * size.x * size.y;
    return (seen.node->Get<Label>() && !seen.text.empty()) || icon;
  };
  // A plate that nothing fades hides what is drawn behind it, as a screen's own backdrop hides the frame.
  const auto opaque = [&](const SeenWidget& seen) {
    const Handle<Plate> plate = seen.node->Get<Plate>();
    if (!plate || plate->fill.top.a < 0.95f || plate->fill.bottom.a < 0.95f) return false;
    for (Handle<Node> at = seen.node; at; at = at->Parent()) {
      for (const Handle<Component>& each : Fadable::Of(at)) {
        if (each.As<Fadable>()->GetAlpha() < 0.95f) return false;
      }
    }
    return true;
  };
  // What is left in sight of a part of the frame: a plate drawn over it, of this screen or of one under it, that
  // covers it across takes off what it covers; none may be left.
  const auto leftInSight = [&](int index) {
    Rect place = drawn[index].place;
    for (int i = index + 1; i < drawn.Count() && !place.IsEmpty(); ++i) {
      if (partOf(drawn[i].node) || !opaque(drawn[i])) continue;
      const Rect cover = drawn[i].place.Grown(2, 2);
      if (!cover.Overlaps(place)) continue;
      float left = place.Left(), right = place.Right(), bottom = place.Bottom(), top = place.Top();
      if (cover.Bottom() <= bottom && cover.Top() >= top) {
        if (cover.Left() <= left) left = std::max(left, cover.Right());
        if (cover.Right() >= right) right = std::min(right, cover.Left());
      }
      if (cover.Left() <= left && cover.Right() >= right) {
        if (cover.Bottom() <= bottom) bottom = std::max(bottom, cover.Top());
        if (cover.Top() >= top) top = std::min(top, cover.Bottom());
      }
      place = right > left && top > bottom ? Rect::FromEdges(left, bottom, right, top) : Rect{};
    }
    return place;
  };
  List<const SeenWidget*> contents;  // of the screen: its texts and its icons, not its backdrops
  for (int i = first; i < drawn.Count(); ++i) {
    if (under(drawn[i].node, screen) && content(drawn[i])) contents.Add(&drawn[i]);
  }
  for (int index = 0; index < drawn.Count(); ++index) {
    const SeenWidget& seen = drawn[index];
    const Handle<Node> part = partOf(seen.node);
    if (!part || toast(seen.node) || !content(seen)) continue;
    const Rect place = leftInSight(index);
    if (place.IsEmpty()) continue;
    const SeenWidget* own =
        contents.Find([&](const SeenWidget* each) { return each->place.Grown(2, 2).Overlaps(place); });
    if (!own) continue;
    ADD_FAILURE() << where << ": " << top->GetName() << "'s " << (own->text.empty() ? own->node->Name() : own->text)
                  << " and the hub's " << part->Name() << " (" << seen.node->Name() << ") lie on each other";
  }
  for (int i = first + 1; i < drawn.Count(); ++i) {
    const SeenWidget& seen = drawn[i];
    if (!seen.node->Get<Label>() && !seen.node->Get<BasicSprite>()) continue;
    if (!covered->Overlaps(seen.place) || under(seen.node, screen)) continue;
    const Handle<Node> part = partOf(seen.node);
    if (!part || toast(seen.node) || content(seen)) continue;
    if (contents.Any([&](const SeenWidget* own) { return own->place.Grown(-2, -2).Overlaps(seen.place); })) {
      ADD_FAILURE() << where << ": the hub's " << part->Name() << " (" << seen.node->Name() << ") covers a part of "
                    << top->GetName();
    }
  }
}
