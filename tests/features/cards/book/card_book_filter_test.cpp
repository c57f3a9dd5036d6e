// The hero filter drawer: each category keeps its all button and its single buttons consistent, and only the heroes
// that pass every category come out of it.

#include "features/cards/book/card_book_filter.h"

#include "battle/model/card_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "ui/screen_fixture.h"

namespace {

using Type = CardBookFilter::FilterType;

// A drawer with its handle, as a screen would lay them out.
constexpr const char* kDrawer = R"(<Column size="540 720" gap="8" alignX="Center">
  <Button name="filterHandle" style="plain small" size="520 40" onClick="#filter.Toggle">
    <With class="SwipeChecker" isVertical="true" onDrag="#filter.Drag" onDragEnd="#filter.DragEnd" onLeft="#filter.Open"
          onRight="#filter.Close"/>
    <Row gap="8" alignY="Center">
      <Sprite name="filterArrow" sprite="stat_arrow" size="16" flip="Vertically"/>
      <Label name="filterCaption" text="Heroes" style="small" maxWidth="440" maxLines="1"/>
    </Row>
  </Button>
  <Widget size="520 640">
    <Panel anchor="fill" clip="true">
      <Widget id="filter" component="CardBookFilter" anchor="fill" isVertical="true" openPos="0" slideTime="0.2"
              simpleViewer="#filterCaption" Arrow="#filterArrow" tierFilter="Tier_All" atbFilter="Atb_All"
              jobFilter="Job_All" onOpen="OnOpen" onClose="OnClose" openSound="Sound/popup_open">
        <Widget id="panel" anchor="fill" active="false">
          <Plate style="dim" anchor="fill"><With class="Button" onClick="#filter.Close" pressScale="1"/></Plate>
          <Widget anchor="top-fill" height="0">
            <Node id="slide" pos="0 190">
              <Column width="508" padding="10 8" gap="6" pivot="Top" alignX="Center">
                <Plate style="panel" anchor="fill" touchable="true"/>
                <Row name="tierGroup" component="FilterBtnGroup" cbf="#filter" allBtn="#tierAll"
                     otherBtnList="#tier0 #tier1 #tier2 #tier3" gap="4" height="40" alignY="Center">
                  <Use template="Cards/FilterButton" name="tierAll" type="Tier_All" group="#tierGroup" selected="true" width="56"><Label text="@FILTER_ALL_SHORT" style="small" fontSize="14" maxWidth="50" maxLines="1"/></Use>
                  <Use template="Cards/FilterButton" name="tier0" type="Tier_0" group="#tierGroup"><Plate fill="tier0" radius="6" size="22"/></Use>
                  <Use template="Cards/FilterButton" name="tier1" type="Tier_1" group="#tierGroup"><Plate fill="tier1" radius="6" size="22"/></Use>
                  <Use template="Cards/FilterButton" name="tier2" type="Tier_2" group="#tierGroup"><Plate fill="tier2" radius="6" size="22"/></Use>
                  <Use template="Cards/FilterButton" name="tier3" type="Tier_3" group="#tierGroup"><Plate fill="tier3" radius="6" size="22"/></Use>
                </Row>
                <Row name="atbGroup" component="FilterBtnGroup" cbf="#filter" allBtn="#atbAll"
                     otherBtnList="#atbFire #atbWater #atbEarth #atbWild" gap="4" height="40" alignY="Center">
                  <Use template="Cards/FilterButton" name="atbAll" type="Atb_All" group="#atbGroup" selected="true" width="56"><Label text="@FILTER_ALL_SHORT" style="small" fontSize="14" maxWidth="50" maxLines="1"/></Use>
                  <Use template="Cards/FilterButton" name="atbFire" type="Atb_Fire" group="#atbGroup"><Sprite sprite="FireGem" size="24"/></Use>
                  <Use template="Cards/FilterButton" name="atbWater" type="Atb_Water" group="#atbGroup"><Sprite sprite="WaterGem" size="24"/></Use>
                  <Use template="Cards/FilterButton" name="atbEarth" type="Atb_Earth" group="#atbGroup"><Sprite sprite="EarthGem" size="24"/></Use>
                  <Use template="Cards/FilterButton" name="atbWild" type="Atb_Wild" group="#atbGroup"><Sprite sprite="SuperGem" size="24"/></Use>
                </Row>
                <Row name="jobGroup" component="FilterBtnGroup" cbf="#filter" allBtn="#jobAll"
                     otherBtnList="#job0 #job1 #job2 #job3 #job4 #job5 #job6 #job7 #job8" gap="2" height="40"
                     alignY="Center">
                  <Use template="Cards/FilterButton" name="jobAll" type="Job_All" group="#jobGroup" selected="true" width="56"><Label text="@FILTER_ALL_SHORT" style="small" fontSize="14" maxWidth="50" maxLines="1"/></Use>
              <Use template="Cards/FilterButton" name="job0" type="Job_Knight" group="#jobGroup"><Sprite sprite="JobIcon1" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job1" type="Job_Warrior" group="#jobGroup"><Sprite sprite="JobIcon2" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job2" type="Job_Thief" group="#jobGroup"><Sprite sprite="JobIcon3" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job3" type="Job_Shaman" group="#jobGroup"><Sprite sprite="JobIcon4" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job4" type="Job_Sorcerer" group="#jobGroup"><Sprite sprite="JobIcon5" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job5" type="Job_Summoner" group="#jobGroup"><Sprite sprite="JobIcon6" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job6" type="Job_Monk" group="#jobGroup"><Sprite sprite="JobIcon7" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job7" type="Job_Paladin" group="#jobGroup"><Sprite sprite="JobIcon8" size="24"/></Use>
              <Use template="Cards/FilterButton" name="job8" type="Job_Priest" group="#jobGroup"><Sprite sprite="JobIcon9" size="24"/></Use>
                </Row>
              </Column>
            </Node>
          </Widget>
        </Widget>
      </Widget>
    </Panel>
  </Widget>
</Column>)";

