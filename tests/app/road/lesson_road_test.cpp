#include "app/hub/home/card_on_table.h"
#include "app/hub/home/deck_editor.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/model/user_action.h"
#include "battle/view/help/combination_help.h"
#include "battle/view/scene/game_view.h"
#include "core/bit_set.h"
#include "core/local_text.h"
#include "core/services/game_settings.h"
#include "data/master/master_card.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/event_records.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/diary_menu.h"
#include "features/runes/rune_menu.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/video_player.h"
#include "server/store/database.h"
#include "ui/framework/screen.h"

namespace {

// A newcomer's lessons by touch, against a real server process, with the game killed in the middle of one.
class LessonRoad : public ModeRoad {
 protected:
  static bool Shows(const std::string& tag) { return LessonShows(tag); }
  // Past the title to the game, for a device that has logged in before or not.
  void EnterAgain() {
    driver->WaitUntil(
        [&] {
          return TutorialSystem::IsAnyShowing() || driver->IsVisible("start") || driver->IsVisible("allButton") ||
                 driver->IsVisible("nameInput");
        },
        "the title or the game");
    for (const char* asked : {"allButton", "start", "guest"}) {
      driver->Wait(0.5f);
      if (!TutorialSystem::IsAnyShowing() && driver->IsVisible(asked)) Tap(asked);
    }
  }
  // What the myth hero's order leaves once its reward is taken (a road below earns it by touch): the hero on the
  // deck's throne and the order finished, its lesson not shown yet.
  void SeedMythCardDue(int mythCardID) {
    constexpr int kMythQuest = 561;
    SeedPlayer([&](Dict& profile) {
      List<Value> marks = profile["EasterEggRewardHistory"].AsList();
      profile.Set("EasterEggRewardHistory",
                  marks.Where([](const Value& mark) { return mark.ToString() != "MythCardTutorial"; }));
      List<int> finished = Util::ConvertBitArray(profile["FinishedQuestHistory"].ToString());
      finished.Add(kMythQuest);
      profile.Set("FinishedQuestHistory", Util::MakeBitArray(finished));
      List<Value> decks = profile["BattleSetting"].AsList();
      Dict first = decks[0].AsMap();
      first.Set("MythCard", mythCardID);
      decks[0] = Value(first);
      profile.Set("BattleSetting", decks);
    });
  }
  // A touch on what the lesson does not ask for lands on its cover.
  // The first win's pick brings its lesson: the second hero alone takes a touch, and its change costs nothing.
  void PlayThePickLesson() {
    driver->WaitUntil([] { return Shows("ThreeCardPickerMulligan"); }, "the pick's lesson");
    const int friendPoints = Player()->FriendPoint;
    ReadLessonText();
    WaitForLesson("ThreeCardPicker_Card2");
    driver->Wait(0.5f);
    Shot("lesson-pick");
    ExpectCovered("ThreeCardPicker_Card1");
    Tap("ThreeCardPicker_Card2");
    WaitForLesson("btnTutorial");
    driver->Wait(0.5f);
    Shot("lesson-pick-free");
    ExpectCovered("btnSpend");  // the paid change is held
    Tap("btnTutorial");
    driver->WaitUntil([] { return !Shows("ThreeCardPickerMulligan"); }, "the pick lesson's end");
    ReadOn([&] { return driver->IsVisible("btnRetry") || driver->IsVisible("btnNext"); });
    EXPECT_EQ(Player()->FriendPoint, friendPoints) << "the lesson's change is free";
    EXPECT_EQ(Preferences::GetInt("TutorialDone_ThreeCardPickerMulligan"), 1);
  }
  void ExpectCovered(const std::string& target) {
    try {
      driver->Tap(target);
      ADD_FAILURE() << target << " took a touch beside the lesson";
    } catch (const DriveError& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr("TutorialSystem/root/blocker")) << target;
    }
  }
};

}  // namespace

