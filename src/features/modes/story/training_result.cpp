#include "features/modes/story/training_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/services/sfx_players.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/story/training_ready.h"
#include "platform/scene/clock.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kMode = "TrainingDungeon";
constexpr float kFirstGoalDelay = 1.5f;
constexpr float kGoalInterval = 0.5f;

// The battle screen opens "TrainingDungeonResult" at the end of a lesson; the screen takes the battle from it.
const bool kResultScreen = [] {
  BattleResults::SetUp("TrainingDungeonResult", [](GameView& view, Handle<ScenePopupController> screen, bool win) {
    if (const Handle<TrainingDungeonResult> result = screen.As<TrainingDungeonResult>()) {
      result->Init(win, Handle<GameView>(&view), view.user);
    }
  });
  return true;
}();

}  // namespace

void TrainingDungeonResult::OnCreate() {
  goalTemplate->SetActive(false);
  btnGrid->SetActive(false);
}

Ref<MasterTrainingDungeon> TrainingDungeonResult::Dungeon() const {
  return MasterTable::Instance().MasterTrainingDungeon[master->battleOrigin->GetIntModID()];
}

void TrainingDungeonResult::Init(bool win, const Handle<GameView>& view, const Ref<UserInfo>& player) {
  master = view->master;
  user = player;
  const Ref<MasterTrainingDungeon> dungeon = Dungeon();
  preCleared = user->GetModStarRecord(kMode, dungeon->ID) > 0;
  chapterName->SetText(dungeon->GetName());
  userName->SetText(FormatLocal("CODE_LV", user->Level) + "   " + user->GetNickname());
  winLose->Init(win);

  firstClear = win && user->GetModClearRecord(kMode, dungeon->ID) < 0;
  const bool veryFirst = dungeon->OutpostID == 0 && dungeon->DungeonOrder == 0;
  btnNext->SetActive(firstClear && !veryFirst);
  btnRetry->SetActive(!win);
  btnGrid->SetActive(false);

  for (int index = 0; index < dungeon->Goals.Count(); ++index) {
    const Handle<TrainingDungeonGoal> row = Instantiate(goalTemplate, goalGrid);
    row->Init(dungeon->Goals[index], win);
    // The rows come in one by one, each with its sound and its scene's entrance; the grid keeps their places from
    // the start.
    const float delay = kFirstGoalDelay + kGoalInterval * static_cast<float>(index);
    if (row->sfx) {
      row->sfx->delay += delay;
      row->sfx->playAwake = true;
    }
    row->SetActive(true);
    for (const Handle<Tweener>& tween : row->GetNode()->GetAllInChildren<Tweener>(Search::WithInactive)) {
      tween->delay = delay;
    }
    createdGoalItems.Add(row);
  }
  showBtnTime = static_cast<float>(FrameClock::Now()) + static_cast<float>(dungeon->Goals.Count() + 1) * kGoalInterval +
                kFirstGoalDelay;
  goalGrid->Reposition();
  goalGrid->RepositionLater();
  SendBattleEnd();
}

// Every end goes to the server, which closes the battle; only a first clear comes back with rewards.
void TrainingDungeonResult::SendBattleEnd() {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  Dict params = ModeBattle::EndParams(*master, {});
  params.Set("DungeonID", Dungeon()->ID);
  const Handle<TrainingDungeonResult> self = this;
  user->CallCloudFunction(
      "TrainingDungeonEnd", params,
      [self](const CloudResult& result) {
        if (!ModeBattle::EndAnswered(self)) return;
        const std::string error = result.ErrNo();
        if (result.Succeeded() || error == "ALREADY_CLEARED") {
          AppServices::Get().ClearBattleProgress();
          const Value rewards = result.reply.GetOr("Rewards");
          self->StartRoutine(self->ShowResult(rewards.IsList() ? rewards.AsList() : List<Value>()));
          return;
        }
        ModeBattle::EndFailed(
            self, error, ModeBattle::EndsTheBattle(error),
            [self] {
              if (self) self->GoMenu();
            },
            [self] {
              if (self && !self->sceneClosed) self->SendBattleEnd();
            });
      },
      ModeBattle::EndCallId(*master));
}

Routine TrainingDungeonResult::ShowResult(List<Value> rewards) {
  while (FrameClock::Now() < showBtnTime) co_await NextFrame();
  // The rewards come up over the buttons, which are there already when the box is closed; the buttons wait for
  // the box to be up, so that no touch reaches them first.
  if (!rewards.Empty()) {
    StartRoutine(ClientUtil::ShowRewardPopup(this, rewards, {}, {}, {}));
    co_await Until([] { return !ClientUtil::IsAnySceneLoading(); });
  }
  btnGrid->SetActive(true);
  btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
}

void TrainingDungeonResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void TrainingDungeonResult::GoNext() { ModeBattle::GoNext(*this, *master, preCleared); }

void TrainingDungeonResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}
