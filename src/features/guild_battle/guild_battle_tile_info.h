#pragma once

#include "platform/scene/node.h"

class Button;
class GuildBattle;
class Label;
class UIList;
struct GuildBattleState;
struct Tile;

// The panel over a touched tile: what it holds (its name, its monsters, who owns it, who fights there) and what the
// player may do there, with the price in action points. Its buttons ask the room; the room's answer comes back as a
// change of the tile.
class GuildBattleTileInfoPopup : public Component {
 public:
  Handle<GuildBattle> listener;  // [optional] set by the screen
  Handle<Label> title;
  Handle<Label> owner;     // neutral, ours, theirs, under attack, a duel
  Handle<UIList> monList;  // the tile battle's monsters, as they will stand
  Handle<Label> forceSecurePrice;
  Handle<Label> pvpEnterPrice;
  Handle<Label> enterPrice;
  Handle<Label> LBAtkFirstOrSecond;
  Handle<Node> enterGrid;
  Handle<Node> pvpGrid;
  Handle<Button> enterBtn;
  Handle<Button> forceSecureBtn;
  Handle<Button> pvpBtn;
  Handle<Node> allyPlayingBtn;
  Handle<Button> watchPVEBtn;  // watches the battle that an enemy fights on an own tile

  Ref<Tile> tile;  // [no-reflect]

  void Apply(const Ref<Tile>& shown);
  void TileInfoUpdated(const Ref<Tile>& changed);
  std::string GetTileDataID() const;
  void UpdateUI();
  void UpdateBtn();
  void ReqTileBattle();       // onClick of enterBtn and pvpBtn
  void ReqForceSecureTile();  // onClick of forceSecureBtn
  void ObserveTile();         // onClick of watchPVEBtn
};
