#pragma once

#include "base/base.h"

// A sound or a piece of music, held as its Ogg Vorbis file. A scene sets a Ref<AudioClip> field by resource path.
class AudioClip final : public Object {
 public:
  // A built-in clip such as "Sound/tap", or none. The same path gives the same clip.
  static Ref<AudioClip> Load(std::string_view path);

  // Throws FormatError unless the bytes are a whole, undamaged Ogg Vorbis stream.
  AudioClip(std::string name, std::string ogg);

  const std::string& Name() const { return name_; }  // for a built-in clip, the last part of its path
  const std::string& Bytes() const { return ogg_; }
  float Length() const { return length_; }  // seconds

 private:
  std::string name_;
  std::string ogg_;
  float length_;
};
