/*
 * Rolls the credits to their own music and decides when a popup needs a close button of its own.
 * Showing the roll notes the current music and starts the roll's; hiding it brings the noted clip
 * back, and the frames between move the list.
 */
#include "app/startup/settings/staff_roll.h"

#include "app/hub/main_menu.h"
#include "app/startup/title_scene.h"
#include "core/services/sound_manager.h"
#include "platform/scene/clock.h"
#include "platform/widgets/scroll_view.h"

void StaffRoll::OnEnable() {
  if (musicClipName.empty()) return;
  const Handle<SoundManager> sound = SoundManager::Instance();
  if (!sound) return;
  // Read before PlayMusic, which would otherwise make the roll's own clip the one to return to.
  oriMusicClipName = sound->GetCurMusicClipName();
  sound->PlayMusic(musicClipName, true);
}

void StaffRoll::OnDisable() {
  const Handle<SoundManager> sound = SoundManager::Instance();
  if (sound && !oriMusicClipName.empty()) sound->PlayMusic(oriMusicClipName, true);
}

void StaffRoll::OnFrame() {
  // The window goes down the list until the list's end stands at its bottom.
  if (!scroll || !scroll->CanScroll() || scroll->ScrollFraction().y >= 1) return;
  // Scaled by the frame's time, so the speed does not depend on the frame rate: with f at 36, a
  // frame of 1/60 second moves 0.6 units.
  scroll->SetScroll(scroll->Scroll() - Vec2{0, f * FrameClock::Delta()});
}

bool CreditPopup::NoHubBackButton() {
  const Handle<MainMenu> hub = MainMenu::Instance;
  // `hub` and its `ui` are tested before they are used, so a missing hub counts as no back button.
  return TitleScene::IsOn() || !hub || !hub->ui || !hub->ui->IsActiveInScene();
}

void CreditPopup::OnCreate() {
  customClose = NoHubBackButton();
  if (closeBtn) closeBtn->SetActive(customClose);
}
