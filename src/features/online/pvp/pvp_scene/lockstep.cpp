// The match in lockstep: both engines from the room's seeds, the room's list of actions played in its order, the
// player's own actions played at once and numbered where the room is expected to put them, and a replay from the start
// whenever the room's list says otherwise.
#include "base/json.h"
#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_user.h"
#include "battle/model/endless_rule_error.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "core/rooms/room_states.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/rooms/room_client.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_scene.h"

namespace {

using Code = PvPMaster::EPvPMessage;
constexpr float kResendSeconds = 0.1f;

bool HoldsDirect(const Ref<PvPMaster::PvPMessage>& message, Code code) {
  return message->msg == code ||
         message->children.Any([code](const Ref<PvPMaster::PvPMessage>& child) { return child->msg == code; });
}

Value ActionBody(const UserAction& act) {
  return Value(Dict{{"UserId", act.UserId},
                    {"turn", act.GetTurn()},
                    {"Action", act.Action},
                    {"Param1", act.Param1},
                    {"Param2", act.Param2},
                    {"Index", act.Index},
                    {"ExtraBool", act.ExtraBool},
                    {"Param3", act.Param3}});
}

// One action on both engines. A chain of effects that goes round in circles is stopped by the engines, as the room's
// was, and plays as nothing; an action the engines refuse gives no answer.
Ref<PvPMaster::PvPMessage> Play(PvPMaster& pvp, const Ref<UserAction>& act) {
  try {
    if (Ref<PvPMaster::PvPMessage> message = pvp.Action(act)) return message;
  } catch (const EndlessRuleError& error) {
    Log::Warning("{0}", error.what());
    return New<PvPMaster::PvPMessage>();
  }
  Log::Warning("Action Failed : " + ToJson(ActionBody(*act)));
  return nullptr;
}

// A message has left for the room, or never will: dropped, or its connection gone.
bool SendSettled(const JoinedRoom& room, int64_t ticket) {
  return ticket == 0 || room.HasSent(ticket) || !room.IsConnected();
}

}  // namespace

int PvPScene::RoomActionCount() const {
  const Ref<BattleRoomState> state = RoomState();
  return state ? state->userActions.Count() : 0;
}

Ref<UserAction> PvPScene::RoomAction(int index) const {
  const Ref<UserActionPvp>& taken = RoomState()->userActions[index];
  auto act = New<UserAction>(taken->Action, taken->Param1, taken->Param2);
  act->UserId = taken->UserId;
  act->ExtraBool = taken->ExtraBool;
  act->Param3 = taken->Param3;
  act->Index = index;
  return act;
}

Handle<GameView> PvPScene::ViewOf(const std::string& userId) const {
  const Handle<GameView>* view = mapGameViews.Find(userId);
  return view ? *view : Handle<GameView>();
}

Ref<GMPvP> PvPScene::EngineOf(const Handle<GameView>& view) const {
  return view && view->master ? view->master.Cast<GMPvP>() : nullptr;
}

// The second side of a match against oneself is the player's id with a "T".
bool PvPScene::IsLocalSide(const std::string& userId) const {
  return user && !observer && (userId == user->objectId || userId == user->objectId + "T");
}

Routine PvPScene::GameLoop() {
  const int generation = generation_;
  co_await NextFrame();
  while (generation == generation_) {
    if (!room) {
      co_await NextFrame();
      continue;
    }
    Ref<UserAction> act;
    if (actionIndex < RoomActionCount()) {
      act = RoomAction(actionIndex);
    } else {
      const int next = actionIndex;
      act = actionBuffer.Find([next](const Ref<UserAction>& own) { return own->Index == next; });
    }
    // Waiting for the room, the clock keeps the room's pace; what is known plays at the game's own.
    room->KeepWallPace(!act);
    if (!act) {
      if (ff) RollbackSpeed();
      co_await NextFrame();
      continue;
    }
    actionIndex += 1;
    const Ref<PvPMaster::PvPMessage> message = Play(*pvp, act);
    if (!message) continue;
    const Handle<GameView> acting = ViewOf(act->UserId);
    if (HoldsDirect(message, Code::EndPlayerTurn)) {
      AddViewerMsg("PlayerTurnEnd", act->UserId, act);
      if (acting && acting->ccc) acting->ccc->PlayerTurnEnd();
    } else if (HoldsDirect(message, Code::PopupOpen) || HoldsDirect(message, Code::PlayerWin)) {
      if (acting && acting->ccc) acting->ccc->PlayerTurnEnd();
    } else if (HoldsDirect(message, Code::UseSwapChance)) {
      AddViewerMsg("UseSwapChance", message->target, act);
    }
    co_await handleMsg(message, act);
  }
}

