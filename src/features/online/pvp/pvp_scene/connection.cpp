// The match's connection: the join, the heartbeat, the opponent's deadlines, losing and taking back the seat, pause and
// resume, quitting and closing.
#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_seed.h"
#include "battle/view/scene/game_view.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_states.h"
#include "core/services/app_util.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/clock.h"
#include "ui/framework/screen.h"

namespace {

// Goes out as GMVersion in the options of both joins, the player's and the watcher's. Taking a
// seat back passes only the room and session ids and a fresh state.
constexpr const char* kGMVersion = "3.5.49";
constexpr float kRefreshDelay = 0.5f;
constexpr float kFetchAfterQuit = 3;
// A tick is 100 ns, the unit that WallTicks returns: 1,000,000,000 ns / 100 = 10,000,000 to a
// second.
constexpr int64_t kTicksPerSecond = 10'000'000;

// Reads the system's clock rather than the frame clock, and serves only to measure how long a
// pause lasted.
int64_t WallTicks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
             .count() /
         100;
}

// lastHB and resumedAt are both taken from this clock, and OnFrame compares them with it; a mark
// from another clock would upset the test for a lost connection.
float UnscaledNow() { return static_cast<float>(FrameClock::UnscaledNow()); }

}  // namespace

void PvPScene::OnCreate() {
  ScenePopupController::OnCreate();
  // With a loading screen, the root stays hidden until PvPLoadingShowFinished has made the views.
  if (root) root->SetActive(false);
  pvp = New<PvPMaster>();
  // The banner stands over both boards, in the match's own overlay beside its template.
  if (turnPassTemplate) {
    turnPass = Instantiate(turnPassTemplate, turnPassTemplate->GetNode()->Parent());
    turnPass->GetNode()->SetActive(false);
  }
}

// The screen that goes leaves its room as its close does. A game the system ends without a word keeps its seat for
// the game that starts next: its connection is lost rather than left.
void PvPScene::OnDestroy() {
  // Also runs after a Close or a guild duel's exit that has already let the room go: Disconnect
  // then finds no room and returns.
  Disconnect();
  ScenePopupController::OnDestroy();
}

// Null while no room is held. A reconnect brings a new state object, so ask again after any wait
// instead of keeping the old one.
Ref<BattleRoomState> PvPScene::RoomState() const { return room ? room->State<BattleRoomState>() : nullptr; }

void PvPScene::CommonStart(const Ref<PvPRoomInfo>& roomInfo, bool callReqPvPStart) {
  if (callReqPvPStart) Send(EPopupMsg::ReqPvPStart);
  // The three answers are kept for Close, which sends them back so that the diary, chat and pass
  // buttons return to what they were before the match.
  Send(EPopupMsg::IsShowDiaryButton,
       {CallbackObject<bool>(BindWeak([this](bool shown) { showDiaryButtonBackup = shown; }))});
  Send(EPopupMsg::IsShowChatButton,
       {CallbackObject<bool>(BindWeak([this](bool shown) { showChatButtonBackup = shown; }))});
  Send(EPopupMsg::IsShowPassButton,
       {CallbackObject<bool>(BindWeak([this](bool shown) { showPassButtonBackup = shown; }))});
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->BGMFadeOut(33);
  if (blocker) blocker->SetActive(true);
  // Must exist before either kind of join, and stays for the whole match: Reconnect asks the same
  // client for the seat again.
  client = New<RoomClient>(ClientUtil::GetEndPoint(roomInfo->address, roomInfo->scheme));
}

void PvPScene::OpenLoading(CardInfo::StatReviseType reviseType) {
  ClientUtil::LoadScene<PvPLoading>("PvPLoading", BindWeak([this, reviseType](Handle<PvPLoading> screen) {
                                      loading = screen;
                                      screen->Init(user, reviseType);
                                      // The loading scene and the join finish in either order. If
                                      // the room came first it is handed over here; if the screen
                                      // came first, the join's answer hands it over.
                                      if (room) screen->OnConnected(room);
                                    }),
                                    this);
}

