#include "features/gacha/hero_piece_synthesis.h"

#include "battle/model/card_info.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/gacha/gacha_screens.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"

namespace {

// The sum of the inputs modulo the pieces per result is the leftover, and it is taken off from the
// end of the list. For {5, 5, 1, 1} the sum is 12 and the leftover 2: the last row gives 1, then
// the one before it gives the other. The list keeps its length, so each count still belongs to its
// row.
TEST(HeroPieceSynthesisTrim, TheLeftoverBeyondWholeResultsComesBackFromTheLastRowsFirst) {
  struct Case {
    List<int> counts;
    List<int> sent;
  };
  for (const Case& test : List<Case>{
           {{7, 6, 8}, {7, 6, 7}},        // one piece back, from the last row
           {{5, 5, 1, 1}, {5, 5, 0, 0}},  // two back: a row trimmed to none is still sent
           {{10, 20}, {10, 20}},          // whole results: nothing back
       }) {
    EXPECT_EQ(HeroPieceSynthesisMenu::TrimmedInputs(test.counts, 10), test.sent) << ToJson(Value(test.counts));
  }
  EXPECT_EQ(HeroPieceSynthesisMenu::TrimmedInputs({4, 3}, 10), (List<int>{0, 0})) << "short of one result";
}

// The laboratory over the newcomer's own heroes, with ten pieces to a result.
class Laboratory : public ScreenTest {
 protected:
  // MasterTable::Const() is shared beyond this fixture, so the destructor has to put the old value
  // back. A fixed 10 keeps the sums below independent of the master data.
  Laboratory() {
    MasterTable::Const()->RequireHeroPieceSynthesisCount = 10;
    commons = user->allCards.Where([](const auto& card) { return card->tier() == 0 && card->subTier() == 0; });
  }
  ~Laboratory() override { MasterTable::Const()->RequireHeroPieceSynthesisCount = required; }

  Handle<HeroPieceSynthesisMenu> OpenWith(const List<int>& pieces) {
    // Commons past the end of the given list get 0, so pieces held before cannot leak into the
    // totals. Counts beyond the number of commons are dropped silently, which is why several tests
    // assert commons.Count().
    for (int i = 0; i < commons.Count(); ++i) commons[i]->HeroPiece = i < pieces.Count() ? pieces[i] : 0;
    menu = Open<HeroPieceSynthesisMenu>("HeroPieceSynthesisMenu",
                                        [&](Handle<HeroPieceSynthesisMenu> screen) { screen->Init(user); });
    return menu;
  }
  // Rows are looked up by hero ID at each call, so a test depends neither on the screen's sorting
  // nor on a row from before a change of tab.
  Handle<UIListItemHeroPieceSynthesis> Row(int common) const {
    return menu->allItemList.Find([&](const auto& row) { return row->data->ID == commons[common]->ID; });
  }

