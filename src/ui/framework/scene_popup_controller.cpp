#include "ui/framework/scene_popup_controller.h"

#include "base/scope_exit.h"
#include "core/services/crash_notes.h"
#include "core/services/node_util.h"
#include "core/services/sound_manager.h"
#include "platform/render/drawable.h"
#include "platform/scene/scene.h"
#include "platform/widgets/panel.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/skins/ui_skin.h"

namespace {

// The screens that something opened, oldest first. The hub is not among them.
List<Handle<ScenePopupController>> openScreens;

struct PanelOrder {
  int layer;
  int sort;
  int depth;

  auto operator<=>(const PanelOrder&) const = default;
};

PanelOrder OrderOf(const Panel& panel) {
  return {SortingLayerRank(panel.sortingLayer), panel.sortingOrder, panel.depth};
}

List<Handle<Panel>> Living(const List<Handle<Panel>>& panels) {
  return panels.Where([](const Handle<Panel>& panel) { return static_cast<bool>(panel); });
}

// The least and the greatest value; zeros without a panel.
std::pair<int, int> RangeOf(const List<Handle<Panel>>& panels, int Panel::* field) {
  const List<int> values = Living(panels).Select([field](const Handle<Panel>& panel) { return (*panel).*field; });
  if (values.Empty()) return {0, 0};
  const auto [least, greatest] = std::ranges::minmax(values.Items());
  return {least, greatest};
}

// The panels of an open screen as they are now, with those that its rows and figures have added since it loaded.
List<Handle<Panel>> CurrentPanels(ScenePopupController& screen) {
  const Handle<UIRoot> root = screen.GetInParents<UIRoot>();
  return (root ? root->GetNode() : screen.GetNode())->GetAllInChildren<Panel>(Search::WithInactive);
}

// The figures that stand on an open screen: they sort themselves among its panels, so they go where the panels go.
List<Handle<SpriteAnimation>> FiguresOn(ScenePopupController& screen) {
  const Handle<UIRoot> root = screen.GetInParents<UIRoot>();
  return (root ? root->GetNode() : screen.GetNode())->GetAllInChildren<SpriteAnimation>(Search::WithInactive);
}

// Moves to `layerName` the figures of the screen whose layer ranks below `rank`, as the screen's panels were moved.
void LiftFigures(ScenePopupController& screen, int rank, const std::string& layerName) {
  for (const Handle<SpriteAnimation>& figure : FiguresOn(screen)) {
    if (SortingLayerRank(figure->sortingLayerName) < rank) figure->SetSort(figure->minSortOrder, layerName);
  }
}

// A drawer pulled in front of the open screens, with the place in the drawing order that it is pushed back to. One
// placed over a screen stands over that screen alone: the screens opened after it come in front of it.
struct PulledDrawer {
  Handle<Panel> panel;
  std::string layer;
  int sort;
  int depth;
  Handle<ScenePopupController> over;
};
List<PulledDrawer> pulledDrawers;

// The front panel of the screens opened before `screen`, of all open screens without one, and of the drawers pulled in
// front of them.
Handle<Panel> FrontPanelBehind(const ScenePopupController* screen) {
  Handle<Panel> front;
  const auto consider = [&front](const Handle<Panel>& panel) {
    if (panel && panel->IsActiveInScene() && (!front || OrderOf(*front) < OrderOf(*panel))) front = panel;
  };
  List<Handle<ScenePopupController>> behind;
  for (const Handle<ScenePopupController>& other : openScreens) {
    if (other == screen) break;
    if (!other) continue;
    behind.Add(other);
    for (const Handle<Panel>& panel : CurrentPanels(*other)) consider(panel);
  }
  for (const PulledDrawer& drawer : pulledDrawers) {
    if (!drawer.over || behind.Contains(drawer.over)) consider(drawer.panel);
  }
  return front;
}

// Sets the drawer just in front of every panel of the screen, as the screen stands now.
void PlaceOver(const Handle<Panel>& drawer, ScenePopupController& screen) {
  Handle<Panel> front;
  for (const Handle<Panel>& panel : CurrentPanels(screen)) {
    if (panel && panel != drawer && panel->IsActiveInScene() && (!front || OrderOf(*front) < OrderOf(*panel))) {
      front = panel;
    }
  }
  if (!front) return;
  drawer->sortingLayer = front->sortingLayer;
  drawer->sortingOrder = front->sortingOrder;
  drawer->depth = front->depth + 1;
}

// The front drawer that sorts itself among the panels, such as a figure standing on a card, of the screens opened
// before `screen`: as its layer and order, above every panel of the two.
struct DrawerOrder {
  int layer;
  int sort;
  std::string layerName;
};

std::optional<DrawerOrder> FrontRendererBehind(const ScenePopupController* screen) {
  std::optional<DrawerOrder> front;
  for (const Handle<ScenePopupController>& other : openScreens) {
    if (other == screen) break;
    if (!other) continue;
    const Handle<UIRoot> root = other->GetInParents<UIRoot>();
    for (const Handle<Renderer>& drawer : (root ? root->GetNode() : other->GetNode())->GetAllInChildren<Renderer>()) {
      if (!drawer->IsActiveInScene()) continue;
      if (drawer->sortingOrder == 0 && drawer->sortingLayer == "Default") continue;  // drawn as a part of its panel
      const DrawerOrder order{SortingLayerRank(drawer->sortingLayer), drawer->sortingOrder, drawer->sortingLayer};
      if (!front || std::pair{front->layer, front->sort} < std::pair{order.layer, order.sort}) front = order;
    }
  }
  return front;
}

}  // namespace

