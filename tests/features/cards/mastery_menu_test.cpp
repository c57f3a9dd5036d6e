// The mastery menu: the points of both pools, the rows' steps between levels whose bonus differs within the points and
// the player's level, the held buttons, the gauge as a slider, and the save that it asks of its opener.

#include "features/cards/mastery/mastery_menu.h"
#include "core/record_copy.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_table.h"
#include "data/player/battle_setting.h"
#include "platform/render/camera.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/screen_fixture.h"

namespace {

struct Level {
  double value;
  int reqUserLevelToNextLevel = 0;
  bool upgradable = true;
};

class MasteryMenuTest : public ScreenTest {
 protected:
  MasteryMenuTest() : shipped(MasterTable::Instance().MasterMastery) {
    user->Level = 30;  // 29 mastery points and 15 base points
  }
  ~MasteryMenuTest() override { MasterTable::Instance().MasterMastery = shipped; }

  // Puts its own levels in place of the shipped ones for one mastery type.
  void UseLevels(MasteryType type, const List<Level>& levels) {
    auto& table = MasterTable::Instance().MasterMastery;
    const std::string name(EnumName(type));
    table.RemoveAll([&](const auto& row) { return row->Type == name; });
    for (int level = 0; level < levels.Count(); ++level) {
      const auto row = New<MasterCardCombination>();
      row->Type = name;
      row->Name = "CombinationDouble";
      row->Level = level;
      row->Value = levels[level].value;
      row->ReqUserLevelToNextLevel = levels[level].reqUserLevelToNextLevel;
      row->Upgradable = levels[level].upgradable && level + 1 < levels.Count();
      table.Add(row);
    }
  }
  Handle<MasteryMenu> OpenMenu(int deck = 0) {
    return Open<MasteryMenu>("MasteryMenu", [&](Handle<MasteryMenu> menu) { menu->Init(user, deck, false); });
  }
  List<std::string> Heard(const std::string& start) {
    return hub->heard.Where([&](const std::string& line) { return line.starts_with(start); });
  }
  // The point on the screen of a spot on a node, given in its own units.
  Vec2 ScreenPoint(const Handle<Node>& node, Vec3 local = {}) {
    return Camera::ForLayer(node->Layer())->WorldToScreen(node->ToWorld(local)).XY();
  }

  List<Ref<MasterCardCombination>> shipped;
};

// Double: a step of three levels (1 to 3) between two single ones; level 2 needs a player of level 40 to go on.
const List<Level> kStepped = {{1.0}, {1.1}, {1.1, 40}, {1.1}, {1.3}, {1.4}};

}  // namespace

TEST_F(MasteryMenuTest, ThePoolsShowWhatIsLeftAndOnlyAChangedListIsSavedWhenTheMenuCloses) {
  user->BattleSetting[0]->Mastery = {3, 0, 0, 0, 0, 2, 0, 0, 1, 1, 0, 0};
  auto menu = OpenMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->remainPoint->ShownText(), "24");
  EXPECT_EQ(menu->totalPoint->ShownText(), "29");
  EXPECT_EQ(menu->remainBasePoint->ShownText(), "13");
  EXPECT_EQ(menu->totalBasePoint->ShownText(), "15");
  EXPECT_FALSE(Heard("TopBarUserStat MasteryMenu Preview").Empty()) << "the opener previews the deck's stats";
  Shot("mastery-menu");
  menu->Close();
  Settle();
  EXPECT_TRUE(Heard("ReqMasterySave").Empty());
  EXPECT_FALSE(Heard("TopBarUserStat MasteryMenu Hide").Empty());

  menu = OpenMenu();
  driver->Tap("reset");
  EXPECT_EQ(menu->remainPoint->ShownText(), "29");
  menu->Close();
  Settle();
  ASSERT_EQ(Heard("ReqMasterySave").Count(), 1);
  EXPECT_EQ(Heard("ReqMasterySave")[0], "ReqMasterySave MasteryMenu 0 " + Value(List<int>::Filled(12, 0)).ToString());
}

