#pragma once

#include <functional>

#include "base/base.h"

struct CardInfo;

// The full-screen reveal of one card that the player has just received: the scene "GetSingleCardPopup". Its screen
// lives with the gacha; reward rows and pop-ups open it by name.
class ICardGetView {
 public:
  static constexpr const char* kScene = "GetSingleCardPopup";

  // `onClose` runs once, when the player closes the reveal.
  virtual void Show(const Ref<CardInfo>& card, std::function<void()> onClose, int overlapCnt) = 0;

 protected:
  ~ICardGetView() = default;
};
