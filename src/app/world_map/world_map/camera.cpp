/*
 * Flies the camera rig and switches the map between the wide overview and the close view of the
 * chapters. All MoveCamera overloads end in MoveRig, which cancels the running tweens and notes
 * the new view distance, and OnFrame refits that distance to the window between moves. ZoomIn and
 * ZoomOut first swap the drag settings, then fly to them, and give dragging back only when the
 * flight lands. The saved camera places use a zero vector for "none", which is why IsUnset guards
 * them.
 */
#include <memory>

#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/user_character.h"
#include "app/world_map/world_map.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/motion/tweener_helpers.h"
#include "ui/framework/parts/screen_fit.h"

namespace {

constexpr Ease kFlight = Ease::OutQuart;
constexpr float kNpcFlightSeconds = 1;
constexpr float kShrinkSeconds = 0.3f;
constexpr float kGrowSeconds = 0.2f;
constexpr float kGrowDelay = 0.06f;
// Above the limit of IsUnset as well: three axes of 0.00001 give a squared length of 3e-10 against
// 1e-10, so ShowNpcs still finds a shrunk NPC and can grow it back.
constexpr float kShrunkNpcScale = 0.00001f;  // not zero, which marks an NPC that the zoom leaves alone

// Compares the squared length, so anything nearer to zero than 0.00001 counts as unset. It serves
// for places and for scales.
bool IsUnset(Vec3 place) { return Dot(place, place) < 1e-10f; }

// Only the overview's tokens can be read and tapped.
void DressForOverview(GameContentToken& token, bool overview) {
  if (!token.zoomScaler) {
    // A token without a scaler keeps its size.
  } else if (overview) {
    token.zoomScaler->ChangeScale(WorldMap::MOD_TOKEN_SCALE, kGrowSeconds, kGrowDelay, Ease::OutSine);
  } else {
    token.zoomScaler->ChangeScale(1, kShrinkSeconds, 0, Ease::OutSine);
  }
  // The search includes inactive nodes, so a button that is hidden at the moment is still switched
  // along with its token.
  if (const Handle<Button> button = token.GetInChildren<Button>(Search::WithInactive)) button->SetEnabled(overview);
  if (token.title) token.title->SetActive(overview);
  // A locked token keeps its effect off in the overview too.
  if (token.tokenEff) token.tokenEff->SetActive(overview && !token.IsLocked());
}

}  // namespace

Ref<DraggableTarget::Settings> WorldMap::CameraSetting() const {
  // The settings are made on first demand, so a camera move may ask for them before the draggable
  // has been used.
  if (!cameraDraggableTarget->currentSetting) cameraDraggableTarget->InitSetting();
  return cameraDraggableTarget->currentSetting;
}

// Starts three tweens after cancelling the old ones; `onFinish` hangs on the rotation alone.
// `dist` is kept unscaled and the height scale is applied on top: with 500 and a scale of 1.2 the
// camera ends at z = -600, and a later resize can be worked out from the 500 again.
void WorldMap::MoveRig(float offsetY, Vec3 rotation, float dist, float time, Callback onFinish) {
  StopCamera();
  viewDistance = dist;
  Tween::Move(camDist, {0, 0, -dist * AdjustCameraZ::GetHeightScale(true)}, time).Eased(kFlight);
  Tween::MoveY(camOffset, offsetY, time).Eased(kFlight);
  Tween::Rotate(camAngle, rotation, time).Eased(kFlight).OnComplete(std::move(onFinish));
}

// Only the pitch turns; a flight sets the whole rotation.
void WorldMap::MoveCamera(float offsetY, float angle, float dist, float time, Callback onFinish) {
  const Vec3 turn = camAngle->LocalEuler();
  MoveRig(offsetY, {angle, turn.y, turn.z}, dist, time, std::move(onFinish));
}

