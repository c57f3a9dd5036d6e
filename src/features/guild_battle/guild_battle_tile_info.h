#pragma once

#include "platform/scene/node.h"

class Button;
class GuildBattle;
class Label;
class Picture;
class UIList;
struct GuildBattleState;
struct Tile;

// The panel over a touched tile: what it holds (its name, its monsters, who owns it, who fights there) and what the
// player may do there, with the price in action points. Its buttons ask the room; the room's answer comes back as a
// change of the tile.
class GuildBattleTileInfoPopup : public Component {
 public:
  Handle<GuildBattle> listener;  // [optional] set by the screen
  Handle<Node> neutralAreaRoot;  // the owner's banners: nobody's, ours, theirs
  Handle<Node> ourAreaRoot;
  Handle<Node> opponentAreaRoot;
  Handle<Node> attackedAreaRoot;  // and the fight's: ours under attack, a duel
  Handle<Node> pvpAreaRoot;
  Handle<UIList> monList;      // the tile battle's monsters, as they will stand
  Handle<Picture> background;  // [optional] where the tile's battle is fought
  Handle<Label> title;
  Handle<Label> forceSecurePrice;
  Handle<Label> pvpEnterPrice;
  Handle<Label> LBAtkFirstOrSecond;
  Handle<Node> enterGrid;
  Handle<Node> pvpGrid;
  Handle<Button> enterBtn;
  Handle<Button> forceSecureBtn;
  Handle<Button> pvpBtn;
  Handle<Button> showPlayBtn;  // watches the duel on the tile
  Handle<Node> allyPlayingBtn;
  Handle<Button> watchPVEBtn;           // watches the battle that an enemy fights on an own tile
  List<Handle<Label>> actionCountText;  // [optional] prices, red without a point left
  List<Handle<Label>> btnText;          // [optional] grey while the duel's button is off

  Ref<Tile> tile;  // [no-reflect]

  void Apply(const Ref<Tile>& shown);
  void TileInfoUpdated(const Ref<Tile>& changed);
  std::string GetTileDataID() const;
  void ClearTileData() { tile = {}; }  // forgets the tile shown
  void UpdateUI();
  void UpdateBtn();
  void ReqTileBattle();       // onClick of enterBtn and pvpBtn
  void ReqForceSecureTile();  // onClick of forceSecureBtn
  void ObserveTile();         // onClick of watchPVEBtn
  void ObservePvPTile();      // onClick of showPlayBtn

 private:
  void _ReqForceSecureTile();  // the player said yes: the room is asked to take the tile
};
