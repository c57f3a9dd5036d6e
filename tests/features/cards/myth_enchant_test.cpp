#include "data/master/master_rune.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "features/cards/myth/myth_card_menu.h"

namespace {

using MythEnchantOffer = PlayerTest;

// A rune marked new leads the enchant's offer, also when its mark is the copy read back from the device after a
// restart; runes alike on every other rule keep the player's order.
TEST_F(MythEnchantOffer, ANewRuneLeadsTheOfferAlsoAsTheMarkReadBackAfterARestart) {
  const int kind = AddRow(Tables().MasterRune)->ID;
  for (const char* id : {"first", "second", "third"}) {
    user->allRunes.Add(Fill(New<RuneInfo>(), Format("'objectId': '{0}', 'MasterID': {1}", id, kind)));
  }
  user->NotiData->NewRunes = {Fill(New<RuneInfo>(), Format("'objectId': 'third', 'MasterID': {0}", kind))};
  const List<std::string> offered =
      MythEnchantMenu::OfferedRunes(*user).Select([](const Ref<RuneInfo>& rune) { return rune->objectId; });
  EXPECT_EQ(offered.Items(), (std::vector<std::string>{"third", "first", "second"}));
}

}  // namespace
