// The card menu: its order of the cards that may stand in a deck slot, the starting member and the way back, and what
// it offers for a card that is not the player's.

#include "features/cards/card_menu/card_menu.h"
#include "base/json.h"
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/util.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "features/cards/growth/card_bt_menu.h"
#include "features/cards/growth/enchant_menu.h"
#include "features/cards/growth/evolve_menu.h"
#include "platform/device/preferences.h"
#include "platform/render/screen.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr int kFireKnightSlot = 0;
constexpr int kDameCinder = 27;  // a second fire knight, of tier 2

Ref<CardInfo> Owned(int id, int masterCardID, int level = 1, int grade = 0) {
  const auto card = New<CardInfo>();
  card->ID = id;
  card->MasterCardID = masterCardID;
  card->objectId = Format("card{0}", id);
  card->Level = level;
  card->Grade = grade;
  card->UpdateBasicInfo();
  return card;
}

// A card skill of the given magic, added to the master table; its ID.
int AddCardSkill(const std::string& cardMagic) {
  auto& skills = MasterTable::Instance().MasterSkill;
  const auto skill = New<MasterSkill>();
  Util::ReadJson(R"({"MonMagic": "None", "UserMagic": "None", "DungeonMagic": "None",
      "CardTarget": "None", "MonTarget": "None", "ActivateTiming": "None", "ActivateCondition": "None",
      "Param1Mod": "None", "Param2Mod": "None", "Param1": [0], "Param2": [0], "MaxLv": 1})",
                 *skill);
  skill->CardMagic = cardMagic;
  skill->ID = skills.Count();
  skill->Enabled = true;
  skills.Add(skill);
  return skill->ID;
}

// A transcendence skill that grants the master skill.
Ref<TrSkill> GrantingTrSkill(int masterSkillID) {
  const auto skill = New<TrSkill>();
  skill->ID = MasterTable::Instance().MasterTR.First()->ID;
  skill->Name = MasterTable::Instance().MasterTR.First()->Name;
  skill->SkillParam1 = masterSkillID;
  skill->SkillParam2 = 1;
  return skill;
}

class CardMenuTest : public ScreenTest {
 protected:
  CardMenuTest() {
    anchor = Show<Widget>(R"(<Widget name="tableCard" size="100 140" pos="0 -300"/>)");
    deck = std::make_shared<List<int>>(user->BattleSetting[0]->CardList);
  }
  Handle<CardMenu> OpenOnSlot(int slot, Dict trSlots = {}) {
    return Open<CardMenu>("CardMenu", [&](Handle<CardMenu> menu) {
      menu->Open(user, 0, slot, deck, std::make_shared<Dict>(trSlots), anchor);
    });
  }
  List<int> ListedIDs(const Handle<CardMenu>& menu) {
    return menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().Select(
        [](const auto& row) { return row->GetData()->ID; });
  }

  Handle<Widget> anchor;
  std::shared_ptr<List<int>> deck;
};

}  // namespace

TEST_F(CardMenuTest, EachOrderSortsByItsKeysAndKeepsThePlayersOrderAmongEquals) {
  // Masters: 0 and 27 are fire knights of tiers 0 and 2; 54 is of tier 4; 0 to 26 are starting cards.
  const auto cards = List<Ref<CardInfo>>{Owned(1, 27, 10), Owned(2, 0, 30), Owned(3, 27, 5), Owned(4, 9, 1)};
  const auto ids = [&](int order) {
    List<Ref<CardInfo>> sorted = cards;
    CardMenu::SortBy(order, sorted);
    return sorted.Select([](const Ref<CardInfo>& card) { return card->ID; });
  };
  // By tier, a starting card before another, then by master: the two copies of 27 keep their order.
  EXPECT_EQ(ids(-1), (List<int>{2, 4, 1, 3}));
  // By level first.
  EXPECT_EQ(ids(0), (List<int>{4, 3, 1, 2}));
  // An order that the chooser does not have leaves the player's order.
  EXPECT_EQ(ids(9), (List<int>{1, 2, 3, 4}));
}

TEST_F(CardMenuTest, ADeckSlotListsOnlyTheCardsThatFitItAndChangesTheEditedDeckOnly) {
  user->allCards.Add(Owned(900, kDameCinder, 80, 4));
  user->allCards.Add(Owned(901, 9));  // a water knight: not for the fire knight's slot
  const int stored = (*deck)[kFireKnightSlot];
  const auto menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);
  EXPECT_EQ(ListedIDs(menu).Count(), 2);
  EXPECT_TRUE(ListedIDs(menu).Contains(900));
  EXPECT_FALSE(ListedIDs(menu).Contains(901));
  Shot("card-menu-slot");

  for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
    if (row->GetData()->ID == 900) menu->cardPopList->SetCenter(row);
  }
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 900);
  driver->Tap("startingMember");
  EXPECT_EQ((*deck)[kFireKnightSlot], 900);
  EXPECT_EQ(user->BattleSetting[0]->CardList[kFireKnightSlot], stored) << "the stored deck waits for the editor";
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("CardListUpdated"); }));
  Shot("card-menu-put-in");
  const auto marks = [&] {
    Map<int, std::string> shown;
    for (const auto& row : menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()) {
      shown.Set(row->GetData()->ID, std::string(row->startingMemberMark->IsActive() ? "stored" : "") +
                                        (row->newStartingMemberMark->IsActive() ? "new" : ""));
    }
    return shown;
  };
  // Until the editor keeps the deck, the replaced card is still the stored one and the chosen one is new.
  EXPECT_EQ(marks(), (Map<int, std::string>{{stored, "stored"}, {900, "new"}}));
  driver->Tap("rollback");
  EXPECT_EQ((*deck)[kFireKnightSlot], stored);
  EXPECT_EQ(marks(), (Map<int, std::string>{{stored, "stored"}, {900, ""}}));
}