void PvPScene::TurnStartOn(const std::string& userId) {
  const Handle<GameView> view = ViewOf(userId);
  if (!view || !view->ccc) return;
  view->ccc->PlayerTurnStart();
  const Ref<BattleRoomState> state = RoomState();
  const Ref<PlayerState>* player = state ? state->players.Find(userId) : nullptr;
  if (player && (*player)->actionTimeLimit != 0) {
    view->ccc->SetRemainTime(
        static_cast<float>((static_cast<double>((*player)->actionTimeLimit) - currentServerTime) / 1000));
  }
}

Routine PvPScene::handleMsg(Ref<PvPMaster::PvPMessage> msg, Ref<UserAction> act) {
  if (over) co_return;
  if (msg->msg == Code::PlayerWin) {
    // Every game that plays the win says so, a watcher too; the room decides by its own engines.
    Dict status;
    for (int i = 0; i < gameViews.Count(); ++i) {
      const Ref<GMPvP> engine = EngineOf(gameViews[i]);
      if (engine) status.Set(Format("Client{0}_Status", i), Value(Util::GetLastStatus(engine->battleStatus)));
    }
    if (room) {
      room->Send("PvPCommand", Dict{{"Action", "PlayerWin"},
                                    {"Param", msg->param},
                                    {"ActionIndex", act->Index},
                                    {"ClientLastStatus", ToJson(Value(status))}});
    }
  }
  if (msg->innerMsg) {
    const Handle<GameView> view = gv1 && gv1->master && gv1->master->User()->objectId == msg->target ? gv1 : gv2;
    if (view) co_await view->HandleMessage(msg->innerMsg);
  }
  for (const Ref<PvPMaster::PvPMessage>& child : List(msg->children)) co_await handleMsg(child, act);
  switch (msg->msg) {
    case Code::StartPlayerTurn:
      AddViewerMsg("StartPlayerTurn", msg->target, act);
      TurnStartOn(msg->target);
      break;
    case Code::PopupOpen: AddViewerMsg("MonsterPopupOpen", msg->target, act); break;
    case Code::PlayerWin:
      if (!over) {
        over = true;
        StartRoutine(ShowPvPResult(), "ShowPvPResult");
      }
      break;
    case Code::NextMonsterSelected: AddViewerMsg("NextMonsterSelected", msg->target, act); break;
    case Code::NextMonsterMulligan: AddViewerMsg("NextMonsterMulligan", msg->target, act); break;
    default: break;
  }
}

// The player acted on a board of their own: played when the loop reaches its place, and sent until the room has it.
// Its place is the one after the last own move not yet confirmed, else the end of the room's list; a move that the
// room gives to another first replays the match.
void PvPScene::Action(const Ref<UserAction>& act) {
  if (actionBuffer.Empty() && RoomActionCount() == 0) return;  // nothing is played before the room's start
  int index = actionBuffer.Empty() ? RoomActionCount() : actionBuffer.Last()->Index + 1;
  // A room made again after the server stopped may lack moves that the boards played: while it takes them back, a
  // new move follows all that was played.
  if (!shownTail.Empty()) index = std::max(index, actionIndex);
  act->Index = index;
  actionBuffer.Add(act);
}

