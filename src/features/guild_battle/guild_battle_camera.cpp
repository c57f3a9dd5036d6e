#include "features/guild_battle/guild_battle_camera.h"

#include <cmath>

#include "core/services/sound_manager.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "platform/scene/easing.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/widget.h"

namespace {

constexpr float kHexWidth = 236;
constexpr float kHexHeight = 204;

float StartZoomScale() {
  const Value setting = MasterTable::Const()->GuildBattleZoomSetting.GetOr("StartZoomScale");
  return setting.IsNumber() ? setting.To<float>() : GuildBattleMapCamera::kZoomMax;
}

bool ZoomEnabled() {
  const Value setting = MasterTable::Const()->GuildBattleZoomSetting.GetOr("ZoomEnable");
  return setting.IsBool() ? setting.To<bool>() : true;
}

}  // namespace

void GuildBattleMapCamera::OnCreate() { Resize(); }

Handle<GuildBattle> GuildBattleMapCamera::Screen() const {
  return screen ? screen : GetNode()->GetInParents<GuildBattle>();
}

// The wheel and the fingers zoom only the map itself, not a battle or a box over it, and not while it loads.
bool GuildBattleMapCamera::TakesInput() const {
  const Handle<GuildBattle> battle = Screen();
  return battle && battle->GetPopups().Empty() && battle->IsMapShown();
}

void GuildBattleMapCamera::ZoomByUser(float change, bool reposition) {
  if (!zoomEnable) return;
  if ((change <= 0 && curZoomScale <= kZoomMin) || (change >= 0 && curZoomScale >= kZoomMax)) return;
  if (const Handle<GuildBattle> battle = Screen()) battle->HideTileInfoPopup(nullptr);
  Zoom(curZoomScale + change, reposition);
}

void GuildBattleMapCamera::Zoom(float zoom, bool reposition) {
  const Vec2 centre = MapPointAtCentre();
  oldZoomScale = curZoomScale;
  curZoomScale = std::clamp(zoom, kZoomMin, kZoomMax);
  tileMapParent->SetLocalScale({curZoomScale, curZoomScale, 1});
  Resize();
  // The point of the map in the middle stays there.
  if (reposition) CentreOn(centre);
  if (const Handle<GuildBattle> battle = Screen()) battle->OnZoomed(curZoomScale);
}

// The content is as large as the drawn map, so that the scroll view keeps the map within reach.
void GuildBattleMapCamera::Resize() {
  if (!mapContent) return;
  const Vec2 view = scrollView ? scrollView->Size() : Vec2{};
  const float width = (mapBounds.width + kHexWidth) * curZoomScale;
  const float height = (mapBounds.height + kHexHeight) * curZoomScale;
  // Half a view of room around it, so that a tile at the map's edge can be brought to the middle.
  mapContent->SetSize({width + view.x, height + view.y});
  tileMapParent->SetLocalPosition(
      {-mapBounds.Center().x * curZoomScale, -mapBounds.Center().y * curZoomScale, tileMapParent->LocalPosition().z});
}

Vec2 GuildBattleMapCamera::ScrollFor(Vec2 mapPoint, float zoom) const {
  // The layer's origin stands at the content's middle less the map's middle, both at that zoom.
  const Vec3 middle = scrollView->GetNode()->ToLocal(mapContent->GetNode()->WorldPosition());
  const Vec2 place = Vec2{middle.x, middle.y} + (mapPoint - mapBounds.Center()) * zoom;
  return scrollView->Scroll() + (place - scrollView->LocalRect().Center());
}

Vec2 GuildBattleMapCamera::MapPointAtCentre() const {
  if (!scrollView || !(curZoomScale > 0)) return {};
  const Vec3 local =
      tileMapParent->ToLocal(scrollView->GetNode()->ToWorld(Vec3::From(scrollView->LocalRect().Center())));
  return {local.x, local.y};
}

void GuildBattleMapCamera::CentreOn(Vec2 mapPoint) { scrollView->SetScroll(ScrollFor(mapPoint, curZoomScale)); }

Vec2 GuildBattleMapCamera::ViewSizeInMap() const { return scrollView ? scrollView->Size() / curZoomScale : Vec2{}; }

