#include "features/guild_battle/guild_battle.h"

#include "base/file.h"
#include "base/json.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_protocol.h"
#include "core/rooms/room_schema.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/file_saver.h"
#include "core/services/sound_manager.h"
#include "core/time_text.h"
#include "data/client/game_server_client.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting_packet.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle_camera.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/guild_battle/guild_battle_ping.h"
#include "features/guild_battle/guild_battle_result.h"
#include "features/guild_battle/guild_battle_reward_popup.h"
#include "features/guild_battle/guild_battle_tile_info.h"
#include "features/modes/mode_battle.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/render/text/markup.h"
#include "platform/scene/clip.h"
#include "platform/widgets/panel.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

using namespace GuildBattleRules;

constexpr int kToastHeight = 110;
constexpr float kRoomToastSeconds = 4;
constexpr float kErrorToastSeconds = 2;

std::string NameOf(const std::string& nickname) { return nickname.substr(0, nickname.find('#')); }

std::string Digest(const Tile& tile) { return ToJson(RoomSchema::Encode(tile)); }

}  // namespace

// --- the screen ---

void GuildBattle::OnCreate() {
  ScenePopupController::OnCreate();
  loading->SetActive(true);
  pvpOnObservingBtn->SetActive(false);
  tileTemplate->SetActive(false);
  tileInfoPopup->SetActive(false);
  tileInfoPopup->listener = this;
  openDeckSelectorRoot->SetActive(false);
  selectedDeckBtn->SetActive(false);
  deckPanel->SetActive(false);
  pingUIRoot->SetActive(false);
  reviveRoot->SetActive(false);
  resultRoot->SetActive(false);
  PingItems = pingUIRoot->GetAllInChildren<GuidBattlePingItem>(Search::WithInactive);
  if (minimap) minimap->GetNode()->SetActive(false);
  topBar_2Guild->SetActive(false);
  topBar_3Guild->SetActive(false);
  contributionViewer->SetActive(false);
  artiList->SetActive(false);
  loadingAnim->SetActive(false);
  VSEff->SetActive(false);
  chatBalloon->SetActive(false);
  shoUIInBattleBtn->SetActive(false);
  inBattleBlocker->SetActive(false);
}

void GuildBattle::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::EmersiveOn);  // the hub's own bars give way to the battle's
}

// Back from behind another screen: the clock, the latest duels and the log are brought up to date.
void GuildBattle::OnEnable() {
  ScenePopupController::OnEnable();
  if (!initFinished || sceneClosed) return;
  if (!isPreview) {
    StopRoutine("UpdateByTime");
    StartRoutine(UpdateByTime(), "UpdateByTime");
  }
  UpdateKillLogs(*State());
  chatList->RePositionGrid();
}

void GuildBattle::OnDestroy() { Disconnect(); }

void GuildBattle::OnAppPause(bool paused) {
  if (paused) SetNotiData();
}

Ref<GuildBattleState> GuildBattle::State() const {
  return room ? room->State<GuildBattleState>() : New<GuildBattleState>();
}

Ref<GuildPlayerState> GuildBattle::Me() const {
  if (!room || !user) return nullptr;
  return State()->players.GetOr(user->objectId);
}

bool GuildBattle::IsGuest() const {
  const Ref<GuildPlayerState> me = Me();
  return me && me->IsGuest;
}

std::string GuildBattle::RoomScheme() const {
  const size_t end = entry_.endPoint.find("://");
  return end == std::string::npos ? "wss" : entry_.endPoint.substr(0, end);
}

bool GuildBattle::IsMapShown() const { return initFinished && !loading->IsActive(); }

Ref<SimpleGuildInfo> GuildBattle::GetGuildInfo(const std::string& guildId) const {
  const int index = guildInfos.FindIndex([&](const Ref<SimpleGuildInfo>& guild) { return guild->GuildUID == guildId; });
  return index < 0 ? nullptr : guildInfos[index];
}

// The opposing guild first, then the player's own: the index of each picks its colour and its score.
void GuildBattle::BuildGuildInfos(const GuildBattleState& battle) {
  guildInfos.Clear();
  std::string other;
  if (const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr) {
    const int index = match->GuildIDs.FindIndex([&](const std::string& id) { return id != battle.guildId; });
    if (index >= 0) other = match->GuildIDs[index];
  }
  if (other.empty()) {
    const int index = battle.tileMap.FindIndex(
        [&](const Ref<Tile>& tile) { return !tile->owner.empty() && tile->owner != battle.guildId; });
    if (index >= 0) other = battle.tileMap[index]->owner;
  }
  const auto theirs = New<SimpleGuildInfo>();
  theirs->GuildUID = other;
  theirs->GuildName = battle.otherGuildName;
  theirs->GuildMark = battle.otherGuildMark;
  theirs->GuildIdx = 0;
  theirs->GuildLevel = battle.otherGuildLevel;
  theirs->BattleScore = battle.otherBattleScore;
  guildInfos.Add(theirs);
  const auto ours = New<SimpleGuildInfo>();
  ours->GuildUID = battle.guildId;
  ours->GuildIdx = 1;
  if (user->GuildInfo) {
    ours->GuildName = user->GuildInfo->Name;
    ours->GuildMark = user->GuildInfo->Mark;
    ours->GuildLevel = user->GuildInfo->Level;
    ours->BattleScore = user->GuildInfo->BattleScore;
  }
  guildInfos.Add(ours);
}

bool GuildBattle::IsBattleSettingSelected() const {
  const Ref<GuildPlayerState> me = Me();
  return me && me->battleSettingIndex >= 0;
}

