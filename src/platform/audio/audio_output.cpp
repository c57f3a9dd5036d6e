/*
 * Mixes short effects and one music stream through SDL_mixer. A voice number ties a caller to a
 * sound: PlayEffect stores it with the channel it picks, PlayStream in streamVoice, and later
 * calls look it up there. Until Open succeeds there is no Mixer, so the play calls return 0 and
 * the rest do nothing.
 */
#include "platform/audio/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unordered_map>

namespace {

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 1024;
constexpr int kChannelCount = 24;

// Rounds up, so a faint volume stays audible: 0.001 of SDL's 128 steps is 0.128 and becomes 1,
// while 0 stays 0.
int MixerVolume(float volume) { return CeilToInt(Clamp01(volume) * MIX_MAX_VOLUME); }

// SDL reads the clip's bytes in place, so the clip must outlive whatever reads from the result.
SDL_RWops* OpenBytes(const AudioClip& clip) {
  return SDL_RWFromConstMem(clip.Bytes().data(), static_cast<int>(clip.Bytes().size()));
}

}  // namespace

struct AudioOutput::Mixer {
  struct Channel {
    // Stays after the sound has ended, so a match here does not yet mean that it plays.
    Voice voice = 0;
    bool loops = false;
  };
  struct Decoded {
    // Keeps the clip alive: its address is the key in effects, and a new clip at a reused address
    // would get the wrong samples.
    Ref<AudioClip> clip;
    Mix_Chunk* samples = nullptr;  // null when it cannot be decoded
  };

  std::array<Channel, kChannelCount> channels;
  std::unordered_map<const AudioClip*, Decoded> effects;
  Ref<AudioClip> streamClip;  // the stream reads its bytes while it plays
  Mix_Music* stream = nullptr;
  Voice streamVoice = 0;

  // The channels stop before their samples are freed, and the device closes last.
  ~Mixer() {
    CloseStream();
    Mix_HaltChannel(-1);
    for (const auto& [clip, decoded] : effects) Mix_FreeChunk(decoded.samples);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void CloseStream() {
    // The decoder goes before the clip whose bytes it reads.
    if (stream) Mix_FreeMusic(std::exchange(stream, nullptr));
    streamClip = nullptr;
    streamVoice = 0;
  }

  // A failed clip keeps its null entry, so it is logged once and not tried again.
  Mix_Chunk* Decode(const Ref<AudioClip>& clip) {
    const auto [entry, isNew] = effects.try_emplace(clip.Get(), Decoded{clip});
    if (isNew && !(entry->second.samples = Mix_LoadWAV_RW(OpenBytes(*clip), SDL_TRUE))) {
      Log::Error("Cannot decode the sound {0}: {1}", clip->Name(), Mix_GetError());
    }
    return entry->second.samples;
  }

  int ChannelOf(Voice voice) const {
    const auto found = std::ranges::find(channels, voice, &Channel::voice);
    // Unused channels hold voice 0, so without this test 0 would match one of them.
    return voice && found != channels.end() ? static_cast<int>(found - channels.begin()) : -1;
  }

  int FreeChannel() const {
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (!Mix_Playing(channel)) return channel;
    }
    // False sorts before true, then the lower number is the older. Of (true, 3), (false, 9) and
    // (false, 7) the last gives way; a loop does so only when all channels loop.
    const auto age = [](const Channel& channel) { return std::pair(channel.loops, channel.voice); };
    return static_cast<int>(std::ranges::min_element(channels, {}, age) - channels.begin());
  }
};

AudioOutput::AudioOutput() = default;
AudioOutput::~AudioOutput() = default;

bool AudioOutput::Open() {
  if (mixer_) return true;
  const bool hasDriver = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!hasDriver || Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kBufferSamples) != 0) {
    Log::Warning("Playing without sound: {0}", SDL_GetError());
    if (hasDriver) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannelCount);
  // Made only once the device is open, because its destructor closes the device.
  mixer_ = std::make_unique<Mixer>();
  return true;
}

AudioOutput::Voice AudioOutput::PlayEffect(const Ref<AudioClip>& clip, float volume, bool loop) {
  Mix_Chunk* samples = mixer_ ? mixer_->Decode(clip) : nullptr;
  if (!samples) return 0;
  const int channel = mixer_->FreeChannel();
  // Overwrites the number of a sound that gives way, so its owner can no longer stop or change the
  // new one.
  mixer_->channels[channel] = {++lastVoice_, loop};
  Mix_Volume(channel, MixerVolume(volume));
  Mix_PlayChannel(channel, samples, loop ? -1 : 0);
  return lastVoice_;
}

AudioOutput::Voice AudioOutput::PlayStream(const Ref<AudioClip>& clip, float volume, bool loop, float fromSeconds) {
  if (!mixer_) return 0;
  mixer_->CloseStream();
  mixer_->streamClip = clip;
  mixer_->stream = Mix_LoadMUSType_RW(OpenBytes(*clip), MUS_OGG, SDL_TRUE);
  Mix_VolumeMusic(MixerVolume(volume));
  // Music counts plays, so 1 is once; a channel counts repeats, so there 0 is once.
  if (!mixer_->stream || Mix_FadeInMusicPos(mixer_->stream, loop ? -1 : 1, 0, fromSeconds) != 0) {
    Log::Error("Cannot play the music {0}: {1}", clip->Name(), Mix_GetError());
    return 0;
  }
  return mixer_->streamVoice = ++lastVoice_;
}

void AudioOutput::SetVolume(Voice voice, float volume) {
  // Also keeps ChannelOf from giving -1 below, which SDL_mixer takes to mean all channels. Stop
  // relies on the same check.
  if (!IsSounding(voice)) return;
  if (voice == mixer_->streamVoice) {
    Mix_VolumeMusic(MixerVolume(volume));
  } else {
    Mix_Volume(mixer_->ChannelOf(voice), MixerVolume(volume));
  }
}

void AudioOutput::Stop(Voice voice) {
  if (!IsSounding(voice)) return;
  if (voice == mixer_->streamVoice) {
    mixer_->CloseStream();
  } else {
    Mix_HaltChannel(mixer_->ChannelOf(voice));
  }
}

bool AudioOutput::IsSounding(Voice voice) const {
  if (!mixer_ || !voice) return false;
  if (voice == mixer_->streamVoice) return Mix_PlayingMusic();
  const int channel = mixer_->ChannelOf(voice);
  return channel >= 0 && Mix_Playing(channel);
}
