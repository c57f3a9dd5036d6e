/*
 * Plays the end of an arena match. Init fills the labels and starts the routine Show, which puts
 * up the counts from before the match, then, after a pause, those the match left. The player's
 * diff is applied last, just before the buttons appear. GoToMainMenu and Retry each send their
 * message first and close afterwards.
 */
#include "features/online/pvp/pvp_arena_result.h"

#include "battle/view/widgets/win_lose.h"
#include "data/client/rooms/pvp_room_records.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

namespace {

// A result without an entry for the player yields a fresh one, so callers read its counts without
// a null check.
Ref<PvPResultUserInfo> EntryOf(const PvPResultInfo& result, const UserInfo& user) {
  const Ref<PvPResultUserInfo> entry = result.Of(user.objectId);
  return entry ? entry : New<PvPResultUserInfo>();
}

}  // namespace

void PvPArenaResult::OnCreate() {
  ScenePopupController::OnCreate();
  up->SetActive(false);
}

void PvPArenaResult::Init(const Ref<UserInfo>& player, const List<Ref<BattleSeed>>&, const Ref<PvPResultInfo>& result) {
  user = player;
  resultInfo = result;
  const Ref<PvPResultUserInfo> mine = EntryOf(*resultInfo, *user);
  isWin = resultInfo->Winner == user->objectId;
  winLose->Init(isWin);
  win->SetText(ClientUtil::GetLocalStr("WIN"));
  lose->SetText(ClientUtil::GetLocalStr("LOSE"));
  userNameLv->SetText(ClientUtil::GetLocalStr("CODE_LV", false, user->Level) + "   " + user->GetNickname());
  wins->SetText(ToText(mine->Win));
  if (loses) loses->SetText(ToText(mine->Lose));
  // Hidden until Show has applied the diff, so whoever leaves by the buttons does so with the user
  // up to date.
  btns->SetActive(false);
  StartRoutine(Show(), "Show");
}

// The loss label keeps the run's count throughout: the points show the loss as it comes.
void PvPArenaResult::ShowCounts(int wonCount, int lostCount) {
  wins->SetText(ToText(wonCount));
  // A lostCount of 2 lights points 0 and 1 and darkens the rest.
  for (int i = 0; i < losePoints.Count(); ++i) losePoints[i]->SetActive(i < lostCount);
}

Routine PvPArenaResult::Show() {
  const Ref<PvPResultUserInfo> mine = EntryOf(*resultInfo, *user);
  SendToFather(EPopupMsg::NewUserInfoReceived);
  SendToFather(EPopupMsg::OnBattleEndResult);
  // The counts before this match: one win fewer after a win, one loss fewer after a loss.
  ShowCounts(isWin ? mine->Win - 1 : mine->Win, isWin ? mine->Lose : mine->Lose - 1);
  co_await Seconds(kBeforeSeconds);
  // After a win that brings the run to 3 wins and 1 loss, the first call showed 2 and 1, and this
  // one shows 3 and 1.
  ShowCounts(mine->Win, mine->Lose);
  up->SetActive(isWin);
  co_await Seconds(kAfterSeconds);
  if (mine->UserDiff.IsMap()) user->ApplyUserDiff(mine->UserDiff.AsMap());
  btns->SetActive(true);
}

void PvPArenaResult::GoToMainMenu() {
  SendToFather(EPopupMsg::GoToWorldMap);
  Close();
}

void PvPArenaResult::Retry() {
  SendToFather(EPopupMsg::Retry);
  Close();
}
