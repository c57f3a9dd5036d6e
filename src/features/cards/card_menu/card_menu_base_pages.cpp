// What the card menus share around their pages: back through them, the rows' place in the screen's order, and the
// lock while a growth plays.

#include "features/cards/card_menu/card_menu_base.h"
#include "features/cards/card_menu/card_panels.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/screen.h"

void CardMenuBase::ReqClose() {
  if (upgradeResult->GetNode()->IsActive()) return CloseUpgradeResult();
  if (cardManageBox->GetCurPage() != CardManageBoxSpinner::PageType::CardDetail) return ShowCardDetail();
  if (!cardPopList->IsClosing()) ScenePopupController::ReqClose();
}

void CardMenuBase::SetSort(int sortOrder) {
  ScenePopupController::SetSort(sortOrder);
  cardPopList->baseSortingOrder = (minSortOrder + maxSortOrder) / 2;
}

void CardMenuBase::OnStartEnchant(bool applyFFMode) {
  const bool fastForward = enchantHolds.Take(applyFFMode);
  enchanting = true;
  enchantingBlocker->SetActive(true);
  if (fastForward) Send(EPopupMsg::FFMode, {true});
}

void CardMenuBase::OnEndEnchant(bool applyFFMode) {
  const EnchantHolds::Ended ended = enchantHolds.Give(applyFFMode);
  if (ended.fastForward) Send(EPopupMsg::FFMode, {false});
  if (!ended.state) return;
  enchanting = false;
  enchantingBlocker->SetActive(false);
}
