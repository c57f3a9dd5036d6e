/*
 * Switches the battle between speed 1 and the fast one once the player has come far enough, stores
 * the choice and applies it to the frame clock.
 */
#include "battle/view/widgets/speed_changer.h"

#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

void SpeedChanger::OnSpeedChange() {
  const int chapter = MasterTable::Const()->BattleSpeedControlChapter;
  // With chapter 5 required, a last outpost ID of 4 is enough.
  if (AppServices::CurrentUser()->GetLastOutpostID(0, true) + 1 >= chapter) return SpeedChange();
  AppServices::Get().Toast(ClientUtil::GetLocalStr("REQ_CHAPTER_BATTLE_SPEED", false, chapter), 250);
}

void SpeedChanger::SpeedChange() {
  GameSettings::GameSpeed = GameSettings::GameSpeed < kFastSpeed ? kFastSpeed : 1;
  Preferences::SetFloat("BATTLE_SPEED", GameSettings::GameSpeed);
  ApplySpeed();
}

void SpeedChanger::ApplySpeed() {
  FrameClock::SetScale(GameSettings::GameSpeed);
  on->SetActive(GameSettings::GameSpeed >= kFastSpeed);
}
