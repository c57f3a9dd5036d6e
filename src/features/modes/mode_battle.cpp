#include "features/modes/mode_battle.h"
#include "features/meta/achievement_manager.h"
#include "features/meta/quests/diary_menu.h"

#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "core/backend_protocol.h"
#include "core/json_binding.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/screen.h"

namespace ModeBattle {

namespace {

constexpr const char* kGameVersion = "3.5.49";

Map<std::string, EntryOpener>& ResumeEntries() {
  static Map<std::string, EntryOpener> entries;
  return entries;
}

}  // namespace

Ref<BattleSnapShot> RecordedStart(const Ref<BattleSeed>& seed, const std::string& originStatus) {
  if (seed) return GameMaster::GenerateBattleStatus(seed);
  if (originStatus.empty() || Text::ToLower(originStatus) == "none" || originStatus == "null") return nullptr;
  return Util::DeserializeJson<Ref<BattleSnapShot>>(originStatus);
}

void PlayRecorded(const std::string& userActions, const Ref<BattleSeed>& seed, const std::string& originStatus,
                  const Handle<ScenePopupController>& host, int level, const std::string& mode) {
  List<Ref<UserAction>> log;
  Ref<BattleSnapShot> start;
  // A record whose actions or start cannot be read is as unplayable as one without them.
  try {
    if (!userActions.empty()) log = Util::DeserializeJson<List<Ref<UserAction>>>(userActions);
    if (!log.Empty()) start = RecordedStart(seed, originStatus);
  } catch (const Error& error) {
    Log::Exception(error);
    start = nullptr;
  }
  if (!start) {
    host->Send(EPopupMsg::ShowBattleLoading, {false});  // through the host, as the start goes
    return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("ERR_INVALID_REPLAY"), host);
  }
  host->Send(EPopupMsg::ShowBattleLoading, {true, level, mode});
  AppServices::Get().OpenReplay(log, start, host);
}

Ref<GameMaster> MakeEngine(const Dict& seed) {
  const auto battleSeed = New<BattleSeed>();
  Util::CopySameNameValues(seed, battleSeed);
  // The lessons and the story books deal their fixed decks; every other mode builds the player's side from the seed.
  Ref<BattleSnapShot> snapshot;
  if (battleSeed->Mod == "TrainingDungeon") {
    snapshot = GameMaster::GenerateTrainingDungeonBattleStatus(battleSeed);
  } else if (battleSeed->Mod == "StoryDungeon") {
    snapshot = GameMaster::GenerateStoryDungeonBattleStatus(battleSeed);
  } else if (battleSeed->Mod == "CorridorDungeon") {
    snapshot = GameMaster::GenerateCorridorDungeonBattleStatus(battleSeed);  // the season's cards join the deck
  } else if (battleSeed->Mod == "RedDragon") {
    snapshot = GameMaster::GenerateRedDragonBattleStatus(battleSeed);  // the deck's devils lift the monster heroes
  } else {
    snapshot = GameMaster::GenerateBattleStatus(battleSeed);
  }
  // The lab's engine offers its artifacts between stages.
  const Ref<GameMaster> engine = battleSeed->Mod == "MastersLab" ? Ref<GameMaster>(New<GMLab>()) : New<GameMaster>();
  engine->battleOrigin = snapshot;
  engine->battleStatus = Util::DeepCopy(snapshot);
  return engine;
}

void Start(const Ref<UserInfo>& user, const std::string& mod, const Dict& params,
           const Handle<ScenePopupController>& screen, Started onStarted, Refusal refusal, Callback afterRefusal) {
  const auto onReply = [screen, onStarted, refusal, afterRefusal](const CloudResult& result) {
    // The screen went while the call was out: so does the cover it asked for.
    if (!screen || screen->sceneClosed) return AppServices::Get().HideBattleLoading();
    if (result.failed) {
      screen->SendToFather(EPopupMsg::ShowBattleLoading, {false});
      const std::string message = ClientUtil::GetLocalStr(result.error);
      if (refusal == Refusal::Toast) {
        screen->Send(EPopupMsg::RequireToastMsg, {message});
      } else {
        ClientUtil::ShowPopupBox(message, screen);
      }
      if (afterRefusal) afterRefusal();
      return;
    }
    Ref<GameMaster> engine;
    try {
      engine = MakeEngine(result.reply.GetOr("BattleSeed").AsMap());
    } catch (const Error& error) {
      Log::Exception(error);
      screen->SendToFather(EPopupMsg::ShowBattleLoading, {false});
      ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("INVALID_BATTLE_INFO"), screen);
      if (afterRefusal) afterRefusal();
      return;
    }
    onStarted(engine, result.reply);
  };
  user->CallCloudFunction(mod + "Start", params, onReply);
}

Ref<BattleSnapShot> BattleOver(ScenePopupController& screen) {
  for (const Handle<IPopup>& open : screen.GetPopups()) {
    const Handle<GameView> battle = open.As<GameView>();
    if (battle && !battle->sceneClosed && battle->master) return battle->master->battleOrigin;
  }
  return nullptr;
}

void GoNext(ScenePopupController& result, const GameMaster& engine, bool clearedBefore) {
  if (clearedBefore) {
    result.SendToFather(EPopupMsg::GoNext, {});
  } else {
    result.SendToFather(EPopupMsg::DungeonCleared, {engine.battleOrigin->Mod, engine.battleOrigin->GetIntModID()});
  }
  result.Close();
}

