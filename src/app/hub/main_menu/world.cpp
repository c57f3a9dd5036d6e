/*
 * Settles what the hub's cameras, blur, map and table show while screens lie over one another.
 * StackingRequest applies a screen's wish at once and keeps it in a list for its kind;
 * ReleaseRequests drops the screen's entries and brings back the last one that remains. The base
 * requests give those lists something to return to. Camera moves hang the camera under a holder
 * node and tween it into place there.
 */
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/main_menu.h"
#include "app/world_map/world_map.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "ui/framework/parts/blur_control.h"

namespace {

// Where the node looks at the map or the table.
std::optional<Vec3> PointInView(const Handle<Node>& viewer) {
  const Ray ray{viewer->WorldPosition(), viewer->Forward()};
  const std::optional<RayHit> hit = Physics::CastRay(ray, 1000, Layers::Mask({"MainCardTable", "WorldMap"}));
  return hit ? std::optional(hit->point) : std::nullopt;
}

// Drops a screen's entries. Gives the request that now holds, or nothing when the screen had none.
template <class Request>
Ref<Request> Withdraw(List<std::pair<Handle<IPopup>, Ref<Request>>>& requests, const Handle<IPopup>& screen) {
  // The last entry left wins even if the dropped one lay beneath it: of A, B and C, dropping B
  // gives C, which is already in force.
  const int dropped = requests.RemoveAll([&](const auto& entry) { return entry.first == screen; });
  return dropped > 0 && !requests.Empty() ? requests.Last().second : nullptr;
}

}  // namespace

// These are the state to fall back on, since a list left empty by a release changes nothing.
void MainMenu::RequestBaseWorld() {
  Request(New<HighlightCameraRequest>(false));
  Request(New<CameraBlurRequest>(false));
  Request(New<RequestData>(EStackingRequest::ShowWorldMap, true));
  Request(New<RequestData>(EStackingRequest::ShowMainTable, true));
  Request(New<CameraRequest>(CamPos::Default, 0.5f, true));
}

void MainMenu::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  // A closed screen will not close again, so what it asks for is applied but would never be withdrawn if kept.
  const Ref<ScenePopupController> screen = popup.As<ScenePopupController>();
  // The list passed in decides the type that the request is cast to. A sender that is no
  // ScenePopupController counts as open, so its request is kept.
  const auto keep = [&]<class Request>(RequestList<Request>& requests) {
    if (!screen || !screen->sceneClosed) requests.Add({popup, req.Cast<Request>()});
  };
  switch (req->req) {
    case EStackingRequest::CameraPosition: MoveCam(req.Cast<CameraRequest>(), Ease::OutQuad); return keep(camReqs);
    case EStackingRequest::CameraBlur: WorldCamBlur(req.Cast<CameraBlurRequest>()); return keep(worldCamBlurReqs);
    // Accepted without effect; in the default branch it would throw.
    case EStackingRequest::BGM: return;
    case EStackingRequest::HighlightCamera:
      HighlightCamera(req.Cast<HighlightCameraRequest>());
      return keep(highlightCamReqs);
    case EStackingRequest::ShowWorldMap:
    // Both kinds share one list, so a release has to tell them apart by their req.
    case EStackingRequest::ShowMainTable: HandleShowRequest(req); return keep(showReqs);
    default: throw ArgumentError("req is out of range for the hub: " + EnumName(req->req));
  }
}

void MainMenu::ReleaseRequests(const Handle<IPopup>& screen) {
  if (const auto req = Withdraw(camReqs, screen)) MoveCam(req, Ease::OutQuad);
  if (const auto req = Withdraw(highlightCamReqs, screen)) {
    // Takes back the state recorded when that request was applied. If one screen left the mask at
    // 0b011 and the next made it 0b111, closing the second restores 0b011.
    highlightCam->layerMask = req->savedMask;
    highlightCam->depth = FloorToInt(req->savedDepth);
  }
  if (const auto req = Withdraw(worldCamBlurReqs, screen)) WorldCamBlur(req);

  // Copied before Withdraw removes them, because the loop below needs to know which kinds this
  // screen had asked for.
  const auto own = showReqs.Where([&](const auto& entry) { return entry.first == screen; });
  Withdraw(showReqs, screen);
  for (const auto& dropped : own) {
    // The map and the table each look for their own latest entry; the last of the whole list might
    // concern the other one.
    const auto below = showReqs.FindLast([&](const auto& entry) { return entry.second->req == dropped.second->req; });
    if (below.second) HandleShowRequest(below.second);
  }
}

