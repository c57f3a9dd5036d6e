/*
 * Fills notices and toasts and plays their entrance. Both SetData overloads end in the first one,
 * which activates the node, replays the tweeners and replaces the two button actions together. The
 * buttons close the view before they run the stored action, and ShowToast is the same fill without
 * actions.
 */
#include "ui/framework/boxes/noti_popup_view.h"

#include "core/services/sound_manager.h"
#include "core/services/textures.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

void BlackBlocker::On() {
  // A widget with no alpha at all would let the first touches through.
  if (const Handle<Widget> widget = Get<Widget>(); widget->GetAlpha() == 0) widget->SetAlpha(0.01f);
  Tween::Alpha(this, alpha, time);
}

void BlackBlocker::Off() {
  Tween::Alpha(this, 0, time);
  // The extra 0.2 s lets the fade end first: with the default time of 0.25 the node goes off after
  // 0.45 s.
  if (afterDeactivate) After(time + 0.2f, &BlackBlocker::Deactivate);
}

void NotiPopupView::SetData(const std::optional<std::string>& text, Callback yesAct, Callback noAct,
                            const Value& extraData) {
  extra = extraData;
  // Comes before the tweener search, which, unlike the one in SetTitle, does not ask for inactive
  // nodes.
  SetActive(true);
  if (text && label) label->SetText(*text);
  for (const Handle<Tweener>& tweener : GetAllInChildren<Tweener>()) tweener->Replay();
  if (blocker) blocker->On();
  // Actions left out arrive empty and so erase those of the previous notice.
  yesA = std::move(yesAct);
  noA = std::move(noAct);
}

void NotiPopupView::SetData(const std::string& title, const std::string& text, Callback yesAct, Callback noAct,
                            const Value& extraData) {
  SetTitle(title);
  SetData(text, std::move(yesAct), std::move(noAct), extraData);
}

void NotiPopupView::ShowToast(const std::string& text, float posY, float showTime) {
  if (text.empty()) return;
  if (openSound) SoundManager::Instance()->PlaySfx(openSound);
  if (const Handle<AlphaTweener> fade = Get<AlphaTweener>()) fade->duration = showTime;
  GetNode()->SetLocalPosition({0, posY, 0});
  SetData(text);
}

void NotiPopupView::SetTitle(const std::string& title) {
  if (!titleText) return;
  for (const Handle<Label>& copy : titleText->GetAllInChildren<Label>(Search::WithInactive)) copy->SetText(title);
}

// OnEnable hides the button, so on an inactive view this has to follow SetData, or activation
// undoes it.
void NotiPopupView::ShowExitBtn(bool show) {
  if (exitBtn) exitBtn->SetActive(show);
}

void NotiPopupView::SetCheckAction(std::function<void(bool)> action, bool check) {
  checkA = std::move(action);
  if (checkObj) checkObj->SetActive(check);
}

void NotiPopupView::OnYesClick() {
  Close();
  // The local copy keeps the function alive if the action calls SetData, which replaces yesA.
  if (const Callback action = yesA) action();
}

void NotiPopupView::OnNoClick() {
  Close();
  if (const Callback action = noA) action();
}

void NotiPopupView::ToggleCheck() {
  if (!checkObj) return;
  checkObj->SetActive(!checkObj->IsActive());
  if (checkA) checkA(checkObj->IsActive());
}

void GemBreakSuccessPopup::Apply(const List<Value>& gems) {
  // The shorter list sets the end: 5 gems with 3 textures fill 3, and 2 gems leave the third
  // texture as it was.
  for (int i = 0; i < std::min(gems.Count(), textures.Count()); ++i) {
    ClientUtil::LoadTexture(Format("ShopItemIcon/{0}", gems[i].ToString()), textures[i]);
  }
}
