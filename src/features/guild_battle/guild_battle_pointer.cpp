/*
 * Keeps one arrow for each tile of interest and, once a frame, places it on the line from the
 * centre to that tile. AddPointerTarget stacks reasons on a tile's arrow and RemovePointerTarget
 * takes them off; the arrow goes with the last one. Init must have measured the ranges with a
 * first tile before OnFrame does anything. Place then hides the arrow of a tile in view, or runs
 * the tile's position through EdgePoint and GetNonOverlapPos to find where the arrow stands.
 */
#include "features/guild_battle/guild_battle_pointer.h"

#include <cmath>

#include "core/server_clock.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

// --- one arrow ---

void GuildBattleOuterTilePointerArrow::Init(int order) {
  // Later arrows draw over earlier ones.
  for (Widget* part : std::initializer_list<Widget*>{icon.Get(), bg.Get(), timer.Get(), timerIcon.Get()}) {
    // Each arrow gets a band of four depths, so arrow 2 is raised by 8 and the order of its own
    // parts is kept. The amount is added, so a second Init on the same arrow would raise it again.
    if (part) part->depth += order * 4;
  }
}

// Replaces what the arrow shows. The old countdown is stopped and its widgets hidden first;
// UpdateTimer shows them again when there is an end. On an inactive arrow only `end` is kept, and
// OnEnable starts the countdown later.
void GuildBattleOuterTilePointerArrow::Apply(const std::string& iconName, Color color, std::optional<DateTime> until) {
  end = until;
  icon->SetActive(!iconName.empty());
  if (!iconName.empty()) {
    icon->SetSprite(iconName);
    icon->MakePixelPerfect();
  }
  bg->SetColor(color);
  timer->SetActive(false);
  if (timerIcon) timerIcon->SetActive(false);
  StopRoutine("UpdateTimer");
  if (end && GetNode()->IsActiveInScene()) StartRoutine(UpdateTimer(), "UpdateTimer");
}

