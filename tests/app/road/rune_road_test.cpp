#include "app/road/mode_road.h"
#include "base/not_yet.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/view/scene/game_view.h"
#include "core/bit_set.h"
#include "data/master/master_rune.h"
#include "data/master/master_rune_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/runes/rune_book.h"
#include "features/runes/rune_compose.h"
#include "features/runes/rune_info.h"
#include "features/runes/rune_manage.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_recharge.h"
#include "features/runes/rune_rows.h"
#include "platform/scene/scene.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "server/store/database.h"
#include "testing.h"
#include "ui/widgets/runes/rune_board.h"

namespace {

// Masters of the shipped content.
constexpr int kEmbers = 0;  // tier 0, like the next two
constexpr int kRipples = 1;
constexpr int kAcorns = 2;
constexpr int kHearth = 3;  // tier 1
constexpr int kCrown = 11;  // tier 4
constexpr int kLearning = 12;
constexpr int kClockworkEmber = 158;
constexpr int kClockworkTide = 159;
constexpr int kGold = 1'234'567;
constexpr int kCash = 500;

// A player mounts, combines, sells, collects and winds up runes by touch against a real server process, and finds it
// all after a restart.
class RuneRoad : public ModeRoad {
 protected:
  RuneRoad() { TakeNotYetRequests(); }

  void Tap(const std::string& target) override {
    LiveGameTest::Tap(target);
    for (const std::string& feature : TakeNotYetRequests()) {
      if (feature != "tutorials") ADD_FAILURE() << "at " << target << ": " << feature;
    }
  }
  void Shot(const std::string& name) override { LiveGameTest::Shot("runes-" + name); }

  // Runes as a few chapters would have left them, the gold of some battles, and diamonds for a larger bag.
  void SeedRunes(const std::string& player) {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    Dict profile =
        ParseJson(store.Query("SELECT profile FROM players WHERE id = ?", player)[0]["profile"].AsText()).AsMap();
    profile.Set("Gold", kGold);
    profile.Set("Cash", kCash);
    profile.Set("Level", 5);
    // What the server notes of every rune it gives.
    profile.Set("RuneTakeHistory", Util::MakeBitArray({kEmbers, kRipples, kAcorns, kHearth, kCrown, kLearning,
                                                       kClockworkEmber, kClockworkTide}));
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(profile), player);
    const auto give = [&](const std::string& id, int master, int count = 1) {
      const Dict rune{{"objectId", id}, {"MasterID", master}, {"Count", count}};
      store.Run("INSERT INTO belongings VALUES (?, 'allRunes', ?, ?)", player, id, ToJson(Value(rune)));
    };
    for (const char* id : {"embers1", "embers2", "embers3"}) give(id, kEmbers);
    give("ripples", kRipples);
    give("ripples2", kRipples);  // kept for a set
    for (const char* id : {"acorns1", "acorns2", "acorns3"}) give(id, kAcorns);
    give("hearth", kHearth);
    give("crown", kCrown);
    give("crown2", kCrown);  // sold from its details
    give("learning", kLearning);
    give("clockEmber", kClockworkEmber, 4);
    give("clockTide", kClockworkTide, 10);
  }

  static Ref<RuneInfo> Rune(const std::string& id) { return Player()->GetRuneInfo(id); }
  static const List<std::string>& Board() { return Player()->BattleSetting[0]->RuneSetting; }
  static Handle<RuneMenu> Menu() { return Scenes::Find<RuneMenu>(); }
  static void ScrollBack() { Menu()->invenList->GetInParents<ScrollView>()->ResetPosition(); }