// What the battle's opening says upwards, the listener says as its own: a screen with a father passes it on to that
// father as it would send it, a page through its own forwarding, the hub, which has no father, hears it itself.
static void SayThroughListener(const PopupListener& listener, EPopupMsg msg, const List<Value>& param) {
  if (!listener) return;
  const Ref<ScenePopupController> screen = listener.As<ScenePopupController>();
  if (screen && screen->father) return screen->SendToFather(msg, param);
  listener->OnMessage(screen, msg, param);
}

void OpenBattle(const Ref<GameMaster>& engine, const PopupListener& listener, bool resumed,
                std::function<void(const Handle<GameView>&)> prepare) {
  const auto start = [engine, listener, resumed, prepare](Handle<GameView> view) {
    view->Init(engine, true, false, resumed, false);
    if (prepare) prepare(view);
    if (!view || view->sceneClosed) return;  // turned away by its caller: it neither starts nor saves a battle
    // The achievement counter hears every mode but the arenas and the lab; the hub hands the battle its quest
    // counters. The stages with a lent deck, the story's and the lessons', count for neither.
    const std::string& mod = engine->battleStatus->Mod;
    const bool counted = mod != "StoryDungeon" && mod != "TrainingDungeon";
    if (counted && mod != "Arena" && mod != "LegendArena" && mod != "MastersLab") {
      view->eventListeners.Add(Ref<AchievementManager>(&AchievementManager::Instance()));
    }
    if (counted) SayThroughListener(listener, EPopupMsg::AddQuestEventListener, {Value(Ref<Object>(view.Lock()))});
    if (resumed) {
      view->OnGameLoaded();
    } else {
      view->SendUserAction("GameStart", 0, 0);
    }
  };
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<GameView>("Battle2", start, listener);
  request.failCallback = [listener] {
    // The loader has reported why; the cover comes down so that the entry screen answers again.
    const Ref<ScenePopupController> screen = listener.As<ScenePopupController>();
    if (screen) {
      screen->SendToFather(EPopupMsg::ShowBattleLoading, {false});
    } else if (listener) {
      listener->OnMessage(nullptr, EPopupMsg::ShowBattleLoading, {false});
    }
    Log::Error("The battle screen did not open");
  };
  ClientUtil::OpenScreen(std::move(request));
}

void SetResumeEntry(const std::string& mod, EntryOpener open) { ResumeEntries().Set(mod, std::move(open)); }

EntryOpener ResumeEntry(const std::string& mod) { return ResumeEntries().GetOr(mod); }

Dict EndParams(const GameMaster& engine, const Claim& claim) {
  const BattleSnapShot& end = *engine.battleStatus;
  const bool won = end.Clear;
  const int clearedStage = won ? end.DungeonInfo->Stages.Count() : end.DungeonInfo->currentStage;
  return {{"Win", won},
          {"Quit", clearedStage == -1},
          {"ClearedStage", clearedStage},
          {"CurrentStage", end.DungeonInfo->currentStage},
          {"Turn", end.turn},
          {"UserActions", Util::SerializeJson(end.userActions)},
          {"MasterTableStamp", MasterTable::Instance().TimeStamp},
          {"GMVersion", kGameVersion},
          {"PlayTime", static_cast<double>(engine.playTime)},
          {"FreeMulligan", claim.freeMulligan},
          {"Rejected", claim.picked ? Value(claim.rejected) : Value()},
          {"ByAd", claim.byAd},
          {"ClientLastStatus", Util::SerializeJson(Util::GetLastStatus(engine.battleStatus))}};
}

std::string EndCallId(const GameMaster& engine) {
  return BackendProtocol::BattleEndCallId(engine.battleStatus->BattleSeedID);
}

void SendEnd(const Ref<GameMaster>& engine, const Claim& claim, const Handle<ScenePopupController>& screen,
             GameServerClient::ReplyCallback onReply, BattleHears hears) {
  screen->SendToFather(EPopupMsg::WaitBoxOn, {});
  const auto received = [screen, onReply, hears](bool success, Dict& reply) {
    if (screen) {
      if (hears == BattleHears::BeforeWaitBox) screen->SendToFather(EPopupMsg::OnBattleEndResult, {});
      screen->SendToFather(EPopupMsg::WaitBoxOff, {});
      if (hears == BattleHears::AfterWaitBox) screen->SendToFather(EPopupMsg::OnBattleEndResult, {});
    } else {
      AppServices::Get().WaitBoxOff();
    }
    onReply(success, reply);
  };
  GameServerClient::Instance().CallCloudFunc(engine->battleStatus->Mod + "End", received, EndParams(*engine, claim),
                                             EndCallId(*engine));
}

bool EndAnswered(const Handle<ScenePopupController>& screen) {
  if (!screen || screen->sceneClosed) {
    AppServices::Get().WaitBoxOff();
    return false;
  }
  screen->SendToFather(EPopupMsg::WaitBoxOff, {});
  screen->SendToFather(EPopupMsg::OnBattleEndResult, {});
  return true;
}

// "CALL_ID_REUSED": the server took an end of this battle already, sent with other choices before a lost answer.
bool EndsTheBattle(const std::string& errorKey) {
  return errorKey == "INVALID_BATTLE_INFO" || errorKey == "POST_ERROR" || errorKey == "CALL_ID_REUSED";
}

void EndFailed(const PopupListener& screen, const std::string& errorKey, bool endsBattle, Callback leave,
               Callback again) {
  if (endsBattle) {
    AppServices::Get().ClearBattleProgress();
    return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(errorKey), screen, std::move(leave));
  }
  ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("UNABLE_TO_CONNECT_CHECK_RETRY"), screen, std::move(again));
}

std::string ReplyText(const Dict& reply, const std::string& key, const std::string& absent) {
  const Value value = reply.GetOr(key);
  return value.IsNone() ? absent : value.ToString();
}

}  // namespace ModeBattle