// The first lesson keeps no place of its own: killed in the middle, it starts over from its first text at the next
// start, and once played to its end it never shows again.
TEST_F(LessonRoad, AKilledFirstLessonStartsOverAndAFinishedOneNeverShowsAgain) {
  Launch();
  Tap("allButton");
  Tap("start");
  Tap("guest");
  driver->WaitUntil([] { return Shows("Intro"); }, "the first lesson");
  driver->Wait(3);
  Tap("blocker");  // past its first text
  driver->Wait(2);
  EXPECT_NE(TutorialSystem::Instance->text->GetText(), ClientUtil::GetLocalStr("TUTORIAL_INTRO_WELCOME"));
  Quit();
  EXPECT_FALSE(Preferences::HasKey("TutorialDone_Intro"));

  Launch();
  EnterAgain();
  driver->WaitUntil([] { return Shows("Intro") && TutorialSystem::Instance->text->IsActiveInScene(); },
                    "the lesson again");
  EXPECT_EQ(TutorialSystem::Instance->text->GetText(), ClientUtil::GetLocalStr("TUTORIAL_INTRO_WELCOME"))
      << "from its first text";
  PlayIntroLesson();
  NameTheNewcomer();
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);

  Launch();
  WaitForHub();
  driver->Wait(3);
  EXPECT_FALSE(Shows("Intro"));
  EXPECT_FALSE(Shows("IntroEnd"));
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);
}

// On a device that has played the intro battle before, a newcomer may skip it: the battle's skip button ends the
// battle and the lesson at once, which counts as played, and the game goes on to the name.
TEST_F(LessonRoad, ADeviceThatPlayedTheIntroBattleOffersItsSkip) {
  Launch();  // the device's first start, which sets up its preferences
  driver->WaitFor("allButton");
  Quit();
  Preferences::Reload();
  Preferences::SetInt("CanIntroBattleSkip", 1);  // kept by the device through a change of player
  Preferences::Save();
  Launch();
  Tap("allButton");
  Tap("start");
  Tap("guest");
  driver->WaitUntil([] { return Shows("Intro"); }, "the first lesson");
  for (int text = 0; text < 2; ++text) {
    driver->Wait(3);
    Tap("blocker");
  }
  driver->WaitFor("introSkip");
  driver->WaitFor("attackArea");  // the intro battle behind it
  // The skip stands clear of the lesson's words, even of four lines at the intro's highest place.
  TutorialSystem& runner = *TutorialSystem::Instance;
  const std::string shown = runner.text->GetText();
  runner.text->SetText("One line of words\nand a second\nand a third\nand a fourth");
  driver->Wait(0.2f);
  const Handle<Node> root = runner.GetNode();
  EXPECT_FALSE(runner.introSkip->Get<Widget>()->BoundsIn(root).Overlaps(
      runner.text->GetNode()->GetInChildren<Plate>()->BoundsIn(root)));
  runner.text->SetText(shown);
  Shot("lesson-intro-skip");
  Tap("introSkip");
  driver->WaitUntil([] { return Shows("IntroEnd"); }, "the skip's end of the lesson");
  driver->WaitUntil(
      [&] {
        if (driver->IsVisible("nameInput")) return true;
        if (driver->IsVisible("blocker")) Tap("blocker");  // past its last words
        driver->Wait(1);
        return false;
      },
      "the name");
  EXPECT_FALSE(Battle()) << "the intro battle is over";
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);
  NameTheNewcomer();
  EXPECT_FALSE(Shows("Intro"));
}