  // The name of the row that shows a rune, in whichever list of the screens shows it.
  static std::string RowOf(const std::string& id) {
    List<Handle<UIListItemDragRune>> rows;
    if (const auto manage = Scenes::Find<RuneManageMenu>()) rows = manage->AllRows();
    if (rows.Empty() && Menu()) {
      rows = Menu()->invenList->GetAllItems<UIListItemDragRune>();
      rows.AddRange(Menu()->collectionList->GetAllItems<UIListItemDragRune>());
    }
    const auto row = rows.Find([&](const auto& r) { return r->data && r->data->objectId == id; });
    if (!row) throw DriveError("no row shows " + id);
    return row->GetNode()->Name();
  }
  // Drags a rune's stone up out of the bag with the finger on the top slot, which leaves the stone above the board,
  // and then brings the stone onto a slot: the slot under the stone, held above the finger, is the one that takes it.
  void DragOnto(const std::string& id, const std::string& slot) {
    const std::string row = RowOf(id);
    const Handle<UIListItemDragRune> dragged = Scenes::FindNode(row)->Get<UIListItemDragRune>();
    driver->Grab(row);
    driver->MoveTo("slot0");
    driver->Carry(*dragged->stone->GetNode(), slot, 0.2f);
    driver->LetGo();
  }

  void StartsWithSeededRunes();
  void OpensTheRunesFromTheHome();
  void MountsRunesOnTheBoard();
  void ComposesThreeOfTheFirstTier();
  void SellsTheLearningAndTheCrown();
  void CollectsTheAcorns();
  void WindsUpTheClockworkEmber();
  void PutsOnTheSetOfTheSeasons();
  void BuysTenMorePlaces();
  void LeavesAndSavesTheBoard();
  void FindsTheBoardAfterARestart();
  void FightsWithTheSetOfTheSeasons();

  int bag = 0;                // the bag's places at the start
  List<std::string> seasons;  // the board of the set of the three seasons
};

void RuneRoad::StartsWithSeededRunes() {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  SeedRunes(player);
  Launch();
  WaitForHub();
  ASSERT_TRUE(Rune("hearth")) << "the seeded runes";
  bag = Player()->RuneInvenSize;
}

void RuneRoad::OpensTheRunesFromTheHome() {
  Tap("homeBtn");
  driver->Wait(10);
  Tap("runes");
  driver->WaitFor("RuneMenu/slot0");
  Shot("menu");
  // A page of its own, without a bar: the hub's back button stands over it, clear of the bag.
  ExpectTheHubsBackButtonAlone(Menu()->GetNode(), "the rune board");
}

// Dragged up onto the board; a rune of learning stays in the bag and says why.
void RuneRoad::MountsRunesOnTheBoard() {
  DragOnto("hearth", "slot0");
  DragOnto("embers1", "slot1");
  EXPECT_EQ(Menu()->editRuneSetting, (List<std::string>{"hearth", "embers1", "None"}));
  driver->Drag(RowOf("learning"), "slot2");
  driver->Wait(0.3f);
  EXPECT_EQ(Menu()->editRuneSetting[2], "None");
  Shot("mounted");
  ScrollBack();  // the refused drag scrolled the bag
  // A tap on a slot takes its rune off; the rune moves when dragged onto another slot.
  Tap("slot1");
  EXPECT_EQ(Menu()->editRuneSetting[1], "None");
  DragOnto("embers1", "slot2");
  DragOnto("embers1", "slot1");
  EXPECT_EQ(Menu()->editRuneSetting, (List<std::string>{"hearth", "embers1", "None"}));

  Tap(RowOf("hearth"));
  driver->WaitFor("RuneMenu/sellOne");
  Shot("info");
  driver->Back();
  driver->Wait(0.3f);
}

// Three runes of the first tier become one, drawn by the server at the second level's odds.
void RuneRoad::ComposesThreeOfTheFirstTier() {
  Tap("composeRunes");
  driver->WaitFor("RuneManageMenu/composeArea");
  driver->Drag(RowOf("embers2"), "composeArea");
  Tap(RowOf("embers3"));
  Tap(RowOf("ripples"));
  Tap("levelUp");
  driver->Wait(0.6f);
  Shot("compose");
  // A candidate held shows what it is.
  driver->Grab("candidate#1");
  driver->Wait(0.3f);
  EXPECT_TRUE(Scenes::Find<RuneManageMenu>()->runeComposeArea->runeTooltip->IsShown());
  Shot("candidate-held");
  driver->LetGo();
  driver->Wait(0.1f);
  EXPECT_FALSE(Scenes::Find<RuneManageMenu>()->runeComposeArea->runeTooltip->IsShown());
  const int runesBefore = Player()->allRunes.Count();
  Tap("compose");
  Tap("YesNoWithCheckPopupBox/yes");
  driver->WaitFor("RewardPopup/button");
  Shot("composed");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !Rune("embers2") && !Rune("embers3") && !Rune("ripples"); }, "the three spent");
  EXPECT_EQ(Player()->allRunes.Count(), runesBefore - 2);
  EXPECT_LT(Player()->Gold, kGold);
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<RuneManageMenu>(); }, "the composition to close");
}

