// A card's skills raised from the card menu, and from its lesson, which lifts the skills out of the menu and above
// its cover while it speaks.

#include "app/tutorial/tutorial_system.h"
#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/device/preferences.h"
#include "platform/scene/scene.h"
#include "ui/widgets/cards/skill_box.h"

namespace {

class SkillUpgrade : public CardMenuTest {
 protected:
  SkillUpgrade() {
    Scenes::LoadText(R"(<Scene name="Tutorial"><Use template="Tutorial/Runner"/></Scene>)");
    hero->Grade = 1;  // its first skill may grow one level
    user->Gold = 100000;
    Preferences::DeleteKey("TutorialDone_EnchantCardSkill");
  }
  ~SkillUpgrade() override { Preferences::DeleteKey("TutorialDone_EnchantCardSkill"); }

  Handle<CardMenu> OpenOnHero() {
    return Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
  }
  // As the server answers: the card with its first skill a level higher.
  static Dict Raised(const Ref<CardInfo>& card) {
    const Ref<CardInfo> raised = Util::DeepCopy(card);
    raised->SkillLevel1 += 1;
    return {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(raised)))}};
  }

  const Ref<CardInfo> hero = user->allCards[0];
};

// The lesson's words say to raise a skill, and the tap on the lifted button does: the call names the menu's card, and
// the answer raises the skill, plays the effect on the box and counts the raise for the lesson.
TEST_F(SkillUpgrade, ATapOnASkillTheLessonLiftedRaisesItForTheMenu) {
  const auto menu = OpenOnHero();
  ASSERT_TRUE(menu);
  const int level = hero->SkillLevel1;
  TutorialSystem::Instance->StartTutorial("EnchantCardSkill");
  driver->WaitUntil([&] { return !menu->skillMenu->GetInParents<CardMenu>(); }, "the skills lifted out of the menu");
  const Handle<SkillBox> box = menu->skillMenu->skillBoxes[0];
  ASSERT_TRUE(box->upgradeBtn->IsActiveInScene());

  driver->Tap("upgradeBtn");
  ASSERT_EQ(offline->calls.Count(), 1);
  const auto call = offline->calls[0];
  EXPECT_EQ(call.function, "CardSkillEnchant");
  EXPECT_EQ(call.parameters["UserCardID"].As<int>(), hero->ID);
  EXPECT_EQ(call.parameters["SkillIndex"].As<int>(), 1);
  EXPECT_EQ(call.parameters["SkillLevel"].As<int>(), level);
  Settle();
  EXPECT_FALSE(TutorialSystem::IsAnyShowing()) << "the tap was the lesson's touch too";
  EXPECT_TRUE(menu->skillMenu->GetInParents<CardMenu>()) << "the skills are back in the menu";

  call.finish({.reply = Raised(hero)});
  Settle();
  EXPECT_EQ(user->GetCardInfo(hero->ID)->SkillLevel1, level + 1);
  EXPECT_TRUE(box->upgradeEff);
  EXPECT_EQ(Preferences::GetInt("TutorialDone_EnchantCardSkill"), 1);
}

// An answer that comes while the lesson still holds the skills up is shown on them all the same.
TEST_F(SkillUpgrade, AnAnswerThatComesWhileTheSkillsAreLiftedIsShownOnThem) {
  const auto menu = OpenOnHero();
  ASSERT_TRUE(menu);
  driver->Tap("upgradeBtn");
  ASSERT_EQ(offline->calls.Count(), 1);
  Settle();
  TutorialSystem::Instance->StartTutorial("EnchantCardSkill");
  driver->WaitUntil([&] { return !menu->skillMenu->GetInParents<CardMenu>(); }, "the skills lifted out of the menu");
  offline->calls[0].finish({.reply = Raised(hero)});
  Settle();
  EXPECT_TRUE(menu->skillMenu->skillBoxes[0]->upgradeEff);
  EXPECT_EQ(Preferences::GetInt("TutorialDone_EnchantCardSkill"), 1);
}

// The myth heroes' menu has no effect of its own for a raised skill: the skill is raised all the same.
TEST_F(SkillUpgrade, TheMythMenuRaisesASkillWithoutAnEffect) {
  constexpr int kAurel = 54;  // a myth hero
  const Ref<CardInfo> myth = CardInfo::CreateMockCardInfo(7000, kAurel, 10, 1, false);
  myth->objectId = "aurel";
  user->allCards.Add(myth);
  const auto menu = Open<MythCardMenu>("MythCardMenu", [&](Handle<MythCardMenu> m) { m->Open(user, myth, anchor); });
  ASSERT_TRUE(menu);
  engine->StepFor(1);
  const int level = myth->SkillLevel1;
  driver->Tap("upgradeBtn");
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].parameters["UserCardID"].As<int>(), myth->ID);
  offline->calls[0].finish({.reply = Raised(myth)});
  Settle();
  EXPECT_EQ(user->GetCardInfo(myth->ID)->SkillLevel1, level + 1);
  EXPECT_FALSE(menu->skillMenu->skillBoxes[0]->upgradeEff);
}

}  // namespace
