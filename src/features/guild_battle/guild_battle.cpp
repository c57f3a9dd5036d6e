/*
 * Prepares, updates and takes down the guild battle's screen. What it shows of the running battle
 * is read from the joined room on demand, through State() and Me(), so methods here must cope with
 * an empty state or a null player. A decided battle goes through ShowResult to ShowDecided, fed by
 * the room's record or by a cloud call. The exit buttons end in Close, which first closes the
 * popups opened over the map, then stores the action counts while the room is still joined, and
 * only then leaves it.
 */
#include "features/guild_battle/guild_battle.h"

#include "base/json.h"
#include "battle/view/scene/game_view.h"
#include "core/record_copy.h"
#include "core/services/sound_manager.h"
#include "data/client/rooms/room_client.h"
#include "data/player/guild_battle_records.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle_camera.h"
#include "features/guild_battle/guild_battle_minimap.h"
#include "features/guild_battle/guild_battle_ping.h"
#include "features/guild_battle/guild_battle_result.h"
#include "features/guild_battle/guild_battle_reward_popup.h"
#include "features/guild_battle/guild_battle_tile_info.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/device/preferences.h"
#include "platform/scene/clip.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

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
  // The search has to take in inactive nodes, since pingUIRoot was hidden a few lines above and
  // its items would otherwise be passed over.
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
  // Before the map is ready, or once the screen has closed, there is nothing to refresh. A preview
  // goes on to the log and the chat but runs no clock.
  if (!initFinished || sceneClosed) return;
  if (!isPreview) {
    RestartRoutine(UpdateByTime(), "UpdateByTime");
  }
  UpdateKillLogs(*State());
  chatList->RePositionGrid();
}

// Covers a screen destroyed without Close. After a normal Close the room is already null, and this
// does nothing.
void GuildBattle::OnDestroy() { Disconnect(); }

// The system may end a paused app without any further call, so the counts are stored now rather
// than left to Close.
void GuildBattle::OnAppPause(bool paused) {
  if (paused) SetNotiData();
}

// With no room, each call makes a new default state. Callers can read its fields without a null
// check, but must not write to it or expect two calls to give the same object.
Ref<GuildBattleState> GuildBattle::State() const {
  return room ? room->State<GuildBattleState>() : New<GuildBattleState>();
}

Ref<GuildPlayerState> GuildBattle::Me() const {
  if (!room || !user) return nullptr;
  return State()->players.GetOr(user->objectId);
}

// False also while the player is not yet known, so it does not prove that the player is a fighter.
// Code that needs that must check Me() too.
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
  // Emptied first because the room's state may be read again after a reconnect, and the two
  // entries must stay at indexes 0 and 1.
  guildInfos.Clear();
  std::string other;
  // The match record is asked first: with GuildIDs {A, B} and the room's guildId A, the opponent
  // is B.
  if (const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr) {
    const int index = match->GuildIDs.FindIndex([&](const std::string& id) { return id != battle.guildId; });
    if (index >= 0) other = match->GuildIDs[index];
  }
  // Without an answer from the record, the first tile held by another guild names the opponent.
  // Tiles with no owner are skipped. If no such tile exists, the id stays empty but the entry is
  // still added.
  if (other.empty()) {
    const int index = battle.tileMap.FindIndex(
        [&](const Ref<Tile>& tile) { return !tile->owner.empty() && tile->owner != battle.guildId; });
    if (index >= 0) other = battle.tileMap[index]->owner;
  }
  const auto theirs = New<SimpleGuildInfo>();
  theirs->GuildUID = other;
  theirs->GuildName = battle.otherGuildName;
  theirs->GuildMark = battle.otherGuildMark;
  // GuildIdx must equal the entry's place in guildInfos, and UpdateScores passes its scores in
  // this same order, the opponent's first.
  theirs->GuildIdx = 0;
  theirs->GuildLevel = battle.otherGuildLevel;
  theirs->BattleScore = battle.otherBattleScore;
  guildInfos.Add(theirs);
  const auto ours = New<SimpleGuildInfo>();
  ours->GuildUID = battle.guildId;
  ours->GuildIdx = 1;
  // Without guild data the entry keeps only its id and index, so index 1 still stands for the
  // player's side.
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

void GuildBattle::ShowResult(const Value& record) {
  if (singleBattleView) singleBattleView->Close();
  if (pvpBattleView) pvpBattleView->Close();
  SetDeckSelectorShown(false);
  HideTileInfoPopup();
  // Set before any reply can arrive: from here on ShowExit closes without asking, and later kill
  // log updates keep the log hidden.
  resultShown = true;
  // "GameEnd" carries the decided match record; a battle found decided on joining asks the server for it.
  const Ref<GuildBattleMatchRecord> decided =
      record.IsMap() ? Util::RecordFrom<GuildBattleMatchRecord>(record) : nullptr;
  // A record that came without a winner is treated like none, and the server is asked instead.
  if (decided && !decided->WinnerGuild.empty()) {
    ShowDecided(decided);
  } else if (const Ref<GuildBattleMatchRecord> match = user->GuildInfo ? user->GuildInfo->MatchRecord : nullptr) {
    // The reply may come long after this call, so it is bound weakly and must not count on the
    // screen still being there. On failure only a toast appears.
    user->CallCloudFunction("GetGuildBattleRecord", {{"MatchRecordID", match->objectId}},
                            BindWeak([this](const CloudResult& reply) {
                              if (!reply.Succeeded()) return Toast(ClientUtil::GetLocalStr(reply.ErrNo()));
                              ShowDecided(Util::RecordFrom<GuildBattleMatchRecord>(reply.reply.GetOr("MatchRecord")));
                            }));
  }
  // The view opens without waiting for the server; ShowDecided fills it when the record comes.
  resultRoot->SetActive(true);
  pingUIRoot->SetActive(false);
  openDeckSelectorRoot->SetActive(false);
  reviveRoot->SetActive(false);
  artiList->SetActive(false);
  contributionViewer->SetActive(false);
  outerTilePointer->SetActive(false);
  if (curTopBar) curTopBar->ActivateKillLog(false);
}

