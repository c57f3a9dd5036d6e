#include "app/road/summon_road.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_props.h"
#include "app/hub/home/table_summon_effects.h"
#include "app/road/top_screen_whole.h"
#include "base/json.h"
#include "base/not_yet.h"
#include "battle/model/card_info.h"
#include "battle/view/results/reward_popup.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/gacha/event_gacha.h"
#include "features/gacha/gacha_brag_popup.h"
#include "features/gacha/gacha_screens.h"
#include "features/shop/premium_benefit.h"
#include "features/shop/shop_menu.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/input.h"
#include "platform/widgets/label.h"
#include "server/store/database.h"
#include "testing.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/decks/deck_pictures.h"

namespace {

constexpr int kEventShop = 20;

// A player summons what is not a hero summon, by touch against a real server process: equipment and runes, paid and
// free, and the event summon of their own that the server hands out, on its first day with the first chapter cleared;
// the heroes it brings are in the card book and open in the card menu, and a restart finds them.
class SummonRoad : public SummonRoadTest {
 protected:
  void Shot(const std::string& name) override { LiveGameTest::Shot("summon-" + name); }

  static Handle<ItemGachaGetView> Items() { return Scenes::Find<ItemGachaGetView>(); }
  static Handle<GachaDetailMenu> Detail() { return Scenes::Find<GachaDetailMenu>(); }
  static Handle<EventGachaMenu> Event() { return Scenes::Find<EventGachaMenu>(); }

  // The summon menu from the hub's bar.
  void OpenSummons() {
    Tap("summon");
    driver->WaitUntil([] { return bool(Scenes::Find<GachaMenu>()); }, "the summon menu");
    driver->Wait(1);
  }
  // Waits for an item summon's box to open and its items to land, and closes it with its own button; a tap beside
  // the items, when asked for, closes nothing.
  void TakeItems(const std::string& shot, bool tapBeside = false) {
    driver->WaitUntil([] { return Items() && Items()->IsFinished(); }, "the items to land");
    driver->Wait(0.5f);
    Shot(shot);
    if (tapBeside) {
      Tap(Items()->GetName() + "/dim");
      driver->Wait(0.5f);
      EXPECT_TRUE(Items() && Items()->IsFinished()) << "the reveal stays until its close button";
    }
    Tap(Items()->GetName() + "/close");
    driver->WaitUntil([] { return !Items() && Detail()->IsActiveInScene(); }, "the summon's page again");
  }
};

}  // namespace

TEST_F(SummonRoad, EquipmentAndRunesAreSummonedPaidAndFreeAndCappedByTheServersDay) {
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("Cash", 20'000); });
  Launch();
  WaitForHub();
  OpenSummons();
  const MasterTable& tables = MasterTable::Instance();

  // Ten pieces of equipment for diamonds, after the question.
  Tap("equipSummon/button");
  driver->WaitUntil([] { return bool(Detail()); }, "the equipment summon's page");
  driver->Wait(1);
  Shot("equipment-page");
  Tap("chances");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaChancePopup>()); }, "the odds");
  driver->Wait(1);
  Shot("equipment-odds");
  CloseByTheHubsBackButtonOnItsBar("EquipGachaChancePopup");
  const int cash = Player()->Cash;
  const int pieces = Player()->allEquipItems.Count();
  Tap("multi");
  Tap("yes");
  TakeItems("equipment-ten");
  EXPECT_EQ(Player()->allEquipItems.Count(), pieces + 10);
  EXPECT_EQ(Player()->Cash, cash - tables.EquipGacha[1]->CurrencyAmount10);
  // The day's free pieces, one a press: with no ad service each is given at once, and the server holds the day's
  // limit, after which the button waits for the next day.
  const int freeLimit = tables.EquipGacha[2]->DayLimit;
  for (int i = 0; i < freeLimit; ++i) {
    Tap("free");
    TakeItems(Format("equipment-free{0}", i), i == 0);
  }
  EXPECT_EQ(Player()->allEquipItems.Count(), pieces + 10 + freeLimit);
  EXPECT_EQ(Player()->Cash, cash - tables.EquipGacha[1]->CurrencyAmount10) << "free pieces cost nothing";
  driver->Wait(1.5f);
  EXPECT_FALSE(Detail()->freeBtn->IsInteractable()) << "no free piece is left for the day";
  EXPECT_TRUE(Detail()->freeTimer->IsActiveInScene()) << "the time to the next day's free pieces";
  Tap("backBtn");  // the hub's, at the end of the summon's bar
  driver->WaitUntil([] { return !Detail() && Scenes::Find<GachaMenu>()->IsActiveInScene(); }, "the menu again");

  // One rune for diamonds, then one free; its reveal's again button draws one more.
  Tap("runeSummon/button");
  driver->WaitUntil([] { return bool(Detail()); }, "the rune summon's page");
  driver->Wait(1);
  Shot("rune-page");
  const int runes = Player()->allRunes.Count();
  const int beforeRunes = Player()->Cash;
  Tap("single");
  Tap("yes");
  driver->WaitUntil([] { return Items() && Items()->IsFinished(); }, "the rune to land");
  Shot("rune-one");
  Tap("RuneGachaGetView/again");  // asks no question: the price was agreed to
  TakeItems("rune-again", true);
  EXPECT_EQ(Player()->allRunes.Count(), runes + 2);
  EXPECT_EQ(Player()->Cash, beforeRunes - 2 * tables.RuneGacha[1]->CurrencyAmount1);
  Tap("free");
  TakeItems("rune-free");
  EXPECT_EQ(Player()->allRunes.Count(), runes + 3);

  // After a restart the pieces and the runes are there, and the free draws stay spent.
  const int equipment = Player()->allEquipItems.Count();
  const int allRunes = Player()->allRunes.Count();
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->allEquipItems.Count(), equipment);
  EXPECT_EQ(Player()->allRunes.Count(), allRunes);
  EXPECT_EQ(tables.EquipGacha[2]->GetRemainFreeGachaCount(Player()), 0);
}

