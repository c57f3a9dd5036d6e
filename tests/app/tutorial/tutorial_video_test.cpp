#include "app/hub/home/card_on_table.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/hub_fixture.h"
#include "app/tutorial/tutorial_system.h"
#include "data/master/master_table.h"
#include "data/master/tutorial_step.h"
#include "platform/render/texture.h"
#include "platform/scene/clock.h"
#include "platform/widgets/input.h"
#include "platform/widgets/sprite.h"
#include "platform/widgets/video_player.h"
#include "ui/screen_fixture.h"

namespace {

constexpr const char* kFilm = R"(# three pictures
size 320x320
frame 0 Video/places_by_job_0
frame 0.5 Video/places_by_job_1   # the second
frame 1.5 Video/places_by_job_2
length 2
)";

TEST(VideoClip, ReadsItsFramesInTimeAndRefusesWhatItCannotPlay) {
  const Ref<VideoClip> clip = VideoClip::Parse("Test", kFilm);
  ASSERT_EQ(clip->Frames().size(), 3u);
  EXPECT_EQ(clip->Frames()[1].sprite, "Video/places_by_job_1");
  EXPECT_EQ(clip->Width(), 320);
  EXPECT_EQ(clip->Length(), 2);
  for (const auto& [time, frame] : List<std::pair<double, int>>{{0, 0}, {0.49, 0}, {0.5, 1}, {1.6, 2}, {2, 2}}) {
    EXPECT_EQ(clip->FrameAt(time), frame) << time;
  }
  const List<std::string> unplayable{
      "size 320x320\nlength 2",                                   // no frame
      "size 320x320\nframe 0.5 A\nlength 2",                      // not from the start
      "size 320x320\nframe 0 A\nframe 1 B\nframe 1 C\nlength 2",  // not forward
      "size 320x320\nframe 0 A\nframe 1 B\nlength 1",             // ends on its last frame
      "size 320\nframe 0 A\nlength 1",                            // no height
      "size 320x320\nframe 0 A\nlength soon",                     // no time
      "size 320x320\nframe 0 A\nlength 1\nsound hum",             // not a kind of line
  };
  for (const std::string& text : unplayable) EXPECT_THROW(VideoClip::Parse("Bad", text), FormatError) << text;
}

class VideoPlayerTest : public ScreenTest {
 protected:
  VideoPlayerTest() {
    player = Show<VideoPlayer>(
        R"(<Widget component="VideoPlayer" target="#screen"><Picture id="screen" size="320 180"/></Widget>)");
    player->clip = VideoClip::Parse("Test", kFilm);
  }
  std::string Showing() const { return player->target->GetTexture() ? player->target->GetTexture()->Name() : ""; }

  Handle<VideoPlayer> player;
};

// A film is ready a frame after it is asked to be, plays in real time while the game stands still, and stops on its
// last picture unless it loops, when it starts over.
TEST_F(VideoPlayerTest, PlaysInRealTimeAndStopsOnItsLastPictureOrLoops) {
  player->Prepare();
  EXPECT_FALSE(player->IsPrepared());
  engine->Step();
  ASSERT_TRUE(player->IsPrepared());
  EXPECT_EQ(Showing(), Texture::Load("Video/places_by_job_0")->Name());

  FrameClock::SetScale(0);
  player->Play();
  engine->StepFor(0.7f);
  EXPECT_EQ(player->Frame(), 1) << "the game's pause does not hold it";
  EXPECT_EQ(Showing(), Texture::Load("Video/places_by_job_1")->Name());
  FrameClock::SetScale(1);
  engine->StepFor(2);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->Time(), 2);
  EXPECT_EQ(player->Frame(), 2) << "on its last picture";

  player->isLooping = true;
  player->Stop();
  player->Play();
  engine->StepFor(2.3f);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_LT(player->Time(), 0.5) << "round again";
  EXPECT_EQ(player->Frame(), 0);
  player->ReleaseTarget();
  EXPECT_EQ(Showing(), "");
}

// The lesson's film steps on the real hub, with its table's cards to mark.
class TutorialVideoTest : public HubTest {
 protected:
  TutorialVideoTest() { MasterTable::Instance().TutorialStep.Clear(); }
  ~TutorialVideoTest() override { MasterTable::Instance().TutorialStep.Clear(); }

  static TutorialSystem& Runner() { return *TutorialSystem::Instance; }
  static void AddStep(int group, const std::string& tag, const std::string& func, const std::string& param = {}) {
    const auto step = New<TutorialStep>();
    step->Enabled = true;
    step->GroupID = group;
    step->Tag = tag;
    step->Func = func;
    step->FuncParam = param;
    MasterTable::Instance().TutorialStep.Add(step);
  }
  List<std::string> TakeErrors() {
    return std::exchange(log.entries, {}).Select([](const LogEntry& entry) { return entry.message; });
  }
  // The jobs of the table's cards whose mark is on.
  static List<Job> Marked() {
    List<Job> jobs;
    for (const Handle<CardOnTable>& card : MainCardTable::Instance->GetAllCards()) {
      if (card->highlight && card->highlight->IsActive() && !jobs.Contains(card->job)) jobs.Add(card->job);
    }
    return jobs;
  }
};

