#include "app/road/mode_road.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/view/scene/game_view.h"
#include "core/local_text.h"
#include "data/master/extra_ability.h"
#include "data/master/master_equipment.h"
#include "data/player/battle_setting.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/equipment/equipment_screens.h"
#include "features/modes/outpost/outpost_ready.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "server/store/database.h"
#include "testing.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/widgets/equipment/equip_item_viewer.h"
#include "ui/widgets/equipment/user_equip_viewer.h"

namespace {

constexpr char kCloak[] = "seededCloak";
constexpr int kStrawHat = 18;  // tier 0
constexpr int kWoollyHat = 3;  // what three straw hats make

// A newcomer dresses their deck by touch against a real server process, and finds it so after a restart.
class EquipmentRoad : public ModeRoad {
 protected:
  void Shot(const std::string& name) override { LiveGameTest::Shot("equipment-" + name); }

  // A cloak as a chapter's stars would have given it, two staves of its three-star battles, and the scrolls and gold of
  // a few battles. The store holds the bot players too, so the player is named.
  void SeedCloakAndScrolls(const std::string& player) {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    Dict profile =
        ParseJson(store.Query("SELECT profile FROM players WHERE id = ?", player)[0]["profile"].AsText()).AsMap();
    profile.Set("EquipEnchantScroll0", 40);
    profile.Set("Gold", 1'234'567);
    store.Run("UPDATE players SET profile = ? WHERE id = ?", ToJson(profile), player);
    const auto give = [&](const std::string& id, int master) {
      const Dict piece{{"objectId", id}, {"MasterID", master}, {"Level", 1}};
      store.Run("INSERT INTO belongings VALUES (?, 'allEquipItems', ?, ?)", player, id, ToJson(Value(piece)));
    };
    give(kCloak, 2);
    for (const char* staff : {"seededStaff1", "seededStaff2"}) give(staff, 0);  // the starter makes three
    give("seededBeacon", 6);                                                    // to be spent on an ability
    for (const char* hat : {"seededHat1", "seededHat2", "seededHat3"}) give(hat, kStrawHat);
  }
  static Ref<EquipmentInfo> Piece(const std::string& id) { return Player()->GetEquips({id})[0]; }
  static const List<std::string>& Worn() { return Player()->BattleSetting[0]->EquippedItems; }
  // What the deck's pieces give, as the equipment screen counts it.
  static UserEquipViewer::Stats WornStats() {
    UserEquipViewer::Stats stats;
    UserEquipViewer::GetStatData(Player()->GetEquips(Worn()), stats, false);
    return stats;
  }

  void StartsWithASeededCloakAndScrolls();
  void OpensTheEquipmentFromTheHome();
  void PutsOnTheCloakAsTheLessonAsks();
  void ComparesAPieceOfTheBook();
  void UpgradesTheStaffTwoLevels();
  void ComposesTheStaffIntoARowanRod();
  void ComposesTheStrawHatsAllAtOnce();
  void PutsOnTheWoollyHat();
  void DrawsAnAbilityForTheRod();
  void LeavesAndSavesTheDeck();
  void LeavesForTheFeedFromTheHub();
  void FindsTheDeckDressedAfterARestart();
  void FightsInItAll();

