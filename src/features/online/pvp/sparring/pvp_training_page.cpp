/*
 * Runs the sparring lobby: it joins a channel's room, mirrors the room's users as rows and sends
 * the player's requests. A connection goes from ConnectToRoom through the address call and
 * JoinRoom to OnConnectedRoom, which binds the room's events to the handlers that add, change and
 * remove rows. Requests change little here by themselves; the panels and the matches follow from
 * the status words that the room writes into the user records. OnFrame drives the timers, the
 * cool-downs and the hiding of doubled pairs. Callbacks can arrive late, so the connection steps
 * test closed and, for a join, the stamp of the attempt.
 */
#include "features/online/pvp/sparring/pvp_training_page.h"

#include "core/record_copy.h"
#include "core/rooms/room_states.h"
#include "core/services/app_util.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/client/rooms/room_client.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/meta/social/chat/change_channel_popup.h"
#include "features/online/pvp/pvp_popups.h"
#include "features/online/pvp/pvp_scene.h"
#include "features/online/pvp/sparring/online_user_viewer.h"
#include "platform/device/preferences.h"
#include "platform/scene/clock.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

namespace {

constexpr const char* kPublic = "public";
constexpr const char* kDeckKey = "CACHED_BATTLE_SETTING_INDEX_TRAINING";
constexpr const char* kRoomName = "TrainingLobby";

std::string WordOf(const std::string& status) { return status.substr(0, status.find(':')); }

// Stamps strictly rise even when the clock repeats a tick or steps back: with last at 100 and a
// clock reading of 100 or 90, the next stamp is 101. Two attempts to connect therefore can't share
// one.
int64_t NextStamp() {
  static int64_t last = 0;
  last = std::max(last + 1, DateTime::UtcNow().ticks);
  return last;
}

}  // namespace

// The map is static, so cool-downs outlast the page: a player who closes the lobby and returns
// still finds them running. The key is the challenged player's id, the value the real time of the
// request.
Map<std::string, double>& PvPTrainingPage::reqTimes() {
  static Map<std::string, double> times;
  return times;
}

void PvPTrainingPage::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) {
  user = player;
  father = menu;
  battleSettingSelector->SetUseTeamBonus(MasterTable::Const()->PvpUseTeamBonus);
  battleSettingSelector->Apply(user, PopupListener(menu.Get()), kDeckKey, CardInfo::StatReviseType::Normal);
  // Keeps the index that the selector started with; OnClose writes the preference just when the
  // choice differs from it. A later Init leaves the first index in place.
  if (cachedSettingIndex_ < 0) cachedSettingIndex_ = battleSettingSelector->GetSelectedIndex();
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->GetNode()->SetActive(false);
  ConnectToRoom(player, kPublic);
}

void PvPTrainingPage::OnClose() {
  // Set before the room is left, because the address, join and reconnect paths all test it and
  // must not connect again for a closing menu.
  closed = true;
  LeaveRoom(false);
  if (battleSettingSelector && battleSettingSelector->GetSelectedIndex() != cachedSettingIndex_)
    Preferences::SetInt(kDeckKey, battleSettingSelector->GetSelectedIndex());
}

// Dismisses what is in front, one layer at a time: first a pending challenge, which is also
// cancelled at the room, then the channel popup. True means that something was dismissed, false
// that nothing was open.
bool PvPTrainingPage::ReqClose() {
  if (challenging->IsActive() || challenged->IsActive()) {
    CancelRequest();
    return true;
  }
  if (changeChannelPopup && changeChannelPopup->GetNode()->IsActive()) {
    changeChannelPopup->Close();
    return true;
  }
  return false;
}

bool PvPTrainingPage::ProcessMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>&) {
  // Messages of other popups pass by; the match screen alone hides the menu while it is open. When
  // it closes, the room still has to hear that the player is free again, which ToIdle keeps asking
  // for.
  const auto screen = Ref<IPopup>(sender).As<ScenePopupController>();
  if (screen && screen->GetName() == "PvPScene") {
    if (msg == EPopupMsg::Opened && father) father->GetNode()->SetActive(false);
    if (msg == EPopupMsg::Closed) {
      if (father) father->GetNode()->SetActive(true);
      StartRoutine(ToIdle(), "ToIdle");
    }
  }
  return false;
}

