/*
 * Gives the growth screens their shared steps around an upgrade: a card snapshot to compare with,
 * a short-lived effect, and the pop-up for items named in the reply.
 */
#include "features/cards/growth/growth_show.h"

#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/services/node_util.h"
#include "ui/framework/screen.h"

namespace GrowthShow {

Ref<CardInfo> CardBefore(Ref<CardInfo>& kept, const Ref<CardInfo>& shown) {
  const Ref<CardInfo> before = kept && shown && kept->ID == shown->ID ? kept : shown ? Util::DeepCopy(shown) : nullptr;
  // Cleared even when its ID did not match, so a snapshot kept for one call cannot be taken for a
  // later one.
  kept = nullptr;
  return before;
}

void Burst(const Handle<Node>& effect, const NodeLike& parent, float seconds) {
  const Handle<Node> burst = Instantiate(effect, parent);
  ClientUtil::InitTransform(burst);
  burst->SetActive(true);
  DestroyAfter(burst, seconds);
}

void ReturnedExpItems(ScenePopupController& screen, const Dict& reply, bool overScreen) {
  if (!reply.Contains("ReturnCardExpItems")) return;
  // The callback runs later, when the screen may be gone, so it captures a handle and tests it
  // before sending.
  const Handle<ScenePopupController> self = &screen;
  constexpr int kAbove = 10;
  const int order = overScreen ? screen.maxSortOrder + kAbove : ScenePopupController::kUnchanged;
  const int depth = overScreen ? screen.maxDepth + kAbove : ScenePopupController::kUnchanged;
  screen.StartRoutine(ClientUtil::ShowRewardPopup(
      &screen, reply["ReturnCardExpItems"].As<List<Value>>(), {}, {},
      [self] {
        if (self) self->Send(EPopupMsg::NewUserInfoReceived);
      },
      false, overScreen ? "Top" : "", order, depth));
}

}  // namespace GrowthShow
