#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/arena_cards_selector.h"
#include "core/bit_set.h"
#include "data/master/master_outpost.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_list_popup.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_widgets.h"
#include "features/modes/story/story_library.h"
#include "features/modes/story/story_menu.h"
#include "features/modes/story/story_open_noti.h"
#include "features/modes/story/story_result.h"
#include "features/modes/story/story_shop.h"
#include "features/modes/story/training_book_starter.h"
#include "platform/render/drawable.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "server/store/database.h"
#include "ui/framework/boxes/noti_popup_view.h"

namespace {

constexpr int kSignalBook = 2;   // opens with Greywatch's clear
constexpr int kSignalStage = 5;  // its battle, where a hero offers to join

bool PagesAreUp() { return Scenes::Find<StoryDungeonMenu>() && !Scenes::Find<GameView>(); }
Handle<StoryDungeonMenu> Pages() { return Scenes::Find<StoryDungeonMenu>(Search::WithInactive); }
class StoryRoad : public ModeRoad {
 protected:
  static bool Cleared(int stage) { return Util::ConvertBitArray(Player()->StoryDungeonHistory).Contains(stage); }
  static std::string ToastText() {
    const Handle<NotiPopupView> toast = MainMenu::Instance->toast;
    return toast && toast->IsActive() && toast->label ? toast->label->GetText() : std::string();
  }
  static bool Owns(int masterCardID) {
    return Player()->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
  }
};

TEST_F(StoryRoad, ABookIsReadLostRetriedCutOffResumedAndItsHeroesBoughtForTheCollectionReward) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Gold", 20000); });  // what the campaign would have paid
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Shot("story-map");
  Tap("StoryDungeon");
  driver->WaitFor("StoryDungeon0/open");
  driver->Wait(0.5f);
  Shot("story-library");
  // Each book on the shelf shows its whole title, on two lines where it needs them, clear of its picture.
  for (const Handle<StoryBook>& book : Scenes::FindAll<StoryBook>()) {
    if (!book->IsActiveInScene() || !book->bookTitle) continue;
    EXPECT_FALSE(book->bookTitle->IsTruncated()) << book->bookTitle->GetText();
    EXPECT_FALSE(book->bookTitle->BoundsIn(book->GetNode()).Overlaps(book->bookBG->BoundsIn(book->GetNode())))
        << book->bookTitle->GetText() << " over its picture";
  }
  Tap("StoryDungeon0/open");
  driver->WaitUntil(PagesAreUp, "the book");
  driver->Wait(0.5f);
  Shot("story-page");
  ExpectTheHubsBackButtonAlone(Pages()->GetNode(), "the book's page");
  EXPECT_EQ(Pages()->curDungeonIdx, 0);