void PvPScene::Init(const Ref<UserInfo>& player, int battleSettingIndex, CardInfo::StatReviseType reviseType,
                    const Ref<PvPRoomInfo>& roomInfo, bool single, bool callReqPvPStart) {
  CommonStart(roomInfo, callReqPvPStart);
  user = player;
  singlePlay = single;
  const auto failed = [](PvPScene& scene, const RoomError& error) {
    scene.ExceptionHandling(error.code, error.message);
  };
  // An empty session id means a new seat, joined with the ticket behind the loading screen.
  // Otherwise the player already holds a seat, and it is taken back with that id.
  if (roomInfo->sessionId.empty()) {
    OpenLoading(reviseType);
    const Dict options{{"objectId", user->objectId},
                       {"settingIndex", battleSettingIndex},
                       {"masterTableTimeStamp", MasterTable::Instance().TimeStamp.value_or("")},
                       {"GMVersion", kGMVersion},
                       {"MSUrl", GameServerClient::Instance().serverURL},
                       {"ticket", roomInfo->ticket}};
    client->JoinById(roomInfo->roomId, options, New<BattleRoomState>(),
                     BindWeak([this, failed](const Ref<JoinedRoom>& joined, const RoomError& error) {
                       if (!joined) return failed(*this, error);
                       // The loading screen gets the room first: OnConnected ends by reading the
                       // state, and a result found there can start ShowPvPResult, which closes
                       // that screen.
                       if (loading) loading->OnConnected(joined);
                       OnConnected(joined);
                     }));
    return;
  }
  // The seat of a match that went on while the game was away; the hub's battle loading covers it.
  client->Reconnect(roomInfo->roomId, roomInfo->sessionId, New<BattleRoomState>(),
                    BindWeak([this, failed](const Ref<JoinedRoom>& joined, const RoomError& error) {
                      if (!joined) {
                        // The seat can't be had again, so the stored match record is asked to be
                        // cleared, and the battle loading is taken down before the failure closes
                        // this screen.
                        user->CallCloudFunction("ClearPvPInfo", {},
                                                [](const CloudResult&) { Log::Info("PvPInfoCleared"); });
                        Send(EPopupMsg::ShowBattleLoading, {false});
                        return failed(*this, error);
                      }
                      OnConnected(joined);
                      // No PvPLoading opens on this path, so its PvPLoadingShowFinished won't come
                      // to make the views or announce the start; both are done from here.
                      StartRoutine(CreateViewsWhenSeated(), "CreateViews");
                      Send(EPopupMsg::PvPBattleStart);
                    }));
}

void PvPScene::InitForObserver(const Ref<UserInfo>& player, CardInfo::StatReviseType reviseType,
                               const Ref<PvPRoomInfo>& roomInfo, bool callReqPvPStart) {
  CommonStart(roomInfo, callReqPvPStart);
  user = player;
  // Set before the join, since SendToPvPRoom, the heartbeat, the timeouts and TakeUpShownTail all
  // test it: a watcher has no moves to take back and reminds the room of nothing.
  observer = true;
  OpenLoading(reviseType);
  const Dict options{
      {"objectId", user->objectId}, {"masterTableTimeStamp", MasterTable::Instance().TimeStamp.value_or("")},
      {"GMVersion", kGMVersion},    {"MSUrl", GameServerClient::Instance().serverURL},
      {"ticket", roomInfo->ticket}, {"observe", true}};
  client->JoinById(roomInfo->roomId, options, New<BattleRoomState>(),
                   BindWeak([this](const Ref<JoinedRoom>& joined, const RoomError& error) {
                     if (!joined) return ExceptionHandling(error.code, error.message);
                     if (loading) loading->OnConnected(joined);
                     OnConnected(joined);
                   }));
}