// The seat was taken back, and the room's list may be shorter than what the boards played: a server that stopped
// makes the match again from what its writer had put on the disk, and a move relayed just before the stop may not be
// there. The player's own moves of that tail are sent again at their places, as any move is, and the room takes each
// only in its turn and when its engines accept it; the other game sends its own. Every move of the tail is checked
// as the room places it again, and one that differs replays the match from the room's list.
void PvPScene::TakeUpShownTail(const Ref<BattleRoomState>& before) {
  if (!before || observer) return;
  const int kept = RoomActionCount();
  const int listed = before->userActions.Count();
  const int played = std::max(listed, shownTailFrom + shownTail.Count());
  const int from = shownTail.Empty() ? kept : std::min(kept, shownTailFrom);
  if (from >= played) {
    shownTail.Clear();
    return;
  }
  List<Ref<UserAction>> tail;
  for (int i = from; i < played; ++i) {
    if (i >= listed) {
      tail.Add(shownTail[i - shownTailFrom]);
      continue;
    }
    const Ref<UserActionPvp>& taken = before->userActions[i];
    auto act = New<UserAction>(taken->Action, taken->Param1, taken->Param2);
    act->UserId = taken->UserId;
    act->ExtraBool = taken->ExtraBool;
    act->Param3 = taken->Param3;
    act->Index = i;
    tail.Add(act);
  }
  shownTail = tail;
  shownTailFrom = from;
  validatedActionIndex = std::min(validatedActionIndex, kept);
  for (const Ref<UserAction>& shown : tail) {
    if (shown->Index < kept || !IsLocalSide(shown->UserId)) continue;
    const int index = shown->Index;
    if (actionBuffer.Any([index](const Ref<UserAction>& own) { return own->Index == index; })) continue;
    int at = 0;
    while (at < actionBuffer.Count() && actionBuffer[at]->Index < index) ++at;
    auto again = New<UserAction>(shown->Action, shown->Param1, shown->Param2);
    again->UserId = shown->UserId;
    again->ExtraBool = shown->ExtraBool;
    again->Param3 = shown->Param3;
    again->Index = index;
    actionBuffer.Insert(at, again);
  }
  Log::Info("The room holds {0} of the {1} actions played: {2} to take back", kept, played, played - kept);
}

void PvPScene::OnPressStateChange(PressState state) { SendToPvPRoom("PressState", static_cast<int>(state)); }
void PvPScene::OnHoverStateChange(HoverState state) { SendToPvPRoom("PressState", static_cast<int>(state)); }

Routine PvPScene::actionSendLoop() {
  const int generation = generation_;
  while (generation == generation_) {
    if (!actionBuffer.Empty() && room) {
      List<Value> sent;
      for (const Ref<UserAction>& act : actionBuffer) sent.Add(ActionBody(*act));
      int64_t ticket = 0;
      bool thrown = false;
      try {
        ticket = room->Send("UserActions", sent);
      } catch (const std::exception& error) {
        thrown = true;
        Log::Error("UserActions Send Exception : " + std::string(error.what()));
        UserActionAnalyzer::Instance().AnalyticsLogEvent("PvPUserActionSendError",
                                                         {{"UserID", user->objectId}, {"Error", error.what()}});
      }
      const Ref<JoinedRoom> through = room;
      if (!thrown) co_await Until([through, ticket] { return SendSettled(*through, ticket); });
      if (!thrown && !through->HasSent(ticket)) {
        Log::Warning("Fail to Send");
        UserActionAnalyzer::Instance().AnalyticsLogEvent("PvPUserActionSendError",
                                                         {{"UserID", user->objectId}, {"Error", ""}});
      }
    }
    co_await RealSeconds(kResendSeconds);
  }
}

