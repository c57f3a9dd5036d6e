#include "app/hub/home/deck_editor.h"
#include "features/cards/card_menu/card_menu.h"

#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/player_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr int kDameCinder = 27;  // a fire knight of tier 2, for Cole's place

// The home's table and the editor over it, as the home opens it.
class DeckEditorTest : public ScreenTest {
 protected:
  Handle<DeckEditor> OpenEditor() {
    if (!home) {
      hub->GetInChildren<Plate>()->SetActive(false);
      Scenes::LoadText(R"(<Scene name="Table"><Use template="Home/Table"/></Scene>)");
      home = Show<MyHomeMenuController>(R"(<Use template="Home/Menu"/>)");
      home->Init(user);
      home->Open(hub);
      MainCardTable::Instance->StopAutoShoot();
      Settle();
    }
    return Open<DeckEditor>("DeckEditor", [](Handle<DeckEditor> editor) {
      editor->Apply(AppServices::CurrentUser(), 0, MainCardTable::Instance);
    });
  }
  Ref<CardInfo> GiveNew(int id, int masterCardID) {
    const auto card = New<CardInfo>();
    card->ID = id;
    card->MasterCardID = masterCardID;
    card->objectId = Format("new{0}", id);
    card->Level = 1;
    card->UpdateBasicInfo();
    user->allCards.Add(card);
    user->NotiData->NewCards.Add(card);
    return card;
  }
  Handle<MyHomeMenuController> home;
};

}  // namespace

TEST(DeckEditor, KeepsOnlyTheTranscendenceChoicesOfTheCardsInTheDeck) {
  const Dict states{{"12", 1}, {"40", 2}, {"7", 0}, {"not a card", 3}};
  EXPECT_EQ(DeckEditor::DeckTrStates({7, 12, -1}, states), (Dict{{"12", 1}, {"7", 0}}));
  EXPECT_EQ(DeckEditor::DeckTrStates({}, states), Dict());
}

TEST_F(DeckEditorTest, FastUsePutsANewHeroInTheStartingHerosPlaceAndItIsNewNoMore) {
  if (!user->NotiData) user->NotiData = New<NotiData>();
  const Ref<CardInfo> cinder = GiveNew(9000, kDameCinder);
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->IsChanged());
  ASSERT_TRUE(editor->fastUseCardBtn->IsActiveInScene());
  driver->Tap("fastUse");
  EXPECT_EQ((*editor->editCardList)[0], cinder->ID);
  EXPECT_FALSE(user->NotiData->NewCards.Contains(cinder)) << "it is new no more";
  EXPECT_FALSE(editor->CanFastUseCard());
  EXPECT_TRUE(editor->IsChanged());
  EXPECT_NE(user->BattleSetting[0]->CardList[0], cinder->ID) << "the stored deck waits for the close";
}

// Only a changed deck is kept on the server: its cards, its myth card or the transcendence choice of a card in it.
TEST_F(DeckEditorTest, ClosingKeepsTheDeckOnlyWhenItsCardsOrTheirTranscendenceChanged) {
  const struct {
    const char* change;
    std::function<void(DeckEditor&, int)> edit;
    bool saved;
  } cases[] = {
      {"nothing", [](DeckEditor&, int) {}, false},
      {"a card's transcendence in the deck", [](DeckEditor& e, int id) { e.editTrSkillSlotStates->Set(ToText(id), 1); },
       true},
      {"a card's transcendence outside it", [](DeckEditor& e, int) { e.editTrSkillSlotStates->Set("987654", 1); },
       false},
      {"the card of a slot", [](DeckEditor& e, int) { (*e.editCardList)[0] = BattleSetting::kEmptySlot; }, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.change);
    offline->calls.Clear();
    const auto editor = OpenEditor();
    ASSERT_TRUE(editor);
    const int inDeck = (*editor->editCardList)[1];
    each.edit(*editor, inDeck);
    editor->Close();
    Settle();
    const int save = offline->calls.FindIndex([](const auto& call) { return call.function == "SaveCardList"; });
    ASSERT_EQ(save >= 0, each.saved);
    if (save >= 0) {
      EXPECT_EQ(offline->calls[save].parameters["CardList"].As<List<int>>(), user->BattleSetting[0]->CardList);
    }
  }
}

