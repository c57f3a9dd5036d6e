#pragma once

#include "ui/framework/scene_popup_controller.h"

struct UserInfo;

// A stage entered without the stamina it costs sends the player to the stamina charging station, opened over
// `listener` and set to the player's stamina; nothing is asked of the server.
void OpenStaminaChargingStation(const Ref<UserInfo>& user, PopupListener listener);
