#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/engine.h"

// The loudspeaker. It is silent until it is opened, so tests and tools make no noise. Game code uses AudioSource.
class AudioOutput final : public EngineSystem {
 public:
  // One playing of a clip. A number is never used twice, so one that has ended is harmless; 0 is none.
  using Voice = int64_t;

  static AudioOutput& Get() { return Engine::Current().Use<AudioOutput>(); }

  AudioOutput();
  ~AudioOutput() override;

  // False, with a warning, when the machine has no usable device; everything else then works in silence.
  bool Open();

  // Decoded once and kept. When all channels are busy, the oldest effect that does not loop gives way.
  Voice PlayEffect(const Ref<AudioClip>& clip, float volume, bool loop);
  // Decoded while it plays. There is one stream, so this ends the previous one.
  Voice PlayStream(const Ref<AudioClip>& clip, float volume, bool loop, float fromSeconds);
  void SetVolume(Voice voice, float volume);
  void Stop(Voice voice);
  bool IsSounding(Voice voice) const;

 private:
  struct Mixer;
  std::unique_ptr<Mixer> mixer_;  // null while closed
  Voice lastVoice_ = 0;
};