void WorldMap::MoveCamera(Vec3 lookAt, float offsetY, float angle, float dist, float time, Callback onFinish) {
  // The last step of the flight may come after that of the turn, and `onFinish` wants the rig where it has landed.
  // A flight that a later one has taken over lands nowhere: the rig goes where the later one takes it. The zoom into
  // the close view and the flight to the chosen chapter start together when the chapter list opens.
  const auto flight = std::make_shared<Tween>();
  // MoveRig also cancels tweens on the holder, so the flight has to start after this call. The
  // callback is built before the flight exists and reaches it through the shared pointer.
  MoveRig(offsetY, {angle, 0, 0}, dist, time, [holder = camHolder, lookAt, flight, onFinish = std::move(onFinish)] {
    if (flight->IsRunning()) {
      flight->Cancel();
      holder->SetWorldPosition(lookAt);
    }
    if (onFinish) onFinish();
  });
  *flight = Tween::MoveWorld(camHolder, lookAt, time).Eased(kFlight);
}

void WorldMap::MoveCamera(Vec3 lookAt, const Ref<DraggableTarget::Settings>& setting, float time, Callback onFinish) {
  MoveCamera(lookAt, 0, setting->camAngle, setting->camDist, time, std::move(onFinish));
}

void WorldMap::MoveCamera(const Handle<WorldMapNPC>& npc, Callback onFinish) {
  // The present pitch is passed on unchanged, but the overload called here turns yaw and roll to
  // zero.
  MoveCamera(npc->GetNode()->WorldPosition(), camOffsetYForQuest + npc->addCamOffsetY, camAngle->LocalEuler().x,
             camDistForQuest, kNpcFlightSeconds, std::move(onFinish));
}

// The window can be resized.
void WorldMap::OnFrame() {
  // While a move runs, its tween owns the distance. Before initialisation `viewDistance` is still
  // 0, which would put the camera on the point it looks at.
  if (initialized && !Tween::IsAnyRunning(camDist)) {
    camDist->SetLocalZ(-viewDistance * AdjustCameraZ::GetHeightScale(true));
  }
}

void WorldMap::StopCamera() {
  // A flight runs as separate tweens on these four nodes; one left out here would go on pulling
  // against the next move.
  for (const Handle<Node>& part : {camHolder, camDist, camOffset, camAngle}) Tween::CancelAll(part);
}

// Looks at the holder only, so a move that changes just offset, pitch and distance does not count.
bool WorldMap::IsCameraMoving() const { return Tween::IsAnyRunning(camHolder); }

void WorldMap::RememberCameraPlace() {
  // The first place wins until a return has landed and cleared it. If one flight cuts off another,
  // the way back still leads to where the first began, not to a point in mid-air.
  if (!IsUnset(backupCamPos)) return;
  backupCamPos = camHolder->WorldPosition();
  backupCamZoomedIn = zoomIn;
}

// Limits x and y, leaving z alone. The bounds are relative to the holder's parent and grow with
// the holder's scale: with the parent at x = 10, scale 2 and limits of -3 and 3, x may run from 4
// to 16, so 20 becomes 16.
Vec3 WorldMap::GetInboundCamPos(Vec3 position) const {
  const Vec3 scale = camHolder->WorldScale();
  const Vec3 origin = camHolder->Parent()->WorldPosition();
  const Ref<DraggableTarget::Settings> bounds = CameraSetting();
  position.x = std::min(std::max(position.x, origin.x + scale.x * bounds->left), origin.x + scale.x * bounds->right);
  position.y = std::max(std::min(position.y, origin.y + scale.y * bounds->Top()), origin.y + scale.y * bounds->bottom);
  return position;
}

void WorldMap::ZoomIn(Vec3 camPos) {
  if (std::exchange(zoomIn, true)) return;
  // A zoom out that has not landed leaves its target here, so zooming in again halfway keeps the
  // true overview place.
  if (IsUnset(zoomOutCamPos)) zoomOutCamPos = camHolder->WorldPosition();
  cameraDraggableTarget->StopSpring();
  // Has to come before the flight, since CameraSetting returns whichever setting is current.
  cameraDraggableTarget->ChangeSetting(DraggableTarget::ESettingType::ZoomIn);
  cameraDraggableTarget->SetEnabled(false);
  MoveCamera(IsUnset(camPos) ? camHolder->WorldPosition() : camPos, CameraSetting(), ZOOM_IN_TIME,
             BindWeak([this] { PinCamera(); }));
  for (const Handle<Node>& part : {outpostRoot, roadRoot, userCharacter->GetNode()}) part->SetActive(true);
  ShowParticles(true);
  for (const Handle<GameContentToken>& token : modTokens) DressForOverview(*token, false);
  ShowNpcs(false);
  TintTerrain(zoomInMeshColor, ZOOM_IN_TIME, [root = npcRoot] { root->SetActive(false); });
}

