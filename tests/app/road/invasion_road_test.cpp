#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/results/reward_list_tab_popup.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "data/player/mode_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/invasion/invasion_boss.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/invasion/invasion_normal.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "platform/render/draw_queue.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/widgets/results/rank_reward_list_item.h"

namespace {

template <class Screen>
bool IsUp() {
  const Handle<Screen> screen = Scenes::Find<Screen>();
  return screen && screen->IsActive() && !Scenes::Find<GameView>();
}

// The house's players fight the running invasion's boss as the server starts, so that the player is ranked among them
// and may borrow their cards; the road waits for them, or the lenders and the ranking would be those of the moment.
// The server's clock stands on a Wednesday, in the middle of a week's invasion: its camps close on Sunday evening,
// and from then to the next week's start the menu shows only the ranking.
class InvasionRoad : public ModeRoad {
 protected:
  InvasionRoad() {
    bots = 4;
    serverClock = "2027-01-06T12:00:00Z";
    StartServer();
    stopWhen = [this] { return driver->IsVisible("retryBtn"); };
  }

  void OpenInvasion() {
    Tap("mapBtn");
    driver->Wait(2);
    Tap("Invasion");
    driver->WaitUntil(IsUp<InvasionMenu>, "the invasion");
    driver->Wait(1);
  }

  void StartNormal() {
    driver->WaitUntil(IsUp<InvasionNormalBattleReady>, "a normal battle's entry screen");
    WaitForTheCover();
    driver->Wait(0.5f);
    Tap("helper#1");
    Tap("dungeonStart");
  }

  void WinNormal() {
    StartNormal();
    PlayBattle(BestCombinationBot);
    ASSERT_TRUE(Battle()->master->battleStatus->Clear) << "a newcomer wins the invaders' camp";
    driver->WaitUntil([] { return bool(Scenes::Find<InvasionNormalBattleResult>()); }, "the result");
    driver->WaitFor("btnJustClaim");
    Tap("btnJustClaim");
    ReadOn([&] { return driver->IsVisible("btnNext"); });
  }
};

TEST_F(InvasionRoad, CampsAreWonAndLostTheBossIsFoughtWithABorrowedHeroAndTheRankingKeepsItAfterARestart) {
  FirstStart();
  WaitForTheBotsDay();
  SeedPlayer([](Dict& profile) { profile.Set("Stamina", 200); });
  Launch();
  WaitForHub();
  OpenInvasion();
  ReadTheGuide("Invasion");
  Shot("invasion-menu");
  // The map and its entries have no bar of their own: the hub's back button stands over each, clear of it.
  ExpectTheHubsBackButtonAlone(Scenes::Find<InvasionMenu>()->GetNode(), "the invasion's map");
  ASSERT_EQ(Player()->CurInvasionInfo->NormalDungeonIDs.Count(), 4) << "the server dealt the camps";

  // The first camp is won, and pays the day's first win; the next one opens from the result.
  Tap("normalTokens#1");
  driver->WaitUntil(IsUp<InvasionNormalBattleReady>, "the first camp");
  driver->Wait(0.5f);
  Shot("invasion-ready");
  ExpectTheHubsBackButtonAlone(Scenes::Find<InvasionNormalBattleReady>()->GetNode(), "a camp's entry");
  const int friendPoints = Player()->FriendPoint;
  WinNormal();
  Shot("invasion-result");
  EXPECT_GE(Player()->FriendPoint - friendPoints, 10) << "the day's first win";
  EXPECT_EQ(Player()->CurInvasionInfo->NormalBattleRewardHistory, List<int>{0});
  Tap("btnNext");

  // The second is lost by doing nothing and retried from the defeat box, then won; and so is the third.
  StartNormal();
  PlayBattle(DiscardBot);
  driver->WaitFor("retryBtn");
  Tap("retryBtn");
  WinNormal();
  Tap("btnNext");
  WinNormal();
  EXPECT_EQ(Player()->CurInvasionInfo->NormalBattleClearHistory.Count(), 3);
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<InvasionMenu>(Search::WithInactive); }, "the map");

  // The boss has opened. A leader's hero is borrowed, and the battle's score stands on the ranking.
  OpenInvasion();
  Tap("boss");
  driver->WaitUntil(IsUp<InvasionBossBattleReady>, "the boss");
  driver->Wait(1);
  Shot("invasion-boss");
  ExpectTheHubsBackButtonAlone(Scenes::Find<InvasionBossBattleReady>()->GetNode(), "the boss's page");
  Tap("enter");
  driver->WaitUntil(IsUp<InvasionSelectCard>, "the card selection");
  driver->WaitFor("lender");
  driver->Wait(0.5f);
  Tap("lender#1");
  driver->WaitUntil([] { return Scenes::Find<InvasionSelectCard>()->selectedFriends.Count() == 1; }, "a hero borrowed");
  Shot("invasion-select");
  ExpectTheHubsBackButtonAlone(Scenes::Find<InvasionSelectCard>()->GetNode(), "the card selection");
  Tap("start");
  // The boss outlasts every player: the fight ends when the player falls, which with the bot's best play takes from 80
  // to over 240 moves as the cards come. A while of it scores; then the player stands idle until the boss wins.
  PlayBattle(BestCombinationBot, 40);
  PlayBattle(DiscardBot);
  ASSERT_TRUE(Battle()->master->battleStatus->IsOver) << PlayedBattle();
  driver->WaitUntil([] { return bool(Scenes::Find<InvasionBossBattleResult>()); }, "the boss's result");
  ReadOn([&] { return driver->IsVisible("btnMenu"); });  // today's boss reward, when the score reached it
  driver->Wait(0.5f);
  Shot("invasion-boss-result");
  const int64_t score = Battle()->master->battleStatus->Score;
  EXPECT_GT(score, 0);
  const Ref<UserEventRankInfo> ranking = InvasionMenu::InvasionRankInfos();
  EXPECT_EQ(ranking->myRecord->Score, score);
  EXPECT_GE(ranking->TopInfos.Count(), 2) << "the player stands among the house's players";
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<InvasionMenu>(Search::WithInactive); }, "the map");

  // After a restart the menu shows the record, and the ranking holds the player.
  Quit();
  Launch();
  WaitForHub();
  OpenInvasion();
  EXPECT_FALSE(GuideIsOpen()) << "the server remembers the first visit";
  driver->WaitUntil([&] { return Scenes::Find<InvasionMenu>()->firstFetch; }, "the ranking");
  EXPECT_EQ(Scenes::Find<InvasionMenu>()->LBMyScore->GetText(), std::to_string(score));
  Tap("ranking");
  driver->WaitUntil([] { return bool(Scenes::Find<UserEventRankMenu>()); }, "the ranking");
  driver->Wait(1);
  Shot("invasion-ranking");
  EXPECT_TRUE(InvasionMenu::InvasionRankInfos()->TopInfos.Any(
      [&](const Ref<UserEventRankRecord>& row) { return row->OwnerID == Player()->objectId; }));
  // The ranking and then the map close by the hub's back button.
  CloseByTheHubsBackButton("UserEventRankMenu");
  CloseByTheHubsBackButton("InvasionMenu");
  ExpectNoNotYet("the invasion");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// Sunday evening, after the ranks of the week's invasion were counted: its battles are over, the invasion itself ends
