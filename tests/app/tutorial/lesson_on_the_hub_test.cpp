#include "app/hub/hub_fixture.h"
#include "app/tutorial/tutorial_system.h"
#include "data/master/master_table.h"
#include "data/master/tutorial_step.h"
#include "platform/scene/scene.h"

namespace {

// A lesson that points at the map's button on the bottom bar, as the way to the training grounds does.
class LessonOnTheHub : public HubTest {
 protected:
  LessonOnTheHub() {
    step->Enabled = true;
    step->GroupID = 9001;
    step->Tag = "TapTheMap";
    step->Func = "WaitButtonClick";
    step->FuncParam = "mapBtn";
    step->HighlightObjects = {"mapBtn"};
    MasterTable::Instance().TutorialStep.Add(step);
  }
  ~LessonOnTheHub() override { MasterTable::Instance().TutorialStep.Remove(step); }

  const Ref<TutorialStep> step = New<TutorialStep>();
};

// The bars slide away as the hub is entered and come back a second later; a player who taps the lesson's words through
// fast gets to the lift before that.
TEST_F(LessonOnTheHub, AButtonOfTheBarsIsLiftedWhereTheBarStandsOnceItIsBack) {
  const Handle<Node> button = Scenes::FindNode("mapBtn");
  const Handle<Node> bar = button->Parent();
  // As the game's start does: the lesson begins as the hub is entered, and its words are through before the bar is.
  hub->OnEnterGame();
  TutorialSystem::Instance->StartTutorial("TapTheMap");
  engine->StepFor(0.3f);
  ASSERT_NE(hub->emersiveMoveBottom->LocalPosition().y, 0) << "the bar is away";
  EXPECT_EQ(button->Parent(), bar) << "not lifted while its bar is away";

  engine->StepFor(1.5f);
  ASSERT_EQ(hub->emersiveMoveBottom->LocalPosition().y, 0);
  EXPECT_NE(button->Parent(), bar) << "lifted once the bar is back";
  driver->Tap("mapBtn");
  engine->StepFor(0.5f);
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "the lifted button is on the screen and takes the tap";
}

}  // namespace
