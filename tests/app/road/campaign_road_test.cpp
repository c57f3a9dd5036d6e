#include "app/hub/exit_option_popup.h"
#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "base/not_yet.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "battle/view/results/skip_result.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "dev/bots.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_result.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "testing.h"

namespace {

// A newcomer plays the campaign by touch alone, against a real server process, from the first start to a restart.
class CampaignRoad : public ModeRoad {
 protected:
  void Shot(const std::string& name) override { LiveGameTest::Shot("road-" + name); }

  // Plays the battle on the screen to its end, each move of the bot dragged as a player would.
  void PlayBattle(Bot bot) {
    driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
    const Handle<GameView> view = Battle();
    const Ref<GameMaster> engine = view->master;
    WaitForTheCover();
    PlayBattleLessons();
    if (!fast) {
      Tap("speed");  // the faster play, which the next battles keep
      fast = true;
    }
    for (int move = 0; move < 200 && !engine->battleStatus->IsOver; ++move) {
      driver->WaitUntil(
          [&] {
            return engine->battleStatus->IsOver || driver->IsVisible("retryBtn") ||
                   (!view->waitingForProcess && view->singlePlayMsgQueue.Empty() && driver->IsVisible("field0"));
          },
          "the battle to wait for the player");
      if (engine->battleStatus->IsOver || driver->IsVisible("retryBtn")) break;
      const Ref<UserAction> act = bot(*engine->battleStatus);
      ASSERT_TRUE(act);
      DragMove(*engine, *act);
      if (act->Action == "Attack" && !battleSeen) {
        driver->Wait(0.9f);  // the cards have struck, and the numbers are up
        Shot("battle");
        battleSeen = true;
      }
      ExpectNoNotYet("the battle");
    }
    ASSERT_TRUE(engine->battleStatus->IsOver || driver->IsVisible("retryBtn"));
  }

  // Claims the win as it was dealt, then reads through the pop-ups that follow until the result offers its ways on.
  void ClaimAndReadOn() {
    driver->WaitUntil([] { return bool(Scenes::Find<OutpostResult>()); }, "the result");
    driver->WaitFor("btnJustClaim");
    if (!pickSeen) {
      driver->Wait(1);  // the multiplier rolls to its value
      Shot("result-pick");
    }
    pickSeen = true;
    ClaimThePick();
    ReadOn([&] { return driver->IsVisible("btnRetry") || driver->IsVisible("btnChapterClear"); });
  }
  // Closes the pop-ups that come one after another until `done`.
  void ReadOn(const std::function<bool()>& done) {
    driver->WaitUntil(
        [&] {
          if (driver->IsVisible("CardGetView/cardButton") && !driver->IsVisible("GetSingleCardPopup/close")) {
            driver->Tap("CardGetView/cardButton");  // turns the new card over; a second tap would open its details
            ++cardsRevealed;
            driver->WaitFor("GetSingleCardPopup/close");
            if (cardsRevealed == 1) Shot("card-reveal");
          }
          for (const char* button : {"RewardPopup/button", "UserLevelUpPopup/close", "GetSingleCardPopup/close"}) {
            if (driver->IsVisible(button)) {
              if (std::string(button) == "UserLevelUpPopup/close") ++levelUps;
              driver->TapWhenFree(button);
              return false;
            }
          }
          return done();
        },
        "the way on");
    ExpectNoNotYet("the result");
  }
  // The hub's buttons under the chapter's header, as the settings and the quests, are hidden by it whole: none of
  // them, nor a badge on them, peeks past its edge, and a press on the header reaches none of them.
  void ExpectTheChapterHeaderCoversWhatItLiesOver() {
    const List<SeenWidget> seen = game->GetFrontEnd().VisibleWidgets();
    const SeenWidget header =
        seen.Find([](const SeenWidget& widget) { return widget.node && widget.node->Name() == "chapterReady"; });
    ASSERT_TRUE(header.node);
    const Rect cover = header.place.Grown(1, 1);
    const Vec2 size = game->GetFrontEnd().Size();
    const Rect screen{0, 0, size.x, size.y};
    for (const SeenWidget& widget : seen.Items()) {
      const bool drawn = widget.node->Get<Sprite>() || widget.node->Get<Label>();
      const Rect place = widget.place.Intersection(screen);
      if (!drawn || !widget.node->IsInside(MainMenu::Instance->ui) || !place.Overlaps(header.place)) continue;
      EXPECT_TRUE(cover.Contains({place.Left(), place.Bottom()}) && cover.Contains({place.Right(), place.Top()}))
          << widget.node->Path() << " peeks past the chapter's header";
      const Handle<Node> hit = game->GetFrontEnd().HitTest(place.Center());
      EXPECT_TRUE(hit && !hit->IsInside(MainMenu::Instance->ui))
          << "a press on the header reaches " << (hit ? hit->Path() : std::string("nothing"));
    }
  }
  // Starts the battle of the entry screen that is open, playing alone.
  void StartAlone() {
    driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()); }, "the entry screen");
    Tap("helper#1");
    Tap("start");
  }

  bool fast = false;
  bool battleSeen = false;
  bool pickSeen = false;
  int levelUps = 0;
  int cardsRevealed = 0;

  void OpensTheFirstChapterFromTheMap();
  void ClearsTheFirstChapter();
  void TakesTheRoadToTheSecondChapter();
  void LosesAndRetriesFromTheDefeatBox();
  void ThinksBetterOfQuittingAndWins();
  void SkipsADungeonHeldWithThreeStars();
  void FindsItAllAfterARestart();

  Ref<MasterOutpost> chapter;  // the first chapter, cleared
  int lost = -1;               // the second chapter's dungeon lost, then won on the retry
};

