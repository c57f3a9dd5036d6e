#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_event.h"
#include "features/gacha/gacha_screens.h"
#include "features/gacha/item_reveal.h"
#include "platform/scene/resources.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

class SummonPage : public ScreenTest {
 protected:
  Handle<GachaDetailMenu> Page(const Ref<GachaShopPrice>& priced, const Ref<GachaShopPrice>& free) {
    return Open<GachaDetailMenu>("GachaDetailMenu",
                                 [&](Handle<GachaDetailMenu> page) { page->Init(user, priced, free); });
  }
};

}  // namespace

// Two draw buttons stand wide; three or four share the row at a narrower width. The guarantees stand in a strip just
// above the buttons, as wide as their row.
TEST_F(SummonPage, TheDrawButtonsShareTheRow) {
  const MasterTable& tables = MasterTable::Instance();
  struct Case {
    Ref<GachaShopPrice> priced, free;
    int shown;
    float width;
  };
  for (const Case& c : {Case{tables.CardGachaShop[3], nullptr, 2, 150},                   // one and ten
                        Case{tables.CardGachaShop[1], tables.CardGachaShop[10], 3, 120},  // and the free one
                        Case{tables.CardGachaShop[2], nullptr, 3, 120}}) {                // one, ten and a hundred
    const Handle<GachaDetailMenu> page = Page(c.priced, c.free);
    SCOPED_TRACE(c.priced->ID);
    const auto shown = page->gachaButtons.Where([](const auto& button) { return button->GetNode()->IsActive(); });
    EXPECT_EQ(shown.Count(), c.shown);
    for (const auto& button : page->gachaButtons) EXPECT_EQ(button->Width(), c.width);
    engine->StepFrames(2);
    const Rect strip = SeenPlace(*frontEnd, page->guaranteeRoot->GetNode());
    const Rect buttons = SeenPlace(*frontEnd, page->btnGrid->GetNode());
    if (!strip.IsEmpty()) {
      EXPECT_NEAR(strip.Bottom(), buttons.Top(), 40) << "the strip just above the buttons";
      EXPECT_GE(strip.Bottom(), buttons.Top());
      EXPECT_NEAR(strip.width, buttons.width, 2);
    }
    if (c.free) Shot("summon-page");
    page->Close();
    Settle();
  }
}

// The count towards a hero new to the player stands beside the guarantee as the server keeps it: its goal, or "MAX"
// with the full mark once reached (a player with no goal is there at once).
TEST_F(SummonPage, TheNoOverlapCountShowsWhatTheServerKeeps) {
  const MasterTable& tables = MasterTable::Instance();
  const int pickupGoal = MasterTable::Const()->MaxPickupAvoidOverlapCount;
  struct Case {
    int shop, count, target;
    std::string text;
  };
  for (const Case& c : {Case{1, 2, 5, "2/5"}, Case{1, 0, 0, "MAX"}, Case{1, 5, 5, "MAX"},
                        Case{3, 7, 0, Format("7/{0}", pickupGoal)}, Case{3, pickupGoal, 0, "MAX"}}) {
    SCOPED_TRACE(c.shop * 1000 + c.count * 10 + c.target);
    (c.shop == 3 ? user->PickupAvoidOverlapCount : user->LegendAvoidOverlapCount) = c.count;
    user->TargetLegendAvoidOverlapCount = c.target;
    const Handle<GachaDetailMenu> page = Page(tables.CardGachaShop[c.shop], nullptr);
    EXPECT_TRUE(page->avoidOverlapGroup->IsActiveInScene());
    EXPECT_EQ(page->avoidOverlapCountLabel->GetText(), c.text);
    EXPECT_EQ(page->avoidOverlapFull->IsActive(), c.text == "MAX");
    if (c.shop == 3 && c.text != "MAX") Shot("summon-page-pickup");
    page->Close();
    Settle();
  }
}