// on Monday evening. A player's first visit then opens the rules' guide and, over it, the boss's page.
class InvasionOverRoad : public ModeRoad {
 protected:
  InvasionOverRoad() {
    serverClock = "2027-01-10T21:48:00Z";
    StartServer();
  }

  // Where in the drawing order that drawable stands now; -1 when it is not drawn.
  static int DrawnAt(const Drawable* drawable) {
    DrawQueue queue;
    queue.Collect();
    const auto items = queue.Items();
    const auto at = std::ranges::find_if(items, [&](const auto& item) { return item.drawable == drawable; });
    return at == items.end() ? -1 : static_cast<int>(at - items.begin());
  }
};

TEST_F(InvasionOverRoad, TheBossPageOverTheGuideShowsTheBossAndItsPrizesWhichTheBackButtonPutsAway) {
  FirstStart();
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("Invasion");
  driver->WaitUntil(IsUp<InvasionBossBattleReady>, "the boss, at once");
  driver->Wait(1);
  Shot("invasion-over-boss");
  const Handle<InvasionBossBattleReady> page = Scenes::Find<InvasionBossBattleReady>();
  EXPECT_TRUE(page->endBtn->IsActiveInScene());
  EXPECT_FALSE(page->enterBtn->IsActiveInScene());
  EXPECT_TRUE(page->timer->GetText().starts_with("Invasion ends in 22:1")) << page->timer->GetText();
  // The boss is drawn whole, each part in front of the page's picture, and not only the ring around it.
  const int ground = DrawnAt(page->dungeonBG.Get());
  ASSERT_GE(ground, 0);
  const Handle<SpriteAnimation> boss = page->bossViewer->animViewer;
  ASSERT_TRUE(boss);
  for (const Handle<SpriteRenderer>& part : boss->parts) {
    if (part->IsActiveInScene() && part->sprite) EXPECT_GT(DrawnAt(part.Get()), ground) << part->GetNode()->Path();
  }

  // Both tables list their prizes, drawn over the table's own backdrop.
  Tap("rewards");
  driver->WaitUntil([] { return bool(Scenes::Find<RewardListTabPopup>()); }, "the prizes");
  driver->Wait(1);
  Shot("invasion-over-prizes");
  const Handle<RewardListTabPopup> prizes = Scenes::Find<RewardListTabPopup>();
  const int backdrop = DrawnAt(prizes->innerBG.Get());
  ASSERT_GE(backdrop, 0);
  const auto expectRowsDrawn = [&](const Handle<RewardListPage>& table) {
    const List<Handle<RankRewardListItem>> rows = table->GetAllInChildren<RankRewardListItem>();
    ASSERT_FALSE(rows.Empty()) << table->condition->GetText();
    EXPECT_GT(DrawnAt(rows[0]->rankDesc.Get()), backdrop) << rows[0]->rankDesc->GetText();
  };
  ASSERT_EQ(prizes->createdPages.Count(), 2);
  expectRowsDrawn(prizes->createdPages[1]);  // the ranks first
  Tap("\"Score\"");
  driver->Wait(0.5f);
  expectRowsDrawn(prizes->createdPages[0]);
  // A tap beside the table leaves it; the hub's back button, over its dim, puts it away.
  const Vec2 beside{game->GetFrontEnd().Size().x * 0.5f, game->GetFrontEnd().Size().y * 0.04f};
  game->GetFrontEnd().InjectPointer(beside, true);
  driver->Wait(0.05f);
  game->GetFrontEnd().InjectPointer(beside, false);
  driver->Wait(0.5f);
  ASSERT_TRUE(Scenes::Find<RewardListTabPopup>());
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<RewardListTabPopup>(); }, "the prizes put away");
  EXPECT_TRUE(IsUp<InvasionBossBattleReady>());
  ExpectNoNotYet("the invasion's end");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
