#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class JoinedRoom;
class Label;
class RoomClient;
class ScrollView;
class Sprite;
class TextInput;
class Widget;
class BattleSettingSelector;
class GameView;
class GuildBattleTileInfoPopup;
struct BattleSettingPacket;
struct GuildBattleState;
struct GuildPlayerState;
struct TextLog;
struct Tile;
struct UserInfo;

// One tile of the guild battle's map: its picture, the colour of its owner, its points and content, who fights on it,
// and its lock. It holds no rules: everything it shows follows from its tile and the room's state.
class GuildBattleTile : public Component {
 public:
  Handle<Sprite> tileImg;
  Handle<Sprite> capturedColor;
  Handle<Sprite> outline;
  Handle<Label> tilePoint;
  Handle<Sprite> contentIcon;
  Handle<Label> fighter;      // the name of whoever fights on it
  Handle<Label> lockedTimer;  // [optional]
  Handle<Button> contentBtn;

  Ref<Tile> data;  // [no-reflect]
  bool canEnterNow = false;

  void Init(const Ref<Tile>& tile, const GuildBattleState& battle);
  void Apply(const Ref<Tile>& tile, const GuildBattleState& battle);
  void UpdateUI(const GuildBattleState& battle);
  void TileClick();  // onClick of contentBtn
};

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

  Handle<Widget> mapContent;  // the map as large as it is drawn, which the scroll view moves
  Handle<Node> tileMapParent;
  Handle<ScrollView> scrollView;
  Handle<GuildBattleTile> tileTemplate;
  Handle<GuildBattleTileInfoPopup> tileInfoPopup;
  Handle<Node> loading;
  Handle<Label> userActionCount;
  Handle<Label> userActionCountTimer;
  Handle<Node> reviveRoot;
  Handle<Label> reviveTimer;
  Handle<Label> timer;
  Handle<Label> myGuildName;
  Handle<Label> myScore;
  Handle<Label> otherGuildName;
  Handle<Label> otherScore;
  List<Handle<Label>> logLines;  // newest first
  Handle<Label> loginMemberNum;
  Handle<TextInput> chatInput;
  Handle<Node> openDeckSelectorRoot;
  Handle<Node> selectedDeckBtn;
  Handle<Node> deckRegisterBtn;
  Handle<Node> deckPanel;
  Handle<BattleSettingSelector> bsSelector;
  Handle<Node> pingUIRoot;
  List<Handle<Button>> pingItems;  // Warning, then Help
  Handle<Label> pingHint;
  Handle<Node> resultRoot;
  Handle<Label> resultTitle;
  Handle<Label> resultText;
  List<Handle<Node>> hideWhenPreview;

  static constexpr float kZoomMin = 0.2f;
  static constexpr float kZoomMax = 0.5f;
  static constexpr int kLogLines = 6;

  // One line of the battle's log as its label shows it. A member's chat is plain text: the colour codes of the
  // battle's own lines are not read in it.
  struct LogLine {
    std::string text;
    bool markup = true;
  };
  static LogLine TextOfLog(const TextLog& line, const GuildBattleState& battle);
  // Where the deck registered for a match is kept, inside the cache folder; empty when the ids would lead out of it.
  static std::string DeckCachePath(const std::string& matchId, const std::string& playerId);

  void Init(const Ref<UserInfo>& player, Entry entry);
  Ref<JoinedRoom> GetRoom() const { return room; }
  Ref<GuildBattleState> State() const;
  Ref<GuildPlayerState> Me() const;  // none while the room has not told of the player
  bool IsPreview() const { return isPreview; }
  bool IsGuest() const;
  bool IsBattleSettingSelected() const;

  void OnClick(const Ref<Tile>& tile);
  void HideTileInfoPopup();
  void Attack(const Ref<Tile>& tile);
  void ForceSecure(const Ref<Tile>& tile);
  void ArmPing(int type);  // onClick of a ping item: the next tile touched gets the ping
  void OnChat();
  void OpenDeckSelector();
  void RegisterDeck();
  void ShowSelectedDeck();
  void CloseDeckSelector();
  void ZoomIn();
  void ZoomOut();
  void ShowExit();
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
  void UpdateHud();
  void UpdateLogs();
  void Zoom(float scale);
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
  void OnSystemCommand(const Value& body);
  Routine ShowOwnArtifact(std::string key, int artifactId);
  void ReadDeckCache();
  void WriteDeckCache(int index);

  Ref<UserInfo> user;
  Entry entry_;
  bool isPreview = false;
  Ref<RoomClient> client;
  Ref<JoinedRoom> room;
  List<Handle<GuildBattleTile>> tileMap;
  List<std::string> tileDigests;  // of each tile as last shown
  bool initFinished = false;
  float curZoomScale = 0.4f;
  int armedPing = -1;
  int prevBattleSettingIndex = -1;
  std::string curBattleTileID;
  std::string battleData;  // of the running tile battle
  Handle<GameView> singleBattleView;
  Handle<ScenePopupController> pvpBattleView;
  int reported = 0;  // inputs of the running tile battle that the room has been sent
  bool reconnecting = false;
  bool resultShown = false;
  std::string shownActions;
  int mapWidth = 7;                                      // tiles across the map's middle row
  Ref<BattleSettingPacket> selectedBattleSettingPacket;  // the deck as it was registered, or none
};