// Every way into a room ends here: a join, a watcher's join, and a seat taken back. It moves the
// scene from the old room, if there is one, to the new.
void PvPScene::OnConnected(const Ref<JoinedRoom>& joined) {
  ++connections;
  // Without this, a seat taken back after a long silence would still look lost, and OnFrame would
  // start another reconnect once the current one ended.
  lastHB = UnscaledNow();
  Ref<BattleRoomState> before;
  if (room && room != joined) {
    // Read before room is replaced, because RoomState looks through room. The old room's onLeave
    // is cleared too, so that its late closing can't set off a reconnect against the new one.
    before = RoomState();
    room->RemoveAllListeners();
    room->onLeave = nullptr;
  }
  room = joined;
  // Needs the new room in place to count its actions. If the old list held 12 and the new one
  // holds 10, moves 10 and 11 become the tail, and the player's own among them go back into
  // actionBuffer to be sent again.
  TakeUpShownTail(before);
  // Only the starting pace: GameLoop sets it again on each pass, by whether it has an action to
  // play.
  room->KeepWallPace(true);
  RoomStateSync& sync = room->Sync();
  sync.onStateChange = BindWeak([this](bool) { OnStateChange(); });
  sync.onFieldChanges = BindWeak([this](const List<std::pair<std::string, Value>>& fields) { OnStatusChange(fields); });
  sync.onMapChange = BindWeak(
      [this](const std::string& field, const std::string& key, const Ref<Object>& entry, RoomMapChange change) {
        if (field == "players" && change != RoomMapChange::Removed) OnPlayerChange(key, entry.Cast<PlayerState>());
      });
  room->onLeave = BindWeak([this](int code) { OnLeave(code); });
  room->OnMessage("Toast", BindWeak([this](const Value& body) {
                    const Ref<ToastFromPvP> toast = Util::RecordFrom<ToastFromPvP>(body);
                    Toast(Format(ClientUtil::GetLocalStr(toast->msg), toast->param));
                  }));
  room->OnMessage("ForceRefresh", BindWeak([this](const Value&) { OnRefreshRequest(); }));  // a RefreshRequest
  room->OnMessage("HeartBeat", BindWeak([this](const Value& body) { OnHeartBeat(body); }));
  room->OnMessage("ReqAllViewerEvents", BindWeak([this](const Value&) {
                    List<Value> events;
                    for (const Ref<PvPViewerMessage>& event : _viewerMessages) {
                      // Uses the same bound as AddViewerMsg. With validatedActionIndex at 5,
                      // events of actions 0 to 5 go out; those of action 6 wait until
                      // actionValidateLoop reaches it.
                      if (event->UserActionIndex <= validatedActionIndex) events.Add(Value(event.Get()));
                    }
                    if (room) room->Send("AllViewerEvents", events);
                  }));
  room->onError = [](int code, const std::string& message) { Log::Error("[{0}] : {1}", code, message); };
  // Each connection adds a heartbeat of its own; those of earlier ones keep going until the screen goes.
  Every(kHeartBeatSeconds, kHeartBeatSeconds, [this] { SendHeartBeat(); }).Named("HeartBeat");
  // The state may already hold a result written while the seat was lost, so it is read once by
  // hand.
  OnStateChange();
}

// Returns the ticket that HasSent is later asked about. No value means that nothing was sent, and
// actionValidateLoop then leaves the action unconfirmed.
std::optional<int64_t> PvPScene::SendToPvPRoom(const std::string& type, const Value& body) {
  if (observer || !room) return std::nullopt;
  return room->Send(type, body);
}

void PvPScene::SendHeartBeat() {
  if (observer || !room) return;
  ++heartBeats;
  // The number sent is that of the player's own moves still in actionBuffer, waiting for the room
  // to confirm them.
  SendToPvPRoom("HeartBeat", Dict{{"HandledAction", actionBuffer.Count()}});
}