void ScenePopupController::OnLoaded() {
  sceneName = GetNode()->GetScene() ? GetNode()->GetScene()->Name() : "";
  GatherPanels();
}

void ScenePopupController::GatherPanels() {
  const Handle<UIRoot> root = GetInParents<UIRoot>();
  panels = (root ? root->GetNode() : GetNode())->GetAllInChildren<Panel>(Search::WithInactive);
}

void ScenePopupController::Open(const PopupListener& listener) {
  father = listener;
  openScreens.RemoveAll([](const Handle<ScenePopupController>& screen) { return !screen; });
  if (father) openScreens.Add(this);
  SendToFather(EPopupMsg::Opened);
  if (openSound) SoundManager::Instance()->PlaySfx(openSound);

  if (panels.Empty() || Living(panels).Count() < panels.Count()) GatherPanels();
  std::tie(minSortOrder, maxSortOrder) = RangeOf(panels, &Panel::sortingOrder);
  std::tie(minDepth, maxDepth) = RangeOf(panels, &Panel::depth);
}

void ScenePopupController::Close() {
  const Ref<ScenePopupController> keepAlive = this;
  if (closeSound) SoundManager::Instance()->PlaySfx(closeSound);
  if (!IsDestroyed()) {
    openScreens.Remove(this);
    SetActive(false);
    if (const Ref<Scene> scene = GetNode()->GetScene()) Scenes::Unload(scene);
  }
  if (const Callback callback = CloseCallback) callback();
  sceneClosed = true;
  SendToFather(EPopupMsg::Closed);
}

std::string ScenePopupController::GetName() {
  if (sceneName.empty() && !IsDestroyed() && GetNode()->GetScene()) sceneName = GetNode()->GetScene()->Name();
  return sceneName;
}

void ScenePopupController::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg != lastMsg) {
    lastMsg = msg;
    CrashNotes::SetUserMetadata("LastPopupMsg", EnumName(msg));
  }
  if (msg == EPopupMsg::Closed) popups.Remove(sender);
  if (msg == EPopupMsg::Opened) popups.Add(sender);
  if ((msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && sender && CoveredBy(sender->GetName())) {
    if (msg == EPopupMsg::Opened) {
      SetActive(false);
    } else if (!sceneClosed) {
      SetActive(true);
      OnUncovered();
    }
  }
  if (msg > EPopupMsg::__DownStream__ && father) father->OnMessage(sender, msg, param);
}

bool ScenePopupController::IsFullScreen(const std::string& sceneName) {
  return sceneName == "Battle2" || sceneName == "CardBook" || sceneName == "RuneBook";
}

void ScenePopupController::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);  // a screen opened without a listener has nobody to ask
}

void ScenePopupController::SendToFather(EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(this, msg, param);
}