void GuildBattle::Init(const Ref<UserInfo>& player, Entry entry) {
  user = player;
  entry_ = std::move(entry);
  isPreview = entry_.preview;
  SendToFather(EPopupMsg::WaitBoxOn);
  if (!isPreview) ReadDeckCache();
  // The room and the battle read the same tables: the newest are fetched first.
  GameServerClient::Instance().FetchUpdatedMasterData(BindWeak([this] { Join(); }), Ref<Object>(this));
}

void GuildBattle::Join() {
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
                       Log::Warning("{0} ({1})", failure.what(), 0);
                     }
                   }));
}

// A join the room turned down closes the screen with the reason.
void GuildBattle::OnRoomError(int code) {
  const char* key = code == RoomProtocol::kJoinRefused ? "ERR_NO_GUILD_BATTLE_TIME"
                    : code == RoomProtocol::kNotMember ? "GUILD_USER_MISMATCH"
                                                       : "GUILD_BATTLE_ROOM_NOT_FOUND";
  Toast(ClientUtil::GetLocalStr(key));
  Close();
}

std::string GuildBattle::DeckCachePath(const std::string& matchId, const std::string& playerId) {
  // Both ids are the server's: each must stay one name within the folder.
  for (const std::string& id : {matchId, playerId}) {
    if (id.empty() || !File::StaysInside(id) || Text::Contains(id, "/")) return "";
  }
  return File::JoinInside(AppFolders::Cache(), "GuildBattle/" + matchId + "_" + playerId + ".bytes");
}

void GuildBattle::ReadDeckCache() {
  const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  const std::string path = match ? DeckCachePath(match->objectId, user->objectId) : "";
  if (path.empty() || !File::Exists(path)) return;
  FileSaver::ReadBytesToFileAsync(path, BindWeak([this](const Value& code) {
                                    if (!code.IsText() || !BattleSettingPacket::IsValidCode(code.AsText())) return;
                                    selectedBattleSettingPacket = BattleSettingPacket::FromCode(code.AsText());
                                  }));
}

void GuildBattle::WriteDeckCache(int index) {
  if (!user->BattleSetting.HasIndex(index)) return;
  selectedBattleSettingPacket = BattleSettingPacket::FromDeck(*user, *user->BattleSetting[index]);
  const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  const std::string path = match ? DeckCachePath(match->objectId, user->objectId) : "";
  if (path.empty()) return;
  try {
    FileSaver::WriteBytesToFileAsync(selectedBattleSettingPacket->GetCode(), path);
  } catch (const std::exception& error) {
    Log::Warning("The guild battle's deck is not kept: {0}", error.what());
  }
}

void GuildBattle::OnConnected(const Ref<JoinedRoom>& joined) {
  room = joined;
  room->Sync().onStateChange = BindWeak([this](bool first) { OnStateChange(first); });
  room->OnMessage("ErrorLog", BindWeak([this](const Value& body) {
                    Log::Info("The guild battle's room refused: {0}", body.ToString());
                    Send(EPopupMsg::RequireToastMsg,
                         {"[ERROR] " + ClientUtil::GetLocalStr(body.ToString()), kToastHeight, kErrorToastSeconds});
                    if (body.ToString() == "GUILD_USER_MISMATCH") Close();
                  }));
  room->OnMessage("DuelTicket", BindWeak([this](const Value& body) {
                    if (!body.IsMap()) return;
                    duelTicketRoom = body.Get("roomId").ToString();
                    duelTicket = body.Get("ticket").ToString();
                    StartDuelWhenReady();
                  }));
  room->OnMessage("ToastMsg", BindWeak([this](const Value& body) {
                    Send(EPopupMsg::RequireToastMsg,
                         {ClientUtil::GetLocalStr(body.ToString()), kToastHeight, kRoomToastSeconds});
                  }));
  room->OnMessage("ForceCloseBattle", BindWeak([this](const Value& body) {
                    if (singleBattleView) singleBattleView->Close();
                    if (pvpBattleView) pvpBattleView->Close();
                    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(body.ToString()), this);
                  }));
  room->OnMessage("SystemCommand", BindWeak([this](const Value& body) { OnSystemCommand(body); }));
  room->OnMessage("ShowPingOnTile", BindWeak([this](const Value& body) {
                    if (body.Get("Sender").ToString() == user->objectId) return;
                    const std::string tileId = body.Get("TileID").ToString();
                    const std::string kind = Text::ToLower(body.Get("PingType").ToString());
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
      OnTextLogAdded(battle->textLogs[index]);
  });
  room->onLeave = BindWeak([this](int code) {
    if (code == 1000 || reconnecting || sceneClosed) return;
    StartRoutine(Reconnect(), "Reconnect");
  });
  // The hub's world and home table stay hidden behind the battle.
  Request(New<RequestData>(EStackingRequest::ShowWorldMap, false));
  Request(New<RequestData>(EStackingRequest::ShowMainTable, false));
  OnStateChange(true);
}

Routine GuildBattle::Reconnect() {
  reconnecting = true;
  const std::string roomId = room->Id();
  const std::string session = room->SessionId();
  for (int attempt = 1; attempt <= 19; ++attempt) {
    Toast(ClientUtil::GetLocalStr("PVP_CONNECTION_UNSTABLE") + ToText(attempt));
    const auto answer = client->Reconnect(roomId, session, New<GuildBattleState>());
    co_await Until([answer] { return answer->done; });
    Log::Info("Try Reconnect GuildBattleRoom ({0})", attempt);
    if (answer->room) {
      reconnecting = false;
      OnConnected(answer->room);
      Toast(ClientUtil::GetLocalStr("PVP_CONNECTION_STABILIZED"));
      co_return;
    }
    const int code = answer->error.code;
    if (code == RoomProtocol::kRoomNotFound || code == RoomProtocol::kSeatNotFound) break;
    co_await RealSeconds(1);
  }
  reconnecting = false;
  Toast(ClientUtil::GetLocalStr("GUILD_BATTLE_ROOM_NOT_FOUND"));
  Close();
}