// A new order gathers the cards on the centred one, deals them out in that order and keeps the same card centred;
// the order already chosen moves nothing.
TEST_F(CardMenuTest, ANewOrderDealsTheCardsAgainAroundTheSameCentredCard) {
  user->allCards.Add(Owned(900, kDameCinder, 80, 4));
  user->allCards.Add(Owned(901, kDameCinder, 2));
  Preferences::SetInt(CardMenu::kSortPreference, static_cast<int>(CardMenu::CardSortEnum::Tier));
  const auto menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);
  menu->SetCenter(menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()
                      .Find([](const auto& row) { return row->GetData()->ID == 901; })
                      ->cardViewer);
  Settle();
  ASSERT_EQ(menu->SelectedCard()->ID, 901);
  const auto moved = [&] {
    return menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().Count(
        [](const auto& row) { return row->cardViewer->GetNode()->LocalPosition() != Vec3{}; });
  };

  menu->SetSortIndex(static_cast<int>(CardMenu::CardSortEnum::Tier));
  engine->StepFor(0.1f);
  EXPECT_EQ(moved(), 0) << "the same order again starts nothing";

  menu->SetSortIndex(static_cast<int>(CardMenu::CardSortEnum::Level));
  engine->StepFor(0.1f);
  EXPECT_GT(moved(), 0) << "gathering";
  Settle();
  EXPECT_EQ(moved(), 0);
  List<Ref<CardInfo>> expected = user->GetCardsByIndex(kFireKnightSlot, *deck);
  CardMenu::SortBy(static_cast<int>(CardMenu::CardSortEnum::Level), expected);
  EXPECT_EQ(ListedIDs(menu), expected.Select([](const Ref<CardInfo>& card) { return card->ID; }));
  EXPECT_EQ(menu->SelectedCard()->ID, 901);
  EXPECT_TRUE(menu->cardPopList->GetAllItems<UIListItemCardMenuItem>().All(
      [](const auto& row) { return row->cardViewer->GetNode()->IsActive(); }));
}

TEST_F(CardMenuTest, ACardThatIsNotThePlayersOffersNoGrowth) {
  const Ref<CardInfo> other = CardInfo::CreateMockCardInfo(CardInfo::NOT_OWNED_ID, kDameCinder, 40, 2);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, other, anchor, 0); });
  ASSERT_TRUE(menu);
  EXPECT_FALSE(menu->repCardBtn->IsActiveInScene());
  EXPECT_FALSE(menu->BTBtnRoot->IsActiveInScene());
  EXPECT_FALSE(driver->IsVisible("rollback"));
  EXPECT_FALSE(menu->enchantBtn->IsInteractable());
  EXPECT_FALSE(menu->sortBox->GetNode()->IsActiveInScene());
  Shot("card-menu-other");
}

TEST_F(CardMenuTest, TheEnchantPageOffersWhatIsHeldAndCutsAChoicePastTheLimit) {
  user->Inventory.Clear();
  user->Gold = 123456789;
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  const Handle<EnchantMenu> page = menu->enchantMenu;
  EXPECT_TRUE(page->buyBtn->IsActiveInScene()) << "none held";
  EXPECT_FALSE(page->autoSelectBtn->IsActiveInScene());
  EXPECT_FALSE(page->enchantBtn->IsInteractable());

  for (const auto& kind : MasterTable::Const()->CardExpItems) {
    const auto item = New<InventoryItem>();
    item->ItemType = kind->Type;
    item->Amount = 9999;
    user->Inventory.Add(item);
  }
  page->UpdateUserInfo();
  page->ExpItemChanged();
  driver->Tap("autoSelect");
  Settle();
  EXPECT_GE(page->GetTotalExp(), page->maxExp);
  EXPECT_LT(page->GetTotalExp() - page->maxExp, page->createdItems.Last()->info->Exp) << "only whole surplus units";
  EXPECT_FALSE(page->createdItems[0]->button->IsInteractable()) << "nothing more can be added at the limit";
  Shot("card-menu-enchant");
}