// Each action the room has placed is checked against the player's own of that place; its viewer events go to the room
// with it, and only a confirmation that left counts.
Routine PvPScene::actionValidateLoop() {
  const int generation = generation_;
  co_await NextFrame();
  while (generation == generation_) {
    if (!room) {
      co_await NextFrame();
      continue;
    }
    const int count = RoomActionCount();
    for (int i = validatedActionIndex; i < count; ++i) {
      const Ref<UserAction> taken = RoomAction(i);
      const Ref<UserAction> own = actionBuffer.Find([i](const Ref<UserAction>& act) { return act->Index == i; });
      if (own) {
        if (own->Action != taken->Action || own->UserId != taken->UserId || own->Param1 != taken->Param1 ||
            own->Param2 != taken->Param2) {
          broken = true;
          actionBuffer.Clear();
          Log::Warning("Broken");
          UserActionAnalyzer::Instance().AnalyticsLogEvent("PvPSceneBroken", {{"UserID", user->objectId}});
          co_return;
        }
        actionBuffer.Remove(own);
      }
      // A move that the boards played before the seat was taken back must come back as it was played.
      for (; !shownTail.Empty() && shownTailFrom <= i; ++shownTailFrom) {
        const Ref<UserAction> shown = shownTail.First();
        shownTail.RemoveAt(0);
        if (shownTailFrom < i) continue;
        if (shown->Action != taken->Action || shown->UserId != taken->UserId || shown->Param1 != taken->Param1 ||
            shown->Param2 != taken->Param2 || shown->ExtraBool != taken->ExtraBool || shown->Param3 != taken->Param3) {
          broken = true;
          actionBuffer.Clear();
          shownTail.Clear();
          Log::Warning("The room took another move at {0} than the one played", i);
          co_return;
        }
      }
      List<Value> events;
      for (const Ref<PvPViewerMessage>& event : _viewerMessages) {
        if (event->UserActionIndex == i) events.Add(Value(event.Get()));
      }
      std::optional<int64_t> ticket;
      try {
        ticket = SendToPvPRoom("PvPViewerMessages", events);
      } catch (const std::exception& error) {
        Log::Error("PvPViewerMessages Send Exeption : " + std::string(error.what()));
      }
      if (!ticket) continue;
      const Ref<JoinedRoom> through = room;
      co_await Until([through, sent = *ticket] { return SendSettled(*through, sent); });
      if (through->HasSent(*ticket)) {
        validatedActionIndex += 1;
      } else {
        Log::Warning("Fail to Send");
        co_await Seconds(kResendSeconds);
      }
      if (generation != generation_ || !room) break;
    }
    co_await NextFrame();
  }
}

Routine PvPScene::viewerMessageSendLoop() {
  const int generation = generation_;
  if (observer) co_return;
  while (generation == generation_) {
    const int count = _viewerMessagesBuffer.Count();
    if (count > 0 && room) {
      List<Value> events;
      for (const Ref<PvPViewerMessage>& event : _viewerMessagesBuffer) events.Add(Value(event.Get()));
      int64_t ticket = 0;
      bool thrown = false;
      try {
        ticket = room->Send("PvPViewerMessages", events);
      } catch (const std::exception& error) {
        thrown = true;
        Log::Error("PvPViewerMessages Send Exception : " + std::string(error.what()));
      }
      // Only what has gone out leaves the buffer; what was added meanwhile waits for the next send.
      const Ref<JoinedRoom> through = room;
      if (!thrown) co_await Until([through, ticket] { return SendSettled(*through, ticket); });
      if (generation != generation_) break;
      if (!thrown && through->HasSent(ticket)) {
        _viewerMessagesBuffer.RemoveRange(0, std::min(count, _viewerMessagesBuffer.Count()));
      } else if (!thrown) {
        Log::Warning("Fail to Send");
      }
    }
    co_await RealSeconds(kResendSeconds);
  }
}

void PvPScene::AddViewerMsg(const std::string& type, const std::string& target, const Ref<UserAction>& act) {
  const auto event = New<PvPViewerMessage>();
  event->Type = type;
  event->Target = target;
  event->Index = _viewerMessages.Count();
  event->UserActionIndex = act ? act->Index : 0;
  _viewerMessages.Add(event);
  if (validatedActionIndex >= event->UserActionIndex) _viewerMessagesBuffer.Add(event);
}

