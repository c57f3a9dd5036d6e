#pragma once

#include "platform/scene/tweener.h"

class BasicSprite;
class Table;

// Tweens how much of a sprite is filled.
class FilledTweener : public Tweener {
 public:
  Handle<BasicSprite> sprite;
  float from = 0;
  float to = 1;
  bool updateTable = false;  // lays out the table around it after each step

  float value() const;
  void SetValue(float amount);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }
  void SetCurrentValueToStart() { SetValue(from); }
  void SetCurrentValueToEnd() { SetValue(to); }

 protected:
  void Apply(float factor) override;

 private:
  Handle<Table> table_;
};