// Puts the drawer on a screen and gives the tests two views of it: the heroes it lets through, and
// whether a named button is selected. Expected heroes are worked out from the master table instead
// of being written down as IDs, so the tests hold when master rows are added or changed.
class CardBookFilterTest : public ScreenTest {
 protected:
  // The drawer comes back still closed, and a tap on filterHandle opens it. With isMyCards off the
  // filter works on the heroes of the master table instead of those the player owns, which is what
  // EnabledWith compares against.
  Handle<CardBookFilter> OpenDrawer() {
    const Handle<CardBookFilter> filter = Show<CardBookFilter>(kDrawer);
    filter->isMyCards = false;
    Settle();
    return filter;
  }
  // The master cards that pass the filter, by ID.
  static List<int> Shown(const Handle<CardBookFilter>& filter) {
    // Cards made straight from master rows share the ID -1, so only MasterCardID tells them apart.
    // The filter returns them in its own display order, hence the sort before a comparison.
    List<int> ids = filter->GetFilteredCards().Select([](const Ref<CardInfo>& card) { return card->MasterCardID; });
    ids.Sort();
    return ids;
  }
  // Gives the IDs in table order without sorting, so a match with Shown needs the table's rows to
  // be in ascending ID order. Disabled heroes are left out before the test is asked, since the
  // drawer must not show them.
  static List<int> EnabledWith(const std::function<bool(const MasterCard&)>& test) {
    List<int> ids;
    for (const auto& master : MasterTable::Instance().MasterCard) {
      if (master->isEnabled && test(*master)) ids.Add(master->ID);
    }
    return ids;
  }
  // Reads the button's own state, which is kept apart from the filter's list of types; the tests
  // check both because a tap has to change them together.
  static bool Selected(const Handle<CardBookFilter>& filter, const std::string& name) {
    return filter->GetNode()->FindDeep(name)->Get<CardBookFilterButton>()->isSelected;
  }
};

// Walks one category through its states in a single run: all, one, three, all again, three, one,
// and all once more. Each tap starts from what the last one left, so a step can't be moved or
// removed without changing the results after it.
TEST_F(CardBookFilterTest, TheAllButtonAndTheSingleButtonsOfACategoryStayConsistent) {
  const Handle<CardBookFilter> filter = OpenDrawer();
  ASSERT_TRUE(filter);
  driver->Tap("filterHandle");
  Settle();
  EXPECT_TRUE(filter->IsOpen());
  EXPECT_FALSE(driver->IsVisible("filterCaption")) << "the closed drawer's caption goes while it is out";
  Shot("hero-filter");

  driver->Tap("atbFire");
  // Lets the effects of the tap finish before the state is read and the picture is taken.
  Settle();
  EXPECT_EQ(filter->atbFilter.Items(), std::vector{Type::Atb_Fire}) << "a single button clears the all button";
  EXPECT_FALSE(Selected(filter, "atbAll"));
  EXPECT_EQ(Shown(filter), EnabledWith([](const MasterCard& card) { return card.Element == "Fire"; }));
  Shot("hero-filter-fire");

  // Three of the four elements are now chosen, which is still short of the whole category, so the
  // all button has to stay off.
  for (const char* name : {"atbWater", "atbEarth"}) driver->Tap(name);
  EXPECT_FALSE(Selected(filter, "atbAll"));
  driver->Tap("atbWild");  // the last single button: the all button takes over
  Settle();
  EXPECT_EQ(filter->atbFilter.Items(), std::vector{Type::Atb_All});
  // Taking over also clears the single buttons, so the category holds Atb_All alone and not the
  // four elements beside it.
  for (const char* name : {"atbFire", "atbWater", "atbEarth", "atbWild"}) EXPECT_FALSE(Selected(filter, name)) << name;

  driver->Tap("atbAll");  // off: every single button but the last
  Settle();
  // All four elements would mean the same as the all button, so switching that off has to leave at
  // least one out; here it is Atb_Wild, the last in otherBtnList.
  EXPECT_EQ(filter->atbFilter.Items(), (std::vector{Type::Atb_Fire, Type::Atb_Water, Type::Atb_Earth}));
  EXPECT_FALSE(Selected(filter, "atbWild"));

  // Takes the chosen elements from three down to one, Earth, which sets up the next tap.
  for (const char* name : {"atbFire", "atbWater"}) driver->Tap(name);
  driver->Tap("atbEarth");  // the only one left chosen: clearing it chooses all again
  Settle();
  EXPECT_EQ(filter->atbFilter.Items(), std::vector{Type::Atb_All});
  EXPECT_EQ(Shown(filter), EnabledWith([](const MasterCard&) { return true; }));

  // The element category is back at all, so only job and tier narrow the list here. A hero must
  // pass both, so the expected set joins the two tests with and.
  driver->Tap("job0");
  driver->Tap("tier0");
  Settle();
  EXPECT_EQ(Shown(filter), EnabledWith([](const MasterCard& card) { return card.Job == "Knight" && card.Tier == 0; }));
  // The handle toggles, so the same tap that opened the drawer now closes it and the caption must
  // return.
  driver->Tap("filterHandle");
  Settle();
  EXPECT_FALSE(filter->IsOpen());
  EXPECT_TRUE(driver->IsVisible("filterCaption"));
  Shot("hero-filter-closed");
}