// The shop's summon boxes draw on the summons' own pages: a piece of equipment for diamonds, the day's free one, and a
// rune of the chosen level range paid with a ticket; back in the shop, the rune box asks diamonds again, and ten runes
// of the highest range come for them.
TEST_F(SummonRoad, TheShopsSummonBoxesDrawOnTheSummonsOwnPages) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Cash", 20'000);
    profile.Set("RuneTicket", 1);
  });
  Launch();
  WaitForHub();
  const MasterTable& tables = MasterTable::Instance();
  Tap("shop");
  driver->WaitFor("ShopMenu/Summons");
  Tap("Summons");
  driver->WaitFor("equipSingle");
  driver->Wait(1);
  Shot("shop-summons");
  const auto inShop = [](const char* name) { return Scenes::Find<ShopMenu>()->GetNode()->FindDeep(name); };
  const auto amountOf = [&](const char* button) { return inShop(button)->Get<PricedButton>()->amount->GetText(); };
  EXPECT_EQ(amountOf("runeSingle"), "1") << "the ticket pays the rune";

  const int cash = Player()->Cash;
  const int pieces = Player()->allEquipItems.Count();
  Tap("equipSingle");
  Tap("yes");
  TakeItems("shop-equipment-one");
  EXPECT_EQ(Player()->allEquipItems.Count(), pieces + 1);
  EXPECT_EQ(Player()->Cash, cash - tables.EquipGacha[1]->CurrencyAmount1);
  Tap("backBtn");  // the hub's, at the end of the summon's bar
  driver->WaitUntil([] { return !Detail() && Scenes::Find<ShopMenu>()->IsActiveInScene(); }, "the shop again");

  const int freeLeft = tables.EquipGacha[2]->GetRemainFreeGachaCount(Player());
  Tap("equipFree");
  TakeItems("shop-equipment-free");
  EXPECT_EQ(Player()->allEquipItems.Count(), pieces + 2);
  EXPECT_EQ(tables.EquipGacha[2]->GetRemainFreeGachaCount(Player()), freeLeft - 1);
  EXPECT_EQ(Player()->Cash, cash - tables.EquipGacha[1]->CurrencyAmount1) << "the free piece costs nothing";
  Tap("backBtn");  // the hub's, at the end of the summon's bar
  driver->WaitUntil([] { return !Detail() && Scenes::Find<ShopMenu>()->IsActiveInScene(); }, "the shop again");
  driver->Wait(1.5f);
  EXPECT_TRUE(driver->IsVisible("equipFree/remainCount"));
  EXPECT_EQ(inShop("equipFree")->Find("remainCount")->Get<Label>()->GetText(),
            Format("({0}/{1})", freeLeft - 1, tables.EquipGacha[2]->GetTotalFreeGachaCount(Player())));

  const int runes = Player()->allRunes.Count();
  Tap("runeSingle");  // no question: no diamond is spent
  TakeItems("shop-rune-ticket");
  EXPECT_EQ(Player()->allRunes.Count(), runes + 1);
  EXPECT_EQ(Player()->RuneTicket, 0);
  EXPECT_EQ(Player()->Cash, cash - tables.EquipGacha[1]->CurrencyAmount1);
  Tap("backBtn");  // the hub's, at the end of the summon's bar
  driver->WaitUntil([] { return !Detail() && Scenes::Find<ShopMenu>()->IsActiveInScene(); }, "the shop again");
  driver->Wait(0.5f);
  EXPECT_EQ(amountOf("runeSingle"), Format("{0:#,##0}", tables.RuneGacha[1]->CurrencyAmount1));

  // A range for every level: the highest brings runes of its own levels, and of none above them.
  Ref<RuneGacha> highest;
  for (const Ref<RuneGacha>& row : tables.RuneGacha) {
    if (row && row->Enabled && row->CurrencyType1 == "Cash" && (!highest || row->MinLevel > highest->MinLevel))
      highest = row;
  }
  ASSERT_TRUE(highest);
  ASSERT_GT(highest->MinLevel, tables.RuneGacha[1]->MaxLevel);
  Tap("runeLevels/header");
  driver->Wait(0.5f);
  Shot("shop-rune-ranges");
  Tap(Format("\"{0}\"", FormatLocal("LEVEL_RANGE", highest->MinLevel, highest->MaxLevel)));
  driver->Wait(0.5f);
  const List<std::string> held = Player()->allRunes.Select([](const Ref<RuneInfo>& rune) { return rune->objectId; });
  Tap("runeMulti");
  Tap("yes");
  TakeItems("shop-rune-ten-highest");
  const List<Ref<RuneInfo>> drawn =
      Player()->allRunes.Where([&](const Ref<RuneInfo>& rune) { return !held.Contains(rune->objectId); });
  ASSERT_EQ(drawn.Count(), 10);
  for (const Ref<RuneInfo>& rune : drawn) {
    ASSERT_TRUE(rune->GetMasterRune());
    EXPECT_LE(rune->GetMasterRune()->ReqLv, highest->MaxLevel) << rune->MasterID;
  }
  EXPECT_EQ(Player()->Cash, cash - tables.EquipGacha[1]->CurrencyAmount1 - highest->CurrencyAmount10);
}

