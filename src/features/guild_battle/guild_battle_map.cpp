// The guild battle's screen: the map of tiles as the room's state draws it, the bars over it, and the touches on it.
#include "base/json.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/rooms/room_schema.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/node_util.h"
#include "core/time_text.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_camera.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/guild_battle/guild_battle_ping.h"
#include "features/guild_battle/guild_battle_tile_info.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/device/preferences.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

using namespace GuildBattleRules;

std::string Digest(const Tile& tile) { return ToJson(RoomSchema::Encode(tile)); }

}  // namespace

void GuildBattle::RoomOnOnStateChange(bool isFirstState) {
  if (sceneClosed || !room) return;
  const Ref<GuildBattleState> battle = State();
  refilledLog = isFirstState;
  if (battle->tileMap.Empty()) return;
  if (!initFinished) {
    BuildMap(*battle);
    if (!isPreview) StartRoutine(UpdateByTime(), "UpdateByTime");
    if (const Ref<GuildPlayerState> me = Me()) {
      myRole = me->GuildRole;
      ShowPingGroup();
      contributionViewer->UpdateUI(me, true, me->ContributionPoint);
    }
    StartRoutine(camera->StartAnimation(myStartTile), "StartAnimation");
    initFinished = true;
  }
  // Every first state, a reconnect's too, brings the whole log; later lines come one by one.
  if (isFirstState) FillChatList();
  // The room's patches change the tiles in place: what each showed last tells which have changed. A tile's change
  // can change what its neighbours up to two steps away show, and only those are drawn again.
  List<bool> redraw;
  for (int i = 0; i < tileMap.Count(); ++i) redraw.Add(false);
  List<int> changed;
  for (int i = 0; i < battle->tileMap.Count() && i < tileMap.Count(); ++i) {
    const std::string now = Digest(*battle->tileMap[i]);
    if (tileDigests[i] == now) continue;
    tileDigests[i] = now;
    TileMapOnOnChange(i);
    changed.Add(i);
    for (const int near : TilesNear(*battle, i)) redraw[near] = true;
  }
  for (int i = 0; i < tileMap.Count(); ++i) {
    if (redraw[i]) tileMap[i]->UpdateUI(*battle);
  }
  // The open panel follows the tiles once they are drawn anew: a change next to its tile can put that tile out of
  // reach.
  for (const int index : changed) TileInfoFollows(battle->tileMap[index]);
  if (!changed.Empty()) UpdateRemainArtifact(*battle);
  // The artifacts the guild has found come as the room's array grows.
  for (int i = shownArtifacts; i < battle->ArtifactIDs.Count(); ++i) OnArtifactAdded(battle->ArtifactIDs[i]);
  shownArtifacts = battle->ArtifactIDs.Count();
  UpdateScores(*battle);
  // The room says "GameEnd" once; a join or a reconnect that finds the battle decided has missed it.
  if (isFirstState && !battle->WinnerGuild.empty() && !resultShown) ShowResult(Value());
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
  // A deck registered before this screen opened is no news: only one registered from now on is told to the server.
  if (const Ref<GuildPlayerState> me = Me()) prevBattleSettingIndex = me->battleSettingIndex;
  if (chatBarBackground) chatBarBackground->SetColor(BlueTeamChatBarColor);
  Rect bounds;
  for (const Ref<Tile>& tile : battle.tileMap) {
    const Handle<GuildBattleTile> view = Instantiate(tileTemplate, tileMapParent);
    view->mom = this;
    view->SetActive(true);
    view->Init(tile, battle);
    view->Apply(tile, battle);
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
}

void GuildBattle::TileMapOnOnChange(int index) {
  const Ref<GuildBattleState> battle = State();
  const Ref<Tile>& value = battle->tileMap[index];
  tileMap[index]->Apply(value, *battle);
  const std::string& me = user->objectId;
  if (Text::Contains(value->status, me)) {
    curBattleTileID = value->objectId;
    if (value->status.starts_with("playingBy") && !singleBattleView) {
      startBattle.Stop();
      startBattle = StartRoutine(StartBattle(), "StartBattle");
    } else if (value->status.starts_with("conflict") && !pvpBattleView) {
      startBattle.Stop();
      startPvP.Stop();
      startPvP = StartRoutine(StartPvP(), "StartPvP");
    }
  } else if (value->objectId == curBattleTileID) {
    // The room has settled the player's fight on the tile: its battle screen closes. A start still waiting for its
    // seed would otherwise open the next fight's seed as this one's kind. A duel still joined to its room ends by
    // itself, once its end is shown; one the player quit (left, the wait box over it) is closed here.
    startBattle.Stop();
    startPvP.Stop();
    SendToFather(EPopupMsg::WaitBoxOff);
    if (singleBattleView) singleBattleView->Close();
    singleBattleView = {};
    if (const Handle<PvPScene> duel = pvpBattleView.As<PvPScene>(); duel && !duel->IsConnected()) duel->Close();
    curBattleTileID.clear();
    battleData.clear();
  }
}

// The panel over a tile takes the tile's news, and goes once its tile no longer takes a touch.
void GuildBattle::TileInfoFollows(const Ref<Tile>& value) {
  if (!tileInfoPopup->IsActive()) return;
  if (value->players.Any([&](const Ref<TilePlayerState>& player) { return player->objectId == user->objectId; })) {
    return SendToFather(EPopupMsg::WaitBoxOn);  // the player's own fight is being set up
  }
  tileInfoPopup->TileInfoUpdated(value);
  const std::string shown = tileInfoPopup->GetTileDataID();
  const int at = tileMap.FindIndex([&](const Handle<GuildBattleTile>& view) { return view->data->objectId == shown; });
  if (at >= 0 && !tileMap[at]->CanEnterNow()) HideTileInfoPopup(value);
}

Routine GuildBattle::StartPvP() {
  co_await Until([this] { return NewBattleDataOrGone(); });
  const Ref<GuildPlayerState> me = Me();
  if (!me) co_return;
  battleData = me->battleData;
  const Dict duel = ParseJson(battleData).AsMap();
  duelInfo = Util::DeserializeJson<PvPRoomInfo>(duel.GetOr("RoomInfo").ToString());
  duelDeck = duel.GetOr("BattleSettingIndex").To<int>();
  StartDuelWhenReady();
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
  SendToFather(EPopupMsg::WaitBoxOff);
  ClientUtil::LoadScene<PvPScene>("PvPScene", BindWeak([this, info, deck](Handle<PvPScene> scene) {
                                    if (singleBattleView) singleBattleView->Close();
                                    pvpBattleView = scene;
                                    scene->Init(user, deck, CardInfo::StatReviseType::Normal, info, false, false);
                                  }),
                                  this);
}

void GuildBattle::UpdateActionCount(const Ref<GuildPlayerState>& player) {
  // Over the result the actions are left as they were.
  if (resultShown || !player) return;
  const Ref<GuildBattleState> battle = State();
  const int count = GetActionCount(*battle, *player, Util::GetServerTime());
  const std::string shown = count == kGuestActionCount ? "-" : Format("{0}/{1}", count, battle->maxActionCount);
  userActionCount->SetText(shown);
  if (shown != shownActions && tileInfoPopup->IsActive()) tileInfoPopup->UpdateBtn();
  shownActions = shown;
}

// The backend is told which deck the player fights with.
void GuildBattle::BattleSettingIndexRegistered(int index) {
  SendToFather(EPopupMsg::WaitBoxOff);
  user->CallCloudFunction("UseBattleSetting", {{"BattleSettingIdx", index}},
                          BindWeak([this](const CloudResult& result) {
                            if (!result.Succeeded()) Toast(RefusalText(result));
                          }));
}

void GuildBattle::PlayerStateAdded(const Ref<GuildPlayerState>&, const std::string&) {
  UpdateLoginMembers(*State(), Util::GetServerTime());
}

void GuildBattle::PlayerStateChanged(const Ref<GuildPlayerState>& player, const std::string& key) {
  if (key == user->objectId && initFinished) {
    UpdateActionCount(player);
    if (prevBattleSettingIndex < 0 && player->battleSettingIndex >= 0) {
      // The registration has come back: the tiles within reach take touches now.
      prevBattleSettingIndex = player->battleSettingIndex;
      const Ref<GuildBattleState> battle = State();
      for (const Handle<GuildBattleTile>& view : tileMap) view->UpdateUI(*battle);
      ShowPingGroup();
      BattleSettingIndexRegistered(player->battleSettingIndex);
      if (const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr) {
        Preferences::SetInt(Format("GuildBattleBS_{0}_{1}", match->Season, match->SubSeason),
                            player->battleSettingIndex);
      }
      SendToFather(EPopupMsg::UpdateGBNotiData, {player->battleSettingIndex});
    }
    contributionViewer->UpdateUI(player, false, player->ContributionPoint);
  }
  UpdateLoginMembers(*State(), Util::GetServerTime());
}

void GuildBattle::UpdateLoginMembers(const GuildBattleState& battle, DateTime now) {
  const MemberList members = MembersOf(battle, now);
  loginMemberNum->SetText(ToText(members.count));
  loginMembers->SetDesc(members.tooltip);
}

void GuildBattle::UpdateHud() {
  const Ref<GuildBattleState> battle = State();
  const Ref<GuildPlayerState> me = Me();
  const DateTime now = Util::GetServerTime();
  const TimeSpan left = ParseDate(battle->EndDate) - now;
  if (curTopBar) curTopBar->UpdateTimer(ClientUtil::GetRemainTimeStr(left < TimeSpan() ? TimeSpan() : left));
  if (!me || isPreview) return;
  UpdateActionCount(me);
  const int period = std::max(1, battle->recoverActionCountSec);
  const bool regenerating = !me->IsGuest && !resultShown && now < RegenEnd(*battle);
  const int since = static_cast<int>((now - ParseDate(battle->StartDate)).TotalSeconds());
  userActionCountTimer->SetText(
      regenerating ? ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(period - since % period)) : "");
  const bool wasDead = reviveRoot->IsActive();
  const bool dead = !IsAlive(*me, now) && !resultShown;
  reviveRoot->SetActive(dead);
  if (dead) reviveTimer->SetText(ClientUtil::GetRemainTimeStr(ParseDate(me->reviveTime) - now));
  if (wasDead && !dead && tileInfoPopup->IsActive()) tileInfoPopup->UpdateBtn();
}

