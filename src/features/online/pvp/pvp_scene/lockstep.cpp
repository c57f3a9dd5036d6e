// The match in lockstep: both engines from the room's seeds, the room's list of actions played in its order, the
// player's own actions played at once and numbered where the room is expected to put them, and a replay from the start
// whenever the room's list says otherwise.
#include "base/json.h"
#include "battle/engine/gm_pvp.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/endless_rule_error.h"
#include "battle/model/game_message.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_viewer.h"
#include "core/json_binding.h"
#include "core/rooms/room_states.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/rooms/room_client.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_loading.h"
#include "features/online/pvp/pvp_scene.h"
#include "platform/scene/resources.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

using Code = PvPMaster::EPvPMessage;
constexpr float kResendSeconds = 0.1f;
constexpr float kSeatedLoadingSeconds = 1;
constexpr float kGroundTurn = 5;  // degrees about the upright, before the first focus
constexpr float kGroundTurnSeconds = 0.01f;

bool HoldsDirect(const Ref<PvPMaster::PvPMessage>& message, Code code) {
  return message->msg == code ||
         message->children.Any([code](const Ref<PvPMaster::PvPMessage>& child) { return child->msg == code; });
}

Ref<GMPvP> MakeEngine(const std::string& mod, const Ref<BattleSnapShot>& origin) {
  if (mod == "PvPArena") return New<GMPvPArena>(origin);
  if (PvPScene::IsGuildDuel(mod)) return New<GMGuildPvP>(origin);
  return New<GMPvP>(origin);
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

// ---- The boards ----

void PvPScene::CreateGameViews() {
  const Ref<BattleRoomState> state = RoomState();
  if (!state || !gameViews.Empty()) return;
  pvpInfo = Util::DeserializeJson<PvPInfoPacket>(state->seedObjectJson);
  if (!pvpInfo || pvpInfo->BattleSeeds.Count() != 2) {
    Log::Error("A live match without the seeds of two players");
    return Close();
  }
  // The boards stay behind the versus screen while they are built: raised above it, they would take its drawing
  // layer, and the cards that they deal later would fall behind their own board. The overlay goes over them.
  const auto opened = BindWeak([this](Handle<GameView> view) {
    view->mayOpenBehind = true;
    gameViews.Add(view);
    if (gameViews.Count() == 1) {
      gv1 = view;
      ClientUtil::LoadScene<GameView>("Battle2", Bind([this](Handle<GameView> second) {
                                        second->mayOpenBehind = true;
                                        gameViews.Add(second);
                                        gv2 = second;
                                        ViewsOpened();
                                      }),
                                      this);
    }
  });
  ClientUtil::LoadScene<GameView>("Battle2", opened, this);

  const Ref<BattleSeed> first = pvpInfo->BattleSeeds[0];
  const Ref<BattleSeed> second = pvpInfo->BattleSeeds[1];
  const bool ranked = pvpInfo->GameMod == "PvP";
  const auto showCard = [ranked](const Handle<CardViewerSimple>& viewer, const Ref<BattleSeed>& seed) {
    if (!viewer) return;
    viewer->GetNode()->SetActive(!ranked);
    if (const Ref<CardInfo>& card = seed->userInfo->RepresentCard) {
      card->UpdateBasicInfo(card->RepresentTRSlotIdx);
      viewer->Apply(card);
    }
  };
  showCard(repCard1, first);
  showCard(repCard2, second);
  const auto showTier = [this, ranked](const Handle<PvPRankItem>& badge, const Ref<BattleSeed>& seed) {
    const Ref<PvPRankRecord> record =
        seed->userInfo->LastPvPSeasonRecord ? seed->userInfo->LastPvPSeasonRecord : New<PvPRankRecord>();
    Send(EPopupMsg::ReqPvPRank, {record, CallbackObject<int>([badge, record, ranked](int position) {
                                   if (position != -1) record->Rank = position + 1;
                                   if (!badge) return;
                                   badge->Apply(record);
                                   badge->GetNode()->SetActive(ranked);
                                 })});
  };
  showTier(pvpTier1, first);
  showTier(pvpTier2, second);
  seeds = {first, second};
  nickname1->SetText(first->userInfo->GetNickname());
  nickname2->SetText(second->userInfo->GetNickname());
  if (turnPass) turnPass->GetNode()->SetActive(false);
}

void PvPScene::ViewsOpened() {
  for (const Handle<GameView>& view : gameViews) {
    for (const Handle<Node>& button : {view->quitBtn, view->speedBtn, view->helpBtn}) {
      if (button) button->SetActive(false);
    }
    if (view->currentTurnText) view->currentTurnText->GetNode()->Parent()->SetActive(false);  // with its plate
    if (view->bgHair) view->bgHair->GetNode()->SetActive(false);
  }
  // Each ground turns a little towards the middle, where the other board stands.
  if (gv1->pvpGroundRoot) Tween::Rotate(gv1->pvpGroundRoot, {0, -kGroundTurn, 0}, kGroundTurnSeconds);
  if (gv2->pvpGroundRoot) Tween::Rotate(gv2->pvpGroundRoot, {0, kGroundTurn, 0}, kGroundTurnSeconds);
  RaiseOverlay();
  GameSettings::GameSpeed = kGameSpeed;
  FrameClock::SetScale(kGameSpeed);
  PlaceViews();
  StartRoutine(SendMessageUntil("PvPCommand", Value(Dict{{"Action", "Ready"}, {"Param", ""}, {"ActionIndex", 0}}),
                                [this] { return RoomState() && RoomState()->status == "playing"; }),
               "Ready");
}

// The seat taken back after a restart: the boards once the room is there, and the hub's loading a second later.
Routine PvPScene::CreateViewsWhenSeated() {
  co_await Until([this] { return RoomState() && !RoomState()->seedObjectJson.empty(); });
  CreateGameViews();
  if (root) root->SetActive(true);
  co_await Seconds(kSeatedLoadingSeconds);
  Send(EPopupMsg::ShowBattleLoading, {false});
  // The room has been playing for a while: the start comes through the state it already holds.
  if (!started && RoomState() && RoomState()->status != "waiting") {
    started = true;
    StartRoutine(Start__(), "Start");
  }
}

// Straight to the room, also from a watcher.
Routine PvPScene::SendMessageUntil(std::string type, Value body, std::function<bool()> condition) {
  while (true) {
    if (condition()) co_return;
    if (room) room->Send(type, body);
    co_await RealSeconds(1);
  }
}

// The overlay of the match stands over both boards.
void PvPScene::RaiseOverlay() {
  if (gv1 && gv2) SetSort(std::max(gv1->maxSortOrder, gv2->maxSortOrder) + 1);
}

void PvPScene::_Start() {
  if (started) return;
  started = true;
  StartRoutine(Start__(), "Start");
}

// Each side's nexus and inhibitors in its own colour, and the mode's effects on them; what the mode has none of stays
// as the battle scene made it.
void PvPScene::DressSide(GameView& view, int side, const std::string& mod) {
  const bool arena = mod == "PvPArena";
  const std::string colour = side == 0 ? (arena ? "Yellow" : "Red") : (arena ? "Green" : "Blue");
  if (const Handle<Node> nexus = Resources::LoadTemplate("Characters/PvP_01_" + colour)) view.nexusPrefab = nexus;
  if (const Handle<Node> inhibitor = Resources::LoadTemplate("Characters/PvP_02_" + colour))
    view.inhibitorPrefab = inhibitor;
  const auto ofMode = [&](const Ref<NexusEff>& each) { return each && each->Type == mod; };
  if (const Ref<NexusEff> glow = nexusEffTemplates.Find(ofMode); glow && side < glow->effTemplates.Count())
    view.nexusEffPrefab = glow->effTemplates[side];
  const Ref<DestroyEff> breaks =
      destroyEffTemplates.Find([&](const Ref<DestroyEff>& each) { return each && each->GameMod == mod; });
  if (breaks && breaks->nexusDestroyEff) view.nexusDestroyEff = breaks->nexusDestroyEff;
  if (breaks && breaks->inhibitorDestroyEff) view.inhibitorDestroyEff = breaks->inhibitorDestroyEff;
}

Routine PvPScene::Start__() {
  co_await Until([this] { return gv1 && gv2; });
  co_await NextFrame();
  if (loading) {
    loading->Close();
    loading = nullptr;
  }
  RaiseOverlay();
  PlaceViews();
  for (int i = 0; i < 2; ++i) {
    const Handle<GameView> view = gameViews[i];
    const Ref<BattleSnapShot> origin = GameMaster::GenerateBattleStatus(seeds[i]);
    const Ref<GMPvP> engine = MakeEngine(pvpInfo->GameMod, origin);
    const std::string id = origin->User->objectId;
    view->Init(engine, IsLocalSide(id), singlePlay, false, false);
    if (view->ccc) {
      view->ccc->UserActionHandler = Handle<UserActionHandler>(this);
      view->ccc->_touchListener = Handle<TouchListener>(this);
    }
    if (engine->battleStatus->DungeonInfo) {
      engine->battleStatus->DungeonInfo->Img.clear();
      engine->battleStatus->DungeonInfo->Effect.clear();
    }
    DressSide(*view, i, pvpInfo->GameMod);
    mapGameViews.Set(id, view);
  }
  if (RoomActionCount() > 2) {
    ForceRefresh();
    co_return;
  }
  // The second board's cards wait on its outer side, as the first board's wait on the left: dealt, they come in
  // from the edge of the screen that is their own.
  for (const auto& [id, card] : gv2->cardMap) {
    if (card) card->GetNode()->SetLocalX(-card->GetNode()->LocalPosition().x);
  }
  pvp = New<PvPMaster>();
  pvp->Init(EngineOf(gv1), EngineOf(gv2));
  UpdateTurnText(turn1, gv1);
  UpdateTurnText(turn2, gv2);
  StartLoops();
  co_await Seconds(0.1f);
}

void PvPScene::StartLoops() {
  ++generation_;
  StartRoutine(GameLoop(), "PvPGameLoop");
  if (observer) return;
  StartRoutine(ActionSendLoop(), "PvPSendLoop");
  StartRoutine(ActionValidateLoop(), "PvPValidateLoop");
  StartRoutine(ViewerMessageSendLoop(), "PvPViewerLoop");
}

void PvPScene::StopLoops() {
  ++generation_;
  for (const char* name : {"PvPGameLoop", "PvPSendLoop", "PvPValidateLoop", "PvPViewerLoop"}) StopRoutine(name);
}

// ---- Playing ----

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
    Ref<PvPMaster::PvPMessage> message;
    try {
      message = pvp->Action(act);
    } catch (const EndlessRuleError& error) {
      // The engines stopped a chain of effects that went round in circles, as the room's did.
      Log::Warning("{0}", error.what());
      message = New<PvPMaster::PvPMessage>();
    }
    if (!message) {
      Log::Warning("Action Failed : " + ToJson(ActionBody(*act)));
      continue;
    }
    const Handle<GameView> acting = ViewOf(act->UserId);
    if (HoldsDirect(message, Code::EndPlayerTurn)) {
      AddViewerMsg("PlayerTurnEnd", act->UserId, act);
      if (acting && acting->ccc) acting->ccc->PlayerTurnEnd();
    } else if (HoldsDirect(message, Code::PopupOpen) || HoldsDirect(message, Code::PlayerWin)) {
      if (acting && acting->ccc) acting->ccc->PlayerTurnEnd();
    } else if (HoldsDirect(message, Code::UseSwapChance)) {
      AddViewerMsg("UseSwapChance", message->target, act);
    }
    co_await HandleMsg(message, act);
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

Routine PvPScene::HandleMsg(Ref<PvPMaster::PvPMessage> msg, Ref<UserAction> act) {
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
  for (const Ref<PvPMaster::PvPMessage>& child : List(msg->children)) co_await HandleMsg(child, act);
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
void PvPScene::Action(const Ref<UserAction>& act) {
  int index = 0;
  if (!actionBuffer.Empty()) {
    index = actionBuffer.Last()->Index + 1;
  } else if (RoomActionCount() != 0) {
    index = RoomActionCount();
  } else {
    return;  // nothing is played before the room's start
  }
  act->Index = index;
  actionBuffer.Add(act);
}

void PvPScene::OnPressStateChange(PressState state) { SendToPvPRoom("PressState", static_cast<int>(state)); }
void PvPScene::OnHoverStateChange(HoverState state) { SendToPvPRoom("PressState", static_cast<int>(state)); }

Routine PvPScene::ActionSendLoop() {
  const int generation = generation_;
  while (generation == generation_) {
    if (!actionBuffer.Empty() && room) {
      List<Value> sent;
      for (const Ref<UserAction>& act : actionBuffer) sent.Add(ActionBody(*act));
      try {
        room->Send("UserActions", sent);
      } catch (const std::exception& error) {
        Log::Error("UserActions Send Exception : " + std::string(error.what()));
        UserActionAnalyzer::Instance().AnalyticsLogEvent("PvPUserActionSendError",
                                                         {{"UserID", user->objectId}, {"Error", error.what()}});
      }
    }
    co_await RealSeconds(kResendSeconds);
  }
}

Routine PvPScene::ActionValidateLoop() {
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
      List<Value> events;
      for (const Ref<PvPViewerMessage>& event : _viewerMessages) {
        if (event->UserActionIndex == i) events.Add(Value(event.Get()));
      }
      if (observer || !room) continue;
      SendToPvPRoom("PvPViewerMessages", events);
      validatedActionIndex += 1;
    }
    co_await NextFrame();
  }
}

