#include "features/guild_battle/guild_battle_minimap.h"

#include "core/rooms/room_states.h"
#include "core/server_clock.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_camera.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/widget.h"

namespace {

constexpr float kOwnCutOff = 0.66f;  // an own tile cut off from the start is drawn darker
constexpr int kCellDepth = 2000;
// The season's offset is a length of the world at the map's zoom, over the zoom that the minimap's measure is taken
// at (its zoom ratio times the map's zoom is always this): the same length of the tile layer at any zoom.
constexpr float kRatioTimesZoom = 0.5f;
constexpr float kOffsetToLayer = Screen::kDesignUnitsPerWorldUnit / kRatioTimesZoom;

Color Opaque(Color color) { return {color.r, color.g, color.b, 1}; }

}  // namespace

// --- a cell ---

void GuildBattleMinimapTile::Init(const Handle<GuildBattleTile>& view) {
  tileID = view->data->objectId;
  pointLabel->SetText(ToText(view->data->Point));
  pointLabel->SetActive(view->data->Point >= 2 && !view->IsCloudShown());
}

void GuildBattleMinimapTile::UpdateUI(const Handle<GuildBattleTile>& view, const GuildBattleState& battle) {
  const Tile& tile = *view->data;
  if (view->IsCloudShown()) {
    if (bossReadyEff) bossReadyEff->SetActive(false);
    tileImg->SetColor(Opaque(outOfSightColor));
    pointLabel->SetActive(false);
    return;
  }
  pointLabel->SetActive(tile.Point > 1);
  const Handle<GuildBattle> screen = view->mom ? view->mom : view->GetNode()->GetInParents<GuildBattle>();
  const auto indexOf = [&](const std::string& guild) -> std::optional<int> {
    const Ref<SimpleGuildInfo> info = screen ? screen->GetGuildInfo(guild) : nullptr;
    return info ? std::optional<int>(info->GuildIdx) : std::nullopt;
  };
  Color color;
  if (tile.ArtifactID != -1) {
    color = ArtifactColor;
  } else if (tile.type == "BossBattle") {
    color = BossColor;
  } else if (tile.status.starts_with("conflict:")) {
    color = ConflictColor;
  } else if (tile.status.starts_with("playingBy:") && view->pveUser && view->pveUser->IsActive()) {
    const std::optional<int> index = tile.players.Empty() ? std::nullopt : indexOf(tile.players[0]->guildId);
    color = !index        ? Color{0.5f, 0.5f, 0.5f, 1}
            : *index == 0 ? RedTeamPlayColor
            : *index == 1 ? BlueTeamPlayColor
                          : GreenTeamPlayColor;
  } else if (!tile.Occupiable) {
    color = NonOccupaiableColor;
  } else if (tile.owner.empty()) {
    color = NormalColor;
  } else {
    const std::optional<int> index = indexOf(tile.owner);
    // A guild the screen does not know is drawn as the first one.
    color = !index || *index == 0 ? RedTeamAreaColor : *index == 1 ? BlueTeamAreaColor : GreenTeamAreaColor;
    if (tile.owner == battle.guildId && !tile.Reachable) {
      color = {color.r * kOwnCutOff, color.g * kOwnCutOff, color.b * kOwnCutOff, 1};
    }
  }
  tileImg->SetColor(Opaque(color));
  if (bossReadyEff) {
    const bool boss = tile.bossAppear > 0;
    bossReadyEff->SetActive(boss);
    if (boss) bossReadyEff->Play();
  }
  if (pointLabel->IsActive()) {
    pointLabel->SetColor(tile.owner.empty()             ? GuildBattleTile::LIGHT_GRAY
                         : tile.owner == battle.guildId ? GuildBattleTile::BLUE_NAME
                                                        : GuildBattleTile::RED_NAME);
  }
}

// --- the minimap ---

void GuildBattleMinimap::OnCreate() {
  if (!minimapObject) minimapObject = GetNode();
  minimapTileTemplate->SetActive(false);
}

// Hidden until the map's flight has ended, the minimap takes its measure when it is first shown.
void GuildBattleMinimap::OnFirstFrame() {
  UpdateMinimapScrollValue();
  AfterFrames(1, [this] { UpdateMinimapScrollValue(); });
}

void GuildBattleMinimap::Init(const Handle<GuildBattle>& screen, const GuildBattleState& battle,
                              const List<Handle<GuildBattleTile>>& tiles) {
  guildBattle = screen;
  const DateTime now = Util::GetServerTime();
  const Ref<MasterGuildBattleSeason> season =
      MasterTable::Instance().MasterGuildBattleSeason.Find([&](const Ref<MasterGuildBattleSeason>& row) {
        return row && row->BeginDate.ToServerTime() <= now && now < row->EndDate.ToServerTime();
      });
  if (season) offset = season->MinimapSizeOffset;
  minimapTileTemplate->SetActive(false);
  for (const Handle<GuildBattleTile>& view : tiles) {
    if (!view->data->Occupiable) continue;
    const Handle<GuildBattleMinimapTile> cell = Instantiate(minimapTileTemplate, minimapTileParent);
    cell->SetActive(true);
    cell->tileImg->depth = kCellDepth + view->TileDepth();  // the tiles' order, over the minimap's ground
    view->minimapTile = cell;
    const Vec3 place = GuildBattleTile::PlaceOf(view->x, view->y, view->z);
    cell->GetNode()->SetLocalPosition(place);
    cell->Init(view);
    cell->UpdateUI(view, battle);
    miniTileMap.Add(cell);
    if (!topTile || place.y > topTile->GetNode()->LocalPosition().y) topTile = cell;
  }
  UpdateMinimapScrollValue();
}

