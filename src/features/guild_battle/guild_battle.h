#pragma once

#include "features/guild_battle/guild_battle_hud.h"
#include "features/guild_battle/guild_battle_ping.h"
#include "features/guild_battle/guild_battle_pointer.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "ui/framework/scene_popup_controller.h"

struct PvPRoomInfo;
struct TileBattleSeed;

class AlphaTweener;
class Button;
class ClipPlayer;
class UIListItemGuild;
class JoinedRoom;
class GuildBattleResult;
class TooltipBtn;
class Label;
class Panel;
class PositionTweener;
class RoomClient;
class ScrollView;
class Sprite;
class TextInput;
class Widget;
class BattleSettingBigSelector;
class GameView;
class GuildBattleTileInfoPopup;
struct BattleSettingPacket;
class GBTopBar;
class GuildBattleContributionViewer;
class GuildBattleMapCamera;
class TooltipBtn;
class UIList;
class GuildBattleMinimap;
struct GuildBattleMatchRecord;
struct GuildInfo;
struct GuildBattleState;
struct GuildPlayerState;
struct KillLog;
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
  // The effect that a ping of one kind shows on its tile.
  struct PingEffect : Object {
    GuidBattlePingItem::GBPingType PingType = GuidBattlePingItem::GBPingType::Warning;
    Handle<Node> Eff;  // the template copied under the tile
  };
  // The first of `effects` for the kind, or none.
  static Ref<PingEffect> FindPingEffect(const List<Ref<PingEffect>>& effects, int pingType);

  Handle<Node> tileMapParent;
  Handle<ScrollView> scrollView;
  Handle<GuildBattleTile> tileTemplate;
  Handle<GuildBattleTileInfoPopup> tileInfoPopup;
  Handle<Node> loading;
  Handle<AlphaTweener> tweenLoading;                  // fades the loading view out; the opening flight waits for it
  Handle<ClipPlayer> loadingAnim;                     // "Anim_VS", and "Anim_VS_Three" for three guilds
  Handle<Node> VSEff;                                 // shown once the versus has played
  List<Handle<UIListItemGuild>> loadingGuildViewers;  // the opposing guild, then the player's own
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
  Handle<UIList> chatList;                   // of UIListItemTextLog rows, newest first
  Handle<Widget> chatBalloon;                // a line of the log over a running battle
  Handle<Label> chatBalloonText;
  Handle<Label> loginMemberNum;
  Handle<TooltipBtn> loginMembers;  // the guild's fighters, online first
  Handle<TextInput> chatInput;
  Handle<Sprite> chatBarBackground;  // [optional] under the chat's line, in the player's side's colour
  // The sides' colours of the chat bar: the player's own guild is always blue.
  Color RedTeamChatBarColor = Color::Rgb(0xff4d5e, 0.22f);
  Color BlueTeamChatBarColor = Color::Rgb(0x58a8f0, 0.22f);
  Color GreenTeamChatBarColor = Color::Rgb(0x9be064, 0.22f);
  Handle<Node> openDeckSelectorRoot;
  Handle<Node> selectedDeckBtn;
  Handle<Node> deckPanel;
  Handle<BattleSettingBigSelector> bsSelector;
  Handle<Node> pingUIRoot;
  List<Handle<GuidBattlePingItem>> PingItems;  // [no-reflect] those under pingUIRoot
  List<Ref<PingEffect>> PingEffects;           // one for each kind of ping
  Handle<GuildBattleMapCamera> camera;
  Handle<GuildBattleMinimap> minimap;
  Handle<GuildBattleOuterTilePointer> outerTilePointer;
  // The scene's zoom settings, which no behaviour reads: the camera keeps its own limits and pace.
  float zoomInMax = 0.5f;
  float zoomOutMax = 0.2f;
  float zoomAmount = 1;
  Vec3 offset{0, 102, 0};           // of the view above a tile that an arrow moves it to
  Vec3 tileInfoOffset{0, -102, 0};  // of the view from a touched tile, which must stand clear of its panel
  Handle<Node> resultRoot;
  Handle<GuildBattleResult> result;  // the decided battle, as the entry screen and the records show it
  List<Handle<Node>> hideWhenPreview;
  Handle<Button> pvpOnObservingBtn;  // challenges the watched player
  Handle<Panel> overWatched;         // holds it, the balloon and the controls' button over the battle screen
  // The map's controls over a running battle: the two bars slide in over it, and the blocker keeps touches off it.
  Handle<Panel> topUIRoot;
  Handle<Panel> bottomUIRoot;
  Handle<PositionTweener> topUIMove;  // the bars' slides in from beyond their edges and out again
  Handle<PositionTweener> bottomUIMove;
  Handle<Panel> inBattleBlocker;
  Handle<Node> shoUIInBattleBtn;
  List<Handle<Node>> enableInBattle;   // [optional] shown only while a battle screen is open
  List<Handle<Node>> disableInBattle;  // [optional] hidden while one is

  static constexpr float kBattleSpeed = 1.3f;     // of a tile battle, and of one watched
  static constexpr float kReportSeconds = 0.1f;   // between two looks at the battle's inputs
  static constexpr float kReportWaitSeconds = 5;  // for a report to leave before the next one
  // Of the wall's clock, for the room to deal an attacked tile's fight, and to settle it by its replay.
  static constexpr double kFightAnswerSeconds = 30;
  static constexpr float kBalloonWidth = 280;
  static constexpr float kSmallestText = 14;  // as drawn, on a widget shown scaled down
  // Of a stage reward's slot: where its name starts, and its value's margin from the right edge.
  static constexpr float kSlotNameLeft = 78;
  static constexpr float kSlotMargin = 16;

  // The battle's fighters of both guilds, guests left out: how many, and the member list's tooltip.
  struct MemberList {
    int count = 0;
    std::string tooltip;
  };
  static MemberList MembersOf(const GuildBattleState& battle, DateTime now);
  // Where the deck registered for a match is kept, inside the cache folder; empty when the ids would lead out of it.
  static std::string DeckCachePath(const std::string& matchId, const std::string& playerId);
  // The deck that a kept file holds, or none when the file is not a code that reads back as a deck.
  static Ref<BattleSettingPacket> ReadDeckCode(const Value& kept);

  // `opponent` is the first guild the match record sets against the player's own.
  void Init(const Ref<UserInfo>& player, const Ref<GuildInfo>& opponent, Entry entry);
  Ref<JoinedRoom> GetRoom() const { return room; }
  Ref<UserInfo> Player() const { return user; }
  std::string RoomScheme() const;  // of the room server's end point: other rooms of the battle speak it too
  Ref<GuildBattleState> State() const;
  Ref<GuildPlayerState> Me() const;  // none while the room has not told of the player
  bool IsPreview() const { return isPreview; }
  bool IsGuest() const;
  bool IsBattleSettingSelected() const;
  bool IsMapShown() const;                                              // built, and no longer behind the loading view
  bool IsLoading() const { return isLoading; }                          // the versus still plays
  Ref<SimpleGuildInfo> GetGuildInfo(const std::string& guildId) const;  // none for a guild not in the battle
  const List<Handle<GuildBattleTile>>& TileViews() const { return tileMap; }
  List<Ref<SimpleGuildInfo>> guildInfos;  // [no-reflect] the guilds of the battle

  void OnClick(const Ref<Tile>& tile);
  void HideTileInfoPopup();
  void HideTileInfoPopup(const Ref<Tile>& pressed);
  void MoveToTile(const Handle<GuildBattleTile>& tile, Vec3 moveOffset);
  void AddPointerTarget(const Handle<GuildBattleTile>& tile, GuildBattleOuterTilePointer::PointerType type,
                        std::optional<DateTime> end);
  void RemovePointerTarget(const Handle<GuildBattleTile>& tile, GuildBattleOuterTilePointer::PointerType type);
  void SetPingCoolTime();
  void ShowPingEffOnTile(const Handle<GuildBattleTile>& tile, int pingType);
  void OnZoomed(float zoomScale);
  void OnOpeningAnimationEnded();
  void OnOpeningShown();
  void Attack(const Ref<Tile>& tile);
  void ForceSecure(const Ref<Tile>& tile);
  // Watches the tile battle that another player fights on the tile, replaying the inputs the room holds of it.
  void ObserveTile(const Ref<Tile>& tile);
  void ObserveTileBattle();  // onClick of pvpOnObservingBtn: a duel with the watched player
  const std::string& ObservedTile() const { return observeTileID; }
  void OnChat();
  int ChatLinesOfMine() const;  // in the room's log
  void ShowChatBalloon(const std::string& text);
  // The balloon's text: cut, with "...", to what fits in `width` as `measure` prints it.
  static std::string FitBalloonText(const std::string& text, float width,
                                    const std::function<float(const std::string&)>& measure);
  void ShowUIForBattle();  // onClick: the map's controls slide in over the battle
  void HideUIForBattle();  // onClick: and out again
  void SlideControlsIn();  // the bars come in from the screen's edges: over a battle, and once the map has flown in
  // The tiles whose look a change of the tile at `index` may alter: it and those less than three steps from it.
  static List<int> TilesNear(const GuildBattleState& battle, int index);
  void OpenDeckSelector();
  void RegisterDeck(int index);  // the deck picked, once the player says yes
  void ShowSelectedDeck();
  void CloseDeckSelector();
  void ShowExit();
  void ShowRewards();     // onClick: the battle's reward tables, at the player's step
  void ShowScoreBoard();  // onClick: the guild's players and their parts
  void SetBossTimerTooltip(const GuildBattleState& battle);  // when each boss rises and what it may drop
  void ReqClose() override;
  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void OnCreate() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;
  void OnEnable() override;
  void Join();
  void OnConnected(const Ref<JoinedRoom>& joined);
  Routine ShowLoading();
  void FillChatList();
  void TextLogsOnOnAdd(const Ref<TextLog>& line);
  void KillLogsOnOnAdd(const Ref<KillLog>& log, int index);
  void PlayerStateAdded(const Ref<GuildPlayerState>& player, const std::string& key);
  void PlayerStateChanged(const Ref<GuildPlayerState>& player, const std::string& key);
  void RaiseOverBattle();
  void LowerFromBattle();
  void SetControlsShown(bool shown);
  Vec3 SlideOf(const Handle<Panel>& group) const;
  Handle<PositionTweener> MoveOf(const Handle<Panel>& group) const;
  Routine AfterSlideOut();
  void SetDeckSelectorShown(bool shown);
  Routine SendUserAction();
  void ShowFoundArtifact(const Handle<GameView>& view, int artifactId);
  void SetBattleSpeed();
  void RoomOnOnStateChange(bool isFirstState);
  void BuildMap(const GuildBattleState& battle);
  void TileMapOnOnChange(int index);
  void TileInfoFollows(const Ref<Tile>& value);
  void StartDuelWhenReady();  // the duel opens once both its room and its pass have come
  void UpdateActionCount(const Ref<GuildPlayerState>& player);            // the actions left, on their label
  void UpdateLoginMembers(const GuildBattleState& battle, DateTime now);  // the count and the tooltip
  void BattleSettingIndexRegistered(int index);
  void UpdateHud();  // every second: the actions and the next one's time, the revival, the battle's end
  void ShowDeckButtons();
  void ShowPingGroup();
  // The bars over the map: the guilds and their scores, the latest duels, the player's contribution, the artifacts
  // held and left, and the boss to come.
  void InitBars(const GuildBattleState& battle);
  void UpdateScores(const GuildBattleState& battle);
  void UpdateKillLogs(const GuildBattleState& battle);
  void OnArtifactAdded(int artifactId);
  void UpdateRemainArtifact(const GuildBattleState& battle);
  Routine UpdateBossAppearTimer();
  void BuildGuildInfos(const GuildBattleState& battle);
  Routine UpdateByTime();
  Routine Reconnect();
  void SetNotiData();
  Routine StartBattle();  // the tile battle the room deals the player
  Routine StartPvP();     // the duel
  // The room has named a battle for the player other than the one under way, or the player has left the map.
  bool NewBattleDataOrGone() const;
  Ref<TileBattleSeed> ShowTileBattleLoading(const std::string& battleData);
  void OnTileBattleEnd(bool win, bool quit);
  void ShowResult(const Value& record);
  void Disconnect();
  void OnRoomError(int code);
  void ShowDecided(const Ref<GuildBattleMatchRecord>& record);
  List<Ref<GuildPlayerState>> OwnPlayers() const;
  void OnBattleStart();
  void OnBattleEnd();
  void OnSystemCommand(const Value& body);
  Routine ShowOwnArtifact(std::string key, int artifactId, bool taken);
  void ReadDeckCache();
  Routine StartObserve(std::string tileId);
  Routine PlayObserve(std::string tileId);
  void EndObserve();
  Ref<Tile> TileById(const std::string& tileId) const;
  void WriteDeckCache(int index);

  Ref<UserInfo> user;
  Ref<GuildInfo> otherGuild;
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
  int shownArtifacts = 0;
  std::string oldTileInfoPopupTileID;
  int prevBattleSettingIndex = -1;
  int refusalsHeard = 0;  // the room's refusals of the player's messages, counted so that an attack knows its own
  std::string curBattleTileID;
  std::string battleData;     // of the running tile battle
  Ref<PvPRoomInfo> duelInfo;  // of the duel dealt to the player, until its pass has come too
  int duelDeck = 0;
  std::string duelTicket;  // the pass into the duel's room, sent to this seat alone
  std::string duelTicketRoom;
  Handle<GameView> singleBattleView;
  Handle<ScenePopupController> pvpBattleView;
  float speedBefore = 1;  // the player's battle speed, given back when the battle over the map closes
  bool battleSpeedSet = false;
  bool isLoading = true;
  bool openingDone = false;  // the map has flown in and its controls are out
  bool refilledLog = false;  // the last step of the room was a first state, which brought the whole log
  std::string myRole;        // the player's role in the guild
  struct PanelOrder {
    std::string layer;
    int order = 0;
    int depth = 0;
  };
  List<PanelOrder> savedOrders;    // of the panels raised over a battle, while they are
  RoutineHandle reconnectRoutine;  // the running reconnect, or none
  bool resultShown = false;
  bool decidedShown = false;  // the result view shows a record with its winner
  std::string shownActions;
  RoutineHandle startBattle;                             // the running start of a tile battle, or none
  RoutineHandle startPvP;                                // the running start of a duel, or none
  RoutineHandle startObserve;                            // the running start of a watch, or none
  std::string observeTileID;                             // of the tile whose battle is watched; empty when none
  int observeActionIdx = -1;                             // the next of its inputs to replay
  int mapWidth = 7;                                      // tiles across the map's middle row
  Ref<BattleSettingPacket> selectedBattleSettingPacket;  // the deck as it was registered, or none
};