TEST_F(SummonRoad, TheServersEventSummonPaysTheReachedDayOfAClearedChapterAndItsHeroesOpenInTheCardMenu) {
  FirstStart();
  // The server hands the running event summon out at the start; its first day's pulls wait for the first chapter.
  ASSERT_TRUE(Player()->EventGacha && Player()->EventGacha->Enabled);
  ASSERT_TRUE(Player()->EventGacha->GachaInfo);
  EXPECT_EQ(Player()->EventGacha->GachaInfo->ID, kEventShop);
  const List<int> pullsByDay = Player()->EventGacha->GachaCount;
  ASSERT_GE(pullsByDay.Count(), 5);
  EXPECT_EQ(Player()->EventGacha->GetDay(), 1);
  SeedPlayer([&](Dict& profile) { profile["ModClearRecord"].AsMap().Set("Outpost", List<int>::Filled(6, 6)); });
  Launch();
  WaitForHub();
  const int firstDay = pullsByDay[0];
  ASSERT_EQ(Player()->EventGacha->GetRemainCount(Player()), firstDay);
  ASSERT_EQ(firstDay, 2) << "the road takes a pull, then the next from the reveal";
  const int heroes = Player()->allCards.Count();

  Tap("eventGacha");
  driver->WaitUntil([] { return bool(Event()); }, "the event summon");
  driver->Wait(1);
  Shot("event");
  const Handle<EventGachaMenu> screen = Event();
  EXPECT_EQ(screen->remainCount->GetText(), std::to_string(firstDay));
  ASSERT_EQ(screen->createdItems.Count(), pullsByDay.Count());
  EXPECT_TRUE(screen->createdItems[0]->checkObj->IsActive()) << "the first day is earned";
  EXPECT_FALSE(screen->createdItems[1]->checkObj->IsActive()) << "the second day is still to come";
  EXPECT_TRUE(screen->createdItems[1]->lockObj->IsActive()) << "and waits for its chapter";
  EXPECT_TRUE(screen->createdItems[4]->lightObj->IsActive()) << "every fifth day stands out";

  // A pull of ten heroes, and the second pull from the reveal's own button.
  Tap("eventSummon");
  LaidOut(10);
  PlayReveal("the first pull");
  Shot("event-ten");
  List<int> drawn;
  for (const auto& row : Reveal()->Rows()) drawn.Add(row->data->ci->MasterCardID);
  EXPECT_EQ(drawn.Count(), 10);
  EXPECT_TRUE(Reveal()->gachaAgainBtn->IsActive()) << "a pull is left";
  Tap("GachaGetView/again");
  LaidOut(10);
  PlayReveal("the second pull");
  for (const auto& row : Reveal()->Rows()) drawn.Add(row->data->ci->MasterCardID);
  EXPECT_FALSE(Reveal()->gachaAgainBtn->IsActive()) << "no pull is left";
  // A tap on the dimmer beside the heroes closes nothing: the reveal ends by its own close button.
  const Handle<Node> dimmer = Reveal()->blockerWidget->GetNode();
  const Vec2 window = Screen::Size();
  std::optional<Vec2> beside;
  for (float y = 0.1f; y < 0.95f && !beside; y += 0.05f) {
    for (const float x : {8.0f, window.x - 8}) {
      if (!beside && game->GetFrontEnd().HitTest({x, window.y * y}) == dimmer) beside = Vec2{x, window.y * y};
    }
  }
  ASSERT_TRUE(beside) << "the dimmer shows beside the heroes";
  TapAt(*beside);
  driver->Wait(0.5f);
  EXPECT_TRUE(Reveal() && Reveal()->IsFinished()) << "the reveal stays until its close button";
  Tap("GachaGetView/close");
  driver->WaitUntil([] { return !Reveal() && Event() && Event()->IsActiveInScene(); }, "the event summon again");
  driver->Wait(0.5f);
  Shot("event-spent");
  EXPECT_EQ(Player()->EventGacha->UseCount, 2);
  EXPECT_EQ(Event()->remainCount->GetText(), "0");
  EXPECT_FALSE(Event()->button->IsInteractable());
  EXPECT_TRUE(Event()->nextTimer->IsActiveInScene()) << "the next pulls come with the next day";
  EXPECT_FALSE(Event()->nextChapter->IsActiveInScene());
  // The summon's own heroes open under their word, over the hidden summon, which comes back with the book's close.
  Tap("\"" + ClientUtil::GetLocalStr("DECK_EDITOR_BOOK") + "\"");
  driver->WaitUntil([] { return bool(Scenes::Find<CardBook>()); }, "the event summon's heroes");
  driver->Wait(0.5f);
  EXPECT_FALSE(screen->IsActiveInScene());
  CloseByTheHubsBackButtonOnItsBar("CardBook");
  driver->WaitUntil([&] { return screen->IsActiveInScene(); }, "the event summon after its heroes");
  Tap("backBtn");
  driver->WaitUntil([] { return !Event(); }, "the event summon to close");
  EXPECT_TRUE(driver->IsVisible("eventGacha")) << "the hub keeps the button for the pulls still to come";

  // The heroes are in the card book, and one of them opens in the card menu.
  Tap("homeBtn");
  driver->Wait(1);
  Tap("cards");
  driver->WaitUntil([] { return bool(Scenes::Find<CardBook>()); }, "the card book");
  driver->Wait(1.5f);
  Shot("book");
  const Handle<CardBook> book = Scenes::Find<CardBook>();
  for (const int master : drawn) {
    EXPECT_TRUE(book->allItems.Any([&](const auto& row) { return row->ci && row->ci->MasterCardID == master; }))
        << master;
  }
  const List<Handle<UIListItemCardBook>> shown =
      book->allItems.Where([](const auto& one) { return one->IsActiveInScene(); });
  // The first of them that the screen shows without a scroll.
  std::string target;
  for (int i = 0; i < shown.Count() && target.empty(); ++i) {
    const std::string one = "CardBook/" + shown[i]->GetNode()->Name();  // a row takes its hero's name
    if (shown[i]->ci && drawn.Contains(shown[i]->ci->MasterCardID) && driver->IsVisible(one)) target = one;
  }
  ASSERT_FALSE(target.empty()) << "a summoned hero in view";
  Tap(target);
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the hero's card menu");
  driver->Wait(1);
  Shot("card-menu");
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the card menu to close");

  // A restart finds every hero.
  const int after = Player()->allCards.Count();
  EXPECT_GT(after, heroes);
  Launch();
  WaitForHub();
  EXPECT_EQ(Player()->allCards.Count(), after);
  for (const int master : drawn) {
    EXPECT_TRUE(Player()->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; }));
  }
  EXPECT_EQ(Player()->EventGacha->UseCount, 2);
}

