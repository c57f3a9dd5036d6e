/*
 * Checks what the sound manager plays by reading clip names and volumes from its sources: one for
 * one-shot effects, one for other effects and one for music. Fades move by frames, so the expected
 * volumes follow from the number of steps. Start replaces the engine and loads a new manager,
 * while cached music and preferences stay on disk.
 */
#include "core/services/services_fixture.h"
#include "core/services/sfx_players.h"
#include "core/services/sound_manager.h"
#include "data/master/presentation_records.h"
#include "platform/device/preferences.h"

class SoundTest : public ServicesTest {
 protected:
  SoundTest() { Start(); }

  void Start() {
    Restart();
    sound = Load<SoundManager>("<SoundManager/>");
  }
  static std::string Heard(const Handle<AudioSource>& source) {
    return Text::Join(source->PlayingClips().Select([](const Ref<AudioClip>& clip) { return clip->Name(); }), " ");
  }

  Handle<SoundManager> sound;
};

TEST_F(SoundTest, AnEffectSoundsOnceAFrameAndVibratesEvenWhenMuted) {
  EXPECT_FALSE(SoundManager::UseHaptic());
  // The default of 1 would come back if nothing were stored, so 0 shows that the setting was
  // written.
  EXPECT_EQ(Preferences::GetInt("USE_HAPTIC", 1), 0);

  struct Motor : HapticMotor {
    List<int64_t> felt;
    // Notes 0 for a preset, so one played in place of the pattern would show up in the list.
    void Play(HapticPreset) override { felt.Add(0); }
    void Vibrate(const List<int64_t>& pattern, const List<int>&) override { felt.AddRange(pattern); }
  };
  Restart();
  Haptics::Get().motor = std::make_unique<Motor>();
  sound = Load<SoundManager>("<SoundManager/>");
  SoundManager::SetUseHaptic(true);
  const auto tuple = New<HapticTuple>();
  tuple->SoundFile = "reward";
  tuple->pattern = {20};
  sound->ApplySoundHapticList({tuple});

  // The repeat in the same frame is dropped, and the missing and empty paths neither sound nor log
  // an error.
  for (const char* path : {"Sound/reward", "Sound/reward", "Sound/missing", ""}) sound->PlaySfx(path);
  engine->Step();
  sound->PlaySfx("Sound/reward");
  engine->Step();
  SoundManager::StoreSFXVolume(0);
  sound->ApplySFXVolume();
  sound->PlaySfx("Sound/reward");
  engine->Step();
  SoundManager::BlockHaptic();
  sound->PlaySfx("Sound/reward");
  // Two unmuted frames give two sounds. The muted one still vibrates, which makes three pulses of
  // 20, and the blocked one adds nothing, though the stored setting stays 1.
  EXPECT_EQ(Heard(sound->AudioOneShot), "reward reward");
  EXPECT_EQ(static_cast<Motor&>(*Haptics::Get().motor).felt, (List<int64_t>{20, 20, 20}));
  EXPECT_EQ(Preferences::GetInt("USE_HAPTIC"), 1);
}

TEST_F(SoundTest, ALoopFadesInAndOut) {
  SoundManager::StoreSFXVolume(0.5f);
  sound->PlaySfx("Sound/tick", false, true);
  EXPECT_FLOAT_EQ(sound->Audio->Volume(), 0.02f);
  engine->StepFrames(60);
  EXPECT_EQ(sound->Audio->Volume(), 0.5f);
  sound->StopSfx(true);
  engine->StepFrames(10);
  // The first step of 0.03 is taken inside StopSfx, so 10 frames make 11 steps: 0.5 - 0.33 = 0.17.
  EXPECT_NEAR(sound->Audio->Volume(), 0.5 - 11 * 0.03, 1e-5);
  EXPECT_EQ(Heard(sound->Audio), "tick");
  engine->StepFrames(7);
  EXPECT_EQ(Heard(sound->Audio), "");
  // Silence comes at step 17, since 17 * 0.03 = 0.51 passes 0.5. The clip is then stopped and the
  // volume put back for the next sound.
  EXPECT_EQ(sound->Audio->Volume(), 0.5f);
}

