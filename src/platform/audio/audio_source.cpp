/*
 * Keeps its own record of what plays, a Playback with a clip, a start time and a voice, and passes
 * the sound itself to AudioOutput. Questions about playing and position are answered from the
 * record and the clock, even when the voice is 0. The voices serve only to stop sounds and change
 * their volume.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_output.h"
#include "platform/scene/attribute.h"

// A clip of 2 seconds started at 10 is on at 11.9 and off at 12; a loop is on until its record is
// replaced or cleared.
bool AudioSource::Playback::IsOn() const {
  return clip && (loops || FrameClock::RealNow() - startedAt < clip->Length());
}

void AudioSource::Play() { Start(clip, loop, 0); }

void AudioSource::Start(const Ref<AudioClip>& sound, bool loops, float fromSeconds) {
  AudioOutput& output = AudioOutput::Get();
  // Must come before own_ is overwritten, or the old voice number would be lost and its sound play
  // on.
  output.Stop(own_.voice);
  // The start is dated back: at time 100, starting from second 30 gives 70, so Position answers
  // 30.
  own_ = {sound, 0, FrameClock::RealNow() - fromSeconds, loops};
  if (!own_.clip) return;
  own_.voice = streamed ? output.PlayStream(own_.clip, volume_, loops, fromSeconds)
                        : output.PlayEffect(own_.clip, volume_, loops);
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& effect) {
  if (!effect) return;
  // Ended one-shots are dropped here, so the list does not grow with each effect.
  oneShots_.RemoveAll([](const Playback& shot) { return !shot.IsOn(); });
  oneShots_.Add({effect, AudioOutput::Get().PlayEffect(effect, volume_, false), FrameClock::RealNow()});
}

void AudioSource::Stop() {
  AudioOutput& output = AudioOutput::Get();
  output.Stop(std::exchange(own_, {}).voice);
  for (const Playback& shot : oneShots_) output.Stop(shot.voice);
  oneShots_.Clear();
}

bool AudioSource::IsPlaying() const { return !PlayingClips().Empty(); }

List<Ref<AudioClip>> AudioSource::PlayingClips() const {
  List<Ref<AudioClip>> clips;
  if (own_.IsOn()) clips.Add(own_.clip);
  for (const Playback& shot : oneShots_) {
    if (shot.IsOn()) clips.Add(shot.clip);
  }
  return clips;
}

void AudioSource::SetVolume(float volume) {
  volume_ = Clamp01(volume);
  AudioOutput& output = AudioOutput::Get();
  output.SetVolume(own_.voice, volume_);
  for (const Playback& shot : oneShots_) output.SetVolume(shot.voice, volume_);
}

float AudioSource::Position() const {
  // A length of 0 would make fmod return NaN. For a loop the remainder counts: 5 seconds into a
  // 2-second clip is 1.
  if (!own_.IsOn() || own_.clip->Length() == 0) return 0;
  return static_cast<float>(std::fmod(FrameClock::RealNow() - own_.startedAt, own_.clip->Length()));
}

void AudioSource::SetPosition(float seconds) {
  if (!streamed) throw ArgumentError("Only a streamed audio source can jump to a position");
  // Restarts under a new voice, looping as the current playing does, whatever `loop` says now. A
  // position outside the clip starts it from 0. Start overwrites own_, hence the copied Ref.
  if (own_.IsOn()) Start(Ref(own_.clip), own_.loops, seconds > 0 && seconds < own_.clip->Length() ? seconds : 0);
}

bool AudioSource::SetAttribute(const SceneAttribute& attribute) {
  if (!attribute.Is("volume")) return false;
  SetVolume(attribute.AsFloat());
  return true;
}

void AudioSource::CopyFrom(const Component& original, const CopyMap& map) {
  volume_ = static_cast<const AudioSource&>(original).volume_;
}