void MainMenu::MoveCam(const Ref<CameraRequest>& req, Ease tweenType) {
  const Handle<Node> holder = camHolderPos[static_cast<int>(req->CamPos)];
  const Handle<Node> camera = worldCam->GetNode();
  // Already bound for this holder: a tween still under way is left to finish.
  if (camera->Parent() == holder) return;

  Tween::CancelAll(camera);
  camera->SetParent(holder);
  Tween::Move(camera, {0, 0, 0}, req->time).Eased(tweenType);
  // Both ends must see the map or the table, as TurnCamSmoothly reads the camera's point without a
  // check.
  if (req->smoothRot && PointInView(camera) && PointInView(holder)) {
    TurnCamSmoothly(holder, req->time, tweenType);
  } else {
    Tween::Rotate(camera, {0, 0, 0}, req->time).Eased(tweenType);
  }
}

// Keeps the camera's eye on a point that slides from what it sees now to what the holder sees.
void MainMenu::TurnCamSmoothly(const Handle<Node>& holder, float time, Ease tweenType) {
  const Handle<Node> camera = worldCam->GetNode();
  const auto turn = [camera, holder, from = *PointInView(camera), fromUp = camera->Up(), toUp = holder->Up()](float t) {
    t = Clamp01(t);
    // The holder's point is measured again at each step, while the start stays fixed. At t = 0.25
    // the camera looks a quarter of the way along; if the holder sees nothing, it takes the
    // holder's rotation at once.
    const std::optional<Vec3> to = PointInView(holder);
    if (!to) return camera->SetLocalEuler({0, 0, 0});
    camera->LookAt(from + (*to - from) * t, fromUp + (toUp - fromUp) * t);
  };
  Tween::Number(camera, 0, 1, time, turn).Eased(tweenType);
}

void MainMenu::WorldCamBlur(const Ref<CameraBlurRequest>& req) {
  worldCamBlur->SetIsOn(req->on, req->on ? req->brightness : 1);
}

void MainMenu::HighlightCamera(const Ref<HighlightCameraRequest>& req) {
  const uint32_t bit = Layers::Bit(Layers::Find(req->layer));
  highlightCam->layerMask = req->on ? highlightCam->layerMask | bit : highlightCam->layerMask & ~bit;
  if (req->depth != HighlightCameraRequest::kSameDepth) highlightCam->depth = FloorToInt(req->depth);
  // Saved after the change, in the same object that StackingRequest then keeps, so that
  // ReleaseRequests can return to this state.
  req->savedMask = highlightCam->layerMask;
  req->savedDepth = static_cast<float>(highlightCam->depth);
}

void MainMenu::HandleShowRequest(const Ref<RequestData>& req) {
  if (req->req == EStackingRequest::ShowWorldMap) WorldMap::Instance->SetActive(req->on);
  if (req->req == EStackingRequest::ShowMainTable) MainCardTable::Instance->SetActive(req->on);
}

void MainMenu::OnHomeBtn() {
  if (IsHomeOpen()) return;
  myHome->Open(this);
  PlayLobbyBGM();
  moving = false;
}

void MainMenu::OnWorldMapDrag(Vec3) {}

void MainMenu::OnMapBtn() { Send(EPopupMsg::GoToWorldMap); }

void MainMenu::UpdateHomeBtnIcon(bool forward) {
  for (const Handle<Tweener>& tweener : homeBtnIcon->GetAllInChildren<Tweener>()) tweener->Play(forward);
}
