#include "app/tutorial/tutorial_system.h"

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "data/master/master_equipment.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_rows.h"

#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "battle/view/widgets/leader_card_viewer.h"
#include "battle/view/widgets/monster_viewer.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"
#include "platform/scene/scene.h"
#include "platform/widgets/panel.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

// A menu card and its figure stand above the overlay and below the lifted panels; the deck's card backs above all that
// a step lifts, below the runner's words.
constexpr int kMenuCardOrder = 10000;
constexpr int kCardBackLift = 40000;

// Where a figure's parts were sorted.
struct FigureSort {
  Handle<SpriteAnimation> figure;
  std::string sortingLayer;
  int sortingOrder = 0;

  static FigureSort Of(const Handle<SpriteAnimation>& figure) {
    if (!figure) return {};
    std::string layer = figure->sortingLayerName;
    if (layer.empty() && !figure->parts.Empty() && figure->parts[0]) layer = figure->parts[0]->sortingLayer;
    return {figure, layer.empty() ? "Default" : layer, figure->minSortOrder};
  }
  void Restore() const {
    if (figure) figure->SetSort(sortingOrder, sortingLayer);
  }
};

// Stands at the same offset from a node however that moves.
class StandsBeside : public Component {
 public:
  Handle<Node> target;
  Vec3 offset;

 private:
  void OnLateFrame() override {
    if (target && target->IsActiveInScene()) GetNode()->SetWorldPosition(target->WorldPosition() + offset);
  }
};

}  // namespace

int TutorialSystem::PanelHelper::DepthByLayer(std::string_view sortingLayer) {
  if (sortingLayer == "Card") return 3000;
  if (sortingLayer == "Effect") return 6000;
  if (sortingLayer == "Top") return 9000;
  return 0;
}

TutorialSystem::PanelHelper::PanelHelper(const Handle<Panel>& panel, int layer)
    : target(panel),
      oriSortingLayerName(panel->sortingLayer),
      oriSortingOrder(panel->sortingOrder),
      oriDepth(panel->depth),
      oriLayer(panel->GetNode()->Layer()) {
  const int offset = DepthByLayer(oriSortingLayerName);
  panel->sortingLayer = "Top";
  panel->sortingOrder = oriSortingOrder + offset + kLift;
  panel->depth = oriDepth + offset + kLift;
  if (layer >= 0) panel->GetNode()->SetLayerWithChildren(layer);
}

void TutorialSystem::PanelHelper::Release() const {
  if (!target) return;
  target->sortingLayer = oriSortingLayerName;
  target->sortingOrder = oriSortingOrder;
  target->depth = oriDepth;
  target->GetNode()->SetLayerWithChildren(oriLayer);
}

// A battle slot lifts the front of the card that stands on it and of the copy that follows the finger, with their
// figures just above their fronts; the copy is drawn by the runner's camera while it is lifted. A figure goes back to
// the sorting that its card's front had.
struct TutorialSystem::CardPlaceHelper : Object {
  std::optional<PanelHelper> realCard;
  std::optional<PanelHelper> cursorCard;
  Handle<SpriteAnimation> realFigure;
  Handle<SpriteAnimation> cursorFigure;
  Handle<Node> cursorNode;
  // Each card's front-side panel's sorting, which its character animation takes back.
  std::string oriSortingLayerName_real;
  std::string oriSortingLayerName_cursor;
  int oriSortingOrder_real = 0;
  int oriSortingOrder_cursor = 0;
  int oriLayer_cursor = 0;

  CardPlaceHelper(const CardPlace& place, int runnerLayer) {
    if (!place.realCard) return;
    const int ui = Layers::Find("UI");
    const auto lift = [&](const Handle<CardViewer>& card, std::optional<PanelHelper>& panel,
                          Handle<SpriteAnimation>& figure, std::string& oriSortingLayerName, int& oriSortingOrder) {
      if (!card || !card->frontSidePanel) return;
      oriSortingLayerName = card->frontSidePanel->sortingLayer;
      oriSortingOrder = card->frontSidePanel->sortingOrder;
      panel.emplace(card->frontSidePanel, ui);
      figure = card->charAni;
      if (figure) figure->SetSort(PanelHelper::DepthByLayer(oriSortingLayerName) + 11001, "Top");
    };
    lift(place.realCard, realCard, realFigure, oriSortingLayerName_real, oriSortingOrder_real);
    lift(place.cursorCard, cursorCard, cursorFigure, oriSortingLayerName_cursor, oriSortingOrder_cursor);
    if (place.cursorCard) {
      cursorNode = place.cursorCard->GetNode();
      oriLayer_cursor = cursorNode->Layer();
      if (runnerLayer >= 0) cursorNode->SetLayer(runnerLayer);
    }
  }