List<Handle<IPopup>>& ScenePopupController::GetPopups() {
  popups.RemoveAll([](const Handle<IPopup>& popup) { return !popup; });  // unloaded without a Close
  return popups;
}

Ref<IPopup> ScenePopupController::GetTop() { return GetPopups().Empty() ? Ref<IPopup>(this) : popups.Last().Lock(); }

// Copies of its own parts made since it gathered its panels, such as the pages and rows that a pop-up fills in once it
// is open: they were copied at the orders its panels had then. Raised in front of the screens behind it, it takes them
// along, and they move with its panels from then on. A copy that still borrows its order from the panel around it is a
// part of that one and needs no shift.
void ScenePopupController::TakeInCopies() {
  const Handle<UIRoot> root = GetInParents<UIRoot>();
  for (const Handle<Panel>& panel :
       (root ? root->GetNode() : GetNode())->GetAllInChildren<Panel>(Search::WithInactive)) {
    if (!panel->Borrows() && !panels.Contains(panel)) panels.Add(panel);
  }
}

void ScenePopupController::SetSort(int sortOrder) {
  const int delta = sortOrder - minSortOrder;
  for (const Handle<Panel>& panel : Living(panels)) panel->sortingOrder += delta;
  minSortOrder += delta;
  maxSortOrder += delta;
  sortRaise += delta;
  // A figure's parts sort themselves among the panels, while its outline and shadow at order 0 are drawn as a part of
  // their panel: left where they were, the parts would fall behind the screen they stand on, under their own outline.
  if (delta == 0) return;
  for (const Handle<SpriteAnimation>& figure : FiguresOn(*this)) figure->SetSort(figure->minSortOrder + delta);
}

int ScenePopupController::SortRaiseAt(const Node& node) {
  const Handle<ScenePopupController> screen = node.GetInParents<ScenePopupController>();
  return screen ? screen->sortRaise : 0;
}

void ScenePopupController::TakeIn(const Handle<Node>& made) {
  if (!made) return;
  for (const Handle<Panel>& panel : made->GetAllInChildren<Panel>(Search::WithInactive)) {
    if (panels.Contains(panel)) continue;
    panel->sortingOrder += sortRaise;
    panels.Add(panel);
  }
}

void ScenePopupController::SetDepth(int depth) {
  const int delta = depth - minDepth;
  for (const Handle<Panel>& panel : Living(panels)) panel->depth += delta;
  minDepth += delta;
  maxDepth += delta;
}

void ScenePopupController::SetSortingLayer(const std::string& layerName) {
  for (const Handle<Panel>& panel : Living(panels)) panel->sortingLayer = layerName;
}

void ScenePopupController::ApplySceneSortAndDepth(const std::string& layerName, int sortOrder, int depth, int layer) {
  if (!layerName.empty()) SetSortingLayer(layerName);
  if (sortOrder != kUnchanged) SetSort(sortOrder);
  if (depth != kUnchanged) SetDepth(depth);
  if (layer != kUnchanged) ClientUtil::SetLayerRecursive(this, layer, true);
}

void ScenePopupController::BringToFront() {
  TakeInCopies();
  const ScopeExit follow([this] { KeepDrawersOver(); });
  const Handle<Panel> front = FrontPanelBehind(this);
  const List<Handle<Panel>> own = Living(panels);
  if (own.Empty()) return;
  // The panels end at least on the front panel's layer: a figure on a lower one is behind them already, whatever its
  // order, and an order raised over it would be carried up to that layer, over what stands there.
  int endLayer = std::ranges::min(own.Select([](const Handle<Panel>& panel) { return OrderOf(*panel).layer; }).Items());
  if (front) endLayer = std::max(endLayer, OrderOf(*front).layer);
  RaiseOverDrawersBehind(endLayer);
  if (!front) return;

  const PanelOrder toBeat = OrderOf(*front);
  const auto isBehind = [&] { return own.Any([&](const Handle<Panel>& panel) { return OrderOf(*panel) <= toBeat; }); };
  // Each key is touched only while the ones before it leave the screen behind.
  for (const Handle<Panel>& panel : own) {
    if (OrderOf(*panel).layer < toBeat.layer) panel->sortingLayer = front->sortingLayer;
  }
  LiftFigures(*this, toBeat.layer, front->sortingLayer);
  if (isBehind() && minSortOrder < toBeat.sort) SetSort(toBeat.sort);
  if (isBehind()) SetDepth(toBeat.depth + 1);
  KeepDrawersOver();
}

