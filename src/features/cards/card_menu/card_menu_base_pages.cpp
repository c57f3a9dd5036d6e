// What the card menus share around their pages: back through them, the evolve page, the rows' place in the screen's
// order, the lock while a growth plays, and the close behind the rows.

#include "features/cards/card_menu/card_menu_base.h"

#include "battle/model/card_info.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/master_card.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/growth/evolve_menu.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

// Carries a card menu between its pages and out of the screen: stepping back, opening the evolve
// page, locking during a growth and leaving behind the flying rows. ReqClose peels off one layer
// per request, the upgrade result first, then the page, then the screen, so its checks must keep
// that order. A list that is already closing stops both ReqClose and CloseOntoRow from leaving the
// screen a second time.
void CardMenuBase::ReqClose() {
  if (upgradeResult->GetNode()->IsActive()) return CloseUpgradeResult();
  if (cardManageBox->GetCurPage() != CardManageBoxSpinner::PageType::CardDetail) return ShowCardDetail();
  if (!cardPopList->IsClosing()) ScenePopupController::ReqClose();
}

bool CardMenuBase::OpenEvolvePage(const Ref<CardInfo>& card, const Handle<MenuCardViewer>& viewer,
                                  const Handle<Node>& newBlink, const Handle<EvolveMenu>& page,
                                  const Ref<UserInfo>& player) {
  if (!card) return false;
  // With six level limits, grade 5 may still evolve during a search, while grade 6 is refused.
  if (card->grade() >= card->GetMasterCard()->LvLimit.Count() && LobbyConnection::Searching()) {
    Toast(ClientUtil::GetLocalStr("IN_PVP_SEARCHING"));
    return false;
  }
  if (viewer) viewer->SetSort("Top", kUnchanged);
  ShowIfBound(newBlink, false);
  cardManageBox->MovePage(CardManageBoxSpinner::PageType::Evolve);
  page->GetNode()->SetActive(true);
  page->Apply(card, player);
  page->OnOpen();
  return true;
}

void CardMenuBase::SetSort(int sortOrder) {
  ScenePopupController::SetSort(sortOrder);
  cardPopList->baseSortingOrder = (minSortOrder + maxSortOrder) / 2;
}

void CardMenuBase::OnStartEnchant(bool applyFFMode) { enchantHolds.Start(*this, applyFFMode); }

void CardMenuBase::OnEndEnchant(bool applyFFMode) { enchantHolds.End(*this, applyFFMode); }

void CardMenuBase::CloseOntoRow(const Handle<UIPopupListItemBase>& row, const Callback& whileFlying,
                                const Callback& closed) {
  if (sceneClosed || cardPopList->IsClosing()) return;
  const auto closeScreen = [this, closed] {
    ScenePopupController::Close();
    if (closed) closed();
  };
  cardPopList->Close(row, BindWeak(closeScreen));
  // The list is asked again after Close: if it is not closing now, no flight will end in
  // closeScreen, so it runs here.
  if (cardPopList->IsClosing()) {
    whileFlying();
  } else {
    closeScreen();
  }
  SendToFather(EPopupMsg::FFMode, {false});
  // While the rows fly, this runs before the screen has closed; work that needs the screen gone
  // belongs in `closed`.
  if (closeCallback) closeCallback();
}
