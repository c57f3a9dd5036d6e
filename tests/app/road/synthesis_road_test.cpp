/*
 * Drives one synthesis of hero pieces through the interface and checks its arithmetic against the
 * player's own data. A first session only creates the player and names the candidate heroes; the
 * pieces and gold are then written straight into the server's database between Quit and the next
 * Launch. From there the expected counts, price and leftover are computed from the seeded numbers
 * and the master tables, and compared first with the menu's labels, then with Player(). A last
 * Launch reads the same totals again.
 */
#include "app/hub/home/deck_editor.h"
#include "app/live_game.h"
#include "base/not_yet.h"
#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/gacha/hero_piece_synthesis.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "server/store/database.h"
#include "testing.h"

namespace {

// Unequal amounts, so pieces taken from or returned to the wrong hero change the expected numbers.
constexpr int kFirstPieces = 25;
constexpr int kSecondPieces = 17;

// A player with pieces of two common heroes puts them into the laboratory by touch, against a real server process:
// held buttons fill the counts, the leftover beyond one result is handed back, the result list shows the pieces
// gained, and a restart finds them.
class SynthesisRoad : public LiveGameTest {
 protected:
  // Discards requests noted before this test, so that the first Tap does not report them as its
  // own.
  SynthesisRoad() { TakeNotYetRequests(); }

  void Tap(const std::string& target) override {
    LiveGameTest::Tap(target);
    for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "at " << target << ": " << feature;
  }
  void Shot(const std::string& name) override { LiveGameTest::Shot("synthesis-" + name); }

  // Looked up anew at each call, so the test can wait for the menu to appear and for it to be
  // gone.
  static Handle<HeroPieceSynthesisMenu> Menu() { return Scenes::Find<HeroPieceSynthesisMenu>(); }

  // Pieces on the first two common heroes the newcomer was given, as duplicates would have left them.
  List<int> Seed(const std::string& player, const List<int>& commons) {
    // Edits stored rows directly, so it must run while the game is shut down; the next Launch
    // loads the result.
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    Dict profile =
        ParseJson(store.Query("SELECT profile FROM players WHERE id = ?", player)[0]["profile"].AsText()).AsMap();
    profile.Set("Gold", 20'000);
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(profile), player);
    List<int> seeded;
    for (const Value& row :
         store.Query("SELECT key, record FROM belongings WHERE player_id = ? AND list = 'allCards'", player)) {
      Dict card = ParseJson(row["record"].AsText()).AsMap();
      // A record without an ID reads as -1 and is passed over. Fewer than two matches give a short
      // list, which the caller asserts on.
      if (seeded.Count() == 2 || !commons.Contains(card.GetOr("ID", Value(-1)).As<int>())) continue;
      // Must precede the Add below: the empty list is what gives the first match 25 pieces and the
      // second 17.
      card.Set("HeroPiece", seeded.Empty() ? kFirstPieces : kSecondPieces);
      seeded.Add(card["ID"].As<int>());
      store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
                ToJson(Value(card)), player, row["key"].AsText());
    }
    return seeded;
  }

  // Counts the pieces on held cards of tier 0 and subtier 0, the same test that picks the commons
  // to seed.
  static int CommonPieces() {
    return Player()->allCards.Sum(
        [](const Ref<CardInfo>& card) { return card->tier() == 0 && card->subTier() == 0 ? card->HeroPiece : 0; });
  }
};

}  // namespace

