/*
 * Checks how clips are decoded, how sources keep time and how the output shares out its voices.
 * Two tests first call Open, which names the SDL driver in the environment before the output
 * opens; the clip test needs no device. The fixture captures the log throughout, and a single
 * entry left in it fails the test.
 */
#include <cstdlib>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "testing.h"

class AudioTest : public testing::Test {
 protected:
  // Runs before the members go, so the capture is still there to read; what the engine logs while
  // it is torn down comes after this check.
  ~AudioTest() override { EXPECT_EQ(log.entries.Select(&LogEntry::message), List<std::string>()); }

  static bool Open(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    return AudioOutput::Get().Open();
  }

  Log::Capture log;
  Engine engine;
};

TEST_F(AudioTest, DamagedClipsAreRefused) {
  const std::string ogg = AudioClip::Load("Sound/reward")->Bytes();
  std::string flipped = ogg;
  flipped[ogg.size() / 2] ^= 1;
  // Each Ogg page begins with "OggS", so cutting at the last one drops exactly the final page and
  // leaves whole pages before it.
  for (const std::string& bytes : {std::string(), std::string("<html>"), ogg.substr(0, 20),
                                   ogg.substr(0, ogg.size() - 1), ogg.substr(0, ogg.rfind("OggS")), flipped}) {
    EXPECT_THROW(AudioClip("clip", bytes), FormatError);
  }
  EXPECT_FALSE(AudioClip::Load("Sound/none"));
  EXPECT_FALSE(AudioClip::Load("../audio/Sound/tap"));
}

TEST_F(AudioTest, SourcesKeepTimeWithoutADevice) {
  EXPECT_FALSE(Open("missing"));
  const auto scene = Scenes::LoadText(R"(<Scene><AudioSource clip="BuiltInMusic/BGM_SHOP" streamed="true"/></Scene>)");
  const Handle<AudioSource> source = scene->Find<AudioSource>();
  // 32 beats at 112 a minute, about 17.14 seconds.
  const float length = 8 * 4 * 60 / 112.0f;  // eight bars at its tempo
  EXPECT_NEAR(source->clip->Length(), length, 0.001);

  source->Play();
  source->SetPosition(length - 1);
  engine.StepFor(0.5f);
  EXPECT_NEAR(source->Position(), length - 0.5f, 0.02);
  engine.StepFor(1);
  EXPECT_FALSE(source->IsPlaying());

  source->loop = true;
  source->Play();
  // One full round and two seconds more, so a looping source stands at 2 again.
  engine.StepFor(length + 2);
  EXPECT_NEAR(source->Position(), 2, 0.03);
  source->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, EveryBuiltInSoundPlaysAndAFloodOfEffectsSparesLoops) {
  ASSERT_TRUE(Open("dummy"));
  AudioOutput& output = AudioOutput::Get();
  // Started before the oldest effect: if age alone chose which voice gives way, this one would go
  // first.
  const AudioOutput::Voice loop = output.PlayEffect(AudioClip::Load("Sound/tick"), 1, true);
  const AudioOutput::Voice oldest = output.PlayEffect(AudioClip::Load("Sound/fanfare"), 1, false);
  for (const std::string& file : Resources::ListFiles("audio", ".ogg")) {
    const Ref<AudioClip> clip = AudioClip::Load(Pattern("^audio/|\\.ogg$").Replace(file, ""));
    const bool isMusic = Text::Contains(file, "BuiltInMusic/");
    EXPECT_NE(isMusic ? output.PlayStream(clip, 1, true, 1) : output.PlayEffect(clip, 1, false), 0) << file;
  }
  for (int i = 0; i < 30; ++i) output.PlayEffect(AudioClip::Load("Sound/fanfare"), 1, false);
  EXPECT_TRUE(output.IsSounding(loop));
  EXPECT_FALSE(output.IsSounding(oldest));
  output.Stop(loop);
  EXPECT_FALSE(output.IsSounding(loop));
}