// From the title a newcomer is led by each lesson in turn, and each takes only the touch it asks for: the intro battle;
// killed before the name, the way to the training grounds; the first summon, with the day's free hero; the first
// outpost battle's swap, combination, target and attack, which a battle resumed after a kill does not play again.
TEST_F(LessonRoad, ANewcomerIsLedThroughTheIntroTheFirstSummonAndTheFirstOutpostBattleEachLessonTakingOnlyItsTouch) {
  Launch();
  Tap("allButton");
  Tap("start");
  Tap("guest");
  PlayIntroLesson();
  driver->WaitFor("nameInput");
  Quit();
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Intro"), 1);

  // The intro stays played; the game points the way to the training grounds, and the map is all it lets through.
  Launch();
  EnterAgain();
  driver->WaitUntil([] { return Shows("GoFirstTrainingDungeon"); }, "the way to the training grounds");
  EXPECT_FALSE(Shows("Intro"));
  WaitForLesson("mapBtn");
  Shot("lesson-map");
  ExpectCovered("summon");
  Tap("mapBtn");
  driver->Wait(2);
  TouchWorldMapButton(*driver, "OutpostList");
  driver->WaitUntil([] { return !Shows("GoFirstTrainingDungeon"); }, "the lesson to take the map's touch");
  driver->WaitUntil(
      [&] {
        if (driver->IsVisible("nameInput")) return true;
        if (!TutorialSystem::IsAnyShowing() && MainMenu::Instance->GetPopupCount() > 0) driver->Back();
        driver->Wait(0.5f);
        return false;
      },
      "the name, once the screens the map opened are closed");
  NameTheNewcomer();

  // The first summon: only the summon circle takes a touch, then the hero summon, then its free draw.
  WaitForLesson("summon");
  Shot("lesson-summon");
  ExpectCovered("homeBtn");
  const int cards = Player()->allCards.Count();
  PlayFirstLessonsByTouch(*driver);
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("Tutorial_Gacha9"));
  EXPECT_TRUE(Player()->allCards.Count() > cards || Player()->allCards.Any([](const Ref<CardInfo>& card) {
    return card->HeroPiece > 0;
  })) << "the free hero joined, or its pieces did";
  EXPECT_FALSE(TutorialSystem::IsAnyShowing());
  TakeTheDaysGift();

  // The first outpost battle: a swap, then the combination, a target and the attack, each alone.
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  Tap("helper#1");
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  driver->WaitUntil([] { return Shows("FirstOutpost0"); }, "the first battle's lesson");
  EXPECT_FALSE(Shows("BattleSpeed")) << "one lesson at a time";
  PlayFirstOutpostLesson();
  EXPECT_EQ(Preferences::GetInt("TutorialDone_FirstOutpost0"), 1);
  const std::string seed = Battle()->master->battleStatus->BattleSeedID;
  Quit();

  // Killed in the battle after the lesson: the battle resumes where it stood, without a lesson, and is played out.
  Launch();
  WaitForHub();
  Tap("resumeBattle/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle again");
  EXPECT_EQ(Battle()->master->battleStatus->BattleSeedID, seed);
  WaitForTheCover();
  driver->Wait(2);
  EXPECT_FALSE(TutorialSystem::IsAnyShowing());

  // The battle's "?" opens the help of the combinations, which steps through the jobs and the elements.
  Tap("helpBtn");
  driver->WaitUntil([] { return bool(Scenes::Find<HelpWindow>()); }, "the combination help");
  driver->Wait(1);
  Shot("combination-help");
  const auto shownElement = [] { return Scenes::Find<HelpWindow>()->elemental->comboName->GetText(); };
  const std::string firstElement = shownElement();
  Tap("\"Next element\"");
  Tap("\"Next element\"");
  EXPECT_NE(shownElement(), firstElement);
  Tap("\"Next job\"");
  Shot("combination-help-next");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<HelpWindow>(); }, "the help to close");
  PlayBattle(BestCombinationBot);
  EXPECT_TRUE(Battle()->master->battleStatus->IsOver) << PlayedBattle();

  PlayThePickLesson();
}