// Works on a filter without a screen or buttons, so the lists are set by hand and the all button's
// rules from the test above play no part.
TEST_F(CardBookFilterTest, AWildOrACategoryJobPassesTheJobsItStandsFor) {
  auto& masters = MasterTable::Instance().MasterCard;
  const Ref<CardBookFilter> filter = New<CardBookFilter>();
  // Tier and element are set to all so that the job alone decides. They can't be left empty,
  // because an empty category passes nothing and the cases that expect true would fail.
  filter->tierFilter = {Type::Tier_All};
  filter->atbFilter = {Type::Atb_All};
  // Rewrites the job of the first master row and builds a mock hero on it. The row is shared by
  // all the cards made here, so each card is used before the next job is written.
  const auto card = [&](const std::string& job) {
    masters[0]->Job = job;
    return CardInfo::CreateMockCardInfo(-1, 0);
  };
  struct Case {
    std::string job;
    List<Type> chosen;
    bool passes;
  };
  // Wild passes for a chosen job, here Priest, but not when none is chosen. Sword stands for Thief
  // and Warrior but not Monk, and Faith covers Paladin. A plain job such as Knight passes only for
  // itself.
  for (const Case& test : {Case{"Knight", {Type::Job_Knight}, true}, Case{"Knight", {Type::Job_Monk}, false},
                           Case{"Wild", {Type::Job_Priest}, true}, Case{"Wild", {}, false},
                           Case{"Sword", {Type::Job_Thief}, true}, Case{"Sword", {Type::Job_Warrior}, true},
                           Case{"Sword", {Type::Job_Monk}, false}, Case{"Faith", {Type::Job_Paladin}, true}}) {
    filter->jobFilter = test.chosen;
    EXPECT_EQ(filter->Passes(*card(test.job)), test.passes) << test.job << " " << test.chosen.Count();
  }
  filter->jobFilter = {Type::Job_All};
  // Job and element both let the knight through here, so the empty tier list alone is what turns
  // it away.
  filter->tierFilter = {};
  EXPECT_FALSE(filter->Passes(*card("Knight"))) << "an empty category passes nothing";

  // Choosing the same type twice must not store it twice, or the single removal at the end of the
  // test would leave one behind.
  filter->OnValueChanged(Type::Tier_2, true);
  filter->OnValueChanged(Type::Tier_2, true);
  EXPECT_EQ(filter->tierFilter.Count(), 1) << "a type is held once";
  filter->isMyCards = false;
  const List<Ref<CardInfo>> cards = filter->GetFilteredCards();
  // Without this check an empty result would pass what follows: All holds for an empty list, and
  // the loop over neighbours would not run.
  ASSERT_FALSE(cards.Empty());
  // The ID of -1 shows that these heroes were made from master rows and are not cards of the
  // player.
  EXPECT_TRUE(cards.All([](const Ref<CardInfo>& shown) { return shown->tier() == 2 && shown->ID == -1; }));
  // Compares each card with the one before it; 0 is allowed because equal cards may stand in
  // either order.
  for (int i = 1; i < cards.Count(); ++i) EXPECT_LE(cards[i - 1]->CompareCardInfo(cards[i]), 0);
  // Removing the last type leaves the list empty. The filter itself does not go back to Tier_All;
  // in the drawer that return comes with the buttons.
  filter->OnValueChanged(Type::Tier_2, false);
  EXPECT_TRUE(filter->tierFilter.Empty());
}

}  // namespace