  void Release() {
    const auto release = [](std::optional<PanelHelper>& panel, const Handle<SpriteAnimation>& figure,
                            const std::string& oriSortingLayerName, int oriSortingOrder) {
      if (!panel) return;
      panel->Release();
      if (figure) figure->SetSort(oriSortingOrder, oriSortingLayerName);
      panel.reset();
    };
    release(realCard, realFigure, oriSortingLayerName_real, oriSortingOrder_real);
    release(cursorCard, cursorFigure, oriSortingLayerName_cursor, oriSortingOrder_cursor);
    if (cursorNode) cursorNode->SetLayer(oriLayer_cursor);
    cursorNode = {};
  }
};

// A card back of the deck pile: a sprite, lifted above everything else that a step lifts.
struct TutorialSystem::CardBackHelper : Object {
  Handle<SpriteRenderer> cardBack;
  std::string oriSortingLayerName;
  int oriSortingOrder = 0;
  int oriPanelLayer = 0;

  CardBackHelper(const Handle<SpriteRenderer>& sprite, int runnerLayer)
      : cardBack(sprite),
        oriSortingLayerName(sprite->sortingLayer),
        oriSortingOrder(sprite->sortingOrder),
        oriPanelLayer(sprite->GetNode()->Layer()) {
    sprite->sortingLayer = "Top";
    sprite->sortingOrder = oriSortingOrder + kCardBackLift;
    if (runnerLayer >= 0) sprite->GetNode()->SetLayerWithChildren(runnerLayer);
  }

  void Release() const {
    if (!cardBack) return;
    cardBack->sortingLayer = oriSortingLayerName;
    cardBack->sortingOrder = oriSortingOrder;
    cardBack->GetNode()->SetLayerWithChildren(oriPanelLayer);
  }
};

// A card of a card screen is lifted through its own view, which keeps its figure on its panel; without a panel the
// figure alone is lifted.
struct TutorialSystem::MenuCardViewerHelper : Object {
  Handle<MenuCardViewer> cardViewer;
  std::string oriSortingLayerName;
  int oriSortingOrder = 0;
  int oriLayer = 0;
  bool byPanel = false;
  bool byFigure = false;

  MenuCardViewerHelper(const Handle<MenuCardViewer>& viewer, int runnerLayer) : cardViewer(viewer) {
    if (const Handle<Panel>& panel = viewer->panel) {
      byPanel = true;
      oriSortingLayerName = panel->sortingLayer;
      oriSortingOrder = panel->sortingOrder;
      oriLayer = panel->GetNode()->Layer();
      viewer->SetSort("Top", kMenuCardOrder);
      if (runnerLayer >= 0) panel->GetNode()->SetLayerWithChildren(runnerLayer);
    } else if (const Handle<SpriteAnimation>& figure = viewer->charAni) {
      byFigure = true;
      const FigureSort was = FigureSort::Of(figure);
      oriSortingLayerName = was.sortingLayer;
      oriSortingOrder = was.sortingOrder;
      oriLayer = figure->GetNode()->Layer();
      figure->SetSort(kMenuCardOrder, "Top");
      if (runnerLayer >= 0) figure->GetNode()->SetLayerWithChildren(runnerLayer);
    }
  }

  Handle<MenuCardViewer> GetCardViewer() const { return cardViewer; }

  void Release() const {
    if (!cardViewer) return;
    if (byPanel && cardViewer->panel) {
      cardViewer->SetSort(oriSortingLayerName, oriSortingOrder);
      cardViewer->panel->GetNode()->SetLayerWithChildren(oriLayer);
    } else if (byFigure && cardViewer->charAni) {
      cardViewer->charAni->SetSort(oriSortingOrder, oriSortingLayerName);
      cardViewer->charAni->GetNode()->SetLayerWithChildren(oriLayer);
    }
  }
};