TEST_F(SynthesisRoad, HeldButtonsFillTheCountsTheLeftoverIsHandedBackAndThePiecesGainedLastARestart) {
  FirstStart();
  const std::string player = Player()->objectId;
  const List<int> commons =
      Player()
          ->allCards.Where([](const auto& card) { return card->tier() == 0 && card->subTier() == 0; })
          .Select([](const auto& card) { return card->ID; });
  Quit();
  const List<int> seeded = Seed(player, commons);
  ASSERT_EQ(seeded.Count(), 2) << "two common heroes to take pieces from";
  Launch();
  WaitForHub();
  const int required = MasterTable::Const()->RequireHeroPieceSynthesisCount;
  const int price = MasterTable::Const()->HeroPieceSynthesisPrice["Amount00"].As<int>();
  const int piecesBefore = CommonPieces();
  const int goldBefore = Player()->Gold;

  Tap("homeBtn");
  driver->Wait(8);
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
  Tap("DeckEditor/synthesis");
  driver->WaitUntil([] { return Menu() && Menu()->IsActiveInScene(); }, "the laboratory");
  driver->Wait(1.5f);
  Shot("open");
  EXPECT_EQ(Menu()->lastSelectedKey, 0) << "the commons' tab comes first";
  EXPECT_FALSE(Menu()->canSynthesisRoot->IsActive());

  // Held, each add button steps faster and stops at the pieces the hero holds.
  const auto row = [&](int id) {
    return Menu()->allItemList.Find([&](const auto& each) { return each->data->ID == id; });
  };
  // The query that seeds has no ORDER BY, so the heroes' places are looked up in the menu's list;
  // the #n of a target counts from 1.
  const int first = Menu()->allItemList.IndexOf(row(seeded[0])) + 1;
  const int second = Menu()->allItemList.IndexOf(row(seeded[1])) + 1;
  driver->Hold(Format("HeroPieceSynthesisMenu/add#{0}", first), 4);
  EXPECT_EQ(row(seeded[0])->InputCount, kFirstPieces);
  driver->Hold(Format("HeroPieceSynthesisMenu/add#{0}", second), 3);
  EXPECT_EQ(row(seeded[1])->InputCount, kSecondPieces);
  // Leaves the second hero with one piece not put in: 16 of 17, so 25 + 16 = 41 in all.
  Tap(Format("HeroPieceSynthesisMenu/remove#{0}", second));
  const int total = kFirstPieces + kSecondPieces - 1;
  driver->Wait(1.5f);
  Shot("counted");
  EXPECT_EQ(Menu()->synthesisGaugeLabel->GetText(), Format("{0} / {1}", total % required, required));
  EXPECT_EQ(Menu()->outputCountLabel->GetText(), ToText(total / required));
  // The whole division comes first: the price is per result, and pieces short of a further result
  // cost nothing.
  EXPECT_EQ(Menu()->priceLabel->GetText(), ToText(total / required * price));

  // The synthesis after its question: the pieces beyond one result go back to the last hero put in.
  Tap("synthesise");
  Tap("yes");
  driver->WaitUntil([] { return bool(Scenes::Find<CardGachaGetListView>()); }, "the result list");
  driver->WaitFor("GachaGetListView/closeSynthesis");
  driver->Wait(0.5f);
  Shot("result");
  const List<Ref<CardGachaResultInfo>> gained = Scenes::Find<CardGachaGetListView>()->infoList;
  ASSERT_EQ(gained.Count(), total / required);
  const int paid = gained.Sum([](const auto& result) { return result->Count; });
  EXPECT_EQ(Player()->Gold, goldBefore - total / required * price);
  // Only whole results consume pieces. The sum balances as long as the pieces gained land on
  // common heroes.
  EXPECT_EQ(CommonPieces(), piecesBefore - total / required * required + paid);
  // The last of the two in the list hands the leftover back.
  const bool firstIsLast = first > second;
  const int leftover = total % required;
  for (const int id : seeded) {
    const Ref<CardInfo> card = Player()->GetCardInfo(id);
    const int held = id == seeded[0] ? kFirstPieces : kSecondPieces - 1;
    // The leftover goes to whichever hero stands lower in the list, and the other keeps nothing.
    // This holds while the leftover is no larger than what that hero put in.
    const int kept = (id == seeded[0]) == firstIsLast ? leftover : 0;
    const int won =
        gained.Sum([&](const auto& result) { return result->MasterID == card->MasterCardID ? result->Count : 0; });
    const int before = id == seeded[0] ? kFirstPieces : kSecondPieces;
    // For the second hero, 17 - (16 - kept) + won: 1 + won without the leftover, 1 + leftover +
    // won with it.
    EXPECT_EQ(card->HeroPiece, before - (held - kept) + won) << id;
  }
  Tap("GachaGetListView/closeSynthesis");
  driver->WaitUntil([] { return !Scenes::Find<CardGachaGetListView>(); }, "the result list to close");
  EXPECT_EQ(Menu()->lastTotalInput, 0) << "the list starts afresh";
  EXPECT_EQ(row(seeded[0])->Available(), Player()->GetCardInfo(seeded[0])->GetHeroPieceCnt(Player()));

  // Closing with nothing put in asks nothing.
  ExpectTheHubsBackButtonAlone(Menu()->GetNode(), "the laboratory");
  Tap("backBtn");
  driver->WaitUntil([] { return !Menu(); }, "the laboratory to close");

  // Taken before the restart, as the pieces gained depend on the draw and cannot be computed from
  // the seed alone.
  const int piecesAfter = CommonPieces();
  Launch();
  WaitForHub();
  EXPECT_EQ(CommonPieces(), piecesAfter);
  EXPECT_EQ(Player()->Gold, goldBefore - total / required * price);
}