// The card book and the collection cover the editor: its controls and the deck's stats step aside until they close.
TEST_F(DeckEditorTest, TheCardBookTakesTheControlsAndTheStatsWhileItIsOpen) {
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  const auto heard = [&](const std::string& what) {
    return hub->heard.Any([&](const std::string& line) { return line == "TopBarUserStat DeckEditor " + what; });
  };
  hub->heard.Clear();
  editor->OpenCardBook();
  Settle();
  EXPECT_FALSE(editor->root->IsActive());
  EXPECT_TRUE(heard("Hide"));
  EXPECT_FALSE(heard("Show"));
  Top()->Close();
  Settle();
  EXPECT_TRUE(editor->root->IsActive());
  EXPECT_TRUE(heard("Show"));
}

// A free place with no hero that may fill it still opens the card menu, with no card's panels to show.
TEST_F(DeckEditorTest, AFreePlaceWithoutCandidatesStillOpensTheCardMenu) {
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  Shot("deck-editor");
  int slot = 0;
  while (slot < 27 &&
         ((*editor->editCardList)[slot] >= 0 || !user->GetCardsByIndex(slot, *editor->editCardList).Empty()))
    ++slot;
  if (slot == 27) {
    slot = 0;
    user->allCards.RemoveAll([&](const Ref<CardInfo>& card) { return card->ID == (*editor->editCardList)[0]; });
    (*editor->editCardList)[0] = -1;
    ASSERT_TRUE(user->GetCardsByIndex(0, *editor->editCardList).Empty()) << "one knight of fire in the fixture";
  }
  editor->OnCardClick(slot, MainCardTable::Instance->GetNode());
  Settle();
  const auto menu = Top();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->GetName(), "CardMenu");
  EXPECT_TRUE(editor->cardMenuShowing);
  EXPECT_FALSE(driver->IsVisible("startingMember")) << "no card's buttons without a card";
  Shot("card-menu-no-candidates");
  menu.As<CardMenu>()->RollbackStartingMember();  // the back key's undo, with no card to give back
  EXPECT_TRUE(TakeErrors().Empty());
  menu->Close();
  Settle();
  EXPECT_FALSE(editor->cardMenuShowing);
}

// The card menu opened on a place of the deck knows the editor beneath it, which saves the deck before a hero loses
// its wild skill.
TEST_F(DeckEditorTest, TheCardMenuOfAPlaceKnowsTheEditorThatSavesItsDeck) {
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  const int slot = editor->editCardList->FindIndex([](int id) { return id >= 0; });
  ASSERT_GE(slot, 0);
  editor->OnCardClick(slot, MainCardTable::Instance->GetNode());
  Settle();
  const auto menu = Top<CardMenu>();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->OverDeckEditor());
}

// A deck place's cards are shown over the table itself, softened by the blur the list asks for as it starts, with no
// dimmer between: the dimmer is the card list's, faded to 0.7 there.
TEST_F(DeckEditorTest, ADeckPlacesCardsStandOverTheTableWithNoDimmer) {
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  const int slot = editor->editCardList->FindIndex([](int id) { return id >= 0; });
  ASSERT_GE(slot, 0);
  hub->requests.Clear();
  editor->OnCardClick(slot, MainCardTable::Instance->GetNode());
  Settle();
  const auto menu = Top<CardMenu>();
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->bgRoot->IsActiveInScene()) << "the table is not dimmed under a deck place's cards";
  EXPECT_TRUE(hub->requests.Any([](const Ref<RequestData>& req) {
    const auto blur = req.Cast<CameraBlurRequest>();
    return blur && blur->on;
  })) << "the table is blurred instead";
  Shot("card-menu-deck-place");
  menu->Close();
  Settle();

  const Ref<CardInfo> card = user->GetCardInfo((*editor->editCardList)[slot]);
  const auto list = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> opened) {
    opened->Open(user, List<Ref<CardInfo>>{card}, MainCardTable::Instance->GetNode(), nullptr);
  });
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->bgRoot->IsActiveInScene());
  EXPECT_FLOAT_EQ(list->bgTween->to, 0.7f);
}

// A new hero that fits several starting heroes' places takes only the first of them.
TEST_F(DeckEditorTest, FastUseGivesANewHeroOnePlaceOnly) {
  if (!user->NotiData) user->NotiData = New<NotiData>();
  std::string& job = MasterTable::Instance().MasterCard[kDameCinder]->Job;
  const std::string shipped = std::exchange(job, "Sword");  // any fire knight's, warrior's or thief's place
  const Ref<CardInfo> cinder = GiveNew(9000, kDameCinder);
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  const List<int> before = *editor->editCardList;
  ASSERT_TRUE(user->GetCardsByIndex(2, before).Contains(cinder)) << "it fits the thief's place too";
  editor->FastUseCard();
  job = shipped;
  EXPECT_EQ((*editor->editCardList)[0], cinder->ID);
  EXPECT_EQ((*editor->editCardList)[1], before[1]);
  EXPECT_EQ((*editor->editCardList)[2], before[2]);
}

