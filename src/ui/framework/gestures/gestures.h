#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class ClipPlayer;

// Watches the pointer for swipes over empty space, and for patterns drawn anywhere over the screen's nine cells,
// numbered 1 2 3 along the bottom up to 7 8 9 along the top. In a scene each gesture is a component beside it:
//   <CheckGesture><With class="Gesture" id="gestures" type="Left" fucn="NextPage"/></CheckGesture>
class Gesture : public Component {
 public:
  enum class Type { Left, Right, Up, Down, Pattern };

  Type type = Type::Left;
  std::string pattern;  // the last cells of the drawing
  Signal<> fucn;

 protected:
  void OnDestroy() override { fucn.Clear(); }
};

class CheckGesture : public Component {
 public:
  static constexpr float ACTION_LENGTH = 120;  // pixels

  List<Handle<Gesture>> gestures;  // [optional] those on its node unless set
  bool justPattern = false;

  void SetJustPattern(bool only) { justPattern = only; }

 protected:
  void OnCreate() override;

 private:
  void OnFrame() override;
  void Finish();

  bool pressed_ = false;
  bool on_empty_space_ = false;
  Vec2 press_position_;
  std::string cells_;
  int last_cell_ = -1;
};

// The tutorial's finger, which slides from its start to a target. Its clip drives `progress` and `animating`.
class FingerGuide : public Component {
 public:
  Handle<Node> root;
  Handle<Node> finger;
  Handle<Node> target;  // [optional]
  Vec3 targetPosAdd;
  float progress = 0;
  bool animating = false;
  Handle<ClipPlayer> anim;

  void StartDragGuide(const Handle<Node>& newTarget, Vec3 offset, const std::string& clipName);

 private:
  void OnFrame() override;
};