void PvPScene::OnHeartBeat(const Value& body) {
  const Value time = body.Get("currentTime");
  // Milliseconds, as OnFrame's step shows. A body without a number leaves the local estimate
  // alone, yet the beat still counts as a sign of life.
  if (time.IsNumber()) currentServerTime = time.To<double>();
  lastHB = UnscaledNow();
  if (loading) loading->SetServerTime(currentServerTime);
}

// The result, as soon as the room has written it; a match that did not end by the battle ends here.
void PvPScene::OnStateChange() {
  const Ref<BattleRoomState> state = RoomState();
  if (!state || state->resultInfoJson.empty() || resultInfo) return;
  resultInfo = Util::DeserializeJson<PvPResultInfo>(state->resultInfoJson);
  // A normal end is only stored here; the boards play on to the win, and handleMsg shows it. Both
  // paths test and set over, so the result is started once.
  if (resultInfo && resultInfo->AbnormalFinish && !over) {
    over = true;
    StartRoutine(ShowPvPResult(), "ShowPvPResult");
  }
}

void PvPScene::OnStatusChange(const List<std::pair<std::string, Value>>& fields) {
  for (const auto& [field, value] : fields) {
    // The started flag keeps a repeated "playing", such as one that comes with a new connection,
    // from starting the match twice.
    if (field == "status" && value.ToString() == "playing" && !started) {
      started = true;
      StartRoutine(Start__(), "Start");
    }
  }
}

void PvPScene::OnPlayerChange(const std::string& key, const Ref<PlayerState>& player) {
  const Handle<GameView>* view = mapGameViews.Find(key);
  if (view && *view && player) (*view)->OnPlayerStateUpdate(player, RoomState(), currentServerTime);
}

void PvPScene::OnFrame() {
  // Carries the room's clock on between heartbeats. The unscaled delta matters: at four times the
  // speed, a scaled one would run past the deadlines early.
  currentServerTime += FrameClock::UnscaledDelta() * 1000.0;
  const float now = UnscaledNow();
  // Once the verdict is read there is nothing left to take back: the room falls silent and goes after a while, and
  // the result stays until the player leaves it.
  if (now > lastHB + kHeartBeatLostSeconds && now > resumedAt + kResumeGraceSeconds && room &&
      !reconnectRoutine.IsRunning() && !resultInfo) {
    reconnectRoutine = StartRoutine(Reconnect(room->Id(), room->SessionId()), "Reconnect");
  }
  CheckTimeouts();
  if (broken) {
    // actionValidateLoop sets this and ends. The replay runs here, outside the loops, as
    // ForceRefresh stops and restarts them.
    broken = false;
    ForceRefresh();
  }
}

// The room keeps the deadlines; the game only reminds it of one that has passed, at most twice a second.
void PvPScene::CheckTimeouts() {
  const Ref<BattleRoomState> state = RoomState();
  if (!state || observer) return;
  for (const auto& [id, view] : mapGameViews) {
    const Ref<PlayerState>* player = state->players.Find(id);
    if (!player || !view || view->isLocalPlayer) continue;
    const double real = FrameClock::RealNow();
    // A limit of 0 means no deadline is running. The limit is in the room's milliseconds, while
    // the resend gap is measured on the real clock, separately for turns and monster popups.
    if (real > sendTurnTimeout + kTimeoutResendSeconds && (*player)->actionTimeLimit > 0 &&
        currentServerTime > static_cast<double>((*player)->actionTimeLimit)) {
      SendToPvPRoom("TimeoutMessage", Dict{{"Type", "Turn"}, {"Target", id}});
      sendTurnTimeout = real;
    }
    if (real > sendMonsterPopupTimeout + kTimeoutResendSeconds && (*player)->popupTimeLimit > 0 &&
        currentServerTime > static_cast<double>((*player)->popupTimeLimit)) {
      SendToPvPRoom("TimeoutMessage", Dict{{"Type", "MonsterPopup"}, {"Target", id}});
      sendMonsterPopupTimeout = real;
    }
  }
}

