#pragma once

#include "features/guild_battle/guild_battle.h"
#include "platform/scene/node.h"
#include "platform/widgets/input.h"

class GuildBattleTile;
class Label;
class ParticleSystem;
class Sprite;
class Widget;
struct GuildBattleState;

// One cell of the minimap: a tile in small, coloured by what it holds and who owns it.
class GuildBattleMinimapTile : public Component {
 public:
  Handle<Sprite> tileImg;
  Handle<Label> pointLabel;
  Handle<ParticleSystem> bossReadyEff;  // [optional]
  Color NormalColor{0.55f, 0.62f, 0.45f, 1};
  Color outOfSightColor{0.22f, 0.2f, 0.32f, 1};
  Color NonOccupaiableColor{0.3f, 0.3f, 0.35f, 1};
  Color ConflictColor{0.96f, 0.75f, 0.3f, 1};
  Color ArtifactColor{0.95f, 0.9f, 0.55f, 1};
  Color BossColor{1, 0.8f, 0, 1};
  Color BlueTeamAreaColor{0.25f, 0.45f, 0.95f, 1};
  Color BlueTeamPlayColor{0.55f, 0.8f, 1, 1};
  Color RedTeamAreaColor{0.9f, 0.3f, 0.3f, 1};
  Color RedTeamPlayColor{1, 0.6f, 0.55f, 1};
  Color GreenTeamAreaColor{0.35f, 0.75f, 0.35f, 1};
  Color GreenTeamPlayColor{0.65f, 0.95f, 0.55f, 1};
  std::string tileID;

  void Init(const Handle<GuildBattleTile>& view);
  void UpdateUI(const Handle<GuildBattleTile>& view, const GuildBattleState& battle);
  const std::string& GetTileID() const { return tileID; }
};

// The whole map in small: every occupiable tile as a cell, a frame around what the view shows, and a press or drag on
// it that brings the map there. The cells stand as the tiles do, in a layer scaled by the season's measure.
class GuildBattleMinimap : public Component, public PointerListener {
 public:
  Handle<GuildBattleMinimapTile> minimapTileTemplate;
  Handle<Node> minimapTileParent;
  Handle<Widget> focusFrame;
  Handle<Widget> minimapBackground;
  Handle<Node> minimapObject;                        // [optional] the whole minimap: its own node unless set
  Handle<Node> chatBoxObject;                        // the screen's chat box, set in the scene; no code uses it
  Handle<Sprite> chatBackground;                     // the chat box's background, the same
  List<Ref<GuildBattle::PingEffect>> PingEffects;    // one for each kind of ping
  Handle<GuildBattle> guildBattle;                   // [optional] set by Init
  Handle<GuildBattleMinimapTile> topTile;            // [optional] the cell that stands highest
  List<Handle<GuildBattleMinimapTile>> miniTileMap;  // [no-reflect] in the tiles' order
  float padding = 8;                                 // between the picture and the minimap's edge
  float offset = 0.3f;                               // the running season's room above the top cell, set by Init
  float zoomRatio = 1;                               // 0.5 over the map's zoom
  // The map points that minimap input may bring to the view's middle, and the minimap's points (in its own units)
  // that lead there: a press between them goes to the point as far along between the bounds.
  Vec3 scrollMax{0, 0, 0};      // [no-reflect]
  Vec3 scrollMin{0, 0, 0};      // [no-reflect]
  Vec3 minimapMinPos{0, 0, 0};  // [no-reflect]
  Vec3 minimapMaxPos{0, 0, 0};  // [no-reflect]
  bool canMove = true;

  void Init(const Handle<GuildBattle>& screen, const GuildBattleState& battle,
            const List<Handle<GuildBattleTile>>& tiles);
  void OnZoom(float zoomScale);
  void UpdateMinimapScrollValue();
  void OnPress(bool down) override;
  void OnDrag(Vec2 delta) override;
  void OnDragMinimap();
  // Brings the map's point under the minimap's point `local` (in the minimap's own units) to the middle of the view.
  void MoveMapTo(Vec2 local);
  void HideFocusFrame();
  void ShowFocusFrame();
  void ShowPingEffOnTile(const std::string& tileId, int pingType);

  // The minimap's units per unit of the tile layer, and what it shows of the layer.
  float Scale() const { return scale_; }
  const Rect& Picture() const { return picture_; }

 private:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void UpdateScrollBounds();

  float scale_ = 0.1f;
  Rect picture_;  // what the minimap shows of the tile layer, in its units
};
