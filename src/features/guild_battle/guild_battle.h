#pragma once

#include "features/guild_battle/guild_battle_hud.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "ui/framework/scene_popup_controller.h"

struct PvPRoomInfo;

class Button;
class JoinedRoom;
class GuildBattleResult;
class TooltipBtn;
class Label;
class Panel;
class RoomClient;
class ScrollView;
class Sprite;
class TextInput;
class Widget;
class BattleSettingSelector;
class GameView;
class GuildBattleTileInfoPopup;
struct BattleSettingPacket;
class GBTopBar;
class GuildBattleContributionViewer;
class GuildBattleMapCamera;
class TooltipBtn;
class UIList;
class GuildBattleMinimap;
class GuidBattlePingItem;
struct GuildBattleMatchRecord;
struct GuildBattleState;
struct GuildPlayerState;
struct TextLog;
struct Tile;
struct UserInfo;

// "GuildBattle": a running guild battle. It joins its guild's room of the match, whose state is the one truth, draws
// the map from it and keeps it in step; every move is a message to the room, which decides. A tile battle is played
// here on the seed the room dealt, its inputs reported as it goes, and its end sent to the room, which replays it.
class GuildBattle : public ScenePopupController {
 public:
  // Where the entry screen found the battle.
  struct Entry {
    std::string endPoint;
    std::string roomId;
    std::string ticket;
    bool preview = false;
  };

  Handle<Node> tileMapParent;
  Handle<ScrollView> scrollView;
  Handle<GuildBattleTile> tileTemplate;
  Handle<GuildBattleTileInfoPopup> tileInfoPopup;
  Handle<Node> loading;
  Handle<Label> userActionCount;
  Handle<Label> userActionCountTimer;
  Handle<Node> reviveRoot;
  Handle<Label> reviveTimer;
  Handle<GBTopBar> topBar_2Guild;
  Handle<GBTopBar> topBar_3Guild;
  Handle<GuildBattleContributionViewer> contributionViewer;
  Handle<UIList> artiList;  // the artifacts the guild holds
  Handle<Label> LBBossAppearTimer;
  Handle<TooltipBtn> bossAppearTooltip;  // [optional]
  Handle<Label> LBRemainArtifact;
  Handle<TooltipBtn> remainArtifactTooltip;  // [optional]
  List<Handle<Label>> logLines;              // newest first
  Handle<Label> loginMemberNum;
  Handle<TooltipBtn> loginMembers;  // the guild's fighters, online first
  Handle<TextInput> chatInput;
  Handle<Node> openDeckSelectorRoot;
  Handle<Node> selectedDeckBtn;
  Handle<Node> deckRegisterBtn;
  Handle<Node> deckPanel;
  Handle<BattleSettingSelector> bsSelector;
  Handle<Node> pingUIRoot;
  List<Handle<GuidBattlePingItem>> PingItems;  // [no-reflect] those under pingUIRoot
  List<Handle<Node>> PingEffects;              // by ping type: the warning's, then the help's
  Handle<GuildBattleMapCamera> camera;
  Handle<GuildBattleMinimap> minimap;
  Handle<GuildBattleOuterTilePointer> outerTilePointer;
  Vec3 offset{0, 102, 0};           // of the view above a tile that an arrow moves it to
  Vec3 tileInfoOffset{0, -102, 0};  // of the view from a touched tile, which must stand clear of its panel
  Handle<Node> resultRoot;
  Handle<GuildBattleResult> result;  // the decided battle, as the entry screen and the records show it
  List<Handle<Node>> hideWhenPreview;
  Handle<Button> pvpOnObservingBtn;  // challenges the watched player
  Handle<Panel> overWatched;         // holds it over the battle screen

  static constexpr int kLogLines = 6;

  // One line of the battle's log as its label shows it. A member's chat is plain text: the colour codes of the
  // battle's own lines are not read in it.
  struct LogLine {
    std::string text;
    bool markup = true;
  };
  static LogLine TextOfLog(const TextLog& line, const GuildBattleState& battle);
  // The guild's members in the battle, guests left out: how many, and the member list's tooltip.
  struct MemberList {
    int count = 0;
    std::string tooltip;
  };
  static MemberList MembersOf(const GuildBattleState& battle, DateTime now);
  // Where the deck registered for a match is kept, inside the cache folder; empty when the ids would lead out of it.
  static std::string DeckCachePath(const std::string& matchId, const std::string& playerId);

  void Init(const Ref<UserInfo>& player, Entry entry);
  Ref<JoinedRoom> GetRoom() const { return room; }
  Ref<UserInfo> Player() const { return user; }
  std::string RoomScheme() const;  // of the room server's end point: other rooms of the battle speak it too
  Ref<GuildBattleState> State() const;
  Ref<GuildPlayerState> Me() const;  // none while the room has not told of the player
  bool IsPreview() const { return isPreview; }
  bool IsGuest() const;
  bool IsBattleSettingSelected() const;
  bool IsMapShown() const;                                              // built, and no longer behind the loading view
  Ref<SimpleGuildInfo> GetGuildInfo(const std::string& guildId) const;  // none for a guild not in the battle
  const List<Handle<GuildBattleTile>>& TileViews() const { return tileMap; }
  List<Ref<SimpleGuildInfo>> guildInfos;  // [no-reflect] the guilds of the battle

