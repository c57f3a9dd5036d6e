#pragma once

#include "features/guild_battle/guild_battle_viewers.h"
#include "platform/scene/node.h"

class Button;
class GuildBattle;
class GuildBattleMinimapTile;
class Label;
class ParticleSystem;
class Picture;
class Sprite;
struct GuildBattleState;
struct Tile;
struct TilePlayerState;

// The small figure of one player standing on a tile: the representative card and the name.
class GuildBattleTileUser : public Component {
 public:
  Handle<Label> nickname;
  Handle<Picture> img;
  Handle<Picture> shadow;  // [optional]

  void Show(const TilePlayerState& player, Color nameColor);
  void Hide();
};

// One tile of the guild battle's map: its picture and decoration, the cloud over what the guild has not yet seen, its
// owner's colour, its points and content, who fights on it, its lock and the boss to come. It holds no rules: all it
// shows follows from its tile and the room's state, and its one message to the room is a ping.
class GuildBattleTile : public Component {
 public:
  static constexpr float kColumn = 178;   // layer units between two columns of hexes
  static constexpr float kHalfRow = 102;  // and between a hex and the next one down its column, by half
  static constexpr float kSunk = 15;      // how much lower a tile stands that cannot be entered now

  Handle<GuildBattle> mom;  // [optional] the screen; found among the parents when not set
  int x = 0;
  int y = 0;
  int z = 0;
  Handle<GuildBattleTileUser> pveUser;
  Handle<GuildBattleTileUser> pvpUser1;
  Handle<GuildBattleTileUser> pvpUser2;
  Handle<Label> tilePoint;
  Handle<Label> artiName;
  Handle<Label> bossAppearTimer;
  Handle<Label> lockedTimer;
  Handle<Node> bossAppearRoot;
  Handle<Node> huntingIcon;
  Handle<Node> conflictIcon;
  Handle<Node> cloudRoot;
  Handle<Node> lockedRoot;
  List<Handle<Node>> Clouds;
  Handle<Sprite> deco;
  Handle<Sprite> contentIconRoot;
  Handle<Sprite> contentIcon;
  Handle<Sprite> outline;
  Handle<Sprite> capturedColor;
  Handle<Sprite> lockedBG;  // [optional]
  Handle<Sprite> tileImg;
  Handle<Button> contentBtn;
  Handle<Node> occupyRed;                      // [optional] played when another guild takes the tile
  Handle<Node> occupyBlue;                     // [optional] played when the player's guild takes it
  Handle<ParticleSystem> bossReadyEff;         // [optional]
  Handle<Node> bossResetEff;                   // [optional] played when the tile turns into the boss's
  Handle<GuildBattleMinimapTile> minimapTile;  // [optional] set by the minimap
  bool forceHideCloud = false;

  Ref<Tile> data;  // [no-reflect]
  std::string lastOwner;
  std::string lastType;
  int lastArtifactID = -1;
  int lastBossAppear = 0;
  DateTime startDate;  // the battle's start, on the server's clock
  std::string oldType;

  static constexpr Color BLUE{0, 0.15f, 1, 1};
  static constexpr Color RED{1, 0, 0, 1};
  static constexpr Color GREEN{0.15f, 0.85f, 0.15f, 1};
  static constexpr Color BLUE_DISABLED{0, 0.15f, 1, 0.5f};
  static constexpr Color RED_DISABLED{1, 0, 0, 0.5f};
  static constexpr Color GREEN_DISABLED{0.15f, 0.85f, 0.15f, 0.5f};
  static constexpr Color YELLOW{1, 0.8f, 0, 1};
  static constexpr Color BLUE_NAME{0, 0.66f, 1, 1};
  static constexpr Color RED_NAME{1, 0, 0, 1};
  static constexpr Color GREEN_NAME{0.33f, 0.85f, 0.33f, 1};
  static constexpr Color LIGHT_GRAY{0.75f, 0.75f, 0.75f, 1};
  static constexpr Color DARK_GRAY{0.4f, 0.4f, 0.4f, 1};
  static constexpr Color DARK_OUTLINE{1, 1, 1, 0.25f};

  void Init(const Ref<Tile>& tile, const GuildBattleState& battle);
  void Apply(const Ref<Tile>& tile, const GuildBattleState& battle);
  void UpdateUI(const GuildBattleState& battle);

  // Whether the player's guild may start a fight on the tile now, by the map's rules alone.
  bool EnterableTile(const GuildBattleState& battle) const;
  // Until the lock ends: negative once it has, zero without a lock.
  TimeSpan RemainLockTime() const;
  void UpdateLockedTimer();
  void UpdateBossAppearTimer();
  bool IsMyTeam(const GuildBattleState& battle, const std::string& guildId) const;
  static Color GetTeamColor(const std::string& ownGuildId, const std::string& playerGuildId);
  Color GetCapturedColor() const;
  bool CanSendPing() const;
  void OnPingDrop(int pingType);  // a GuidBattlePingItem::GBPingType

  bool CanEnterNow() const { return canEnterNow_; }
  bool IsCloudShown() const;
  int TileDepth() const;  // of the tile's picture: nearer rows draw over farther ones

  void TilePress();  // onPress of contentBtn
  void TileClick();  // onClick of contentBtn

  // The local place of a tile in the map's layer.
  static Vec3 PlaceOf(int x, int y, int z) { return {x * kColumn, (z - y) * kHalfRow, 0}; }

 private:
  Handle<GuildBattle> Screen() const;
  void PlayCopy(const Handle<Node>& effect);
  bool IsRevealed(const GuildBattleState& battle, const List<Ref<Tile>>& neighbours) const;
  void ShowCloud(bool revealed);
  void ShowContent(const Handle<GuildBattle>& screen, bool showContent);
  void ShowFighters(const std::string& own, bool nextToOwn);
  void ShowArtifactName();
  void ShowColours(const std::string& own, bool nextToOwn);
  void ShowTimers(bool revealed);
  void UpdatePointers();

  bool canEnterNow_ = false;
  bool revealed_ = true;
  bool bossShown_ = false;
  bool lockShown_ = false;
  int baseDepth_ = 0;
  int contentIconRootDepth_ = 0;
};
