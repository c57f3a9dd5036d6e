#pragma once

#include "battle/engine/pvp_master.h"
#include "battle/model/card_info.h"
#include "battle/view/widgets/card_control_center.h"
#include "ui/framework/scene_popup_controller.h"

class CardViewerSimple;
class GameView;
class JoinedRoom;
class Label;
class PvPLoading;
class PvPRankItem;
class PvPTurnPassUI;
class PvpMonListView;
class RoomClient;
class Widget;
struct BattleRoomState;
struct BattleSeed;
struct GMPvP;
struct PlayerState;
struct PvPInfoPacket;
struct PvPResultInfo;
struct PvPRoomInfo;
struct UserInfo;

// "PvPScene": one live match, against another player through the battle room. Both players' engines run here side by
// side, built from the room's seeds and fed the room's one list of actions in its order, so that every game and every
// watcher computes the same battle. The player's own actions are played at once and sent; the room numbers them, and
// a list that differs from what was played is replayed from the start. The room alone decides the winner.
class PvPScene : public ScenePopupController, public UserActionHandler, public TouchListener {
 public:
  static constexpr float kHeartBeatSeconds = 0.5f;
  static constexpr float kHeartBeatLostSeconds = 10;
  static constexpr float kResumeGraceSeconds = 5;
  static constexpr int kReconnectTries = 19;
  static constexpr float kTimeoutResendSeconds = 0.5f;
  static constexpr float kGameSpeed = 1.3f;

  // A moment of the match that the room hears of, tied to the action that made it.
  struct PvPViewerMessage : Object {
    std::string Type;
    std::string Target;
    int Index = 0;
    int UserActionIndex = 0;
  };

  // The particle effect on each side's nexus, first side first, in matches of one mode.
  struct NexusEff : Object {
    std::string Type;  // the match's GameMod
    List<Handle<Node>> effTemplates;
  };
  // How a nexus and an inhibitor break in matches of one mode.
  struct DestroyEff : Object {
    std::string GameMod;
    Handle<Node> nexusDestroyEff;      // [optional]
    Handle<Node> inhibitorDestroyEff;  // [optional]
  };

  Handle<Node> root;  // the overlay, shown once the versus screen is done
  Handle<Label> nickname1;
  Handle<Label> nickname2;
  Handle<Label> turn1;
  Handle<Label> turn2;
  Handle<CardViewerSimple> repCard1;          // [optional]
  Handle<CardViewerSimple> repCard2;          // [optional]
  Handle<PvPRankItem> pvpTier1;               // [optional]
  Handle<PvPRankItem> pvpTier2;               // [optional]
  Handle<PvPTurnPassUI> turnPassTemplate;     // the turn banner, copied once at creation
  Handle<PvPTurnPassUI> turnPass;             // [optional] that copy
  List<Handle<PvpMonListView>> monListViews;  // the monsters waiting to enter each side, 0 for the first
  Handle<Widget> monList;                     // [optional]
  Handle<Widget> sizeChecker;                 // its width is the distance between the two boards
  Handle<Node> blocker;                       // until the first turn passes
  Handle<Node> monPassEff;                    // [optional]
  Handle<Node> monArriveEff;                  // [optional]
  Handle<Node> monAddEff;                     // [optional]
  Handle<Node> monRemoveEff;                  // [optional]
  List<Ref<NexusEff>> nexusEffTemplates;
  List<Ref<DestroyEff>> destroyEffTemplates;

  Handle<GameView> gv1;                             // [no-reflect]
  Handle<GameView> gv2;                             // [no-reflect]
  List<Handle<GameView>> gameViews;                 // [no-reflect]
  Map<std::string, Handle<GameView>> mapGameViews;  // [no-reflect] by player id
  List<Ref<BattleSeed>> seeds;
  Ref<PvPMaster> pvp;
  Ref<JoinedRoom> room;    // [no-reflect]
  Ref<RoomClient> client;  // [no-reflect]
  Ref<UserInfo> user;
  bool observer = false;
  Handle<PvPLoading> loading;  // [no-reflect] while the versus screen is open
  bool over = false;
  bool showDiaryButtonBackup = false;
  bool showChatButtonBackup = false;
  bool showPassButtonBackup = false;
  Ref<PvPInfoPacket> pvpInfo;
  float lastHB = 0;            // unscaled seconds
  double sendTurnTimeout = 0;  // real seconds
  double sendMonsterPopupTimeout = 0;
  RoutineHandle reconnectRoutine;  // [no-reflect] the reconnect routine, while it runs
  bool started = false;
  Ref<PvPResultInfo> resultInfo;
  List<Ref<PvPViewerMessage>> _viewerMessages;
  int actionIndex = 0;
  List<Ref<UserAction>> actionBuffer;
  bool singlePlay = false;
  int validatedActionIndex = 0;
  bool broken = false;
  List<Ref<PvPViewerMessage>> _viewerMessagesBuffer;
  // Moves that this game played and the room's list lacks since a seat was taken back in a match made again after
  // the server stopped, from place shownTailFrom on: each is checked as the room places it again.
  List<Ref<UserAction>> shownTail;
  int shownTailFrom = 0;
  bool ff = false;
  int64_t pausedTicks = 0;  // 100 ns of the wall clock
  float resumedAt = 0;      // unscaled seconds
  std::string currentTurn;
  Handle<ScenePopupController> resultPopup;  // [no-reflect]
  double currentServerTime = 0;              // ms of the room's clock
  int heartBeats = 0;                        // "HeartBeat"s sent, for the record
  int connections = 0;                       // seats taken, the first and those taken back, for the record
  float cameraX = 0;                         // where the view stands, in world units: over one board or between