void GuildBattle::OnStateChange(bool first) {
  if (sceneClosed || !room) return;
  const Ref<GuildBattleState> battle = State();
  refilledLog = first;
  if (battle->tileMap.Empty()) return;
  if (!initFinished) {
    BuildMap(*battle);
    initFinished = true;
    if (!isPreview) StartRoutine(UpdateByTime(), "UpdateByTime");
  }
  // Every first state, a reconnect's too, brings the whole log; later lines come one by one.
  if (first) FillChatList();
  // The room's patches change the tiles in place: what each showed last tells which have changed. A tile's change
  // can change what its neighbours up to two steps away show, and only those are drawn again.
  List<bool> redraw;
  for (int i = 0; i < tileMap.Count(); ++i) redraw.Add(false);
  for (int i = 0; i < battle->tileMap.Count() && i < tileMap.Count(); ++i) {
    const std::string now = Digest(*battle->tileMap[i]);
    if (tileDigests[i] == now) continue;
    tileDigests[i] = now;
    TileChanged(i);
    for (const int near : TilesNear(*battle, i)) redraw[near] = true;
  }
  for (int i = 0; i < tileMap.Count(); ++i) {
    if (redraw[i]) tileMap[i]->UpdateUI(*battle);
  }
  if (const Ref<GuildPlayerState> me = Me(); me && prevBattleSettingIndex < 0 && me->battleSettingIndex >= 0) {
    // The registration has come back: the tiles within reach take touches now.
    prevBattleSettingIndex = me->battleSettingIndex;
    for (const Handle<GuildBattleTile>& view : tileMap) view->UpdateUI(*battle);
    SendToFather(EPopupMsg::WaitBoxOff);
    user->CallCloudFunction("UseBattleSetting", {{"BattleSettingIdx", me->battleSettingIndex}},
                            BindWeak([this](const CloudResult& result) {
                              if (!result.Succeeded()) Toast(ClientUtil::GetLocalStr(result.ErrNo()));
                            }));
    if (const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr) {
      Preferences::SetInt(Format("GuildBattleBS_{0}_{1}", match->Season, match->SubSeason), me->battleSettingIndex);
    }
    SendToFather(EPopupMsg::UpdateGBNotiData, {me->battleSettingIndex});
  }
  if (const Ref<GuildPlayerState> me = Me()) myRole = me->GuildRole;
  UpdateHud();
  UpdateBars(*battle);
  UpdateRemainArtifact(*battle);
  if (!battle->WinnerGuild.empty() && !resultShown) ShowResult(Value());
}

List<int> GuildBattle::TilesNear(const GuildBattleState& battle, int index) {
  List<int> near;
  if (!battle.tileMap.HasIndex(index)) return near;
  for (int i = 0; i < battle.tileMap.Count(); ++i) {
    if (ClientUtil::CalcTileDistance(battle.tileMap[i], battle.tileMap[index]) < 3) near.Add(i);
  }
  return near;
}

void GuildBattle::BuildMap(const GuildBattleState& battle) {
  // The room tells how wide its map is; an older room that does not is measured by its tiles.
  int widest = 0;
  for (const Ref<Tile>& tile : battle.tileMap)
    widest = std::max({widest, std::abs(tile->x), std::abs(tile->z - tile->y) / 2});
  mapWidth = battle.width > 0 ? battle.width : 2 * widest + 1;
  BuildGuildInfos(battle);
  if (chatBarBackground) chatBarBackground->SetColor(BlueTeamChatBarColor);
  Rect bounds;
  for (const Ref<Tile>& tile : battle.tileMap) {
    const Handle<GuildBattleTile> view = Instantiate(tileTemplate, tileMapParent);
    view->mom = this;
    view->SetActive(true);
    view->Init(tile, battle);
    view->Apply(tile, battle);
    view->GetNode()->SetName(tile->objectId);  // a script finds a tile by its id
    tileMap.Add(view);
    tileDigests.Add(Digest(*tile));
    if (tile->type == "StartingPoint" && tile->owner == battle.guildId) myStartTile = view;
    const Vec3 place = GuildBattleTile::PlaceOf(tile->x, tile->y, tile->z);
    bounds = tileMap.Count() == 1 ? Rect{place.x, place.y, 0, 0} : bounds.Union(Rect{place.x, place.y, 0, 0});
  }
  camera->mapBounds = bounds;
  camera->Zoom(camera->curZoomScale, false);
  minimap->Init(this, battle, tileMap);
  InitBars(battle);
  StartRoutine(camera->StartAnimation(myStartTile), "StartAnimation");
}