  std::string staff;                     // worn from the start
  std::string hat;                       // the woolly hat put on
  UserEquipViewer::Stats dressedBefore;  // what the deck's pieces gave at the start
};

void EquipmentRoad::StartsWithASeededCloakAndScrolls() {
  FirstStart();
  const std::string player = Player()->objectId;
  Quit();  // so that no call of the first start's is still on its way
  SeedCloakAndScrolls(player);
  Launch();
  WaitForHub();
  ASSERT_TRUE(Piece(kCloak)) << "the seeded cloak";
  staff = Worn()[0];
  ASSERT_EQ(Piece(staff)->Level, 1);
  dressedBefore = WornStats();
}

void EquipmentRoad::OpensTheEquipmentFromTheHome() {
  Tap("homeBtn");
  driver->Wait(10);
  Tap("equipment");
  driver->WaitFor("EquipMenu/compose");
  Shot("menu");
}

// A first piece that fits an empty slot is a lesson: it points at the cloak, then at the pop-up's button.
void EquipmentRoad::PutsOnTheCloakAsTheLessonAsks() {
  WaitForLesson("InvenEquip2");
  Shot("lesson");
  Tap("InvenEquip2");
  WaitForLesson("equip");
  Shot("info");
  Tap("equip");
  driver->WaitUntil([] { return !Scenes::Find<EquipmentInfoPopup>(); }, "the pop-up to close");
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the lesson's end");
  EXPECT_EQ(Scenes::Find<EquipMenu>()->editing[2], kCloak);
}

// The book knows what the newcomer has had, and sets a piece beside their best of its base.
void EquipmentRoad::ComparesAPieceOfTheBook() {
  Tap("book");
  driver->WaitFor("EquipBook/BookEquip0");
  Tap("BookEquip0");
  driver->Wait(0.5f);
  Shot("book");
  EXPECT_TRUE(Scenes::Find<EquipBook>()->comparePopup->IsActive());
  // The staff of the book stands beside a staff of the player's, not beside the cloak of a higher tier.
  EXPECT_TRUE(Scenes::Find<EquipBook>()->comparePopup->myEquipTitle->GetText().find(
                  ClientUtil::GetLocalStr("EQUIPMENT_HAZEL_STAFF")) != std::string::npos);
  driver->Back();
  driver->Wait(0.5f);
}

// The staff, worn already, two levels up.
void EquipmentRoad::UpgradesTheStaffTwoLevels() {
  Tap("InvenEquip0");
  driver->WaitFor("EquipmentInfoPopup/upgrade");
  Tap("EquipmentInfoPopup/upgrade");
  driver->WaitFor("EquipmentUpgradePopup/plus");
  Tap("plus");
  Shot("upgrade");
  Tap("EquipmentUpgradePopup/upgrade");
  driver->WaitUntil([&] { return Piece(staff)->Level == 3; }, "the staff's new level");
  driver->Wait(1.5f);
  Shot("upgraded");
  Tap("EquipmentUpgradePopup/close");
  driver->WaitUntil([] { return !Scenes::Find<EquipmentUpgradePopup>(); }, "the upgrade to close");
  driver->Back();
  driver->Wait(0.5f);
}

// The upgraded staff and the two plain ones make a rowan rod, which keeps the staff's place and level.
void EquipmentRoad::ComposesTheStaffIntoARowanRod() {
  Tap("compose");
  driver->WaitFor("autoSelect");
  Shot("compose-empty");
  Tap("autoSelect");
  driver->WaitFor("composeThree");
  Shot("compose");
  Tap("composeThree");
  driver->WaitFor("EquipComposeResultPopup/fusion");
  driver->Wait(0.6f);
  Shot("fusion");
  driver->WaitUntil([] { return Scenes::Find<EquipComposeResultPopup>()->canClose; }, "the new piece shown");
  Shot("composed");
  driver->Back();
  driver->WaitUntil([&] { return Piece(staff)->MasterID == 7; }, "the rowan rod");
  EXPECT_EQ(Piece("seededStaff1"), nullptr);
  EXPECT_EQ(Piece("seededStaff2"), nullptr);
  driver->Wait(0.5f);
  Shot("compose-again");
}

// Every three plain pieces of a kind, up to the first tier at once: the straw hats become a woolly hat.
void EquipmentRoad::ComposesTheStrawHatsAllAtOnce() {
  Tap("composeAllMode");
  driver->WaitFor("tier1");
  if (Scenes::Find<EquipMenu>()->composeMenu->maxComposeAllTier != 1) Tap("tier1");
  Shot("compose-all");
  for (const auto& toggle : Scenes::Find<EquipMenu>()->composeMenu->composeTierBtns)
    EXPECT_EQ(toggle->isSelected, toggle->Idx == 1) << "only the chosen top tier is switched on";
  Tap("composeAll");
  driver->WaitFor("RewardPopup/button");
  driver->Wait(1);
  Shot("compose-all-rewards");
  Tap("RewardPopup/button");
  driver->WaitUntil([] { return !Piece("seededHat1") && !Piece("seededHat2") && !Piece("seededHat3"); },
                    "the hats composed");
  EXPECT_TRUE(Player()->allEquipItems.Any([](const auto& piece) { return piece->MasterID == kWoollyHat; }));
  driver->Wait(0.5f);
  driver->Back();  // the panel
  driver->Wait(0.5f);
}

// The woolly hat goes with the cloak: the wayfarer's set.
void EquipmentRoad::PutsOnTheWoollyHat() {
  Tap(Format("InvenEquip{0}", kWoollyHat));
  driver->WaitFor("EquipmentInfoPopup/equip");
  Tap("EquipmentInfoPopup/equip");
  driver->WaitUntil([] { return !Scenes::Find<EquipmentInfoPopup>(); }, "the pop-up to close");
  hat = Scenes::Find<EquipMenu>()->editing[3];
  ASSERT_EQ(Piece(hat)->MasterID, kWoollyHat);
}

// The rod's one slot drawn for the beacon staff, whose odds are on the screen.
void EquipmentRoad::DrawsAnAbilityForTheRod() {
  Tap("InvenEquip7");
  driver->WaitFor("EquipmentInfoPopup/ability");
  Tap("EquipmentInfoPopup/ability");
  driver->WaitFor("EquipAdditionalAbilityPopup/attach");
  Tap("InvenEquip6");
  Shot("ability");
  ExpectTheHubsBackButtonAlone(Scenes::Find<EquipAdditionalAbilityPopup>()->GetNode(), "the extra abilities");
  Tap("odds");
  driver->WaitFor("EquipAbilityChancePopup/spendTier");
  Shot("odds");
  EXPECT_TRUE(driver->IsFree("backBtn")) << "the hub's back button over the odds";
  // The odds of another type and of another tier spent, by its toggles and its drop-down.
  const Handle<EquipAbilityChancePopup> odds = Scenes::Find<EquipAbilityChancePopup>();
  const std::string staffOdds = odds->desc->GetText();
  Tap("type3");
  EXPECT_EQ(odds->curEquipType, 3);
  EXPECT_TRUE(odds->toggleBtns[3]->isSelected);
  EXPECT_FALSE(odds->toggleBtns[0]->isSelected);
  Tap("spendTier/header");
  Tap("\"Common\"");
  EXPECT_EQ(odds->spendTierBox->GetSelectedIndex(), 0);
  EXPECT_NE(odds->desc->GetText(), staffOdds) << "a lower tier spent draws lower tiers";
  CloseByTheHubsBackButtonOnItsBar("EquipAbilityChancePopup");
  driver->Wait(0.5f);
  Tap("attach");
  driver->WaitFor("confirmDrawNow");
  Shot("ability-confirm");
  Tap("confirmDraw/dim");
  EXPECT_TRUE(driver->IsVisible("confirmDrawNow")) << "a tap on the question's shade keeps it asking";
  Tap("confirmDrawNow");
  const Handle<EquipAdditionalAbilityPopup> draw = Scenes::Find<EquipAdditionalAbilityPopup>();
  driver->WaitUntil([&] { return draw->resultShowing; }, "the draw played");
  // While it plays, the slots take no touch and stand in the open, and nothing else is covered.
  Shot("ability-drawing");
  EXPECT_TRUE(driver->IsVisible("abilitySlot/lock"));
  EXPECT_FALSE(driver->IsFree("abilitySlot/lock"));
  EXPECT_TRUE(driver->IsFree("odds"));
  driver->WaitUntil([&] { return Piece(staff)->AdditionalAbility.Any([](int id) { return id >= 0; }); }, "an ability");
  EXPECT_EQ(Piece("seededBeacon"), nullptr);
  driver->Wait(1.5f);
  Shot("ability-drawn");
  driver->Back();
  driver->Wait(0.5f);
  driver->Back();
  driver->Wait(0.5f);
}

// Leaving by the hub's back button saves the deck: the page has no bar of its own, and the button stands over it clear
// of the bag.
void EquipmentRoad::LeavesAndSavesTheDeck() {
  CloseByTheHubsBackButton("EquipMenu");
  driver->WaitUntil([] { return Worn()[2] == kCloak; }, "the saved deck");
}

// A screen that leads to the feed asks the hub for it, and the hub closes every screen over the home on its way there:
// the deck is sent all the same. The equipment screen covers the top bar, so the ask is made as such a screen would.
void EquipmentRoad::LeavesForTheFeedFromTheHub() {
  Scenes::Find<EquipMenu>()->Send(EPopupMsg::OpenNewsFeedPopup);
  driver->WaitUntil([] { return !Scenes::Find<EquipMenu>(); }, "the screen closed by the hub");
  driver->WaitUntil([] { return Worn()[2] == kCloak; }, "the saved deck");
}

void EquipmentRoad::FindsTheDeckDressedAfterARestart() {
  Launch();
  WaitForHub();
  EXPECT_EQ(Worn()[2], kCloak);
  EXPECT_EQ(Worn()[3], hat);
  EXPECT_EQ(Worn()[0], staff);
  EXPECT_EQ(Piece(staff)->Level, 3);
  EXPECT_EQ(Piece(staff)->MasterID, 7);
  EXPECT_TRUE(Piece(staff)->AdditionalAbility.Any([](int id) { return id >= 0; }));
  EXPECT_LT(Player()->EquipEnchantScroll0, 40);
}

// The next battle wears it all, and its numbers are the new ones.
void EquipmentRoad::FightsInItAll() {
  OpenChapter(1);
  Tap("OutpostDungeonToken0/btn");
  driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()); }, "the entry screen");
  driver->Wait(1);
  Tap("helper#1");  // alone
  Tap("start");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  driver->Wait(0.5f);
  Shot("battle");
  const Handle<UserEquipViewer> shown = Battle()->equipViewer;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->equipppedItems[2]->GetObjID(), kCloak);
  const Ref<EquipmentInfo> rod = shown->equipppedItems[0]->GetData();
  ASSERT_TRUE(rod);
  EXPECT_EQ(rod->MasterID, 7);
  EXPECT_EQ(rod->Level, 3);
  EXPECT_TRUE(rod->AdditionalAbility.Any([](int id) { return id >= 0; }));
  UserEquipViewer::Stats fought;
  UserEquipViewer::GetStatData(Battle()->master->battleOrigin->User->EquipInfos, fought, false);
  EXPECT_EQ(fought, WornStats());
  EXPECT_NE(fought, dressedBefore);
  // The hat gives recovery alone, so the health it adds is the cloak's set bonus.
  const auto withoutHat = Battle()->master->battleOrigin->User->EquipInfos.Select(
      [&](const Ref<EquipmentInfo>& piece) { return piece && piece->objectId == hat ? nullptr : piece; });
  UserEquipViewer::Stats unpaired;
  UserEquipViewer::GetStatData(withoutHat, unpaired, false);
  const Ref<EquipAbility> bonus = Piece(kCloak)->GetMasterEquip()->SetEquipInfo->Abilities[0];
  EXPECT_NEAR(fought["IncreaseMaxHPRatio"] - unpaired["IncreaseMaxHPRatio"], bonus->GetTotalParam(1), 1e-9);
}

}  // namespace