  // The deck that the chapter lends, its own heroes apart; a hero opens in full.
  Tap("allCards");
  driver->WaitUntil([] { return bool(Scenes::Find<CardListPopup>()); }, "the chapter's deck");
  driver->Wait(1);
  Shot("story-deck");
  {
    // The deck's cards stand over the page's figures that they cover, not under them.
    const auto drawn = [](const Handle<Renderer>& drawer) {
      return std::pair{SortingLayerRank(drawer->sortingLayer), drawer->sortingOrder};
    };
    const Handle<CardListPopup> deck = Scenes::Find<CardListPopup>();
    const auto figures = Pages()->storyDungeonPreview->charRoot->GetAllInChildren<Renderer>();
    const auto cards = deck->HighlightList->GetNode()->GetAllInChildren<Renderer>();
    ASSERT_FALSE(figures.Empty() || cards.Empty());
    for (const Handle<Renderer>& figure : figures) {
      for (const Handle<Renderer>& card : cards) {
        if (card->sortingOrder == 0 && card->sortingLayer == "Default") continue;  // drawn with its panel
        EXPECT_LT(drawn(figure), drawn(card)) << card->GetNode()->Name() << " under " << figure->GetNode()->Name();
      }
    }
  }
  Tap("HighlightListCard0");
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the card menu");
  driver->Wait(1);
  Shot("story-deck-card");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "back to the deck");
  // No close of its own: the hub's back button stands over its bottom shade, clear of the heroes, and closes it.
  EXPECT_FALSE(driver->IsVisible("CardListPopup/close"));
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<CardListPopup>(); }, "back to the page");
  // A hero of the page's strip opens in full too.
  Tap("cardButton#1");
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the strip's hero");
  driver->Wait(1);
  Shot("story-strip-card");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "back to the page");
  EXPECT_FALSE(driver->IsVisible("next")) << "no paging past the stage to play";

  // The first chapter, with its tale before and after.
  const int gold = Player()->Gold;
  Tap("start");
  driver->WaitFor("storyClose");
  Shot("story-tale");
  EXPECT_TRUE(Battle()->eventListeners.Empty()) << "a lent deck's battle counts for no quest or achievement";
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("goNextBtn"); });
  Shot("story-result");
  EXPECT_TRUE(Cleared(0));
  EXPECT_EQ(Player()->Gold, gold + 800);
  Tap("goNextBtn");
  driver->WaitUntil([] { return PagesAreUp() && Pages()->curDungeonIdx == 1; }, "the next page");

  // Lost, with a tip, and retried from the same page; cut off in the middle and taken up after a restart.
  Tap("start");
  PlayBattle(DiscardBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  driver->WaitFor("retryBtn");
  Shot("story-defeat");
  EXPECT_FALSE(Cleared(1));
  Tap("retryBtn");
  driver->WaitUntil([] { return PagesAreUp() && Pages()->curDungeonIdx == 1; }, "the same page");
  Tap("start");
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  // Taken up over the book that its token opens, at the page of the stage fought.
  ASSERT_TRUE(Battle()->father.Is<StoryDungeonMenu>()) << "the battle stands over its book";
  EXPECT_EQ(Pages()->curDungeonIdx, 1);
  EXPECT_FALSE(Scenes::Find<StoryLibrary>(Search::WithInactive));
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("goNextBtn"); });
  EXPECT_TRUE(Cleared(1));
  Tap("goNextBtn");
  driver->WaitUntil([] { return PagesAreUp() && Pages()->curDungeonIdx == 2; }, "the last page");

  // The beacon, whose win brings the chapter's hero.
  Tap("start");
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  driver->WaitFor("CardGetView/cardButton");  // the chapter's hero is revealed over the result
  driver->Wait(1);
  ReadOn([&] { return driver->IsVisible("goNextBtn"); });
  Shot("story-result-hero");
  EXPECT_TRUE(Cleared(2));
  EXPECT_TRUE(Owns(30)) << "the last chapter's hero";

  // The shop: each hero once, within the book's purchases, then the reward for all of them.
  Tap("goNextBtn");
  driver->WaitUntil([] { return PagesAreUp() && Pages()->curDungeonIdx == -1; }, "the shop");
  driver->Wait(0.5f);
  Shot("story-shop");
  ExpectTheHubsBackButtonAlone(Pages()->GetNode(), "the book's shop");
  for (int item = 0; item < 3; ++item) {
    const int owned = Player()->allCards.Count();
    if (item == 0) {
      // The first from its detail, which a tap on the hero opens.
      Tap("cardButton#1");
      driver->WaitFor("StoryCardMenu/buy");
      driver->Wait(0.5f);
      Shot("story-hero-detail");
      Tap("StoryCardMenu/buy");
    } else {
      Tap("buy#1");  // the first hero still for sale
    }
    Tap("YesNoPopupBox/yes");
    ReadOn([&] { return Player()->allCards.Count() > owned && !driver->IsVisible("RewardPopup/button"); });
    driver->Wait(1.5f);  // the new hero is revealed after the reward
    ReadOn([] { return true; });
    if (item == 0) {
      Shot("story-bought");
      EXPECT_TRUE(driver->IsVisible("StoryCardMenu/hasRoot")) << "the owned mark on the bought hero";
      EXPECT_FALSE(driver->IsVisible("StoryCardMenu/buy"));
      CloseByTheHubsBackButton("StoryCardMenu");
    }
  }
  EXPECT_TRUE(Owns(28) && Owns(33) && Owns(35));
  const int cash = Player()->Cash;
  Tap("claim");
  ReadOn([&] { return !driver->IsVisible("claim"); });
  EXPECT_EQ(Player()->Cash, cash + 100);
  Shot("story-collected");

  // A page won before, fought again and cut off: a story battle keeps no moves on the device, so it starts over from
  // the server's deal, its book opens at the shop once more, and the lost battle's retry still stands at the page
  // fought.
  Tap("prev");
  Tap("prev");
  driver->WaitUntil([] { return Pages()->curDungeonIdx == 1; }, "the second page");
  Tap("start");
  PlayBattle(DiscardBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  EXPECT_TRUE(Battle()->master->InformalBattle);
  const int played = Battle()->master->battleStatus->userActions.Count();
  RestartAndResume();
  EXPECT_LT(Battle()->master->battleStatus->userActions.Count(), played) << "started over";
  ASSERT_TRUE(Battle()->father.Is<StoryDungeonMenu>());
  EXPECT_EQ(Pages()->curDungeonIdx, -1) << "a book read to its end opens at its shop";
  PlayBattle(DiscardBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  driver->WaitFor("retryBtn");
  Tap("retryBtn");
  driver->WaitUntil([] { return PagesAreUp() && Pages()->curDungeonIdx == 1; }, "the page fought");
  driver->Wait(0.5f);
  Shot("story-book-over-the-map");
  CloseByTheHubsBackButton("StoryDungeon");
  ExpectNoNotYet("the story");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

TEST_F(StoryRoad, ABookThatAChapterOpensIsPresentedAtTheClearAndItsBattleOffersAHeroToJoin) {
  // All of Greywatch but its last two dungeons, and its lessons.
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile["ModStarRecord"].AsMap().Set("Outpost", List<int>::Filled(10, 3));
    profile["ModClearRecord"].AsMap().Set("Outpost", List<int>::Filled(10, 6));
    profile["ModClearRecord"].AsMap().Set("TrainingDungeon", List<int>::Filled(2, 4));
  });
  {
    // The heroes that the first chapters would have raised.
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const std::string player = Player()->objectId;
    for (const Dict& row :
         store.Query("SELECT key, record FROM belongings WHERE player_id = ? AND list = 'allCards'", player)) {
      Dict card = ParseJson(row["record"].AsText()).AsMap();
      card.Set("Level", 30);
      card.Set("Grade", 2);
      store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
                ToJson(Value(card)), player, row["key"].AsText());
    }
  }
  Launch();
  WaitForHub();
  ASSERT_FALSE(Player()->NotiData && Player()->NotiData->NewOpenedStoryDungeon.Contains(kSignalBook));
  Tap("mapBtn");
  driver->Wait(2);
  Tap("StoryDungeon");
  driver->WaitFor("StoryDungeon2/open");
  Tap("StoryDungeon2/open");
  EXPECT_EQ(ToastText(), "Opens at level 1. Clear Greywatch first.");
  EXPECT_FALSE(Pages()) << "a closed book does not open";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<StoryLibrary>(); }, "the map");

  // The chapter's last two dungeons, and its clear: the book that it opens is presented as the clear ends.
  OpenChapter(2);
  Tap("OutpostDungeonToken4/btn");
  for (int dungeon = 0; dungeon < 2; ++dungeon) {
    driver->WaitUntil([] { return Scenes::Find<OutpostReady>() && !Battle(); }, "the entry screen");
    Tap("helper#1");
    Tap("start");
    PlayBattle(BestCombinationBot);
    ASSERT_TRUE(Battle()->master->battleStatus->Clear) << PlayedBattle();
    driver->WaitFor("btnJustClaim");
    Tap("btnJustClaim");
    ReadOn([&] { return driver->IsVisible("btnNext") || driver->IsVisible("btnChapterClear"); });
    if (dungeon == 0) Tap("btnNext");
  }
  Tap("btnChapterClear");
  driver->WaitFor("UnlockWorldMapToken/victory");
  driver->WaitUntil([] { return bool(Scenes::Find<StoryOpenNotiPopup>()); }, "the new book's notice");
  driver->Wait(8);  // the errands' toasts of the two battles have passed
  Shot("story-new-book");
  driver->Expect("StoryOpenNotiPopup/mainDesc", "A new book has opened: The Signal Fires of Greywatch");
  EXPECT_TRUE(Player()->NotiData->NewOpenedStoryDungeon.Contains(kSignalBook));
  Tap("StoryOpenNotiPopup/close");
  driver->WaitUntil([] { return !Scenes::Find<StoryOpenNotiPopup>(); }, "the notice to close");
  driver->Back();  // from the chapters to the map
  driver->WaitFor("StoryDungeon");
  driver->Wait(1);
  EXPECT_TRUE(driver->IsVisible("StoryDungeon/newNoti")) << "the story token calls the player";

  // The book stands open with its badge, which the first touch takes away.
  Tap("StoryDungeon");
  driver->WaitFor("StoryDungeon2/open");
  EXPECT_TRUE(driver->IsVisible("StoryDungeon2/newNoti"));
  Tap("StoryDungeon2/open");
  driver->WaitUntil(PagesAreUp, "the new book");
  EXPECT_FALSE(Player()->NotiData->NewOpenedStoryDungeon.Contains(kSignalBook));

  // A hero offers to join after the first monster turn: one redraw, then a pick by drag.
  Tap("start");
  stopWhen = [this] { return Battle()->arenaCardSelector && driver->IsVisible("candidates#3"); };
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->arenaCardSelector) << PlayedBattle();
  stopWhen = nullptr;
  // Cut off while the hero waits, and taken up again: the battle starts over from the server's deal, and the same
  // three stand on offer once it comes to them again.
  const List<int> offered = Battle()->arenaCardSelector->candidateList().Select(&CardInfoInBattle::ID);
  RestartAndResume();
  EXPECT_FALSE(Battle()->arenaCardSelector) << "started over";
  stopWhen = [this] { return Battle()->arenaCardSelector && driver->IsVisible("candidates#3"); };
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->arenaCardSelector) << PlayedBattle();
  stopWhen = nullptr;
  EXPECT_EQ(Battle()->arenaCardSelector->candidateList().Select(&CardInfoInBattle::ID), offered);
  driver->WaitUntil([] { return Battle()->arenaCardSelector->btnMulligan->IsInteractable(); }, "the redraw button");
  Shot("story-card-offer");
  Tap("btnMulligan");
  driver->WaitUntil([] { return Battle()->arenaCardSelector->labelMulliganCnt->GetText() == "0 / 1"; }, "the redraw");
  driver->Wait(1);
  const int picked = Battle()->arenaCardSelector->candidateList()[1]->ID;
  driver->Drag("candidates#2", "areas#1");
  driver->WaitUntil([] { return !Battle()->arenaCardSelector; }, "the offer to close");
  EXPECT_TRUE(Battle()->master->battleStatus->deck.Contains(picked)) << "the hero joined the deck";
  // The hero stands with the book's own company, not far above it.
  const auto attack = [](int id) {
    return Battle()->master->battleStatus->GetBCB(id)->GetAtk(Battle()->master->battleStatus);
  };
  const Ref<BattleSnapShot> battle = Battle()->master->battleStatus;
  const List<int> company =
      battle->User->cardinfos.Select(&CardInfoInBattle::ID).Where([&](int id) { return id != picked; });
  const double companyAttack = company.Sum([&](int id) { return static_cast<double>(attack(id)); }) / company.Count();
  EXPECT_LT(attack(picked), 1.6 * companyAttack) << "the offered hero against the book's deck";
  const int gold = Player()->Gold;
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("goNextBtn"); });
  Shot("story-new-book-result");
  EXPECT_TRUE(Cleared(kSignalStage));
  EXPECT_EQ(Player()->Gold, gold + 1500);
  ExpectNoNotYet("the new book");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

