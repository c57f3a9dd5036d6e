// The first half hour at home: the deck's new hero, its growth and what it wears.

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/deck_editor.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/road/newcomer_hour.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/model/card_info.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/runes/rune_menu.h"
#include "features/runes/rune_rows.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"

void NewcomerHour::SwipeTheTableTo(int page) {
  const Handle<CardTableDragCard> pages = MainCardTable::Instance->dragCard;
  const Vec2 size = Screen::Size();
  for (int swipe = 0; swipe < 6 && pages->selected != page; ++swipe) {
    // A finger across the table's middle, toward the side of the page it brings in.
    const bool toTheLeft = pages->selected > page;
    const Vec2 from{size.x * (toTheLeft ? 0.8f : 0.2f), size.y * 0.5f};
    const Vec2 to{size.x * (toTheLeft ? 0.2f : 0.8f), size.y * 0.5f};
    for (int step = 0; step <= 10; ++step) {
      Input::InjectPointer(Lerp(from, to, step / 10.0f), true);
      driver->Wait(0.02f);
    }
    Input::InjectPointer(to, false);
    driver->Wait(1);
  }
  ASSERT_EQ(pages->selected, page) << "the table's page";
}

// The chapter's hero, a legend, put in the deck at its place on the home table: led there by the lesson of a hero
// beyond the deck's places while that is still to be shown, and then taught to be the hero shown to others.
void NewcomerHour::PutsTheNewHeroInTheDeck() {
  constexpr int kChaptersHero = 37;  // the first chapter's reward, a water warrior of the legends
  const Ref<CardInfo> hero =
      Player()->allCards.Find([](const Ref<CardInfo>& card) { return card->MasterCardID == kChaptersHero; });
  ASSERT_TRUE(hero) << "the first chapter's hero";
  if (!Preferences::HasKey("TutorialDone_UseCard")) {
    FollowTheLessonToTheNewHerosPlace();
  } else {
    const int slot = static_cast<int>(hero->GetAtb()) * CardOnTable::kJobs + static_cast<int>(hero->GetJob());
    Tap("homeBtn");
    driver->Wait(8);
    Tap("editDeck");
    driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
    driver->Wait(2);
    const Handle<CardOnTable> place = MainCardTable::Instance->GetAllCards().Find(
        [&](const Handle<CardOnTable>& card) { return card->cardIndex == slot; });
    ASSERT_TRUE(place) << "the place of slot " << slot;
    // Swords on page 2, magic on page 1, faith on page 0.
    SwipeTheTableTo(2 - static_cast<int>(CardInfo::GetJobCategory(hero->GetJob())));
    TouchTableCard(*driver, place->GetNode());
  }
  const auto menu = [] { return Scenes::Find<CardMenu>(); };
  driver->WaitUntil([&] { return menu() && !menu()->cardPopList->IsOpening() && !TutorialSystem::IsAnyShowing(); },
                    "the card menu");
  driver->Wait(0.5f);
  for (const auto& row : menu()->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
    if (row->GetData()->ID == hero->ID) Tap(row->GetNode()->Name());
  }
  driver->WaitUntil([&] { return menu()->SelectedCard() && menu()->SelectedCard()->ID == hero->ID; }, "the new hero");
  driver->Wait(0.5f);
  EXPECT_FALSE(LessonShows("SetLegendCardRep")) << "not before the legend is in the deck";
  Shot("new-hero");
  Tap("startingMember");
  driver->WaitUntil([] { return LessonShows("SetLegendCardRep"); }, "the legend's lesson");
  WaitForLesson("repCard");
  Shot("lesson-legend");
  Tap("repCard");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the legend lesson's end");
  driver->WaitUntil([&] { return Player()->RepresentCardID == hero->ID; }, "the hero shown to others");
  GrowsAHero(hero);
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the card menu to close");
  driver->Wait(1);
  Tap("backBtn");
  driver->WaitUntil([&] { return Player()->BattleSetting[0]->CardList.Contains(hero->ID); }, "the deck kept");
  driver->Wait(1);
  Tap("mapBtn");
  driver->Wait(2);
  ExpectTheHubClear("the deck");
}

// The lesson of a hero beyond the deck's places, from the hub to the place on the table that it points at, where
// only that card takes a touch.
void NewcomerHour::FollowTheLessonToTheNewHerosPlace() {
  driver->WaitUntil([] { return LessonShows("UseCard") || LessonShows("UseCard_Home"); },
                    "the lesson of the new hero's place");
  if (LessonShows("UseCard")) {
    WaitForLesson("homeBtn");
    Shot("lesson-new-hero");
    Tap("homeBtn");
  }
  WaitForLesson("editDeck");
  Tap("editDeck");
  ReadFilmByTouch(*driver);
  driver->WaitUntil([] { return MainCardTable::Instance && MainCardTable::Instance->forceCardClick; },
                    "the place to be pointed at");
  driver->Wait(2);
  Shot("lesson-place");
  const List<Handle<CardOnTable>> touchable =
      MainCardTable::Instance->GetAllCards().Where([](const Handle<CardOnTable>& card) { return card->interactable; });
  ASSERT_EQ(touchable.Count(), 1) << "one card of the line-up takes a touch";
  TouchTableCard(*driver, touchable[0]->GetNode());
  EXPECT_EQ(Preferences::GetInt("TutorialDone_UseCard"), 1);
}