void GuildBattleMinimap::OnZoom(float zoomScale) {
  zoomRatio = 0.5f / zoomScale;
  UpdateMinimapScrollValue();
}

// The minimap shows the tile layer round its middle: from the top cell and the season's offset above it to as far
// below, as wide as the minimap's own shape allows. The frame shows what the view holds of the map.
void GuildBattleMinimap::UpdateMinimapScrollValue() {
  minimapBackground->UpdateLayout();
  const Vec2 room = minimapBackground->Size() - Vec2{2 * padding, 2 * padding};
  if (!(room.x > 0 && room.y > 0) || miniTileMap.Empty() || !topTile) return;  // measured once it is laid out
  const float halfHeight = topTile->GetNode()->LocalPosition().y + offset * kOffsetToLayer;
  if (!(halfHeight > 0)) return;
  scale_ = room.y / (2 * halfHeight);
  const Vec2 half{room.x / (2 * scale_), halfHeight};
  picture_ = Rect{-half.x, -half.y, 2 * half.x, 2 * half.y};
  minimapTileParent->SetLocalScale({scale_, scale_, 1});
  minimapTileParent->SetLocalPosition({0, 0, minimapTileParent->LocalPosition().z});
  if (!guildBattle || !guildBattle->camera) return;
  focusFrame->SetSize(guildBattle->camera->ViewSizeInMap() * scale_);
  UpdateScrollBounds();
}

// The frame stays within the minimap's picture: its middle keeps half the view from the picture's edges, or sits in
// the picture's middle along a side that the view holds whole.
void GuildBattleMinimap::UpdateScrollBounds() {
  if (!guildBattle || !guildBattle->camera) return;
  const Vec2 half = guildBattle->camera->ViewSizeInMap() / 2;
  const auto bounds = [](float low, float high, float halfView) {
    if (high - low <= 2 * halfView) return std::pair{(low + high) / 2, (low + high) / 2};
    return std::pair{low + halfView, high - halfView};
  };
  const auto [left, right] = bounds(picture_.Left(), picture_.Right(), half.x);
  const auto [bottom, top] = bounds(picture_.Bottom(), picture_.Top(), half.y);
  scrollMin = {left, bottom, 0};
  scrollMax = {right, top, 0};
  const Vec3 layer = minimapTileParent->LocalPosition();
  minimapMinPos = {layer.x + left * scale_, layer.y + bottom * scale_, 0};
  minimapMaxPos = {layer.x + right * scale_, layer.y + top * scale_, 0};
}

void GuildBattleMinimap::OnFrame() {
  if (!guildBattle || !guildBattle->camera) return;
  const Vec2 centre = guildBattle->camera->MapPointAtCentre();
  const Vec3 layer = minimapTileParent->LocalPosition();
  focusFrame->GetNode()->SetLocalPosition({layer.x + centre.x * scale_, layer.y + centre.y * scale_, 0});
  focusFrame->SetSize(guildBattle->camera->ViewSizeInMap() * scale_);
}

void GuildBattleMinimap::OnPress(bool down) {
  if (down && canMove) OnDragMinimap();
}

void GuildBattleMinimap::OnDrag(Vec2 delta) {
  if (canMove) OnDragMinimap();
}

void GuildBattleMinimap::OnDragMinimap() {
  const Handle<Camera> camera = Input::PressCamera();
  if (!camera) return;
  const Node& node = *minimapBackground->GetNode();
  const Vec3 world =
      camera->ScreenToWorld(Vec3::From(Input::Position(), camera->WorldToScreen(node.WorldPosition()).z));
  const Vec3 local = node.ToLocal(world);
  MoveMapTo({local.x, local.y});
}

void GuildBattleMinimap::MoveMapTo(Vec2 local) {
  if (!guildBattle || !guildBattle->camera) return;
  const Handle<GuildBattleMapCamera> camera = guildBattle->camera;
  camera->StopMoveToTile();
  UpdateScrollBounds();  // the view's size may have changed since the last zoom
  const auto along = [](float value, float low, float high) {
    return high > low ? std::clamp((std::clamp(value, low, high) - low) / (high - low), 0.0f, 1.0f) : 0.0f;
  };
  const float u = along(local.x, minimapMinPos.x, minimapMaxPos.x);
  const float v = along(local.y, minimapMinPos.y, minimapMaxPos.y);
  camera->CentreOn({scrollMin.x + u * (scrollMax.x - scrollMin.x), scrollMin.y + v * (scrollMax.y - scrollMin.y)});
}

void GuildBattleMinimap::HideFocusFrame() {
  canMove = false;
  focusFrame->SetActive(false);
}

void GuildBattleMinimap::ShowFocusFrame() {
  canMove = true;
  focusFrame->SetActive(true);
}

void GuildBattleMinimap::ShowPingEffOnTile(const std::string& tileId, int pingType) {
  const int index =
      miniTileMap.FindIndex([&](const Handle<GuildBattleMinimapTile>& cell) { return cell && cell->tileID == tileId; });
  const Ref<GuildBattle::PingEffect> ping = GuildBattle::FindPingEffect(PingEffects, pingType);
  if (index < 0 || !ping || !ping->Eff) return;
  const Handle<Node> effect = Instantiate(ping->Eff, miniTileMap[index]->GetNode());
  effect->ResetLocalPose();
  effect->SetActive(true);
}