// The first growth: on a device that has raised no skill yet, a hero's first enchant in the card menu is followed by
// the lesson that shows where its skills grow, which takes one touch; raising a skill counts toward its end.
TEST_F(LessonRoad, AFirstEnchantLeadsToTheSkillsThatGrowWithIt) {
  FirstStart();
  const std::string player = Player()->objectId;
  constexpr int kPuddle = 9;  // the water knight every newcomer starts with, on the page the line-up opens on
  const Ref<CardInfo> knight = Player()->allCards.Find([](const auto& each) { return each->MasterCardID == kPuddle; });
  ASSERT_TRUE(knight);
  const std::string puddle = ClientUtil::GetLocalStr(knight->GetMasterCard()->Name);
  Quit();
  Preferences::Reload();
  Preferences::DeleteKey("TutorialDone_EnchantCardSkill");
  Preferences::Save();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const Dict row{{"ItemType", "CardExp2"}, {"Amount", 25}};
    store.Run("INSERT INTO belongings VALUES (?, 'Inventory', ?, ?)", player, "CardExp2", ToJson(Value(row)));
    // Evolved twice, as a few chapters would have let it: its skills can grow.
    const std::string id = ToText(knight->ID);
    const List<Dict> cards =
        store.Query("SELECT record FROM belongings WHERE player_id = ? AND list = 'allCards' AND key = ?", player, id);
    ASSERT_EQ(cards.Count(), 1);
    Dict evolved = ParseJson(cards[0]["record"].AsText()).AsMap();
    evolved.Set("Grade", 2);
    store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
              ToJson(Value(evolved)), player, id);
  }
  Launch();
  WaitForHub();

  Tap("homeBtn");
  driver->Wait(8);
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
  const Handle<CardOnTable> card = MainCardTable::Instance->GetAllCards().Find(
      [&](const Handle<CardOnTable>& each) { return each->GetNode()->Name() == puddle; });
  ASSERT_TRUE(card) << puddle;
  TouchTableCard(*driver, card->GetNode());
  driver->WaitUntil([] { return Scenes::Find<CardMenu>() && !Scenes::Find<CardMenu>()->cardPopList->IsOpening(); },
                    "the card menu");
  driver->Wait(0.5f);
  EXPECT_FALSE(Shows("EnchantCardSkill")) << "not before an enchant";
  Tap("enchant");
  driver->Wait(1);
  for (int tap = 0; tap < 6; ++tap) Tap("expItem1/add");
  Tap("enchantNow");
  driver->WaitFor("resultOk");
  Tap("resultOk");

  driver->WaitUntil([] { return Shows("EnchantCardSkill"); }, "the skills' lesson");
  WaitForLesson("skillMenu");
  Shot("lesson-skills");
  ExpectCovered("CardMenu/close");
  ReadLessonText();
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");

  // The lesson is offered until two skills have been raised; the card menu counts them.
  EXPECT_FALSE(Preferences::HasKey("TutorialDone_EnchantCardSkill"));
  Tap("upgradeBtn");
  driver->WaitUntil([] { return Preferences::GetInt("TutorialDone_EnchantCardSkill") == 1; }, "the raised skill");
}

// On a device that has not sped a battle up, an early outpost battle lifts the speed switch above its cover and takes
// only a touch on it; the faster speed is the battle's, and the lesson is not offered again.
TEST_F(LessonRoad, TheSpeedSwitchIsTaughtInAnEarlyBattleAndTakesItsTouchAlone) {
  FirstStart();
  Quit();
  Preferences::Reload();
  Preferences::DeleteKey("BattleSpeed");
  Preferences::Save();
  Launch();
  WaitForHub();
  const float speed = GameSettings::GameSpeed;

  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  Tap("helper#1");
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  driver->WaitUntil([] { return Shows("BattleSpeed"); }, "the speed lesson");
  WaitForLesson("speed");
  Shot("lesson-speed");
  ExpectCovered("used");
  Tap("speed");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_GT(GameSettings::GameSpeed, speed);
  EXPECT_EQ(Preferences::GetInt("BattleSpeed"), 1);
  PlayBattle(BestCombinationBot);
  EXPECT_TRUE(Battle()->master->battleStatus->IsOver) << PlayedBattle();

  PlayThePickLesson();
}

