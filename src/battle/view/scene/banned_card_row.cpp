/*
 * Fills a list row with the card's name, or with its bare id when the master table lacks it.
 */
#include "battle/view/scene/banned_card_row.h"

#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "platform/widgets/label.h"

void BannedCardRow::Apply(const int& masterCardID) {
  UIListItem::Apply(masterCardID);
  const Ref<MasterCard> card = FindByID(MasterTable::Instance().MasterCard, masterCardID);
  cardName->SetText(card ? card->GetName() : ToText(masterCardID));
}