// The server's answer may have been read before the end was written, and come after "GameEnd" or the guild's log has
// brought the decided record: a record without a winner never takes the place of one with a winner, neither in the
// view nor in the guild's copy, which the entry screen reads once this screen has closed.
void GuildBattle::ShowDecided(const Ref<GuildBattleMatchRecord>& record) {
  const bool decided = !record->WinnerGuild.empty();
  if (!decided && decidedShown) return;
  const Ref<GuildBattleMatchRecord> own = user->GuildInfo ? user->GuildInfo->MatchRecord : nullptr;
  // The guild's copy is replaced only by a record with the same objectId, so the result of one
  // match cannot overwrite the record of another.
  if (decided && own && own->objectId == record->objectId) user->GuildInfo->MatchRecord = record;
  // The early return above lets an undecided record through only while the flag is still false, so
  // it never falls back from true.
  decidedShown = decided;
  result->Init(user, record, false, "Top");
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

// The board gets the fighters as listed at the moment of the click; a player who joins while it is
// open is not added to its list.
void GuildBattle::ShowScoreBoard() {
  if (!user->GuildInfo || !room) return;
  ClientUtil::LoadScene<GuildBattleScoreBoard>(
      "GuildBattleScoreBoard",
      [guild = Ref<GuildInfoBase>(user->GuildInfo), players = OwnPlayers()](Handle<GuildBattleScoreBoard> board) {
        board->Apply(guild, players, true);
      },
      this);
}

// Stores what is needed to work out the player's actions without the room, under keys for the
// season: Season 3 and SubSeason 1 give "GuildBattleAC_3_1". Guests, players without a registered
// deck and battles without a match record leave the stored values untouched.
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

// Undoes one layer a call: the deck panel first, then the tile's panel, and only with both closed
// does it come to leaving. While the loading view is up the request is dropped.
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
    // The first entry is taken each time, because a popup that closes may remove itself from the
    // list and shift the others.
    const Handle<IPopup> child = GetPopups()[0];
    const int before = GetPopups().Count();
    if (child) child->Close();
    // A popup still listed after its Close is taken out by hand, or the loop would meet it again.
    // The bound of 64 passes ends the loop even if closing one popup keeps opening another.
    if (GetPopups().Count() == before && !GetPopups().Empty()) GetPopups().RemoveAt(0);
  }
  LowerFromBattle();
  FrameClock::SetScale(1);
  // Must come before Disconnect: without a room Me() is null and nothing would be written. The
  // message follows the write, so that whoever hears it can read the new values.
  SetNotiData();
  SendToFather(EPopupMsg::UpdateGBNotiData);
  Disconnect();
  SendToFather(EPopupMsg::EmersiveOff);
  ScenePopupController::Close();
}

// The listeners and onLeave are removed before Leave, so that leaving on purpose does not set off
// what they do for a lost room. Clearing room makes a second call harmless, as when OnDestroy
// follows Close.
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
  const bool battleScreen = name == "Battle2" || name == "PvPScene";
  // A duel quit after its tile's news came has nothing left to wait for: once it has left its room, it goes.
  if (name == "PvPScene" && msg == EPopupMsg::WaitBoxOn && curBattleTileID.empty() && pvpBattleView &&
      sender.Get() == pvpBattleView.As<IPopup>().Get()) {
    // Put off so that the duel is not closed in the middle of its own message. The handle is
    // captured because pvpBattleView may be cleared or replaced by then, and the connection is
    // checked again when the call runs.
    After(0, [this, duel = pvpBattleView.As<PvPScene>()] {
      if (!duel || duel->IsConnected()) return;
      SendToFather(EPopupMsg::WaitBoxOff);
      duel->Close();
    });
  }
  if (battleScreen && msg == EPopupMsg::Opened) OnBattleStart();
  if (battleScreen && msg == EPopupMsg::Closed) {
    singleBattleView = {};
    // Only the duel now held clears the handle. A late Closed from an earlier one must not drop
    // its successor.
    if (name == "PvPScene" && sender.Get() == pvpBattleView.As<IPopup>().Get()) pvpBattleView = {};
    observeTileID.clear();
    StopRoutine("SendUserAction");
    OnBattleEnd();
    if (!sceneClosed) {
      if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlayMusic("BGM_EVENT_HALL_OF_FAME", true);
    }
  }
}
