/*
 * Shows the outcome of a lab battle and reports its end to the server. Init fills in the name, the
 * win or lose banner and the reward list, then sends the end at once, with OnCreate having hidden
 * the three buttons beforehand. The server's answer drives the rest: on success
 * OnBattleEndComplete plays experience and rewards in turn and then brings the buttons back, while
 * a failure either leaves for the map or shows the menu button alone.
 */
#include "features/modes/lab/masters_lab_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_table.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

// The battle screen opens "MastersLabResult" at the end of a lab battle; the screen takes the battle from it.
const bool kResultScreen = [] {
  BattleResults::SetUp("MastersLabResult", [](GameView& view, Handle<ScenePopupController> screen, bool) {
    if (const Handle<MastersLabResult> result = screen.As<MastersLabResult>()) {
      result->Init(Handle<GameView>(&view), view.user);
    }
  });
  return true;
}();

}  // namespace

void MastersLabResult::OnCreate() {
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
}

void MastersLabResult::Init(const Handle<GameView>& view, const Ref<UserInfo>& player) {
  user = player;
  gv = view;
  const Ref<GameMaster> engine = gv->master;
  // A level without a record leaves the label's text as it was.
  if (const Ref<MasterMastersLab> level =
          MasterTable::Instance().MasterMastersLab.GetOr(engine->battleOrigin->GetIntModID())) {
    chapterName->SetText(level->GetName());
  }
  userNameExpBar->Init(user, this);
  winLose->Init(engine->battleStatus->Clear);
  rewardList->Init(gv, engine->battleStatus->User->CardBackID, "Top");
  SendBattleEnd();
}

void MastersLabResult::SendBattleEnd() {
  const Ref<GameMaster> engine = gv->master;
  SendToFather(EPopupMsg::WaitBoxOn, {});
  Dict params = ModeBattle::EndParams(*engine, {});
  for (const char* pickKey : {"FreeMulligan", "Rejected", "ByAd"}) params.Remove(pickKey);
  const Handle<MastersLabResult> self = this;
  user->CallCloudFunction(
      engine->battleStatus->Mod + "End", params,
      [self](const CloudResult& result) {
        // The screen is not touched unless EndAnswered lets the answer through.
        if (!ModeBattle::EndAnswered(self)) return;
        if (!result.Succeeded()) {
          const std::string error = result.ErrNo();
          self->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(error)});
          // For these errors the saved battle is dropped before leaving, so it is not kept for
          // another try.
          if (ModeBattle::EndsTheBattle(error)) {
            AppServices::Get().ClearBattleProgress();
            return self->GoMenu();
          }
          // The menu button is the way out. The saved battle stays on the device and the server still holds it, so the
          // game's next start offers it again: taken up, it is over at once and sends its end once more.
          self->btnMenu->SetActive(true);
          self->btnGrid->Reposition();
          return;
        }
        // The routine takes the reply by value because it goes on waiting long after this callback
        // has returned.
        self->StartRoutine(self->OnBattleEndComplete(result.reply));
        AppServices::Get().ClearBattleProgress();
        self->Send(EPopupMsg::NewUserInfoReceived);
      },
      ModeBattle::EndCallId(*engine));
}

Routine MastersLabResult::OnBattleEndComplete(Dict reply) {
  const auto rewards = New<RewardData>();
  rewards->Apply(reply, user);
  co_await userNameExpBar->ShowUserExpGauge(user);
  co_await rewardList->Show(rewards, false);
  if (const Value extra = reply.GetOr("ExtraRewards"); extra.IsList()) {
    co_await Seconds(1);
    co_await ClientUtil::ShowRewardPopup(this, extra.AsList());
  }
  const Ref<GameMaster> engine = gv->master;
  // The last level has no successor. With 10 records, ID 8 passes as 8 < 9, while ID 9 does not.
  // The engine's status supplies the ID, not the player's record.
  const bool next = engine->battleStatus->GetIntModID() < MasterTable::Instance().MasterMastersLab.Count() - 1;
  btnMenu->SetActive(true);
  btnNext->SetActive(next && engine->battleStatus->Clear);
  // Retry takes the place of Next, so a lost battle or the last level offers Retry, and the two
  // never stand together.
  btnRetry->SetActive(!btnNext->IsActive());
  btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
}

void MastersLabResult::GoMenu() {
  // The message goes out while the screen is still open, and closing follows; GoNext and Retry
  // keep the same order.
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void MastersLabResult::GoNext() {
  SendToFather(EPopupMsg::GoNext, {});
  Close();
}

void MastersLabResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}