// ---- The connection ----

void PvPTrainingPage::ConnectToRoom() {
  connectBtn->SetInteractable(false);
  ConnectToRoom(user, lastChannel);
}

// Starts from a clean page: rows, panels and the pending answer go before the old room is left, so
// nothing of the former channel shows under the new name. The buttons for connecting and changing
// channel come back on failure here or when the join ends.
void PvPTrainingPage::ConnectToRoom(const Ref<UserInfo>& player, const std::string& channel) {
  if (closed) return;
  lastChannel = channel;
  channelNameStr = channel == kPublic ? ClientUtil::GetLocalStr("LABEL_PUBLIC_CHANNEL") : channel;
  channelName->SetText(channelNameStr);
  connecting->SetActive(true);
  disconnected->SetActive(false);
  changeChannelBtn->SetInteractable(false);
  me->GetNode()->SetActive(false);
  rowTemplate->GetNode()->SetActive(false);
  for (const Handle<OnlineUserViewer>& row : onlineUserViewers) Destroy(row->GetNode());
  onlineUserViewers.Clear();
  empty->SetActive(false);
  challenging->SetActive(false);
  challenged->SetActive(false);
  answerDue_ = 0;
  LeaveRoom(true);
  curTimeStamp = NextStamp();
  // Copied into the callback, as curTimeStamp moves on with the next attempt. If attempt 5 answers
  // after attempt 6 has begun, 5 no longer matches and JoinRoom's callback drops the result.
  const int64_t stamp = curTimeStamp;
  player->CallCloudFunction("GetPvPLobbyAddress", {}, BindWeak([this, channel, stamp](const CloudResult& result) {
                              if (closed) return;
                              if (result.failed) {
                                Log::Error("{0}", result.error);
                                connecting->SetActive(false);
                                disconnected->SetActive(true);
                                connectBtn->SetInteractable(true);
                                changeChannelBtn->SetInteractable(true);
                                return;
                              }
                              JoinRoom(result.reply.GetOr("address").ToString(),
                                       result.reply.GetOr("scheme", "wss").ToString(),
                                       result.reply.GetOr("ticket").ToString(), channel, stamp);
                            }));
}

void PvPTrainingPage::JoinRoom(const std::string& address, const std::string& scheme, const std::string& ticket,
                               const std::string& channel, int64_t stamp) {
  scheme_ = scheme;
  client = New<RoomClient>(ClientUtil::GetEndPoint(address, scheme));
  const Dict options{
      {"channel", channel}, {"gameUserObjId", user->objectId}, {"objectId", user->objectId}, {"ticket", ticket}};
  client->JoinOrCreate(kRoomName, options, New<TrainingLobbyState>(),
                       BindWeak([this, stamp](const Ref<JoinedRoom>& joined, const RoomError& error) {
                         if (!joined) Log::Error("{0}", error.message);
                         if (stamp != curTimeStamp || closed) return;  // a newer attempt, or the menu is gone
                         if (joined) OnConnectedRoom(joined);
                         connecting->SetActive(false);
                         disconnected->SetActive(!joined);
                         connectBtn->SetInteractable(!joined);
                         changeChannelBtn->SetInteractable(true);
                       }));
}

// Serves a fresh join and a reconnect alike. Each brings a new room object, so every listener has
// to be bound again here.
void PvPTrainingPage::OnConnectedRoom(const Ref<JoinedRoom>& joined) {
  room = joined;
  // The new room has not been asked to keep the wall's pace; with the flag cleared, OnFrame asks
  // again if a wait is still running.
  keptWallPace_ = false;
  room->onLeave = BindWeak([this](int code) { OnRoomLeave(code); });
  room->onError = [](int code, const std::string& message) { Log::Error("[{0}] : {1}", code, message); };
  room->Sync().onStateChange = BindWeak([this](bool isFirstState) { RoomOnOnStateChange(isFirstState); });
  room->Sync().onMapChange =
      BindWeak([this](const std::string& field, const std::string&, const Ref<Object>& entry, RoomMapChange change) {
        const Ref<OnlineUserInfo> info = entry.Cast<OnlineUserInfo>();
        if (field != "onlineUsers" || !info) return;
        if (change == RoomMapChange::Added) OnAddUser(info);
        if (change == RoomMapChange::Removed) OnRemoveUser(info);
        if (change == RoomMapChange::Changed) OnChangeUser(info);
      });
  room->OnMessage("RoomInfo", BindWeak([this](const Value& body) { OnRoomInfo(body); }));
  room->OnMessage("Result", [](const Value& body) { Log::Info("TrainingLobby: {0}", body.ToString()); });
  RoomOnOnStateChange(true);  // the join has brought the first state already
}

