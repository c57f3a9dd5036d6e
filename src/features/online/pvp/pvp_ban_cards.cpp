// The ranked page's ban slots: the cards the player bars from a ranked match.
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/online/pvp/pvp_menu.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

void UIListItemBanCard::Apply(const int& masterCardID) {
  UIListItem::Apply(masterCardID);
  bannedCardRoot->SetActive(masterCardID >= 0);
  // A negative id is an empty slot: its card root is hidden and the row returns before any table
  // lookup.
  if (masterCardID < 0) {
    if (bannedCardName) bannedCardName->SetText("");
    return;
  }
  const Ref<MasterCard> card = FindByID(MasterTable::Instance().MasterCard, masterCardID);
  if (!card) return;
  const Ref<CharacterData> character = MasterTable::Instance().Character.GetOr(card->CharacterID);
  bannedCard->Apply(CardInfo::CreateMockCardInfo(-1, masterCardID, -1, -1, true, false, 0));
  // A monster's picture stands lower in its frame than a hero's.
  cardImgRoot->SetLocalPosition({7.7f, character && character->IsMonster ? 0.f : 17.f, 0});
}

void UIListItemBanCard::ShowBanCardSelector() {
  // The row knows only its own index. BanCardMenu::Apply sets mom, and until then a call does
  // nothing.
  if (mom) mom->ShowBanCardSelector(idx);
}

void BanCardMenu::Apply(const Ref<UserInfo>& player, const PopupListener& receiver) {
  user = player;
  father = receiver;
  const int slots = MasterTable::Const()->BanCardCnt;
  // A reference to the player's own list, so the padding and trimming below change the user's
  // record too. With 3 slots, {512} becomes {512, -1, -1}, and a list of 4 loses its last id.
  List<int>& bans = user->BannedCardList;
  while (bans.Count() < slots) bans.Add(-1);
  if (bans.Count() > slots) bans = bans.Take(slots);
  banCardList->Apply(bans.Take(std::min(slots, bans.Count())), user);
  // The rows are fetched after the list's Apply, so that those now in the list are the ones linked
  // to this menu.
  for (const Handle<UIListItemBanCard>& row : banCardList->GetAllItems<UIListItemBanCard>()) {
    row->mom = Handle<BanCardMenu>(this);
  }
  if (resetBtn) resetBtn->SetInteractable(!bans.Empty());
}

void BanCardMenu::SetInteractable(bool interactable) {
  // Before Apply has given a player, the reset button stays off whatever is asked.
  if (resetBtn) resetBtn->SetInteractable(interactable && user && !user->BannedCardList.Empty());
  for (const Handle<UIListItemBanCard>& row : banCardList->GetAllItems<UIListItemBanCard>()) {
    if (row->button) row->button->SetInteractable(interactable);
  }
}

void BanCardMenu::ShowBanCardSelector(int slot) {
  // The menu opens no selector itself: it passes the slot, with no popup as sender, to the
  // listener given to Apply.
  if (father) father->OnMessage(nullptr, EPopupMsg::ShowBanCardSelector, {slot});
}