// The wheel's pages of a set height keep their top and reach down to the wheel's bottom edge on a taller screen, and
// go back to their size on the usual one; the skills' page, which follows the wheel, stays as it is.
TEST_F(CardMenuTest, ThePagesOfTheWheelReachItsBottomOnATallerScreen) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  const Handle<CardManageBoxSpinner> wheel = menu->cardManageBox;
  const Widget* box = Widget::On(*wheel->GetNode());
  const Widget* page = Widget::On(*wheel->boxList[static_cast<int>(CardManageBoxSpinner::PageType::Enchant)]);
  ASSERT_TRUE(box && page);
  const auto edges = [&] { return page->BoundsIn(wheel->GetNode()); };
  const Rect usual = edges();
  EXPECT_NEAR(usual.Bottom(), box->LocalRect().Bottom(), 1) << "made for the usual screen";
  const float usualHeight = box->Height();

  for (const auto& [width, height] : {std::pair{540, 1260}, std::pair{768, 1024}, std::pair{540, 960}}) {
    SCOPED_TRACE(Format("{0}x{1}", width, height));
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    const Rect fitted = edges();
    EXPECT_NEAR(fitted.Bottom(), box->LocalRect().Bottom(), 1) << "no band beneath the page";
    // Its top follows the wheel's middle, as it was laid out.
    EXPECT_NEAR(fitted.Top() - box->LocalRect().Center().y, usual.Top() - (usual.Bottom() + usualHeight / 2), 1);
    EXPECT_GE(fitted.height, usual.height - 0.5f) << "never shorter than it was made";
  }
  EXPECT_NEAR(edges().height, usual.height, 0.5f) << "back to its size on the usual screen";
}

TEST_F(CardMenuTest, ACardIsFullOnlyOnePointShortOfWhatItsBreakthroughAllows) {
  const Ref<CardInfo> card = Owned(950, kDameCinder);
  card->BTLevel = 2;
  card->BTAddLevel = 2;
  const int req = card->GetReqBTExp(2);
  for (const auto& [addLevel, exp, full] :
       {std::tuple{2, req - 1, true}, {2, req - 2, false}, {1, req - 1, false}, {2, 0, false}}) {
    card->BTAddLevel = addLevel;
    card->BTCurrentExp = exp;
    EXPECT_EQ(CardBTMenu::IsFull(*card), full) << addLevel << " " << exp;
  }
}

TEST_F(CardMenuTest, TheBreakthroughScreenOffersWhatTheCardCanBuyAndRefusesTheRestWithItsReason) {
  const Ref<CardInfo> hero = Owned(960, kDameCinder, 99, 5);
  hero->HeroPiece = 40;
  hero->BTDecCost = 0;
  user->allCards.Add(hero);
  const auto screen = Open<CardBTMenu>("CardBTMenu", [&](Handle<CardBTMenu> bt) { bt->Open(user, hero, 0, {}); });
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->btBtn->IsActiveInScene());
  EXPECT_TRUE(screen->newNoti->IsActiveInScene()) << "40 pieces pay the first breakthrough";
  EXPECT_TRUE(screen->enchantOffBtn->IsActiveInScene()) << "nothing to feed before a breakthrough";
  EXPECT_FALSE(screen->costUpgradeBox->BtnUpgrade->IsActiveInScene());
  Shot("breakthrough-screen");

  driver->Tap("levelUpOff");
  Settle();
  EXPECT_TRUE(hub->toasts.Any([](const std::string& text) { return text.find("Break through first") == 0; }));
  EXPECT_FALSE(driver->IsVisible("upgradeCost")) << "the cost upgrade is not offered before its bonus level";
  driver->Tap("breakthrough");
  Settle();
  EXPECT_TRUE(screen->btUpgradeMenu->upgradeBtn->IsActiveInScene());
  Shot("breakthrough-panel");
}

TEST_F(CardMenuTest, AStatRowCapsTheTeamsShareAtTheBaseAndMakesRoomForItOnce) {
  const auto row = Show<CardDetailStat>(R"(<Widget component="CardDetailStat" size="152 60">
      <Label id="baseStat"/> <Label id="addStat"/> <Label id="plusStat" pos="-20 0"/> <Label id="teamStat"/>
      <Label id="etcStat" pos="20 0"/> <Widget id="detail"/>
    </Widget>)");
  ASSERT_TRUE(row);
  const auto stat = New<CardStat>();
  for (const auto& [base, team, shown] : {std::tuple{100, 150, "+100"}, {100, 40, "+40"}, {-5, 30, "0"}}) {
    stat->baseStat[0] = base;
    stat->teamBonus[0] = team;
    row->Apply(stat, 0);
    EXPECT_EQ(row->teamStat->GetText(), shown) << base << " " << team;
  }
  row->ShowDetailStat();
  engine->StepFor(0.3f);
  const float opened = row->plusStat->GetNode()->LocalPosition().x;
  row->Apply(stat, 0);
  row->HideDetailStat();
  engine->StepFor(0.3f);
  row->ShowDetailStat();
  engine->StepFor(0.3f);
  EXPECT_EQ(row->plusStat->GetNode()->LocalPosition().x, opened) << "the room for the team's share is made once";
}

