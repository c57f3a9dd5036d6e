#pragma once

#include "platform/scene/node.h"
#include "platform/widgets/input.h"

class Typewriter;

// The cover of a tutorial: a press held on it types the text out fast, and letting go brings back the speed the text
// had at first. It takes every press, so a press that came down on the game before the cover did ends without a click:
// let go under the cover, it would open a screen over the buttons that the lesson points at.
class TutorialBlocker : public Component, public PointerListener {
 public:
  static constexpr float kPressedSpeed = 100;  // characters a second

  Handle<Typewriter> typer;
  float oriSpeed = 0;

  void OnPress(bool down) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
};