// Reads where the draggable stands now, so it must run after landing. Equal limits on opposite
// sides leave a range of no width, written for both aspect pairs alike.
void WorldMap::PinCamera() {
  const Vec3 place = cameraDraggableTarget->GetNode()->LocalPosition();
  DraggableTarget::Settings& bounds = *cameraDraggableTarget->zoomInSetting;
  bounds.top = bounds.bottom = place.y;
  bounds.left_4x3 = bounds.right_4x3 = bounds.left_16x9 = bounds.right_16x9 = place.x;
  bounds.Init();
  cameraDraggableTarget->SetEnabled(true);
}

void WorldMap::ZoomOut() {
  if (!std::exchange(zoomIn, false)) return;
  cameraDraggableTarget->StopSpring();
  cameraDraggableTarget->ChangeSetting(DraggableTarget::ESettingType::Default);
  cameraDraggableTarget->SetEnabled(false);
  // The default setting is already current, so the place is held within the overview's bounds. It
  // is forgotten only on landing, for the sake of a zoom in that interrupts.
  MoveCamera(GetInboundCamPos(zoomOutCamPos), CameraSetting(), ZOOM_OUT_TIME, BindWeak([this] {
               cameraDraggableTarget->SetEnabled(true);
               zoomOutCamPos = {};
             }));
  for (const Handle<Node>& part : {outpostRoot, roadRoot, userCharacter->GetNode()}) part->SetActive(false);
  ShowParticles(false);
  for (const Handle<GameContentToken>& token : modTokens) DressForOverview(*token, true);
  ShowNpcs(true);
  // The steps of a zoom-in tint switch this root off; the TintTerrain call below cancels one that
  // is still running, so the root stays on.
  npcRoot->SetActive(true);
  TintTerrain(zoomOutMeshColor, ZOOM_OUT_TIME);
}

void WorldMap::ShowNpcs(bool shown) {
  for (const Handle<WorldMapNPC>& npc : dicNpcs.Values()) {
    // NPCs that are off, or whose scale is zero, are passed over in both directions, so a zoom
    // does not bring them out.
    if (!npc->IsActive() || IsUnset(npc->GetNode()->LocalScale())) continue;
    Tween::CancelAll(npc);
    if (shown) {
      Tween::Scale(npc, 1, kGrowSeconds).Eased(Ease::OutSine).Delay(kGrowDelay);
      npc->ShowUI();
    } else {
      Tween::Scale(npc, kShrunkNpcScale, kShrinkSeconds).Eased(Ease::OutSine);
      npc->HideUI();
    }
  }
}

void WorldMap::TintTerrain(Color color, float time, Callback onStep) {
  if (!mesh) return;
  Tween::CancelAll(mesh);
  // Starts from the colour now on the terrain, so a tint that interrupts another goes on without a
  // jump. Without a terrain nothing runs, `onStep` included.
  const Color from = mesh->OwnMaterial().GetColor("_Color");
  Tween::Number(mesh, 0, 1, time, [terrain = mesh, from, color, onStep = std::move(onStep)](float share) {
    terrain->OwnMaterial().SetColor("_Color", Lerp(from, color, share));
    if (onStep) onStep();
  });
}

// Sets a state and keeps no count: after two calls with false, a single call with true gives
// dragging, camera input and the layer back.
void WorldMap::SetInputEnabled(bool enabled) {
  cameraDraggableTarget->SetEnabled(enabled);
  cam->receivesInput = enabled;
  enabled ? AddLayerToWorldMapCam("WorldMapInteractable") : RemoveLayerFromWorldMapCam("WorldMapInteractable");
}

void WorldMap::RemoveLayerFromWorldMapCam(const std::string& layerName) {
  cam->layerMask &= ~Layers::Mask({layerName});
}

void WorldMap::AddLayerToWorldMapCam(const std::string& layerName) { cam->layerMask |= Layers::Mask({layerName}); }