void GuildBattleMapCamera::MoveToTile(const Handle<GuildBattleTile>& tile, Vec3 offset) {
  StopMoveToTile();
  if (!tile) return;
  const Vec3 place = tile->GetNode()->LocalPosition() - offset;
  moving = true;
  scrollView->SpringTo(ScrollFor({place.x, place.y}, kZoomMax), kMoveStrength,
                       [self = GetNode()->Get<GuildBattleMapCamera>()] {
                         if (!self) return;
                         self->moving = false;
                         self->Zoom(kZoomMax, false);
                       });
  StartRoutine(OnMoveToTile(), "OnMoveToTile");
}

Routine GuildBattleMapCamera::OnMoveToTile() {
  while (moving) {
    // The layer grows towards the zoom at which the spring aims, at the spring's pace.
    const float k = std::clamp(1 - std::exp(-kMoveStrength * FrameClock::UnscaledDelta()), 0.0f, 1.0f);
    if (curZoomScale < kZoomMax) Zoom(curZoomScale + (kZoomMax - curZoomScale) * k, false);
    co_await NextFrame();
  }
}

void GuildBattleMapCamera::StopMoveToTile() {
  if (moving && scrollView) scrollView->StopMoving();
  moving = false;
  StopRoutine("OnMoveToTile");
}

Routine GuildBattleMapCamera::StartAnimation(Handle<GuildBattleTile> start) {
  const Handle<GuildBattle> battle = Screen();
  // The versus plays out first.
  co_await Until([battle] { return !battle || !battle->IsLoading(); });
  if (topUIRoot) topUIRoot->SetActive(false);
  if (bottomUIRoot) bottomUIRoot->SetActive(false);
  const float z0 = std::clamp(StartZoomScale(), kZoomMin, kZoomMax);
  Vec2 from = MapPointAtCentre();
  Vec2 to = from;
  if (start) {
    const Vec3 place = start->GetNode()->LocalPosition();
    const Vec3 button = start->contentBtn ? start->contentBtn->GetNode()->LocalPosition() : Vec3{};
    from = {place.x + button.x, place.y + button.y};
    to = {place.x, place.y - GuildBattleTile::kHalfRow};
  }
  Zoom(startScale, false);
  CentreOn(from);
  if (const Handle<AlphaTweener> fade = battle ? battle->tweenLoading : Handle<AlphaTweener>()) {
    fade->PlayForward();
    co_await Until([fade] { return !fade || !fade->IsEnabled(); });
  }
  co_await RealSeconds(0.25f);
  // The view flies from the start to just below it while the layer shrinks to the first zoom.
  for (float elapsed = 0; elapsed < flightSeconds; elapsed += FrameClock::UnscaledDelta()) {
    const float f = std::clamp(elapsed / flightSeconds, 0.0f, 1.0f);
    const float c = ApplyEase(Ease::OutQuad, f);
    const float blend = std::clamp(f + (c - f) * f, 0.0f, 1.0f);
    Zoom(startScale + (z0 - startScale) * c, false);
    CentreOn(from + (to - from) * blend);
    co_await NextFrame();
  }
  Zoom(z0, false);
  CentreOn(to);
  zoomEnable = ZoomEnabled();
  oldZoomScale = curZoomScale = z0;
  if (battle) {
    battle->SlideControlsIn();
  } else {
    for (const Handle<Node>& group : {topUIRoot, bottomUIRoot}) {
      if (group) group->SetActive(true);
    }
  }
  co_await RealSeconds(0.2f);
  if (battle) battle->OnOpeningAnimationEnded();
  co_await NextFrame();
  if (battle) battle->OnOpeningShown();
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlayMusic("BGM_EVENT_HALL_OF_FAME", true);
}

bool GuildBattleMapCamera::OnWheel(float notches) {
  if (!TakesInput()) return true;
  // The wheel's amount is the zoom's change itself: a whole notch goes the whole way.
  if (notches != 0) ZoomByUser(notches, true);
  return true;
}

void GuildBattleMapCamera::OnFrame() {
  if (!TakesInput() || Input::TouchCount() != 2) return;
  ZoomByUser(Input::Spread() * kPinchPerPixel, true);
}
