// The guild battle's screen: joining the battle's room, its messages, and coming back after a lost link.
#include "battle/view/scene/game_view.h"
#include "core/backend_protocol.h"
#include "core/rooms/room_protocol.h"
#include "core/services/sound_manager.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/room_client.h"
#include "data/master/general_reward.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "platform/scene/clip.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kToastHeight = 110;
constexpr float kRoomToastSeconds = 4;
constexpr float kErrorToastSeconds = 2;

// Cuts a nickname at its first '#': "Ann#12" gives "Ann". Without a '#', find returns npos and the
// whole name is kept.
std::string NameOf(const std::string& nickname) { return nickname.substr(0, nickname.find('#')); }

}  // namespace

void GuildBattle::Init(const Ref<UserInfo>& player, const Ref<GuildInfo>& opponent, Entry entry) {
  user = player;
  otherGuild = opponent;
  entry_ = std::move(entry);
  // Read from entry_, because the parameter has just been moved from.
  isPreview = entry_.preview;
  SendToFather(EPopupMsg::WaitBoxOn);
  if (!isPreview) ReadDeckCache();
  // The room and the battle read the same tables: the newest are fetched first.
  GameServerClient::Instance().FetchUpdatedMasterData(BindWeak([this] { Join(); }), Ref<Object>(this));
}

void GuildBattle::Join() {
  // The wait box raised in Init is taken down before the check for a closed screen, so it goes
  // away even if the player left during the fetch.
  SendToFather(EPopupMsg::WaitBoxOff);
  if (sceneClosed) return;
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->BGMFadeOut(33);
  StartRoutine(ShowLoading(), "ShowLoading");
  if (user->GuildInfo) {
    if (const Ref<GuildUser> member = user->GuildInfo->GetGuildUser(user->objectId)) myRole = member->Role;
  }
  SetDeckSelectorShown(false);
  OnBattleEnd();
  if (isPreview) {
    for (const Handle<Node>& node : hideWhenPreview) node->SetActive(false);
  }
  client = New<RoomClient>(entry_.endPoint);
  // What the room is told about the joining player. The time stamp names the master tables held
  // here, which is why the join waits for the fetch begun in Init.
  const Dict options{{"objectId", user->objectId},
                     {"ticket", entry_.ticket},
                     {"settingIndex", 0},
                     {"isPreview", isPreview},
                     {"GMVersion", "3.5.49"},
                     {"masterTableTimeStamp", MasterTable::Instance().TimeStamp},
                     {"MSUrl", GameServerClient::Instance().serverURL}};
  client->JoinById(entry_.roomId, options, New<GuildBattleState>(),
                   BindWeak([this](const Ref<JoinedRoom>& joined, const RoomError& error) {
                     if (sceneClosed) {
                       // The answer can arrive after the screen was closed. A room joined by then
                       // is left at once, as no screen remains to use it.
                       if (joined) joined->Leave(true);
                       return;
                     }
                     if (!joined) {
                       Log::Warning("{0} ({1})", error.message, error.code);
                       return OnRoomError(error.code);
                     }
                     try {
                       OnConnected(joined);
                     } catch (const std::exception& failure) {
                       // A failure while the handlers are being set up is logged here and does not
                       // travel on into the room client.
                       Log::Warning("{0} ({1})", failure.what(), 0);
                     }
                   }));
}

// A join the room turned down closes the screen with the reason.
void GuildBattle::OnRoomError(int code) {
  // Two codes have a reason of their own; every other code is reported as a room that was not
  // found.
  const char* key = code == RoomProtocol::kJoinRefused ? "ERR_NO_GUILD_BATTLE_TIME"
                    : code == RoomProtocol::kNotMember ? "GUILD_USER_MISMATCH"
                                                       : "GUILD_BATTLE_ROOM_NOT_FOUND";
  Toast(ClientUtil::GetLocalStr(key));
  Close();
}