void PvPScene::OnLeave(int code) {
  // OnFrame and OnLeave can both notice the same loss, so a running routine bars a second one. A
  // normal close, or a result already read, leaves nothing to take back.
  if (code == RoomProtocol::kNormalClose || reconnectRoutine.IsRunning() || !room || resultInfo) return;
  reconnectRoutine = StartRoutine(Reconnect(room->Id(), room->SessionId()), "Reconnect");
}

// The ids are taken by value because the routine outlives the call and the room they came from may
// be replaced while it waits.
Routine PvPScene::Reconnect(std::string roomId, std::string sessionId) {
  for (int tries = 1;; ++tries) {
    Toast(ClientUtil::GetLocalStr("PVP_CONNECTION_UNSTABLE") + ToText(tries));
    const auto answer = client->Reconnect(roomId, sessionId, New<BattleRoomState>());
    co_await Until([answer] { return answer->done; });
    const Ref<JoinedRoom> taken = answer->room;
    const RoomError failure = answer->error;
    Log::Info("Try Reconnect PvPRoom ({0})", tries);
    if (taken) {
      if (loading) loading->OnConnected(taken);
      OnConnected(taken);
      Log::Info("Reconnected successfully!");
      Toast(ClientUtil::GetLocalStr("PVP_CONNECTION_STABILIZED"));
      co_return;
    }
    Log::Warning("{0} ({1})", failure.message, failure.code);
    // A seat or room that is gone ends the tries at once. Other failures wait a second and try
    // again: were kReconnectTries 5, the fifth failure would close the match after four waits.
    if (failure.code == RoomProtocol::kSeatNotFound || failure.code == RoomProtocol::kRoomNotFound ||
        tries >= kReconnectTries) {
      Toast(ClientUtil::GetLocalStr("PVP_ROOM_NOT_FOUND"));
      Close();
      co_return;
    }
    co_await RealSeconds(1);
  }
}

void PvPScene::ExceptionHandling(int code, const std::string& message) {
  if (code == RoomProtocol::kSeatNotFound || code == RoomProtocol::kRoomNotFound) {
    Log::Warning("{0} ({1})", message, code);
    Toast(ClientUtil::GetLocalStr("PVP_ROOM_NOT_FOUND"));
  } else {
    Log::Warning("{0} ({1})", message, code);
    Toast(message);
  }
  Close();
}

void PvPScene::OnRefreshRequest() {
  for (const Handle<GameView>& view : gameViews) {
    if (view) view->StopAllRoutines();
  }
  Toast(ClientUtil::GetLocalStr("REFRESHING_PVP_GAME_STATUS"));
  // The boards' routines stop at once, but the replay waits half a second, with the notice already
  // up.
  After(kRefreshDelay, [this] { ForceRefresh(); });
}

// GameLoop calls this too as soon as it runs out of actions while ff is set, so a catch-up may end
// before its timer.
void PvPScene::RollbackSpeed() {
  FrameClock::SetScale(GameSettings::GameSpeed);
  ff = false;
}

// A game that was away catches up fast: four times for a quarter of a long pause, twice for half a short one.
void PvPScene::OnAppPause(bool paused) {
  ScenePopupController::OnAppPause(paused);
  if (paused) {
    pausedTicks = WallTicks();
  } else if (pausedTicks > 0) {
    const int64_t elapsed = WallTicks() - pausedTicks;
    const bool longPause = elapsed >= 10 * kTicksPerSecond;
    FrameClock::SetScale(GameSettings::GameSpeed * (longPause ? 4 : 2));
    // Whole seconds, rounded down: 40 s away gives 10 s at four times the speed, 7 s gives 3 s at
    // twice, and 1 s gives 0.
    const int64_t delay = elapsed / (longPause ? 4 * kTicksPerSecond : 2 * kTicksPerSecond);
    ff = true;
    // Each return counts its own catch-up: one scheduled by an earlier return still ends the fast run at its time.
    After(static_cast<float>(delay), [this] { RollbackSpeed(); });
    resumedAt = UnscaledNow();
  }
  SendToPvPRoom("DeviceStateMsg", Dict{{"Pause", paused}});
}