// On a device that has mounted no rune, a first rune in the bag brings the rune screen's lesson: its text, then the
// board's other buttons held while a finger shows the drag, which ends the lesson once the rune sits in a socket.
TEST_F(LessonRoad, AFirstRuneIsDraggedIntoASocketWhileTheRuneScreensOtherButtonsAreHeld) {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  Preferences::Reload();
  Preferences::DeleteKey("TutorialDone_EquipRune");
  Preferences::Save();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    Dict profile =
        ParseJson(store.Query("SELECT profile FROM players WHERE id = ?", player)[0]["profile"].AsText()).AsMap();
    profile.Set("Level", 5);  // where runes open
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(profile), player);
    const Dict rune{{"objectId", "embers"}, {"MasterID", 0}, {"Count", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allRunes', ?, ?)", player, "embers", ToJson(Value(rune)));
  }
  Launch();
  WaitForHub();
  Tap("homeBtn");
  driver->Wait(10);
  Tap("runes");
  driver->WaitUntil([] { return Shows("EquipRune"); }, "the rune lesson");
  ReadLessonText();
  driver->WaitUntil([] { return TutorialSystem::Instance->guideRoot->Find("Finger")->IsActive(); }, "the finger");
  driver->Wait(1);
  Shot("lesson-rune");
  try {
    driver->Tap("RuneMenu/back");
  } catch (const DriveError&) {  // what is held takes no touch at all
  }
  driver->Wait(1);
  EXPECT_TRUE(Scenes::Find<RuneMenu>()) << "the way back is held";
  EXPECT_TRUE(Shows("EquipRune"));
  driver->Drag("InvenRune0", "slot0");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_EQ(Scenes::Find<RuneMenu>()->editRuneSetting[0], "embers");
  EXPECT_EQ(Preferences::GetInt("TutorialDone_EquipRune"), 1);
  Tap("RuneMenu/back");
  driver->WaitUntil([] { return Player()->BattleSetting[0]->RuneSetting[0] == "embers"; }, "the board to be kept");
}

// A player with more heroes than places, on a device that has not been shown it, is led from the hub to the deck
// editor and the place that the new hero can take; only that card of the line-up takes a touch.
TEST_F(LessonRoad, ANewHeroBeyondThePlacesIsLedToItsPlaceOnTheTable) {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  Preferences::Reload();
  Preferences::DeleteKey("TutorialDone_UseCard");
  Preferences::Save();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    // A second water knight, as a chapter's reward would have brought it.
    const Dict keel{{"objectId", "seededKeel"}, {"ID", 5000}, {"MasterCardID", 36}, {"Level", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, "5000", ToJson(Value(keel)));
  }
  Launch();
  WaitForHub();
  driver->WaitUntil([] { return Shows("UseCard"); }, "the lesson of the new hero's place");
  WaitForLesson("homeBtn");
  ExpectCovered("mapBtn");
  Tap("homeBtn");
  WaitForLesson("editDeck");
  Shot("lesson-edit-deck");
  Tap("editDeck");
  // A film of the table's page comes first, marking the places of its jobs in turn while it runs.
  driver->WaitUntil([] { return TutorialSystem::Instance->videoPlayer->IsPlaying(); }, "the lesson's film");
  driver->WaitUntil(
      [] {
        return MainCardTable::Instance->GetAllCards().Any(
            [](const Handle<CardOnTable>& card) { return card->highlight && card->highlight->IsActive(); });
      },
      "the film to mark the places of a job");
  Shot("lesson-film");
  ExpectCovered("DeckEditor/book");
  ReadFilmByTouch(*driver);
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the place to be pointed at");
  driver->Wait(2);
  Shot("lesson-place");
  const List<Handle<CardOnTable>> touchable =
      MainCardTable::Instance->GetAllCards().Where([](const Handle<CardOnTable>& card) { return card->interactable; });
  ASSERT_EQ(touchable.Count(), 1) << "one card of the line-up takes a touch";
  EXPECT_EQ(touchable[0]->cardIndex, 9) << "the water knights' place";
  EXPECT_EQ(MainCardTable::Instance->dragCard->selected, MainCardTable::Instance->PageOfSlot(9)) << "on its page";
  const Vec3 seen = MainCardTable::Instance->cam->WorldToViewport(touchable[0]->GetNode()->WorldPosition());
  EXPECT_TRUE(seen.x > 0 && seen.x < 1) << "the card is in view: " << seen.x;
  TouchTableCard(*driver, touchable[0]->GetNode());
  driver->WaitUntil([] { return Scenes::Find<CardMenu>() && !TutorialSystem::IsAnyShowing(); }, "the card menu");
  EXPECT_EQ(Scenes::Find<CardMenu>()->cardIndex, 9);
  EXPECT_EQ(Preferences::GetInt("TutorialDone_UseCard"), 1);
}