// A second crown sold from its own details; the rune of learning and the crown sold at once.
void RuneRoad::SellsTheLearningAndTheCrown() {
  const int goldBeforeSale = Player()->Gold;
  ScrollBack();
  Tap(RowOf("crown2"));
  driver->WaitFor("RuneMenu/sellOne");
  Tap("RuneMenu/sellOne");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return !Rune("crown2"); }, "the second crown's sale");
  EXPECT_GT(Player()->Gold, goldBeforeSale);
  driver->Wait(1);
  while (driver->IsVisible("RewardPopup/button")) Tap("RewardPopup/button");
  EXPECT_FALSE(driver->IsVisible("RuneMenu/sellOne")) << "the details went with the rune";

  const int goldBeforeBoth = Player()->Gold;
  Tap("sellRunes");
  driver->WaitFor("RuneManageMenu/sellArea");
  driver->Drag(RowOf("learning"), "sellArea");
  Tap(RowOf("crown"));
  Shot("sell");
  ExpectTheHubsBackButtonAlone(Scenes::Find<RuneManageMenu>()->GetNode(), "the rune sale");
  Tap("RuneManageMenu/sell");
  Tap("YesNoWithCheckPopupBox/yes");  // neither is in the collection yet
  driver->WaitUntil([] { return !Rune("learning") && !Rune("crown"); }, "the sale");
  EXPECT_GT(Player()->Gold, goldBeforeBoth);
  driver->Wait(1);
  while (driver->IsVisible("RewardPopup/button")) Tap("RewardPopup/button");
  CloseByTheHubsBackButton("RuneManageMenu");
}

// Three acorn runes give up their places for the collection.
void RuneRoad::CollectsTheAcorns() {
  Tap("collectionTab");
  driver->Wait(0.3f);
  Tap(RowOf(Format("{0}{1}", RuneInfo::kCollectionPrefix, kAcorns)));
  driver->WaitFor("RuneMenu/collect");
  Shot("collect");
  Tap("RuneMenu/collect");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Util::BitArrayContains(Player()->RuneCollection, kAcorns); }, "the acorns collected");
  EXPECT_FALSE(Rune("acorns1"));
  driver->Back();
  Tap("invenTab");
  driver->Wait(0.3f);
}

// The clockwork ember wound up by three uses of the clockwork tide.
void RuneRoad::WindsUpTheClockworkEmber() {
  Tap(RowOf("clockEmber"));
  driver->WaitFor("RuneMenu/recharge");
  Tap("RuneMenu/recharge");
  driver->WaitFor("RuneRechargeMenu/use0");
  Tap("use0");
  Shot("recharge");
  Tap("rechargeNow");
  driver->WaitUntil([] { return Rune("clockEmber")->Count == 5; }, "the wound-up ember");
  EXPECT_EQ(Rune("clockTide")->Count, 7);
  driver->Back();
  driver->Wait(0.3f);
  driver->Back();
  driver->Wait(0.3f);
}