TEST_F(EquipmentRoad, ACloakIsPutOnAndTheStaffUpgradedComposedAndGivenAnAbilityByTouchAndAllOfItLastsARestart) {
  ASSERT_NO_FATAL_FAILURE(StartsWithASeededCloakAndScrolls());
  OpensTheEquipmentFromTheHome();
  PutsOnTheCloakAsTheLessonAsks();
  ComparesAPieceOfTheBook();
  UpgradesTheStaffTwoLevels();
  ComposesTheStaffIntoARowanRod();
  ComposesTheStrawHatsAllAtOnce();
  ASSERT_NO_FATAL_FAILURE(PutsOnTheWoollyHat());
  DrawsAnAbilityForTheRod();
  LeavesAndSavesTheDeck();
  FindsTheDeckDressedAfterARestart();
  ASSERT_NO_FATAL_FAILURE(FightsInItAll());
}

TEST_F(EquipmentRoad, ACloakPutOnIsSavedWhenTheHubClosesTheScreenOnTheWayToTheFeed) {
  ASSERT_NO_FATAL_FAILURE(StartsWithASeededCloakAndScrolls());
  OpensTheEquipmentFromTheHome();
  PutsOnTheCloakAsTheLessonAsks();
  LeavesForTheFeedFromTheHub();
  Launch();
  WaitForHub();
  EXPECT_EQ(Worn()[2], kCloak);
}