// Items that the server does not hold (spent on another device) are refused: the player reads why, and the card and
// the choice stay as they were.
TEST_F(CardMenuTest, ARefusedEnchantSaysWhyAndLeavesTheCardAndTheChoice) {
  Connect();
  user->Gold = 100000;
  const auto item = New<InventoryItem>();
  item->ItemType = "CardExp1";
  item->Amount = 5;
  user->Inventory.Add(item);
  const Ref<CardInfo> hero = user->allCards[0];
  const int exp = hero->exp();
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  driver->Tap("enchant");
  Settle();
  driver->Tap("expItem0/add");
  driver->Tap("enchantNow");
  driver->WaitUntil([&] { return !hub->toasts.Empty(); }, "the refusal");
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("SHORTAGE_HELD", false, ClientUtil::GetLocalStr("CardExp1")));
  EXPECT_EQ(user->GetCardInfo(hero->ID)->exp(), exp);
  EXPECT_EQ(menu->enchantMenu->GetTotalExp(), 50) << "the choice stays for another try";
  EXPECT_FALSE(menu->upgradeResult->GetNode()->IsActive());
}

TEST_F(CardMenuTest, AFreePlaceOpensOnTheCardsThatMayFillItAndTheChosenOneFillsIt) {
  const int puddle = (*deck)[9];
  (*deck)[9] = user->BattleSetting[0]->CardList[9] = BattleSetting::kEmptySlot;
  const auto menu = OpenOnSlot(9);
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->SelectedCard());
  EXPECT_EQ(menu->SelectedCard()->ID, puddle);
  driver->Tap("startingMember");
  EXPECT_EQ((*deck)[9], puddle);
  driver->Tap("rollback");
  EXPECT_EQ((*deck)[9], BattleSetting::kEmptySlot) << "back to the stored deck's free place";
}

// Turning a wild hero back asks first, naming only the decks whose slot it would no longer fit; a no keeps it wild.
TEST_F(CardMenuTest, ALostWildSkillAsksForTheDecksItWouldNoLongerFit) {
  constexpr int kWaterKnightSlot = 9;
  const Ref<CardInfo> card = Owned(900, kDameCinder, 80, 4);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TrSkill = GrantingTrSkill(AddCardSkill("WildAtb"));
  card->UpdateBasicInfo();
  ASSERT_EQ(card->atb, CardAttribute::Wild);
  const std::string skillName = card->TrSkill->GetName();
  ASSERT_FALSE(skillName.empty());
  user->allCards.Add(card);
  // The first deck holds it in a water slot, a second in its own fire slot.
  const Ref<BattleSetting> other = Util::DeepCopy(user->BattleSetting[0]);
  other->CardDeckName = "Embers";
  other->CardList[kFireKnightSlot] = card->ID;
  user->BattleSetting[0]->CardList[kWaterKnightSlot] = card->ID;
  user->BattleSetting[0]->CardDeckName = "";
  user->BattleSetting.Add(other);
  const auto menu = OpenOnSlot(kFireKnightSlot);
  ASSERT_TRUE(menu);

  int changes = 0;
  for (const std::string press : {"no", "yes"}) {
    menu->CheckInvalidDeck(card, [&] { ++changes; }, "LABEL_TR_OFF_WILD_CARD3");
    driver->WaitFor("yes");
    EXPECT_FALSE(card->IsTr) << "judged as it would be";
    const std::string asked = driver->Tree();
    const std::string firstDeck =
        ClientUtil::GetLocalStr("LABEL_DECK_PRESET_WITH_NAME", false, 1, ClientUtil::GetLocalStr("DECK_PRESET"));
    EXPECT_NE(asked.find(firstDeck), std::string::npos) << asked;
    EXPECT_EQ(asked.find("Embers"), std::string::npos) << "the deck where it still fits is not named";
    EXPECT_NE(asked.find(skillName), std::string::npos) << "the skill it loses is named";
    Shot("tr-off-invalid-deck");
    driver->Tap(press);
    Settle();
    EXPECT_EQ(changes, press == "yes" ? 1 : 0);
    if (press == "no") EXPECT_TRUE(card->IsTr && card->atb == CardAttribute::Wild) << "a no keeps the hero as it was";
  }

  // In no deck's slot that it would not fit: the change runs at once.
  user->BattleSetting[0]->CardList[kWaterKnightSlot] = 9999;
  card->IsTr = true;
  card->UpdateBasicInfo();
  menu->CheckInvalidDeck(card, [&] { ++changes; }, "LABEL_TR_OFF_WILD_CARD3");
  Settle();
  EXPECT_EQ(changes, 2);
  EXPECT_NE(Top()->GetName(), "YesNoPopupBox");
}

TEST_F(CardMenuTest, ThePanelsFollowTheTranscendenceOfTheCardInTheMiddleAndOfItsUpdates) {
  const Ref<CardInfo> plain = Owned(900, kDameCinder, 80, 4);
  const Ref<CardInfo> graded = Owned(901, kDameCinder, 80, 4);
  graded->TrGrade = 0;  // its transcended form turned off
  user->allCards.Add(plain);
  user->allCards.Add(graded);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) {
    m->Open(user, List<Ref<CardInfo>>{plain, graded}, anchor, std::make_shared<Dict>());
  });
  ASSERT_TRUE(menu);
  const auto infoLook = [&] { return menu->infoBox->GetNode()->Get<Plate>()->SpriteName(); };
  EXPECT_EQ(infoLook(), "");
  menu->cardPopList->SetCenter(menu->cardPopList->GetAllItems<UIListItemCardMenuItem>()[1]);
  Settle();
  EXPECT_EQ(infoLook(), "panel_tr");
  Shot("card-menu-transcended");
  // The card in the middle changes under the menu: it is turned back.
  const Ref<CardInfo> back = Util::DeepCopy(graded);
  back->TrGrade = -1;
  menu->UpdateSelectedCard(back);
  EXPECT_EQ(infoLook(), "");
}

