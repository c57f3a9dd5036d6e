/*
 * Runs a result screen from the end of a battle to the buttons that lead on. BeginWith comes first
 * and reports a loss at once; for a win, ShowWin starts the routine that deals the cards. The
 * reply to the battle's end then drives the rest in order: the pick's outcome, experience,
 * rewards, pop-ups and buttons. The two routines share cardsDealt, and each mode fills in the
 * steps through virtual methods.
 */
#include "features/modes/pick_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_list.h"
#include "battle/view/results/three_card_picker.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

constexpr float kPickDelay = 2.5f;

}  // namespace

void PickResult::OnCreate() {
  for (const Handle<Node>& button : {btnMenu, btnRetry, btnNext}) button->SetActive(false);
  if (btnClaim) btnClaim->SetActive(false);
}

// Sets the battle and the user that the later steps read. After false a caller must stop, since
// the battle's end has already been sent.
bool PickResult::BeginWith(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                           const Handle<ScenePopupController>& battleView) {
  master = engine;
  user = player;
  rewardList->Init(battleView.As<GameView>(), master->battleStatus->User->CardBackID, "Top");
  if (Won()) return true;
  SetActive(false);
  SendBattleEnd({}, false, false);
  return false;
}

void PickResult::ShowWin(const std::string& name, int stars, const List<std::string>& turnText,
                         const Handle<ScenePopupController>& battleView) {
  chapterName->SetText(name);
  userNameExpBar->Init(user, this);
  // Without a battle view the banner gets this screen in its place.
  winLose->Init(true, stars, turnText, battleView ? battleView : Handle<ScenePopupController>(this));
  StartRoutine(ShowPick());
}

void PickResult::ShowWin(const std::string& name) {
  chapterName->SetText(name);
  userNameExpBar->Init(user, this);
  winLose->Init(true);
  StartRoutine(ShowPick());
}

Routine PickResult::ShowPick() {
  co_await Seconds(kPickDelay);
  const std::optional<List<Ref<CardInfo>>> cards = DealPick(*threeCardPicker, PickPrice());
  // With no deal, cardsDealt stays false and the reply skips the mulligan.
  if (!cards) co_return;
  const bool touchable = BeforePeek();
  // Set before the wait, so that a reply handled while Peek still runs finds the cards dealt.
  cardsDealt = true;
  co_await threeCardPicker->Peek(*cards, touchable && Won(), master);
}

void PickResult::OnClaimRefused(const std::string& errorKey) {
  if (errorKey == "NOT_DOUBLE_MEMBERSHIP") threeCardPicker->ShowAdBtn();
}

Routine PickResult::OnBattleEndComplete(Dict reply) {
  const auto rewards = New<RewardData>();
  rewards->Apply(reply, user);
  List<Value> popups;
  // Walks backwards because removing an entry shifts those after it. From gold, ThreeStarReward
  // and ChapterClearReward, a mode that picks the last two gets ChapterClearReward first, and gold
  // stays in the list.
  for (int index = rewards->extraRewards.Count() - 1; index >= 0; --index) {
    if (IsPopupReward(rewards->extraRewards[index])) popups.Add(rewards->extraRewards.RemoveAt(index));
  }
  // The user is updated before the gauge and ShowWays, which read the new values; a reply without
  // a user map leaves the old ones.
  if (const Value* gameUser = reply.Find("GameUser"); gameUser && gameUser->IsMap()) {
    Util::CopySameNameValues(gameUser->AsMap(), user);
    user->ApplyLocalData();
  }

  threeCardPicker->BlockCardInput();
  if (cardsDealt) co_await threeCardPicker->Mulligan(rewards->mulliganCards, master);
  co_await userNameExpBar->ShowUserExpGauge(user);
  threeCardPicker->Hide();
  co_await rewardList->Show(rewards, true);
  if (!popups.Empty()) co_await ShowPopups(std::move(popups));

  if (AsksForReview()) co_await AskForReview(threeCardPicker->lastMultiplier);
  SendToFather(EPopupMsg::AskFriend, {Value(Ref<Object>(this))});
  ShowWays();
  // Laid out only now, because ShowWays has just changed which buttons are active.
  btnGrid->Reposition();
  SendToFather(EPopupMsg::FFMode, {false});
  AfterWays();
}