void GuildBattle::TileChanged(int index) {
  const Ref<GuildBattleState> battle = State();
  const Ref<Tile>& value = battle->tileMap[index];
  tileMap[index]->Apply(value, *battle);
  const std::string& me = user->objectId;
  if (Text::Contains(value->status, me)) {
    curBattleTileID = value->objectId;
    const Ref<GuildPlayerState> player = Me();
    if (value->status.starts_with("playingBy") && !singleBattleView && player && !player->battleData.empty() &&
        player->battleData != battleData) {
      StartTileBattle(player->battleData);
    } else if (value->status.starts_with("conflict") && player && !player->battleData.empty() &&
               player->battleData != battleData) {
      battleData = player->battleData;
      const Dict duel = ParseJson(battleData).AsMap();
      duelInfo = Util::DeserializeJson<PvPRoomInfo>(duel.GetOr("RoomInfo").ToString());
      duelDeck = duel.GetOr("BattleSettingIndex").To<int>();
      StartDuelWhenReady();
    }
  } else if (value->objectId == curBattleTileID) {
    // The room has settled the player's fight on the tile. A duel still joined to its room ends by itself, once its
    // end is shown; one the player quit (left, the wait box over it) is closed here.
    SendToFather(EPopupMsg::WaitBoxOff);
    if (singleBattleView) StartRoutine(CloseWhenShown(singleBattleView), "CloseBattle");
    singleBattleView = {};
    if (const Handle<PvPScene> duel = pvpBattleView.As<PvPScene>(); duel && !duel->IsConnected()) duel->Close();
    curBattleTileID.clear();
    battleData.clear();
  }
  if (tileInfoPopup->IsActive()) {
    if (value->players.Any([&](const Ref<TilePlayerState>& player) { return player->objectId == me; })) {
      SendToFather(EPopupMsg::WaitBoxOn);  // the player's own fight is being set up
    } else if (tileInfoPopup->GetTileDataID() == value->objectId) {
      tileInfoPopup->TileInfoUpdated(value);
      if (!tileMap[index]->CanEnterNow()) HideTileInfoPopup(value);
    }
  }
}

// The duel's room is shown in the shared state, its pass comes to this seat alone; whichever comes last starts it.
void GuildBattle::StartDuelWhenReady() {
  if (!duelInfo || duelInfo->roomId.empty() || duelInfo->roomId != duelTicketRoom) return;
  const Ref<PvPRoomInfo> info = duelInfo;
  const int deck = duelDeck;
  info->ticket = duelTicket;
  duelInfo = {};
  duelTicket.clear();
  duelTicketRoom.clear();
  HideTileInfoPopup();
  if (singleBattleView) singleBattleView->Close();
  ClientUtil::LoadScene<PvPScene>("PvPScene", BindWeak([this, info, deck](Handle<PvPScene> scene) {
                                    pvpBattleView = scene;
                                    scene->Init(user, deck, CardInfo::StatReviseType::Normal, info, false, false);
                                  }),
                                  this);
}

void GuildBattle::UpdateHud() {
  const Ref<GuildBattleState> battle = State();
  const Ref<GuildPlayerState> me = Me();
  const DateTime now = Util::GetServerTime();
  const TimeSpan left = ParseDate(battle->EndDate) - now;
  if (curTopBar) curTopBar->UpdateTimer(ClientUtil::GetRemainTimeStr(left < TimeSpan() ? TimeSpan() : left));
  const MemberList members = MembersOf(*battle, now);
  loginMemberNum->SetText(ToText(members.count));
  loginMembers->SetDesc(members.tooltip);
  if (!me || isPreview) return;
  const int count = ActionCount(*battle, *me, now);
  const std::string shown = count == kGuestActionCount ? "-" : Format("{0}/{1}", count, battle->maxActionCount);
  userActionCount->SetText(shown);
  if (shown != shownActions && tileInfoPopup->IsActive()) tileInfoPopup->UpdateBtn();
  shownActions = shown;
  const int period = std::max(1, battle->recoverActionCountSec);
  const bool regenerating = !me->IsGuest && now < RegenEnd(*battle);
  const int since = static_cast<int>((now - ParseDate(battle->StartDate)).TotalSeconds());
  userActionCountTimer->SetText(
      regenerating ? ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(period - since % period)) : "");
  const bool wasDead = reviveRoot->IsActive();
  const bool dead = !IsAlive(*me, now) && !resultShown;
  reviveRoot->SetActive(dead);
  if (dead) reviveTimer->SetText(ClientUtil::GetRemainTimeStr(ParseDate(me->reviveTime) - now));
  if (wasDead && !dead && tileInfoPopup->IsActive()) tileInfoPopup->UpdateBtn();
  const bool decided = me->battleSettingIndex >= 0;
  openDeckSelectorRoot->SetActive(!decided && !me->IsGuest && !deckPanel->IsActive() && !resultShown && openingDone);
  selectedDeckBtn->SetActive(decided && !me->IsGuest && !resultShown);
  pingUIRoot->SetActive(decided && !resultShown && !singleBattleView && !pvpBattleView);
}

GuildBattle::MemberList GuildBattle::MembersOf(const GuildBattleState& battle, DateTime now) {
  List<std::string> online;
  List<std::string> offline;
  for (const Ref<GuildPlayerState>& player : battle.players.Values()) {
    if (!player || player->IsGuest || player->guildId != battle.guildId) continue;
    // The list is read for colours: a name is put in as plain text.
    const std::string name = StripMarkup(player->nickname);
    if (!player->online) {
      offline.Add("[999999] - " + name + "[-]");
    } else if (player->status.starts_with("playing")) {
      online.Add("[FFCC77] - " + name + " (" + ClientUtil::GetLocalStr("Label_InBattle") + ")[-]");
    } else if (!IsAlive(*player, now)) {
      online.Add("[FFCC77] - " + name + " (" + ClientUtil::GetLocalStr("GBPlayerState_Die") + ")[-]");
    } else {
      online.Add("[FFCC77] - " + name + "[-]");
    }
  }
  const int shownOnline = online.Count();
  online.AddRange(offline);
  return {online.Count(),
          Format("[80FF40]{0}[-]\n{1}", Format(ClientUtil::GetLocalStr("OnlineMemberList"), shownOnline),
                 Text::Join(online, "\n"))};
}

