// How the battle screen ends a battle with the server, leaves one, and reports a crash.
#include "battle/engine/game_master.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/view_links.h"
#include "core/json_binding.h"
#include "core/local_text.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/raid_cache.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/load_scene.h"

namespace {

bool IsArena(const std::string& mod) { return mod == "Arena" || mod == "LegendArena"; }

// Modes that Quit neither ends nor closes.
bool IsLiveMatch(const std::string& mod) {
  return mod == "PvP" || mod == "PvPArena" || mod == "GuildBattlePvP" || mod == "GuildBattleBossPvP";
}

// Collects what the server is told was picked up, in the order taken. Quest items and items
// without a reward are left out, so the list can be shorter than takenItems.
List<Value> TakenRewards(const BattleSnapShot& state) {
  List<Value> rewards;
  for (const Ref<DroppedItem> item : state.takenItems) {
    if (item && !item->IsQuestItem && item->Reward) rewards.Add(item->Reward->ToDictionary());
  }
  return rewards;
}

}  // namespace

// Packs the whole outcome into one request and routes the reply to OnBattleEnd or OnBattleEndLose.
// It needs a master with a battle status. A clearedStageCnt of -1 marks a quit, which is how Quit
// calls it; an arena turns any negative count into 0 first.
void GameView::SendBattleEnd(bool win, int clearedStageCnt, std::optional<List<int>> discardIndex, Callback onSuccess,
                             bool freeMulligan, std::function<void(const Dict& reply)> onFail, bool byAd) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  if (win) OnEvent("WinHP", master->User()->currentHP, 0, "");
  UserActionAnalyzer::Instance().OnDungeonEvent(state, win ? "Clear" : "Fail", user);

  // The server function is named after the mode, so "Raid" calls "RaidEnd". A new mode needs a
  // server function of that name.
  const std::string function = state->Mod + "End";
  if (IsArena(state->Mod) && clearedStageCnt < 0) clearedStageCnt = 0;  // an arena's end never counts as a quit
  const bool quit = clearedStageCnt == -1;
  SendToFather(EPopupMsg::WaitBoxOn, {});

  Dict params;
  params.Set("Win", win);
  params.Set("Quit", quit);
  params.Set("ClearedStage", clearedStageCnt);
  params.Set("CurrentStage", state->DungeonInfo->currentStage);
  params.Set("Turn", state->turn);
  params.Set("UserActions", Util::SerializeJson(state->userActions));
  params.Set("LastHP", master->User()->currentHP);
  params.Set("MasterTableStamp", MasterTable::Instance().TimeStamp.value_or(""));
  params.Set("GMVersion", std::string(GameMaster::GMVersion));
  params.Set("TakenRewards", TakenRewards(*state));
  params.Set("PlayTime", master->playTime);
  params.Set("FreeMulligan", freeMulligan);
  // A missing list is sent as a null value, which keeps "no choice was made" apart from an empty
  // list of rejected cards.
  params.Set("Rejected", discardIndex ? Value(*discardIndex) : Value());
  params.Set("Score", state->Score);
  params.Set("Crashed", crashed);
  params.Set("TotalDamage", master->GetTotalDamage());
  params.Set("LastStatusStat", Util::SerializeJson(master->GetLastStatusStat()));
  params.Set("ByAd", byAd);
  params.Set("ClientLastStatus", Util::SerializeJson(Util::GetLastStatus(state)));

  // Decides which handler gets the reply. A lost "Arena" battle has quit false and counts as not
  // lost here, so it goes to OnBattleEnd and stays saved if the call fails. A lost "Raid" battle
  // goes to OnBattleEndLose, which drops the saved battle whatever the reply.
  const bool judgedAsLoss = quit || !(win || IsArena(state->Mod));
  // The blocking call, without the offer to try again: the end is sent once, and a lapsed login is offered a restart.
  GameServerClient::Instance().CallCloudFunc(function,
                                             Bind([this, judgedAsLoss, quit, onSuccess = std::move(onSuccess),
                                                   onFail = std::move(onFail)](bool success, Dict& reply) {
                                               // The wait box is taken down before the handlers
                                               // run, since they may put up a popup or a toast of
                                               // their own.
                                               SendToFather(EPopupMsg::WaitBoxOff, {});
                                               Send(EPopupMsg::OnBattleEndResult, {});
                                               if (judgedAsLoss) {
                                                 OnBattleEndLose(success, quit, reply);
                                               } else {
                                                 OnBattleEnd(success, reply);
                                               }
                                               // The caller's callbacks run after the handlers, so
                                               // the saved progress and the raid data are already
                                               // settled when, for example, Quit's callback closes
                                               // the screen.
                                               if (success) {
                                                 AppServices::Get().ClearBattleProgress();
                                                 if (onSuccess) onSuccess();
                                               } else if (onFail) {
                                                 onFail(reply);
                                               }
                                             }),
                                             params);
}

// A reply without ValidateResult counts as passed; only the exact text "ERROR" is a failure.
bool GameView::CheckValidateFail(const Dict& data) {
  const Value* result = data.Find("ValidateResult");
  return result && ToText(*result) == "ERROR";
}