// A bundle's free summons, seeded as a store purchase would have left them: one hero a server day from the hub's
// premium benefit screen, which then waits for the next day with its button off.
TEST_F(SummonRoad, ABundlesFreeSummonBringsOneHeroAndTheNextWaitsForTheServersNextDay) {
  FirstStart();
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[kEventShop];
  ASSERT_TRUE(shop);
  SeedPlayer([&](Dict& profile) {
    profile.Set("PremiumBenefit", List<Value>{Value(Dict{{"BundleID", "bundle.legend"},
                                                         {"GachaInfo", Value(shop)},
                                                         {"GachaCount", 3},
                                                         {"UseCount", 0},
                                                         {"NextGachaDate", DateTime::UtcNow().AddDays(-1)}})});
  });
  Launch();
  WaitForHub();
  Tap("premiumBenefitBtn");
  driver->WaitFor("PremiumBenefitMenu/benefitSummon");
  driver->Wait(1);
  driver->Expect("PremiumBenefitMenu/legendLeft", "3 free summons left");
  Shot("benefit");
  Tap("benefitSummon");
  ASSERT_EQ(LaidOut(1).Count(), 1);
  PlayReveal("the bundle's summon");
  EXPECT_FALSE(Reveal()->gachaAgainBtn->IsActive());
  Tap("GachaGetView/close");
  driver->WaitUntil(
      [] {
        return !Reveal() && Scenes::Find<PremiumBenefitMenu>() && Scenes::Find<PremiumBenefitMenu>()->IsActiveInScene();
      },
      "the benefits again");
  driver->Wait(0.5f);
  Shot("benefit-spent");
  EXPECT_EQ(Player()->PremiumBenefit.First()->UseCount, 1);
  driver->Expect("PremiumBenefitMenu/legendLeft", "2 free summons left");
  EXPECT_TRUE(driver->IsVisible("PremiumBenefitMenu/timer")) << "the next summon waits for the next day";
  EXPECT_FALSE(Scenes::Find<PremiumBenefitMenu>()->button->IsInteractable());
  CloseByTheHubsBackButton("PremiumBenefitMenu");
}