// The first state holds the lobby whole: everyone who is there already is shown at once, not at the room's next
// change, and a row of someone who left while a reconnect was under way goes.
void PvPTrainingPage::RoomOnOnStateChange(bool isFirstState) {
  if (!isFirstState || !room) return;
  const auto& users = room->State<TrainingLobbyState>()->onlineUsers;
  // Walks a copy, because OnRemoveUser takes rows out of onlineUserViewers during the loop.
  for (const Handle<OnlineUserViewer>& row : List<Handle<OnlineUserViewer>>(onlineUserViewers)) {
    if (row->data && !users.Contains(row->data->id)) OnRemoveUser(row->data);
  }
  // Harmless for players who already have a row: OnAddUser finds it by id and applies the record
  // again instead of adding a second one.
  for (const auto& [id, info] : users) OnAddUser(info);
  empty->SetActive(onlineUserViewers.Empty());
}

// Takes the handlers off before leaving, so that the player's own departure doesn't reach
// OnRoomLeave and start a reconnect. With forJoin the widgets stay as ConnectToRoom has just set
// them; otherwise the page shows itself as disconnected.
void PvPTrainingPage::LeaveRoom(bool forJoin) {
  if (room) {
    room->RemoveAllListeners();
    room->onLeave = nullptr;
    room->onError = nullptr;
    room->Leave(true);
    room = nullptr;
    if (!forJoin) {
      connecting->SetActive(false);
      disconnected->SetActive(true);
      connectBtn->SetInteractable(true);
      changeChannelBtn->SetInteractable(true);
    }
  }
  client = nullptr;
}

// The code picks the way back: 1004 does nothing, 1000 joins afresh after a second, and any other
// tries to resume the same session by its ids.
void PvPTrainingPage::OnRoomLeave(int code) {
  if (code == 1004) return;
  if (code == 1000) {
    StartRoutine(ConnectAgainLater());
    return;
  }
  Log::Error("TrainingLobby.OnLeave (Code : {0})", code);
  if (room) ReconnectRoom(room->Id(), room->SessionId());
}

void PvPTrainingPage::ReconnectRoom(const std::string& roomId, const std::string& sessionId) {
  Log::Info("Try Reconnect TrainingLobby (RoomId: " + roomId + ", SessionId: " + sessionId + ")");
  // Resuming needs the client that made the room, which LeaveRoom drops. Without it, or when the
  // resume fails, the page goes through the full join to the last channel.
  if (!client) return ConnectToRoom(user, lastChannel);
  client->Reconnect(roomId, sessionId, New<TrainingLobbyState>(),
                    BindWeak([this](const Ref<JoinedRoom>& joined, const RoomError& error) {
                      if (joined) return OnConnectedRoom(joined);
                      Log::Info("Fail Reconnect (" + error.message + ")");
                      ConnectToRoom(user, lastChannel);
                    }));
}

// ---- The users ----

Handle<OnlineUserViewer> PvPTrainingPage::RowOf(const std::string& id) const {
  return onlineUserViewers.Find([&](const Handle<OnlineUserViewer>& row) { return row->data && row->data->id == id; });
}

void PvPTrainingPage::UpdateChannelLabel() {
  // The player has no row in the list and is added by the 1: three rows read as "(4)".
  channelName->SetText(Format("{0} ({1})", channelNameStr, onlineUserViewers.Count() + 1));
}