void GuildBattleOuterTilePointerArrow::OnEnable() {
  // Place hides and shows the arrow as its tile enters and leaves the view. The countdown resumes
  // with the right time, since it is worked out from `end` and the server's clock.
  if (end) StartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine GuildBattleOuterTilePointerArrow::UpdateTimer() {
  timer->SetActive(true);
  if (timerIcon) timerIcon->SetActive(true);
  while (end) {
    const TimeSpan left = *end - Util::GetServerTime();
    // Past the end the text stays at 00:00 and the routine finishes; the arrow itself stays until
    // its pointer is removed.
    if (left < TimeSpan()) {
      timer->SetText("00:00");
      co_return;
    }
    timer->SetText(Format("{0:D2}:{1:D2}", left.Minutes(), left.Seconds()));
    co_await Seconds(1);
  }
}

// --- rectangles ---

GuildBattleOuterTilePointer::WidgetRect GuildBattleOuterTilePointer::WidgetRect::Of(const Widget& widget) {
  const Rect local = widget.LocalRect();
  // Two opposite corners are enough as long as the widget is neither turned nor mirrored.
  const Vec3 low = widget.GetNode()->ToWorld({local.x, local.y, 0});
  const Vec3 high = widget.GetNode()->ToWorld({local.x + local.width, local.y + local.height, 0});
  return {low.x, high.x, low.y, high.y};
}

GuildBattleOuterTilePointer::WidgetRect GuildBattleOuterTilePointer::WidgetRect::Around(Vec2 centre, float width,
                                                                                        float height) {
  return {centre.x - width / 2, centre.x + width / 2, centre.y - height / 2, centre.y + height / 2};
}

bool GuildBattleOuterTilePointer::WidgetRect::IsOverlap(const WidgetRect& other) const {
  return other.Right > Left && other.Left < Right && other.Top > Bottom && other.Bottom < Top;
}

// --- the pointers ---

void GuildBattleOuterTilePointer::OnCreate() { arrowTemplate->SetActive(false); }

void GuildBattleOuterTilePointer::Init(const Handle<GuildBattle>& screen, const Handle<GuildBattleTile>& firstTile) {
  guildBattle = screen;
  SetActive(true);
  // The layouts are brought up to date before measuring, since the rectangles below are taken once
  // and not followed afterwards.
  tileInnerRangeWidget->UpdateLayout();
  pointerRangeWidget->UpdateLayout();
  arrowWidgetRect = WidgetRect::Of(*arrowTemplate->widget);
  pointerPosRect = WidgetRect::Of(*pointerRangeWidget);
  tileInnerPosRect = WidgetRect::Of(*tileInnerRangeWidget);
  // Without a tile to measure, isInit stays false and OnFrame places nothing.
  if (!firstTile) return;
  isInit = true;
  // A tile counts as seen while any of its picture can be.
  const WidgetRect picture = WidgetRect::Of(*firstTile->tileImg);
  const Vec3 at = firstTile->GetNode()->WorldPosition();
  // Widening the range by the picture's reach lets IsInnerPosition test a single point. With a
  // range from -5 to 5 and a picture reaching 1.2 to either side, x counts as inside between -6.2
  // and 6.2.
  tileInnerPosRect.Left -= std::abs(picture.Left - at.x);
  tileInnerPosRect.Right += std::abs(picture.Right - at.x);
  tileInnerPosRect.Bottom -= std::abs(picture.Bottom - at.y);
  tileInnerPosRect.Top += std::abs(picture.Top - at.y);
  UpdateNonOverlapWidget();
}

// Takes a snapshot of the bars active now. A bar that moves, appears or hides later is not noticed
// until this runs again.
void GuildBattleOuterTilePointer::UpdateNonOverlapWidget() {
  nonOverlapWidgetRanges.Clear();
  for (const Handle<Widget>& widget : nonOverlapWidgets) {
    if (widget && widget->GetNode()->IsActiveInScene()) nonOverlapWidgetRanges.Add(WidgetRect::Of(*widget));
  }
}

void GuildBattleOuterTilePointer::AddNonOverlapWidget(const Handle<Widget>& widget) {
  if (!widget || nonOverlapWidgets.Contains(widget)) return;
  nonOverlapWidgets.Add(widget);
  UpdateNonOverlapWidget();
}

void GuildBattleOuterTilePointer::RemoveNonOverlapWidget(const Handle<Widget>& widget) {
  const int index = nonOverlapWidgets.IndexOf(widget);
  if (index < 0) return;
  nonOverlapWidgets.RemoveAt(index);
  UpdateNonOverlapWidget();
}

std::string GuildBattleOuterTilePointer::GetArrowIcon(PointerType type) {
  switch (type) {
    case PointerType::Warning: return "Icon_WarningPing";
    case PointerType::Help: return "Icon_HelpPing";
    case PointerType::Boss: return "Icon_BossBattle";
    case PointerType::Artifact: return "Icon_ChestBox";
    // BossAlert ends here too: Apply hides the icon for an empty name, so an announced boss has
    // the boss's colour without its icon.
    default: return "";
  }
}

Color GuildBattleOuterTilePointer::GetArrowColor(PointerType type) {
  switch (type) {
    case PointerType::Warning: return {0.84f, 0.62f, 0.61f, 1};
    case PointerType::Help: return {0.77f, 0.84f, 0.58f, 1};
    case PointerType::BossAlert:
    case PointerType::Boss: return GuildBattleTile::YELLOW;
    case PointerType::Artifact: return GuildBattleTile::LIGHT_GRAY;
    default: return {1, 1, 1, 1};
  }
}

int GuildBattleOuterTilePointer::IndexOf(const Handle<GuildBattleTile>& tile) const {
  return pointTargets.FindIndex([&](const PointerInfo& info) { return info.tile == tile; });
}

const GuildBattleOuterTilePointer::PointerInfo* GuildBattleOuterTilePointer::InfoOf(
    const Handle<GuildBattleTile>& tile) const {
  const int index = IndexOf(tile);
  // Points into pointTargets, so it is good only until that list changes.
  return index < 0 ? nullptr : &pointTargets[index];
}

List<Handle<GuildBattleTile>> GuildBattleOuterTilePointer::Targets() const {
  List<Handle<GuildBattleTile>> tiles;
  for (const PointerInfo& info : pointTargets) tiles.Add(info.tile);
  return tiles;
}

void GuildBattleOuterTilePointer::AddPointerTarget(const Handle<GuildBattleTile>& tile, PointerType type,
                                                   std::optional<DateTime> end) {
  if (!tile) return;
  int index = IndexOf(tile);
  if (index < 0) {
    PointerInfo info;
    info.tile = tile;
    info.arrow = Instantiate(arrowTemplate, GetNode());
    info.arrow->GetNode()->SetName("arrow_" + (tile->data ? tile->data->objectId : ToText(count)));
    info.arrow->SetActive(true);
    // `count` is not lowered when an arrow goes, so a new arrow still draws over the older ones.
    info.arrow->Init(count++);
    if (const Handle<Button> touch = info.arrow->GetNode()->Get<Button>()) {
      // The screen is known only once the pointers are laid out, which may be after the arrow was made.
      touch->onClick.Add([self = GetNode()->Get<GuildBattleOuterTilePointer>(), tile] {
        const Handle<GuildBattle> screen = self ? self->guildBattle : Handle<GuildBattle>();
        if (screen && tile) screen->MoveToTile(tile, screen->offset);
      });
    }
    pointTargets.Add(info);
    index = pointTargets.Count() - 1;
  }
  PointerInfo& info = pointTargets[index];
  // The same type may be stacked twice, and then takes two removals.
  info.pointerTypes.Add({type, end});
  info.arrow->Apply(GetArrowIcon(type), GetArrowColor(type), end);
}

void GuildBattleOuterTilePointer::RemovePointerTarget(const Handle<GuildBattleTile>& tile, PointerType type) {
  const int index = IndexOf(tile);
  if (index < 0) return;
  PointerInfo& info = pointTargets[index];
  // Takes off the oldest entry of the type. With Boss, Warning and Help stacked, removing Help
  // shows Warning, while removing Boss leaves Help on show.
  const int first = info.pointerTypes.FindIndex([&](const auto& pair) { return pair.first == type; });
  if (first >= 0) info.pointerTypes.RemoveAt(first);
  if (!info.pointerTypes.Empty()) {
    const auto& [shown, end] = info.pointerTypes.Last();
    info.arrow->Apply(GetArrowIcon(shown), GetArrowColor(shown), end);
    return;
  }
  if (info.arrow) Destroy(info.arrow->GetNode());
  pointTargets.RemoveAt(index);
}

void GuildBattleOuterTilePointer::AddPointerTargetByEffect(const Handle<GuildBattleTile>& tile, PointerType type,
                                                           const Handle<Node>& effect) {
  // No countdown: OnFrame removes the pointer once the effect's handle is empty.
  AddPointerTarget(tile, type, std::nullopt);
  aliveEffs.Add({effect, tile, type});
}

bool GuildBattleOuterTilePointer::IsInnerPosition(Vec3 world) const {
  const WidgetRect& r = tileInnerPosRect;
  return world.x > r.Left && world.x < r.Right && world.y > r.Bottom && world.y < r.Top;
}

float GuildBattleOuterTilePointer::GetVaildMinValue(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}

Vec3 GuildBattleOuterTilePointer::EdgePoint(Vec3 centre, Vec3 target) const {
  const Vec3 d = target - centre;
  const WidgetRect& r = pointerPosRect;
  // A zero component of d divides into an infinity or not a number, which GetVaildMinValue sorts out.
  const float sx = std::abs((std::clamp(target.x, r.Left, r.Right) - centre.x) / d.x);
  const float sy = std::abs((std::clamp(target.y, r.Bottom, r.Top) - centre.y) / d.y);
  // The smaller ratio is the edge met first. From (0, 0) in an area of -4 to 4 by -3 to 3, a
  // target at (8, 12) gives 0.5 and 0.25, so the arrow stands at (2, 3) on the top edge.
  const float s = std::clamp(GetVaildMinValue(sx, sy), 0.0f, 1.0f);
  return centre + d * s;
}

Vec3 GuildBattleOuterTilePointer::GetNonOverlapPos(Vec3 centre, Vec3 target) const {
  Vec3 p = target;
  // Each round frees the arrow from the obstacle it is deepest in; the guard ends a pull that an obstacle over the
  // centre would make endless, at the centre.
  for (int round = 0; round < 64; ++round) {
    const WidgetRect r = WidgetRect::Around({p.x, p.y}, arrowWidgetRect.Width(), arrowWidgetRect.Height());
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    float m = 0;
    for (const WidgetRect& o : nonOverlapWidgetRanges) {
      if (!o.IsOverlap(r)) continue;
      // How far the arrow must go back along each axis to clear the obstacle. With the centre at
      // 0, an arrow of width 2 at x = 10 and a bar starting at x = 8, ex is 3, a pull of 0.3 that
      // puts the arrow at x = 7, just touching the bar.
      const float ex = dx < 0 ? r.Left - o.Right : r.Right - o.Left;
      const float ey = dy < 0 ? r.Bottom - o.Top : r.Top - o.Bottom;
      const float f = GetVaildMinValue(std::abs(ex / dx), std::abs(ey / dy));
      // An axis without distance to the centre gives an infinity, which cannot free the arrow.
      if (std::isfinite(f)) m = std::max(m, f);
    }
    if (m <= 0) return p;
    // A full pull or more would carry the arrow past the centre to the other side.
    if (m >= 1) return centre;
    p = p - (p - centre) * m;
  }
  return centre;
}

void GuildBattleOuterTilePointer::Place(const PointerInfo& info, Vec3 centre) {
  const Vec3 target = info.tile->deco->GetNode()->WorldPosition();
  const bool inside = IsInnerPosition(target);
  info.arrow->SetActive(!inside);
  if (inside) return;
  info.arrow->GetNode()->SetWorldPosition(GetNonOverlapPos(centre, EdgePoint(centre, target)));
  const Vec3 d = (target - centre).Normalized();
  // The turn that brings "up" onto d.
  const float degrees = d.Length() > 0 ? std::atan2(-d.x, d.y) * 180 / kPi : 0;
  // A tile straight to the right gives -90 degrees, one to the left 90 and one straight above 0.
  info.arrow->arrowRoot->SetLocalEuler({0, 0, degrees});
}

void GuildBattleOuterTilePointer::OnFrame() {
  if (!isInit || (guildBattle && guildBattle->IsPreview())) return;
  // Backwards, so that a removal does not shift entries still to be visited; the entry is copied
  // because RemoveAt drops it before its tile and type are used.
  for (int i = aliveEffs.Count() - 1; i >= 0; --i) {
    const AliveEffect ended = aliveEffs[i];
    if (ended.effect) continue;
    aliveEffs.RemoveAt(i);
    RemovePointerTarget(ended.tile, ended.type);
  }
  const Vec3 centre = GetNode()->WorldPosition();
  for (const PointerInfo& info : pointTargets) {
    if (info.tile && info.arrow) Place(info, centre);
  }
}
