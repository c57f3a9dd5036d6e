#include "app/hub/home/deck_editor.h"
#include "app/hub/home/main_card_table.h"
#include "app/live_game.h"
#include "app/tutorial/tutorial_system.h"
#include "base/not_yet.h"
#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "dev/lessons_by_touch.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/growth/card_bt_menu.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"
#include "server/store/database.h"
#include "testing.h"

namespace {

constexpr int kPuddle = 9;  // the water knight every newcomer starts with, in the middle of the table
constexpr int kKeel = 36;   // a water knight of a higher tier, for the same slot
constexpr int kKeelID = 5000;
constexpr int kSlot = 9;

// A player of a few chapters grows a hero by touch, against a real server process: the deck on the home's table,
// the card menu on a slot, its enchant page, the breakthrough screen and its level-up page.
class GrowthRoad : public LiveGameTest {
 protected:
  GrowthRoad() { TakeNotYetRequests(); }

  void Tap(const std::string& target) override {
    LiveGameTest::Tap(target);
    for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "at " << target << ": " << feature;
  }
  void Shot(const std::string& name) override { LiveGameTest::Shot("growth-" + name); }
  void Answered(const std::function<bool()>& done, const std::string& what) {
    driver->WaitUntil(done, what);
    driver->Wait(0.6f);
  }

  // What the first chapters would have paid: experience items, gold, and a second water knight with its hero pieces.
  void SeedChapters(const std::string& player) {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    Dict profile =
        ParseJson(store.Query("SELECT profile FROM players WHERE id = ?", player)[0]["profile"].AsText()).AsMap();
    profile.Set("Gold", 2'345'678);
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(profile), player);
    for (const auto& [item, amount] : {std::pair{"CardExp1", 30}, {"CardExp2", 25}}) {
      const Dict row{{"ItemType", item}, {"Amount", amount}};
      store.Run("INSERT INTO belongings VALUES (?, 'Inventory', ?, ?)", player, item, ToJson(Value(row)));
    }
    const Dict keel{
        {"objectId", "seededKeel"}, {"ID", kKeelID}, {"MasterCardID", kKeel}, {"Level", 1}, {"HeroPiece", 40}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(kKeelID), ToJson(Value(keel)));
  }

  static Ref<CardInfo> Card(int masterCardID) {
    return Player()->allCards.Find([&](const auto& card) { return card->MasterCardID == masterCardID; });
  }
  static Handle<CardMenu> Menu() { return Scenes::Find<CardMenu>(); }
  static Handle<CardBTMenu> BTMenu() { return Scenes::Find<CardBTMenu>(); }
  void TapOnTable(const Handle<Node>& card) {
    TouchTableCard(*driver, card);  // turning the line-up to the card's page first
    driver->Wait(0.2f);
    for (const std::string& feature : TakeNotYetRequests()) ADD_FAILURE() << "on the table: " << feature;
  }
  static Handle<Node> TableCard(const std::string& name) {
    for (const auto& card : MainCardTable::Instance->GetAllCards()) {
      if (card->GetNode()->Name() == name) return card->GetNode();
    }
    return {};
  }
  // The card menu on the slot of the table's card of that name.
  void OpenSlot(const std::string& heroName) {
    const Handle<Node> card = TableCard(heroName);
    ASSERT_TRUE(card) << heroName;
    TapOnTable(card);
    driver->WaitUntil([] { return Menu() && !Menu()->cardPopList->IsOpening(); }, "the card menu");
    driver->Wait(0.5f);
  }
  void CenterOn(int cardID) {
    for (const auto& row : Menu()->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
      if (row->GetData()->ID == cardID) Tap(row->GetNode()->Name());
    }

    driver->WaitUntil([&] { return Menu()->SelectedCard() && Menu()->SelectedCard()->ID == cardID; }, "the centre");
    driver->Wait(0.5f);
  }
  void CloseMenu() {
    Tap("CardMenu/close");
    driver->WaitUntil([] { return !Menu(); }, "the card menu to close");
  }
};

}  // namespace