void PvPTrainingPage::OnAddUser(const Ref<OnlineUserInfo>& info) {
  if (info->id == user->objectId) {
    me->GetNode()->SetActive(true);
    me->Apply(info);
    receiveChallenge->SetValue(info->receiveChallenge ? 1 : 0, false);
    grid->UpdateLayout();
  } else {
    Handle<OnlineUserViewer> row = RowOf(info->id);
    if (!row) {
      row = Instantiate(rowTemplate, grid);
      row->GetNode()->SetName("user-" + info->id);  // a row is found by its player
      row->GetNode()->SetActive(true);
      row->onChallenge = BindWeak([this](const Handle<OnlineUserViewer>& which) { RequestPvP(which); });
      row->onObserve = BindWeak([this](const Handle<OnlineUserViewer>& which) { Opserve(which); });
      onlineUserViewers.Add(row);
      grid->UpdateLayout();
      empty->SetActive(false);
    }
    row->Apply(info);
  }
  UpdateChannelLabel();
}

void PvPTrainingPage::OnRemoveUser(const Ref<OnlineUserInfo>& info) {
  const Handle<OnlineUserViewer> row = RowOf(info->id);
  if (!row) return;
  row->GetNode()->SetActive(false);
  onlineUserViewers.Remove(row);
  Destroy(row->GetNode());
  grid->UpdateLayout();
  empty->SetActive(onlineUserViewers.Empty());
  UpdateChannelLabel();
}

// The player's own record steers the page: its status word closes panels, ends waits and opens
// matches. Another player's record opens a challenge panel if its status names this player, and
// refreshes that player's row.
void PvPTrainingPage::OnChangeUser(const Ref<OnlineUserInfo>& info) {
  if (info->id == user->objectId) {
    receiveChallenge->SetValue(info->receiveChallenge ? 1 : 0, false);
    const std::string word = WordOf(info->status);
    if (challenged->IsActive() && word != "challenged") challenged->SetActive(false);
    if (challenging->IsActive() && word != "challenging") challenging->SetActive(false);
    // Comparing the old word with the new one makes each step run on entry alone. From "idle" to
    // "battle" starts the wait for the room's address; a later change that still says "battle"
    // does not start it again.
    const std::string oldWord = WordOf(oldStatus);
    if (info->status != askedAs_) answerDue_ = 0;  // the room has answered
    // Has to follow the clearing above and come before AwaitTheRoom, which stores oldStatus as the
    // status it asked under. In the old order of values, the next change of the same battle would
    // count as the answer and end the wait early.
    oldStatus = info->status;
    // The match is made: its room's address follows the change.
    if (oldWord != "battle" && word == "battle") AwaitTheRoom();
    if (oldWord != "idle" && word == "idle") {
      StopRoutine("ToIdle");
    } else if (oldWord != "observe" && word == "observe") {
      // The address has a port after its ":", so only the first ":" ends the word; the room id follows the last ",".
      const std::string rest = info->status.substr(info->status.find(':') + 1);
      // "observe:host:2567,r7" leaves "host:2567,r7", which splits into the address "host:2567"
      // and the room id "r7". Without a comma no match is opened.
      const size_t comma = rest.rfind(',');
      if (comma != std::string::npos) OpenObserver(rest.substr(0, comma), rest.substr(comma + 1));
    }
    if (me->ProfileArrived()) me->Apply(info);
    return;
  }
  const Handle<OnlineUserViewer> row = RowOf(info->id);
  const std::string mine = user->objectId;
  // The words are seen from the other side: whoever is "challenged" by this player is the one this
  // player is challenging, and the reverse below. An open panel for the same id is left alone, so
  // that further changes to the record don't restart its countdown.
  if ((!challenging->IsActive() || challengingUser->data->id != info->id) && info->status == "challenged:" + mine) {
    challenging->SetActive(true);
    challengingUser->Apply(info);
    challengingTimer->SetValue(1);
    // Both panels share this one countdown, so a panel that opens later resets it for the other
    // too.
    remainTime = kChallengeSeconds;
  } else if ((!challenged->IsActive() || challengedUser->data->id != info->id) &&
             info->status == "challenging:" + mine) {
    challenged->SetActive(true);
    challengedUser->Apply(info);
    challengedTimer->SetValue(1);
    remainTime = kChallengeSeconds;
  }
  if (row && row->ProfileArrived()) {
    row->Apply(info);
  } else if (row) {
    row->UpdateStatus();
  }
}

