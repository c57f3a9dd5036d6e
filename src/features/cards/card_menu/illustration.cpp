// The card menu's rows, and the transcendence slot that each card is shown with.

#include "battle/model/card_info.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/render/particle_system.h"
#include "platform/scene/resources.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/panel.h"
#include "ui/framework/display/small_widgets.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

// Binds a menu row to its card and draws the card with the skill slot the menu has stored for it.
// Rows read that slot through the menu's GetTrSkillIdx, so the row and the rest of the menu agree
// on it, and a menu without a card list passes an empty one.
void UIListItemCardMenuItem::Apply(const Ref<CardInfo>& card) {
  UIPopupListItem::Apply(card);
  cardViewer->Apply(card, cardMenu->GetTrSkillIdx(card->ID), cardMenu->cardList ? *cardMenu->cardList : List<int>{});
}

void UIListItemCardMenuItem::UpdateNewNoti(const Ref<UserInfo>& user) {
  const bool isNew = user->NotiData && data && user->NotiData->NewCards.Any([this](const Ref<CardInfo>& card) {
    // Matched by objectId, so the mark belongs to this one record.
    return card && card->objectId == data->objectId;
  });
  ShowIfBound(newblink, isNew);
}

void UIListItemCardMenuItem::OnStart() {
  // Started before the pause below, so a paused figure has a stand pose to hold.
  cardViewer->PlayAnimation("stand");
  if (!cardMenu->cardList || !data) return;
  cardMenu->cardList->Contains(data->ID) ? cardViewer->ResumeAnimation() : cardViewer->PauseAnimation();
}

void UIListItemCardMenuItem::SetSortingOrder(int order) { cardViewer->SetSortingOrder(order); }

int CardMenu::GetTrSkillIdx(int cardId) const {
  // Slots are keyed by the card's ID as text; no table or no entry means slot 0.
  const Value* slot = trSkillSlotStates ? trSkillSlotStates->Find(ToText(cardId)) : nullptr;
  return slot ? slot->As<int>() : 0;
}

Ref<IllustrationInfo> CardMenu::SelectedIllustration() const {
  return selectedItem && selectedItem->cardViewer ? selectedItem->cardViewer->GetIllustrationInfo() : nullptr;
}
