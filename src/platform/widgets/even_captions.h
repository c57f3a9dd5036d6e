#pragma once

#include <string>

#include "platform/scene/node.h"

class Label;

// Gives the captions below its node one text size. Each caption of a row of tabs shrinks to fit its own tab; left so,
// a long word reads smaller than its neighbours. All of them take the size of the one that had to shrink most, and
// grow back when a text or a width changes. Only captions with a line limit count.
class EvenCaptions : public Component {
 private:
  struct Caption {
    Handle<Label> label;
    float designed = 0;  // its own size, before it was evened
  };

  void OnLateFrame() override;
  std::string Signature() const;

  List<Caption> captions_;
  std::string signature_;
};
