/*
 * Shows a result screen as either the victory or the defeat banner. Each Init goes through
 * ShowBanner, and the one with stars then starts a routine that reveals them over time.
 */
#include "battle/view/widgets/win_lose.h"

#include "battle/view/widgets/widget_support.h"

void WinLose::ShowBanner(bool won, bool withMusic) {
  if (won && withMusic) SoundManager::Instance()->PlayMusic("BGM_RESULT_VICTORY", false);
  win->SetActive(won);
  lose->SetActive(!won);
}

void WinLose::Init(bool bWin) {
  ShowBanner(bWin, playWinBGM);
  if (bWin) win->SetLocalPosition(lose->LocalPosition());
}

void WinLose::Init(bool bWin, int starCnt, const List<std::string>& turnText, const Handle<ScenePopupController>& gv) {
  ShowBanner(bWin, playWinBGM);
  // The labels set the count, so turnText must hold an entry for each of them.
  for (int index = 0; index < turns.Count(); ++index) turns[index]->SetText(turnText[index]);
  StartRoutine(ShowResultStar(starCnt, gv));
}

void WinLose::Init(int rank) {
  rankText->SetText(ClientUtil::GetLocalStr("CODE_RANK", false, rank));
  ShowBanner(true, true);
  win->SetLocalPosition(lose->LocalPosition());
}

// The handle comes by value, so the routine keeps its own copy across the waits.
Routine WinLose::ShowResultStar(int numStar, Handle<ScenePopupController> gv) {
  co_await Seconds(0.5f);
  starRoot->SetActive(numStar > 0);
  for (int index = 0; index < numStar; ++index) {
    stars[index]->SetActive(true);
    co_await Seconds(0.2f);
    ShowCopy(starEffectTemplate, stars[index]);
    co_await Seconds(0.15f);
    // The shake grows star by star: 0.01, 0.015, then 0.02.
    gv->OnMessage(gv.Lock(), EPopupMsg::ShakeCamera, {0.01f + 0.005f * index});
  }
}