// While an event brings the legend sooner, the gauge counts to the lowered goal, the one the server's draws guarantee
// the legend at (TheLegendGuaranteeFallsExactlyOnItsGoal): the standard would promise draws that never come.
TEST_F(SummonPage, AnEventThatBringsTheLegendSoonerLowersTheGoalTheGaugeCountsTo) {
  const Ref<CardGachaShop> shop = MasterTable::Instance().CardGachaShop[1];
  ASSERT_TRUE(shop->LegendGuarentee);
  const int standard = MasterTable::Const()->LegendGuarenteeStandard;
  const auto sooner = New<EnchantEvent>();
  sooner->Action = "CashGacha3";
  sooner->Param1 = "Count";
  sooner->Param2 = 15;
  services.running.Add(sooner);
  user->LegendGuaranteeCount = 20;
  const Handle<GachaDetailMenu> page = Page(shop, nullptr);
  ASSERT_EQ(shop->LegendGuaranteeGoal(), standard - 15);
  EXPECT_EQ(page->guaranteeCountLabel->GetText(), Format("20 / {0}", standard - 15));
  EXPECT_FLOAT_EQ(page->guaranteeGauge->GetValue(), 20.f / static_cast<float>(standard - 15));
}

// The list of what a summon gives wears the icon of its kind: heroes, equipment or runes.
TEST_F(SummonPage, TheItemListButtonShowsWhatKindOfThingsTheSummonGives) {
  const MasterTable& tables = MasterTable::Instance();
  const auto first = [](const auto& rows) { return rows.Find([](const auto& row) { return row != nullptr; }); };
  for (const auto& [priced, icon] :
       {std::pair<Ref<GachaShopPrice>, std::string>{tables.CardGachaShop[3], "new_main_btn_8"},
        {first(tables.EquipGacha), "new_main_btn_equip"},
        {first(tables.RuneGacha), "new_main_btn_9"}}) {
    ASSERT_TRUE(priced);
    const Handle<GachaDetailMenu> page = Page(priced, nullptr);
    ASSERT_TRUE(page->showGachaItemIcon);
    EXPECT_EQ(page->showGachaItemIcon->SpriteName(), icon);
    if (icon == "new_main_btn_9") Shot("summon-page-runes");
    page->Close();
    Settle();
  }
}

// A hero summon's page leaves the table open, and a touch there shows the next of the heroes the table turns over, at
// most one every third of a second; an item summon's page covers the table with its own picture and asks for none.
TEST_F(SummonPage, ATouchOnTheTableShowsTheNextHeroAtMostThreeTimesASecond) {
  const auto asked = [&] {
    return hub->heard.Count([](const std::string& line) { return line.starts_with("ShowNextGachaReadyCard"); });
  };
  const Handle<GachaDetailMenu> page = Page(MasterTable::Instance().CardGachaShop[3], nullptr);
  ASSERT_TRUE(driver->IsFree("readyCard"));
  driver->Tap("readyCard");
  driver->Tap("readyCard");
  EXPECT_EQ(asked(), 1);
  engine->StepFor(0.4f);
  driver->Tap("readyCard");
  EXPECT_EQ(asked(), 2);
  page->Close();
  Settle();
  const auto first = [](const auto& rows) { return rows.Find([](const auto& row) { return row != nullptr; }); };
  const Handle<GachaDetailMenu> items = Page(first(MasterTable::Instance().EquipGacha), nullptr);
  EXPECT_FALSE(driver->IsVisible("readyCard"));
  EXPECT_FALSE(items->cardRoot->IsActive());
}

// The list of the heroes a featured or a myth summon gives is the card menu, which only dims what stands under it: the
// page hides under it as under a book, so that its buttons and counters do not stand between the menu's, and comes
// back when the menu closes.
TEST_F(SummonPage, TheHeroesListedInTheCardMenuHideThePageUntilTheMenuCloses) {
  const Ref<CardGachaShop> featured = MasterTable::Instance().CardGachaShop[3];
  const Ref<CardGachaShop> myth = Util::DeepCopy(featured);
  myth->ChanceType = "Myth";
  for (const auto& [shop, menu] :
       {std::pair<Ref<CardGachaShop>, std::string>{featured, "CardMenu"}, {myth, "MythCardMenu"}}) {
    const Handle<GachaDetailMenu> page = Page(shop, nullptr);
    page->ShowGachaItemList();
    Settle();
    ASSERT_EQ(Top()->GetName(), menu);
    EXPECT_FALSE(page->GetNode()->IsActive()) << menu;
    if (menu == "CardMenu") Shot("summon-page-featured-heroes");
    Top()->Close();
    engine->StepFor(2);
    Settle();
    EXPECT_EQ(Top(), page) << menu;
    EXPECT_TRUE(page->GetNode()->IsActive()) << menu;
    page->Close();
    Settle();
  }
}