// Runs after the first join and again after each successful reconnect. The handlers belong to the
// room object, and a reconnect brings a new one, so all of them have to be registered here. A
// handler added elsewhere would be lost with the old room.
void GuildBattle::OnConnected(const Ref<JoinedRoom>& joined) {
  room = joined;
  room->Sync().onStateChange = BindWeak([this](bool isFirstState) { RoomOnOnStateChange(isFirstState); });
  room->OnMessage("ErrorLog", BindWeak([this](const Value& body) {
                    // Each refusal is counted and shown as a toast, but only a guild mismatch also
                    // closes the screen.
                    ++refusalsHeard;
                    Send(EPopupMsg::RequireToastMsg,
                         {"[ERROR] " + ClientUtil::GetLocalStr(body.ToString()), kToastHeight, kErrorToastSeconds});
                    if (body.ToString() == "GUILD_USER_MISMATCH") Close();
                  }));
  room->OnMessage("DuelTicket", BindWeak([this](const Value& body) {
                    if (!body.IsMap()) return;
                    // Both fields are set before StartDuelWhenReady, which is given no arguments.
                    duelTicketRoom = body.Get("roomId").ToString();
                    duelTicket = body.Get("ticket").ToString();
                    StartDuelWhenReady();
                  }));
  room->OnMessage("ToastMsg", BindWeak([this](const Value& body) {
                    Send(EPopupMsg::RequireToastMsg,
                         {ClientUtil::GetLocalStr(body.ToString()), kToastHeight, kRoomToastSeconds});
                  }));
  room->OnMessage("ForceCloseBattle", BindWeak([this](const Value& body) {
                    // Either battle view may be absent, so each is checked before it is closed;
                    // the reason is shown afterwards.
                    if (singleBattleView) singleBattleView->Close();
                    if (pvpBattleView) pvpBattleView->Close();
                    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(body.ToString()), this);
                  }));
  room->OnMessage("SystemCommand", BindWeak([this](const Value& body) { OnSystemCommand(body); }));
  room->OnMessage("ShowPingOnTile", BindWeak([this](const Value& body) {
                    // The sender's own ping was already drawn by GuildBattleTile::OnPingDrop when
                    // it was dropped, and would otherwise play twice.
                    if (body.Get("Sender").ToString() == user->objectId) return;
                    const std::string tileId = body.Get("TileID").ToString();
                    const std::string kind = Text::ToLower(body.Get("PingType").ToString());
                    // These numbers match the ping types of the tile: 1 for help, 0 for warning.
                    // The comparison ignores case, and an unknown kind is dropped.
                    const int type = kind == "help" ? 1 : kind == "warning" ? 0 : -1;
                    if (type < 0) return;
                    for (const Handle<GuildBattleTile>& view : tileMap) {
                      if (view->data->objectId == tileId) ShowPingEffOnTile(view, type);
                    }
                  }));
  room->OnMessage("GameEnd", BindWeak([this](const Value& body) { ShowResult(body); }));
  room->Sync().onArrayAdd = BindWeak([this](const std::string& field, int index, const Value&) {
    const Ref<GuildBattleState> battle = State();
    if (field == "textLogs" && !refilledLog && battle->textLogs.HasIndex(index))
      TextLogsOnOnAdd(battle->textLogs[index]);
    if (field == "killLogs" && battle->killLogs.HasIndex(index)) KillLogsOnOnAdd(battle->killLogs[index], index);
  });
  room->Sync().onMapChange = BindWeak(
      [this](const std::string& field, const std::string& key, const Ref<Object>& entry, RoomMapChange change) {
        const Ref<GuildPlayerState> player = entry.Cast<GuildPlayerState>();
        if (field != "players" || !player) return;
        // Additions and changes are handled apart; any other kind of change is ignored here.
        if (change == RoomMapChange::Changed) PlayerStateChanged(player, key);
        if (change == RoomMapChange::Added) PlayerStateAdded(player, key);
      });
  // The players and kill logs the room already holds are heard as added, as its later news is: after a reconnect the
  // bars then show what happened meanwhile.
  for (const auto& [key, player] : State()->players) PlayerStateAdded(player, key);
  const List<Ref<KillLog>> kills = State()->killLogs;
  // These run through the same method as the live onArrayAdd news, with the same index, so old and
  // new kills are treated alike.
  for (int i = 0; i < kills.Count(); ++i) KillLogsOnOnAdd(kills[i], i);
  room->onLeave = BindWeak([this](int code) {
    // No reconnect is started for code 1000, once the screen has closed, or while an earlier
    // reconnect is still running. Without the last test, two routines could compete for the same
    // seat.
    if (code == 1000 || reconnectRoutine.IsRunning() || sceneClosed) return;
    reconnectRoutine = StartRoutine(Reconnect(), "Reconnect");
  });
  // The hub's world and home table stay hidden behind the battle.
  Request(New<RequestData>(EStackingRequest::ShowWorldMap, false));
  Request(New<RequestData>(EStackingRequest::ShowMainTable, false));
  // Called by hand as for a first state, once the handlers are in place and the players and kills
  // already held have been passed on.
  RoomOnOnStateChange(true);
}

