#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/meta/quests/abyss_crack_quest_toast.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "features/modes/abysscrack/abyss_crack_ready.h"
#include "features/modes/abysscrack/abyss_crack_result.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/characters/sprite_animation.h"

namespace {

bool MenuIsUp() {
  const Handle<AbyssCrackMenu> menu = Scenes::Find<AbyssCrackMenu>();
  return menu && menu->IsActive() && !Scenes::Find<GameView>();
}

template <class Screen>
bool ReadyIsUp() {
  const Handle<Screen> ready = Scenes::Find<Screen>();
  return ready && ready->IsActive() && !Scenes::Find<GameView>();
}

// The running season's record with `cleared` floors behind the player and entries to spare.
Dict SeasonRecord(const MasterAbyssCrack& season, int cleared) {
  List<Value> history;
  for (int floor = 0; floor < cleared; ++floor) history.Add(9);
  return {{"MasterID", season.ID},
          {"DungeonEndDate", season.DungeonEndDate.ToServerTime()},
          {"EndDate", season.EndDate.ToServerTime()},
          {"EnterTicket", 12},
          {"ClearHistory", history},
          {"IsOpen", true},
          {"RemainBossLV", -1}};
}

// Twelve bots have gone down the first floor of the running season when the server starts. The server's clock stands
// on the Wednesday of a season's first week: a season's floors close on its second Friday, and until the next season
// begins on the Monday only its ranking is left.
class AbyssCrackRoad : public ModeRoad {
 protected:
  AbyssCrackRoad() {
    bots = 12;
    serverClock = "2027-01-13T12:00:00Z";
    StartServer();
  }

  void OpenTheCrack() {
    Tap("mapBtn");
    driver->Wait(2);
    Tap("AbyssCrack");
    driver->WaitUntil(MenuIsUp, "the abyss crack");
    driver->Wait(0.5f);
  }

  // Plays the battle to its end as `bot` would, and answers the box a fallen player gets.
  void FightToTheEnd(Bot bot) {
    stopWhen = [] { return Battle() && Battle()->master && !Battle()->master->IsUserAlive(); };
    PlayBattle(bot);
    stopWhen = {};
    driver->WaitUntil(
        [&] {
          if (driver->IsVisible("stopBtn")) driver->Tap("stopBtn");
          if (driver->IsVisible("YesNoPopupBox/yes")) driver->Tap("YesNoPopupBox/yes");
          return !Scenes::Find<GameView>() || Scenes::Find<AbyssCrackResult>();
        },
        "the battle's end");
  }
};

TEST_F(AbyssCrackRoad, AFloorIsWonAndPaidALossPaysNothingTheWardensDamageRanksAndTheRecordsOutlastARestart) {
  // The bots' floors, summons and chat all come before the road plays, and before the first start, whose map asks
  // for the standings that the game then keeps for five minutes.
  WaitForTheBotsDay();
  FirstStart();
  const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason();
  ASSERT_TRUE(season) << "a season runs";
  SeedPlayer([&](Dict& profile) {
    profile.Set("CurAbyssCrack", SeasonRecord(*season, 1));
    // One floor short of the task of three floors.
    profile.Set("CurAbyssCrackQuests", List<Value>{Dict{{"MasterAbyssCrackQuestID", 0}, {"Count", 2}}});
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Shot("abyss-map");
  Tap("AbyssCrack");
  driver->WaitUntil(MenuIsUp, "the abyss crack");
  ReadTheGuide("AbyssCrack");
  Shot("abyss-menu");
  const Ref<AbyssCrackInfo> progress = Player()->CurAbyssCrack;
  ASSERT_TRUE(progress);
  ExpectTheBarsPurseOver(Scenes::Find<AbyssCrackMenu>()->GetNode(),
                         {{"abyssToken", progress->Token}, {"abyssEnterTicket", progress->GetRemainAbyssEnterCnt()}},
                         "the abyss crack");
  // The season's figures stand in its banner, the one farthest back drawn first.
  const List<Handle<SpriteAnimation>> figures = Scenes::Find<AbyssCrackMenu>()->createdChars;
  ASSERT_EQ(figures.Count(), season->CharInfos.Count());
  for (int i = 1; i < figures.Count(); ++i) EXPECT_GT(figures[i]->minSortOrder, figures[i - 1]->minSortOrder + 99);
  // The floors centre on the next to clear, which glows; the glow follows the floor the player drags to the middle,
  // and a locked floor there shows none.
  const Handle<AbyssCrackDungeonListMenu> floors = Scenes::Find<AbyssCrackMenu>()->dungeonListMenu;
  const auto glowing = [&] {
    return floors->dungeonList->GetAllItems<UIListItem_AbyssCrackDungeon>()
        .Where([](const auto& row) { return row->onCenterEff->IsActive(); })
        .Select([](const auto& row) { return row->GetIndex(); });
  };
  ASSERT_TRUE(floors->centerItem);
  EXPECT_EQ(floors->centerItem->GetIndex(), 1);
  EXPECT_EQ(glowing(), List<int>{1});
  driver->Drag("floor#4", "floor#2");
  driver->Wait(1);
  EXPECT_EQ(floors->centerItem->GetIndex(), 3);
  EXPECT_TRUE(glowing().Empty());
  driver->Drag("floor#2", "floor#4");
  driver->Wait(1);
  EXPECT_EQ(glowing(), List<int>{1});
  // The season's heroes open in front of the menu, and the hub's back button takes them away.
  Tap("targetCards");
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the season's heroes");
  driver->Wait(0.5f);
  Shot("abyss-target-cards");
  for (const Handle<SpriteAnimation>& figure : figures) {
    EXPECT_GT(Scenes::Find<CardMenu>()->minSortOrder, figure->maxSortOrder) << "the heroes stand over the figures";
  }
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the menu again");

  // The first floor again: a win pays its tokens.
  Tap("enter0");
  driver->WaitUntil(ReadyIsUp<AbyssCrackDungeonReady>, "the floor's ready screen");
  driver->Wait(0.5f);
  Shot("abyss-floor-ready");
  const int entries = Player()->CurAbyssCrack->GetRemainAbyssEnterCnt();
  Tap("dungeonStart");
  FightToTheEnd(BestCombinationBot);
  driver->WaitFor("btnRetry");
  Shot("abyss-floor-result");
  EXPECT_EQ(Player()->CurAbyssCrack->Token, 10) << "the first floor pays 10 tokens";
  EXPECT_EQ(Player()->CurAbyssCrack->GetRemainAbyssEnterCnt(), entries - 1);
  const int64_t floorScore = Player()->LastAbyssCrackRecord->HighestScore;
  EXPECT_GT(floorScore, 0);
  EXPECT_TRUE(driver->IsVisible("btnNext")) << "the floor is not the season's last";

  // The next floor, lost: the result is not shown, nothing is paid, and the ready screen is back.
  Tap("btnNext");
  driver->WaitUntil(ReadyIsUp<AbyssCrackDungeonReady>, "the second floor's ready screen");
  Tap("dungeonStart");
  PlayBattle(DiscardBot, 4);
  Tap("quitBtn");  // the player gives the climb up
  Tap("ExitOptionPopup/quit");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil(ReadyIsUp<AbyssCrackDungeonReady>, "the ready screen after the loss");
  EXPECT_EQ(Player()->CurAbyssCrack->Token, 10);
  EXPECT_EQ(Player()->CurAbyssCrack->ClearHistory.Count(), 1) << "the second floor is not cleared";
  driver->Back();
  driver->WaitUntil(MenuIsUp, "the abyss crack again");
  // The task of three floors is done, and the hub's toasts tell it.
  const auto taskToast = [] { return Scenes::Find<AbyssCrackQuestToast>(Search::WithInactive); };
  driver->WaitUntil([&] { return taskToast() && taskToast()->progress->GetText() == "3 / 3"; }, "the task's toast");

  Tap("shopTab");
  driver->Wait(0.5f);
  Shot("abyss-shop");
  Tap("questTab");
  driver->Wait(0.5f);
  Shot("abyss-quests");
  // The finished task pays under its own text, its heading said once.
  Tap("claim");
  driver->WaitUntil([] { return bool(Scenes::Find<RewardPopUp>()); }, "the task's reward");
  driver->Wait(0.5f);
  Shot("abyss-quest-reward");
  const Ref<MasterAbyssCrackQuest> task = MasterTable::Instance().MasterAbyssCrackQuest.GetOr(0);
  EXPECT_EQ(Scenes::Find<RewardPopUp>()->title->GetText(),
            ClientUtil::GetLocalStr(task->DescPrefix) + task->GetDesc(task->Desc));
  ReadOn([] { return !Scenes::Find<RewardPopUp>(); });
  EXPECT_TRUE(Player()
                  ->CurAbyssCrackQuests.Find([](const auto& quest) { return quest->MasterAbyssCrackQuestID == 0; })
                  ->IsRewarded);

  // Eight more floors behind the player, and a restart: the records are the server's.
  Quit();
  SeedPlayer([&](Dict& profile) {
    Dict record = profile["CurAbyssCrack"].AsMap();
    List<Value> history = record["ClearHistory"].AsList();
    while (history.Count() < 9) history.Add(12);
    record.Set("ClearHistory", history);
    profile.Set("CurAbyssCrack", record);
  });
  Launch();
  WaitForHub();
  OpenTheCrack();
  EXPECT_FALSE(GuideIsOpen()) << "the server remembers the first visit";
  driver->Expect("scoreLabel", ToText(floorScore));

  // The warden: a fight cut off by a restart, resumed, and its damage on the standings.
  Tap("enter9");
  driver->WaitUntil(ReadyIsUp<AbyssCrackBossReady>, "the warden's ready screen");
  driver->Wait(0.5f);
  Shot("abyss-boss-ready");
  // The levels are a drop-down: one not yet opened only says why.
  Tap("levelSelector/header");
  driver->Wait(0.3f);
  Shot("abyss-boss-levels");
  Tap("levelSelector/levelOption#2");
  driver->WaitFor("\"Bring the warden down at the level before to open this one.\"");
  driver->Expect("levelSelector/selected", "Lv. 1");
  Tap("fight");
  PlayBattle(BestCombinationBot, 6);
  RestartAndResume();
  EXPECT_TRUE(Scenes::Find<AbyssCrackBossReady>(Search::WithInactive)) << "the fight stands over its ready screen";
  FightToTheEnd(BestCombinationBot);
  // A warden felled at the level for the first time pays that level's rewards in a pop-up over the result.
  ReadOn([&] { return driver->IsVisible("btnMenu"); });
  Shot("abyss-boss-result");
  const Ref<AbyssCrackRankRecord> record = Player()->LastAbyssCrackRecord;
  ASSERT_EQ(record->MaxDamages.Count(), 1) << "the fight's damage is the level's best blow";
  EXPECT_GT(record->MaxDamages.First()->MaxDamage, 0);
  Tap("btnMenu");
  driver->WaitUntil(MenuIsUp, "the abyss crack after the warden");
  Tap("rankTab");
  // The tab shows the player's own record at once and the standings once the server has answered.
  driver->WaitUntil([] { return AbyssCrackRanks::AbyssCrackTopInfos.Count() >= 2; }, "the bots on the standings");
  driver->Wait(0.3f);
  Shot("abyss-ranking");
  driver->Expect("myRank", std::to_string(record->HighestScore));
  // A record's deck opens from its row and leaves its closing to the hub's back button.
  Tap("detail");
  CloseByTheHubsBackButton("UserBattleSettingPopup");

  // A blow without a battle deals the best one again.
  Tap("floorsTab");
  driver->Wait(0.5f);
  Tap("enter9");
  driver->WaitUntil(ReadyIsUp<AbyssCrackBossReady>, "the warden again");
  // A warden felled opens the next level, where no blow stands yet: the strike is at the level fought.
  Tap("levelSelector/header");
  driver->Wait(0.3f);
  Tap("levelSelector/levelOption#1");
  driver->Wait(0.3f);
  driver->Expect("levelSelector/selected", "Lv. 1");
  const int before = Player()->CurAbyssCrack->GetRemainAbyssEnterCnt();
  Tap("strike");
  driver->WaitFor("judgeMenu/ok");
  Shot("abyss-strike");
  Tap("judgeMenu/ok");
  ReadOn([&] { return driver->IsVisible("fight"); });
  EXPECT_EQ(Player()->CurAbyssCrack->GetRemainAbyssEnterCnt(), before - 1);
  ExpectNoNotYet("the abyss crack");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
