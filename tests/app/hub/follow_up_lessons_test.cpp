#include "app/hub/hub_fixture.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/view/results/skip_result.h"
#include "data/player/battle_setting.h"
#include "ui/framework/load_scene.h"

// A lesson that is due begins when a screen over the hub closes, but not while another screen is still on its way:
// that screen would open over the buttons the lesson points at, under the lesson's cover that takes every touch, and
// nothing could be pressed again. The lesson begins when that screen has closed in its turn.
TEST_F(HubTest, ALessonDueWhenAScreenClosesWaitsForAScreenStillLoading) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  ASSERT_TRUE(hub->CheckGacha9Tutorial());
  const Handle<ScenePopupController> closing = OpenScreen("Closing", false);
  engine->StepFor(0.5f);

  Handle<ScenePopupController> social;
  ClientUtil::LoadScene<ScenePopupController>(
      "SocialMenu", [&](Handle<ScenePopupController> screen) { social = screen; }, hub);
  closing->Close();
  engine->StepFor(1);
  ASSERT_TRUE(social) << "the screen on its way has opened";
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "no lesson under the screen that was loading";

  social->Close();
  engine->StepFor(1);
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  TutorialSystem::Instance->StopTutorial();
}

// Nor while a screen is on its way that was asked for while another was loading: the first to come cleared the flag
// that a single screen keeps, and the lesson began under the second, which hid the buttons it points at.
TEST_F(HubTest, ALessonDueWaitsForEveryScreenOnItsWayNotOnlyTheFirstToCome) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  ASSERT_TRUE(hub->CheckGacha9Tutorial());
  Handle<ScenePopupController> first, social;
  ClientUtil::LoadScene<ScenePopupController>(
      "Credit",
      [&](Handle<ScenePopupController> screen) {
        first = screen;
        ClientUtil::LoadScene<ScenePopupController>(
            "SocialMenu", [&](Handle<ScenePopupController> menu) { social = menu; }, hub);
      },
      hub);
  for (int frame = 0; frame < 10 && !first; ++frame) engine->StepFrames(1);
  ASSERT_TRUE(first);
  ASSERT_FALSE(social) << "the second screen comes a frame after the first";
  first->Close();
  hub->OfferFollowUpTutorial();
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "the social menu is on its way";
  engine->StepFor(1);
  ASSERT_TRUE(social);
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "no lesson under the social menu";

  social->Close();
  engine->StepFor(1);
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  TutorialSystem::Instance->StopTutorial();
}

// So too at the entry, which shows again the end of a skip cut off before it. Before, the lesson began at once and
// pointed at a button under the skip's screen, whose touches its cover took: the lesson waited for that screen to
// close, for good, and so again after every restart, since the skip's end stayed unanswered.
TEST_F(HubTest, ALessonDueAtTheEntryWaitsForTheSkipShownAgain) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  ASSERT_TRUE(hub->CheckGacha9Tutorial());
  CutOffSkip();
  hub->OnEnterGame();
  hub->OfferFollowUpTutorial();  // as the entry does next
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "the skip's screen is loading";
  engine->StepFor(5);
  const auto result = hub->GetTop().As<SkipResult>();
  ASSERT_TRUE(result);
  hub->OfferFollowUpTutorial();
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "the skip's screen is open";

  result->Close();
  engine->StepFor(1);
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  TutorialSystem::Instance->StopTutorial();
}

// Nor while the home is on top with its buttons hidden by a screen over it that has not shown them again: its lesson
// would wait under its cover for a touch on a button that is not there. It begins once they show.
TEST_F(HubTest, ALessonDueOnTheHomeWaitsForTheHomesButtons) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  ASSERT_TRUE(hub->CheckGacha9Tutorial());
  driver->Tap("homeBtn");
  engine->StepFor(2);
  ASSERT_TRUE(hub->CheckTopPopupName("MyHome"));
  hub->OnMessage({}, EPopupMsg::ShowMyHomeUI, {false});
  hub->OfferFollowUpTutorial();
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << "the home's buttons are hidden";

  hub->OnMessage({}, EPopupMsg::ShowMyHomeUI, {true});
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9")) << "offered as they show again";
  TutorialSystem::Instance->StopTutorial();
}

// Nor while the hub's own buttons are hidden, as they are under a battle and at the boot.
TEST_F(HubTest, ALessonDueWaitsWhileTheHubIsHidden) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  ASSERT_TRUE(hub->CheckGacha9Tutorial());
  hub->ui->SetActive(false);
  hub->OfferFollowUpTutorial();
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing());
  hub->ui->SetActive(true);
  hub->OfferFollowUpTutorial();
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  TutorialSystem::Instance->StopTutorial();
}

// A press that came down on a hub button before a lesson's cover came up is let go under the cover: it opens nothing.
// Before, the mail button's press opened the social menu over the buttons that the lesson points at, and the lesson
// waited under its cover for good.
TEST_F(HubTest, APressHeldAsALessonBeginsEndsWithoutAClick) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  driver->Grab("mail");
  engine->StepFor(0.3f);
  hub->OfferFollowUpTutorial();
  ASSERT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  driver->LetGo();
  engine->StepFor(2);
  EXPECT_TRUE(hub->GetPopups().Empty()) << hub->GetTop()->GetName() << " opened under the lesson";
  driver->Tap("summon");
  driver->WaitUntil([&] { return hub->CheckTopPopupName("GachaMenu"); }, "the summons that the lesson leads to");
  TutorialSystem::Instance->StopTutorial();
}

