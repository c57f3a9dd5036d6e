#pragma once

#include "platform/scene/component.h"

class Picture;
class Texture;

// A short film of the game's own: still pictures of the built-in art, each shown from its time on, read from
// "videos/<name>.video". A line is one of
//
//   size 320x180              the film's width and height in design units
//   length 5.6                its seconds; the last picture stays until then
//   frame 0.8 Video/rows_fire  from 0.8 s on, this picture
//
// and "# " starts a comment. The frames come in the order of their times, the first at 0.
class VideoClip final : public Object {
 public:
  struct Frame {
    double time = 0;
    std::string sprite;
  };

  // The built-in film of that name, or none (logged) when there is no such file or it cannot be read.
  static Ref<VideoClip> Load(std::string_view name);
  // Throws FormatError, with the line.
  static Ref<VideoClip> Parse(std::string_view name, std::string_view text);

  const std::string& Name() const { return name_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  double Length() const { return length_; }
  const std::vector<Frame>& Frames() const { return frames_; }
  // The frame shown at that time, which lies within the film.
  int FrameAt(double time) const;

 private:
  std::string name_;
  float width_ = 0;
  float height_ = 0;
  double length_ = 0;
  std::vector<Frame> frames_;
};

// Plays a VideoClip on a picture, in real time: the game's speed and its pauses do not touch it. As a film must be
// made ready before it plays, Prepare loads every picture, and the player is prepared from the next frame on. A film
// that does not loop stops on its last picture.
class VideoPlayer : public Component {
 public:
  Ref<VideoClip> clip;     // [optional]
  Handle<Picture> target;  // [optional] where it shows
  bool isLooping = false;

  void Prepare();
  bool IsPrepared() const { return prepared_; }
  void Play();
  void Pause() { playing_ = false; }
  void Stop();  // and back to the start
  bool IsPlaying() const { return playing_; }
  double Time() const { return time_; }
  void SetTime(double seconds);
  int Frame() const { return frame_; }
  void SetFrame(int frame);
  // The target shows nothing until the next picture is put on it.
  void ReleaseTarget();

 protected:
  void OnDisable() override;

 private:
  void OnFrame() override;
  void Show();

  bool preparing_ = false;
  bool prepared_ = false;
  bool playing_ = false;
  double time_ = 0;
  int frame_ = 0;
  Ref<VideoClip> preparedClip_;
  std::vector<Ref<Texture>> pictures_;
};
