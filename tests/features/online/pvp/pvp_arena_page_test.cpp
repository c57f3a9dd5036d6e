// The arena tab of the duels' menu with a run of the player's: its record and its open deck.
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/arena_deck.h"
#include "data/player/pvp_records.h"
#include "features/online/pvp/pvp_menu.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

class ArenaPage : public ScreenTest {
 protected:
  Handle<PvPArenaPage> OpenWithRun(int win, int lose) {
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "PvPMenu"; });
    const auto run = New<PvPArenaDeckInfo>();
    run->Deck =
        MasterTable::Instance()
            .MasterCard.Where([](const Ref<MasterCard>& card) { return card->isEnabled && card->Type == "Hero"; })
            .Select([](const Ref<MasterCard>& card) { return card->ID; })
            .Take(ArenaDeck::kDeckSize);
    run->Win = win;
    run->Lose = lose;
    user->PvPArenaDeckInfo = run;
    const Handle<PvPMenu> menu = Open<PvPMenu>("PvPMenu", [&](auto screen) { screen->Init(user, token, false); });
    menu->SelectTab(PvPMenu::PVP_ARENA_PAGE_INDEX);
    Settle();
    return menu->pvpArenaPage;
  }

  int Heard(const std::string& start) const {
    return hub->heard.Count([&](const std::string& line) { return line.starts_with(start); });
  }
};

// A run claimed ends its record: the page without a run counts no wins and no losses, not the last run's.
TEST_F(ArenaPage, TheRecordOfAClaimedRunLeavesThePage) {
  const int most = MasterTable::Const()->PvPArenaMaxWin;
  const Handle<PvPArenaPage> page = OpenWithRun(most, 1);
  ASSERT_TRUE(page->resultState->IsActive());
  EXPECT_EQ(page->wins->GetText(), ToText(most));
  EXPECT_TRUE(page->loses[0]->IsActive());
  page->Apply(nullptr);
  EXPECT_TRUE(page->idleState->IsActive());
  EXPECT_EQ(page->wins->GetText(), "0");
  EXPECT_FALSE(page->loses.Any([](const Handle<Node>& mark) { return mark->IsActive(); }));
}

// A card of the open deck held down tells what it is, also while cards are being chosen for a trade.
TEST_F(ArenaPage, AHeldCardOfTheOpenDeckShowsItsBoxAlsoWhileATradeIsChosen) {
  OpenWithRun(0, 1);
  driver->Tap("arenaDeck");
  driver->Wait(1);
  for (const bool choosing : {false, true}) {
    SCOPED_TRACE(choosing ? "choosing" : "looking");
    if (choosing) driver->Tap("arenaDiscard");
    hub->heard.Clear();
    driver->Hold("arenaSlot4/arenaCard", 0.5f);
    EXPECT_EQ(Heard("ShowCardInfoBox"), 1) << Text::Join(hub->heard, ", ");
    EXPECT_TRUE(hub->heard.Last().starts_with("HideCardInfoBox")) << "let go, the box goes";
  }
}

}  // namespace