// The legend, on its card menu, enchanted with the experience that the chapter's stars brought, chosen for it.
void NewcomerHour::GrowsAHero(const Ref<CardInfo>& hero) {
  const int level = hero->level();
  const int gold = Player()->Gold;
  Tap("enchant");
  driver->WaitFor("enchantNow");
  driver->Wait(1);
  Tap("autoSelect");
  driver->Wait(1);
  Shot("enchant");
  Tap("enchantNow");
  driver->WaitFor("resultOk");
  driver->Wait(1);
  Shot("enchanted");
  Tap("resultOk");
  driver->WaitUntil([&] { return Player()->GetCardInfo(hero->ID)->level() > level; }, "the legend's new level");
  EXPECT_LT(Player()->Gold, gold) << "the enchant is paid in gold";
  driver->Wait(1);
  EXPECT_FALSE(LessonShows("EnchantCardSkill")) << "the skills' lesson waits for skills that can grow";
}

// The first piece that fits an empty place of the deck's, which the chapter's stars paid, put on as its lesson asks.
void NewcomerHour::PutsOnEquipment() {
  constexpr int kTravellingCloak = 2;  // the first chapter's reward for all its stars
  ASSERT_TRUE(Player()->allEquipItems.Any([](const Ref<EquipmentInfo>& piece) {
    return piece->MasterID == kTravellingCloak;
  })) << "the cloak that the first chapter's stars paid";
  const int worn = Player()->BattleSetting[0]->EquippedItems.Count([](const std::string& id) { return !id.empty(); });
  Tap("homeBtn");
  driver->Wait(8);
  Tap("equipment");
  driver->WaitFor("EquipMenu/compose");
  driver->Wait(1);
  driver->WaitUntil([] { return LessonShows("EquipEquipment"); }, "the equipment's lesson");
  const std::string piece = LiftedByTheLesson("InvenEquip");
  ASSERT_FALSE(piece.empty()) << "the lesson points at a piece";
  Tap(piece);
  WaitForLesson("equip");
  Shot("equipment-lesson");
  Tap("equip");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the equipment lesson's end");
  driver->Wait(1);
  driver->Back();
  driver->WaitUntil(
      [&] {
        return Player()->BattleSetting[0]->EquippedItems.Count([](const std::string& id) { return !id.empty(); }) >
               worn;
      },
      "the piece kept on the deck");
  Tap("mapBtn");
  driver->Wait(2);
  ExpectTheHubClear("the equipment");
}

std::string NewcomerHour::LiftedByTheLesson(const std::string& prefix) {
  std::string found;
  const std::function<void(const Handle<Node>&)> search = [&](const Handle<Node>& node) {
    if (!found.empty()) return;
    if (node->Name().starts_with(prefix)) found = node->Name();
    for (const Handle<Node>& child : node->Children()) search(child);
  };
  driver->WaitUntil(
      [&] {
        search(TutorialSystem::Instance->highlightRoot->GetNode());
        return !found.empty();
      },
      "the lesson to lift a " + prefix);
  return found;
}

// Runes open at the level that the third chapter brought; the first in the bag, which the first chapter paid, brings
// the rune screen's lesson, which shows the drag into a socket while the board's other buttons are held.
void NewcomerHour::SetsARuneOnceTheyOpen() {
  ASSERT_GE(Player()->Level, 5) << "the level where runes open";
  ASSERT_FALSE(Player()->allRunes.Empty()) << "a rune earned";
  Tap("homeBtn");
  driver->Wait(8);
  Tap("runes");
  driver->WaitUntil([] { return LessonShows("EquipRune"); }, "the rune lesson");
  ReadLessonText();
  driver->WaitUntil([] { return TutorialSystem::Instance->guideRoot->Find("Finger")->IsActive(); }, "the finger");
  driver->Wait(1);
  Shot("lesson-rune");
  // As the lesson's hand shows: the stone up out of the bag and onto the socket, the finger below it.
  driver->Grab("InvenRune0");
  driver->MoveTo("runeBook");
  driver->Carry(*Scenes::FindNode("InvenRune0")->GetInChildren<UIListItemDragRune>()->stone->GetNode(), "slot0", 0.2f);
  driver->LetGo();
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the rune lesson's end");
  EXPECT_EQ(Preferences::GetInt("TutorialDone_EquipRune"), 1);
  Tap("backBtn");
  driver->WaitUntil(
      [] {
        const List<std::string>& board = Player()->BattleSetting[0]->RuneSetting;
        return !board.Empty() && !board[0].empty() && board[0] != "None";
      },
      "the rune kept on the deck");
  Tap("mapBtn");
  driver->Wait(2);
  ExpectTheHubClear("the runes");
}