  // Entry points; the caller opened the scene with itself as listener.
  void Init(const Ref<UserInfo>& player, int battleSettingIndex, CardInfo::StatReviseType reviseType,
            const Ref<PvPRoomInfo>& roomInfo, bool single, bool callReqPvPStart);
  void InitForObserver(const Ref<UserInfo>& player, CardInfo::StatReviseType reviseType,
                       const Ref<PvPRoomInfo>& roomInfo, bool callReqPvPStart);

  // A side's representative card beside its board, shown outside the ranked match: the player's own hero reads as
  // their card menu shows it, the opponent's as their seed says.
  static void ShowLeaderCard(const Handle<CardViewerSimple>& viewer, const Ref<BattleSeed>& seed,
                             const Ref<UserInfo>& player, bool ranked);

  bool IsConnected() const { return bool(room); }
  Ref<BattleRoomState> RoomState() const;
  // Dropped for a watcher and without a room.
  // The message's number for JoinedRoom::HasSent (0 when dropped), or none when a watcher or no room sends nothing.
  std::optional<int64_t> SendToPvPRoom(const std::string& type, const Value& body = {});
  void SendHeartBeat();

  // The boards' input.
  void Action(const Ref<UserAction>& act) override;
  void OnPressStateChange(PressState state) override;
  void OnHoverStateChange(HoverState state) override;

  // Controls of the scene.
  void OnOption();
  void OnExit();
  void ReqClose() override { OnExit(); }
  bool CanClose() override { return false; }
  void SetCenter();
  void ShowOtherPlayerOn();
  void ShowOtherPlayerOff();
  void _Start();

  void Close() override;
  void Disconnect();
  void RollbackSpeed();
  void OnRefreshRequest();
  void ForceRefresh();
  void ShowReplayedBoards();
  void Focus(const std::string& userId, float delay);

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The engine of the side that shows a player, or none.
  Ref<GMPvP> EngineOf(const Handle<GameView>& view) const;
  bool IsLocalSide(const std::string& userId) const;

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnAppPause(bool paused) override;

 private:
  void OnFrame() override;
  void CommonStart(const Ref<PvPRoomInfo>& roomInfo, bool callReqPvPStart);
  void OpenLoading(CardInfo::StatReviseType reviseType);
  void OnConnected(const Ref<JoinedRoom>& joined);
  void TakeUpShownTail(const Ref<BattleRoomState>& before);
  void OnStateChange();
  void OnStatusChange(const List<std::pair<std::string, Value>>& fields);
  void OnPlayerChange(const std::string& key, const Ref<PlayerState>& player);
  void OnLeave(int code);
  void OnHeartBeat(const Value& body);
  void ExceptionHandling(int code, const std::string& message);
  Routine Reconnect(std::string roomId, std::string sessionId);
  void CheckTimeouts();
  void OnQuit();

  // Lockstep
  void CreateGameViews();
  void ViewsOpened();
  Routine CreateViewsWhenSeated();
  Routine SendMessageUntil(std::string type, Value body, std::function<bool()> condition);
  Routine Start__();
  void DressSide(GameView& view, int side, const std::string& mod);
  void OfferHeldCards(const GameView& view);
  void StartLoops();
  void StopLoops();
  Routine GameLoop();
  Routine handleMsg(Ref<PvPMaster::PvPMessage> msg, Ref<UserAction> act);
  Routine actionSendLoop();
  Routine actionValidateLoop();
  Routine viewerMessageSendLoop();
  Ref<UserAction> RoomAction(int index) const;
  int RoomActionCount() const;
  void AddViewerMsg(const std::string& type, const std::string& target, const Ref<UserAction>& act);
  void CheckViewEventPre(const Ref<PvPMaster::PvPMessage>& msg, const Ref<UserAction>& act);
  void CheckViewEvent(const Ref<PvPMaster::PvPMessage>& msg, const Ref<UserAction>& act);
  Handle<GameView> ViewOf(const std::string& userId) const;
  void TurnStartOn(const std::string& userId);

  // Display
  void UpdateTurnText(const Handle<Label>& label, const Handle<GameView>& view);
  void RaiseOverlay();
  float HalfDistance() const;
  void PlaceViews();
  void OnTurnPassed(const std::string& userId);
  void OnMonPass(const Handle<IPopup>& from, const Value& monster, const Value& fell);
  void OnMonArrive(const Handle<IPopup>& from, const Value& holder, const Value& at);
  Routine ShowPvPResult();
  Routine ShowAbnormalEnd();
  void OpenResultScreen(bool arena);

  int generation_ = 0;  // of the play loops: a replay starts a new one and the old ones end
  int viewsLoaded_ = 0;
  float timeScaleBack_ = 1;
};
