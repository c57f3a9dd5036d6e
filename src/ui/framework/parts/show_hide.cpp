/*
 * Switches nodes on and off from clicks, timers and fades, and loads a level or shows a toast.
 * Closer's delayed forms end in its plain Open or Close, and automatic hiding is timed from
 * OnEnable.
 */
#include "ui/framework/parts/show_hide.h"

#include "core/local_text.h"
#include "core/services/sound_manager.h"
#include "platform/scene/scene.h"
#include "platform/widgets/widget.h"
#include "ui/framework/app_services.h"
#include "ui/framework/popup.h"

namespace {

constexpr float kCloserSeconds = 0.33f;

}  // namespace

void PopupCloseButton::OnClick() {
  if (const Handle<IPopup> popup = GetInParents<IPopup>()) popup->Close();
}

void Closer::Open() {
  // Cancelled before the node shows, because showing it runs OnEnable, whose auto-close call must
  // survive.
  CancelCalls();
  SetActive(true);
}

void Closer::Close() {
  CancelCalls();
  SetActive(false);
}

void Closer::OpenDelay() {
  CancelCalls();
  After(kCloserSeconds, &Closer::Open);
}

void Closer::CloseDelay() {
  CancelCalls();
  After(kCloserSeconds, &Closer::Close);
}

void Closer::OpenFade() {
  Open();
  if (Get<Widget>()) Tween::Alpha(this, 1, kCloserSeconds);
}

void Closer::CloseFade() {
  if (!Get<Widget>()) return Close();
  Tween::Alpha(this, 0, kCloserSeconds);
  // The delay equals the fade's length, so the node is hidden as its alpha reaches 0.
  CloseDelay();
}

void Closer::OnEnable() {
  if (autoClose) After(closeDelayForAutoClose, &Closer::Close);
}

void OpenClose::Open() {
  if (openSound) SoundManager::Instance()->PlaySfx(openSound);
  SetActive(true);
}

void OpenClose::Close() {
  // An ignored close makes no sound either.
  if (ignoreClose) return;
  if (closeSound) SoundManager::Instance()->PlaySfx(closeSound);
  SetActive(false);
}

void AutoDeactivate::OnEnable() {
  After(activeTime, [this] { destruct ? Destroy(GetNode()) : SetActive(false); });
}

void LoadLevel::OnFirstFrame() { Scenes::Load(levelName, LoadSceneMode::Single); }

void UnderconstructonNoti::OnClick() { AppServices::Get().Toast(ClientUtil::GetLocalStr("UNDER_CONSTRUCTION")); }
