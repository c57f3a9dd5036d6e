#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class Sprite;

// "PvPMatchedPopup": an opponent is proposed. It counts the time allowed down on the real clock; accepting says so to
// the lobby every second until the match starts or is called off, and letting the time run out is a refusal.
class PvPMatchedPopup : public ScenePopupController {
 public:
  static constexpr float kStopped = std::numeric_limits<float>::max();

  Handle<Sprite> timer;
  Handle<Label> remainTimeText;
  Handle<Label> waitOpponent;
  Handle<Button> acceptBtn;
  Handle<Button> cancelBtn;
  Handle<Node> pvpIcon;
  Handle<Node> pvpArenaIcon;
  Handle<Node> pvpBtn;  // [no-reflect] the hub's searching button, when it was shown
  float remainTime = kStopped;
  float max = 0;
  std::string modType;

  void Init(int waitTime, const Handle<Node>& searchingBtn, const std::string& mode);
  void Accept();
  void Cancel();
  void Close() override;
  bool CanClose() override { return false; }

 private:
  void OnFrame() override;
  Routine AcceptRoutine();
};

// "PvPMatchingPopup": the search goes on; it closes once the search has ended by any road.
class PvPMatchingPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Node> pvpIcon;
  Handle<Node> pvpArenaIcon;
  Handle<Node> pvpBtn;  // [no-reflect]
  std::string modType;

  void Init(const Handle<Node>& searchingBtn, const std::string& mode);
  void Cancel();
  void Close() override;

 private:
  void OnFrame() override;
};