  // Member initialisers run before the constructor's body, so this keeps the value from before the
  // 10 is written. Read after that write, it would be 10 and the destructor would restore nothing.
  const int required = MasterTable::Const()->RequireHeroPieceSynthesisCount;
  List<Ref<CardInfo>> commons;
  Handle<HeroPieceSynthesisMenu> menu;
};

TEST_F(Laboratory, ACountStaysWithinThePiecesHeldAndAHeroWithoutPiecesCannotTakePart) {
  OpenWith({7, 0});
  ASSERT_GE(commons.Count(), 2);
  const auto row = Row(0);
  EXPECT_TRUE(row->SetOutputCount(6));
  row->AddOutputValue();
  EXPECT_EQ(row->InputCount, 7);
  EXPECT_FALSE(row->SetOutputCount(8)) << "a further add changes nothing";
  EXPECT_EQ(row->InputCount, 7);
  EXPECT_EQ(row->inputCountLabel->GetText(), "[00FF00]7[-]/7");
  EXPECT_TRUE(row->onSynthesisTargetRoot->IsActive());
  EXPECT_TRUE(row->SetOutputCount(0));
  EXPECT_EQ(row->inputCountLabel->GetText(), "[FFFFFF]0[-]/7");
  EXPECT_FALSE(row->onSynthesisTargetRoot->IsActive());
  EXPECT_FALSE(row->SetOutputCount(-1)) << "a remove from none";

  // Where a press on each row lands: on the row's buttons and its own area, or on nothing of the row.
  const auto pressed = [&](const Handle<UIListItemHeroPieceSynthesis>& of, std::string_view name) {
    const Handle<Node> part = name.empty() ? of->cardName->GetNode() : of->GetNode()->FindDeep(name);
    const std::optional<Vec2> point = frontEnd->PointOf(*part);
    EXPECT_TRUE(point) << name;
    const Handle<Node> hit = point ? frontEnd->HitTest(*point) : Handle<Node>();
    // A hit on the row's own node counts for each name, and with a name a node inside that part
    // counts as well. Anything else, such as the blocker, means that the press did not land.
    return hit && (hit == of->GetNode() || (!name.empty() && hit->IsInside(part)));
  };
  const auto empty = Row(1);
  EXPECT_TRUE(empty->blocker->IsActive());
  // touchable is optional, and the fallback goes against the expectation: unset reads as true here
  // and as false for the other row, so both checks need the value to be set outright.
  EXPECT_FALSE(empty->buttonCollider->touchable.value_or(true)) << "its collider is off";
  EXPECT_FALSE(row->blocker->IsActive());
  EXPECT_TRUE(row->buttonCollider->touchable.value_or(false));
  for (const std::string_view part : {"add", "remove", ""}) {
    EXPECT_FALSE(pressed(empty, part)) << "a hero without pieces takes no press on " << part;
    EXPECT_TRUE(pressed(row, part)) << part;
  }
  EXPECT_TRUE(empty->GetNode()->FindDeep("add")->Get<Button>()->IsInteractable()) << "its buttons keep their face";
  Shot("synthesis-rows");
}

// Held, a button waits 0.35 s, then 0.175 s, then 0.1 s a step, and the step grows by a tenth each time: adding goes
// 1 (eight times), then 2; taking away goes 1, then 2.
TEST_F(Laboratory, AHeldButtonStepsFasterAndFasterAndStopsAtTheBound) {
  OpenWith({100, 10});
  const auto adding = Row(0);
  adding->OnPressAdd();
  // The steps fall at 0.35 s and 0.525 s, then 0.1 s apart from 0.625 s on. The eighth, at 1.125
  // s, brings the count to 8; the next two add 2 each, giving 10 at 1.225 s and 12 at 1.325 s. The
  // readings lie a little off those moments, so that a frame's rounding does not decide them.
  const List<std::pair<float, int>> timeline = {{0.33f, 0}, {0.37f, 1},  {0.54f, 2}, {0.64f, 3},
                                                {1.14f, 8}, {1.24f, 10}, {1.34f, 12}};
  float at = 0;
  for (const auto& [seconds, count] : timeline) {
    engine->StepFor(seconds - at);
    at = seconds;
    EXPECT_EQ(adding->InputCount, count) << "at " << seconds << " s";
  }
  adding->OnReleaseAdd();
  engine->StepFor(0.5f);
  EXPECT_EQ(adding->InputCount, 12) << "a release stops it";

  const auto removing = Row(1);
  removing->SetOutputCount(10);
  // The count goes from 10 to 9 at 0.35 s and to 7 at 0.525 s: taking away reaches a step of 2 at
  // once, where adding makes eight steps of 1 first.
  removing->OnPressRemove();
  engine->StepFor(0.37f);
  EXPECT_EQ(removing->InputCount, 9);
  engine->StepFor(0.17f);
  EXPECT_EQ(removing->InputCount, 7);
  engine->StepFor(2);
  EXPECT_EQ(removing->InputCount, 0) << "clamped at none, where the repeat ends";
}

TEST_F(Laboratory, TheTotalsGaugeAndPriceFollowTheCountsAndASynthesisSendsTheTrimmedInputs) {
  OpenWith({7, 6, 8});
  ASSERT_GE(commons.Count(), 3);
  user->Gold = 1'000'000;
  const int price = MasterTable::Const()->HeroPieceSynthesisPrice["Amount00"].As<int>();
  Row(0)->SetOutputCount(7);
  Row(1)->SetOutputCount(6);
  Row(2)->SetOutputCount(8);
  // 7 + 6 + 8 is 21 pieces: two whole results, so the price is doubled, and 1 over, which the
  // gauge shows once it has rolled there.
  EXPECT_EQ(menu->outputCountLabel->GetText(), "2");
  EXPECT_EQ(menu->inputCountLabel->GetText(), "21");
  EXPECT_EQ(menu->mainOutputCountLabel->GetText(), "x2");
  EXPECT_EQ(menu->priceLabel->GetText(), ToText(2 * price));
  EXPECT_TRUE(menu->canSynthesisRoot->IsActive());
  EXPECT_FALSE(menu->canNotSynthesisRoot->IsActive());
  engine->StepFor(3);
  EXPECT_EQ(menu->synthesisGaugeLabel->GetText(), "1 / 10");

  offline->calls.Clear();
  menu->ReqSynthesis();
  Settle();
  ASSERT_EQ(Top()->GetName(), "YesNoPopupBox");
  Shot("synthesis-question");
  driver->Tap("yes");
  Settle();
  ASSERT_EQ(offline->calls.Count(), 1);
  const Dict& sent = offline->calls[0].parameters;
  EXPECT_EQ(offline->calls[0].function, "SynthesisHeroPiece");
  EXPECT_EQ(sent["Tier"], Value(0));
  EXPECT_EQ(sent["SubTier"], Value(0));
  // The inputs are keyed by hero ID as text. Of the 21 pieces 1 is over, so the third row's 8 is
  // sent as 7, and the row on the screen takes the trimmed count too.
  const Dict input = sent["InputInfo"].AsMap();
  EXPECT_EQ(input[ToText(commons[0]->ID)], Value(7));
  EXPECT_EQ(input[ToText(commons[1]->ID)], Value(6));
  EXPECT_EQ(input[ToText(commons[2]->ID)], Value(7)) << "the last row gives the leftover back";
  EXPECT_EQ(Row(2)->InputCount, 7);
}

// The gold asked for is that of one result: short of it, nothing is asked or sent and the shortage is said; with it,
// the question comes, and what the whole synthesis costs is the server's to charge or refuse.
TEST_F(Laboratory, ASynthesisAsksTheGoldOfOneResult) {
  OpenWith({10, 10});
  ASSERT_GE(commons.Count(), 2);
  const int price = MasterTable::Const()->HeroPieceSynthesisPrice["Amount00"].As<int>();
  ASSERT_GT(price, 0);
  Row(0)->SetOutputCount(10);
  Row(1)->SetOutputCount(10);
  // One gold short of one result stops at the shortage. 2 * price - 1 pays for one result but not
  // for the two put in, and the question still comes, which pins the check to a single result's
  // price.
  for (const auto& [gold, asked] : {std::pair{price - 1, false}, {2 * price - 1, true}}) {
    SCOPED_TRACE(gold);
    user->Gold = gold;
    offline->calls.Clear();
    menu->ReqSynthesis();
    Settle();
    EXPECT_EQ(Top()->GetName() == "YesNoPopupBox", asked);
    EXPECT_TRUE(offline->calls.Empty());
    if (Top()->GetName() != "HeroPieceSynthesisMenu") Top()->Close();  // the question, or the shortage's box
    Settle();
  }
  EXPECT_EQ(TakeErrors(), List<std::string>{});
}

// Across a result the gauge fills, empties and rises to the remainder; back across it, it drains, refills at once and
// drains to the remainder.
TEST_F(Laboratory, TheGaugeRollsAcrossAResultAndBack) {
  OpenWith({20});
  const auto row = Row(0);
  const auto bar = menu->synthesisGaugeBar;
  // Steps frame by frame and keeps the extremes, as a look at the end alone would miss the bar
  // passing through full or empty. Starting from 0 and 1 crosswise lets the first reading set
  // both.
  const auto watch = [&](float seconds) {
    float highest = 0;
    float lowest = 1;
    for (float t = 0; t < seconds; t += 1 / 60.f) {
      engine->Step();
      highest = std::max(highest, bar->bar->GetValue());
      lowest = std::min(lowest, bar->bar->GetValue());
    }
    return std::pair{lowest, highest};
  };
  row->SetOutputCount(9);
  watch(2);
  EXPECT_NEAR(bar->bar->GetValue(), 0.9f, 0.01f);
  // 12 is one result and 2 over, so the bar goes from 0.9 through full and empty to 0.2, while
  // GaugeShown gives the whole 12 and not the remainder.
  row->SetOutputCount(12);
  const auto [lowUp, highUp] = watch(3);
  EXPECT_GE(highUp, 1.f) << "it filled up on the way";
  EXPECT_LE(lowUp, 0.01f) << "and emptied";
  EXPECT_NEAR(bar->bar->GetValue(), 0.2f, 0.01f);
  EXPECT_EQ(menu->GaugeShown(), 12);
  EXPECT_EQ(menu->synthesisGaugeLabel->GetText(), "2 / 10");

  row->SetOutputCount(9);
  const auto [lowDown, highDown] = watch(3);
  EXPECT_LE(lowDown, 0.01f) << "it drained on the way";
  // The bound is 0.99 and not 1, since the bar may have begun to drain again within the frame that
  // refilled it.
  EXPECT_GE(highDown, 0.99f) << "and was refilled";
  EXPECT_NEAR(bar->bar->GetValue(), 0.9f, 0.01f);
  EXPECT_EQ(menu->synthesisGaugeLabel->GetText(), "9 / 10");
}

TEST_F(Laboratory, AnotherTabOrTheBackKeyAsksFirstWhilePiecesArePutIn) {
  OpenWith({5});
  ASSERT_EQ(menu->tabBtnList.Count(), 6);
  menu->OnSelectTabBtn(menu->tabBtnList[0]);
  Settle();
  EXPECT_NE(Top()->GetName(), "YesNoPopupBox") << "the tab that is chosen already";
  menu->OnSelectTabBtn(menu->tabBtnList[2]);
  Settle();
  EXPECT_EQ(menu->lastSelectedKey, 20) << "with nothing put in the tab changes at once";
  EXPECT_TRUE(menu->emptyCard->IsActive() || !menu->allItemList.Empty());

  menu->OnSelectTabBtn(menu->tabBtnList[0]);
  Settle();
  Row(0)->SetOutputCount(5);
  menu->OnSelectTabBtn(menu->tabBtnList[1]);
  Settle();
  ASSERT_EQ(Top()->GetName(), "YesNoPopupBox");
  driver->Tap("no");
  Settle();
  EXPECT_EQ(menu->lastSelectedKey, 0);
  EXPECT_EQ(Row(0)->InputCount, 5);
  menu->ReqClose();
  Settle();
  ASSERT_EQ(Top()->GetName(), "YesNoPopupBox");
  driver->Tap("yes");
  Settle();
  EXPECT_FALSE(menu) << "closed after the question";
}

TEST_F(Laboratory, TheOddsGiveEachHeroOfTheGroupAnEqualShareAndAnEmptyGroupSaysSo) {
  OpenWith({5});
  menu->ShowSynthesisChancePopup();
  Settle();
  const auto odds = Scenes::Find<GachaChancePopup>();
  ASSERT_TRUE(odds);
  const auto rows = odds->chanceUIList->GetDataList<List<std::string>>();
  // The odds list the whole group, whether or not pieces are held: here one hero has 5 and the
  // others none.
  ASSERT_EQ(rows.Count(), commons.Count());
  EXPECT_EQ(rows[0][2], Format("{0:0.0000%}", 1.0 / commons.Count()));
  EXPECT_TRUE(rows[0][1].ends_with(ClientUtil::GetLocalStr("SCNDT_Tier0"))) << rows[0][1];
  odds->Close();
  Settle();
  menu->OnSelectTabBtn(menu->tabBtnList[4]);  // no hero of tier 3's second rank
  Settle();
  EXPECT_TRUE(menu->emptyCard->IsActive());
  const Handle<Label> empty = menu->emptyCard->Get<Label>();
  ASSERT_TRUE(empty) << "the empty group says so in words";
  EXPECT_EQ(empty->GetText(), ClientUtil::GetLocalStr("LABEL_SYNTHESIS_NO_HERO"));
  Shot("synthesis-empty");
  menu->ShowSynthesisChancePopup();
  Settle();
  EXPECT_TRUE(hub->toasts.Contains(ClientUtil::GetLocalStr("EMPTY_CARD_BOOK")));
}

}  // namespace

