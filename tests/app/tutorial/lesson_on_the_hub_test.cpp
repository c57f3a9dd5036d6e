#include "app/hub/hub_fixture.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/world_map.h"
#include "data/master/master_table.h"
#include "data/master/tutorial_step.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/widgets/input.h"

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

// The way to the training grounds waits on the map for a touch on the outposts' token, and a quick finger that goes
// down and up between two frames is such a touch; a touch beside the token is not.
TEST_F(HubTest, TheLessonOnTheMapWaitsForTheOutpostsTokenAndTakesAQuickTapOnIt) {
  const Ref<TutorialStep> step = New<TutorialStep>();
  step->Enabled = true;
  step->GroupID = 9002;
  step->Tag = "TapTheOutposts";
  step->Func = "WaitWorldMapButtonClick";
  step->FuncParam = "OutpostList,0,20,0,ignoreevent";
  MasterTable::Instance().TutorialStep.Add(step);
  hub->OnEnterGame();
  engine->StepFor(1.5f);
  TutorialSystem::Instance->StartTutorial("TapTheOutposts");
  engine->StepFor(1);
  ASSERT_TRUE(TutorialSystem::Instance->IsShowing()) << "the lesson waits for the token";

  const Handle<Camera> cam = WorldMap::Instance->cam;
  const Vec2 token = cam->WorldToScreen(Scenes::FindNode("OutpostList")->WorldPosition()).XY();
  for (const Vec2 at : {Vec2{token.x, token.y + 200}, token}) {
    Input::InjectPointer(at, true);
    Input::InjectPointer(at, false);
    engine->StepFor(0.3f);
    EXPECT_EQ(TutorialSystem::Instance->IsShowing(), at != token) << "a quick tap at " << at.x << ", " << at.y;
  }
  MasterTable::Instance().TutorialStep.Remove(step);
}

}  // namespace