// A lesson that points at a hub button hidden by a screen that came over the hub all the same ends, unmarked, and is
// offered again once that screen has closed. Before, it went on to wait for the screen that the button opens, which
// could not come, under its cover that took every touch, the covering screen's own too.
TEST_F(HubTest, ALessonWhoseButtonAScreenHidesEndsAndIsOfferedAgain) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  List<std::string> warnings;
  const Log::Listener listener([&](const LogEntry& entry) {
    if (entry.level == LogLevel::Warning) warnings.Add(entry.message);
  });
  const Handle<ScenePopupController> social = OpenScreen("SocialMenu", false);
  engine->StepFor(1);
  TutorialSystem::Instance->StartTutorial("Gacha9");  // as a start that the social menu overtook
  engine->StepFor(2);
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << TutorialSystem::Instance->NowPlaying();
  EXPECT_TRUE(
      warnings.Any([](const std::string& said) { return Text::Contains(said, "summon is not there to open"); }));
  EXPECT_TRUE(std::exchange(log.entries, {}).All([](const LogEntry& entry) {
    return Text::Contains(entry.message, "(summon)");  // not found, under the social menu
  }));

  driver->Back();
  driver->WaitUntil([&] { return !social; }, "the social menu closed by the player");
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  engine->StepFor(2);
  driver->Tap("summon");
  driver->WaitUntil([&] { return hub->CheckTopPopupName("GachaMenu"); }, "the summons that the lesson leads to");
  TutorialSystem::Instance->StopTutorial();
}

// Such a lesson over the very screen that its button opens goes on there, past a tap on its words, as over any button
// that is not there: its next step waits for a screen that is already on top. Before, it ended all the same, and began
// again only once the player had left the summons.
TEST_F(HubTest, ALessonOverTheScreenItsButtonOpensGoesOnThere) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  driver->Tap("summon");
  driver->WaitUntil([&] { return hub->CheckTopPopupName("GachaMenu"); }, "the summons");
  TutorialSystem::Instance->StartTutorial("Gacha9");  // as a start that the summons overtook
  driver->WaitFor("next");
  ASSERT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  driver->Tap("blocker");
  driver->WaitUntil([] { return !!TutorialSystem::Instance->highlightRoot->GetNode()->FindDeep("heroSummon"); },
                    "the lesson to point at the hero summon");
  driver->Wait(0.3f);
  EXPECT_TRUE(std::exchange(log.entries, {}).All([](const LogEntry& entry) {
    return Text::Contains(entry.message, "(summon)");  // not found, under the summons
  }));
  driver->Tap("heroSummon/button");
  driver->WaitUntil([&] { return hub->CheckTopPopupName("GachaDetailMenu"); }, "the hero summon the lesson leads to");
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  TutorialSystem::Instance->StopTutorial();
}

// The stop of a lesson that ended so hits no lesson started after it, not even the same one started again before that
// stop came, on the same step: that one plays on, to end, if it must, at its own button.
TEST_F(HubTest, TheEndOfALessonSparesTheSameLessonStartedAgainBeforeIt) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  int ends = 0;
  const Log::Listener listener([&](const LogEntry& entry) {
    if (entry.level == LogLevel::Warning && Text::Contains(entry.message, "is not there to open")) ++ends;
  });
  OpenScreen("SocialMenu", false);
  engine->StepFor(1);
  TutorialSystem::Instance->StartTutorial("Gacha9");
  for (int frame = 0; frame < 600 && ends == 0; ++frame) engine->StepFrames(1);
  ASSERT_EQ(ends, 1);
  TutorialSystem::Instance->StartTutorial("Gacha9");  // in the frame of the first one's end
  engine->StepFrames(2);
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9")) << "stopped by the end of the one it replaced";
  driver->WaitUntil([] { return !TutorialSystem::IsAnyShowing(); }, "the end of the second at its own button");
  EXPECT_EQ(ends, 2);
  log.entries.Clear();  // the button not found, by each of them
}

// A screen that sends the player to the social feed closes with the screens over the hub before the feed comes: no
// lesson may begin in that moment, under the feed that is coming. Before, the closes offered the lesson before the
// feed was asked for; the feed then hid its button.
TEST_F(HubTest, NoLessonBeginsAsAScreenSendsThePlayerToTheSocialFeed) {
  user->EasterEggRewardHistory.Remove("Tutorial_Gacha9");
  const Handle<ScenePopupController> station = OpenScreen("Closing");
  engine->StepFor(1);
  station->SendToFather(EPopupMsg::OpenNewsFeedPopup);
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << TutorialSystem::Instance->NowPlaying();
  driver->WaitUntil([&] { return hub->CheckTopPopupName("SocialMenu"); }, "the social feed");
  EXPECT_FALSE(TutorialSystem::Instance->IsShowing()) << TutorialSystem::Instance->NowPlaying();

  driver->Back();
  driver->WaitUntil([&] { return hub->GetPopups().Empty(); }, "the social feed closed by the player");
  EXPECT_TRUE(TutorialSystem::Instance->IsShowing("Gacha9"));
  TutorialSystem::Instance->StopTutorial();
}
