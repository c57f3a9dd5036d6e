/*
 * Checks the arithmetic of striking an abyss boss several times at once, and the pop-up that
 * offers it. The helpers work out how many blows a fall takes, how the plus and minus steps move,
 * and what a number of blows leaves behind. The pop-up tests use the same warden, 250 left of 1000
 * and a blow of 100, so the texts they expect follow from the same sums.
 */
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "features/modes/abysscrack/abyss_crack_ready.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

namespace Blows = AbyssBossBlows;

// A warden at 250 of 1000 and a best blow of 100: three blows fell it, ten fell each fresh one.
TEST(AbyssBossBlows, TheCountStepsToTheFallThenAWholeWardenAtATime) {
  // Rounded up: 250 / 100 is 2.5, so the third blow fells it, though only 50 is left for it to
  // take.
  const int first = Blows::ToFell(250, 100);
  const int whole = Blows::ToFell(1000, 100);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(whole, 10);
  // Single steps lead up to the first fall at 3. From there each step adds the ten blows of a
  // whole fresh warden, giving 13 and 23.
  List<int> up{1};
  while (up.Count() < 5) up.Add(Blows::More(up.Last(), first, whole, 99));
  EXPECT_EQ(up, (List<int>{1, 2, 3, 13, 23}));
  List<int> down{23};
  while (down.Last() > 1) down.Add(Blows::Fewer(down.Last(), first, whole));
  EXPECT_EQ(down, (List<int>{23, 13, 3, 2, 1}));
  // A full step would give 13, but the limit of 7 cuts it short.
  EXPECT_EQ(Blows::More(3, first, whole, 7), 7) << "never more than the entries left";
  EXPECT_EQ(Blows::Fewer(1, first, whole), 1);
}

TEST(AbyssBossBlows, ABlowAsHardAsTheHealthFellsAtOnce) {
  EXPECT_EQ(Blows::ToFell(100, 100), 1) << "health equal to the blow";
  EXPECT_EQ(Blows::ToFell(1000, 5000), 1);
  EXPECT_EQ(Blows::ToFell(101, 100), 2);
  EXPECT_EQ(Blows::More(1, 1, 1, 9), 2) << "a blow that fells every warden steps one at a time";
}

TEST(AbyssBossBlows, WhatABlowDealsBeyondAFallIsLost) {
  struct Case {
    int count;
    int kills;
    int64_t dealt;
    int64_t left;
  };
  // Fourteen blows: three fell the first warden and the spare 50 is lost, ten fell the next, and
  // the last takes 100 from a fresh one, leaving 900. So dealt and left speak of the warden
  // standing at the end, not of the total.
  for (const Case& c : {Case{1, 0, 100, 150}, Case{3, 1, 0, 1000}, Case{13, 2, 0, 1000}, Case{14, 2, 100, 900}}) {
    const Blows::Outcome outcome = Blows::Simulate(250, 1000, 100, c.count);
    EXPECT_EQ(outcome.kills, c.kills) << c.count << " blows";
    EXPECT_EQ(outcome.dealt, c.dealt) << c.count << " blows";
    EXPECT_EQ(outcome.left, c.left) << c.count << " blows";
  }
  EXPECT_EQ(Blows::ShareText(900, 1000), "900(90%)");
  EXPECT_EQ(Blows::ShareText(1, 3), "1(33.33%)");
}

class AbyssBlowsPopup : public ScreenTest {
 protected:
  AbyssBlowsPopup() {
    const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason();
    // The player's record is tied to the running season, with 30 tickets as the entries that the
    // max button can reach.
    user->CurAbyssCrack->MasterID = season->ID;
    user->CurAbyssCrack->EnterTicket = 30;
    user->CurAbyssCrack->EnterByStaminaCnt = 0;
    user->CurAbyssCrack->SpentStamina = 0;
  }

  Handle<DamageAbyssCrackBossPopup> OpenPopup() {
    return Open<DamageAbyssCrackBossPopup>("DamageAbyssCrackBossPopup", [this](auto popup) {
      popup->Apply(
          user, "The Warden", 100, 1000, 250, 0.12, [this](int count) { struck.Add(count); },
          [this] { struck.Add(-1); });
    });
  }

  bool OkLive(const Handle<DamageAbyssCrackBossPopup>& popup) { return popup->okBtn->Get<Button>()->IsInteractable(); }

  // The counts struck with, in order. A cancel adds -1, which no count of blows can be, so one
  // list shows which answer came and how often.
  List<int> struck;
};

TEST_F(AbyssBlowsPopup, ItAsksToStrikeUntilTheCountFellsTheWardenAndStrikesWithTheCountChosen) {
  const Handle<DamageAbyssCrackBossPopup> popup = OpenPopup();
  ASSERT_TRUE(popup);
  Shot("abyss-blows-popup");
  EXPECT_EQ(popup->LBCount->GetText(), "1");
  EXPECT_EQ(popup->desc->GetText(),
            FormatLocal("CODE_ASK_DAMAGE_TO_ABYSSBOSS", "100(10%)", "The Warden", 0.12, "150(15%)", 0));
  driver->Tap("plus");
  driver->Tap("plus");
  EXPECT_EQ(popup->LBCount->GetText(), "3");
  // The third blow fells the warden, so the text tells of one fall and of a fresh warden with
  // nothing dealt to it yet.
  EXPECT_EQ(popup->desc->GetText(),
            FormatLocal("CODE_ASK_KILLBOSS_AND_DAMAGE_ABYSSBOSS", "0(0%)", "The Warden", 0.12, "1000(100%)", 1));
  driver->Tap("max");
  EXPECT_EQ(popup->LBCount->GetText(), "30") << "every entry left";
  driver->Tap("minus");
  EXPECT_EQ(popup->useCount, 13) << "back to the last whole warden below";
  driver->Tap("yes");
  Settle();
  EXPECT_EQ(struck, List<int>{13});
  EXPECT_FALSE(Top<DamageAbyssCrackBossPopup>()) << "the pop-up closes on its answer";
}

TEST_F(AbyssBlowsPopup, WithNoEntryLeftTheMostIsNoneAndCannotBeSentAndNoCancels) {
  user->CurAbyssCrack->EnterTicket = 0;
  const Handle<DamageAbyssCrackBossPopup> popup = OpenPopup();
  ASSERT_TRUE(popup);
  driver->Tap("max");
  EXPECT_EQ(popup->useCount, 0);
  EXPECT_FALSE(OkLive(popup));
  // Called directly, past the dead button, to show that the handler itself refuses a count of 0.
  popup->Yes();
  EXPECT_TRUE(struck.Empty()) << "no blow of none";
  driver->Tap("min");
  EXPECT_TRUE(OkLive(popup));
  driver->Tap("no");
  Settle();
  EXPECT_EQ(struck, List<int>{-1});
  EXPECT_FALSE(Top<DamageAbyssCrackBossPopup>());
}

}  // namespace
