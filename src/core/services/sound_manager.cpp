/*
 * Routes effects, music and vibrations through three audio sources: one for looping effects, one
 * for one-shots and one for music. Each source has its own fader routine, which is stopped before
 * a new sound or fade takes the source over, since two routines would pull at one volume. Music
 * asked for by name is looked up among the built-in clips, then in the cache folder, then on the
 * server, and starts only if its name is still the wanted one. OnCreate must run before the static
 * haptic setters, which use the instance it sets.
 */
#include "core/services/sound_manager.h"

#include "core/services/cdn.h"
#include "core/services/file_saver.h"
#include "data/master/presentation_records.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"
#include "platform/widgets/controls.h"

namespace {

constexpr std::string_view kSfxKey = "SFX";
constexpr std::string_view kBgmKey = "BGM";
constexpr std::string_view kHapticKey = "USE_HAPTIC";

// Volumes of the effect fades; the steps are per frame.
constexpr float kFaintest = 0.01f;
constexpr float kFadeInStep = 0.01f;
constexpr float kFadeOutStep = 0.03f;

Handle<SoundManager> instance;

}  // namespace

Handle<SoundManager> SoundManager::Instance() { return instance; }

void SoundManager::OnCreate() {
  if (!Audio) {
    Audio = Add<AudioSource>();
    Audio->loop = true;
  }
  if (!AudioOneShot) AudioOneShot = Add<AudioSource>();
  if (!BGMPlayer) BGMPlayer = Add<AudioSource>();
  BGMPlayer->streamed = true;
  BGMPlayer->SetVolume(BGMVolume());

  useHaptic = Preferences::GetInt(kHapticKey, 1) == 1;
  hapticSupportedDevice = Haptics::Get().motor != nullptr;
  // Stores the setting as off on a device without a motor, where UseHaptic is false whatever the
  // player chose.
  if (!hapticSupportedDevice) Preferences::SetInt(kHapticKey, 0);
  instance = this;
  // The handler looks at the shared handle on each call and does nothing when no manager is there.
  Button::SetSoundPlayer([](const std::string& path) {
    if (instance) instance->PlaySfx(path);
  });
}

float SoundManager::SFXVolume() { return Preferences::GetFloat(kSfxKey, 1); }

void SoundManager::StoreSFXVolume(float volume) { Preferences::SetFloat(kSfxKey, volume); }

float SoundManager::BGMVolume() { return Preferences::GetFloat(kBgmKey, 1); }

void SoundManager::StoreBGMVolume(float volume) { Preferences::SetFloat(kBgmKey, volume); }

bool SoundManager::UseHaptic() { return HapticSupportedDevice() && instance->useHaptic; }

void SoundManager::SetUseHaptic(bool use) {
  instance->useHaptic = use && instance->hapticSupportedDevice;
  // Stores what took effect, not what was asked for: `true` on a device without a motor is saved
  // as 0.
  Preferences::SetInt(kHapticKey, instance->useHaptic);
}

bool SoundManager::HapticSupportedDevice() { return instance && instance->hapticSupportedDevice; }

void SoundManager::BlockHaptic() { instance->useHaptic = false; }

void SoundManager::SetSFXVolume(float volume) {
  Audio->SetVolume(volume);
  AudioOneShot->SetVolume(volume);
}

void SoundManager::ApplySFXVolume() { SetSFXVolume(SFXVolume()); }

void SoundManager::ApplySoundHapticList(const List<Ref<HapticTuple>>& data) {
  for (const Ref<HapticTuple>& tuple : data) soundHapticDic.Set(tuple->SoundFile, tuple);
}

void SoundManager::Haptic(HapticPreset type) {
  if (UseHaptic()) Haptics::Get().motor->Play(type);
}

void SoundManager::PlaySfx(const std::string& pathInResourcesFolder, bool oneShot, bool fadeIn) {
  if (!pathInResourcesFolder.empty()) PlaySfx(AudioClip::Load(pathInResourcesFolder), oneShot, fadeIn);
}