// In the days of the summon festival the hub marks it, the summon menu shows its banner in place of its words, the hero
// summon's odds show the raised legends in green, and the legend the guarantee promises comes ten summons sooner: the
// server, not the screen, counts the festival's goal.
TEST_F(SummonRoad, TheSummonFestivalRaisesTheLegendsAndBringsTheGuaranteedOneTenSummonsSooner) {
  serverClock = "2027-01-25T12:00:00Z";  // within the month's festival
  StartServer();
  FirstStart();
  const int standard = MasterTable::Const()->LegendGuarenteeStandard;
  constexpr int kSooner = 10;  // what the festival takes off the goal
  SeedPlayer([&](Dict& profile) {
    profile.Set("Cash", 20'000);
    profile.Set("DiaSummonTicket", 0);
    profile.Set("LegendGuaranteeCount", standard - kSooner - 1);
  });
  Launch();
  WaitForHub();
  EXPECT_TRUE(driver->IsVisible("legendFest")) << "the hub marks the festival";
  OpenSummons();
  const Handle<GachaMenu> menu = Scenes::Find<GachaMenu>();
  EXPECT_TRUE(menu->legendFest->IsActiveInScene());
  EXPECT_FALSE(menu->normalRoot->IsActiveInScene());
  EXPECT_EQ(menu->legendFest->legendFestDesc->GetText(), ClientUtil::GetLocalStr("GACHA_FESTIVAL_DESC"));
  EXPECT_FALSE(menu->legendFest->legendFestTimer->GetText().empty());
  Shot("festival-menu");

  Tap("heroSummon/button");
  driver->WaitUntil([] { return bool(Detail()); }, "the hero summon's page");
  driver->Wait(1);
  const int goal = standard - kSooner;
  EXPECT_EQ(Detail()->guaranteeCountLabel->GetText(), Format("{0} / {1}", goal - 1, goal));
  Tap("chances");
  driver->WaitUntil([] { return bool(Scenes::Find<GachaChancePopup>()); }, "the odds");
  driver->Wait(1);
  Shot("festival-odds");
  EXPECT_TRUE(Text::Contains(Scenes::Find<GachaChancePopup>()->desc->GetText(), "[00FF00]"))
      << "the raised tier is shown in green";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<GachaChancePopup>(); }, "the odds to close");

  // One hero for diamonds, the last before the festival's goal: the server gives the legend and starts again.
  Tap("single");
  Tap("yes");
  const List<Handle<UIListItemGachaCard>> one = LaidOut(1);
  EXPECT_GE(one[0]->data->ci->tier(), 3) << "the guaranteed legend";
  EXPECT_EQ(one[0]->data->reason, "GACHA_REASON_LEGEND_GUARANTEE");
  PlayReveal("the festival's legend");
  Shot("festival-legend");
  EXPECT_EQ(Player()->LegendGuaranteeCount, 0);

  // The server tells the friends of the legend itself: the reveal offers no telling.
  driver->Wait(3);  // the day's errand that the summon finished
  EXPECT_FALSE(driver->IsVisible("GachaGetView/brag"));
  Tap("GachaGetView/close");
  driver->WaitUntil([] { return !Reveal() && Detail()->IsActiveInScene(); }, "the page again");
  EXPECT_EQ(Detail()->guaranteeCountLabel->GetText(), Format("0 / {0}", goal));
}