// Shown as the controls come out: one button while the player has no deck, the other once one is registered; neither
// for a guest.
void GuildBattle::ShowDeckButtons() {
  const Ref<GuildPlayerState> me = Me();
  if (isPreview || !me) return;
  const bool decided = me->battleSettingIndex >= 0;
  openDeckSelectorRoot->SetActive(!decided && !me->IsGuest);
  selectedDeckBtn->SetActive(decided && !me->IsGuest);
}

// The pings and the contribution gauge wait for a registered deck, and go with the result.
void GuildBattle::ShowPingGroup() {
  const Ref<GuildPlayerState> me = Me();
  const bool shown = me && !isPreview && !resultShown && me->battleSettingIndex >= 0;
  pingUIRoot->SetActive(shown);
  contributionViewer->SetActive(shown);
  if (outerTilePointer) outerTilePointer->UpdateNonOverlapWidget();
}

GuildBattle::MemberList GuildBattle::MembersOf(const GuildBattleState& battle, DateTime now) {
  List<std::string> online;
  List<std::string> offline;
  for (const Ref<GuildPlayerState>& player : battle.players.Values()) {
    if (!player || player->IsGuest) continue;
    const std::string& name = player->nickname;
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
    if (room && initFinished) UpdateHud();
  }
}

void GuildBattle::OnClick(const Ref<Tile>& tile) {
  // A second touch of the tile whose panel is open closes it, whatever the tile has become meanwhile.
  if (!oldTileInfoPopupTileID.empty() && oldTileInfoPopupTileID == tile->objectId) {
    oldTileInfoPopupTileID.clear();
    tileInfoPopup->SetActive(false);
    return;
  }
  const Ref<GuildBattleState> battle = State();
  if (!tile->Occupiable || !battle->WinnerGuild.empty() || IsStartArea(*tile)) return;
  if (!IsBattleSettingSelected() && !IsGuest()) return;
  const int index = tileMap.FindIndex([&](const Handle<GuildBattleTile>& view) { return view->data == tile; });
  if (index >= 0) {
    MoveToTile(tileMap[index], tileInfoOffset);
    // The panel stands on the tile and moves with the map; twice the tiles' scale, it is of its drawn size once the
    // move has brought the map to its closest zoom.
    tileInfoPopup->GetNode()->SetParent(tileMap[index]->GetNode());
    ClientUtil::InitTransform(tileInfoPopup->GetNode());
    tileInfoPopup->GetNode()->SetLocalScale(2);
  }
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
  const Ref<PingEffect> ping = FindPingEffect(PingEffects, pingType);
  const Handle<Node> effect = ping ? ping->Eff : Handle<Node>();
  if (effect && tile->GetNode()->IsActiveInScene()) {
    const Handle<Node> shown = Instantiate(effect, tile->GetNode());
    shown->ResetLocalPose();
    shown->SetActive(true);
    outerTilePointer->AddPointerTargetByEffect(tile, static_cast<GuildBattleOuterTilePointer::PointerType>(pingType),
                                               shown);
  }
  minimap->ShowPingEffOnTile(tile->data->objectId, pingType);
}