void SoundManager::PlaySfx(const Ref<AudioClip>& clip, bool oneShot, bool fadeIn) {
  if (!clip || playedClipThisFrame.Contains(clip)) return;
  // Noted before the volume check below, so a muted clip also vibrates once a frame at most.
  // OnFrame empties the list.
  playedClipThisFrame.Add(clip);
  // The table is keyed by SoundFile, so a clip vibrates only if its name equals that text.
  if (const Ref<HapticTuple> tuple = soundHapticDic.GetOr(clip->Name()); tuple && UseHaptic()) {
    Haptics::Get().motor->Vibrate(tuple->pattern, tuple->amplitudes);
  }
  // The looping source's volume decides for both sources. The vibration has been dealt with by
  // now, so muted effects can still be felt.
  if (Audio->Volume() == 0) return;

  const Handle<AudioSource> source = oneShot ? AudioOneShot : Audio;
  RoutineHandle& fader = oneShot ? sfxFader : sfxLoopFader;
  // A fade-out left running would stop the source under the new clip. As a fade that is cut short
  // does not restore the volume, the next line sets it again.
  fader.Stop();
  source->SetVolume(SFXVolume());
  if (fadeIn) fader = StartRoutine(SfxFadeIn(source));
  if (oneShot) {
    source->PlayOneShot(clip);
  } else {
    source->clip = clip;
    source->Play();
  }
}

void SoundManager::StopSfx(bool fadeOut) {
  sfxLoopFader.Stop();
  sfxLoopFader = StartRoutine(SfxFadeOut(fadeOut));
}

void SoundManager::StopSfxOneShot(bool fadeOut) {
  sfxFader.Stop();
  sfxFader = StartRoutine(SfxOneShotFadeOut(fadeOut));
}

Routine SoundManager::SfxFadeIn(Handle<AudioSource> audio) {
  const float target = Clamp01(SFXVolume());
  audio->SetVolume(kFaintest);
  while (audio->Volume() < target) {
    // With the setting at 0.5 this takes about 49 frames, from 0.01 up in steps of 0.01.
    audio->SetVolume(audio->Volume() + kFadeInStep);
    co_await NextFrame();
  }
  audio->SetVolume(target);
}

Routine SoundManager::SfxFadeOut(bool fadeOut) {
  // Put back once the source has stopped, so that the next sound does not start at the faded
  // volume. From full volume the fade takes about 33 frames; without fadeOut the loop is skipped
  // and the sound ends at once.
  const float usualVolume = SFXVolume();
  while (fadeOut && Audio->Volume() > kFaintest) {
    Audio->SetVolume(Audio->Volume() - kFadeOutStep);
    co_await NextFrame();
  }
  Audio->Stop();
  Audio->SetVolume(usualVolume);
  Audio->clip = nullptr;
}

Routine SoundManager::SfxOneShotFadeOut(bool fadeOut) {
  const float usualVolume = SFXVolume();
  while (fadeOut && AudioOneShot->Volume() > kFaintest) {
    AudioOneShot->SetVolume(AudioOneShot->Volume() - kFadeOutStep);
    co_await NextFrame();
  }
  AudioOneShot->Stop();  // every one-shot still playing ends
  AudioOneShot->SetVolume(usualVolume);
}

void SoundManager::PlayMusic(const Ref<AudioClip>& clip, bool loop) {
  if (BGMPlayer->clip == clip && BGMPlayer->IsPlaying()) return;
  bgmFader.Stop();
  BGMPlayer->SetVolume(BGMVolume());
  BGMPlayer->clip = clip;
  BGMPlayer->loop = loop;
  BGMPlayer->Play();
}