namespace {

// The result of a synthesis lists the pieces gained, row after row, and offers its own way out.
TEST_F(ScreenTest, ASynthesisResultListsThePiecesGainedAndClosesByItsOwnButton) {
  const auto& masters = MasterTable::Instance().MasterCard;
  List<Ref<CardGachaResultInfo>> results;
  for (int i = 0; i < 3; ++i) {
    const auto result = New<CardGachaResultInfo>();
    result->MasterID = masters[i]->ID;
    result->Count = 10 * (i + 1);
    results.Add(result);
  }
  const auto view = Open<CardGachaGetListView>(
      "GachaGetListView", [&](Handle<CardGachaGetListView> list) { list->ShowSynthesisResult(results); });
  engine->StepFor(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(driver->IsVisible(Format("\"{0}\"", 10 * (i + 1)))) << i;
  }
  EXPECT_FALSE(view->closeGroup->IsActive()) << "no summon to repeat";
  driver->Tap("closeSynthesis");
  Settle();
  EXPECT_FALSE(view);
}

}  // namespace

namespace {

// With three spots the mechanic never goes back to either of the last two; a spot turned round turns the mechanic the
// other way soon after departure, whichever way it walks.
TEST_F(ScreenTest, TheMechanicWalksToTheSpotVisitedNeitherLastNorBeforeAndFacesAsTheSpotSays) {
  const auto lab = Show<LabFixAnim>(R"(
    <Node component="LabFixAnim" points="#a #b #c" moveRoot="#walker" image="#picture">
      <Node id="a" pos="-100 0"/> <Node id="b" pos="0 0" scale="-1 1"/> <Node id="c" pos="100 0"/>
      <Node id="walker"><Sprite id="picture" sprite="lab_mechanic" size="30"/></Node>
    </Node>)");
  ASSERT_TRUE(lab);
  List<Handle<Node>> visited;
  // Notes the current spot each time it changes. The cap of 600 frames lets a mechanic who stands
  // still fail the count below instead of looping for ever.
  for (int step = 0; step < 600 && visited.Count() < 8; ++step) {
    if (visited.Empty() || visited.Last() != lab->curPoint) visited.Add(lab->curPoint);
    engine->Step();
  }
  ASSERT_EQ(visited.Count(), 8);
  // Two of the three spots are barred at each move, so one is left and the order repeats: after a
  // and b comes c, then a again.
  for (int i = 2; i < visited.Count(); ++i) {
    EXPECT_NE(visited[i], visited[i - 1]);
    EXPECT_NE(visited[i], visited[i - 2]) << "step " << i;
  }
  lab->MoveAndFix();
  // Read after MoveAndFix, as that call may change curPoint and the new spot's facing is the one
  // to expect.
  const bool turned = lab->curPoint->LocalScale().x < 0;
  engine->StepFor(0.2f);
  EXPECT_EQ(lab->image->flip, turned ? Flip::Horizontally : Flip::Nothing);
}

}  // namespace
