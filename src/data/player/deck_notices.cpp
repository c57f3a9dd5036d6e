/*
 * Composes the localized notice that names a misplaced card and the deck presets it was taken
 * from.
 */
#include "data/player/deck_notices.h"

#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/player/user_info.h"

std::string DeckNotice(const UserInfo& user, const InvalidIndexCardInfo& misplaced) {
  List<std::string> lines;
  for (const int preset : misplaced.DeckList) {
    const std::string name = user.BattleSetting.HasIndex(preset) ? user.BattleSetting[preset]->CardDeckName : "";
    // Presets are indexed from 0 but shown from 1, so index 2 appears as deck 3, even when the
    // name is blank.
    lines.Add(ClientUtil::GetLocalStr("LABEL_DECK_PRESET_WITH_NAME", false, preset + 1, name));
  }
  const Ref<CardInfo> card = user.GetCardInfo(misplaced.ID);
  return ClientUtil::GetLocalStr("LABEL_TR_OFF_WILD_CARD1", false, card ? card->GetName() : "",
                                 Text::Join(lines, "\n"));
}
