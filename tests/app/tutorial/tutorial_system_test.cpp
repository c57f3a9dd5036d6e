/*
 * Checks how the runner plays a group of steps: texts that wait for touches, waits measured in
 * real time, guides that go with their step, and battle messages that are crossed off a list. The
 * tests put rows into the shared step table, start them by tag and move time on by stepping the
 * engine. The runner's waitMessages list is shared between the steps and whoever else adds to it,
 * so an entry may belong to neither the current step nor the lesson.
 */
#include "app/tutorial/tutorial_system.h"

#include "battle/model/battle_model.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "ui/screen_fixture.h"

namespace {

class TutorialTest : public ScreenTest {
 protected:
  TutorialTest() {
    MasterTable::Instance().TutorialStep.Clear();  // the game's own tutorials stay out of the way
    Scenes::LoadText(R"(<Scene name="Tutorial"><Use template="Tutorial/Runner"/></Scene>)");
  }

  // Makes a step that shows a text, with no function set. The returned row is the one in the
  // table, so a test can still give it a wait, a guide or a function.
  Ref<TutorialStep> AddStep(int group, const std::string& tag, const std::string& textKey) {
    const auto step = New<TutorialStep>();
    step->Enabled = true;
    step->GroupID = group;
    step->Tag = tag;
    step->Text = textKey;
    MasterTable::Instance().TutorialStep.Add(step);
    return step;
  }
  // Presses and releases at a fixed point, one frame each, and leaves no time after it. A test
  // that needs the effect to settle has to step on by itself.
  void Touch() {
    for (const bool down : {true, false}) {
      Input::InjectPointer({270, 100}, down);
      engine->Step();
    }
  }
  TutorialSystem& Runner() { return *TutorialSystem::Instance; }
};

TEST_F(TutorialTest, AGroupPlaysFromItsFirstStepAndEachTextWaitsForATouch) {
  AddStep(1, "", "LABEL_AUTH_CODE_DESC");
  AddStep(1, "Basics", "LABEL_AUTH_CODE_DESC");  // the same words: passes at once
  AddStep(1, "", "CODE_NO")->Enabled = false;
  AddStep(2, "Other", "CODE_NO");
  AddStep(1, "", "CODE_YES");

  Runner().StartTutorial("Basics");
  Touch();  // too early to count
  EXPECT_TRUE(Runner().IsShowing("Basics"));
  EXPECT_FALSE(Runner().IsShowing("Other"));
  engine->StepFor(0.4f);
  EXPECT_TRUE(Runner().typeEff->IsTyping());
  // A touch during typing does not leave the step. It brings up the sign to go on, and the next
  // touch moves the lesson forward.
  Touch();
  engine->StepFor(0.2f);
  EXPECT_TRUE(Runner().next->IsActiveInScene());
  Shot("tutorial");

  // An unknown tag is logged and leaves the running lesson alone, which then goes on past the
  // disabled row to "Yes".
  Runner().StartTutorial("Unknown");
  EXPECT_EQ(TakeErrors(), List<std::string>{"Can not found TutorialStep (Tag: Unknown)"});
  Touch();
  Settle();
  EXPECT_EQ(Runner().text->GetText(), "Yes");
  Touch();
  EXPECT_FALSE(Runner().IsShowing());
  EXPECT_FALSE(Runner().IsShowing("Basics"));
}

TEST_F(TutorialTest, WaitsPassInRealTimeWhileTheGameStandsAndTheSpeedFollowsTheLanguage) {
  // Read before the start, which multiplies it by the entry for the language in use: a speed of 20
  // would become 30 with "1.5".
  const float designed = Runner().typeEff->charsPerSecond;
  MasterTable::Const()->TypeWriterEffSpeed = {{"English", "1.5"}};
  AddStep(1, "Basics", "")->Wait = 1;
  // Game time stands still from here, so a wait counted in it would not end. After 0.9 seconds the
  // step still lasts, and after 1.1 it is over.
  FrameClock::SetScale(0);
  Runner().StartTutorial("Basics");
  EXPECT_EQ(Runner().typeEff->charsPerSecond, designed * 1.5f);
  engine->StepFor(0.9f);
  EXPECT_TRUE(Runner().IsShowing());
  engine->StepFor(0.2f);
  EXPECT_FALSE(Runner().IsShowing());
  // The scale is global, so it is set back for whatever runs next.
  FrameClock::SetScale(1);
}

TEST_F(TutorialTest, AGuideLastsAsLongAsItsStepAndAWrongOneIsSkipped) {
  for (const char* type : {"Elbow", "TouchGuide", "Finger"}) {
    const auto guide = New<TutorialStepGuide>();
    guide->Type = type;
    AddStep(1, "Basics", "")->Guide = guide;
  }
  Runner().StartTutorial("Basics");
  // No frame has passed since the start. The wrong guide is logged, and all three steps, having
  // neither text nor wait, are over within the call.
  EXPECT_EQ(TakeErrors(), List<std::string>{"Can not found GuideObject (Elbow)"});
  EXPECT_FALSE(Runner().IsShowing());
  EXPECT_TRUE(Runner().guideRoot->GetAllInChildren<Sprite>().Empty());
}

TEST_F(TutorialTest, BattleNewsCrossesOffWhatIsWaitedFor) {
  Runner().waitMessages = {"NewCombination|Straight", "NewCombination|Flush", "NewCombination", "NewCombination"};
  const auto combo = New<CardCombinationInfo>();
  combo->Type = CardCombinationType::Straight;
  // One message crosses off one plain entry and the one entry that names its combination. The
  // second plain entry stays for a later message, and so does Flush.
  Runner().ListenMessage(New<GameMessage>(MessageType::NewCombination)->Set("Combos", List{combo}));
  EXPECT_EQ(Runner().waitMessages, (List<std::string>{"NewCombination|Flush", "NewCombination"}));
}

// A step that waits for a battle message lasts while its name stands in the list at all: a wait of that name that
// stood there before the step is crossed off by the first message, and the step goes on at the second.
TEST_F(TutorialTest, AWaitForABattleMessageLastsWhileItsNameStandsInTheList) {
  AddStep(1, "Waits", "CODE_NO");
  const Ref<TutorialStep> wait = AddStep(1, "", "");
  wait->Func = "WaitMessage";
  wait->FuncParam = "AddHand";
  AddStep(1, "", "CODE_YES");
  Runner().StartTutorial("Waits");
  // Lets the first text type out, so that the single touch below leads on to the waiting step.
  engine->StepFor(2);
  Runner().waitMessages.Add("AddHand");  // a wait of that name before the step's own
  Touch();
  // The step adds its own entry even though one of that name is already there, so two messages are
  // needed to clear the list.
  ASSERT_EQ(Runner().waitMessages.Count(), 2);
  Runner().ListenMessage(New<GameMessage>(MessageType::AddHand));
  engine->Step();
  EXPECT_NE(Runner().text->GetText(), ClientUtil::GetLocalStr("CODE_YES")) << "the name still stands";
  Runner().ListenMessage(New<GameMessage>(MessageType::AddHand));
  engine->Step();
  EXPECT_EQ(Runner().text->GetText(), ClientUtil::GetLocalStr("CODE_YES"));
}

}  // namespace

// The card menu's two lessons start once until the game is entered again.
TEST_F(TutorialTest, TheLessonsOfferedOnceComeAgainAfterTheNextEntry) {
  for (const char* tag : {"EvolveCard", "EnchantCardSkill"}) {
    // The result can be empty, so it is checked before it is dereferenced. Writing through it sets
    // the flag kept by the runner, which Init later puts back to false.
    ASSERT_TRUE(Runner().OfferedOnce(tag)) << tag;
    *Runner().OfferedOnce(tag) = true;
  }
  EXPECT_FALSE(Runner().OfferedOnce("Intro")) << "other lessons keep no such flag";
  Runner().Init(user, {});
  for (const char* tag : {"EvolveCard", "EnchantCardSkill"}) EXPECT_FALSE(*Runner().OfferedOnce(tag)) << tag;
}