TEST_F(GrowthRoad, AHeroIsPutInTheDeckShownEnchantedBrokenThroughAndFedByTouchAndAllOfItLastsARestart) {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();
  SeedChapters(player);
  Launch();
  WaitForHub();
  ASSERT_TRUE(Card(kKeel)) << "the seeded fire knight";
  const std::string puddleName = ClientUtil::GetLocalStr(Card(kPuddle)->GetMasterCard()->Name);
  const List<int> statsBefore = Player()->CalcTotalStats(Player()->BattleSetting[0]);

  // The deck on the table, and the card menu on the water knight's slot: Sir Puddle and the newcomer fit it.
  Tap("homeBtn");
  driver->Wait(8);
  Tap("editDeck");
  driver->WaitUntil([] { return bool(Scenes::Find<DeckEditor>()); }, "the deck editor");
  driver->Wait(2);
  Shot("editor");
  const Ref<UserInfo> me = Player();
  ExpectTheBarsPurseOver(Scenes::Find<DeckEditor>()->GetNode(),
                         {{"fireGem", me->FireGem},
                          {"waterGem", me->WaterGem},
                          {"earthGem", me->EarthGem},
                          {"superGem", me->SuperGem},
                          {"trTicket", me->TRTicket},
                          {"trEvolveTicket", me->TREvolveTicket},
                          {"trSkillTicket", me->TRSkillTicket}},
                         "the deck editor");
  OpenSlot(puddleName);
  EXPECT_EQ(Menu()->cardIndex, kSlot);
  EXPECT_EQ(Menu()->cardPopList->GetAllItems<UIListItemCardMenuItem>().Count(), 2);
  Shot("slot");

  // Sorted by level the two keep their order; the wild ones first leaves them too, as neither is wild.
  Tap("sort");
  Tap("\"By level\"");
  driver->Wait(1);
  EXPECT_EQ(Menu()->sortEnumIndex, 0);

  // Captain Keel takes Sir Puddle's place, and is made the hero shown to others.
  CenterOn(kKeelID);
  Tap("startingMember");
  EXPECT_EQ((*Menu()->cardList)[kSlot], kKeelID);
  Tap("repCard");
  Answered([] { return Player()->RepresentCardID == kKeelID; }, "the representative card");
  Shot("put-in");

  // Enchanted on the menu's own page.
  const int level = Card(kKeel)->level();
  Tap("enchant");
  driver->Wait(1);
  for (int tap = 0; tap < 6; ++tap) Tap("expItem1/add");
  Shot("enchant");
  Tap("enchantNow");
  Answered([&] { return Card(kKeel)->level() > level; }, "the enchant");
  EXPECT_EQ(Player()->GetCurrency("CardExp2"), 25 - 6);
  driver->WaitFor("resultOk");
  Shot("enchanted");
  Tap("resultOk");
  // The menu stays under its cover until the enchant's presentation has ended.
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>()->enchanting; }, "the enchant to end");

  // Broken through with its hero pieces, then fed to a bonus level.
  Tap("breakthrough");
  driver->WaitUntil([] { return bool(BTMenu()); }, "the breakthrough screen");
  driver->Wait(1);
  Shot("breakthrough");
  // A first breakthrough is a lesson: it points at the page, then at the button, and pays for it once.
  WaitForLesson("breakthrough");
  Shot("lesson");
  Tap("breakthrough");
  WaitForLesson("breakThrough");
  Shot("lesson-pieces");
  Tap("breakThrough");
  Answered([] { return Card(kKeel)->BTLevel == 1; }, "the breakthrough");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !TutorialSystem::Instance->IsShowing(); }, "the lesson's end");
  EXPECT_EQ(Card(kKeel)->HeroPiece, 40 - Card(kKeel)->GetMasterCard()->BaseReqHeroPiece);
  driver->Wait(2);
  // The panel has no close of its own: the hub's back button takes it away, and the screen stays.
  EXPECT_FALSE(BTMenu()->btUpgradeMenu->GetNode()->FindDeep("back")) << "a close of the panel's own";
  Tap("backBtn");
  driver->WaitUntil([] { return !BTMenu()->btUpgradeMenu->IsActiveInScene(); }, "the breakthrough panel to close");
  ASSERT_TRUE(BTMenu()) << "the back button closed the panel, not the screen";
  Tap("levelUp");
  driver->Wait(1);
  Tap("autoSelect");
  Shot("levelup");
  Tap("feed");
  Answered([] { return Card(kKeel)->BTAddLevel == 1; }, "the bonus level");
  driver->WaitFor("CardBTMenu/resultOk");
  Shot("fed");
  Tap("CardBTMenu/resultOk");
  driver->WaitUntil([] { return !Scenes::Find<CardBTMenu>()->IsEnchanting(); }, "the card to come to life");
  ExpectTheHubsBackButtonAlone(BTMenu()->GetNode(), "the breakthrough screen");
  EXPECT_FALSE(BTMenu()->GetNode()->FindDeep("close")) << "a close of its own besides the hub's back button";
  Tap("backBtn");
  driver->WaitUntil([] { return !BTMenu(); }, "the breakthrough screen to close");
  CloseMenu();
  Tap("backBtn");
  Answered([] { return Player()->BattleSetting[0]->CardList[kSlot] == kKeelID; }, "the saved deck");

  // The next battle's deck counts the stronger knight; all of it is there after a restart.
  const List<int> statsAfter = Player()->CalcTotalStats(Player()->BattleSetting[0]);
  EXPECT_GT(statsAfter[0], statsBefore[0]);
  const int grownLevel = Card(kKeel)->level();
  Launch();
  WaitForHub();
  EXPECT_EQ(Card(kKeel)->level(), grownLevel);
  EXPECT_EQ(Card(kKeel)->BTLevel, 1);
  EXPECT_EQ(Card(kKeel)->BTAddLevel, 1);
  EXPECT_EQ(Player()->BattleSetting[0]->CardList[kSlot], kKeelID);
  EXPECT_EQ(Player()->RepresentCardID, kKeelID);
}