// A drawer placed over this screen follows it when it is raised.
void ScenePopupController::KeepDrawersOver() {
  for (const PulledDrawer& pulled : pulledDrawers) {
    if (pulled.panel && pulled.over == this) PlaceOver(pulled.panel, *this);
  }
}

// A figure on a card of a screen behind stands above every panel of its layer and order, whatever their depth: this
// screen goes to the next order, so that a pop-up over a summon's cards hides their figures as it hides the cards.
void ScenePopupController::RaiseOverDrawersBehind(int endLayer) {
  TakeInCopies();
  const std::optional<DrawerOrder> drawer = FrontRendererBehind(this);
  if (!drawer || drawer->layer < endLayer) return;
  const int layer = drawer->layer;
  const int order = drawer->sort;
  const List<Handle<Panel>> own = Living(panels);
  const auto behind = [&](const Handle<Panel>& panel) {
    const int rank = SortingLayerRank(panel->sortingLayer);
    return rank < layer || (rank == layer && panel->sortingOrder <= order);
  };
  if (!own.Any(behind)) return;
  for (const Handle<Panel>& panel : own) {
    if (SortingLayerRank(panel->sortingLayer) < layer) panel->sortingLayer = drawer->layerName;
  }
  LiftFigures(*this, layer, drawer->layerName);
  if (own.Any(behind) && minSortOrder <= order) SetSort(order + 1);
}

void ScenePopupController::PullInFront(const Handle<Panel>& drawer) {
  pulledDrawers.RemoveAll([](const PulledDrawer& pulled) { return !pulled.panel; });
  if (!drawer || pulledDrawers.Any([&](const PulledDrawer& pulled) { return pulled.panel == drawer; })) return;
  const Handle<Panel> front = FrontPanelBehind(nullptr);
  if (!front || OrderOf(*front) < OrderOf(*drawer)) return;  // no screen stands over it
  pulledDrawers.Add({drawer, drawer->sortingLayer, drawer->sortingOrder, drawer->depth});
  drawer->sortingLayer = front->sortingLayer;
  drawer->sortingOrder = front->sortingOrder;
  drawer->depth = front->depth + 1;
}

void ScenePopupController::PullInFrontOf(const Handle<Panel>& drawer, const Handle<ScenePopupController>& screen) {
  pulledDrawers.RemoveAll([](const PulledDrawer& pulled) { return !pulled.panel; });
  if (!drawer || !screen) return;
  // Pulled before, it keeps the place that it is pushed back to.
  PulledDrawer entry{drawer, drawer->sortingLayer, drawer->sortingOrder, drawer->depth, screen};
  for (const PulledDrawer& pulled : pulledDrawers) {
    if (pulled.panel == drawer) entry = {drawer, pulled.layer, pulled.sort, pulled.depth, screen};
  }
  pulledDrawers.RemoveAll([&](const PulledDrawer& pulled) { return pulled.panel == drawer; });
  pulledDrawers.Add(entry);
  PlaceOver(drawer, *screen);
}

void ScenePopupController::PushBack(const Handle<Panel>& drawer) {
  for (const PulledDrawer& pulled : pulledDrawers) {
    if (pulled.panel != drawer || !drawer) continue;
    drawer->sortingLayer = pulled.layer;
    drawer->sortingOrder = pulled.sort;
    drawer->depth = pulled.depth;
  }
  pulledDrawers.RemoveAll([&](const PulledDrawer& pulled) { return !pulled.panel || pulled.panel == drawer; });
}

int ScenePopupController::GetMaxDepth() const { return RangeOf(panels, &Panel::depth).second; }

void ScenePopupController::ApplyUISkin(int skinID) {
  // Gathered once: what a skin adds to the scene is dressed by the item that adds it.
  if (skinItems.Empty()) skinItems = GetAllInChildren<UISkinBase>(Search::WithInactive);
  const SkinList skins = UISkinBase::GetSkinChangeData(skinID);
  for (const Handle<UISkinBase>& item : skinItems) {
    if (item) item->Apply(skins);
  }
}
