#pragma once

#include "ui/framework/scene_popup_controller.h"

struct UserInfo;

// One more step of the rune bag for diamonds, from the rune screen or the rune management: asked, paid and told.
// With `refuseAtCap` a bag already at its cap is refused at once, without asking; otherwise the server's refusal
// says so. `bought` runs once the server has added the places, while `screen` is open; the wait box comes down in
// any case.
void OfferRuneBagStep(ScenePopupController& screen, const Ref<UserInfo>& user, bool refuseAtCap, Callback bought);
