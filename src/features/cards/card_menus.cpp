/*
 * Chooses one of two popup scenes by the card's tier and fills it in the load callback, which
 * keeps its own copies of what it needs.
 */
#include "features/cards/card_menus.h"

#include "battle/model/card_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "ui/framework/load_scene.h"

void ShowCardMenu(const Ref<UserInfo>& player, const Ref<CardInfo>& card, const NodeLike& from, int trSlot,
                  PopupListener listener) {
  // Without a card no scene is loaded, so `listener` is dropped unused.
  if (!card) return;
  if (card->tier() >= MYTH_TIER) {
    ClientUtil::LoadScene<MythCardMenu>(
        "MythCardMenu",
        [player, card, from](Handle<MythCardMenu> menu) {
          menu->user = player;
          menu->Open(List<Ref<CardInfo>>{card}, card, from);
          menu->ShowBackground();
        },
        std::move(listener));
    return;
  }
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu", [player, card, from, trSlot](Handle<CardMenu> menu) { menu->Open(player, card, from, trSlot); },
      std::move(listener));
}