// ---- The player's requests ----

void PvPTrainingPage::ChangeChannel() {
  changeChannelPopup->Open(PopupListener(father.Get()), BindWeak([this](std::string text) {
                             // An empty entry or the localized public label stands for the
                             // "public" key, since the room is joined by key and not by label.
                             // Choosing the current channel again does nothing.
                             const std::string channel =
                                 text.empty() || text == ClientUtil::GetLocalStr("LABEL_PUBLIC_CHANNEL") ? kPublic
                                                                                                         : text;
                             if (channel != lastChannel) ConnectToRoom(user, channel);
                           }));
}

void PvPTrainingPage::ToggleReceiveChallenge() {
  // Flips the switch: a value of 1 becomes off, 0 becomes on. The page shows it at once, and the
  // room's next change to the player's record sets it again from the room's own value.
  const bool on = receiveChallenge->GetValue() < 0.5f;
  receiveChallenge->SetValue(on ? 1 : 0, false);
  if (room) room->Send("SetReceiveChallenge", on ? "true" : "false");
}

void PvPTrainingPage::RequestPvP(const Handle<OnlineUserViewer>& row) {
  if (!row || !row->data) return;
  if (room) {
    room->Send("RequestPvP", row->data->id);
    AwaitTheRoom();
  }
  // Starts the cool-down, or restarts it if one is running. OnFrame finds the row by this id, so
  // the countdown carries over to a row that was rebuilt after a reconnect.
  reqTimes().Set(row->data->id, FrameClock::RealNow());
}

void PvPTrainingPage::Opserve(const Handle<OnlineUserViewer>& row) {
  if (!room || !row || !row->data) return;
  room->Send("Observe", row->data->id);
  AwaitTheRoom();
}

void PvPTrainingPage::StartPvP() {
  challenging->SetActive(false);
  challenged->SetActive(false);
  if (!room) return;
  room->Send("StartPvP");
  AwaitTheRoom();
}

void PvPTrainingPage::CancelRequest() {
  challenging->SetActive(false);
  challenged->SetActive(false);
  if (room) room->Send("CancelRequest");
}

void PvPTrainingPage::ShowGameRule() {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("PVP_TRAINING_RULE_DESC", 1), PopupListener(father.Get()));
}

void PvPTrainingPage::OpenMonsterInfoBox() {
  ClientUtil::LoadScene<PvPMonsterInfoPopup>(
      "PvPMonsterInfoPopup", [](Handle<PvPMonsterInfoPopup> popup) { popup->OnOpen(); }, PopupListener(father.Get()));
}

// ---- Matches ----

void PvPTrainingPage::OnRoomInfo(const Value& body) {
  answerDue_ = 0;
  const Ref<PvPRoomInfo> info = Util::RecordFrom<PvPRoomInfo>(body);
  info->scheme = scheme_;
  const int deck = battleSettingSelector->GetSelectedIndex();
  const bool single = room && room->Name() == "singleplay";
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<PvPScene>(
      "PvPScene",
      [player, deck, info, single](Handle<PvPScene> scene) {
        scene->Init(player, deck, CardInfo::StatReviseType::Normal, info, single, false);
      },
      PopupListener(father.Get()));
}

// A watcher needs a ticket of its own, which the address call gives.
void PvPTrainingPage::OpenObserver(const std::string& address, const std::string& roomId) {
  // Copied because the reply may come after the page has gone: this callback is not bound to the
  // page, and still has to open the match with the right listener.
  const Ref<UserInfo> player = user;
  const std::string scheme = scheme_;
  const PopupListener listener(father.Get());
  user->CallCloudFunction("GetPvPLobbyAddress", {},
                          [player, address, roomId, scheme, listener](const CloudResult& result) {
                            if (result.failed) return Log::Error("{0}", result.error);
                            const auto info = New<PvPRoomInfo>();
                            info->address = address;
                            info->roomId = roomId;
                            info->scheme = scheme;
                            info->ticket = result.reply.GetOr("ticket").ToString();
                            ClientUtil::LoadScene<PvPScene>(
                                "PvPScene",
                                [player, info](Handle<PvPScene> scene) {
                                  scene->InitForObserver(player, CardInfo::StatReviseType::None, info, false);
                                },
                                listener);
                          });
}

