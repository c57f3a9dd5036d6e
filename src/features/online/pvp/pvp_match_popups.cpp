/*
 * Runs the windows a player sees while an opponent is sought and once one is proposed. Each hides
 * the hub's searching button while it stands and, on closing, shows it again only if the lobby
 * still searches. Leaving is sent as a ReqLeaveLobby message whose second value is true for a
 * refused match and false for a search called off.
 */
#include "features/online/pvp/pvp_match_popups.h"

#include "data/client/rooms/lobby_connection.h"
#include "platform/scene/clock.h"
#include "ui/framework/screen.h"

namespace {

void ShowModeIcon(const Handle<Node>& pvp, const Handle<Node>& arena, const std::string& mode) {
  if (pvp) pvp->SetActive(mode == "PvP");
  if (arena) arena->SetActive(mode == "PvPArena");
}

}  // namespace

void PvPMatchedPopup::Init(int waitTime, const Handle<Node>& searchingBtn, const std::string& mode) {
  if (searchingBtn && searchingBtn->IsActive()) {
    // Remembered only if it was showing, so Close cannot bring up a button that was hidden before.
    pvpBtn = searchingBtn;
    pvpBtn->SetActive(false);
  }
  waitOpponent->GetNode()->SetActive(false);
  modType = mode;
  ShowModeIcon(pvpIcon, pvpArenaIcon, mode);
  // This starts the countdown: until Init runs, remainTime is kStopped and OnFrame returns at
  // once.
  remainTime = max = static_cast<float>(waitTime);
}

// On the real clock: a game that is paused or sped up gives the player no more and no less time.
void PvPMatchedPopup::OnFrame() {
  if (remainTime == kStopped || sceneClosed) return;
  remainTime -= FrameClock::UnscaledDelta();
  if (timer) timer->fillAmount = max > 0 ? std::max(remainTime, 0.0f) / max : 0;
  // Counts whole seconds upward: 4.2 left reads 5, 0.3 left reads 1, and just below zero reads 0.
  remainTimeText->SetText(ToText(static_cast<int>(std::floor(remainTime + 1))));
  if (remainTime > 0) return;
  // Stopped first, so the end of the time is handled once. After Accept the cancel button is
  // disabled, and running out then refuses nothing.
  remainTime = kStopped;
  // Not accepted in time: a refusal.
  if (cancelBtn->IsInteractable()) Cancel();
}

void PvPMatchedPopup::Accept() {
  acceptBtn->SetInteractable(false);
  cancelBtn->SetInteractable(false);
  remainTimeText->GetNode()->SetActive(false);
  waitOpponent->GetNode()->SetActive(true);
  StartRoutine(AcceptRoutine(), "Accept");
}

// Until the match starts or is called off; the pop-up closes either way.
Routine PvPMatchedPopup::AcceptRoutine() {
  // The loop has no end of its own: Close stops it by its name. The room is looked up anew each
  // second, so one that is gone is skipped.
  while (true) {
    Log::Info("Accept");
    if (LobbyConnection::lobbyRoom) LobbyConnection::lobbyRoom->Send("Accept");
    co_await RealSeconds(1);
  }
}

void PvPMatchedPopup::Cancel() {
  if (timer) Tween::CancelAll(timer->GetNode());
  acceptBtn->SetInteractable(false);
  cancelBtn->SetInteractable(false);
  Send(EPopupMsg::ReqLeaveLobby, {modType, true});
  Close();
}

void PvPMatchedPopup::Close() {
  if (sceneClosed) return;
  StopRoutine("Accept");
  ScenePopupController::Close();
  if (pvpBtn) pvpBtn->SetActive(LobbyConnection::Searching());
}

void PvPMatchingPopup::Init(const Handle<Node>& searchingBtn, const std::string& mode) {
  pvpBtn = searchingBtn;
  modType = mode;
  if (pvpBtn) pvpBtn->SetActive(false);
  ShowModeIcon(pvpIcon, pvpArenaIcon, mode);
  title->SetText(ClientUtil::GetLocalStr(mode == "PvP" ? "TITLE_PVP" : "TITLE_PVP_ARENA"));
}

void PvPMatchingPopup::OnFrame() {
  if (!LobbyConnection::Searching() && !sceneClosed) Close();
}

void PvPMatchingPopup::Cancel() {
  Send(EPopupMsg::ReqLeaveLobby, {modType, false});
  Close();
}

void PvPMatchingPopup::Close() {
  if (sceneClosed) return;
  ScenePopupController::Close();
  if (pvpBtn) pvpBtn->SetActive(LobbyConnection::Searching());
}
