/*
 * Opens the help window from the battle's question mark and steps through its example
 * combinations. NextAtb moves the elemental box on and NextClass the job boxes, and the test
 * compares the names and icons shown after each step.
 */
#include "battle/view/help/combination_help.h"

#include "battle/view/game_view_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

namespace {

// The sprite names stand for the pictures, so a box can be compared without drawing it.
List<std::string> Conditions(const CombinationHelpInnerBox& box) {
  return box.conditions.Select([](const Handle<Sprite>& sprite) { return sprite->SpriteName(); });
}

TEST_F(GameViewTest, TheCombinationHelpOpensFromTheBattlesQuestionMarkAndStepsThroughJobsAndElements) {
  view->helpBtn->Get<Button>()->onClick();
  Settle();
  const Handle<HelpWindow> help = Scenes::Find<HelpWindow>();
  ASSERT_TRUE(help);
  engine->Step();
  EXPECT_EQ(help->doubleJob->resultMul->GetText(), "X 1.2") << "the player's multiplier in this battle";
  EXPECT_EQ(help->elemental->comboName->GetText(), "Fire");
  EXPECT_EQ(Conditions(*help->straight), (List<std::string>{"JobIcon1", "JobIcon2", "JobIcon3"}));
  Shot("combination_help");

  help->NextAtb();  // the boxes drew Fire themselves, so the first step shows it again
  EXPECT_EQ(help->elemental->comboName->GetText(), "Fire");
  help->NextAtb();
  help->NextAtb();
  help->NextAtb();
  EXPECT_EQ(help->elemental->comboName->GetText(), "Rainbow");
  EXPECT_EQ(Conditions(*help->elemental), (List<std::string>{"CardInner_Fire", "CardInner_Water", "CardInner_Earth"}));

  help->NextClass();
  // Only the first two icons are compared, the ones that make up the pair.
  EXPECT_EQ(Conditions(*help->doubleJob).Take(2), (List<std::string>{"JobIcon4", "JobIcon4"}));
  help->NextClass();
  EXPECT_EQ(Conditions(*help->straight), (List<std::string>{"JobIcon7", "JobIcon8", "JobIcon9"}));
  EXPECT_EQ(Conditions(*help->flush), (List<std::string>{"ClassIcon_2", "ClassIcon_2", "ClassIcon_2"}));
  help->NextClass();
  // Each step moves on by three jobs, from 1 to 4 to 7, and the step after the last group comes
  // back to job 1.
  EXPECT_EQ(Conditions(*help->triple), (List<std::string>{"JobIcon1", "JobIcon1", "JobIcon1"}));
}

}  // namespace