// While an event adds a hero to a summon, its page's tag shows the hero and names it as summonable; once the event
// ends the tag goes. The event's own note, made from its template, counts down to the event's end and tells, behind
// its sign, how many of the hero's pieces the player holds against a summon's worth.
TEST_F(SummonPage, AnEventThatAddsAHeroIsTaggedAndItsNoteTellsThePiecesHeldAndItsEnd) {
  const Ref<CardGachaShop> heroes = MasterTable::Instance().CardGachaShop[1];
  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard[3];
  const auto adding = New<EnchantEvent>();
  adding->Action = "AddToGachaList";
  adding->DayOfWeek = -1;
  const DateTime end = Util::GetServerTime().AddHours(5);
  adding->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  adding->EndDate = ServerDateTime::FromServerTime(end);
  adding->Param = Dict{{"ChanceType", heroes->ChanceType}, {"MasterCardID", hero->ID}};
  services.running.Add(adding);
  const auto pieces = New<UserCardPiece>();
  pieces->MasterCardID = hero->ID;
  pieces->Count = 7;
  user->CardPieces.Add(pieces);

  const Handle<GachaDetailMenu> page = Page(heroes, nullptr);
  engine->StepFor(0.5f);
  ASSERT_TRUE(page->addToGachaEventTag->IsActiveInScene());
  EXPECT_EQ(page->addToGachaEventDesc->GetText(),
            FormatLocal("LABEL_GACHABLE_CARD", ClientUtil::GetLocalStr(hero->Name)));
  Shot("summon-page-added-hero");

  const Handle<GachaEventAddCard> note = Instantiate(Resources::LoadTemplate("Gacha/EventAddCard"), page->GetNode())
                                             ->GetInChildren<GachaEventAddCard>(Search::WithInactive);
  ASSERT_TRUE(note);
  note->Init(user, adding);
  note->UserInfoUpdated();
  engine->StepFor(0.5f);
  ASSERT_TRUE(note->IsActiveInScene());
  EXPECT_EQ(note->title->GetText(), FormatLocal("Form_Event", ClientUtil::GetLocalStr(hero->Name)));
  EXPECT_EQ(note->tooltip->desc, FormatLocal("Add_Gacha_Event_Tooltip", note->title->GetText(),
                                             ClientUtil::GetLocalStr(hero->Name), 7, hero->PieceCount));
  EXPECT_NE(note->tooltip->desc.find(ToText(hero->PieceCount)), std::string::npos) << note->tooltip->desc;
  EXPECT_EQ(note->timer->GetText(), ClientUtil::GetRemainTimeStr(end - Util::GetServerTime(), false, false));

  Util::SetServerTime(end.AddSeconds(1));
  services.running.Remove(adding);
  page->UpdateUserInfo();
  note->UserInfoUpdated();
  EXPECT_FALSE(page->addToGachaEventTag->IsActive()) << "the ended event's tag goes";
  EXPECT_FALSE(note->GetNode()->IsActive()) << "the ended event's note goes";
  Util::ResetServerClock();
}

// A draw's reveal, of heroes, of a hundred heroes or of runes, takes the screen while it waits for the answer; a
// refused draw closes it, tells the player why and gives the hub back its frame.
TEST_F(SummonPage, ARevealTakesTheScreenAndARefusedDrawClosesItAndSaysWhy) {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<CardGachaShop> heroes = tables.CardGachaShop[2];  // one, ten and a hundred
  const Ref<RuneGacha> runes = tables.RuneGacha.Find([](const auto& row) { return row && row->ID == 1; });
  ASSERT_TRUE(runes);
  const Handle<GachaDetailMenu> page = Page(heroes, nullptr);
  const CloudResult refusal{.failed = true, .error = "SHORTAGE_DIAMOND"};
  const std::pair<const char*, std::function<void()>> draws[] = {
      {"GachaGetView", [&] { page->Gacha(heroes, GachaType::Single); }},
      {"GachaGetListView", [&] { page->Gacha(heroes, GachaType::Multi100); }},
      {"RuneGachaGetView", [&] { page->Gacha(runes, GachaType::Single); }}};
  for (const auto& [reveal, draw] : draws) {
    SCOPED_TRACE(reveal);
    hub->heard.Clear();
    draw();
    Settle();
    ASSERT_EQ(Top()->GetName(), reveal);
    for (const char* taken : {"HideBackBtn ", "EmersiveOn "}) {
      EXPECT_TRUE(hub->heard.Contains(taken + std::string(reveal))) << taken;
    }
    ASSERT_FALSE(offline->calls.Empty());
    offline->calls.Last().finish(refusal);
    Settle();
    EXPECT_EQ(Top(), page) << "the reveal is closed";
    EXPECT_TRUE(hub->heard.Contains("RequireToastMsg GachaDetailMenu " + RefusalText(refusal)));
    EXPECT_TRUE(hub->heard.Contains("EmersiveOff GachaDetailMenu"));
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Ten runes stand in two rows of five, 100 apart: every name, the longest of the runes, stays whole and clear of its
// neighbours' names.
TEST_F(SummonPage, TenRunesNamesStandWholeAndClearOfEachOther) {
  const Ref<RuneGacha> runes =
      MasterTable::Instance().RuneGacha.Find([](const auto& row) { return row && row->ID == 1; });
  ASSERT_TRUE(runes);
  user->Cash = 1'000'000;
  const Handle<GachaDetailMenu> page = Page(runes, nullptr);
  page->Gacha(runes, GachaType::Multi);
  Settle();
  ASSERT_FALSE(offline->calls.Empty());
  List<Value> drawn;
  for (const int id : {20, 19, 22, 21, 9, 7, 3, 16, 11, 10}) drawn.Add(Dict{{"Rune", id}});
  offline->calls.Last().finish({.reply = Dict{{"ErrNo", "0"}, {"Rewards", drawn}}});
  const Handle<ItemGachaGetView> view = Scenes::Find<ItemGachaGetView>();
  ASSERT_TRUE(view);
  for (int i = 0; i < 12 && !view->IsFinished(); ++i) Settle();
  ASSERT_TRUE(view->IsFinished());
  const List<Handle<UIListItemGachaRune>> rows = view->runeList->GetAllItems<UIListItemGachaRune>();
  ASSERT_EQ(rows.Count(), 10);
  for (int i = 0; i < rows.Count(); ++i) {
    const Handle<Label> name = rows[i]->itemBox->itemLabel;
    ASSERT_TRUE(name && name->IsActiveInScene());
    EXPECT_FALSE(name->IsTruncated()) << name->GetText();
    if (i % 5 == 4) continue;
    const Handle<Label> next = rows[i + 1]->itemBox->itemLabel;
    EXPECT_LT(name->BoundsIn(view->runeList).Right(), next->BoundsIn(view->runeList).Left())
        << name->GetText() << " runs into " << next->GetText();
  }
  Shot("summon-ten-runes");
}

// A draw is refused on the page when the runes it brings would not fit the bag: a hundred counts as a hundred.
TEST_F(SummonPage, ADrawThatWouldOverfillTheRuneBagIsNotSent) {
  const int cap = MasterTable::Const()->EquipmentMaxCount;
  const Ref<RuneGacha> shipped =
      MasterTable::Instance().RuneGacha.Find([](const auto& row) { return row && row->ID == 1; });
  ASSERT_TRUE(shipped);
  const auto runes = New<RuneGacha>(*shipped);
  runes->CurrencyType100 = "Cash";
  runes->CurrencyAmount100 = 10;
  user->Cash = 1'000'000;
  for (int i = 0; i < cap - 90; ++i) {
    const auto rune = New<RuneInfo>();
    rune->objectId = Format("rune{0}", i);
    rune->MasterID = 1;
    user->allRunes.Add(rune);
  }
  const Handle<GachaDetailMenu> page = Page(runes, nullptr);
  for (const auto& [type, sent] : {std::pair{GachaType::Multi100, false}, {GachaType::Multi, true}}) {
    offline->calls.Clear();
    hub->toasts.Clear();
    page->OnGacha(type, true);
    Settle();
    EXPECT_EQ(!offline->calls.Empty(), sent) << DrawsOf(type);
    EXPECT_EQ(hub->toasts.Contains(ClientUtil::GetLocalStr("MAX_RUNE_COUNT")), !sent) << DrawsOf(type);
    if (sent) offline->calls.Last().finish(CloudResult{.failed = true, .error = "SHORTAGE_DIAMOND"});
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A hero reveal that closes on more heroes than the hub last counted asks it, once, for the packages made for a new
// hero; a reveal that brought none asks nothing.
TEST_F(SummonPage, ARevealThatBroughtANewHeroOffersItsPackagesOnce) {
  const Ref<CardGachaShop> heroes = MasterTable::Instance().CardGachaShop[1];
  services.SetKnownHeroCount(user->allCards.Count());
  const Handle<GachaDetailMenu> page = Page(heroes, nullptr);
  const auto offers = [&] {
    return hub->heard.Count([](const std::string& line) { return line.starts_with("ShowConditionalPackagePopup"); });
  };
  for (const bool newHero : {true, false}) {
    SCOPED_TRACE(newHero);
    page->Gacha(heroes, GachaType::Single);
    Settle();
    ASSERT_EQ(Top()->GetName(), "GachaGetView");
    if (newHero)
      user->allCards.Add(CardInfo::CreateMockCardInfo(9000, MasterTable::Instance().MasterCard[3]->ID, 1, 0, false));
    Top().As<ScenePopupController>()->Close();
    Settle();
    EXPECT_EQ(offers(), 1);
    EXPECT_EQ(services.KnownHeroCount(), user->allCards.Count());
  }
  const int at = hub->heard.FindIndex([](const std::string& line) { return line.starts_with("ShowConditional"); });
  ASSERT_GE(at, 0);
  EXPECT_EQ(hub->heardParams[at].GetOr(0).ToString(), "GetNewCard");
  EXPECT_EQ(hub->heardParams[at].GetOr(1).ToString(), "AllPackage");
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A summon that only an event shows counts down to the event's end, free draws or none, and leaves when it ends.
TEST_F(SummonPage, APageThatAnEventShowsLeavesWhenTheEventEnds) {
  const auto shop = New<CardGachaShop>(*MasterTable::Instance().CardGachaShop[1]);
  shop->ShowDefault = false;
  const auto showing = New<EnchantEvent>();
  showing->Action = "ShowGacha";
  showing->DayOfWeek = -1;
  showing->Param2 = shop->ID;
  const DateTime end = Util::GetServerTime().AddHours(3);
  showing->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  showing->EndDate = ServerDateTime::FromServerTime(end);
  services.running.Add(showing);

  const Handle<GachaDetailMenu> page = Page(shop, nullptr);
  engine->StepFor(0.5f);
  ASSERT_FALSE(page->freeBtn->IsActive());
  EXPECT_TRUE(page->remainTimer->IsActive());
  EXPECT_EQ(page->remainTimer->GetText(), ClientUtil::GetRemainTimeStr(end - Util::GetServerTime(), false, true));
  Util::SetServerTime(end.AddSeconds(1));
  engine->StepFor(1.5f);
  EXPECT_FALSE(page && !page->sceneClosed) << "the ended event takes its summon away";
  Util::ResetServerClock();
  Settle();
}
