/*
 * Reads short films from text files and plays them as a series of textures on a target picture.
 * VideoClip::Load finds or parses a clip, and Parse lets through only frames in rising order that
 * end before the film does, which the player relies on. Prepare and Play merely set flags; OnFrame
 * does the work, loading all pictures in one call and moving the time on in later ones. Time and
 * frame are kept in step by SetTime and SetFrame, which put the picture on the target through Show
 * once the player is prepared.
 */
#include "platform/widgets/video_player.h"

#include "platform/render/texture.h"
#include "platform/scene/clock.h"
#include "platform/scene/engine.h"
#include "platform/scene/resources.h"
#include "platform/widgets/sprite.h"

namespace {

struct BuiltInVideos final : EngineSystem {
  Map<std::string, Ref<VideoClip>> byName;  // also remembers what does not exist
};

// The initializer runs for its side effect, registering the loader under "VideoClip"; the constant
// itself is not read.
[[maybe_unused]] const bool kSceneFieldsLoad = [] {
  Resources::SetLoader("VideoClip", [](const std::string& name) -> Ref<Object> { return VideoClip::Load(name); });
  return true;
}();

double ReadSeconds(const std::string& word, int line) {
  const std::optional<double> seconds = Text::TryParseDouble(word);
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
    throw FormatError(Format("line {0}: '{1}' is no time in seconds", line, word));
  }
  return *seconds;
}

}  // namespace

Ref<VideoClip> VideoClip::Load(std::string_view name) {
  Map<std::string, Ref<VideoClip>>& known = Engine::Current().Use<BuiltInVideos>().byName;
  if (const Ref<VideoClip>* found = known.Find(name)) return *found;
  Ref<VideoClip> clip;
  if (const std::optional<std::string> text = Resources::ReadFile(Format("videos/{0}.video", name))) {
    try {
      clip = Parse(name, *text);
    } catch (const FormatError& error) {
      Log::Error("videos/{0}.video: {1}", name, error.what());
    }
  } else {
    Log::Error("There is no film {0}", name);
  }
  // A failure is stored as an empty reference, so a missing or malformed film is read and logged
  // once, and later calls return none straight from the map.
  known.Set(std::string(name), clip);
  return clip;
}

Ref<VideoClip> VideoClip::Parse(std::string_view name, std::string_view text) {
  const auto clip = New<VideoClip>();
  clip->name_ = std::string(name);
  int number = 0;
  for (const std::string& raw : Text::Split(text, '\n')) {
    ++number;
    // Without a '#', find gives npos and substr keeps the whole line.
    const std::string line = Text::Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    const List<std::string> words = Text::Tokens(line, " \t");
    const std::string& kind = words[0];
    if (kind == "size" && words.Count() == 2) {
      const List<std::string> sides = Text::Split(words[1], 'x');
      const std::optional<double> width = sides.Count() == 2 ? Text::TryParseDouble(sides[0]) : std::nullopt;
      const std::optional<double> height = sides.Count() == 2 ? Text::TryParseDouble(sides[1]) : std::nullopt;
      // Written as !(x > 0) so that NaN is refused along with zero and negative sides.
      if (!width || !height || !(*width > 0) || !(*height > 0)) {
        throw FormatError(Format("line {0}: a size is written as 320x180", number));
      }
      clip->width_ = static_cast<float>(*width);
      clip->height_ = static_cast<float>(*height);
    } else if (kind == "length" && words.Count() == 2) {
      clip->length_ = ReadSeconds(words[1], number);
    } else if (kind == "frame" && words.Count() == 3) {
      const double time = ReadSeconds(words[1], number);
      // The first frame must be at exactly 0, so that every time in the film has a frame; equal
      // times are refused, as the earlier frame would never show.
      if (clip->frames_.empty() ? time != 0 : time <= clip->frames_.back().time) {
        throw FormatError(Format("line {0}: the frames start at 0 and go forward in time", number));
      }
      clip->frames_.push_back({time, words[2]});
    } else {
      throw FormatError(Format("line {0}: '{1}' is no size, length or frame", number, line));
    }
  }
  if (clip->frames_.empty() || !(clip->width_ > 0)) throw FormatError("a film needs its size and a frame");
  // This also catches a film without a length line, whose length is still 0. A parsed clip
  // therefore has a length above 0, which the fmod in OnFrame needs.
  if (clip->length_ <= clip->frames_.back().time) throw FormatError("the length ends before the last frame");
  return clip;
}

int VideoClip::FrameAt(double time) const {
  // Finds the first frame that starts after `time` and steps back one. With frames at 0, 0.8 and
  // 2, a time of 0.8 gives index 1 and 1.9 does too.
  const auto after = std::ranges::upper_bound(frames_, time, {}, &Frame::time);
  return std::max(0, static_cast<int>(after - frames_.begin()) - 1);
}

void VideoPlayer::Prepare() {
  // Pictures are kept only while the clip is the one they were loaded for; after a change of
  // `clip` they are loaded anew.
  if (prepared_ && preparedClip_ == clip) return;
  prepared_ = false;
  preparing_ = true;
}

void VideoPlayer::Play() {
  if (!prepared_) Prepare();
  playing_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
  frame_ = 0;
}

void VideoPlayer::SetTime(double seconds) {
  time_ = clip ? std::clamp(seconds, 0.0, clip->Length()) : 0;
  frame_ = clip ? clip->FrameAt(time_) : 0;
  if (prepared_) Show();
}

void VideoPlayer::SetFrame(int frame) {
  if (!clip || clip->Frames().empty()) return;
  frame_ = std::clamp(frame, 0, static_cast<int>(clip->Frames().size()) - 1);
  time_ = clip->Frames()[frame_].time;
  if (prepared_) Show();
}

void VideoPlayer::ReleaseTarget() {
  if (target) target->SetTexture({});
}

void VideoPlayer::OnDisable() { playing_ = false; }

void VideoPlayer::OnFrame() {
  if (preparing_) {
    // A film without its pictures never becomes ready; the one that asked decides how long to wait.
    if (!clip) return;
    pictures_.clear();
    for (const VideoClip::Frame& frame : clip->Frames()) {
      Ref<Texture> picture = Texture::Load(frame.sprite);
      if (!picture) Log::Error("The film {0} has no picture {1}", clip->Name(), frame.sprite);
      pictures_.push_back(std::move(picture));
    }
    preparing_ = false;
    prepared_ = true;
    preparedClip_ = clip;
    // Applies a position that was set before the pictures were there, and shows its frame. Playing
    // moves on from it in the next call.
    SetTime(time_);
    return;
  }
  if (!playing_ || !prepared_ || !clip) return;
  double time = time_ + FrameClock::UnscaledDelta();
  if (time >= clip->Length()) {
    if (isLooping) {
      // Keeps the overshoot, so that loops do not drift: in a film of 5.6 s, 5.7 becomes 0.1.
      time = std::fmod(time, clip->Length());
    } else {
      time = clip->Length();
      playing_ = false;
    }
  }
  SetTime(time);
}

void VideoPlayer::Show() {
  if (!target || pictures_.empty()) return;
  const int shown = std::clamp(frame_, 0, static_cast<int>(pictures_.size()) - 1);
  // Sets the texture only when it differs, as this runs on every frame of playing while a picture
  // may last for seconds.
  if (target->GetTexture() != pictures_[shown]) target->SetTexture(pictures_[shown]);
}