// A film shows in its frame at the step's place and size, cut to the band the lesson asks for; the table's cards are
// marked at the film's times, over again when it loops, and the film and its marks go with HideVideo.
TEST_F(TutorialVideoTest, AFilmShowsInItsFrameAndMarksTheTablesCardsAtItsTimes) {
  ASSERT_TRUE(MainCardTable::Instance && !MainCardTable::Instance->GetAllCards().Empty());
  AddStep(1, "Film", "SetVideoTexture", "0,0.21875,1,0.5625");
  AddStep(1, "", "ShowVideo", "Tutorial/PlacesByJob,0,120,0,320,180,loop");
  AddStep(1, "", "HighlightCardByVideoTime",
          R"({"Time": 0, "Cards": []}, {"Time": 0.6, "Cards": ["Knight"]}, {"Time": 1.6, "Cards": ["Warrior"]})");
  AddStep(1, "", "WaitTouch");
  AddStep(1, "", "HideVideo");
  AddStep(1, "", "WaitTouch");
  Runner().StartTutorial("Film");
  engine->StepFrames(3);
  ASSERT_TRUE(Runner().videoPlayer->GetNode()->IsActive());
  EXPECT_EQ(Runner().videoTexture->LocalRect().Size(), (Vec2{320, 180})) << "the width, times the band's height";
  EXPECT_EQ(Runner().videoFrame->LocalRect().Size(), (Vec2{324, 184}));
  EXPECT_EQ(Runner().videoPlayer->GetNode()->LocalPosition(), (Vec3{0, 120, 0}));
  engine->StepFor(0.3f);
  EXPECT_NEAR(Runner().videoPlayerRoot->GetAlpha(), 1, 0.01f) << "faded in";
  EXPECT_TRUE(Marked().Empty());
  engine->StepFor(0.5f);
  EXPECT_EQ(Marked(), List<Job>{Job::Knight});
  engine->StepFor(1);
  EXPECT_EQ(Marked(), List<Job>{Job::Warrior});
  engine->StepFor(4.7f);  // past the film's end, round to its start
  EXPECT_TRUE(Runner().videoPlayer->Time() < 0.6) << Runner().videoPlayer->Time();
  EXPECT_TRUE(Marked().Empty()) << "the marks start over";
  engine->StepFor(0.6f);
  EXPECT_EQ(Marked(), List<Job>{Job::Knight});
  Shot("lesson-film");

  for (const bool down : {true, false}) {
    Input::InjectPointer({270, 900}, down);
    engine->Step();
  }
  engine->StepFor(0.5f);
  EXPECT_FALSE(Runner().videoPlayer->GetNode()->IsActive());
  EXPECT_TRUE(Marked().Empty());
  Runner().StopTutorial();
  EXPECT_EQ(Runner().videoTexture->uvRect, (Rect{0, 0, 1, 1})) << "the stop shows the whole picture again";
}

// Marks that fall due in one frame, as when the film has run past them already, leave the earliest of them marked; the
// stop takes the marks away.
TEST_F(TutorialVideoTest, OfMarksDueAtOnceTheEarliestStaysUntilTheStop) {
  AddStep(1, "Late", "ShowVideo", "Tutorial/PlacesByJob,0,0,0,320,180,once");
  AddStep(1, "", "WaitForSeconds", "1");
  AddStep(
      1, "", "HighlightCardByVideoTime",
      R"({"Time": 0.2, "Cards": ["Knight"]}, {"Time": 0.5, "Cards": ["Warrior"]}, {"Time": 5, "Cards": ["Thief"]})");
  AddStep(1, "", "WaitTouch");
  Runner().StartTutorial("Late");
  engine->StepFor(1.5f);
  EXPECT_EQ(Marked(), List<Job>{Job::Knight});
  Runner().StopTutorial();
  EXPECT_TRUE(Marked().Empty());
}

// A film that does not loop stays, dimmed, on its last picture; a step it cannot read changes nothing, and a film
// that is not there ends its step at once.
TEST_F(TutorialVideoTest, AnEndedFilmIsDimmedAndAWrongStepOnlyLogs) {
  AddStep(1, "Once", "ShowVideo", "Tutorial/PlacesByJob,0,0,0,320,180,once");
  AddStep(1, "", "SetVideoTexture", "0,0,1");
  AddStep(1, "", "ShowVideo", "Tutorial/PlacesByJob,0,0,0,wide,180,loop");
  AddStep(1, "", "ShowVideo", "Tutorial/Nothing,0,0,0,320,180,loop");
  AddStep(1, "", "WaitTouch");
  Runner().StartTutorial("Once");
  engine->StepFor(6.5f);
  EXPECT_EQ(TakeErrors(), (List<std::string>{"Invalid parameter (SetVideoTexture - 0,0,1)",
                                             "Invalid parameter (ShowVideo - Tutorial/PlacesByJob,0,0,0,wide,180,loop)",
                                             "There is no film Tutorial/Nothing"}));
  EXPECT_EQ(Runner().videoTexture->uvRect, (Rect{0, 0, 1, 1}));
  EXPECT_FALSE(Runner().videoPlayer->GetNode()->IsActive()) << "the missing film shows nothing";
  EXPECT_TRUE(Runner().IsShowing()) << "and the lesson goes on";
  Runner().StopTutorial();

  MasterTable::Instance().TutorialStep.Clear();
  AddStep(1, "Once", "ShowVideo", "Tutorial/PlacesByJob,0,0,0,320,180,once");
  AddStep(1, "", "WaitTouch");
  Runner().StartTutorial("Once");
  engine->StepFor(6.5f);
  EXPECT_FALSE(Runner().videoPlayer->IsPlaying());
  EXPECT_NEAR(Runner().videoTexture->GetColor().r, 0.35f, 0.01f) << "dimmed at its end";
  Runner().StopTutorial();
}

}  // namespace
