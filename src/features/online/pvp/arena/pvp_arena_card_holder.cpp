/*
 * Asks the enclosing screen for the box on a press and takes it back on release or drag; without a
 * screen, the holder still shrinks and grows.
 */
#include "features/online/pvp/arena/pvp_arena_card_holder.h"

#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/widgets/card_viewer.h"
#include "platform/widgets/widget.h"
#include "ui/framework/scene_popup_controller.h"

void PvPArenaCardHolder::OnCreate() { screen_ = GetInParents<ScenePopupController>(); }

void PvPArenaCardHolder::SetHoldable(bool holdable) {
  if (const Handle<Widget> area = Get<Widget>()) area->touchable = holdable;
}

void PvPArenaCardHolder::OnPress(bool down) {
  if (!down) return Release();
  GetNode()->SetLocalScale(kPressedScale);
  const Handle<CardViewer> view = GetInChildren<CardViewer>();
  if (!screen_ || !view || !view->cib()) return;
  // Built from the board hero's MasterCardID, without its state in the battle.
  const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(0, view->cib()->MasterCardID, -1, -1, true);
  screen_->Send(EPopupMsg::ShowCardInfoBox, {card, GetNode()->WorldPosition()});
}

void PvPArenaCardHolder::OnDrag(Vec2 delta) {
  // Compares squared length: (1, 1) gives 2 and holds, (2, 0) gives 4 and lets go.
  if (delta.x * delta.x + delta.y * delta.y > 2) Release();
}

void PvPArenaCardHolder::Release() {
  if (screen_) screen_->Send(EPopupMsg::HideCardInfoBox);
  GetNode()->SetLocalScale(1);
}