// A new card among a slot's cards is the one the list opens on, the last in the list's order; while a lesson teaches
// to use the slot's own card, the list opens on that one.
TEST_F(CardMenuTest, ASlotOpensOnItsLastNewCardUnlessALessonUsesTheSlotsOwn) {
  const int stored = (*deck)[kFireKnightSlot];
  user->allCards.Add(Owned(900, kDameCinder, 10));
  user->allCards.Add(Owned(901, kDameCinder, 20));
  user->NotiData = New<NotiData>();
  user->NotiData->NewCards = {Util::DeepCopy(user->GetCardInfo(901)), Util::DeepCopy(user->GetCardInfo(900))};
  const auto opened = [&] {
    const auto menu = OpenOnSlot(kFireKnightSlot);
    const int id = menu && menu->SelectedCard() ? menu->SelectedCard()->ID : -1;
    if (menu) menu->Close();
    Settle();
    return id;
  };
  EXPECT_EQ(opened(), 901) << "two copies of one hero keep the player's order: 901 is the later";
  services.tutorialShowing = true;
  services.tutorialStep = "_UseCard";
  EXPECT_EQ(opened(), stored);
  services.tutorialStep = "SetLegendCardRep";
  EXPECT_EQ(opened(), 901) << "another lesson leaves the new card first";
}

// Held, the preview shows the hero transcended at its highest level and grade; let go, the hero as it is. Only an
// opener that lets the player look offers it.
TEST_F(CardMenuTest, TheTranscendencePreviewShowsTheHighestTranscendedHeroWhileHeld) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  Settle();
  EXPECT_FALSE(driver->IsVisible("trPreview"));
  menu->SetShowTRPreviewBtn(true);
  ASSERT_TRUE(driver->IsVisible("trPreview"));
  const Handle<MenuCardViewer> viewer = menu->GetSelectedCardViewer();
  ASSERT_TRUE(viewer && viewer->level);
  const std::string ownLevel = viewer->level->GetText();
  driver->Grab("trPreview");
  // Only the card's figure and grades turn: it keeps telling its own level beside the panel's highest.
  EXPECT_EQ(viewer->level->GetText(), ownLevel);
  const Ref<CardInfo> shown = menu->infoBox->ci;
  EXPECT_NE(shown, hero);
  EXPECT_TRUE(shown->IsTr);
  EXPECT_EQ(shown->MasterCardID, hero->MasterCardID);
  EXPECT_EQ(shown->level(), shown->maxLevel());
  Shot("card-menu-tr-preview");
  driver->LetGo();
  EXPECT_EQ(menu->infoBox->ci, hero);
  EXPECT_FALSE(hero->IsTr);
}

// A hero whose skill turns it into another shows that form while the button is held, once however often it is
// pressed, and its own afterwards; leaving the card ends the preview too.
TEST_F(CardMenuTest, TheTransformPreviewLendsTheHeroTheOtherFormAndGivesItBack) {
  auto& skills = MasterTable::Instance().MasterSkill;
  const auto transform = New<MasterSkill>();
  transform->ID = skills.Count();
  transform->CardMagic = "Transform";
  transform->CardTarget = "Me";
  transform->ExtraParams.Set("TransformCardID", kDameCinder);
  skills.Add(transform);
  const auto skill = Util::DeepCopy(skills[MasterTable::Instance().MasterCard[0]->Skill1]);
  skill->ID = skills.Count();
  skill->SubSkillIDs = {transform->ID};
  skills.Add(skill);
  const Ref<CardInfo> hero = user->allCards[0];
  const int master = hero->MasterCardID;
  const List<int> own = hero->skillIDs;
  hero->skillIDs = {skill->ID, own.GetOr(1, 0), own.GetOr(2, 0)};
  ASSERT_EQ(hero->GetTransformableMasterCardId(), kDameCinder);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  Settle();
  ASSERT_TRUE(driver->IsVisible("transform")) << "shown once the list has opened";

  menu->ShowTransformCard();
  menu->ShowTransformCard();
  EXPECT_EQ(hero->MasterCardID, kDameCinder);
  const auto form = MasterTable::Instance().MasterCard[kDameCinder];
  EXPECT_EQ(hero->skillIDs, (List<int>{form->Skill1, form->Skill2, form->Skill3}));
  Shot("card-menu-transform");
  menu->ShowOriginalCard();
  EXPECT_EQ(hero->MasterCardID, master);
  EXPECT_EQ(hero->skillIDs[0], skill->ID);
  menu->ShowOriginalCard();
  EXPECT_EQ(hero->MasterCardID, master) << "nothing to give back twice";

  menu->ShowTransformCard();
  menu->ShowRelativeCard();
  EXPECT_EQ(hero->MasterCardID, master) << "a side screen sees the hero's own form";
}