// A first legend put into the deck, on a device that has not been shown it, brings the lesson that makes it the hero
// shown to others; only that button takes a touch.
TEST_F(LessonRoad, AFirstLegendInTheDeckIsMadeTheHeroShownToOthers) {
  constexpr int kTakeru = 37;  // a water warrior of the legends' tier
  constexpr int kTakeruID = 5001;
  constexpr int kWaterWarriors = 10;
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  Preferences::Reload();
  Preferences::DeleteKey("TutorialDone_SetLegendCardRep");
  Preferences::Save();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const Dict takeru{{"objectId", "seededTakeru"}, {"ID", kTakeruID}, {"MasterCardID", kTakeru}, {"Level", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(kTakeruID), ToJson(Value(takeru)));
  }
  Launch();
  WaitForHub();
  Tap("homeBtn");
  driver->Wait(8);
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
  const Handle<CardOnTable> place = MainCardTable::Instance->GetAllCards().Find(
      [&](const Handle<CardOnTable>& card) { return card->cardIndex == kWaterWarriors; });
  ASSERT_TRUE(place);
  TouchTableCard(*driver, place->GetNode());
  const auto menu = [] { return Scenes::Find<CardMenu>(); };
  driver->WaitUntil([&] { return menu() && !menu()->cardPopList->IsOpening(); }, "the card menu");
  driver->Wait(0.5f);
  for (const auto& row : menu()->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
    if (row->GetData()->ID == kTakeruID) Tap(row->GetNode()->Name());
  }
  driver->WaitUntil([&] { return menu()->SelectedCard() && menu()->SelectedCard()->ID == kTakeruID; }, "the legend");
  driver->Wait(0.5f);
  EXPECT_FALSE(Shows("SetLegendCardRep")) << "not before it is in the deck";
  Tap("startingMember");
  driver->WaitUntil([] { return Shows("SetLegendCardRep"); }, "the legend's lesson");
  WaitForLesson("repCard");
  Shot("lesson-legend");
  ExpectCovered("CardMenu/close");
  Tap("repCard");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  driver->WaitUntil([] { return Player()->RepresentCardID == kTakeruID; }, "the hero shown to others");
  EXPECT_EQ(Preferences::GetInt("TutorialDone_SetLegendCardRep"), 1);
}

// The first batch extraction, for a player whose heroes have spare copies and who has not been shown it: the first
// row is lifted and takes the touch that picks it, then the lesson pays its mark's reward once.
TEST_F(LessonRoad, TheFirstBatchExtractionPicksItsFirstRowAndPaysItsMarkOnce) {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  SeedPlayer([](Dict& profile) {
    List<Value> marks = profile["EasterEggRewardHistory"].AsList();
    marks = marks.Where([](const Value& mark) { return mark.ToString() != "Tutorial_BatchExtraction"; });
    profile.Set("EasterEggRewardHistory", marks);
  });
  {
    // Spare copies of every hero, as a few summons would have left them.
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    for (const Dict& row :
         store.Query("SELECT key, record FROM belongings WHERE player_id = ? AND list = 'allCards'", player)) {
      Dict card = ParseJson(row["record"].AsText()).AsMap();
      card.Set("Plus", 2);
      store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
                ToJson(Value(card)), player, row["key"].AsText());
    }
  }
  Launch();
  WaitForHub();
  const int gold = Player()->Gold;
  Tap("homeBtn");
  driver->Wait(8);
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
  Tap("DeckEditor/essence");
  driver->WaitUntil([] { return Shows("BatchExtraction"); }, "the extraction's lesson");
  WaitForLesson("FirstExtractTargetCard");
  Shot("lesson-extraction");
  ExpectCovered("CardBook/back");
  Tap("FirstExtractTargetCard");
  ReadLessonText();  // pick as many as you like
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("Tutorial_BatchExtraction"));
  EXPECT_EQ(Player()->Gold, gold + 2000) << "the mark's reward";
}

