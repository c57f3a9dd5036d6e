/*
 * Tells the father screen what sound and buttons a token's menu wants, opens its guide, and has
 * the blur lifted when it closes.
 */
#include "app/world_map/game_mod_menu.h"

#include "data/master/master_world_map_token.h"
#include "data/player/user_info.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/guide_popup.h"

void GameModMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  user = player;
  gameMod = record;
  isLocked = locked;
  if (gameMod) SendToFather(EPopupMsg::PlayAmbientSound, {gameMod->AmbienceAudio});
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void GameModMenu::OpenGuidePopup() {
  // With Mod "Outpost" the mark is "Open_Outpost" and the page "GuideOutpost"; a token's record is
  // needed here.
  const std::string mark = "Open_" + gameMod->Mod;
  if (user->EasterEggRewardHistory.Contains(mark)) return;
  ClientUtil::LoadScene<GuidePopup>(
      "GuidePopup", [page = "Guide" + gameMod->Mod, player = user](auto guide) { guide->Init(page, player, nullptr); },
      this);
  user->CallCloudFunction("ClaimEasterEggReward", {{"EasterEggRewardType", mark}});
}

void GameModMenu::Close() {
  // Read before the base closes the screen, so that a second Close asks for nothing more.
  const bool wasOpen = !sceneClosed;
  ScenePopupController::Close();
  // The hub applies a closed screen's request without keeping it, so this lifts the blur once and holds nothing.
  if (gameMod && wasOpen) Request(New<CameraBlurRequest>(false));
}
