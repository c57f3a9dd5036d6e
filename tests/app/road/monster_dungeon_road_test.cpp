#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/results/skip_result.h"
#include "battle/view/scene/game_view.h"
#include "data/player/user_info.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/modes/monsterdungeon/monster_dungeon_menu.h"
#include "features/modes/monsterdungeon/monster_dungeon_ready.h"
#include "features/modes/monsterdungeon/monster_dungeon_result.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

namespace {

bool ReadyIsUp() {
  const Handle<MonsterDungeonReady> ready = Scenes::Find<MonsterDungeonReady>();
  return ready && ready->IsActive() && !Scenes::Find<GameView>();
}

class MonsterDungeonRoad : public ModeRoad {
 protected:
  MonsterDungeonRoad() {
    stopWhen = [this] { return driver->IsVisible("retryBtn"); };
  }

  void StartAlone() {
    driver->WaitUntil(ReadyIsUp, "the battle's entry screen");
    WaitForTheCover();
    driver->Wait(0.5f);
    Tap("helper#1");
    Tap("dungeonStart");
  }

  void ClaimAndReadOn() {
    driver->WaitUntil([] { return bool(Scenes::Find<MonsterDungeonResult>()); }, "the result");
    driver->WaitFor("btnJustClaim");
    Tap("btnJustClaim");
    ReadOn([&] { return driver->IsVisible("btnRetry"); });
  }
};

TEST_F(MonsterDungeonRoad, ALairsBattlesAreWonInOrderLostRetriedAndResumedAfterARestart) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Stamina", 200); });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MonsterDungeon");
  driver->WaitFor("lairRow");
  driver->Wait(0.5f);
  Shot("lair-list");
  Tap("\"The Gnarlwood Hollow\"");  // dungeon 0's lair, wherever the windows of the day put it in the list
  driver->WaitFor("lairBattle");
  driver->Wait(1);
  Shot("lair-map");
  ExpectTheBarsPurseOver(
      Scenes::Find<MonsterDungeonMenu>()->GetNode(),
      {{"soulStone", Player()->SoulStone}, {"darkPiece", Player()->DarkPiece}, {"skipTicket", Player()->SkipTicket}},
      "the lair");
  const std::string drops = Scenes::Find<MonsterDungeonMenu>()->dropCardInfo->GetText();
  EXPECT_FALSE(drops.empty());
  EXPECT_EQ(drops.find('['), std::string::npos) << "the dropped heroes are named plainly, not in their tier's colour";

  // The myth hero whose pieces the lair drops opens on the myth heroes' screen, to be looked at.
  Tap("dropCards");
  driver->WaitUntil(
      [] { return Scenes::Find<MythCardMenu>() && !Scenes::Find<MythCardMenu>()->cardPopList->IsOpening(); },
      "the dropped hero");
  driver->Wait(0.5f);
  Shot("lair-drops");
  EXPECT_FALSE(Scenes::Find<MythCardMenu>()->enchantBtn->IsInteractable())
      << "a hero shown is not the player's to grow";
  CloseByTheHubsBackButton("MythCardMenu");
  driver->WaitFor("lairBattle");

  // The first battle is won; the pieces of the boss's card and the stars come with it, and the next one opens.
  Tap("lairBattle");
  driver->WaitUntil(ReadyIsUp, "the entry screen");
  driver->Wait(0.5f);
  Shot("lair-ready");
  // Under the top bar that shows the lair's purse, the hub's back button stands at the bar's left end.
  EXPECT_FALSE(Scenes::Find<MonsterDungeonReady>()->GetNode()->FindDeep("back")) << "a back button of its own";
  EXPECT_TRUE(driver->IsFree("backBtn"));
  const int gold = Player()->Gold;
  StartAlone();
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << "a newcomer wins the first battle";
  ClaimAndReadOn();
  Shot("lair-result");
  EXPECT_GT(Player()->Gold, gold);
  EXPECT_GE(Player()->GetModStarRecord("MonsterDungeon", 0), 1);
  Tap("btnNext");

  // The second is lost by doing nothing, and retried from the defeat box; a restart in the middle resumes it.
  StartAlone();
  PlayBattle(DiscardBot);
  driver->WaitFor("retryBtn");
  Shot("lair-defeat");
  Tap("retryBtn");
  StartAlone();
  PlayBattle(BestCombinationBot, 1);
  ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
  RestartAndResume();
  EXPECT_TRUE(Scenes::Find<MonsterDungeonReady>(Search::WithInactive)) << "the battle stands over its entry screen";
  PlayBattle(BestCombinationBot);
  if (Battle()->master->battleStatus->Clear) {
    ClaimAndReadOn();
    Tap("btnMenu");
  } else {
    driver->WaitFor("homeBtn");
    Tap("homeBtn");
  }
  driver->WaitUntil([] { return !Scenes::Find<MonsterDungeonMenu>(Search::WithInactive); }, "the map");
  ExpectNoNotYet("the monster dungeon");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

// The lair's first battle, held with three stars, is skipped: the stamina is paid, the pick is claimed and the gold
// comes, and the battle's record stays as it was.
TEST_F(MonsterDungeonRoad, ABattleHeldWithThreeStarsIsSkipped) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Stamina", 200);
    profile["ModStarRecord"].AsMap().Set("MonsterDungeon", List<int>{3});
    profile["ModClearRecord"].AsMap().Set("MonsterDungeon", List<int>{5});
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("MonsterDungeon");
  driver->WaitFor("lairRow");
  Tap("\"The Gnarlwood Hollow\"");  // dungeon 0's lair, wherever the windows of the day put it in the list
  TapOnceStill("lairBattle");
  driver->WaitUntil(ReadyIsUp, "the entry screen");
  driver->Wait(0.5f);
  const int gold = Player()->Gold;
  const int stamina = Player()->CurStamina();
  Tap("skip");
  Shot("lair-skip-panel");
  Tap("skip");
  driver->WaitFor("YesNoPopupBox/yes");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return bool(Scenes::Find<SkipResult>()); }, "the skip's result");
  TapOnceStill("btnJustClaim");
  ReadOn([] { return Scenes::Find<SkipResult>()->CanClose(); });
  driver->Wait(1);
  Shot("lair-skip-result");
  EXPECT_GT(Player()->Gold, gold) << "the skip pays";
  EXPECT_LT(Player()->CurStamina(), stamina) << "and is paid for";
  EXPECT_EQ(Player()->GetModClearRecord("MonsterDungeon", 0), 5) << "a skip plays no battle";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<SkipResult>(); }, "the skip's result to close");
  ExpectNoNotYet("the lair's skip");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