void PvPScene::CheckViewEventPre(const Ref<PvPMaster::PvPMessage>& msg, const Ref<UserAction>& act) {
  if (msg->msg == Code::UseSwapChance) AddViewerMsg("UseSwapChance", msg->target, act);
  if (msg->msg == Code::EndPlayerTurn) AddViewerMsg("PlayerTurnEnd", act->UserId, act);
  for (const Ref<PvPMaster::PvPMessage>& child : msg->children) CheckViewEventPre(child, act);
}

void PvPScene::CheckViewEvent(const Ref<PvPMaster::PvPMessage>& msg, const Ref<UserAction>& act) {
  switch (msg->msg) {
    case Code::StartPlayerTurn: AddViewerMsg("StartPlayerTurn", msg->target, act); break;
    case Code::PopupOpen: AddViewerMsg("MonsterPopupOpen", msg->target, act); break;
    case Code::NextMonsterSelected: AddViewerMsg("NextMonsterSelected", msg->target, act); break;
    case Code::NextMonsterMulligan: AddViewerMsg("NextMonsterMulligan", msg->target, act); break;
    default: break;
  }
  for (const Ref<PvPMaster::PvPMessage>& child : msg->children) CheckViewEvent(child, act);
}

// The match again from the seeds: every action of the room's list but the last at once and unseen, the last as the
// loop plays it, so that the most recent move is seen being made.
void PvPScene::ForceRefresh() {
  if (!gv1 || !gv2 || seeds.Count() != 2) return;
  StopLoops();
  const Ref<GMPvP> first = EngineOf(gv1);
  const Ref<GMPvP> second = EngineOf(gv2);
  if (!first || !second) return;
  first->RestartFromOrigin();
  second->RestartFromOrigin();
  pvp = New<PvPMaster>();
  pvp->Init(first, second);
  for (const Handle<GameView>& view : gameViews) view->StopAllRoutines();
  actionBuffer.Clear();
  shownTail.Clear();
  actionIndex = 0;
  _viewerMessages.Clear();
  const int count = RoomActionCount();
  for (int i = 0; i + 1 < count; ++i) {
    const Ref<UserAction> act = RoomAction(i);
    const Ref<PvPMaster::PvPMessage> message = Play(*pvp, act);
    actionIndex += 1;
    if (!message) continue;
    CheckViewEventPre(message, act);
    CheckViewEvent(message, act);
  }
  ShowReplayedBoards();
  UpdateTurnText(turn1, gv1);
  UpdateTurnText(turn2, gv2);
  currentTurn = pvp->currentTurn;
  Focus(currentTurn, 0);
  if (!pvp->currentTurn.empty() && blocker) blocker->SetActive(false);
  StartLoops();
}

// Both boards as the replay left them, each with its monsters waiting to enter, and the turn's side taking touches.
void PvPScene::ShowReplayedBoards() {
  for (int i = 0; i < 2; ++i) {
    const Handle<GameView> view = gameViews[i];
    const Ref<GMPvP> engine = i == 0 ? pvp->master1 : pvp->master2;
    view->ForceUpdateBattleScene(engine);
    view->waitingForProcess = false;
    if (view->ccc) {
      view->ccc->UserActionHandler = Handle<UserActionHandler>(this);
      view->ccc->_touchListener = Handle<TouchListener>(this);
    }
    if (i < monListViews.Count() && monListViews[i]) {
      monListViews[i]->Clear();
      for (const Ref<MonsterInfo>& monster : engine->battleStatus->PvpReservedMonsters)
        monListViews[i]->AddMon(monster);
    }
  }
  // The side whose turn it is takes touches and the other waits; a replay that reached no turn yet leaves both be.
  const bool someonesTurn = gameViews.Any([this](const Handle<GameView>& view) {
    return view && view->master && view->master->User()->objectId == pvp->currentTurn;
  });
  if (!someonesTurn) return;
  for (int i = 0; i < 2; ++i) {
    const Handle<GameView> view = gameViews[i];
    if (!view->ccc) continue;
    if (view->master->User()->objectId == pvp->currentTurn) {
      view->ccc->PlayerTurnStart();
    } else {
      view->ccc->PlayerTurnEnd();
      view->ccc->Unblock();
    }
  }
}