// The company's orders end with a myth hero, and the myth trail brings the first: its last milestone lets the player
// pick one, who takes the empty throne of the deck; the order's reward taken, the myth hero's lesson leads to it.
TEST_F(LessonRoad, AMythHeroFromTheTrailFinishesItsOrderAndIsLedToItsPlaceOnTheTableAndPaysItsMarkOnce) {
  constexpr int kMythOrder = 561;
  FirstStart();
  // What play would have earned: the company's four first orders done, and every errand of the trail's days and its
  // first two milestones taken.
  SeedPlayer([](Dict& profile) {
    // The first start marks the later lessons played, for the roads that do not play them: this one is to come.
    List<Value> marks = profile["EasterEggRewardHistory"].AsList();
    profile.Set("EasterEggRewardHistory",
                marks.Where([](const Value& mark) { return mark.ToString() != "MythCardTutorial"; }));
    List<int> finished = Util::ConvertBitArray(profile["FinishedQuestHistory"].ToString());
    finished.AddRange({20, 21, 22, 23});
    profile.Set("FinishedQuestHistory", Util::MakeBitArray(finished));
    List<Value> running = profile["CurQuests"].AsList();
    profile.Set("CurQuests", running.Where([](const Value& quest) { return quest["MasterQuestID"].To<int>() < 20; }));
    Dict trail = profile["MythQuest"].AsMap();
    trail.Set("RewardedHistory", Util::MakeBitArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    profile.Set("MythQuest", trail);
  });
  Launch();
  WaitForHub();
  const auto order = [] {
    return Player()->CurQuests.Find([](const Ref<UserQuestInfo>& quest) { return quest->MasterQuestID == kMythOrder; });
  };
  ASSERT_TRUE(order()) << "the order follows the four";
  EXPECT_EQ(order()->Count, 0);

  Tap("diaryBtn");
  driver->WaitUntil([] { return MainMenu::Instance->diaryMenu.As<DiaryMenu>()->IsOpen(); }, "the diary");
  Tap("mythQuestBtn");
  driver->WaitUntil([] { return bool(Scenes::Find<DayProgressQuestPopup>()); }, "the myth trail");
  driver->Wait(1);
  Tap("DayProgressQuestPopup/selectMythReward/button");
  driver->WaitUntil([] { return bool(Scenes::Find<MythCardSelector>()); }, "the myth hero's pick");
  driver->Wait(1.5f);
  Tap("myth54");  // the trail's own, to the middle
  driver->Wait(1);
  Shot("lesson-myth-pick");
  Tap("take");
  Tap("\"Yes\"");
  driver->WaitFor("CardGetView/cardButton");
  driver->WaitUntil(TheNewCardHasLanded, "the myth hero to land");
  Tap("CardGetView/cardButton");  // turns it over
  driver->WaitFor("CardGetView/close");
  driver->Wait(1);
  Shot("lesson-myth-hero");
  Tap("CardGetView/close");
  ReadOn([] { return Player()->MythQuest->Done; });
  const Ref<CardInfo> myth =
      Player()->allCards.Find([](const Ref<CardInfo>& card) { return card->tier() == MYTH_TIER; });
  ASSERT_TRUE(myth) << "the trail's myth hero";
  EXPECT_EQ(Player()->BattleSetting[0]->MythCard, myth->ID) << "on the deck's throne";
  driver->WaitUntil([&] { return order() && order()->Count == 1; }, "the order done");
  EXPECT_FALSE(Shows("MythCard")) << "not before the order's reward";
  driver->Back();  // the trail, back to the diary
  driver->WaitUntil([] { return !Scenes::Find<DayProgressQuestPopup>(); }, "the trail to close");
  driver->Wait(0.6f);

  // Done orders come first: each is taken until the myth hero's is.
  Shot("lesson-myth-order");
  const auto finished = [] { return MasterTable::Instance().MasterQuest[kMythOrder]->IsFinished(Player()); };
  for (int claims = 0; !finished(); ++claims) {
    ASSERT_LT(claims, 4) << "the order is listed as done";
    Tap("questList/rewardBtn");
    driver->WaitFor("RewardPopup/button");
    ReadOn([] { return true; });
  }
  Tap("diaryClose");
  driver->WaitUntil([] { return !MainMenu::Instance->diaryMenu.As<DiaryMenu>()->IsOpen(); }, "the diary to shut");
  driver->WaitUntil([] { return Shows("MythCard"); }, "the myth card's lesson");
  WaitForLesson("homeBtn");
  ExpectCovered("mapBtn");
  Tap("homeBtn");
  WaitForLesson("editDeck");
  Tap("editDeck");
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the myth card to be pointed at");
  driver->Wait(2);
  Shot("lesson-myth-card");
  const List<Handle<CardOnTable>> touchable =
      MainCardTable::Instance->GetAllCards().Where([](const Handle<CardOnTable>& card) { return card->interactable; });
  ASSERT_EQ(touchable.Count(), 1) << "one card of the line-up takes a touch";
  EXPECT_EQ(touchable[0]->cardIndex, CardOnTable::kMythSlot);
  const int cash = Player()->Cash;
  TouchTableCard(*driver, touchable[0]->GetNode());
  driver->WaitUntil([] { return bool(Scenes::Find<MythCardMenu>()); }, "the myth card's screen");
  driver->WaitFor("RewardPopup/button");
  Shot("lesson-myth-card-reward");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("MythCardTutorial"));
  EXPECT_EQ(Player()->Cash, cash + 50) << "the mark's reward";
  EXPECT_TRUE(Scenes::Find<MythCardMenu>()) << "on the myth card's screen";

  Quit();
  Launch();
  WaitForHub();
  driver->Wait(3);
  EXPECT_FALSE(TutorialSystem::IsAnyShowing()) << "played once";
}

