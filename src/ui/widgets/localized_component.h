#pragma once

#include "platform/scene/node.h"

// Tells whether the display language changed since it was last asked; the first question only takes note. For a
// screen that composes texts in code and is no LocalizedComponent.
class LanguageWatch {
 public:
  bool Changed();

 private:
  std::optional<int> revision_;
};

// A view that composes texts in code, and so has to write them again when the language changes.
class LocalizedComponent : public Component {
 public:
  virtual void OnLocalize() = 0;

 protected:
  LocalizedComponent() = default;

 private:
  void OnLateFrame() override;

  LanguageWatch language_;
};
