#pragma once

#include "ui/framework/scene_popup_controller.h"

struct CardInfo;
struct IllustrationInfo;
struct MasterCard;

// What every card menu offers the skin pop-up: its illustration, which the pop-up hides, replaces and restores.
class CardMenuBase : public ScenePopupController {
 public:
  Handle<Node> illustrationFullRoot;  // [optional]
  Handle<Node> illustrationRoot;      // [optional]

  virtual void OnReleaseFullIllustration() {}
  virtual void ShowIllustration(const Ref<CardInfo>& ci) {}
  virtual void ShowIllustration(int cardID, const Ref<IllustrationInfo>& illustrationInfo, const Ref<MasterCard>& mc) {}
};