TEST_F(MasteryMenuTest, AnotherDeckChosenDropsTheEditsOfTheFirst) {
  const Ref<BattleSetting> second = Util::DeepCopy(user->BattleSetting[0]);
  second->Mastery = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  user->BattleSetting.Add(second);
  const auto menu = OpenMenu();
  driver->Tap("mastery0/plus");
  EXPECT_EQ(menu->editMastery[0], 1);
  driver->Tap("decks");
  Settle();
  menu->OnMessage(nullptr, EPopupMsg::BattleSettingSelected, {1});
  EXPECT_EQ(menu->battleSettingIndex, 1);
  EXPECT_EQ(menu->editMastery, second->Mastery);
  EXPECT_EQ(menu->remainPoint->ShownText(), "27");
}

TEST_F(MasteryMenuTest, PlusStepsOverLevelsOfOneBonusWithinThePointsAndThePlayersLevel) {
  UseLevels(MasteryType::Double, kStepped);
  user->Level = 41;
  const auto menu = OpenMenu();
  const Handle<UIListItemMastery> row = menu->masterys[0];
  row->Plus();
  EXPECT_EQ(menu->editMastery[0], 1) << "the next level has another bonus";
  // From level 1 the step of three costs three points: with two left it is refused by the count.
  menu->editMastery[1] = 37;  // of forty
  row->Plus();
  EXPECT_EQ(menu->editMastery[0], 1);
  EXPECT_EQ(hub->toasts.GetOr(0), ClientUtil::GetLocalStr("SHORTAGE_MASTER_POINT2", false, 3));
  // With one point short of a one-level step the text is the short one.
  menu->editMastery[1] = 0;
  row->Plus();
  ASSERT_EQ(menu->editMastery[0], 4);
  menu->editMastery[1] = 36;
  row->Plus();
  EXPECT_EQ(hub->toasts.GetOr(1), ClientUtil::GetLocalStr("SHORTAGE_MASTER_POINT"));
  EXPECT_EQ(menu->editMastery[0], 4);

  // A level inside the step that the player has not reached stops it, though its first level does not.
  menu->editMastery = List<int>::Filled(12, 0);
  user->Level = 30;
  row->Apply(1, 0);
  menu->editMastery[0] = 1;
  row->Plus();
  EXPECT_EQ(menu->editMastery[0], 1);
  EXPECT_EQ(hub->toasts.GetOr(2), ClientUtil::GetLocalStr("LABEL_LEVEL_LIMITED"));
}

TEST_F(MasteryMenuTest, MinusGoesToTheFirstLevelOfTheBonusBelowButNotUnderOne) {
  UseLevels(MasteryType::Double, {{1.0}, {1.0}, {1.1}, {1.1}, {1.1}, {1.4}});
  user->Level = 60;
  const auto menu = OpenMenu();
  const Handle<UIListItemMastery> row = menu->masterys[0];
  const List<std::pair<int, int>> steps = {{5, 2}, {4, 2}, {3, 2}, {2, 1}, {1, 0}, {0, 0}};
  for (auto [from, to] : steps) {
    menu->editMastery[0] = from;
    row->Apply(from, 0);
    row->Minus();
    EXPECT_EQ(menu->editMastery[0], to) << "from " << from;
  }
}

TEST_F(MasteryMenuTest, TheSliderRoundsHalvesToEvenAndStopsAtTheStartOfAStepThePointsAndTheLevel) {
  UseLevels(MasteryType::Double, kStepped);  // top level 5
  const auto menu = OpenMenu();
  const Handle<UIListItemMastery> row = menu->masterys[0];
  struct Case {
    int from;
    float ratio;
    int to;
    const char* why;
  };
  const List<Case> cases = {
      {0, 0.5f, 1, "2.5 asks for 2, which lies in the step that starts at 1"},
      {1, 0.4f, 1, "2 lies in the step of the level it stands on"},
      {0, 1.0f, 1, "level 2 needs a player of level 40 to go on, and its step starts at 1"},
      {0, 0.1f, 0, "0.5 rounds to the even 0"},
      {2, 0.0f, 0, "down to the left end"},
  };
  for (const Case& each : cases) {
    menu->editMastery[0] = each.from;
    row->Apply(each.from, 0);
    row->ChangeLevel(each.ratio);
    EXPECT_EQ(menu->editMastery[0], each.to) << each.why;
  }
  // With one point free the slider stops one level up.
  user->Level = 60;
  menu->editMastery = List<int>::Filled(12, 0);
  menu->editMastery[1] = 58;
  row->Apply(0, 0);
  row->ChangeLevel(1);
  EXPECT_EQ(menu->editMastery[0], 1);
}