namespace {

constexpr int kFeaturedShop = 3;

}  // namespace

// The featured summon's heroes open on the card menu from its page, each saying whether the player holds one of it.
TEST_F(SummonRoad, TheFeaturedSummonsHeroesSayWhetherThePlayerHoldsOneOfThem) {
  FirstStart();
  const List<int> heroes = MasterTable::Instance().CardGachaShop[kFeaturedShop]->PickupCardIDs;
  ASSERT_EQ(heroes.Count(), 2);
  const auto holds = [](int master) {
    return Player()->allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == master; });
  };
  ASSERT_FALSE(holds(heroes[0]) || holds(heroes[1])) << "a newcomer holds neither";
  // The player comes to hold the first, as a summon would have brought it.
  int next = 0;
  for (const Ref<CardInfo>& card : Player()->allCards) next = std::max(next, card->ID + 1);
  const std::string player = Player()->objectId;
  Quit();
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const Dict card{{"objectId", "seededFeatured"}, {"ID", next}, {"MasterCardID", heroes[0]}, {"Level", 1}};
    store.Run("INSERT INTO belongings VALUES (?, 'allCards', ?, ?)", player, ToText(next), ToJson(Value(card)));
  }
  Launch();
  WaitForHub();
  ASSERT_TRUE(holds(heroes[0]));
  OpenSummons();
  Tap("pickupSummon/button");
  driver->WaitUntil([] { return bool(Detail()); }, "the featured summon's page");
  driver->Wait(1);
  Tap("itemList");
  const auto menu = [] { return Scenes::Find<CardMenu>(); };
  driver->WaitUntil([&] { return menu() && menu()->SelectedCard(); }, "the featured heroes");
  const auto says = [&](int master, bool held) {
    driver->WaitUntil([&] { return menu()->SelectedCard()->MasterCardID == master; }, "the hero in the middle");
    driver->Wait(0.5f);
    EXPECT_TRUE(menu()->haveCardRoot->IsActiveInScene()) << master;
    EXPECT_EQ(driver->IsVisible("CardMenu/haveCard"), held) << master;
    EXPECT_EQ(driver->IsVisible("CardMenu/notHaveCard"), !held) << master;
  };
  says(heroes[0], true);
  Shot("featured-held");
  for (const Handle<UIListItemCardMenuItem>& row : menu()->GetNode()->GetAllInChildren<UIListItemCardMenuItem>()) {
    if (row->data && row->data->MasterCardID == heroes[1]) TapAt(OnScreen(row->cardViewer->GetNode()));
  }
  says(heroes[1], false);
  Shot("featured-not-held");
}