// A lifted object is carried by a holder under the runner's highlight root, drawn above the overlay and the blocker,
// and goes back to where it stood, in the same place among its siblings, when its step ends.
struct TutorialSystem::HighlightHelper : Object {
  Handle<Node> target;
  Handle<Node> oriParent;
  int oriSiblingIndex = 0;
  Vec3 oriLocalPosition;
  Vec3 oriLocalEulerAngle;  // degrees
  Handle<Node> holder;
  Ref<MenuCardViewerHelper> menuCardViewerHelper;
  List<Ref<CardPlaceHelper>> cardPlaceHelpers;
  List<Ref<CardBackHelper>> cardBackHelpers;
  std::vector<PanelHelper> panelHelpers;
  // A lifted widget stays where it stood: its anchors would tie it to the whole screen above the overlay.
  Handle<Widget> widget;
  Anchors oriAnchors;
  Widget::SetSides oriSides;  // a label sized by its text follows its text again once it is put back
  // Keeps the lifted widget's room among its siblings, so that a row or column that lays them out leaves the others
  // where they stood, clear of the lifted one.
  Handle<Node> room;
  Handle<UIListItemDragRune> dragRune;  // a rune of the bag lights up while it is lifted

  void Release() {
    if (widget) {
      widget->anchors = oriAnchors;
      widget->RestoreSides(oriSides);
    }
    if (room) {
      room->SetActive(false);
      Destroy(room);
    }
    if (target) {
      target->SetParent(oriParent, Keep::LocalPose);
      target->SetSiblingIndex(oriSiblingIndex);
      target->SetLocalPosition(oriLocalPosition);
      target->SetLocalEuler(oriLocalEulerAngle);
    }
    const bool active = target && target->IsActive();
    if (menuCardViewerHelper) {
      menuCardViewerHelper->Release();
      // The figure stays out of the card while the widgets take their places again, so that it is not made anew.
      const Handle<MenuCardViewer> card = menuCardViewerHelper->GetCardViewer();
      const Handle<Node> figure = card && card->charAni ? card->charAni->GetNode() : Handle<Node>();
      const Handle<Node> figureParent = figure ? figure->Parent() : Handle<Node>();
      const int figureIndex = figure ? figure->SiblingIndex() : 0;
      if (active && figure) figure->SetParent(Handle<Node>(), Keep::WorldPose);
      if (active) {
        target->SetActive(false);
        target->SetActive(true);
      }
      if (active && figure) {
        figure->SetParent(figureParent, Keep::WorldPose);
        figure->SetSiblingIndex(figureIndex);
      }
      menuCardViewerHelper = nullptr;
    } else if (active) {  // the widgets take their places under their own panel again
      target->SetActive(false);
      target->SetActive(true);
    }
    for (const PanelHelper& panel : panelHelpers) panel.Release();
    panelHelpers.clear();
    for (const Ref<CardPlaceHelper>& place : cardPlaceHelpers) place->Release();
    cardPlaceHelpers.Clear();
    for (const Ref<CardBackHelper>& back : cardBackHelpers) back->Release();
    cardBackHelpers.Clear();
    if (dragRune) dragRune->SetHighlight(false);
    if (holder) Destroy(holder);
  }
};

// What a block switched off, and only that, is switched on again.
struct TutorialSystem::BlockHelper : Object {
  List<std::pair<Handle<Widget>, std::optional<bool>>> widgets;  // each with the touch setting it had
  List<Handle<Collider>> colliders;

  void Release() {
    for (const auto& [widget, touchable] : widgets) {
      if (widget) widget->touchable = touchable;
    }
    for (const Handle<Collider>& collider : colliders) {
      if (collider) collider->SetEnabled(true);
    }
    widgets.Clear();
    colliders.Clear();
  }
};

void TutorialSystem::KeepBeside(const Handle<Node>& follower, const Handle<Node>& target) {
  const Handle<StandsBeside> beside = follower->GetOrAdd<StandsBeside>();
  beside->target = target;
  if (target) beside->offset = follower->WorldPosition() - target->WorldPosition();
}

Handle<Node> TutorialSystem::MakeHolder() {
  const Handle<Node> holder = Instantiate(holderPrefab->GetNode(), highlightRoot->GetNode());
  holder->SetName(holderPrefab->GetNode()->Name());
  holder->SetActive(true);
  return holder;
}