void PvPScene::Disconnect() {
  CancelCalls("HeartBeat");
  if (!room) return;
  // room is emptied and the handlers removed before leaving, so that the leave can't come back
  // through OnLeave and start a reconnect.
  const Ref<JoinedRoom> left = std::exchange(room, nullptr);
  left->RemoveAllListeners();
  left->onLeave = nullptr;
  left->onError = nullptr;
  left->Leave(true);
}

void PvPScene::Close() {
  if (sceneClosed) return;
  Disconnect();
  StopLoops();
  if (turnPass) turnPass->GetNode()->SetActive(false);
  for (const Handle<GameView>& view : gameViews) {
    if (view && !view->sceneClosed) view->Close();
  }
  while (true) {
    // The list is read afresh each round, since closing one popup may change it. A popup still
    // listed after its Close is removed by hand, or the loop would never end.
    const List<Handle<IPopup>> open = GetPopups().Where([](const Handle<IPopup>& popup) { return bool(popup); });
    if (open.Empty()) break;
    open.First()->Close();
    if (GetPopups().Contains(open.First())) GetPopups().Remove(open.First());
  }
  const bool arena = pvpInfo && pvpInfo->GameMod == "PvPArena";
  ScenePopupController::Close();
  SendToFather(EPopupMsg::PvPBattleEnd);
  // Undoes the game speed and any catch-up still running, which would otherwise carry over to the
  // screens behind.
  FrameClock::SetScale(1);
  if (arena) SendToFather(EPopupMsg::ReqPvPArenaInfo);
  SendToFather(EPopupMsg::ShowDiaryButton, {showDiaryButtonBackup});
  SendToFather(EPopupMsg::ShowChatButton, {showChatButtonBackup});
  SendToFather(EPopupMsg::ShowPassButton, {showPassButtonBackup});
}

void PvPScene::OnOption() {
  ClientUtil::LoadScene<ScenePopupController>("ExitOptionPopup", BindWeak([this](Handle<ScenePopupController> menu) {
                                                menu->GetNode()->CallByName("OnOpen", {Value(user)});
                                                menu->SetSort(100);
                                              }),
                                              this);
}

void PvPScene::OnExit() { Send(EPopupMsg::OnQuit); }

void PvPScene::OnQuit() {
  // The pause menu stays open under the question: a no goes back to it.
  if (observer) {
    ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_EXIT_WATCHING"), this, BindWeak([this] { Close(); }));
    return;
  }
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_EXIT"), this, BindWeak([this] {
                                  user->PvPEnterCount += 1;
                                  Send(EPopupMsg::NewUserInfoReceived);
                                  // The hub asks, once the room has counted the match as lost.
                                  if (const Handle<ScenePopupController> hub = AppServices::Get().Hub()) {
                                    const Ref<UserInfo> player = user;
                                    // The timer is the hub's, because this screen may be closed
                                    // before the three seconds are up. The player is held by the
                                    // callback, and the hub is tested again when the answer comes.
                                    hub->After(kFetchAfterQuit, [player, hub] {
                                      player->CallCloudFunction("FetchUserInfo", {}, [hub](const CloudResult&) {
                                        if (hub) hub->Send(EPopupMsg::NewUserInfoReceived);
                                      });
                                    });
                                  }
                                  // A guild battle's duel stays until the battle has settled its tile: the
                                  // battle closes it then.
                                  if (!pvpInfo || !IsGuildDuelMode(pvpInfo->GameMod)) return Close();
                                  Send(EPopupMsg::WaitBoxOn);
                                  // Only the connection goes. With room null, GameLoop idles and
                                  // OnFrame starts no reconnect while the screen waits to be
                                  // closed.
                                  Disconnect();
                                }));
}