Routine GuildBattle::UpdateByTime() {
  while (!sceneClosed) {
    co_await RealSeconds(1);
    if (room && initFinished) {
      UpdateHud();
      const Ref<GuildBattleState> battle = State();
      for (const Handle<GuildBattleTile>& view : tileMap) {
        if (!view->data->EnterableDate.empty()) view->UpdateUI(*battle);
      }
    }
  }
}

void GuildBattle::OnClick(const Ref<Tile>& tile) {
  // A second touch of the tile whose panel is open closes it.
  if (!oldTileInfoPopupTileID.empty() && oldTileInfoPopupTileID == tile->objectId) {
    oldTileInfoPopupTileID.clear();
    tileInfoPopup->SetActive(false);
    return;
  }
  const Ref<GuildBattleState> battle = State();
  if (!tile->Occupiable || !battle->WinnerGuild.empty() || IsStartArea(*tile)) return;
  if (!IsBattleSettingSelected() && !IsGuest()) return;
  const int index = tileMap.FindIndex([&](const Handle<GuildBattleTile>& view) { return view->data == tile; });
  if (index >= 0) MoveToTile(tileMap[index], tileInfoOffset);
  tileInfoPopup->SetActive(true);
  tileInfoPopup->Apply(tile);
  oldTileInfoPopupTileID = tile->objectId;
}

void GuildBattle::HideTileInfoPopup() { HideTileInfoPopup(nullptr); }

void GuildBattle::HideTileInfoPopup(const Ref<Tile>& pressed) {
  if (camera) camera->StopMoveToTile();
  // A press on the open panel's own tile keeps its id, so that the touch's click leaves the panel closed.
  if (!pressed || pressed->objectId != oldTileInfoPopupTileID) oldTileInfoPopupTileID.clear();
  tileInfoPopup->SetActive(false);
}

void GuildBattle::MoveToTile(const Handle<GuildBattleTile>& tile, Vec3 moveOffset) {
  if (camera) camera->MoveToTile(tile, moveOffset);
}

void GuildBattle::AddPointerTarget(const Handle<GuildBattleTile>& tile, GuildBattleOuterTilePointer::PointerType type,
                                   std::optional<DateTime> end) {
  if (outerTilePointer) outerTilePointer->AddPointerTarget(tile, type, end);
}

void GuildBattle::RemovePointerTarget(const Handle<GuildBattleTile>& tile,
                                      GuildBattleOuterTilePointer::PointerType type) {
  if (outerTilePointer) outerTilePointer->RemovePointerTarget(tile, type);
}

void GuildBattle::SetPingCoolTime() {
  for (const Handle<GuidBattlePingItem>& item : PingItems) {
    if (item) item->SetCoolTime();
  }
}

void GuildBattle::ShowPingEffOnTile(const Handle<GuildBattleTile>& tile, int pingType) {
  if (!tile) return;
  const Handle<Node> effect = PingEffects.GetOr(pingType);
  if (effect && tile->GetNode()->IsActiveInScene()) {
    const Handle<Node> shown = Instantiate(effect, tile->GetNode());
    shown->ResetLocalPose();
    shown->SetActive(true);
    outerTilePointer->AddPointerTargetByEffect(tile, static_cast<GuildBattleOuterTilePointer::PointerType>(pingType),
                                               shown);
  }
  minimap->ShowPingEffOnTile(tile->data->objectId, pingType);
}

void GuildBattle::OnZoomed(float zoomScale) {
  if (minimap) minimap->OnZoom(zoomScale);
  if (outerTilePointer && initFinished) outerTilePointer->Init(this, tileMap.GetOr(0));
}

void GuildBattle::OnOpeningAnimationEnded() {
  openingDone = true;
  minimap->GetNode()->SetActive(true);
  if (!isPreview) UpdateHud();  // the deck's buttons come out with the bars
  chatList->RePositionGrid();
  loading->SetActive(false);
  outerTilePointer->Init(this, tileMap.GetOr(0));
  // The arrows keep clear of the map's own widgets too.
  outerTilePointer->AddNonOverlapWidget(minimap->GetNode()->Get<Widget>());
  outerTilePointer->AddNonOverlapWidget(contributionViewer->GetNode()->Get<Widget>());
}

void GuildBattle::Attack(const Ref<Tile>& tile) {
  if (!room) return;
  const auto action = New<GuildUserAction>();
  action->type = "Attack";
  action->xPos = tile->x;
  action->yPos = tile->y;
  action->zPos = tile->z;
  action->tileId = tile->objectId;
  room->Send("UserAction", Value(Util::ObjectToDic(action)));
}

void GuildBattle::ForceSecure(const Ref<Tile>& tile) {
  if (!room) return;
  const auto action = New<GuildUserAction>();
  action->xPos = tile->x;
  action->yPos = tile->y;
  action->zPos = tile->z;
  action->tileId = tile->objectId;
  room->Send("ForceSecureTile", Value(Util::ObjectToDic(action)));
}

void GuildBattle::OpenDeckSelector() {
  openDeckSelectorRoot->SetActive(false);
  SetDeckSelectorShown(true);
  deckRegisterBtn->SetActive(true);
  bsSelector->Apply(user, this, 0);
}

void GuildBattle::RegisterDeck() {
  const int index = bsSelector->battleSettingIndex;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("GUILD_BATTLE_DECK_SELECT_CONFIRM"), this,
                                BindWeak([this, index] {
                                  if (!room) return;
                                  room->Send("RegisterBattleSettingIndex", index);
                                  SendToFather(EPopupMsg::WaitBoxOn);  // until the room has it
                                  SetDeckSelectorShown(false);
                                  openDeckSelectorRoot->SetActive(false);
                                  selectedDeckBtn->SetActive(true);
                                  WriteDeckCache(index);
                                }));
}