// A myth card that came while a new hero still waited for its place: the hero's lesson comes first, and once its
// screens are closed back to the home, the myth card's lesson starts from the home itself, without the way there.
TEST_F(LessonRoad, AMythCardDueOnTheHomeIsShownFromTheHomeAfterTheNewHerosLesson) {
  constexpr int kAurelID = 5002;
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  Preferences::Reload();
  Preferences::DeleteKey("TutorialDone_UseCard");
  Preferences::Save();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const Dict keel{{"objectId", "seededKeel"}, {"ID", 5000}, {"MasterCardID", 36}, {"Level", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, "5000", ToJson(Value(keel)));
    const Dict aurel{{"objectId", "seededAurel"}, {"ID", kAurelID}, {"MasterCardID", 54}, {"Level", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(kAurelID), ToJson(Value(aurel)));
  }
  SeedMythCardDue(kAurelID);
  Launch();
  WaitForHub();
  driver->WaitUntil([] { return Shows("UseCard"); }, "the new hero's lesson first");
  TapLesson("homeBtn");
  TapLesson("editDeck");
  ReadFilmByTouch(*driver);
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the new hero's place");
  const Handle<CardOnTable> place =
      MainCardTable::Instance->GetAllCards().Find([](const Handle<CardOnTable>& card) { return card->interactable; });
  ASSERT_TRUE(place);
  TouchTableCard(*driver, place->GetNode());
  driver->WaitUntil([] { return Scenes::Find<CardMenu>() && !TutorialSystem::IsAnyShowing(); }, "the card menu");
  driver->Wait(1);
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the card menu to close");
  driver->Wait(1);
  EXPECT_FALSE(TutorialSystem::IsAnyShowing()) << "not over the deck editor";
  driver->Back();  // the deck editor, back to the home

  driver->WaitUntil([] { return Shows("MythCard_Home"); }, "the myth card's lesson from the home");
  WaitForLesson("editDeck");
  Shot("lesson-myth-card-home");
  ExpectCovered("mapBtn");
  Tap("editDeck");
  driver->WaitUntil([] { return MainCardTable::Instance->forceCardClick; }, "the myth card to be pointed at");
  const Handle<CardOnTable> myth =
      MainCardTable::Instance->GetAllCards().Find([](const Handle<CardOnTable>& card) { return card->interactable; });
  ASSERT_TRUE(myth);
  EXPECT_EQ(myth->cardIndex, CardOnTable::kMythSlot);
  TouchTableCard(*driver, myth->GetNode());
  driver->WaitUntil([] { return bool(Scenes::Find<MythCardMenu>()); }, "the myth card's screen");
  driver->WaitFor("RewardPopup/button");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("MythCardTutorial"));
}
