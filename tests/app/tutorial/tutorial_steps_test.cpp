#include "app/tutorial/tutorial_system.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/widgets/controls.h"
#include "ui/screen_fixture.h"

namespace {

constexpr const char* kRunner = R"(<Scene name="Tutorial"><Use template="Tutorial/Runner"/></Scene>)";

Ref<TutorialStep> AddStep(int group, const std::string& tag, const std::string& func, const std::string& param = {}) {
  const auto step = New<TutorialStep>();
  step->Enabled = true;
  step->GroupID = group;
  step->Tag = tag;
  step->Func = func;
  step->FuncParam = param;
  MasterTable::Instance().TutorialStep.Add(step);
  return step;
}

TutorialSystem& Runner() { return *TutorialSystem::Instance; }

class TutorialStepsTest : public ScreenTest {
 protected:
  TutorialStepsTest() {
    MasterTable::Instance().TutorialStep.Clear();
    Scenes::LoadText(R"(<Scene name="Shop"><UIRoot>
        <Widget name="Row">
          <Button name="LeftBtn" pos="-120 0" size="160 56"/>
          <Button name="RightBtn" pos="120 0" size="160 56"/>
        </Widget>
      </UIRoot></Scene>)");
    Scenes::LoadText(kRunner);
    engine->Step();
    left = Scenes::FindNode("LeftBtn")->Get<Button>();
    right = Scenes::FindNode("RightBtn")->Get<Button>();
    left->onClick.Add([this] { ++leftClicks; });
    right->onClick.Add([this] { ++rightClicks; });
  }
  ~TutorialStepsTest() override { MasterTable::Instance().TutorialStep.Clear(); }

  void Tap(const Handle<Button>& button) {
    const Vec3 at = Camera::Interface()->WorldToScreen(button->GetNode()->WorldPosition());
    for (const bool down : {true, false}) {
      Input::InjectPointer({at.x, at.y}, down);
      engine->Step();
    }
    engine->StepFor(0.2f);
  }

  Handle<Button> left, right;
  int leftClicks = 0;
  int rightClicks = 0;
};

TEST_F(TutorialStepsTest, OnlyTheLiftedButtonTakesATouchAndEverythingGoesBackAfterwards) {
  const Handle<Node> row = right->GetNode()->Parent();
  const Vec3 place = right->GetNode()->LocalPosition();
  AddStep(1, "Lift", "WaitButtonClick", "RightBtn")->HighlightObjects = {"RightBtn"};
  AddStep(2, "Block", "FreePlay", "true");
  AddStep(2, "", "WaitButtonClick", "RightBtn")->BlockObjects = {"LeftBtn"};

  Runner().StartTutorial("Lift");
  engine->Step();
  EXPECT_NE(right->GetNode()->Parent(), row) << "lifted above the overlay";
  Tap(left);
  EXPECT_EQ(leftClicks, 0) << "the blocker takes it";
  EXPECT_TRUE(Runner().IsShowing("Lift"));
  Tap(right);
  EXPECT_EQ(rightClicks, 1) << "the button does its own work first";
  EXPECT_FALSE(Runner().IsShowing());
  EXPECT_EQ(right->GetNode()->Parent(), row);
  EXPECT_EQ(right->GetNode()->SiblingIndex(), 1);
  EXPECT_EQ(right->GetNode()->LocalPosition(), place);

  Runner().StartTutorial("Block");
  engine->Step();
  Tap(left);
  EXPECT_EQ(leftClicks, 0) << "free play lets taps through, but not to a blocked button";
  Tap(right);
  EXPECT_EQ(rightClicks, 2);
  EXPECT_FALSE(Runner().IsShowing());
  Tap(left);
  EXPECT_EQ(leftClicks, 1) << "the block is lifted with its step";
  Tap(right);
  EXPECT_EQ(rightClicks, 3) << "and the step's own handler went with it";
}

TEST_F(TutorialStepsTest, BookkeepingCountsPreferencesAndLinksGroupsAndAWrongRowOnlyLogs) {
  Preferences::DeleteKey("TutorialDone_Lift");
  AddStep(1, "Lift", "SaveLocalPrefs", "TutorialDone_Lift");
  AddStep(1, "", "Dance");
  AddStep(1, "", "WaitForSeconds", "soon");
  AddStep(1, "", "LinkTutorialGroup", "2");
  AddStep(1, "", "SaveLocalPrefs", "NeverReached");
  AddStep(2, "", "SaveLocalPrefs", "TutorialDone_Lift");
  AddStep(2, "", "WaitButtonClick", "RightBtn")->HighlightObjects = {"RightBtn"};

  Runner().StartTutorial("Lift");
  engine->StepFor(0.2f);
  EXPECT_EQ(TakeErrors(),
            (List<std::string>{"Can not found Func (Dance)", "Invalid parameter (WaitForSeconds - soon)"}));
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Lift"), 2) << "one count for each group that reached it";
  EXPECT_FALSE(Preferences::HasKey("NeverReached"));
  EXPECT_TRUE(Runner().IsShowing());
  Tap(right);
  EXPECT_FALSE(Runner().IsShowing());
  Preferences::DeleteKey("TutorialDone_Lift");
}

// The battle's own log is what the server replays, so a scripted play must never reach a checked battle.
class TutorialBattleTest : public GameViewTest {
 protected:
  TutorialBattleTest() {
    MasterTable::Instance().TutorialStep.Clear();
    Scenes::LoadText(kRunner);
    engine->Step();
  }
  ~TutorialBattleTest() override { MasterTable::Instance().TutorialStep.Clear(); }