void GameView::OnBattleEnd(bool success, const Dict& data) {
  // Checked before success, because a battle that the server judged invalid is dropped from the
  // saved progress even when the call itself failed. Sending it again is not offered.
  if (CheckValidateFail(data)) {
    ClientUtil::LoadScene<OkPopupBox>(
        "PopupBox",
        [](Handle<OkPopupBox> box) {
          if (box) box->SetText(ClientUtil::GetLocalStr("RAID_RESULT_ERROR"));
        },
        this);
    AppServices::Get().ClearBattleProgress();
    return;
  }
  if (success) {
    AppServices::Get().ClearBattleProgress();
    return;
  }
  // A won battle that the server did not take stays saved, so that it can be ended again.
  const Value* error = data.Find("ErrNo");
  // This error alone gets a toast here; for others the caller's onFail receives the reply.
  if (error && ToText(*error) == "NOT_DOUBLE_MEMBERSHIP") {
    SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("NOT_DOUBLE_MEMBERSHIP")});
  }
}

// Takes the reply for a loss or a quit. The saved battle is cleared first and without regard to
// success, so a lost battle is not resumed after a failed call.
void GameView::OnBattleEndLose(bool success, bool, const Dict& data) {
  AppServices::Get().ClearBattleProgress();
  // A raid battle left part-way keeps the damage dealt: the raid's screens show at once what the server took.
  if (success && master && master->battleStatus->Mod == "Raid" && data.Contains("RaidObjectID")) {
    RaidCache::Instance().ApplyRaidDetailInfo(ToText(data["RaidObjectID"]), data);
  }
}

// Leaves the battle in the way its mode asks for: nothing for a live match, a plain close, an
// ActBattleEnd action, or an end sent to the server. Child screens are closed in every case, even
// when overrideBattleEnd takes over the rest.
void GameView::Quit() {
  CloseChildScreens();
  if (overrideBattleEnd) {
    overrideBattleEnd(false, true);
    return;
  }
  if (!master || !master->battleStatus) return;
  const std::string& mod = master->battleStatus->Mod;
  if (IsLiveMatch(mod)) return;
  // These modes close without telling the server of an end.
  if (mod == "StoryDungeon" || mod == "RankPractice" || mod == "TrainingDungeon") {
    Close();
  } else if (IsArena(mod)) {
    SendUserAction("ActBattleEnd", 0, 0);
    ViewLinks::LeaveArena(*this);
  } else if (mod == "MapMonster") {
    SendUserAction("ActBattleEnd", 0, 0);
  } else {
    // The screen closes only when the server has taken the quit; after a failed call it stays
    // open.
    SendBattleEnd(false, -1, std::nullopt, BindWeak([this] { Close(); }));
  }
}

// Asks before leaving; the yes answer runs Quit. An overridOnQuit handler replaces the question
// altogether.
void GameView::OnQuit() {
  if (overridOnQuit) {
    overridOnQuit();
    return;
  }
  // A board that waits for its battle, as a live match's boards wait for the room, has nothing to quit yet: the
  // question would be about no battle, and its yes would end none.
  if (!master || !master->battleStatus) return;
  const Ref<BattleSnapShot> state = master->battleStatus;
  const std::string& mod = state->Mod;
  // The question differs once items have been taken, but the mode can override that choice: "Raid"
  // asks POPUP_EXIT3 with or without items, and "Mine" asks POPUP_EXIT2 even when nothing was
  // taken.
  std::string key = state->takenItems.Empty() ? "POPUP_EXIT" : "POPUP_EXIT2";
  if (mod == "Raid" || mod == "AbyssCrackDungeon" || mod == "RedDragon" || mod == "CorridorDungeon" ||
      mod == "AbyssCrackBossDungeon") {
    key = "POPUP_EXIT3";
  } else if (mod == "RankPractice") {
    key = "POPUP_RANK_PRACTICE_EXIT";
  } else if (mod == "Mine") {
    key = "POPUP_EXIT2";
  }
  ClientUtil::LoadScene<YesNoPopupBox>(
      "YesNoPopupBox",
      [yes = BindWeak(&GameView::Quit), text = ClientUtil::GetLocalStr(key)](Handle<YesNoPopupBox> box) {
        if (box) box->Apply(text, yes, {});
      },
      this);
}

void GameView::Defeated() { SendUserAction("ActBattleEnd", 0, 0); }

// Reports the first exception logged during a battle, with the actions that led to it. Replays are
// skipped. The crashed flag also travels as "Crashed" in the parameters of SendBattleEnd.
void GameView::ApplicationOnlogMessageReceived(const std::string&, const std::string& stackTrace, LogLevel type) {
  if (type != LogLevel::Exception || crashed || !master || master->Replaying) return;
  crashed = true;  // also when the report cannot be made: it is sent at most once
  try {
    const Ref<BattleSnapShot> state = master->battleStatus;
    Dict params;
    params.Set("battleSeedId", state->BattleSeedID);
    params.Set("stackTrace", stackTrace);
    params.Set("UserActions", Util::SerializeJson(state->userActions));
    if (user) user->CallCloudFunction("BattleCrashed", params);
  } catch (const std::exception&) {
    // The report is a courtesy: the battle goes on without it.
  }
}