namespace {

Routine FillBar(Handle<CardInfoViewer> panel, Ref<CardInfo> target, std::shared_ptr<List<int>> seen,
                std::shared_ptr<bool> done) {
  co_await panel->UpdateExpBar(target, [panel, seen] { seen->Add(panel->ci->level()); });
  *done = true;
}

Routine ShowRemoved(Handle<CardMenu> menu, Dict data, std::shared_ptr<bool> done) {
  co_await menu->ShowRemovedTargetSkill(data);
  *done = true;
}

}  // namespace

// From level 3 with 40 of its experience to level 5 with 20: two cycles fill the bar, each a level with its action,
// and a last one runs to 20; the panel then holds the new card.
TEST_F(CardMenuTest, TheInfoPanelsBarRunsThroughEachLevelGainedAndEndsOnTheNewCard) {
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  const Ref<CardInfo> shown = Owned(900, hero->MasterCardID, 3);
  shown->SetCurrentExp(40);
  const Ref<CardInfo> after = Owned(900, hero->MasterCardID, 5);
  after->SetCurrentExp(20);
  menu->infoBox->Apply(shown, 0);
  const auto levels = std::make_shared<List<int>>();
  const auto ended = std::make_shared<bool>(false);
  menu->StartRoutine(FillBar(menu->infoBox, after, levels, ended));
  for (int i = 0; i < 40 && !*ended; ++i) engine->StepFor(0.25f);
  ASSERT_TRUE(*ended);
  EXPECT_EQ(*levels, (List<int>{4, 5}));
  EXPECT_EQ(menu->infoBox->ci, after);
  EXPECT_EQ(shown->level(), 5) << "the card shown is advanced level by level";
}

// A transcendence ticket's answer has already brought the transcended card into the player's record, as every answer
// does; the presentation still lights up, one at a time, the grades that the card had reached before it.
TEST_F(CardMenuTest, ATicketsPresentationStepsFromTheCardAsItWasBeforeTheAnswer) {
  user->TRTicket = 5;
  const Ref<CardInfo> hero = Owned(901, kDameCinder, 35, 0);  // at the cap of its first grade and of its second
  user->allCards.Add(hero);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  menu->UseTRTicket();
  Settle();
  driver->Tap("useTicket");
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "TranscendenceByTRTicket");
  const Ref<CardInfo> transcended = Owned(901, kDameCinder, 99, 5);
  transcended->TrGrade = 0;
  const Dict reply = {{"ErrNo", "0"},
                      {"AddedCards", Value(List<Value>{ParseJson(ToJson(Value(transcended)))})},
                      {"UserCardInfo", ParseJson(ToJson(Value(transcended)))}};
  user->ApplyUserDiff(reply);
  ASSERT_EQ(user->GetCardInfo(901)->Grade, 5);
  offline->calls.Last().finish({.reply = reply});
  List<int> grades;
  for (int i = 0; i < 60 && menu->infoBox->ci && menu->infoBox->ci->Grade < 5; ++i) {
    if (!grades.Contains(menu->infoBox->ci->Grade)) grades.Add(menu->infoBox->ci->Grade);
    engine->StepFor(0.1f);
  }
  EXPECT_EQ(grades, (List<int>{1, 2})) << "two grades light up in turn, from the card as it was";
  driver->WaitUntil([&] { return menu->infoBox->ci->Grade == 5; }, "the presentation to end on the transcended card");
}

// The targets that a new grade took off are named once each, in the order first given, and the routine waits for
// the box to close.
TEST_F(CardMenuTest, RemovedTargetsAreNamedOnceEachAndTheRoutineWaitsForTheBox) {
  auto& options = MasterTable::Instance().MasterTR;
  ASSERT_GT(options.Count(), 12);
  const Ref<CardInfo> hero = user->allCards[0];
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  ASSERT_TRUE(menu);
  auto ended = std::make_shared<bool>(false);
  const Dict reply{{"RemovedTargetTRSkillIDs", List<Value>{12, "12", 7}}};
  menu->StartRoutine(ShowRemoved(menu, reply, ended));
  Settle();
  const std::string asked = driver->Tree();
  EXPECT_NE(asked.find(options[12]->GetName()), std::string::npos) << asked;
  EXPECT_NE(asked.find(options[7]->GetName()), std::string::npos) << asked;
  EXPECT_EQ(asked.find(options[12]->GetName()), asked.rfind(options[12]->GetName())) << "named once";
  EXPECT_LT(asked.find(options[12]->GetName()), asked.find(options[7]->GetName()));
  EXPECT_FALSE(*ended);
  Shot("removed-targets");
  driver->Tap("ok");
  Settle();
  EXPECT_TRUE(*ended);

  ended = std::make_shared<bool>(false);
  menu->StartRoutine(ShowRemoved(menu, Dict{}, ended));
  EXPECT_TRUE(*ended) << "nothing removed, nothing to wait for";
}

