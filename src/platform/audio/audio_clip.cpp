/*
 * Loads Ogg Vorbis sounds by path and works out their length when they are created. Load asks the
 * engine's map first; otherwise it reads the file and builds a clip, whose constructor walks the
 * stream through MeasureSeconds. Damage found there is thrown as FormatError, which Load logs and
 * turns into a null clip.
 */
#include "platform/audio/audio_clip.h"

#include "platform/scene/engine.h"
#include "platform/scene/resources.h"

namespace {

// Offsets in an Ogg page, and in the first packet of a Vorbis stream.
constexpr size_t kFlagsAt = 5;
constexpr size_t kGranuleAt = 6;
constexpr size_t kChecksumAt = 22;
constexpr size_t kSegmentCountAt = 26;
constexpr size_t kPageHeaderSize = 27;
constexpr uint8_t kLastPageFlag = 4;
constexpr size_t kSampleRateAt = 12;

// The checksum table of Ogg, worked from the highest bit down without reflection. Entry 1 is the
// polynomial 0x04C11DB7 itself.
constexpr std::array<uint32_t, 256> kChecksumTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t rest = byte << 24;
    for (int bit = 0; bit < 8; ++bit) rest = (rest << 1) ^ (rest >> 31 ? 0x04C11DB7 : 0);
    table[byte] = rest;
  }
  return table;
}();

// Goes from the last byte to the first: the bytes 34 12 give 0x1234.
uint64_t LittleEndian(std::string_view bytes, size_t at, size_t size) {
  if (at + size > bytes.size()) throw FormatError("The Ogg stream is cut short");
  uint64_t value = 0;
  while (size--) value = value << 8 | static_cast<uint8_t>(bytes[at + size]);
  return value;
}

uint32_t Checksum(std::string_view page) {
  uint32_t sum = 0;
  for (size_t at = 0; at < page.size(); ++at) {
    // The checksum's own four bytes count as zero, as they did when it was computed.
    const uint8_t byte = at >= kChecksumAt && at < kSegmentCountAt ? 0 : page[at];
    sum = sum << 8 ^ kChecksumTable[sum >> 24 ^ byte];
  }
  return sum;
}

// Walks the pages instead of decoding them: that needs no audio device and finds any damage.
float MeasureSeconds(std::string_view stream) {
  uint64_t sampleRate = 0;
  while (true) {
    if (!stream.starts_with("OggS")) throw FormatError("The sound is no whole Ogg stream");
    const size_t bodyAt = kPageHeaderSize + LittleEndian(stream, kSegmentCountAt, 1);
    size_t size = bodyAt;
    // The body is as long as its segment sizes together: segments of 255 and 10 give 27 + 2 + 265
    // = 294 bytes.
    for (size_t at = kPageHeaderSize; at < bodyAt; ++at) size += LittleEndian(stream, at, 1);
    const std::string_view page = stream.substr(0, size);
    // substr stops at the end of the stream, so a page cut short shows as smaller than its size.
    if (page.size() < size || Checksum(page) != LittleEndian(page, kChecksumAt, 4)) {
      throw FormatError("The Ogg stream is damaged");
    }
    if (!sampleRate) {
      if (page.substr(bodyAt).starts_with("\1vorbis")) sampleRate = LittleEndian(page, bodyAt + kSampleRateAt, 4);
      // Also refuses a rate of 0, which divides below.
      if (!sampleRate) throw FormatError("The Ogg stream holds no Vorbis sound");
    }
    // The last page's granule position is the total sample count: 441000 at 44100 per second is 10
    // seconds.
    if (page[kFlagsAt] & kLastPageFlag) return static_cast<float>(LittleEndian(page, kGranuleAt, 8)) / sampleRate;
    // A stream that ends without a last page leaves nothing here, and the "OggS" test then throws.
    stream.remove_prefix(size);
  }
}

struct BuiltInClips final : EngineSystem {
  Map<std::string, Ref<AudioClip>> byPath;  // also remembers what does not exist
};

// The flag exists so that the loader is registered during static initialization.
[[maybe_unused]] const bool kSceneFieldsLoad = [] {
  Resources::SetLoader("AudioClip", [](const std::string& path) -> Ref<Object> { return AudioClip::Load(path); });
  return true;
}();

}  // namespace

// The length is measured from the member because the parameter has been moved away, so ogg_ must
// be declared before length_.
AudioClip::AudioClip(std::string name, std::string ogg)
    : name_(std::move(name)), ogg_(std::move(ogg)), length_(MeasureSeconds(ogg_)) {}

Ref<AudioClip> AudioClip::Load(std::string_view path) {
  Map<std::string, Ref<AudioClip>>& clips = Engine::Current().Use<BuiltInClips>().byPath;
  if (const Ref<AudioClip>* known = clips.Find(path)) return *known;
  Ref<AudioClip> clip;
  if (std::optional<std::string> ogg = Resources::ReadFile(Format("audio/{0}.ogg", path))) {
    try {
      // The name is the part after the last slash; without one, npos + 1 wraps to 0 and keeps the
      // whole path.
      clip = New<AudioClip>(std::string(path.substr(path.rfind('/') + 1)), std::move(*ogg));
    } catch (const FormatError& error) {
      Log::Error("{0}: {1}", path, error.what());
    }
  }
  clips.Set(path, clip);
  return clip;
}