void TutorialSystem::SetHighlight(const std::string& path) {
  const List<Handle<Node>> found = FindObject(path);
  if (found.Empty()) return Log::Error("Can not found Object ({0})", path);
  for (const Handle<Node>& target : found) {
    const auto lift = New<HighlightHelper>();
    lift->target = target;
    lift->oriParent = target->Parent();
    lift->oriSiblingIndex = target->SiblingIndex();
    lift->oriLocalPosition = target->LocalPosition();
    lift->oriLocalEulerAngle = target->LocalEuler();
    lift->holder = MakeHolder();
    lift->holder->SetWorldPosition(target->WorldPosition());
    if (Widget* widget = Widget::On(*target)) {
      lift->widget = widget->GetNode()->Get<Widget>();
      lift->oriAnchors = widget->anchors;
      lift->oriSides = widget->GetSetSides();
      const Vec2 size = widget->Size();
      if (lift->oriParent) {
        lift->room = Node::Create("LiftedRoom", lift->oriParent);
        const Handle<Widget> room = lift->room->Add<Widget>();
        room->SetSize(size);
        room->touchable = false;
        lift->room->SetLocalPosition(lift->oriLocalPosition);
        lift->room->SetSiblingIndex(lift->oriSiblingIndex);
        lift->room->SetActive(target->IsActive());
        KeepBeside(lift->holder, lift->room);  // where the widget would stand
      }
      widget->anchors = {};
      widget->SetSize(size);  // what its anchors made it
    }
    target->SetParent(lift->holder, Keep::WorldPose);
    if (target->IsActive()) {
      target->SetActive(false);
      target->SetActive(true);
    }
    if (target->Name().starts_with("InvenRune")) {
      lift->dragRune = target->GetInChildren<UIListItemDragRune>(Search::WithInactive);
      if (lift->dragRune) lift->dragRune->SetHighlight(true);
    }
    const int runnerLayer = GetNode()->Layer();
    if (const Handle<CardPlace> place = target->GetInChildren<CardPlace>(Search::WithInactive)) {
      lift->cardPlaceHelpers.Add(New<CardPlaceHelper>(*place, runnerLayer));
    } else if (target->Get<DeckArea>()) {
      for (const Handle<SpriteRenderer>& back : target->GetAllInChildren<SpriteRenderer>()) {
        lift->cardBackHelpers.Add(New<CardBackHelper>(back, runnerLayer));
      }
    } else if (target->Name().starts_with("CardMenuCard") || target->Name().starts_with("ThreeCardPicker_Card")) {
      if (const Handle<MenuCardViewer> menuCard = target->Get<MenuCardViewer>())
        lift->menuCardViewerHelper = New<MenuCardViewerHelper>(menuCard, runnerLayer);
    } else {
      const int ui = Layers::Find("UI");
      for (const Handle<Panel>& panel : target->GetAllInChildren<Panel>(Search::WithInactive)) {
        // A panel drawn as a part of the one around it, as a banner's mask is, stays a part of it under the cover, in
        // its place among the lifted widgets: lifted on its own, it would come over the titles drawn after it.
        if (panel->IsPartOfOuter()) continue;
        lift->panelHelpers.emplace_back(panel, ui);
      }
    }
    highlightObjs.Add(lift);
  }
}

void TutorialSystem::SetBlock(const std::string& path) {
  const List<Handle<Node>> found = FindObject(path);
  if (found.Empty()) return Log::Error("Can not found Object ({0})", path);
  for (const Handle<Node>& target : found) {
    const auto block = New<BlockHelper>();
    for (const Handle<Widget>& widget : target->GetAllInChildren<Widget>()) {
      if (widget->touchable == false) continue;
      block->widgets.Add({widget, widget->touchable});
      widget->touchable = false;
    }
    for (const Handle<Collider>& collider : target->GetAllInChildren<Collider>()) {
      if (!collider->IsEnabled()) continue;
      collider->SetEnabled(false);
      block->colliders.Add(collider);
    }
    blockObjs.Add(block);
  }
}

void TutorialSystem::ReleaseHighlights() {
  for (const Ref<HighlightHelper>& lift : highlightObjs) lift->Release();
  highlightObjs.Clear();
}

void TutorialSystem::ReleaseBlock() {
  for (const Ref<BlockHelper>& block : blockObjs) block->Release();
  blockObjs.Clear();
}

// The lifted objects that are shown, each with the parent it was taken from.
List<std::pair<Handle<Node>, Handle<Node>>> TutorialSystem::LiftedObjects() const {
  List<std::pair<Handle<Node>, Handle<Node>>> lifted;
  for (const Ref<HighlightHelper>& lift : highlightObjs) {
    if (lift->target && lift->target->IsActive()) lifted.Add({lift->target, lift->oriParent});
  }
  return lifted;
}