void CampaignRoad::OpensTheFirstChapterFromTheMap() {
  FirstStart();
  Shot("hub");
  Tap("homeBtn");
  driver->Wait(10);
  Tap("mapBtn");
  driver->Wait(2);
  Tap("OutpostList");
  Tap("chapter#1");
  driver->WaitFor("OutpostDungeonToken0/btn");
  driver->Wait(1);  // the road has slid in under the chapter's header
  Shot("chapter");
  ExpectTheChapterHeaderCoversWhatItLiesOver();
  Tap("OutpostDungeonToken0/btn");
}

void CampaignRoad::ClearsTheFirstChapter() {
  chapter = MasterTable::Instance().MasterOutpost[0];
  const int playerLevel = Player()->Level;
  // The starting cards; the chapter's new card comes with its clear.
  const List<int> starters = Player()->allCards.Select([](const Ref<CardInfo>& card) { return card->ID; });
  const auto cardLevels = [&] { return starters.Sum([](int id) { return Player()->GetCardInfo(id)->level(); }); };
  const int cardLevelsBefore = cardLevels();
  for (int index = 0; index < chapter->Dungeons.Count(); ++index) {
    const int dungeon = chapter->Dungeons[index];
    SCOPED_TRACE(Format("dungeon {0}", dungeon));
    if (index == 0) Shot("entry");
    if (index == 1) {
      // The second dungeon's entry shows, the first time, what a helper is: only the helpers and the start are touched.
      driver->WaitUntil([] { return LessonShows("FirstOutpostReady1"); }, "the helper's lesson");
      driver->Wait(2);
      Shot("entry-helper-lesson");
      try {
        driver->Tap("battleSettingSelector");
        ADD_FAILURE() << "the rest of the screen waits";
      } catch (const DriveError& error) {
        EXPECT_TRUE(Text::Contains(error.what(), "covered")) << error.what();
      }
    }
    const int gold = Player()->Gold;
    StartAlone();
    if (index == 1) EXPECT_EQ(Preferences::GetInt("TutorialDone_FirstOutpostReady1"), 1);
    PlayBattle(BestCombinationBot);
    ClaimAndReadOn();
    if (index == 0) Shot("result");
    EXPECT_GE(Player()->GetModStarRecord("Outpost", dungeon), 1);
    driver->Expect("winLose", "VICTORY");
    EXPECT_GT(Player()->Gold, gold) << "the dungeon's gold";
    if (index + 1 < chapter->Dungeons.Count()) Tap("btnNext");
  }
  EXPECT_GT(Player()->Level, playerLevel);
  EXPECT_GT(cardLevels(), cardLevelsBefore) << "the cards that the picks trained";
  EXPECT_GT(levelUps, 0) << "the level-up was shown";
  Tap("btnChapterClear");
  EXPECT_EQ(cardsRevealed, 1) << "the chapter's card";
}

