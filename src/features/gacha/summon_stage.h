#pragma once

#include <optional>

#include "platform/scene/routine.h"

// The home's card table as the summon screens see it: the build-up that it plays before the cards are shown, and its
// calm afterwards. The hub installs the table's at start-up; without one a reveal goes straight to its cards.
class SummonStage {
 public:
  virtual ~SummonStage() = default;

  static SummonStage* Current();            // none before the hub has installed one
  static void Install(SummonStage* stage);  // not owned; null removes it

  virtual void EffectOff() = 0;
  virtual Routine SummonStart(int cardCount, int highestTier) = 0;
  virtual void OnEnd() = 0;  // the summon is over and the table may idle again
  // The top of what the table shows along its foot (the strip of masteries) on the screen, in pixels from the bottom;
  // none while it shows nothing there.
  virtual std::optional<float> FootTop() const = 0;
};