void SoundManager::PlayMusic(const std::string& clipName, bool loop) {
  if (clipName.empty()) return;
  if (BGMPlayer->clip && BGMPlayer->clip->Name() == clipName && BGMPlayer->IsPlaying()) return;
  curMusicClipName = clipName;
  // The load under way compares names when it finishes. Having set curMusicClipName above is
  // therefore enough to make it play, even if other music was asked for in between.
  if (downloadingClips.Contains(clipName)) return;

  BGMPlayer->Stop();
  StartRoutine(LoadFromCacheOrDownload(clipName, BindWeak([this, clipName, loop](const Ref<AudioClip>& clip) {
                                         // A slow load must not replace music that was asked for
                                         // later.
                                         if (curMusicClipName == clipName) PlayMusic(clip, loop);
                                       })));
}

// The name and the callback are taken by value, because the routine goes on after its caller has
// returned.
Routine SoundManager::LoadFromCacheOrDownload(std::string clipName, ClipHandler callback) {
  if (const Ref<AudioClip> builtIn = AudioClip::Load("BuiltInMusic/" + clipName)) {
    callback(builtIn);
    co_return;
  }
  downloadingClips.Add(clipName);
  // The name becomes part of a file path, so one that would lead out of the folder is refused
  // before any path is built.
  if (!File::StaysInside(clipName)) {
    Log::Error("The music name {0} leaves its folder", clipName);
    co_return;
  }
  const std::string fileName = Format("Music/{0}.ogg", clipName);
  const std::string cachePath = File::JoinInside(AppFolders::Cache(), fileName);
  // Kept for the whole routine, so that the steps after the wait agree on where the bytes came
  // from.
  const bool isCached = File::Exists(cachePath);

  Ref<HttpCall> download;
  if (!isCached) {
    download = Http::Get(ClientUtil::RandomParamUrl(ClientUtil::EscapeUrl(ClientUtil::CdnUrl() + fileName)));
    co_await Until([&] { return download->IsDone(); });
    if (!download->Response().Ok()) {
      Log::Error(download->Response().error);
      co_return;
    }
  }
  Ref<AudioClip> clip;
  try {
    clip = New<AudioClip>(clipName, isCached ? File::Read(cachePath) : download->Response().body);
  } catch (const Error& error) {
    Log::Error(error.what());
    // A cached file that cannot be decoded is removed, so that a later run downloads it again.
    if (isCached) File::Remove(cachePath);
    co_return;
  }
  callback(clip);
  // Written only once the clip has been made from the bytes, so a damaged download does not reach
  // the cache.
  if (!isCached) FileSaver::WriteBytesToFileAsync(clip->Bytes(), cachePath);
  downloadingClips.Remove(clipName);
}

void SoundManager::BGMFadeIn(int fadeFrame) {
  bgmFader.Stop();
  bgmFader = StartRoutine(fadeIn(fadeFrame));
}

void SoundManager::BGMFadeOut(int fadeFrame, Callback onFinish) {
  std::exchange(bgmFader, {}).Stop();
  const RoutineHandle fader = StartRoutine(fadeOut(fadeFrame, std::move(onFinish)));
  if (fader.IsRunning()) bgmFader = fader;  // A fade of no frames has ended, and onFinish may have begun another.
}

Routine SoundManager::fadeIn(int fadeFrame) {
  const float target = BGMVolume();
  for (int frame = 0; frame < fadeFrame; ++frame) {
    // The step is a share of the full range, not of the setting. With 33 frames and a setting of
    // 0.5, a start from silence reaches the target after 17 frames and holds it for the rest. For
    // 0 frames the loop, and with it the division, is skipped.
    BGMPlayer->SetVolume(std::min(target, BGMPlayer->Volume() + 1.0f / fadeFrame));
    co_await NextFrame();
  }
  BGMPlayer->SetVolume(target);
}

Routine SoundManager::fadeOut(int fadeFrame, Callback onFinish) {
  for (int frame = 0; frame < fadeFrame; ++frame) {
    BGMPlayer->SetVolume(BGMPlayer->Volume() - 1.0f / fadeFrame);
    co_await NextFrame();
  }
  // Reached only when the fade runs to its end: new music or another fade stops the routine, and
  // onFinish is then not called.
  if (onFinish) onFinish();
}
