#include "features/cards/growth/essence_popup.h"
#include "battle/view/results/reward_popup.h"
#include "data/player/player_fixture.h"
#include "features/cards/card_menu/card_menu_fixture.h"
#include "platform/widgets/controls.h"

// The essence pop-up over the card menu: a hero's copies traded for essence.
namespace {

class EssencePopupTest : public CardMenuTest {
 protected:
  // The pop-up over the menu of `hero`, one of the player's cards.
  Handle<EssencePopup> OpenOver(const Ref<CardInfo>& hero) {
    user->allCards.Add(hero);
    const auto menu = Open<CardMenu>("CardMenu", [&](Handle<CardMenu> m) { m->Open(user, hero, anchor, 0); });
    if (!menu) return {};
    menu->OnDustBtnClicked();
    Settle();
    return Top<EssencePopup>();
  }
};

// After an extraction the slider that chose it goes back to 0 as any move of it does, sound and all, and the pop-up
// works on, closing to no back key, until the reward screen has been filled.
TEST_F(EssencePopupTest, AnExtractionWorksOnUntilItsRewardsAreShownAndItsSliderSoundsAsItGoesBack) {
  const Ref<CardInfo> hero = Owned(901, kDameCinder);
  hero->Plus = 4;
  const Handle<EssencePopup> popup = OpenOver(hero);
  ASSERT_TRUE(popup);
  popup->OnPoopPlus();
  popup->OnPoopPlus();
  ASSERT_GT(popup->poopSlider->GetValue(), 0);
  popup->OnConfirm();
  Settle();
  driver->Tap("\"Yes\"");
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "ExtractCard");
  const Ref<CardInfo> traded = Owned(901, kDameCinder);
  traded->Plus = 2;
  const double soundBefore = popup->lastScrollSoundTime;
  offline->calls.Last().finish(
      {.reply = {
           {"ErrNo", "0"}, {"UpdatedCard", ParseJson(ToJson(Value(traded)))}, {"Reward", Dict{{"HeroEssence", 10}}}}});
  bool rewardsUp = false;
  for (int frame = 0; frame < 400 && !rewardsUp; ++frame) {
    engine->StepFrames(1);
    rewardsUp = bool(Scenes::Find<RewardPopUp>());
    if (!rewardsUp) ASSERT_TRUE(popup->working) << "frame " << frame << ": the rewards are not shown yet";
  }
  ASSERT_TRUE(rewardsUp);
  EXPECT_FALSE(popup->working);
  EXPECT_EQ(popup->poopSlider->GetValue(), 0);
  EXPECT_GT(popup->lastScrollSoundTime, soundBefore) << "the slider sounded as it went back";
  EXPECT_EQ(user->GetCardInfo(901)->Plus, 2);
}

}  // namespace
