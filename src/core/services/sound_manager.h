#pragma once

#include "platform/audio/audio_source.h"
#include "platform/device/haptics.h"

struct HapticTuple;

// The app's one place for music, effects and the vibrations that go with them. Music that is not built in is fetched
// from the content server once and then played from the cache folder. Fades count frames.
class SoundManager : public Component {
 public:
  // Those that the scene leaves unbound are made with the manager.
  Handle<AudioSource> Audio;         // [optional]
  Handle<AudioSource> AudioOneShot;  // [optional]
  Handle<AudioSource> BGMPlayer;     // [optional]

  static Handle<SoundManager> Instance();

  // The player's settings, 0 to 1. Storing one changes no source.
  static float SFXVolume();
  static void StoreSFXVolume(float volume);
  static float BGMVolume();
  static void StoreBGMVolume(float volume);

  static bool UseHaptic();
  static void SetUseHaptic(bool use);
  static bool HapticSupportedDevice();
  static void BlockHaptic();  // for this run; the setting stays

  void SetSFXVolume(float volume);  // of both effect sources
  void ApplySFXVolume();
  void ApplySoundHapticList(const List<Ref<HapticTuple>>& data);
  void Haptic(HapticPreset type);

  // A missing clip plays nothing, and one clip sounds once a frame. There is one looping effect at a time.
  void PlaySfx(const std::string& pathInResourcesFolder, bool oneShot = true, bool fadeIn = false);
  void PlaySfx(const Ref<AudioClip>& clip, bool oneShot = true, bool fadeIn = false);
  void StopSfx(bool fadeOut = false);  // the looping one
  void StopSfxOneShot(bool fadeOut = false);

  // Asking for what is playing changes nothing.
  void PlayMusic(const Ref<AudioClip>& clip, bool loop = true);
  void PlayMusic(const std::string& clipName, bool loop = true);
  void BGMFadeIn(int fadeFrame = 33);
  void BGMFadeOut(int fadeFrame = 33, Callback onFinish = {});  // the music goes on, silently
  const std::string& GetCurMusicClipName() const { return curMusicClipName; }

 protected:
  void OnCreate() override;

 private:
  using ClipHandler = std::function<void(const Ref<AudioClip>&)>;

  void OnFrame() override { playedClipThisFrame.Clear(); }

  Routine SfxFadeIn(Handle<AudioSource> audio);
  Routine SfxFadeOut(bool fadeOut);         // the looping source
  Routine SfxOneShotFadeOut(bool fadeOut);  // the one-shot source, which keeps no clip
  Routine LoadFromCacheOrDownload(std::string clipName, ClipHandler callback);
  Routine fadeIn(int fadeFrame);
  Routine fadeOut(int fadeFrame, Callback onFinish);

  Map<std::string, Ref<HapticTuple>> soundHapticDic;
  List<Ref<AudioClip>> playedClipThisFrame;
  RoutineHandle bgmFader;
  RoutineHandle sfxFader;
  RoutineHandle sfxLoopFader;
  bool hapticSupportedDevice = false;
  bool useHaptic = false;
  std::string curMusicClipName;
  List<std::string> downloadingClips;  // A name whose load failed stays, so it is not tried again in this run.
};
