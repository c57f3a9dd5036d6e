#include "ui/framework/popup_controller.h"

#include "core/services/sound_manager.h"

void PopupController::OnLoaded() { name_ = GetNode()->Name(); }

void PopupController::Open(const PopupListener& listener) {
  if (isOpen) return;
  isOpen = true;
  name_ = GetNode()->Name();
  opening = true;
  SetActive(true);
  opening = false;
  father = listener;
  if (father) father->OnMessage(this, EPopupMsg::Opened, {});
  if (openSound) SoundManager::Instance()->PlaySfx(openSound);
}

void PopupController::Close() {
  if (!isOpen) return;
  isOpen = false;
  if (closeSound) SoundManager::Instance()->PlaySfx(closeSound);
  closing = true;
  SetActive(false);
  closing = false;
  if (father) father->OnMessage(this, EPopupMsg::Closed, {});
}

void PopupController::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(sender, msg, param);
}

void PopupController::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);  // one that was never opened has nobody to ask
}

// Shown or hidden other than by Open and Close, the screen around it included: said in the log, and nothing else.
void PopupController::OnEnable() {
  if (!opening) Log::Error("PopupContorller를 열 떄 Open 함수를 사용하시오\n" + GetNode()->Name());
}

void PopupController::HideOpen() { GetNode()->SetActive(false); }

void PopupController::OnDisable() {
  if (closing || quitting) return;
  Log::Error("PopupContorller를 닫을 떄 Close 함수를 사용하시오\n" + GetNode()->Name());
}

void PopupController::OnDestroy() {
  if (std::exchange(isOpen, false) && !quitting && father) father->OnMessage(this, EPopupMsg::Closed, {});
}