void GuildBattle::ShowSelectedDeck() {
  const Ref<GuildPlayerState> me = Me();
  if (!me || me->battleSettingIndex < 0) return;
  const int index = me->battleSettingIndex;
  // The deck as it was registered, even when its preset has changed since: shown on a copy of the player.
  const Ref<UserInfo> shown = Clone(user);
  if (selectedBattleSettingPacket && shown->BattleSetting.HasIndex(index)) {
    shown->BattleSetting[index] = selectedBattleSettingPacket->toBattleSetting(shown);
  }
  SetDeckSelectorShown(true);
  deckRegisterBtn->SetActive(false);
  bsSelector->Apply(shown, this, index);
}

void GuildBattle::OnSystemCommand(const Value& body) {
  if (!body.IsMap() || body.Get("command").ToString() != "Toast_Artifact" || !body.Get("data").IsMap()) return;
  const Value& data = body.Get("data");
  const std::string msg = data.Get("Msg").ToString();
  const std::string finder = data.Get("PlayerID").ToString();
  const int artifactId = data.Get("ArtifactID").IsNumber() ? data.Get("ArtifactID").To<int>() : -1;
  const auto artifact = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, artifactId);
  if (finder == user->objectId) {
    const std::string key = msg == "Toast_GetGuildBattleArtifact" ? "TAKE_ARTIFACT_DESC" : "FOUND_ARTIFACT_DESC";
    if (artifact) StartRoutine(ShowOwnArtifact(key, artifactId), "OwnArtifact");
    return;
  }
  const Ref<GuildPlayerState> player = State()->players.GetOr(finder);
  const std::string name = player ? NameOf(player->nickname) : ClientUtil::GetLocalStr("LABEL_ENEMY");
  Send(EPopupMsg::RequireToastMsg, {Format(ClientUtil::GetLocalStr(msg), name, artifact ? artifact->GetName() : ""),
                                    kToastHeight, kRoomToastSeconds});
}

// The player's own artifact is shown once the battle that won it has gone.
Routine GuildBattle::ShowOwnArtifact(std::string key, int artifactId) {
  co_await Until([this] { return !singleBattleView && !pvpBattleView; });
  const auto artifact = FindByID(MasterTable::Instance().MasterGuildBattleArtifact, artifactId);
  if (!artifact) co_return;
  co_await ClientUtil::ShowRewardPopup(this, New<GeneralReward>("GBArtifact", artifactId), ClientUtil::GetLocalStr(key),
                                       artifact->GetDesc());
}

Ref<Tile> GuildBattle::TileById(const std::string& tileId) const {
  return State()->tileMap.Find([&](const Ref<Tile>& tile) { return tile->objectId == tileId; });
}

void GuildBattle::ObserveTile(const Ref<Tile>& tile) {
  if (!tile->status.starts_with("playingBy") || tile->players.Empty() || singleBattleView || pvpBattleView) return;
  StopRoutine("StartObserve");
  StartRoutine(StartObserve(tile->objectId), "StartObserve");
}

namespace {

Ref<UserAction> AsUserAction(const UserActionPvp& input) {
  const auto action = New<UserAction>(input.Action, input.Param1, input.Param2);
  action->ExtraBool = input.ExtraBool;
  action->Param3 = input.Param3;
  return action;
}

}  // namespace

Routine GuildBattle::StartObserve(std::string tileId) {
  Ref<Tile> tile = TileById(tileId);
  if (!tile || tile->players.Empty()) co_return;
  const std::string watched = tile->players[0]->objectId;
  if (watched == user->objectId) co_return;  // one's own fight is not watched
  const DateTime deadline = Util::GetServerTime().AddSeconds(MasterTable::Const()->GBObserveWaitTimeS);
  // The battle is shown from its first input on, the one that deals its cards.
  while (!tile || tile->players.Empty() || tile->players[0]->objectId != watched ||
         tile->players[0]->battleData.empty() || tile->userActions.Empty()) {
    if (Util::GetServerTime() >= deadline) {
      Toast(ClientUtil::GetLocalStr("GBStartObserve_Fail"));
      co_return;
    }
    co_await NextFrame();
    tile = TileById(tileId);
  }
  HideTileInfoPopup();
  SendToFather(EPopupMsg::WaitBoxOff);
  const auto seed = Util::RecordFrom<TileBattleSeed>(BackendProtocol::Read(tile->players[0]->battleData));
  const bool boss = seed->Mod == "GuildBattleBossBattle";
  const std::string mode = boss                       ? "GuildBattle_Boss"
                           : seed->FoundArtifact >= 0 ? "FoundGuildBattleArtifact"
                                                      : "GuildBattle";
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, mode, boss ? -1 : seed->FoundArtifact});
  // The watcher's engine plays the inputs the room holds so far, and the screen opens on where they led.
  const auto engine = New<GameMaster>(GameMaster::GenerateBattleStatus(seed));
  List<Ref<UserAction>> shown;
  for (const Ref<UserActionPvp>& input : tile->userActions) shown.Add(AsUserAction(*input));
  engine->HandleActions(shown);
  observeActionIdx = shown.Count();
  const auto fill = BindWeak([this, engine, tileId, seed, boss](Handle<GameView> view) {
    observeTileID = tileId;
    singleBattleView = view;
    view->Init(engine, false, false, true, true);
    view->OnGameLoaded();
    view->overridOnQuit = BindWeak([this] {
      ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_EXIT_WATCHING"), singleBattleView,
                                    BindWeak([this] { EndObserve(); }));
    });
    const auto over = BindWeak([this] {
      if (observeTileID.empty()) return;
      Toast(ClientUtil::GetLocalStr("TOAST_END_WATCHING_BY_BATTLEEND"));
      EndObserve();
    });
    view->onUserDead = over;
    view->overrideBattleEnd = BindWeak([this, over](bool, bool quit) {
      if (quit) return EndObserve();
      over();
    });
    ShowFoundArtifact(view, boss ? -1 : seed->FoundArtifact);
    if (view->speedBtn) view->speedBtn->SetActive(false);
    SetBattleSpeed();
    pvpOnObservingBtn->SetActive(true);
    pvpOnObservingBtn->SetInteractable(true);
    StartRoutine(PlayObserve(tileId), "PlayObserve");
  });
  ClientUtil::OpenScreen(ClientUtil::ScreenRequest::For<GameView>("Battle2", fill, this));
}

