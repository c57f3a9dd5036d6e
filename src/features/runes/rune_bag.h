#pragma once

#include "ui/framework/scene_popup_controller.h"

struct UserInfo;

// One more step of the rune bag for diamonds, from the rune screen or the rune management: refused at once at the
// bag's cap, else asked, paid and told. `bought` runs once the server has added the places, while `screen` is open;
// the wait box comes down in any case.
void OfferRuneBagStep(ScenePopupController& screen, const Ref<UserInfo>& user, Callback bought);
