/*
 * Keeps a whole number within bounds and in step with a text field, whether it is typed or
 * stepped.
 */
#pragma once

#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class TextInput;

// A whole number that is typed or stepped. Scenes use the template <Stepper>.
class ValueController : public Component {
 public:
  Handle<TextInput> valueInput;
  Signal<> onChange;

  int value() const { return curValue; }
  void Init(int start, int maximum, int minimum);
  void InputValueChanged(const std::string& text);
  // At the bound StepTo sees no change, so onChange stays silent.
  void Plus() { StepTo(curValue < max ? curValue + 1 : max); }
  void Minus() { StepTo(curValue > min ? curValue - 1 : min); }
  void Max() { StepTo(max); }
  void Min() { StepTo(min); }

 protected:
  void OnDestroy() override { onChange.Clear(); }

 private:
  void StepTo(int wanted);

  int curValue = 0;
  int max = 0;
  int min = 0;
};