Routine PvPScene::ViewerMessageSendLoop() {
  const int generation = generation_;
  if (observer) co_return;
  while (generation == generation_) {
    const int count = _viewerMessagesBuffer.Count();
    if (count > 0 && room) {
      List<Value> events;
      for (const Ref<PvPViewerMessage>& event : _viewerMessagesBuffer) events.Add(Value(event.Get()));
      room->Send("PvPViewerMessages", events);
      _viewerMessagesBuffer.RemoveRange(0, count);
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
  actionIndex = 0;
  _viewerMessages.Clear();
  const int count = RoomActionCount();
  for (int i = 0; i + 1 < count; ++i) {
    const Ref<UserAction> act = RoomAction(i);
    Ref<PvPMaster::PvPMessage> message;
    try {
      message = pvp->Action(act);
    } catch (const EndlessRuleError& error) {
      Log::Warning("{0}", error.what());
      message = New<PvPMaster::PvPMessage>();
    }
    actionIndex += 1;
    if (!message) {
      Log::Warning("Action Failed : " + ToJson(ActionBody(*act)));
      continue;
    }
    CheckViewEventPre(message, act);
    CheckViewEvent(message, act);
  }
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
  UpdateTurnText(turn1, gv1);
  UpdateTurnText(turn2, gv2);
  currentTurn = pvp->currentTurn;
  Focus(currentTurn, 0);
  if (!pvp->currentTurn.empty() && blocker) blocker->SetActive(false);
  StartLoops();
}