// A transcendence slot's skill may free the hero's element or job for a deck slot; an empty one leaves it as it is.
TEST_F(CardMenuTest, ASlotsWildSkillDecidesWhetherTheHeroStillFitsItsDeckSlot) {
  constexpr int kMarcus = 7;         // a fire paladin
  constexpr int kWaterPaladin = 16;  // the deck slot of water's paladin
  constexpr int kFirePaladin = 7;
  const Ref<CardInfo> card = Owned(900, kMarcus);
  card->IsTr = true;
  card->TRSkillSlotStates = {0, 0, 0};
  card->TrSkill = GrantingTrSkill(AddCardSkill("None"));
  card->TRSkills = {GrantingTrSkill(AddCardSkill("WildAtb")), GrantingTrSkill(AddCardSkill("WildJob"))};
  const struct {
    int trSlot, deckSlot;
    bool fits;
  } cases[] = {
      {0, kFirePaladin, true},   {0, kWaterPaladin, false},  {1, kWaterPaladin, true},
      {2, kWaterPaladin, false}, {2, kFireKnightSlot, true}, {1, kFireKnightSlot, false},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(CardMenu::FitsDeckSlot(card, each.trSlot, each.deckSlot), each.fits)
        << each.trSlot << " " << each.deckSlot;
  }
  card->TRSkills[0] = GrantingTrSkill(AddCardSkill("WildCard"));
  EXPECT_TRUE(CardMenu::FitsDeckSlot(card, 1, kWaterPaladin));
  EXPECT_TRUE(CardMenu::FitsDeckSlot(card, 1, kFireKnightSlot + 9 + 1)) << "a water warrior's slot too";
}

// A locked slot sells the card's first locked place, whichever locked slot was tapped; a switch in a deck slot is
// refused when the hero would no longer fit it, naming what the hero is without the skill.
TEST_F(CardMenuTest, TheSlotsSellTheFirstLockedPlaceAndRefuseASwitchThatNoLongerFits) {
  constexpr int kMarcus = 7;  // a fire paladin
  constexpr int kWaterPaladin = 16;
  auto& prices = MasterTable::Const()->TRSkillSlotPrice;
  const List<int> shipped = prices;
  prices = {100, 300, 700, 1500};
  const Ref<CardInfo> card = Owned(900, kMarcus, 80, 4);
  card->IsTr = true;
  card->TrGrade = 0;
  card->TRSkillSlotStates = {0, 5, 6, CardInfoBase::LOCKED_TR_SLOT};
  card->TrSkill = GrantingTrSkill(AddCardSkill("None"));
  card->TRSkills = {GrantingTrSkill(AddCardSkill("WildAtb")), GrantingTrSkill(AddCardSkill("WildCard"))};
  card->UpdateBasicInfo(1, false);
  user->allCards.Add(card);
  (*deck)[kWaterPaladin] = card->ID;
  const auto menu = OpenOnSlot(kWaterPaladin, {{"900", 1}});
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->SelectedCard(), card);
  EXPECT_TRUE(menu->trSkillSlotRoot->IsActiveInScene());

  menu->TrSlotClicked(card->ID, 3);
  driver->WaitFor("yes");
  EXPECT_NE(driver->Tree().find(ClientUtil::GetLocalStr("PopupDesc_Unlock_TrSkillSlot", false, 1500)),
            std::string::npos);
  driver->Tap("no");
  Settle();

  hub->heard.Clear();
  menu->TrSlotClicked(card->ID, 2);
  EXPECT_EQ(menu->GetTrSkillIdx(card->ID), 2);
  EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("TopBarUserStat"); }))
      << "the deck's stats with the new choice";

  menu->TrSlotClicked(card->ID, 0);
  EXPECT_EQ(menu->GetTrSkillIdx(card->ID), 2) << "a fire paladin does not fit water's place";
  ASSERT_FALSE(hub->toasts.Empty());
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("CantChangeTrSlotIdxByMismatchAtbJob") + "\n" +
                                    ClientUtil::GetLocalStr("Origin_Atb_Job", false, ClientUtil::GetLocalStr("Fire"),
                                                            ClientUtil::GetLocalStr("CODE_JOB8")));
  prices = shipped;
}

// While a match is searched for, the hero keeps its transcendence: neither turned off nor given a transcendence grade.
TEST_F(CardMenuTest, ASearchForAMatchHoldsTheHerosTranscendence) {
  // At the top ordinary grade: its next step is a transcendence.
  const int topGrade = FindByID(MasterTable::Instance().MasterCard, kDameCinder)->LvLimit.Count();
  const Ref<CardInfo> card = Owned(900, kDameCinder, 80, topGrade);
  user->allCards.Add(card);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  LobbyConnection::lobbyRoom = New<JoinedRoom>();
  const std::string refusal = ClientUtil::GetLocalStr("IN_PVP_SEARCHING");
  for (const auto& [what, act] : {std::pair<std::string, Callback>{"off", [&] { menu->TranscendenceOff(); }},
                                  {"evolve", [&] { menu->ShowEvolveMenu(); }}}) {
    hub->toasts.Clear();
    act();
    Settle();
    EXPECT_EQ(hub->toasts, List<std::string>{refusal}) << what;
    EXPECT_FALSE(driver->IsVisible("yes")) << what;
    EXPECT_NE(menu->cardManageBox->GetCurPage(), CardManageBoxSpinner::PageType::Evolve) << what;
  }
  LobbyConnection::lobbyRoom = nullptr;
  menu->TranscendenceOff();
  driver->WaitFor("yes");
}