// The road to the second chapter: the chapter's clear on the map, and the list with the next chapter chosen.
void CampaignRoad::TakesTheRoadToTheSecondChapter() {
  driver->WaitFor("UnlockWorldMapToken/victory");
  driver->Expect("UnlockWorldMapToken/victory", "Millbrook");
  Shot("chapter-clear");
  driver->WaitUntil([&] { return !driver->IsVisible("UnlockWorldMapToken/victory"); }, "the chapter's clear to end");
  driver->WaitFor("chapter#2");
  driver->Wait(1);  // the map settles on the list
  Shot("road-to-chapter-2");
  EXPECT_FALSE(driver->IsVisible("lastOutpost")) << "the map's shortcuts make way while the chapters are listed";
  EXPECT_EQ(Player()->GetLastOutpostID(0, false), 1);
  // The list's levels leave the hub's settings free to press.
  Tap("settings");
  driver->Wait(1);
  driver->Back();
  driver->Wait(1);
  Tap("chapter#2");
  Tap("OutpostDungeonToken0/btn");
}

// A defeat: the player throws cards away until the monsters have struck them down, and retries from the defeat box.
void CampaignRoad::LosesAndRetriesFromTheDefeatBox() {
  lost = MasterTable::Instance().MasterOutpost[1]->Dungeons[0];
  const int stamina = Player()->CurStamina();
  StartAlone();
  PlayBattle(DiscardBot);
  const Ref<GameMaster> defeated = Battle()->master;
  ASSERT_FALSE(defeated->IsUserAlive());
  EXPECT_FALSE(defeated->battleStatus->IsOver) << "the defeat box waits for the player";
  EXPECT_LE(defeated->User()->currentHP, 0);
  EXPECT_TRUE(Battle()->userInfo->hpText->GetText().starts_with("0 / ")) << Battle()->userInfo->hpText->GetText();
  driver->WaitFor("retryBtn");
  driver->Wait(1);  // the box grows to its size
  Shot("defeat");
  const std::string lostSeed = defeated->battleStatus->BattleSeedID;
  EXPECT_TRUE(GameManager::Instance()->GetBattleLoadable(lostSeed)) << "the battle was saved as it went";
  EXPECT_EQ(Player()->LastBattleSeed, lostSeed) << "the server holds the battle open";
  const int paid = Player()->CurStamina();
  EXPECT_LT(paid, stamina) << "the start was paid";
  Tap("retryBtn");
  driver->WaitUntil(
      [] { return !Battle() && Scenes::Find<OutpostReady>() && Scenes::Find<OutpostReady>()->IsActive(); },
      "the entry screen again");
  WaitForTheCover();
  Shot("retry");
  EXPECT_FALSE(Scenes::Find<OutpostResult>()) << "the box told the server, not a result screen";
  EXPECT_FALSE(GameManager::Instance()->GetBattleLoadable(lostSeed)) << "the defeat deleted the saved battle";
  EXPECT_EQ(Player()->LastBattleSeed, "") << "the server took the defeat and closed the battle";
  EXPECT_LT(Player()->GetModStarRecord("Outpost", lost), 1) << "a defeat gives no star";
  StartAlone();
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  EXPECT_NE(Battle()->master->battleStatus->BattleSeedID, lostSeed) << "the server was told: the retry is a new battle";
  EXPECT_LT(Player()->CurStamina(), paid) << "and it is paid again";
}

// The player pauses, asks to quit and thinks better of it: a no goes back to the pause menu, which the player closes
// to play on.
void CampaignRoad::ThinksBetterOfQuittingAndWins() {
  WaitForTheCover();
  Tap("quitBtn");
  driver->WaitFor("ExitOptionPopup/quit");
  Shot("pause-menu");
  Tap("ExitOptionPopup/quit");
  driver->WaitFor("YesNoPopupBox/no");
  Tap("YesNoPopupBox/no");
  driver->WaitUntil([&] { return !driver->IsVisible("YesNoPopupBox/no"); }, "the question to close");
  EXPECT_TRUE(driver->IsVisible("ExitOptionPopup/quit")) << "the menu stays until it is closed";
  Tap("ExitOptionPopup/close");
  driver->WaitUntil([] { return !Scenes::Find<ExitOptionPopup>(); }, "the pause menu to close");
  ASSERT_TRUE(Battle() && Battle()->master);
  EXPECT_FALSE(Battle()->master->battleStatus->IsOver) << "a no does not end the battle";
  PlayBattle(BestCombinationBot);
  ClaimAndReadOn();
  EXPECT_GE(Player()->GetModStarRecord("Outpost", lost), 1) << "the retry is won";
  Tap("btnMenu");
  driver->WaitFor("OutpostList");
  driver->Wait(2);  // the map settles
  Shot("map-after-result");
}