TEST_F(MasteryMenuTest, AHeldPlusStepsFasterAndFasterUntilItIsLetGo) {
  const auto menu = OpenMenu();
  const Handle<UIListItemMastery> row = menu->masterys[0];
  constexpr float kFrame = 1 / 60.0f;
  List<float> stepTimes;
  row->OnPressPlus();
  float held = 0;
  for (int last = menu->editMastery[0]; held < 0.62f; held += kFrame) {
    if (menu->editMastery[0] != last) stepTimes.Add(held);
    last = menu->editMastery[0];
    engine->StepFor(kFrame);
  }
  EXPECT_EQ(menu->editMastery[0], stepTimes.Count() + 1) << "one at the press";
  const List<float> expected = {0.25f, 0.375f, 0.4375f, 0.4875f, 0.5375f, 0.5875f};
  ASSERT_EQ(stepTimes.Count(), expected.Count());
  for (int i = 0; i < expected.Count(); ++i) EXPECT_NEAR(stepTimes[i], expected[i], 2.5f * kFrame) << "step " << i;
  row->OnReleasePlus();
  const int letGo = menu->editMastery[0];
  engine->StepFor(1);
  EXPECT_EQ(menu->editMastery[0], letGo);
  EXPECT_EQ(menu->remainPoint->ShownText(), ToText(29 - letGo));
}

TEST_F(MasteryMenuTest, TheGaugeSlidesAfterASidewaysDragOrAHeldPressAndLeavesAnUpwardDragToTheList) {
  const auto menu = OpenMenu();
  const Handle<UIListItemMastery> row = menu->masterys[0];
  const Handle<Node> gauge = row->GetNode()->Find("gauge");
  const auto drag = gauge->Get<MasteryGaugeDrag>();
  ASSERT_TRUE(drag && drag->scrollView);
  // The centre is half way, and beyond either end is that end.
  drag->UpdateMasteryLevel(gauge->WorldPosition());
  EXPECT_EQ(menu->editMastery[0], 5);
  drag->UpdateMasteryLevel(gauge->ToWorld({-400, 0, 0}));
  EXPECT_EQ(menu->editMastery[0], 0);
  drag->UpdateMasteryLevel(gauge->ToWorld({400, 0, 0}));
  EXPECT_EQ(menu->editMastery[0], 10);
  menu->editMastery[0] = 0;
  row->Apply(0, 0);

  // Held still for half a second, the press follows the finger.
  const Vec2 right = ScreenPoint(gauge, {130, 0, 0});
  Input::InjectPointer(right, true);
  engine->StepFor(0.3f);
  EXPECT_EQ(menu->editMastery[0], 0);
  engine->StepFor(0.4f);
  EXPECT_GE(menu->editMastery[0], 9);
  EXPECT_FALSE(drag->scrollView->draggable);
  Input::InjectPointer(right, false);
  engine->StepFor(0.1f);
  EXPECT_TRUE(drag->scrollView->draggable);

  // Up or down, the list scrolls and the level stays.
  const int held = menu->editMastery[0];
  driver->Grab("mastery0/gauge");
  driver->MoveTo("mastery1/gauge", 0.7f);
  driver->LetGo();
  EXPECT_EQ(menu->editMastery[0], held);
  engine->StepFor(1);

  // Sideways, the gauge slides at once; off the gauges the level stays where the finger left it.
  driver->Grab("mastery0/gauge");
  driver->MoveTo("mastery0/minus", 0.1f);
  const int leftAt = menu->editMastery[0];
  EXPECT_LE(leftAt, 1) << "slid to the gauge's left end";
  // Up to the row's name and along its top to the far right: the finger never passes over a gauge.
  driver->MoveTo("mastery0/type", 0.1f);
  driver->MoveTo("mastery0/levelRatio", 0.2f);
  EXPECT_EQ(menu->editMastery[0], leftAt) << "off the gauges the level stays";
  driver->LetGo();
}