Ref<GuildBattle::PingEffect> GuildBattle::FindPingEffect(const List<Ref<PingEffect>>& effects, int pingType) {
  return effects.Find(
      [pingType](const Ref<PingEffect>& effect) { return effect && static_cast<int>(effect->PingType) == pingType; });
}

void GuildBattle::OnZoomed(float zoomScale) {
  if (minimap) minimap->OnZoom(zoomScale);
  if (outerTilePointer && initFinished) outerTilePointer->Init(this, tileMap.GetOr(0));
}

void GuildBattle::OnOpeningAnimationEnded() {
  openingDone = true;
  minimap->GetNode()->SetActive(true);
  ShowDeckButtons();  // they come out with the bars
}

// A frame after the controls came out, once the minimap has been laid out and measured.
void GuildBattle::OnOpeningShown() {
  outerTilePointer->Init(this, tileMap.GetOr(0));
  chatList->RePositionGrid();
  loading->SetActive(false);
}

void GuildBattle::Attack(const Ref<Tile>& tile) {
  if (!room) return;
  const auto action = New<GuildUserAction>();
  action->type = "Attack";
  action->xPos = tile->x;
  action->yPos = tile->y;
  action->zPos = tile->z;
  action->tileId = tile->objectId;
  // The room answers with the tile's battle, or the duel's, once it is dealt, or with why not; the wait box stands
  // meanwhile. A watched battle that the attack ends is no answer.
  const Handle<GuildBattle> self = this;
  const int refused = refusalsHeard;
  const Handle<GameView> watched = singleBattleView;
  room->Ask(
      "UserAction", Value(Util::ObjectToDic(action)),
      [self, refused, watched] {
        return !self || self->refusalsHeard > refused || self->pvpBattleView ||
               (self->singleBattleView && self->singleBattleView != watched);
      },
      kFightAnswerSeconds);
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