// A dungeon held with three stars is skipped.
void CampaignRoad::SkipsADungeonHeldWithThreeStars() {
  const int skipped = chapter->Dungeons[0];
  ASSERT_EQ(Player()->GetModStarRecord("Outpost", skipped), 3);
  const int clears = Player()->GetModClearRecord("Outpost", skipped);
  Tap("OutpostList");
  Tap("chapter#1");  // chooses the chapter; the second tap opens it
  driver->Wait(1);
  Tap("chapter#1");
  Tap("OutpostDungeonToken0/btn");
  driver->WaitUntil([] { return Scenes::Find<OutpostReady>() && Scenes::Find<OutpostReady>()->IsActive(); },
                    "the entry screen of the first dungeon");
  const int gold = Player()->Gold;
  Tap("skip");
  Shot("skip-panel");
  Tap("skip");
  driver->WaitFor("YesNoPopupBox/yes");
  Shot("skip-question");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return bool(Scenes::Find<SkipResult>()); }, "the skip's result");
  driver->WaitFor("btnJustClaim");
  driver->Wait(1);  // the multiplier rolls to its value
  Shot("skip-pick");
  Tap("pick#1");  // a hero is marked for a change, and let go again
  Tap("pick#1");
  Tap("btnJustClaim");
  ReadOn([] { return Scenes::Find<SkipResult>()->CanClose(); });
  driver->Wait(1);  // the heroes of the experience row have turned over
  Shot("skip-result");
  EXPECT_GT(Player()->Gold, gold) << "the skip pays";
  EXPECT_EQ(Player()->GetModClearRecord("Outpost", skipped), clears) << "a skip plays no battle";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<SkipResult>(); }, "the skip's result to close");
  ExpectNoNotYet("the skip");
}

// All of it is still there after a restart.
void CampaignRoad::FindsItAllAfterARestart() {
  const int goldBefore = Player()->Gold;
  const int level = Player()->Level;
  List<int> stars;
  for (const int id : chapter->Dungeons) stars.Add(Player()->GetModStarRecord("Outpost", id));
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->Gold, goldBefore);
  EXPECT_EQ(Player()->Level, level);
  for (int index = 0; index < chapter->Dungeons.Count(); ++index) {
    EXPECT_EQ(Player()->GetModStarRecord("Outpost", chapter->Dungeons[index]), stars[index]);
  }
  EXPECT_GE(Player()->GetModStarRecord("Outpost", lost), 1);
  Tap("mapBtn");
  Tap("OutpostList");
  driver->WaitFor("chapter#2");
  driver->Wait(3);  // the map's own bar slides in, and the map settles on the chapter
  Shot("after-restart");
  ExpectNoNotYet("the road");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

TEST_F(CampaignRoad, ANewcomerClearsTheFirstChapterLosesRetriesSkipsAndFindsItAllAfterARestart) {
  OpensTheFirstChapterFromTheMap();
  ClearsTheFirstChapter();
  TakesTheRoadToTheSecondChapter();
  ASSERT_NO_FATAL_FAILURE(LosesAndRetriesFromTheDefeatBox());
  ASSERT_NO_FATAL_FAILURE(ThinksBetterOfQuittingAndWins());
  ASSERT_NO_FATAL_FAILURE(SkipsADungeonHeldWithThreeStars());
  FindsItAllAfterARestart();
}

// The game is killed after a win and before its claim: the next start offers the battle again, and the win pays.
TEST_F(CampaignRoad, AWinCutOffBeforeItsClaimIsOfferedAgainAndPays) {
  FirstStart();
  Tap("mapBtn");
  Tap("OutpostList");
  Tap("chapter#1");
  Tap("OutpostDungeonToken0/btn");
  StartAlone();
  PlayBattle(BestCombinationBot);
  const Ref<GameMaster> won = Battle()->master;
  ASSERT_TRUE(won->battleStatus->Clear);
  const std::string seed = won->battleStatus->BattleSeedID;
  const int dungeon = won->battleStatus->GetIntModID();
  const int gold = Player()->Gold;
  const int stamina = Player()->CurStamina();
  Quit();

  Launch();
  driver->WaitFor("resumeBattle/yes");
  EXPECT_EQ(Player()->LastBattleSeed, seed) << "the server still holds the battle";
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle again");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, seed);
  ClaimAndReadOn();
  EXPECT_GT(Player()->Gold, gold) << "the win pays";
  EXPECT_GE(Player()->GetModStarRecord("Outpost", dungeon), 1);
  EXPECT_EQ(Player()->CurStamina(), stamina) << "the battle was paid for once";
  EXPECT_EQ(Player()->LastBattleSeed, "");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace
