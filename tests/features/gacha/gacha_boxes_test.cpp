#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "platform/device/preferences.h"
#include "platform/render/texture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kLimited = 77;  // a featured gacha shown only while its event runs
constexpr int kSet = 501;
constexpr int kHeroes = 1;
constexpr int kDailyFree = 10;

// A featured gacha of limited time and the event that shows it, for as long as a test runs.
class SummonBoxes : public ScreenTest {
 protected:
  SummonBoxes() {
    shop = New<CardGachaShop>();
    shop->ID = kLimited;
    shop->Name = "GACHA_NAME_PICKUP";
    shop->ChanceType = "Pickup";
    shop->ShowDefault = false;
    MasterTable::Instance().CardGachaShop.Add(shop);
    event = New<EnchantEvent>();
    event->Action = "ShowGacha";
    event->Param2 = kLimited;
    event->SetID = kSet;
    event->DayOfWeek = -1;
    end = Util::GetServerTime().AddMinutes(30);
    event->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
    event->EndDate = ServerDateTime::FromServerTime(end);
  }
  ~SummonBoxes() override {
    MasterTable::Instance().CardGachaShop.Remove(shop);
    MasterTable::Instance().EnchantEvent.Remove(event);
    Util::ResetServerClock();
  }
  // The event runs: the game's list of running events and the table of every event both hold it.
  void Run() {
    MasterTable::Instance().EnchantEvent.Add(event);
    services.running.Add(event);
  }

  Handle<GachaBox> Box(int id, bool grouped, int freeID = -1) {
    const std::string box = Format(R"(<Use template="Gacha/Box" kind="Card" shop="{0}" free="{1}"/>)", id, freeID);
    const auto shown = grouped ? Show<GachaBoxGroup>("<Column component=\"GachaBoxGroup\">" + box + "</Column>")
                                     ->GetInChildren<GachaBox>(Search::WithInactive)
                               : Show<GachaBox>(box);
    shown->Init({}, user);
    if (const auto group = shown->gachaBoxGroup) group->Init();
    engine->StepFor(0.1f);
    return shown;
  }

  Ref<CardGachaShop> shop;
  Ref<EnchantEvent> event;
  DateTime end;
};

TEST_F(SummonBoxes, ALimitedGachaWithoutItsEventIsHiddenAloneAndBlockedInAGroupWhichThenHides) {
  const auto alone = Box(kLimited, false);
  EXPECT_FALSE(alone->GetNode()->IsActive());
  const auto grouped = Box(kLimited, true);
  EXPECT_TRUE(grouped->GetNode()->IsActive()) << "a grouped box is never hidden";
  EXPECT_TRUE(grouped->reqConditionBlocker->IsActive());
  EXPECT_FALSE(grouped->button->IsInteractable());
  EXPECT_FALSE(grouped->gachaBoxGroup->GetNode()->IsActive()) << "no box of the group can be opened";
}

// While its event runs the box shows the time left; at the event's end it closes within a second.
TEST_F(SummonBoxes, ALimitedGachaCountsDownToItsEventsEndAndThenCloses) {
  Run();
  const auto alone = Box(kLimited, false);
  const auto grouped = Box(kLimited, true);
  ASSERT_TRUE(alone->GetNode()->IsActive());
  EXPECT_TRUE(alone->button->IsInteractable());
  EXPECT_TRUE(alone->timer->IsActive());
  EXPECT_FALSE(alone->timer->GetText().empty());
  EXPECT_TRUE(grouped->gachaBoxGroup->GetNode()->IsActive());
  Util::SetServerTime(end.AddSeconds(1));
  engine->StepFor(1.2f);
  EXPECT_FALSE(alone->GetNode()->IsActive());
  EXPECT_FALSE(grouped->timer->IsActive());
  EXPECT_TRUE(grouped->reqConditionBlocker->IsActive());
  EXPECT_FALSE(grouped->button->IsInteractable());
  EXPECT_FALSE(grouped->gachaBoxGroup->GetNode()->IsActive()) << "the group is looked at again";
}

// A summon that an event adds a hero to wears that hero's face as its pick-up tag; without the event it wears none.
TEST_F(SummonBoxes, AnEventThatAddsAHeroTagsTheSummonWithTheHerosFace) {
  EXPECT_FALSE(Box(kHeroes, false)->addToGachaEventTag->IsActive());
  const Ref<CardGachaShop> heroes = MasterTable::Instance().CardGachaShop[kHeroes];
  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard[3];
  const auto adding = New<EnchantEvent>();
  adding->Action = "AddToGachaList";
  adding->DayOfWeek = -1;
  adding->BeginDate = event->BeginDate;
  adding->EndDate = event->EndDate;
  adding->Param = Dict{{"ChanceType", heroes->ChanceType}, {"MasterCardID", hero->ID}};
  services.running.Add(adding);
  const auto box = Box(kHeroes, false);
  ASSERT_TRUE(box->addToGachaEventTag->IsActive());
  ASSERT_TRUE(box->addToGachaEventCharacter);
  EXPECT_EQ(box->addToGachaEventCharacter->GetTexture(), Texture::Load("CharImg/" + hero->Img));
  Shot("summon-box-added-hero");
}

// A new gacha's badge goes out for good once it is opened; an info tag takes the badge's place.
TEST_F(SummonBoxes, OpeningANewGachaPutsItsBadgeOutForGoodAndAnInfoTagNeverShowsIt) {
  Run();
  Preferences::SetString("NewCardGachaItems", ToText(kSet));
  const auto box = Box(kLimited, false);
  ASSERT_TRUE(box->newNoti->IsActive());
  box->RefreshNewNoti();
  EXPECT_FALSE(box->newNoti->IsActive());
  EXPECT_FALSE(GachaMenu::IsShowNoti(kSet));
  EXPECT_NE(Preferences::GetString("LastCardGachaItems").find(ToText(kSet)), std::string::npos);
  box->UpdateUserInfo();
  EXPECT_FALSE(box->newNoti->IsActive()) << "seen stays seen";

  Preferences::SetString("NewCardGachaItems", ToText(kSet));
  shop->Params.Set("GachaInfoTag", "GACHA_NAME_PICKUP");
  const auto tagged = Box(kLimited, false);
  EXPECT_FALSE(tagged->newNoti->IsActive());
}

// The free badge needs a free row with draws left; the myth summon badge never stands beside it.
TEST_F(SummonBoxes, TheFreeBadgeNeedsDrawsLeftAndTheMythBadgeGivesWayToIt) {
  user->MythGachaCounter = MasterTable::Const()->MaxMythGachaCounter;
  const auto free = Box(kHeroes, false, kDailyFree);
  ASSERT_TRUE(free->canFreeGacha());
  EXPECT_TRUE(free->freeNoti->IsActive());
  EXPECT_FALSE(free->mythSummonNoti->IsActive());
  const auto plain = Box(kHeroes, false);
  EXPECT_FALSE(plain->freeNoti->IsActive());
  EXPECT_TRUE(plain->mythSummonNoti->IsActive());
  user->MythGachaCounter = 0;
  plain->UpdateUserInfo();
  EXPECT_FALSE(plain->mythSummonNoti->IsActive());
}

TEST_F(SummonBoxes, FeaturedGachasShownByEventsComeInTheOrderOfTheirEventsFirstParameter) {
  Run();
  const auto second = New<EnchantEvent>(*event);
  second->Param1 = "a";
  event->Param1 = "b";
  services.running.Add(second);
  const List<Ref<EnchantEvent>> events = GachaMenu::PickupEvents();
  ASSERT_EQ(events.Count(), 2);
  EXPECT_EQ(events[0], second);
  EXPECT_EQ(events[1], event);
}

// An event that adds heroes to the gachas of one kind of odds gives the selector its look, its words and its colours;
// a colour that does not read leaves its widget as it was.
TEST_F(SummonBoxes, ASelectorTakesTheLookAndWordsOfTheEventThatAddsAHero) {
  const auto adding = New<EnchantEvent>();
  adding->Action = "AddToGachaList";
  adding->DayOfWeek = -1;
  adding->BeginDate = event->BeginDate;
  adding->EndDate = event->EndDate;
  const Ref<MasterCard> hero = MasterTable::Instance().MasterCard[3];
  adding->Param = Dict{{"ChanceType", "Cash"},
                       {"MasterCardID", hero->ID},
                       {"Background", "Gacha/banner_pickup"},
                       {"Desc", "LABEL_GACHABLE_CARD"},
                       {"BtnColor1", "ff0000"},
                       {"BtnColor9", "nonsense"},
                       {"BtnColorQ", "0f0"}};
  services.running.Add(adding);
  const auto selector = Show<GachaBoxSelector>(R"(
    <Widget component="GachaBoxSelector" chanceType="Cash" size="100 100">
      <Node id="normalObj"/> <Node id="eventObj" active="false"/> <Picture id="eventBackground" size="10 10"/>
      <Label id="eventDesc"/> <Label id="title"/> <Sprite id="btn1" size="10"/> <Sprite id="btn9" size="10" color="good"/>
      <Sprite id="btnQ" size="10"/>
    </Widget>)");
  engine->StepFor(0.2f);
  EXPECT_EQ(selector->eventInfo, adding);
  EXPECT_TRUE(selector->eventObj->IsActive());
  EXPECT_FALSE(selector->normalObj->IsActive());
  EXPECT_EQ(selector->eventDesc->GetText(), FormatLocal("LABEL_GACHABLE_CARD", ClientUtil::GetLocalStr(hero->Name)));
  EXPECT_EQ(selector->btn1->color, (Color{1, 0, 0, 1}));
  EXPECT_NE(selector->btn9->color, (Color{1, 1, 1, 1})) << "unchanged";
  EXPECT_EQ(selector->btnQ->color, (Color{0, 1, 0, 1})) << "the short form of an HTML colour";
}

}  // namespace

namespace {

// Each featured gacha that a running event shows gets a box of its own where the menu keeps its template.
TEST_F(SummonBoxes, TheMenuGivesEachShownFeaturedGachaABoxInItsPlace) {
  Run();
  const auto menu = Open<GachaMenu>("GachaMenu", [&](Handle<GachaMenu> screen) { screen->Init(user); });
  const auto shown = menu->gachaBoxes.Where([](const auto& box) { return box->info && box->info->ID == kLimited; });
  ASSERT_EQ(shown.Count(), 1);
  EXPECT_TRUE(shown[0]->GetNode()->IsActiveInScene());
  EXPECT_EQ(shown[0]->showEvent, event);
  EXPECT_EQ(shown[0]->GetNode()->SiblingIndex(), menu->pickupGachaBoxTemplate->GetNode()->SiblingIndex() + 1);
  EXPECT_FALSE(menu->gachaBoxes.Contains(menu->pickupGachaBoxTemplate));
  EXPECT_TRUE(driver->IsVisible("pickupSummon77"));
  Shot("summon-featured");
}

// A gacha of myths stays shut until its quest is done, and leads to that quest meanwhile.
TEST_F(SummonBoxes, AShutGachaOfMythsLeadsToItsQuest) {
  shop->ChanceType = "Myth";
  shop->ShowDefault = true;
  const auto quest = New<DayProgressEventInfo>();
  quest->StartDate = ServerDateTime::FromServerTime(Util::GetServerTime().Date());
  user->MythQuest = quest;
  const auto shut = New<OpenCondition>();
  shut->Enabled = true;
  shut->GameMod = "MythCardGacha";
  shut->ReqLevel = 99;
  shut->CloseTime.date = DateTime(2999, 1, 1);
  shut->RepeatPeriodDay = -1;
  MasterTable::Instance().OpenCondition.Add(shut);
  const auto menu = Open<GachaMenu>("GachaMenu", [&](Handle<GachaMenu> screen) { screen->Init(user); });
  const Handle<GachaBox> myth = menu->gachaBoxes[0];
  myth->Init(GachaBox::GachaType::Card, kLimited);
  myth->UpdateUserInfo();
  ASSERT_FALSE(user->CheckOpen("MythCardGacha"));
  EXPECT_FALSE(myth->button->IsInteractable());
  ASSERT_TRUE(myth->mythQuestBtn->IsActiveInScene());
  Shot("summon-myth-shut");
  driver->Tap(myth->mythQuestBtn->Name());
  Settle();
  EXPECT_TRUE(Top<DayProgressQuestPopup>());
  MasterTable::Instance().OpenCondition.Remove(shut);
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// A hoard of legend tickets is counted as it stands, and a running event's tokens for diamond summons are noted on the
// summons clear of their names.
TEST_F(SummonBoxes, TheMenuCountsLegendTicketsAndNotesAnEventsTokens) {
  user->LegendTicket = 1'234'567;
  const auto tokens = New<MasterDungeonEvent>();
  tokens->Enabled = true;
  tokens->TokenPerGachaCash = 1;
  tokens->BeginDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(-1));
  tokens->EndDate = ServerDateTime::FromServerTime(Util::GetServerTime().AddDays(1));
  MasterTable::Instance().MasterDungeonEvent.Add(tokens);
  const auto menu = Open<GachaMenu>("GachaMenu", [&](Handle<GachaMenu> screen) { screen->Init(user); });
  engine->StepFor(0.5f);
  EXPECT_EQ(menu->legendTicketCount->GetText(), "Legend summon tickets: 1234567");
  const Handle<GachaBox> heroes = menu->gachaBoxes[0];
  ASSERT_TRUE(heroes->eventLabel->IsActiveInScene());
  const Rect note = heroes->eventLabel->BoundsIn(heroes->GetNode());
  const Rect name = heroes->title->BoundsIn(heroes->GetNode());
  EXPECT_FALSE(note.Overlaps(name)) << "the note stands clear of the summon's name";
  Shot("tokens");
  MasterTable::Instance().MasterDungeonEvent.Remove(tokens);
}

}  // namespace

namespace {

// A summon festival takes the place of the menu's words with the largest of the running festivals, named while the
// day's free summon is spent, and counts down to its end; the words come back when it is over.
TEST_F(SummonBoxes, AFestivalTakesThePlaceOfTheMenusWordsWhileItRuns) {
  const auto festival = [&](double order, const std::string& atb, const std::string& title) {
    const auto one = New<EnchantEvent>(*event);
    one->Action = "CashGacha3";
    one->Atb = atb;
    one->Param2 = order;
    one->Title = title;
    services.running.Add(one);
    return one;
  };
  festival(2, "Gacha", "GACHA_NAME_GOLD");
  const Ref<EnchantEvent> largest = festival(5, "Gacha", "GACHA_NAME_HEROES");
  festival(1, "MultiGacha", "GACHA_NAME_PICKUP");
  festival(7, "Other", "GACHA_NAME_SELECTION");
  const auto menu = Open<GachaMenu>("GachaMenu", [&](Handle<GachaMenu> screen) { screen->Init(user); });
  engine->StepFor(0.5f);
  ASSERT_TRUE(menu->legendFest->IsActiveInScene());
  EXPECT_FALSE(menu->normalRoot->IsActive());
  EXPECT_EQ(menu->curFestEvent, largest);
  EXPECT_EQ(menu->legendFest->legendFestName->GetText(), ClientUtil::GetLocalStr("GACHA_NAME_HEROES"));
  EXPECT_EQ(menu->legendFest->legendFestDesc->GetText(), ClientUtil::GetLocalStr("GACHA_NAME_PICKUP"));
  EXPECT_EQ(menu->legendFest->legendFestName->IsActive(), user->GetRemainCardFreeGachaCount() < 1);
  EXPECT_EQ(menu->legendFest->legendFestTimer->GetText(),
            ClientUtil::GetRemainTimeStr(
                largest->GetRealEndDate(Util::GetServerTime()).ToServerTime() - Util::GetServerTime(), false, true));
  Shot("festival");

  services.running.RemoveAll([](const Ref<EnchantEvent>& one) { return one->Atb == "Gacha"; });
  engine->StepFor(1.5f);
  EXPECT_FALSE(menu->legendFest->IsActive());
  EXPECT_TRUE(menu->normalRoot->IsActive());
}

}  // namespace
