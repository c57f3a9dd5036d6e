#include "ui/framework/counters/value_controller.h"

#include "platform/widgets/controls.h"

void ValueController::Init(int start, int maximum, int minimum) {
  max = maximum;
  min = minimum;
  // The value follows through the field's own change notice.
  valueInput->SetText(ToText(start));
  onChange();
}

void ValueController::InputValueChanged(const std::string& text) {
  const std::optional<int> typed = Text::TryParseInt(text);
  if (!typed && !text.empty()) return valueInput->SetText(ToText(curValue), false);
  // The field keeps what was typed, so that "2" can become "25" under a minimum of 10.
  const int wanted = typed ? std::min(std::max(min, *typed), max) : min;
  if (std::exchange(curValue, wanted) != wanted || !typed) onChange();
}

void ValueController::StepTo(int wanted) {
  if (std::exchange(curValue, wanted) == wanted) return;
  valueInput->SetText(ToText(curValue), false);
  onChange();
}
