#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/node.h"

class Grid;
class TooltipBtn;
struct BattleUser;

// The player's swap chances, as a row of balls over a row of sockets.
class SwapChanceView : public Component {
 public:
  Handle<Node> holeTemplate;
  Handle<Node> swapChanceTemplate;
  Handle<Node> createEff;
  Handle<Node> destroyEff;
  Handle<Grid> holeGrid;
  Handle<Grid> manaGrid;
  Handle<TooltipBtn> tooltipBtn;
  Ref<AudioClip> soundAdd;

  void Init(const Ref<BattleUser>& user);
  void SetMax(int count);  // sockets are only ever added
  void Set(int count);
  void AddOne();
  void UseSwapChance(int count);  // one at least
  void UpdateTooltipBtn();
  int ShownCount() const;
  Handle<Node> LastShownBall() const;  // the newest ball still shown, or none

 protected:
  void OnCreate() override { holeTemplate->SetActive(false); }

 private:
  void PlayEffect(const Handle<Node>& effect, const Handle<Node>& ball);

  List<Handle<Node>> swapChanceInstanceList;
  int max = 0;
};
