#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/component.h"

// Plays clips at one volume: its own clip, and any number of one-shots over it. What plays and how far it has come
// follow the frame loop's real time, so they are the same with and without a device. Disabling it stops it.
class AudioSource : public Component {
 public:
  // Play reads these.
  Ref<AudioClip> clip;  // [optional]
  bool loop = false;
  bool streamed = false;  // for music; one source streams at a time

  void Play();  // from the start
  void PlayOneShot(const Ref<AudioClip>& effect);
  void Stop();  // the one-shots too

  bool IsPlaying() const;  // its own clip or a one-shot
  List<Ref<AudioClip>> PlayingClips() const;

  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1

  // Seconds into its own clip; 0 when that is not playing.
  float Position() const;
  // Only a streamed source can jump. One that is not playing stays silent.
  void SetPosition(float seconds);

  bool SetAttribute(const SceneAttribute& attribute) override;
  void CopyFrom(const Component& original, const CopyMap& map) override;

 protected:
  void OnDisable() override { Stop(); }

 private:
  struct Playback {
    Ref<AudioClip> clip;
    int64_t voice = 0;
    double startedAt = 0;
    bool loops = false;

    bool IsOn() const;
  };

  void Start(const Ref<AudioClip>& sound, bool loops, float fromSeconds);

  Playback own_;
  List<Playback> oneShots_;
  float volume_ = 1;
};
