#pragma once

#include "platform/scene/scene_object.h"
#include "ui/framework/popup.h"

struct CardInfo;
struct UserInfo;

// A card that a row shows, the player's or another's, in its menu over `listener`: a myth hero in the myth heroes'
// menu, over a backdrop as every other screen opens it, and any other hero in the card menu with the transcendence
// slot `trSlot` that it is shown with. `player` is the one who looks: a card of another's is shown without growth.
void ShowCardMenu(const Ref<UserInfo>& player, const Ref<CardInfo>& card, const NodeLike& from, int trSlot,
                  PopupListener listener);