  void OnClick(const Ref<Tile>& tile);
  void HideTileInfoPopup();  // onClick of the pop-up's close button
  void HideTileInfoPopup(const Ref<Tile>& pressed);
  void MoveToTile(const Handle<GuildBattleTile>& tile, Vec3 moveOffset);
  void AddPointerTarget(const Handle<GuildBattleTile>& tile, GuildBattleOuterTilePointer::PointerType type,
                        std::optional<DateTime> end);
  void RemovePointerTarget(const Handle<GuildBattleTile>& tile, GuildBattleOuterTilePointer::PointerType type);
  void SetPingCoolTime();
  void ShowPingEffOnTile(const Handle<GuildBattleTile>& tile, int pingType);
  void OnZoomed(float zoomScale);
  void OnOpeningAnimationEnded();
  void Attack(const Ref<Tile>& tile);
  void ForceSecure(const Ref<Tile>& tile);
  // Watches the tile battle that another player fights on the tile, replaying the inputs the room holds of it.
  void ObserveTile(const Ref<Tile>& tile);
  void ObserveTileBattle();  // onClick of pvpOnObservingBtn: a duel with the watched player
  const std::string& ObservedTile() const { return observeTileID; }
  void OnChat();
  void OpenDeckSelector();
  void RegisterDeck();
  void ShowSelectedDeck();
  void CloseDeckSelector();
  void ShowExit();
  void ShowRewards();     // onClick: the battle's reward tables, at the player's step
  void ShowScoreBoard();  // onClick: the guild's players and their parts
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void OnCreate() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;
  void OnConnected(const Ref<JoinedRoom>& joined);
  void OnStateChange(bool first);
  void BuildMap(const GuildBattleState& battle);
  void TileChanged(int index);
  void StartDuelWhenReady();
  void UpdateHud();
  void UpdateLogs();
  // The bars over the map: the guilds and their scores, the latest duels, the player's contribution, the artifacts
  // held and left, and the boss to come.
  void InitBars(const GuildBattleState& battle);
  void UpdateBars(const GuildBattleState& battle);
  void UpdateKillLogs(const GuildBattleState& battle);
  void OnArtifactAdded(int artifactId);
  void UpdateRemainArtifact(const GuildBattleState& battle);
  Routine UpdateBossAppearTimer();
  void SetBossTimerTooltip(const GuildBattleState& battle);
  void BuildGuildInfos(const GuildBattleState& battle);
  Routine UpdateByTime();
  Routine Reconnect();
  void SetNotiData();
  void StartTileBattle(std::string seedJson);
  void SendUserActions();
  Routine CloseWhenShown(Handle<GameView> view);
  void OnTileBattleEnd(bool win, bool quit);
  void ShowResult(const Value& record);
  void Disconnect();
  void OnRoomError(int code);
  void ShowDecided(const Ref<GuildBattleMatchRecord>& record);
  List<Ref<GuildPlayerState>> OwnPlayers() const;
  void OnBattleStart();
  void OnBattleEnd();
  void OnSystemCommand(const Value& body);
  Routine ShowOwnArtifact(std::string key, int artifactId);
  void ReadDeckCache();
  Routine StartObserve(std::string tileId);
  Routine PlayObserve(std::string tileId);
  void EndObserve();
  Ref<Tile> TileById(const std::string& tileId) const;
  void WriteDeckCache(int index);

  Ref<UserInfo> user;
  Entry entry_;
  bool isPreview = false;
  Ref<RoomClient> client;
  Ref<JoinedRoom> room;
  List<Handle<GuildBattleTile>> tileMap;
  List<std::string> tileDigests;  // of each tile as last shown
  bool initFinished = false;
  Handle<GuildBattleTile> myStartTile;
  Handle<GBTopBar> curTopBar;
  List<Ref<GuildBattleArtifactInfo>> artifactInfos;
  int shownKillLogs = 0;
  int shownArtifacts = 0;
  std::string oldTileInfoPopupTileID;
  int prevBattleSettingIndex = -1;
  std::string curBattleTileID;
  std::string battleData;     // of the running tile battle
  Ref<PvPRoomInfo> duelInfo;  // of the duel dealt to the player, until its pass has come too
  int duelDeck = 0;
  std::string duelTicket;  // the pass into the duel's room, sent to this seat alone
  std::string duelTicketRoom;
  Handle<GameView> singleBattleView;
  Handle<ScenePopupController> pvpBattleView;
  int reported = 0;  // inputs of the running tile battle that the room has been sent
  bool reconnecting = false;
  bool resultShown = false;
  std::string shownActions;
  std::string observeTileID;                             // of the tile whose battle is watched; empty when none
  int observeActionIdx = -1;                             // the next of its inputs to replay
  int mapWidth = 7;                                      // tiles across the map's middle row
  Ref<BattleSettingPacket> selectedBattleSettingPacket;  // the deck as it was registered, or none
};
