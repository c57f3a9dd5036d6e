#include "app/hub/home/deck_editor.h"

#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "battle/model/card_info.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "platform/scene/scene.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kDameCinder = 27;  // a fire knight of tier 2, for Cole's place

// The home's table and the editor over it, as the home opens it.
class DeckEditorTest : public ScreenTest {
 protected:
  Handle<DeckEditor> OpenEditor() {
    hub->GetInChildren<Plate>()->SetActive(false);
    Scenes::LoadText(R"(<Scene name="Table"><Use template="Home/Table"/></Scene>)");
    const auto home = Show<MyHomeMenuController>(R"(<Use template="Home/Menu"/>)");
    home->Init(user);
    home->Open(hub);
    MainCardTable::Instance->StopAutoShoot();
    Settle();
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
