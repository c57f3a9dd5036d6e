#pragma once

#include "platform/scene/node.h"

// A view that composes texts in code, and so has to write them again when the language changes.
class LocalizedComponent : public Component {
 public:
  virtual void OnLocalize() = 0;

 protected:
  LocalizedComponent() = default;

 private:
  void OnLateFrame() override;

  std::optional<int> revision_;
};
