/*
 * Opens popup boxes over the hub, presses them through the driver as a player would, and checks
 * which callbacks ran, in which order, and what the hub heard. Callbacks made by Note write their
 * word into one shared list, and Take hands that list over and empties it. A box must have opened
 * before it can be pressed, so the tests wait for one of its widgets or let the screen settle
 * first.
 */
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

using testing::ElementsAre;

class BoxTest : public ScreenTest {
 protected:
  // The callback keeps a pointer to the fixture, so it must not run after the test has ended.
  Callback Note(std::string what) {
    return [this, what] { calls.push_back(what); };
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
};

TEST_F(BoxTest, OnlyTheYesButtonIsAYes) {
  // An empty name stands for the back key, which must answer as "no" does.
  for (auto [press, answer] : {std::pair{"yes", "True"}, {"no", "False"}, {"", "False"}}) {
    ClientUtil::ShowYesNoPopupBox("Sell 3 heroes for 12,480 gold?", hub, Note("True"), Note("False"));
    driver->WaitFor("yes");
    Shot("yes-no");
    // Cleared once the box is open, so that only the messages of its closing are compared: first
    // Closed, then the answer.
    hub->heard.Clear();
    *press ? driver->Tap(press) : driver->Back();
    Settle();
    EXPECT_THAT(Take(), ElementsAre(answer));
    EXPECT_THAT(hub->heard.Items(),
                ElementsAre("Closed YesNoPopupBox", Format("YesNoResponse YesNoPopupBox {0}", answer)));
    EXPECT_FALSE(driver->IsVisible("yes"));
  }
}

TEST_F(BoxTest, ANoTakesTheTickBack) {
  for (const std::string press : {"yes", "no"}) {
    const auto check = [this](bool on) { calls.push_back(on ? "tick" : "untick"); };
    ClientUtil::ShowYesNoPopupWithCheckBox("Spend 20 gems?", hub, Note("yes"), check, Note("no"));
    driver->WaitFor("check");
    driver->Tap("check");
    Shot("yes-no-check");
    driver->Tap(press);
  }
  // Both rounds are read together. After "yes" the tick stands; after "no" an "untick" follows the
  // answer.
  EXPECT_THAT(Take(), ElementsAre("tick", "yes", "tick", "no", "untick"));
}

TEST_F(BoxTest, ABoxThatNeverClosesActsOnEveryPressAndCutsByCharacters) {
  // Each sentence has 28 UTF-16 units but 30 bytes. A cut at 1,500 bytes would leave just 1,400
  // units, so the length checked below tells the two apart.
  std::string text;
  while (Text::Utf16Length(text) < 1600) text += "Über den Fluß zog das Heer. ";
  ClientUtil::ShowPopupBox(text, hub, Note("ok"), true);
  driver->WaitFor("ok");
  Shot("ok-long");
  driver->Tap("ok");
  // The box is still open after the first press, and the back key acts as its button, hence "ok"
  // twice.
  driver->Back();
  EXPECT_THAT(Take(), ElementsAre("ok", "ok"));
  EXPECT_EQ(Text::Utf16Length(Top<OkPopupBox>()->label->GetText()), 1500);
  EXPECT_FALSE(Top<OkPopupBox>()->label->IsTruncated());
}

TEST_F(BoxTest, MessagesComeOneAtATimeAndATooltipCoversItsBox) {
  ClientUtil::ShowPopupBox(List<std::string>{"First", "Second"}, hub);
  for (const std::string text : {"First", "Second"}) {
    Settle();
    // The second message is not opened beneath the first; it comes once the first is answered.
    EXPECT_EQ(hub->GetPopups().Count(), 1);
    driver->Expect("label", text);
    driver->Tap("ok");
  }

  ClientUtil::ShowYesNoPopupBox("Enter the tower?", "How it works", "Climb.", hub, {}, {}, 40);
  driver->WaitFor("tooltipBtnRoot");
  Shot("yes-no-tooltip");
  driver->Tap("tooltipBtnRoot");
  driver->WaitFor("ok");
  // The tooltip's box lies over the question, so "yes" cannot be reached until the "ok" below has
  // closed it.
  EXPECT_THROW(driver->Tap("yes"), DriveError);
  driver->Tap("ok");
  driver->Tap("yes");
  EXPECT_TRUE(hub->GetPopups().Empty());
}

TEST_F(BoxTest, TheScrollBoxActsOnlyByItsButton) {
  std::string rules;
  // Thirty lines, so that the text is taller than the view and has to scroll.
  for (int i = 1; i <= 30; ++i) rules += Format("{0}. A hero who falls returns to the deck after the battle.\n", i);
  const auto fill = [&](Handle<OkScrollPopupBox> box) { box->SetText(rules, Note("ok")); };
  EXPECT_TRUE(Open<OkScrollPopupBox>("ScrollPopupBox", fill)->scrollView->CanScroll());
  Shot("scroll");
  driver->Back();
  // The back key leaves the box without calling back, so it is opened anew for the button.
  EXPECT_THAT(Take(), ElementsAre());
  Open<OkScrollPopupBox>("ScrollPopupBox", fill);
  driver->Tap("ok");
  EXPECT_THAT(Take(), ElementsAre("ok"));
}

TEST_F(BoxTest, TheWaitBoxBlocksTouchesAndTheBackKeyButNotToasts) {
  ClientUtil::ShowPopupBox("Saved.", hub);
  driver->WaitFor("ok");
  Top()->Send(EPopupMsg::WaitBoxOn);
  driver->Wait(1);
  hub->toast->GetNode()->SetLocalPosition({40, 300, 5});  // where an earlier toast might have been moved
  hub->Toast("Not enough stamina. It comes back by itself, one point every five minutes.");
  EXPECT_EQ(hub->toast->GetNode()->LocalPosition(), (Vec3{0, 110, 0}));
  Settle();
  Shot("wait-and-toast");
  EXPECT_TRUE(driver->IsVisible("toast"));
  // The box with "ok" is still there under the wait box, but the tap does not get through. The
  // same tap works after WaitBoxOff.
  EXPECT_THROW(driver->Tap("ok"), DriveError);
  driver->Back();
  EXPECT_TRUE(hub->packetWaitBox->IsOpen());

  hub->Send(EPopupMsg::WaitBoxOff);
  driver->Tap("ok");
  driver->Wait(1.5f);
  EXPECT_FALSE(driver->IsVisible("toast"));
}

TEST_F(BoxTest, TheGuildBonusIsOneToastFromTheScreenThatStaysLongerThanAPlainOne) {
  ClientUtil::ShowPopupBox("The battle begins.", hub);
  driver->WaitFor("ok");
  const List<Value> bonus{Dict{{"Name", "Guild Might"}, {"Gold", 1200}, {"Stamina", 5}},
                          Dict{{"Name", "Guild Luck"}, {"Cash", 30}}};
  ClientUtil::ShowGuildSkillRewardToast(Top(), bonus);
  // The two bonuses become one text, their rewards in the order given and without the skills'
  // names; Cash is shown as Diamonds.
  EXPECT_THAT(hub->toasts.Items(), ElementsAre("[Guild blessing]\n+Gold x1200\n+Stamina x5\n+Diamonds x30"));
  EXPECT_EQ(hub->heard.Last(), "RequireToastMsg PopupBox " + hub->toasts.Last() + " 110 3.5");
  // The toast is asked to stay 3.5 seconds: after 2.5 it is still there, and 1.5 more make 4, when
  // it is gone.
  driver->Wait(2.5f);
  Shot("guild-bonus-toast");
  EXPECT_TRUE(driver->IsVisible("toast"));
  driver->Wait(1.5f);
  EXPECT_FALSE(driver->IsVisible("toast"));
}

}  // namespace