// The featured summon's page leaves the hub's card table open, where the table turns over the summon's featured heroes
// one after another, and a touch on it shows the next. At every size the hub's frame lies on none of the page's words
// and buttons, its mail and settings buttons and its side tabs stay free to press, and the table's masteries and the
// deck's name, which are the home's, stay under the page's foot.
TEST_F(SummonRoad, TheFeaturedSummonsPageShowsItsHeroesOnTheTable) {
  FirstStart();
  OpenSummons();
  Tap("pickupSummon/button");
  driver->WaitUntil([] { return bool(Detail()); }, "the featured summon's page");
  const List<int> heroes = MasterTable::Instance().CardGachaShop[kFeaturedShop]->PickupCardIDs;
  ASSERT_EQ(heroes.Count(), 2);
  // The hero whose picture stands on the table, in full, with the point of the screen where it stands.
  const auto shown = [&]() -> std::optional<std::pair<int, Vec2>> {
    const Handle<Widget> root = MainCardTable::Instance->gachaHelper->readyCharRoot;
    for (const Handle<Node>& card : root->GetNode()->Children()) {
      const Handle<Widget> face = card->Get<Widget>();
      const Handle<Picture> picture = card->GetInChildren<Picture>();
      if (!card->IsActiveInScene() || !face || face->GetAlpha() < 1 || !picture || !picture->GetTexture()) continue;
      for (const int id : heroes) {
        const std::string image = "CharImg/" + FindByID(MasterTable::Instance().MasterCard, id)->Img;
        if (picture->GetTexture()->Name() != Texture::Load(image)->Name()) continue;
        const Handle<Node> at = picture->GetNode();
        return std::pair{id, Camera::ForLayer(at->Layer())->WorldToScreen(at->WorldPosition()).XY()};
      }
    }
    return std::nullopt;
  };
  driver->WaitUntil([&] { return shown().has_value(); }, "a featured hero on the table");
  const int first = shown()->first;
  TapAt(shown()->second);
  driver->Wait(0.3f);
  ASSERT_TRUE(shown());
  EXPECT_NE(shown()->first, first) << "a touch on the table shows the other featured hero";
  FrontEnd& frontEnd = game->GetFrontEnd();
  const Handle<Node> page = Detail()->GetNode();
  for (const auto& [width, height] : {std::pair{768, 1024}, std::pair{540, 1260}, std::pair{540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.2f);
    const std::string where = Format("the featured summon at {0}x{1}", width, height);
    Shot(Format("featured-{0}x{1}", width, height));
    ExpectTheTopScreenWholeOver(frontEnd, where);
    const Rect bar = SeenPlace(frontEnd, page->FindDeep("backBar"));
    const float foot = std::max(SeenPlace(frontEnd, page->FindDeep("foot")).Top(),
                                SeenPlace(frontEnd, page->FindDeep("pageBody")).Top());
    ASSERT_TRUE(shown()) << where;
    const Vec2 hero = shown()->second;
    EXPECT_TRUE(hero.y < bar.Bottom() && hero.y > foot) << where << ": the hero out of the table's open middle";
    // What the hub keeps under the bar and at the left edge stays free to press.
    for (const char* hub : {"settings", "mail", "diaryTab/menuTouch", "passTab/menuTouch"}) {
      EXPECT_TRUE(driver->IsFree(hub)) << where << ": the hub's " << hub;
    }
    // The top edge of each of the home's things on the table, seen.
    const Handle<MainCardTable> table = MainCardTable::Instance;
    const auto topOf = [](const Handle<Node>& at, float localTop) {
      return Camera::ForLayer(at->Layer())->WorldToScreen(at->ToWorld(Vec3{0, localTop, 0})).y;
    };
    List<std::pair<Handle<Node>, float>> home{
        {table->deckName->GetNode(), topOf(table->deckName->GetNode(), table->deckName->Size().y / 2)}};
    for (const Handle<UIListItemCardTableMastery>& token : table->mastery->masterys) {
      home.Add(
          {token->background->GetNode(), topOf(token->background->GetNode(), token->background->LocalRect().Top())});
    }
    for (const auto& [at, top] : home) {
      if (at->IsActiveInScene()) EXPECT_LT(top, foot) << where << ": the table's " << at->Path() << " above the foot";
    }
  }
}