// The book and the sets.
void RuneRoad::PutsOnTheSetOfTheSeasons() {
  Tap("runeBook");
  driver->WaitFor("RuneBook/BookRune0");
  Shot("book");
  Tap("backBtn");  // the hub's, at the left end of the book's bar
  driver->WaitUntil([] { return !Scenes::Find<RuneBook>(); }, "the book to close");
  driver->Wait(0.5f);
  // The set of the three seasons goes on the board at once: the embers, the other ripples and the collected acorns.
  Tap("runeSets");
  driver->WaitFor("RuneCombination/closeSets");
  Shot("sets");
  // Its own close is its one way out: no bar with a back arrow of its own, nor the hub's back button.
  EXPECT_FALSE(driver->IsVisible("RuneCombination/back"));
  EXPECT_FALSE(driver->IsVisible("RuneCombination/pageBar"));
  EXPECT_FALSE(driver->IsFree("backBtn"));
  Tap("RuneCombination0/useSet");
  Tap("closeSets");
  driver->Wait(0.5f);
  seasons = Menu()->editRuneSetting;
  EXPECT_EQ(Rune(seasons[0])->MasterID, kEmbers);
  EXPECT_EQ(seasons[1], "ripples2");
  EXPECT_EQ(seasons[2], Format("{0}{1}", RuneInfo::kCollectionPrefix, kAcorns));
  EXPECT_EQ(Player()->GetRuneCombination(seasons)->Name, "RUNE_SET_THREE_SEASONS");
  Shot("set-on");
}

// Ten more places for diamonds.
void RuneRoad::BuysTenMorePlaces() {
  Tap("expandBag");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return Player()->RuneInvenSize == bag + 10; }, "the larger bag");
  EXPECT_LT(Player()->Cash, kCash);
}

// Leaving by the hub's back button saves the board.
void RuneRoad::LeavesAndSavesTheBoard() {
  CloseByTheHubsBackButton("RuneMenu");
  EXPECT_EQ(Board(), seasons);
}

void RuneRoad::FindsTheBoardAfterARestart() {
  Launch();
  WaitForHub();
  EXPECT_EQ(Board(), seasons);
  EXPECT_TRUE(Util::BitArrayContains(Player()->RuneCollection, kAcorns));
  EXPECT_EQ(Rune("clockEmber")->Count, 5);
  EXPECT_EQ(Player()->RuneInvenSize, bag + 10);
  EXPECT_FALSE(Rune("learning"));
}

// The next battle's board holds the set of the three seasons.
void RuneRoad::FightsWithTheSetOfTheSeasons() {
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()); }, "the entry screen");
  driver->Wait(1);
  Tap("helper#1");  // alone
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  driver->Wait(0.5f);
  Shot("battle");
  const Ref<BattleUser> fighter = Battle()->master->battleOrigin->User;
  ASSERT_TRUE(fighter->UseRune);
  ASSERT_EQ(fighter->RuneInfos.Count(), 3);
  const Handle<RuneBoard> board = Battle()->runeBoard;
  ASSERT_TRUE(board && board->IsActiveInScene());
  for (int place = 0; place < 3; ++place) {
    ASSERT_TRUE(fighter->RuneInfos[place]);
    EXPECT_EQ(fighter->RuneInfos[place]->objectId, seasons[place]);
    ASSERT_TRUE(board->runes[place]->runeInfo);
    EXPECT_EQ(board->runes[place]->runeInfo->objectId, seasons[place]);
  }
  EXPECT_EQ(UserInfo::GetRuneCombination(fighter->RuneInfos)->Name, "RUNE_SET_THREE_SEASONS");
}

}  // namespace

TEST_F(RuneRoad, RunesAreMountedCombinedSoldCollectedAndWoundUpByTouchAndAllOfItLastsARestart) {
  ASSERT_NO_FATAL_FAILURE(StartsWithSeededRunes());
  OpensTheRunesFromTheHome();
  MountsRunesOnTheBoard();
  ComposesThreeOfTheFirstTier();
  SellsTheLearningAndTheCrown();
  CollectsTheAcorns();
  WindsUpTheClockworkEmber();
  PutsOnTheSetOfTheSeasons();
  BuysTenMorePlaces();
  LeavesAndSavesTheBoard();
  FindsTheBoardAfterARestart();
  ASSERT_NO_FATAL_FAILURE(FightsWithTheSetOfTheSeasons());
}
