/*
 * Turns a drag from the bar into a ping on a map tile. The first drag step starts a routine that
 * looks up the tile under dragTarget once a frame and keeps it in `hover`; letting go stops the
 * routine, hands pingType to that tile if it accepts pings, and puts the item back. The cooldown
 * is a separate routine that SetCoolTime starts.
 */
#include "features/guild_battle/guild_battle_ping.h"

#include <cmath>
#include <utility>

#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"

namespace {

// The hex of a tile, flat at top and bottom, in the tile's own units.
constexpr float kHexHalfWidth = 118;
constexpr float kHexHalfHeight = 102;

bool InHex(Vec3 local) {
  const float ax = std::abs(local.x);
  const float ay = std::abs(local.y);
  // The half width shrinks evenly from 118 at the middle to 59 at the flat top and bottom. At ay =
  // 51 the limit is 88.5, so x = 80 is inside and x = 100 is not.
  return ay <= kHexHalfHeight && ax <= kHexHalfWidth - ay * (kHexHalfWidth / 2) / kHexHalfHeight;
}

}  // namespace

void GuidBattlePingItem::OnCreate() {
  coolTimeBlocker->SetActive(false);
  ResetPlaces();
}

void GuidBattlePingItem::OnDisable() {
  // A stopped cooldown does not reach its own last line, so the blocker is hidden here.
  coolTimeBlocker->SetActive(false);
  StopRoutine("CoolTimeProcess");
  std::exchange(hoverCheckRoutine, {}).Stop();
}

void GuidBattlePingItem::ResetPlaces() {
  dragTarget->ResetLocalPose();
  ping->ResetLocalPose();
  dragTarget->SetLocalPosition(-pingOffsetPos);
  ping->SetLocalPosition(pingOffsetPos);
}

void GuidBattlePingItem::OnPress(bool down) {
  std::exchange(hoverCheckRoutine, {}).Stop();
  const Handle<Node> moved = dragObject && dragObject->target ? dragObject->target : dragTarget;
  if (down) {
    moved->SetLocalScale(2);
  } else {
    if (hover && hover->CanSendPing()) {
      // Kept in a local and cleared before the call, so that OnPingDrop runs with no hover left on
      // this item.
      const Handle<GuildBattleTile> target = hover;
      hover = {};
      hoverObj = {};
      target->OnPingDrop(static_cast<int>(pingType));
    }
    ResetPlaces();
  }
  // Off and on again, so that its widgets settle at the place they are back at.
  dragTarget->SetActive(false);
  dragTarget->SetActive(true);
}

void GuidBattlePingItem::OnDrag(Vec2 delta) {
  if (dragObject && !dragObject->IsEnabled()) return;
  if (hoverCheckRoutine.IsRunning()) return;
  hoverCheckRoutine = StartRoutine(CheckHover(), "CheckHover");
}

Routine GuidBattlePingItem::CheckHover() {
  while (true) {
    FindHover();
    co_await NextFrame();
  }
}

bool GuidBattlePingItem::InPingArea(Vec3 world) {
  Handle<Widget> area = pingArea;
  if (!area) {
    // The node found by name is not stored in pingArea, so this search repeats for each check.
    const Handle<Node> named = GetNode()->Root()->FindDeep("CanSendPingArea");
    area = named ? named->Get<Widget>() : Handle<Widget>();
  }
  if (!area || !area->GetNode()->IsActiveInScene()) return false;
  const Vec3 local = area->GetNode()->ToLocal(world);
  return area->LocalRect().Contains({local.x, local.y});
}

Handle<GuildBattleTile> GuidBattlePingItem::TileAt(const List<Handle<GuildBattleTile>>& tiles, Vec3 world) {
  Handle<GuildBattleTile> found;
  for (const Handle<GuildBattleTile>& tile : tiles) {
    if (!tile || !tile->GetNode()->IsActiveInScene()) continue;
    if (!InHex(tile->GetNode()->ToLocal(world))) continue;
    // On equal depth the later one wins.
    if (!found || tile->TileDepth() >= found->TileDepth()) found = tile;
  }
  return found;
}

void GuidBattlePingItem::FindHover() {
  // Both are cleared first, so each early return below means that no tile is under the ping.
  hover = {};
  hoverObj = {};
  const Vec3 at = dragTarget->WorldPosition();
  if (!InPingArea(at)) return;
  const Handle<GuildBattle> screen = GetNode()->GetInParents<GuildBattle>();
  if (!screen) return;
  hover = TileAt(screen->TileViews(), at);
  if (hover) hoverObj = hover->GetNode();
}

void GuidBattlePingItem::SetCoolTime() {
  // A restart gives a repeated call the full time again.
  if (GetNode()->IsActiveInScene()) RestartRoutine(CoolTimeProcess(), "CoolTimeProcess");
}

Routine GuidBattlePingItem::CoolTimeProcess() {
  float remaining = PING_COOL_TIME;
  coolTimeBlocker->SetActive(true);
  while (remaining >= 0) {
    // With 0.9 of the 1.5 seconds left the fill is 0.6.
    coolTimeBlocker->fillAmount = std::clamp(remaining / PING_COOL_TIME, 0.0f, 1.0f);
    co_await NextFrame();
    remaining -= FrameClock::Delta();
  }
  coolTimeBlocker->SetActive(false);
}