TEST_F(StoryRoad, ATrainingBookPlaysItsStagesOneAfterAnotherAndStartsALostOneAgainInPlace) {
  FirstStart();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("StoryDungeon");
  Tap("StoryDungeon1/open");
  driver->WaitUntil(PagesAreUp, "the training book");
  driver->Wait(0.5f);
  Shot("drill-page");
  ExpectTheHubsBackButtonAlone(Pages()->GetNode(), "the training book's page");
  Tap("start");
  driver->WaitUntil([] { return bool(Scenes::Find<TrainingBookStarter>()); }, "the goal's banner");
  driver->WaitFor("TrainingBookStarter/goal");
  Shot("drill-goal");
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("goNextBtn"); });
  EXPECT_TRUE(Cleared(3));

  // Next starts the book's next stage at once; lost, it starts again on the same battle screen.
  Tap("goNextBtn");
  driver->WaitUntil([] { return Battle() && Battle()->master && Battle()->master->battleStatus->ModID == "4"; },
                    "the next stage's battle");
  const Handle<GameView> screen = Battle();
  PlayBattle(DiscardBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  Tap("retryBtn");
  driver->WaitUntil([] { return !Scenes::Find<StoryDungeonResult>(); }, "the battle again");
  WaitForTheCover();
  ASSERT_EQ(Battle(), screen) << "the very battle screen";
  EXPECT_FALSE(Battle()->master->battleStatus->IsOver);
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([] { return bool(Scenes::Find<StoryDungeonResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("goBookBtn"); });
  EXPECT_FALSE(driver->IsVisible("goNextBtn")) << "the book's last stage";
  EXPECT_TRUE(Cleared(4));
  Tap("goBookBtn");
  driver->WaitUntil([] { return bool(Scenes::Find<StoryLibrary>()) && !Scenes::Find<StoryDungeonMenu>(); },
                    "the library");
  ExpectNoNotYet("the training book");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