// One input a step, so that a watcher who is behind catches up at four a second of game time.
Routine GuildBattle::PlayObserve(std::string tileId) {
  while (singleBattleView && observeTileID == tileId) {
    const Ref<Tile> tile = TileById(tileId);
    if (!tile || !tile->status.starts_with("playingBy")) {
      Toast(ClientUtil::GetLocalStr("TOAST_END_WATCHING_BY_BATTLEEND"));
      EndObserve();
      co_return;
    }
    if (observeActionIdx >= 0 && observeActionIdx < tile->userActions.Count()) {
      const Ref<UserAction> action = AsUserAction(*tile->userActions[observeActionIdx++]);
      if (const Ref<GameMessage> answer = singleBattleView->master->Action(action)) {
        singleBattleView->singlePlayMsgQueue.Add(answer);
      }
    }
    co_await Seconds(0.25f);
  }
}

void GuildBattle::EndObserve() {
  StopRoutine("PlayObserve");
  observeTileID.clear();
  observeActionIdx = -1;
  pvpOnObservingBtn->SetActive(false);
  if (singleBattleView) singleBattleView->Close();
}

void GuildBattle::ObserveTileBattle() {
  const Ref<GuildPlayerState> me = Me();
  if (!me || !GetNode()->IsActiveInScene()) return;
  const Ref<GuildBattleState> battle = State();
  if (!battle->WinnerGuild.empty()) return Toast(ClientUtil::GetLocalStr("Already_GulidBattle_Finished"));
  if (observeTileID.empty() || !singleBattleView) return;
  const Ref<Tile> tile = TileById(observeTileID);
  const DateTime now = Util::GetServerTime();
  if (!tile || !IsAlive(*me, now) || (tile->status == "idle" && tile->owner == battle->guildId) ||
      !tile->status.starts_with("playingBy:")) {
    return;
  }
  const int price = AttackPrice(*tile, battle->guildId);
  if (ActionCount(*battle, *me, now) < price) return Toast(ClientUtil::GetLocalStr("SHORTAGE_ACTIONCOUNT"));
  pvpOnObservingBtn->SetInteractable(false);
  const std::string ask = ClientUtil::GetLocalStr("REQ_GUILDBATTLE_PVP") + "\n\n" +
                          Format(ClientUtil::GetLocalStr("REQ_GUILDBATTLE_PVP_ACTIONCOUNT"), price);
  ClientUtil::ShowYesNoPopupBox(ask, this, BindWeak([this, tile] {
                                  EndObserve();
                                  Attack(tile);
                                }),
                                BindWeak([this] { pvpOnObservingBtn->SetInteractable(true); }));
}

void GuildBattle::CloseDeckSelector() {
  SetDeckSelectorShown(false);
  UpdateHud();
}

// While the deck selector is open the hub's back button closes it; once it has gone the screen's own close is back.
void GuildBattle::SetDeckSelectorShown(bool shown) {
  const bool was = deckPanel->IsActive();
  deckPanel->SetActive(shown);
  if (was == shown) return;
  customClose = !shown;
  SendToFather(EPopupMsg::UpdateBackBtn);
}

void GuildBattle::ShowResult(const Value& record) {
  if (singleBattleView) singleBattleView->Close();
  if (pvpBattleView) pvpBattleView->Close();
  SetDeckSelectorShown(false);
  HideTileInfoPopup();
  resultShown = true;
  // "GameEnd" carries the decided match record; a battle found decided on joining asks the server for it.
  const Ref<GuildBattleMatchRecord> decided =
      record.IsMap() ? Util::RecordFrom<GuildBattleMatchRecord>(record) : nullptr;
  if (decided && !decided->WinnerGuild.empty()) {
    ShowDecided(decided);
  } else if (const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->MatchRecord : nullptr) {
    user->CallCloudFunction("GetGuildBattleRecord", {{"MatchRecordID", match->objectId}},
                            BindWeak([this](const CloudResult& reply) {
                              if (!reply.Succeeded()) return Toast(ClientUtil::GetLocalStr(reply.ErrNo()));
                              ShowDecided(Util::RecordFrom<GuildBattleMatchRecord>(reply.reply.GetOr("MatchRecord")));
                            }));
  }
  resultRoot->SetActive(true);
  pingUIRoot->SetActive(false);
  openDeckSelectorRoot->SetActive(false);
  selectedDeckBtn->SetActive(false);
  reviveRoot->SetActive(false);
  artiList->SetActive(false);
  contributionViewer->SetActive(false);
  outerTilePointer->SetActive(false);
  if (curTopBar) curTopBar->ActivateKillLog(false);
}

