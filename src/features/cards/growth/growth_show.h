#pragma once

#include "base/base.h"
#include "platform/scene/node.h"

class ScenePopupController;
struct CardInfo;

// What the growth screens show around an upgrade that the server agreed to.
namespace GrowthShow {

// The card as it stood before the upgrade: the one kept when its call was sent, while it is still the card shown,
// else a copy of the card shown, which the answer has not changed yet. `kept` serves once and is cleared.
Ref<CardInfo> CardBefore(Ref<CardInfo>& kept, const Ref<CardInfo>& shown);
// A burst made from `effect` under `parent`, gone after `seconds`.
void Burst(const Handle<Node>& effect, const NodeLike& parent, float seconds);
// The experience items that the answer gave back, as rewards; the player is read again once they are taken. Over the
// screen, the pop-up stands on the "Top" layer ten orders and depths above the screen's highest.
void ReturnedExpItems(ScenePopupController& screen, const Dict& reply, bool overScreen = false);

}  // namespace GrowthShow
