/*
 * Opens the stamina charging station by its scene name and hands it the player through a fill
 * callback.
 */
#include "features/modes/stages/stamina_station.h"

#include "data/player/user_info.h"
#include "ui/framework/load_scene.h"

void OpenStaminaChargingStation(const Ref<UserInfo>& user, PopupListener listener) {
  static constexpr char kScene[] = "StaminaChargingStation";
  ClientUtil::ScreenRequest request =
      ClientUtil::ScreenRequest::For<ScenePopupController>(kScene, {}, std::move(listener));
  // The callback holds its own reference to the player, because it may run after this function has
  // returned.
  request.fill = [user](const Handle<ScenePopupController>& screen) {
    if (!screen->GetNode()->CallByName("Apply", {"Stamina", user})) {
      Log::Error("The screen {0} cannot be set to the player's stamina", kScene);
    }
  };
  ClientUtil::OpenScreen(std::move(request));
}