// The evolve page borrows the detail page's transcendence piece counter and gives it back where it stood.
TEST_F(CardMenuTest, TheEvolvePageBorrowsThePieceCounterAndGivesItBack) {
  const Ref<CardInfo> card = Owned(901, kDameCinder, 80, 1);
  user->allCards.Add(card);
  const auto pieces = New<UserCardPiece>();
  pieces->MasterCardID = kDameCinder;
  pieces->Count = 37;
  user->TrPieces.Add(pieces);
  const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->trPieceRoot->IsActiveInScene());
  const Handle<Node> home = menu->trPieceRoot->Parent();
  const int index = menu->trPieceRoot->SiblingIndex();

  menu->ShowEvolveMenu();
  Settle();
  EXPECT_TRUE(menu->trPieceRoot->IsInside(menu->evolveMenu->GetNode()));
  EXPECT_TRUE(menu->trPieceRoot->IsActiveInScene());
  EXPECT_EQ(menu->trPieceCount->GetText(), "x 37");

  menu->ShowCardDetail();
  Settle();
  EXPECT_EQ(menu->trPieceRoot->Parent(), home);
  EXPECT_EQ(menu->trPieceRoot->SiblingIndex(), index);
  EXPECT_TRUE(menu->trPieceRoot->IsActiveInScene());
}

// The result box's third column: a rise or a fall in brackets, nothing for an unchanged line.
TEST(CardUpgradeResult, ADifferenceIsBracketedWithItsSignAndAnEqualLineIsEmpty) {
  for (const auto& [before, after, shown] :
       {std::tuple{2, 3, "(+1)"}, {120, 150, "(+30)"}, {150, 145, "(-5)"}, {0, 0, ""}, {7, 7, ""}}) {
    EXPECT_EQ(CardUpgradeResult::DiffValueText(before, after), shown) << before << " " << after;
  }
}

// The evolve lesson is offered to an early player looking at a hero that never evolved, once a run and never again
// after it was finished; opening the menu and coming back to the card's details both offer it.
TEST_F(CardMenuTest, TheEvolveLessonIsOfferedOnceARunToAnEarlyPlayersUnevolvedHero) {
  struct Case {
    int level;
    int grade;
    bool done;
    bool offered;
  };
  for (const Case& c : {Case{1, 0, false, true},
                        {20, 0, false, true},
                        {21, 0, false, false},
                        {1, 1, false, false},
                        {1, 0, true, false}}) {
    CardMenu::evolveTutorialShown = false;
    services.events.Clear();
    c.done ? Preferences::SetInt("TutorialDone_EvolveCard", 0) : Preferences::DeleteKey("TutorialDone_EvolveCard");
    user->Level = c.level;
    const int top = MasterTable::Instance().MasterCard[kDameCinder]->LvLimit[c.grade];
    const Ref<CardInfo> card = Owned(900 + c.level + c.grade, kDameCinder, top, c.grade);
    card->CurrentExp = card->GetReqExp(top);  // full
    user->allCards.Add(card);
    const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
    ASSERT_TRUE(menu);
    EXPECT_EQ(services.events.Contains("tutorial EvolveCard"), c.offered) << c.level << " " << c.grade << " " << c.done;
    menu->ShowEvolveMenu();
    Settle();
    menu->ShowCardDetail();
    Settle();
    EXPECT_LE(services.events.Count([](const std::string& e) { return e == "tutorial EvolveCard"; }), 1);
    menu->Close();
    Settle();
    if (!c.offered) continue;
    services.events.Clear();
    const auto again = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, card, anchor, 0); });
    EXPECT_FALSE(services.events.Contains("tutorial EvolveCard")) << "once a run";
    again->Close();
    Settle();
  }
  CardMenu::evolveTutorialShown = false;
  Preferences::DeleteKey("TutorialDone_EvolveCard");
}

// A deck's slot is a way into the same lesson, and only a hero at its grade's highest level shows the way to evolve.
TEST_F(CardMenuTest, ASlotOpensTheEvolveLessonToo) {
  CardMenu::evolveTutorialShown = false;
  Preferences::DeleteKey("TutorialDone_EvolveCard");
  ASSERT_TRUE(OpenOnSlot(kFireKnightSlot));
  EXPECT_FALSE(services.events.Contains("tutorial EvolveCard")) << "a hero that can still be enchanted";
  Top()->Close();
  Settle();
  const Ref<CardInfo> knight = user->GetCardInfo((*deck)[kFireKnightSlot]);
  knight->Level = knight->GetMasterCard()->LvLimit[0];
  knight->CurrentExp = knight->GetReqExp(knight->Level);
  ASSERT_TRUE(OpenOnSlot(kFireKnightSlot));
  EXPECT_TRUE(services.events.Contains("tutorial EvolveCard"));
  CardMenu::evolveTutorialShown = false;
}