// Putting a team mate in a card's place leaves the card it replaced with the figure the list showed for it, its
// mate's share among it: a preview of the new deck clears the bonus of every card it leaves out.
TEST_F(DeckEditorTest, TheCardPutOutOfTheDeckKeepsTheTeamBonusTheListShowed) {
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  const Ref<CardInfo> old = user->GetCardInfo((*editor->editCardList)[0]);
  ASSERT_TRUE(old);
  const Ref<CardInfo> mate = GiveNew(9002, kDameCinder);
  editor->OnCardClick(0, MainCardTable::Instance->GetNode());
  Settle();
  const auto menu = Top<CardMenu>();
  ASSERT_TRUE(menu);
  const auto rowOf = [&](const Ref<CardInfo>& card) {
    return menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().Find(
        [&](const auto& row) { return row->GetData() == card; });
  };
  ASSERT_TRUE(rowOf(old) && rowOf(mate));
  const std::string listed = rowOf(old)->cardViewer->marks->attack->GetText();
  menu->SetCenter(rowOf(mate)->cardViewer);
  Settle();
  // What the top bar counts for the preview of the deck with the mate in the place.
  const Ref<BattleSetting> preview = Util::DeepCopy(user->BattleSetting[0]);
  preview->CardList[0] = mate->ID;
  preview->CalcTotalUserStat(user, {});
  menu->SetStartingMember();
  Settle();
  ASSERT_EQ((*editor->editCardList)[0], mate->ID);
  EXPECT_EQ(rowOf(old)->cardViewer->marks->attack->GetText(), listed);
  old->Clear();
  old->UpdateBasicInfo(0, false);
  EXPECT_GT(Text::TryParseInt(listed).value_or(0), old->attack()) << "the mate's share is in the figure";
}

// A quick tap on a card of the line-up, the finger down and up again before the next frame, opens its place's card
// menu as a longer press does.
TEST_F(DeckEditorTest, AQuickTapOnACardOfTheLineUpOpensItsPlace) {
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  const Handle<MainCardTable> table = MainCardTable::Instance;
  table->GoToLineUp(true);  // as the home's deck button lays the cards out for the editor
  Settle();
  ASSERT_TRUE(table->lineUpTouchArea->IsActiveInScene());
  const Vec2 screen = Screen::Size();
  const Handle<CardOnTable> card = table->GetAllCards().Find([&](const Handle<CardOnTable>& each) {
    const Vec2 at = table->cam->WorldToScreen(each->GetNode()->WorldPosition()).XY();
    return each->interactable && at.x > 0 && at.y > 0 && at.x < screen.x && at.y < screen.y;
  });
  ASSERT_TRUE(card);
  const Vec2 at = table->cam->WorldToScreen(card->GetNode()->WorldPosition()).XY();
  Input::InjectPointer(at, true);
  Input::InjectPointer(at, false);
  Settle();
  EXPECT_TRUE(Top<CardMenu>()) << "the place of " << card->GetNode()->Name();
}

// Taking back a hero put in a place leaves the place's own hero in use: the list closes onto it, not onto the hero
// that was taken back out of the deck.
TEST_F(DeckEditorTest, ARollbackClosesTheListOntoThePlacesOwnHero) {
  const auto editor = OpenEditor();
  ASSERT_TRUE(editor);
  const int placed = (*editor->editCardList)[0];
  const Ref<CardInfo> cinder = GiveNew(9002, kDameCinder);
  editor->OnCardClick(0, MainCardTable::Instance->GetNode());
  Settle();
  const auto menu = Top<CardMenu>();
  ASSERT_TRUE(menu);
  const auto row = menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().Find(
      [&](const auto& each) { return each->GetData() == cinder; });
  ASSERT_TRUE(row);
  menu->SetCenter(row->cardViewer);
  Settle();
  menu->SetStartingMember();
  ASSERT_EQ(menu->usingItem, row);
  menu->RollbackStartingMember();
  ASSERT_EQ((*editor->editCardList)[0], placed);
  ASSERT_TRUE(menu->usingItem);
  EXPECT_EQ(menu->usingItem->GetData()->ID, placed);
}