TEST_F(SoundTest, AOneShotFadesOutOnItsOwnSource) {
  SoundManager::StoreSFXVolume(0.5f);
  sound->ApplySFXVolume();
  sound->PlaySfx("Sound/tick", false);
  sound->PlaySfx("Sound/reward");
  sound->StopSfxOneShot(true);
  engine->StepFrames(10);
  EXPECT_NEAR(sound->AudioOneShot->Volume(), 0.5 - 11 * 0.03, 1e-5);
  EXPECT_EQ(Heard(sound->AudioOneShot), "reward");
  engine->StepFrames(7);
  EXPECT_EQ(Heard(sound->AudioOneShot), "");
  EXPECT_EQ(sound->AudioOneShot->Volume(), 0.5f);
  EXPECT_EQ(Heard(sound->Audio), "tick");
  EXPECT_EQ(sound->Audio->Volume(), 0.5f);
}

TEST_F(SoundTest, MusicFadesByFramesAndGoesOnPlaying) {
  sound->PlayMusic("BGM_BATTLE");
  bool finished = false;
  sound->BGMFadeOut(33, [&] { finished = true; });
  engine->StepFrames(32);
  EXPECT_NEAR(sound->BGMPlayer->Volume(), 0, 1e-5);
  // The volume is down after 32 frames, but the callback waits for the 33rd.
  EXPECT_FALSE(finished);
  engine->Step();
  EXPECT_TRUE(finished);
  sound->PlayMusic("BGM_BATTLE");
  // The same piece goes on from where it was; starting over would put the position near 0.
  EXPECT_GT(sound->BGMPlayer->Position(), 0.5);

  SoundManager::StoreBGMVolume(0.4f);
  sound->BGMFadeIn(10);
  engine->StepFrames(6);
  EXPECT_EQ(sound->BGMPlayer->Volume(), 0.4f);
  sound->BGMFadeOut(10, [] { ADD_FAILURE() << "new music ends the fade"; });
  sound->PlayMusic("BGM_BOSS");
  // Twenty frames outlast the fade of ten, so a callback that was still pending would have fired.
  engine->StepFrames(20);
  EXPECT_EQ(sound->BGMPlayer->Volume(), 0.4f);
}

TEST_F(SoundTest, DownloadedMusicIsCachedEvenWhenOvertaken) {
  cdn.Serve("/Music/Feast.ogg", AudioClip::Load("Sound/fanfare")->Bytes());
  for (const char* name : {"Feast", "Feast", "BGM_BATTLE"}) sound->PlayMusic(name);
  engine->StepFrames(3);
  EXPECT_EQ(Heard(sound->BGMPlayer), "BGM_BATTLE");
  Start();
  sound->PlayMusic("Feast");
  engine->StepFrames(3);
  EXPECT_EQ(Heard(sound->BGMPlayer), "Feast");
  // One request covers the two calls in the first run and the one after the restart, which plays
  // from the cache.
  EXPECT_EQ(cdn.TakePaths(), List<std::string>{"/Music/Feast.ogg"});
}

TEST_F(SoundTest, MusicThatFailsIsNotTriedAgainInThisRun) {
  File::WriteAtomic(CachePath("Music/Damaged.ogg"), "noise");
  cdn.Serve("/Music/Page.ogg", "<html>");
  for (const char* name : {"Damaged", "Page", "Missing", "../../escaped"}) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      sound->PlayMusic(name);
      engine->StepFrames(3);
      // The first attempt has to log an error and the second has to stay silent.
      EXPECT_EQ(TakeErrors().empty(), attempt == 1) << name;
    }
  }
  Start();
  EXPECT_EQ(File::ListFilesRecursive(AppFolders::Cache()), List<std::string>());
  // Damaged was found in the cache and the escaping name was refused, so neither reached the
  // server. The list of files above is empty because the damaged file was removed and the page
  // never kept.
  EXPECT_EQ(cdn.TakePaths(), (List<std::string>{"/Music/Page.ogg", "/Music/Missing.ogg"}));
}

TEST_F(SoundTest, PlayersFollowTheirNodes) {
  // The two players without a clip must load without a sound or an error.
  const auto loop = Load<PlaySfxLoop>(R"(<PlaySfxLoop clip="Sound/tick"/><PlaySfx/><PlaySfxRandom/>)");
  EXPECT_EQ(Heard(sound->Audio), "tick");
  loop->SetActive(false);
  EXPECT_EQ(Heard(sound->Audio), "");

  const auto late = Load<PlaySfx>(R"(<PlaySfx clip="Sound/reward" delay="1" playClose="true"/>)");
  engine->StepFor(0.5f);
  Destroy(late->GetNode());
  engine->StepFor(0.9f);
  EXPECT_EQ(Heard(sound->AudioOneShot), "");
  // The delay of 1 counts from the closing: silent 0.9 after it, heard at 1.1, although the node
  // is gone.
  engine->StepFor(0.2f);
  EXPECT_EQ(Heard(sound->AudioOneShot), "reward");
}