Routine PvPTrainingPage::ConnectAgainLater() {
  co_await RealSeconds(1);
  // The channel is read after the pause, so a change made within that second is respected; if the
  // menu has closed meanwhile, ConnectToRoom returns at once.
  ConnectToRoom(user, lastChannel);
}

// Repeats the request each second until the player's record says "idle", which also covers a room
// that is being reconnected: rounds without a room just wait. OnChangeUser stops the routine by
// name as soon as the word arrives.
Routine PvPTrainingPage::ToIdle() {
  while (true) {
    if (me->data && me->data->status == "idle") co_return;
    if (room) {
      room->Send("ToIdle");
      AwaitTheRoom();
    }
    co_await RealSeconds(1);
  }
}

// Notes a deadline and the status at the time of asking. A request made under "idle" counts as
// answered once the status is no longer "idle"; if that doesn't happen, the wait lapses at the
// deadline.
void PvPTrainingPage::AwaitTheRoom() {
  answerDue_ = FrameClock::RealNow() + kChallengeSeconds;
  askedAs_ = oldStatus;
}

bool PvPTrainingPage::AwaitsTheRoom() const { return answerDue_ > FrameClock::RealNow(); }

void PvPTrainingPage::OnFrame() {
  // While a challenge waits for the other side, or the player's request for the room's answer, a stepped clock keeps
  // the wall's pace, as the room's clock does: a busy machine answers late.
  const bool waiting = challenging->IsActive() || challenged->IsActive() || AwaitsTheRoom();
  // The room is told just when the need changes, not on every frame.
  if (room && waiting != keptWallPace_) {
    keptWallPace_ = waiting;
    room->KeepWallPace(waiting);
  }
  if (remainTime > 0) remainTime -= FrameClock::UnscaledDelta();
  // The bar runs from 1 down to 0: with half of kChallengeSeconds left it stands at 0.5.
  if (challenging->IsActive()) challengingTimer->SetValue(remainTime / kChallengeSeconds);
  if (challenged->IsActive()) challengedTimer->SetValue(remainTime / kChallengeSeconds);
  // Running out counts as a refusal. CancelRequest hides both panels, so this fires once for a
  // challenge.
  if ((challenging->IsActive() || challenged->IsActive()) && remainTime <= 0) CancelRequest();

  // Finished ids are gathered first and removed after the loop, as removing them inside it would
  // alter the map being walked.
  List<std::string> done;
  for (const auto& [id, at] : reqTimes()) {
    const Handle<OnlineUserViewer> row = RowOf(id);
    // A player without a row keeps the entry, so the cool-down is still there if they come back to
    // the lobby.
    if (!row) continue;
    const double remaining = at + kCoolDownSeconds - FrameClock::RealNow();
    // Runs once more with zero or less before the entry goes; that last call enables the button
    // again and hides the countdown.
    row->UpdateCooltime(static_cast<float>(remaining));
    if (remaining <= 0) done.Add(id);
  }
  for (const std::string& id : done) reqTimes().Remove(id);

  // Of two who play each other, the row that comes first shows the pair.
  List<std::string> opponents;
  for (const Handle<OnlineUserViewer>& row : onlineUserViewers) {
    // If A's row comes first, it adds B's id and B's row is then hidden. A hidden row's
    // opponentViewer is not active in the scene, so on later frames B adds nothing and can't hide
    // A in turn. When the match ends and A's viewer goes, B's row returns.
    if (row->opponentViewer && row->opponentViewer->GetNode()->IsActiveInScene() && !row->opponentId.empty())
      opponents.Add(row->opponentId);
    const bool shown = !row->data || !opponents.Contains(row->data->id);
    if (row->GetNode()->IsActive() != shown) row->GetNode()->SetActive(shown);
  }
}