// Tries up to 19 times to take back the same seat, waiting for each answer and then one real
// second before the next try. Success hooks up the new room and ends the routine. Giving up shows
// a toast and closes the screen.
Routine GuildBattle::Reconnect() {
  // The id and the session are copied up front, so each attempt asks for the same seat.
  const std::string roomId = room->Id();
  const std::string session = room->SessionId();
  for (int attempt = 1; attempt <= 19; ++attempt) {
    Toast(ClientUtil::GetLocalStr("PVP_CONNECTION_UNSTABLE") + ToText(attempt));
    const auto answer = client->Reconnect(roomId, session, New<GuildBattleState>());
    co_await Until([answer] { return answer->done; });
    Log::Info("Try Reconnect GuildBattleRoom ({0})", attempt);
    if (answer->room) {
      OnConnected(answer->room);
      Log::Info("Reconnected successfully!");
      Toast(ClientUtil::GetLocalStr("PVP_CONNECTION_STABILIZED"));
      // Emptied only after OnConnected has finished; until then onLeave sees a running routine and
      // starts no second one.
      reconnectRoutine = {};
      co_return;
    }
    const int code = answer->error.code;
    if (code != RoomProtocol::kLost) Log::Warning("{0} ({1})", answer->error.message, code);  // the room said no
    // A missing room or seat ends the tries early. After other errors the loop goes on, and a
    // plain lost link is not even logged.
    if (code == RoomProtocol::kRoomNotFound || code == RoomProtocol::kSeatNotFound) break;
    if (attempt < 19) co_await RealSeconds(1);  // the last try's failure closes at once
  }
  reconnectRoutine = {};
  Toast(ClientUtil::GetLocalStr("GUILD_BATTLE_ROOM_NOT_FOUND"));
  Close();
}

void GuildBattle::OnSystemCommand(const Value& body) {
  // Anything but a "Toast_Artifact" command with a map as its data is dropped before its fields
  // are read.
  if (!body.IsMap() || body.Get("command").ToString() != "Toast_Artifact" || !body.Get("data").IsMap()) return;
  const Value& data = body.Get("data");
  const std::string msg = data.Get("Msg").ToString();
  const std::string finder = data.Get("PlayerID").ToString();
  const int artifactId = data.Get("ArtifactID").IsNumber() ? data.Get("ArtifactID").To<int>() : -1;
  const auto artifact = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, artifactId);
  // The finder gets the reward popup and no toast; everyone else gets a toast with the finder's
  // name.
  if (finder == user->objectId) {
    const std::string key = msg == "Toast_GetGuildBattleArtifact" ? "TAKE_ARTIFACT_DESC" : "FOUND_ARTIFACT_DESC";
    if (artifact) StartRoutine(ShowOwnArtifact(key, artifactId, msg == "Toast_GetGuildBattleArtifact"), "OwnArtifact");
    return;
  }
  const Ref<GuildPlayerState> player = State()->players.GetOr(finder);
  // A finder who is not among the room's players is named by the general word for an enemy.
  const std::string name = player ? NameOf(player->nickname) : ClientUtil::GetLocalStr("LABEL_ENEMY");
  Send(EPopupMsg::RequireToastMsg, {Format(ClientUtil::GetLocalStr(msg), name, artifact ? artifact->GetName() : ""),
                                    kToastHeight, kRoomToastSeconds});
}

// The player's own artifact is shown once it can be seen: a taken one after the battle that won it has gone, a found
// one once the battle's loading cover is down.
Routine GuildBattle::ShowOwnArtifact(std::string key, int artifactId, bool taken) {
  if (taken) {
    co_await Until([this] { return !singleBattleView && !pvpBattleView; });
  } else {
    co_await Until([] { return !AppServices::Get().IsBattleLoadingShown(); });
  }
  const auto artifact = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, artifactId);
  if (!artifact) co_return;
  co_await ClientUtil::ShowRewardPopup(this, New<GeneralReward>("GBArtifact", artifactId), ClientUtil::GetLocalStr(key),
                                       artifact->GetDesc());
}
