// The lists of a hero's transcendence skills: a held skill shows its box at its own height until it is let go, and in
// the pop-up that picks targets a short tap picks without showing it.

#include "battle/model/card_info.h"
#include "core/bit_set.h"
#include "data/master/master_tr.h"
#include "features/cards/growth/tr_info_popups.h"
#include "features/cards/growth/tr_skill_select_popup.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/skill_box.h"

namespace {

constexpr int kKeel = 36;  // a water knight whose list holds skills of several tiers

class TrSkillListsTest : public ScreenTest {
 protected:
  // The member initialiser of hero has run by now, so the body can fill it in. TrGrade -1 stands
  // for a hero not yet transcended, and skills takes what such a hero is offered at grade 0.
  TrSkillListsTest() {
    hero->MasterCardID = kKeel;
    hero->TrGrade = -1;
    hero->UpdateBasicInfo();
    skills = TrSkillsOffered(hero, 0);
  }
  // Asks for activity in the scene, so a box under a hidden parent counts as not shown.
  static bool Shown(const Handle<SkillBox>& box) { return box->GetNode()->IsActiveInScene(); }

  Ref<CardInfo> hero = New<CardInfo>();
  List<Ref<MasterTR>> skills;
};

}  // namespace

TEST_F(TrSkillListsTest, AHeldSkillShowsItsWholeBoxWhetherSeenOrNotAndTheGradesReuseTheIcons) {
  ASSERT_GE(skills.Count(), 2);
  // Only the first skill goes into the history, before the pop-up opens, which leaves skills[1] as
  // the unseen one for the rest of the test.
  user->TRDetectHistory = Util::MakeBitArray({skills[0]->ID});
  const auto list = Open<TrSkillPopup>("TrSkillPopup", [&](Handle<TrSkillPopup> popup) { popup->Apply(hero); });
  ASSERT_TRUE(list);
  EXPECT_EQ(list->currentDetectedSkillCount, 1);
  // Searches the ordinary and the exclusive icons afresh on each call and passes over inactive
  // ones, since a reused icon may be switched off. With no match the result is empty, which the
  // assertion below relies on.
  const auto viewer = [&](const Ref<MasterTR>& skill) {
    List<Handle<TrSkillSimpleViewer>> icons = list->trSkillViewerList;
    icons.AddRange(list->trExclusiveSkillViewerList);
    return icons.Find([&](const auto& icon) { return icon->GetNode()->IsActive() && icon->trSkill == skill; });
  };
  ASSERT_TRUE(viewer(skills[0]) && viewer(skills[1]));
  EXPECT_TRUE(viewer(skills[0])->isDetected);
  EXPECT_FALSE(viewer(skills[1])->isDetected);
  EXPECT_EQ(viewer(skills[1])->icon->color, viewer(skills[1])->DarkGray) << "an unseen skill is dark";
  EXPECT_FALSE(Shown(list->skillBox));

  const std::string unseen = "trSkill" + ToText(skills[1]->ID);
  driver->Grab(unseen);
  engine->StepFor(0.1f);
  ASSERT_TRUE(Shown(list->skillBox)) << "a held skill shows its box";
  EXPECT_EQ(list->skillBox->skillName->GetText(), skills[1]->GetName()) << "unseen, and still read in full";
  EXPECT_NEAR(list->skillBox->GetNode()->WorldPosition().y, viewer(skills[1])->GetNode()->WorldPosition().y, 0.5f);
  Shot("tr-skill-held");
  driver->LetGo();
  engine->StepFor(0.1f);
  EXPECT_FALSE(Shown(list->skillBox)) << "let go, the box goes";

  // Counted while grade 0 is shown. If 8 icons were made and grade 1 offers 10, the total after
  // going up and back is 10; if it offers 5, the total stays 8. Icons rebuilt at each change would
  // exceed that.
  const int made = list->trSkillViewerList.Count() + list->trExclusiveSkillViewerList.Count();
  driver->Tap("gradeUp");
  driver->Tap("gradeDown");
  EXPECT_EQ(list->trSkillViewerList.Count() + list->trExclusiveSkillViewerList.Count(),
            std::max(made, TrSkillsOffered(hero, 1).Count()))
      << "the icons are kept and reused by place";
  // The round trip must not add the same seen skill a second time.
  EXPECT_EQ(list->currentDetectedSkillCount, 1);
}

TEST_F(TrSkillListsTest, InThePickerATapPicksWithoutTheBoxAndAHoldShowsItUntilLetGo) {
  ASSERT_GE(skills.Count(), 2);
  const auto picker = Open<TRSkillSelectPopup>(
      "TRSkillSelectPopup", [&](Handle<TRSkillSelectPopup> popup) { popup->Apply(hero, 1, false, [](List<int>) {}); });
  ASSERT_TRUE(picker);
  // Inactive stars remain children of the grid, so only the active ones are counted.
  const auto stars = [&] {
    return picker->starGrid->GetNode()->Children().Count([](const Handle<Node>& star) { return star->IsActive(); });
  };
  EXPECT_EQ(stars(), 1) << "an untranscended hero shows grade 0's star";
  // This hero has no exclusive skill: the ordinary ones start 44 below the list's top.
  ASSERT_FALSE(picker->exclusiveSkillRoot->IsActive());
  const Handle<Widget> ordinary = picker->skillUIList->Get<Widget>();
  // The centre plus half the height gives the top edge: a list 400 high centred at -244 has its
  // top at -44.
  EXPECT_FLOAT_EQ(ordinary->GetNode()->LocalPosition().y + ordinary->Height() / 2, -44);
  driver->Tap("trSkill" + ToText(skills[0]->ID));
  Settle();
  EXPECT_EQ(picker->selectedTRSkillList.Items(), (std::vector{skills[0]->ID}));
  EXPECT_FALSE(Shown(picker->skillBox)) << "a tap shows no box";

  // The hold is checked at 0.1 and again at about 0.3 seconds, so the box's delay must fall
  // between the two. The list in the test above already shows its box after 0.1.
  driver->Grab("trSkill" + ToText(skills[1]->ID));
  engine->StepFor(0.1f);
  EXPECT_FALSE(Shown(picker->skillBox)) << "not before the hold has lasted";
  engine->StepFor(0.2f);
  ASSERT_TRUE(Shown(picker->skillBox));
  EXPECT_EQ(picker->skillBox->skillName->GetText(), skills[1]->GetName());
  EXPECT_EQ(picker->skillBox->GetNode()->WorldPosition().x, 0) << "the box stands in the middle, at the row's height";
  Shot("tr-skill-picker-box");
  driver->LetGo();
  engine->StepFor(0.1f);
  EXPECT_FALSE(Shown(picker->skillBox));
}
