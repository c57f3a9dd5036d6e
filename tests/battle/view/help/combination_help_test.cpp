// The battle's combination help: the job boxes follow the chosen job category with example cards of their own, and
// every box carries its combination's icon.

#include "battle/view/help/combination_help.h"

#include "platform/render/texture.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

// Keeps the order of the box's conditions, so a comparison also checks which example stands where.
List<std::string> Examples(const Handle<CombinationHelpInnerBox>& box) {
  return box->conditions.Select([](const Handle<Sprite>& sprite) { return sprite->SpriteName(); });
}

// A box without a texture gives an empty name, so a missing icon fails the comparison instead of
// being read through null.
std::string Icon(const Handle<CombinationHelpInnerBox>& box) {
  const Ref<Texture> texture = box->resultTexture->GetTexture();
  return texture ? texture->Name() : "";
}

}  // namespace

TEST_F(ScreenTest, TheJobBoxesFollowTheCategoryAndEachBoxShowsItsCombinationsIcon) {
  const auto help = Open<HelpWindow>("CombinationInfo");
  ASSERT_TRUE(help);
  Settle();
  EXPECT_EQ(Icon(help->straight), "StraightIcon");
  EXPECT_EQ(Icon(help->elemental), "FireIcon");
  // The category moves by steps from the one shown at opening, so the calls build on each other
  // and their order matters.
  help->NextClass();  // Magic
  EXPECT_EQ(Examples(help->doubleJob), (List<std::string>{"JobIcon4", "JobIcon4", "CardInner_Fire"}));
  EXPECT_EQ(Examples(help->flush), (List<std::string>{"ClassIcon_1", "ClassIcon_1", "ClassIcon_1"}));
  help->NextClass();  // Faith
  EXPECT_EQ(Examples(help->straight), (List<std::string>{"JobIcon7", "JobIcon8", "JobIcon9"}));
  // Read after the boxes have changed category, so the size has to follow the new picture; the 1.2
  // is the node's scale and comes on top of it.
  const Handle<Sprite> example = help->straight->conditions[0];
  EXPECT_EQ(example->Size(), example->GetTexture()->Size()) << "sized to its picture";
  EXPECT_EQ(example->GetNode()->LocalScale().x, 1.2f);
  // Given straight to this one box with the category left alone; its icon must go from FireIcon to
  // AllElementIcon.
  help->elemental->OnAtb(CardCombinationType::AllElement);
  EXPECT_EQ(Icon(help->elemental), "AllElementIcon");
  EXPECT_EQ(Examples(help->elemental), (List<std::string>{"CardInner_Fire", "CardInner_Water", "CardInner_Earth"}));
  Settle();
  Shot("combination-help");
}