void GuildBattle::ShowDecided(const Ref<GuildBattleMatchRecord>& record) {
  if (user->GuildInfo && user->GuildInfo->MatchRecord && user->GuildInfo->MatchRecord->objectId == record->objectId) {
    user->GuildInfo->MatchRecord = record;  // the entry screen reads the result from here on
  }
  result->Init(user, record, false, "Default");  // under the pop-ups it opens
}

void GuildBattle::ShowRewards() {
  const int step = contributionViewer ? contributionViewer->GetCurStep() : -1;
  ClientUtil::LoadScene<GuildBattleRewardPopup>(
      "GuildBattleRewardPopup", [step](Handle<GuildBattleRewardPopup> popup) { popup->Init(0, step); }, this);
}

// The room's players are both guilds'; the guild's own board lists its members who fight.
List<Ref<GuildPlayerState>> GuildBattle::OwnPlayers() const {
  const Ref<GuildBattleState> battle = State();
  return battle->players.Values().Where([&](const Ref<GuildPlayerState>& player) {
    return player && !player->IsGuest && player->guildId == battle->guildId;
  });
}

void GuildBattle::ShowScoreBoard() {
  if (!user->GuildInfo || !room) return;
  ClientUtil::LoadScene<GuildBattleScoreBoard>(
      "GuildBattleScoreBoard",
      [guild = Ref<GuildInfoBase>(user->GuildInfo), players = OwnPlayers()](Handle<GuildBattleScoreBoard> board) {
        board->Apply(guild, players, true);
      },
      this);
}

void GuildBattle::SetNotiData() {
  const Ref<GuildPlayerState> me = Me();
  const Ref<GuildBattleMatchRecord> match = user && user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  if (!me || me->IsGuest || me->battleSettingIndex < 0 || !match) return;
  const Ref<GuildBattleState> battle = State();
  Preferences::SetString(Format("GuildBattleAC_{0}_{1}", match->Season, match->SubSeason),
                         ToJson(Value(Dict{{"UsedActionCount", me->UsedActionCount},
                                           {"MaxActionCount", battle->maxActionCount},
                                           {"DiscardedActionCount", me->DiscardedActionCount},
                                           {"StartActionCount", battle->startActionCount},
                                           {"RecoverActionCountSec", battle->recoverActionCountSec},
                                           {"StartDate", battle->StartDate},
                                           {"EndDate", battle->EndDate}})));
  Preferences::SetInt(Format("GuildBattleBS_{0}_{1}", match->Season, match->SubSeason), me->battleSettingIndex);
}

void GuildBattle::ShowExit() {
  if (isPreview || resultShown) return Close();
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_EXIT_GUILD_BATTLE"), this,
                                BindWeak([this] { Close(); }));
}

void GuildBattle::ReqClose() {
  if (loading->IsActive()) return;
  if (deckPanel->IsActive()) return CloseDeckSelector();
  if (tileInfoPopup->IsActive()) return HideTileInfoPopup();
  if (isPreview) return Close();
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("POPUP_EXIT_GUILD_BATTLE"), this,
                                BindWeak([this] { Close(); }));
}

void GuildBattle::Close() {
  if (sceneClosed) return;
  // What the battle opened goes first: a tile battle, a duel, a box.
  for (int guard = 0; !GetPopups().Empty() && guard < 64; ++guard) {
    const Handle<IPopup> child = GetPopups()[0];
    const int before = GetPopups().Count();
    if (child) child->Close();
    if (GetPopups().Count() == before && !GetPopups().Empty()) GetPopups().RemoveAt(0);
  }
  if (camera) camera->RestoreMusic();
  LowerFromBattle();
  FrameClock::SetScale(1);
  SetNotiData();
  SendToFather(EPopupMsg::UpdateGBNotiData);
  Disconnect();
  SendToFather(EPopupMsg::EmersiveOff);
  ScenePopupController::Close();
}

void GuildBattle::Disconnect() {
  if (!room) return;
  room->RemoveAllListeners();
  room->onLeave = nullptr;
  room->Leave(true);
  room = nullptr;
}

void GuildBattle::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string name = sender ? sender->GetName() : "";
  // The result's figures stand on a layer of their own, which a pop-up over the result would not cover.
  if ((name == "GuildBattleScoreBoard" || name == "GuildBattleRewardPopup") && resultShown) {
    if (msg == EPopupMsg::Opened) resultRoot->SetActive(false);
    if (msg == EPopupMsg::Closed) resultRoot->SetActive(true);
  }
  const bool battleScreen = name == "Battle2" || name == "PvPScene";
  // A duel quit after its tile's news came has nothing left to wait for: once it has left its room, it goes.
  if (name == "PvPScene" && msg == EPopupMsg::WaitBoxOn && curBattleTileID.empty() && pvpBattleView &&
      sender.Get() == pvpBattleView.As<IPopup>().Get()) {
    After(0, [this, duel = pvpBattleView.As<PvPScene>()] {
      if (!duel || duel->IsConnected()) return;
      SendToFather(EPopupMsg::WaitBoxOff);
      duel->Close();
    });
  }
  if (battleScreen && msg == EPopupMsg::Opened) OnBattleStart();
  if (battleScreen && msg == EPopupMsg::Closed) {
    singleBattleView = {};
    if (name == "PvPScene" && sender.Get() == pvpBattleView.As<IPopup>().Get()) pvpBattleView = {};
    observeTileID.clear();
    StopRoutine("SendUserAction");
    OnBattleEnd();
    if (initFinished && room) OnStateChange(false);
    if (!sceneClosed) {
      if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlayMusic("BGM_EVENT_HALL_OF_FAME", true);
    }
  }
}
