#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/road/lesson_road.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/master_card.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_rows.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "server/store/database.h"

// The first growth: on a device that has raised no skill yet, a hero's first enchant in the card menu is followed by
// the lesson that shows where its skills grow, which takes one touch; raising a skill counts toward its end.
TEST_F(LessonRoad, AFirstEnchantLeadsToTheSkillsThatGrowWithIt) {
  FirstStart();
  const std::string player = Player()->objectId;
  constexpr int kPuddle = 9;  // the water knight every newcomer starts with, on the page of the sword jobs
  const Ref<CardInfo> knight = Player()->allCards.Find([](const auto& each) { return each->MasterCardID == kPuddle; });
  ASSERT_TRUE(knight);
  const std::string puddle = ClientUtil::GetLocalStr(knight->GetMasterCard()->Name);
  Quit();
  ForgetOnTheDevice("TutorialDone_EnchantCardSkill");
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

  OpenTheDeckEditor();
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

// On a device that has evolved no hero, an early player's hero at the top level of its first grade brings the evolve
// lesson in the card menu: its finger on the evolve button from its side, clear of its words, of the lesson's and of
// the buttons around it, and the button's press goes on to the evolve page.
TEST_F(LessonRoad, AHeroAtItsGradesTopLevelShowsTheWayToEvolve) {
  FirstStart();
  const std::string player = Player()->objectId;
  constexpr int kPuddle = 9;  // the water knight every newcomer starts with
  const Ref<CardInfo> knight = Player()->allCards.Find([](const auto& each) { return each->MasterCardID == kPuddle; });
  ASSERT_TRUE(knight);
  ASSERT_EQ(knight->Grade, 0);
  const std::string puddle = ClientUtil::GetLocalStr(knight->GetMasterCard()->Name);
  const int top = knight->GetMasterCard()->LvLimit[0];
  const long long full = knight->GetReqExp(top);
  Quit();
  ForgetOnTheDevice("TutorialDone_EvolveCard");
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const std::string id = ToText(knight->ID);
    const List<Dict> cards =
        store.Query("SELECT record FROM belongings WHERE player_id = ? AND list = 'allCards' AND key = ?", player, id);
    ASSERT_EQ(cards.Count(), 1);
    Dict grown = ParseJson(cards[0]["record"].AsText()).AsMap();
    grown.Set("Level", top);
    grown.Set("CurrentExp", full);
    store.Run("UPDATE belongings SET record = ? WHERE player_id = ? AND list = 'allCards' AND key = ?",
              ToJson(Value(grown)), player, id);
  }
  Launch();
  WaitForHub();

  OpenTheDeckEditor();
  const Handle<CardOnTable> card = MainCardTable::Instance->GetAllCards().Find(
      [&](const Handle<CardOnTable>& each) { return each->GetNode()->Name() == puddle; });
  ASSERT_TRUE(card) << puddle;
  TouchTableCard(*driver, card->GetNode());
  driver->WaitUntil([] { return Shows("EvolveCard"); }, "the evolve lesson");
  WaitForLesson("evolve");
  ExpectCovered("CardMenu/close");
  ExpectHandClearOfWords("evolve");
  // Nor does the hand lie on the words of anything else on the page, as the buttons beside and below the evolve
  // button, through a whole beat of the tap.
  const Handle<Node> guide = TutorialSystem::Instance->guideRoot->Find("TouchGuide");
  for (int look = 0; look < 8; ++look) {
    const List<SeenWidget> drawn = game->GetFrontEnd().VisibleWidgets();
    const int hand = drawn.FindIndex([&](const SeenWidget& seen) { return seen.node && seen.node->IsInside(guide); });
    ASSERT_GE(hand, 0);
    for (const SeenWidget& seen : drawn) {
      const Handle<Label> label = seen.node ? seen.node->Get<Label>() : Handle<Label>();
      if (!label || seen.text.empty()) continue;
      const Rect box = label->LocalRect(), printed = label->PrintedRect();
      const Vec2 scale{seen.place.width / box.width, seen.place.height / box.height};
      const Rect words{seen.place.x + (printed.x - box.x) * scale.x, seen.place.y + (printed.y - box.y) * scale.y,
                       printed.width * scale.x, printed.height * scale.y};
      EXPECT_FALSE(drawn[hand].place.Overlaps(words)) << "the hand over \"" << seen.text << "\"";
    }
    driver->Wait(0.1f);
  }
  Tap("evolve");
  const std::string page = ClientUtil::GetLocalStr("TUTORIAL_EVOLVE_PAGE");
  driver->WaitUntil([&] { return Shows("EvolveCard") && TutorialSystem::Instance->text->GetText() == page; },
                    "the evolve page's words");
}

// On a device that has mounted no rune, a first rune in the bag brings the rune screen's lesson: its text, then the
// board's other buttons held while a finger shows the drag, which ends the lesson once the rune sits in a socket.
TEST_F(LessonRoad, AFirstRuneIsDraggedIntoASocketWhileTheRuneScreensOtherButtonsAreHeld) {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  ForgetOnTheDevice("TutorialDone_EquipRune");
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
  // At each size the words leave the rune to drag and its socket in view.
  const Vec2 size = Screen::Size();
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.3f);
    const Handle<Node> root = TutorialSystem::Instance->GetNode();
    const Rect words = TutorialSystem::Instance->text->GetNode()->GetInChildren<Plate>()->BoundsIn(root);
    for (const char* shown : {"InvenRune0", "slot0"}) {
      const Handle<Node> node = Scenes::FindNode(shown);
      ASSERT_TRUE(node) << shown;
      EXPECT_FALSE(Widget::On(*node)->BoundsIn(root).Overlaps(words))
          << shown << " under the words at " << width << "x" << height;
    }
  }
  Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
  driver->Wait(0.3f);
  Shot("lesson-rune");
  try {
    driver->Tap("backBtn");
  } catch (const DriveError&) {  // what is held takes no touch at all
  }
  driver->Wait(1);
  EXPECT_TRUE(Scenes::Find<RuneMenu>()) << "the way back is held";
  EXPECT_TRUE(Shows("EquipRune"));
  // As the lesson's hand shows: the stone up out of the bag and onto the socket, the finger below it.
  driver->Grab("InvenRune0");
  driver->MoveTo("runeBook");
  driver->Carry(*Scenes::FindNode("InvenRune0")->GetInChildren<UIListItemDragRune>()->stone->GetNode(), "slot0", 0.2f);
  driver->LetGo();
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_EQ(Scenes::Find<RuneMenu>()->editRuneSetting[0], "embers");
  EXPECT_EQ(Preferences::GetInt("TutorialDone_EquipRune"), 1);
  Tap("backBtn");
  driver->WaitUntil([] { return Player()->BattleSetting[0]->RuneSetting[0] == "embers"; }, "the board to be kept");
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
  OpenTheDeckEditor();
  Tap("DeckEditor/essence");
  driver->WaitUntil([] { return Shows("BatchExtraction"); }, "the extraction's lesson");
  WaitForLesson("FirstExtractTargetCard");
  Shot("lesson-extraction");
  ExpectCovered("backBtn");
  Tap("FirstExtractTargetCard");
  ReadLessonText();  // pick as many as you like
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_TRUE(Player()->EasterEggRewardHistory.Contains("Tutorial_BatchExtraction"));
  EXPECT_EQ(Player()->Gold, gold + 2000) << "the mark's reward";
}
