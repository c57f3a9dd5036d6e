/*
 * Shared steps for the lesson tests: they enter the game, make a lesson due, and check what a
 * running lesson lets through. What makes a lesson due lives in two places, the device's
 * preferences with their TutorialDone_ keys and the server's database with profiles and cards. The
 * tests change either between Quit and Launch, so that the next start reads it.
 */
#include "app/road/lesson_road.h"

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/deck_editor.h"
#include "app/hub/home/main_card_table.h"
#include "app/tutorial/tutorial_system.h"
#include "core/bit_set.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "server/store/database.h"

void LessonRoad::EnterAgain() {
  driver->WaitUntil(
      [&] {
        return TutorialSystem::IsAnyShowing() || driver->IsVisible("start") || driver->IsVisible("allButton") ||
               driver->IsVisible("nameInput");
      },
      "the title or the game");
  // Each button is optional: one that is not in view is passed over, and once a lesson shows,
  // nothing more is tapped.
  for (const char* asked : {"allButton", "start", "guest"}) {
    driver->Wait(0.5f);
    if (!TutorialSystem::IsAnyShowing() && driver->IsVisible(asked)) Tap(asked);
  }
}

void LessonRoad::ForgetOnTheDevice(const std::string& key) {
  // Reloaded first, so that the save writes back what is stored now, less this key, and not an
  // older copy in memory.
  Preferences::Reload();
  Preferences::DeleteKey(key);
  Preferences::Save();
}

// The card must carry its "ID", which becomes the row's key; the whole card is kept beside it as
// JSON.
void LessonRoad::GiveHero(const std::string& player, const Dict& card) {
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, card["ID"].ToString(), ToJson(Value(card)));
}

void LessonRoad::OpenTheDeckEditor() {
  Tap("homeBtn");
  driver->Wait(8);
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
}

void LessonRoad::SeedMythCardDue(int mythCardID) {
  constexpr int kMythQuest = 561;
  SeedPlayer([&](Dict& profile) {
    List<Value> marks = profile["EasterEggRewardHistory"].AsList();
    profile.Set("EasterEggRewardHistory",
                marks.Where([](const Value& mark) { return mark.ToString() != "MythCardTutorial"; }));
    // The history is kept packed, so it is unpacked to quest numbers, added to and packed again.
    List<int> finished = Util::ConvertBitArray(profile["FinishedQuestHistory"].ToString());
    finished.Add(kMythQuest);
    profile.Set("FinishedQuestHistory", Util::MakeBitArray(finished));
    List<Value> decks = profile["BattleSetting"].AsList();
    // Needs at least one deck; the changed deck goes back into the list, and the list into the
    // profile.
    Dict first = decks[0].AsMap();
    first.Set("MythCard", mythCardID);
    decks[0] = Value(first);
    profile.Set("BattleSetting", decks);
  });
}

void LessonRoad::PlayThePickLesson() {
  driver->WaitUntil([] { return Shows("ThreeCardPickerMulligan"); }, "the pick's lesson");
  // Read before the change of cards, to be compared once the lesson is over.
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

List<Handle<CardOnTable>> LessonRoad::TouchableCards() {
  return MainCardTable::Instance->GetAllCards().Where(
      [](const Handle<CardOnTable>& card) { return card->interactable; });
}

// Passes only if the tap throws an error naming the lesson's blocker; an error with any other text
// fails too. A tap that gets through fails the test, but has by then acted on the target.
void LessonRoad::ExpectCovered(const std::string& target) {
  try {
    driver->Tap(target);
    ADD_FAILURE() << target << " took a touch beside the lesson";
  } catch (const DriveError& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("TutorialSystem/root/blocker")) << target;
  }
}