  bool LogHas(const std::string& verb) const {
    return master->battleStatus->userActions.Any([&](const Ref<UserAction>& act) { return act->Action == verb; });
  }
};

TEST_F(TutorialBattleTest, ScriptedPlaysStayOutOfACheckedBattleAndPlayInTheIntroBattle) {
  AddStep(1, "Fight", "UseCard", "0");
  AddStep(1, "", "AddHand");
  Runner().StartTutorial("Fight", view);
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(TakeErrors(),
            (List<std::string>{"UseCard is only for the intro battle", "AddHand is only for the intro battle"}));
  EXPECT_FALSE(LogHas("CheatUseCard"));
  EXPECT_FALSE(LogHas("AddHand"));

  master->InformalBattle = true;
  const int hand = master->battleStatus->hand.Count();
  Runner().StartTutorial("Fight", view);
  ASSERT_TRUE(PlayOut());
  engine->StepFor(1);
  EXPECT_TRUE(LogHas("CheatUseCard"));
  EXPECT_EQ(master->battleStatus->hand.Count(), hand + 1);
  EXPECT_FALSE(Runner().IsShowing());
}

}  // namespace

namespace {

// The intro battle is built on the device from the first training grounds, and a skip leaves it to the group that ends
// it.
TEST_F(TutorialStepsTest, TheIntroBattleIsPlayedInformallyAndASkipHandsItToTheGroupThatEndsIt) {
  Preferences::SetInt("CanIntroBattleSkip", 1);
  AddStep(1, "Intro", "StartIntroBattle");
  AddStep(1, "", "ShowSkipButton");
  AddStep(1, "", "WaitMessage", "BattleEnd");
  AddStep(2, "IntroEnd", "EndIntroBattle");
  AddStep(2, "", "SaveLocalPrefs", "IntroSkipped");
  Preferences::DeleteKey("IntroSkipped");

  Runner().StartTutorial("Intro");
  engine->StepFor(2);
  const Handle<GameView> battle = Scenes::Find<GameView>();
  ASSERT_TRUE(battle);
  EXPECT_TRUE(battle->master->InformalBattle);
  EXPECT_EQ(battle->master->battleOrigin->Mod, "IntroBattle");
  EXPECT_EQ(battle->master->battleOrigin->ModID, "0");
  EXPECT_FALSE(battle->helpBtn->IsActive()) << "nothing leads out of the lesson";
  ASSERT_TRUE(Runner().introSkip->IsActiveInScene());

  Runner().introSkip->Get<Button>()->onClick();
  Settle();
  EXPECT_FALSE(Scenes::Find<GameView>()) << "the group of the skip closed the battle";
  EXPECT_EQ(Preferences::GetInt("IntroSkipped"), 1);
  EXPECT_FALSE(Runner().IsShowing());
  Preferences::DeleteKey("IntroSkipped");
  Preferences::DeleteKey("CanIntroBattleSkip");
}

TEST_F(TutorialStepsTest, WithoutTheDevicesLeaveTheIntroBattleOffersNoSkip) {
  Preferences::DeleteKey("CanIntroBattleSkip");
  AddStep(1, "Intro", "ShowSkipButton");
  AddStep(1, "", "WaitTouch");
  Runner().StartTutorial("Intro");
  engine->Step();
  EXPECT_FALSE(Runner().introSkip->IsActiveInScene());
}

}  // namespace
