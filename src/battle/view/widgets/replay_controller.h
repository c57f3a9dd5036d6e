#pragma once

#include "platform/widgets/input.h"
#include "ui/framework/scene_popup_controller.h"

class GameView;
class Label;
class ProgressBar;
struct BattleSnapShot;
struct GameMaster;
struct UserAction;

// The controls of a recorded battle played back on the battle screen: play, pause, stop, a step either way, three
// speeds and the progress. The opener has set up the engine and the screen on a copy of the battle's start; since the
// engine is deterministic, the recorded actions give the same battle again.
class ReplayController : public ScenePopupController {
 public:
  static constexpr float kActionSeconds = 0.75f;  // between two actions, on the battle's clock
  static constexpr float kSpeedStep = 0.14999998f;
  static constexpr float kFastestSpeed = 1.31f;
  static constexpr float kHiddenY = -67;  // the panel's height when it is closed

  Handle<Label> Cursor;
  Handle<Label> Cursor2;
  Handle<Label> playStatus;
  Handle<Label> title;
  Handle<Label> speedLabel;
  Handle<Node> playBtn;
  Handle<Node> pauseBtn;
  Handle<ProgressBar> ProgressBar;
  int currentActionIndex = 0;  // of the next action to apply
  List<Ref<UserAction>> actions;
  Ref<BattleSnapShot> origin;  // for the steps back
  Ref<GameMaster> gm;
  Handle<GameView> gv;  // [optional] given by Init
  float oriGameSpeed = 1;
  bool playing = false;
  float replaySpeed = 1;
  bool bOpen = true;
  Handle<Node> upImg;
  Handle<Node> downImg;
  Handle<Node> panel;  // what slides: all but the screen's root

  void Init(const List<Ref<UserAction>>& recorded, const Ref<BattleSnapShot>& start, const Ref<GameMaster>& engine,
            const Handle<GameView>& view);
  void SetReplaySpeed(float speed);
  void Play();
  void Pause();
  void Stop();
  void SpeedUp();
  void Next();
  void Prev();
  void OnQuit();
  void Toggle() { OpenClose(!bOpen); }
  void PlayNext();
  void OpenClose(bool open);
  float Progress() const;  // 0..1

  void Close() override;
  bool CanClose() override { return false; }  // the back key leaves through the battle screen

  static std::string SpeedLabel(float speed);

 private:
  void OnFrame() override;
  void Begin();
  void Redraw();  // the board from the engine's state, the screen's message loop stopped
  bool begun_ = false;
};

// The handle that drags the controls' panel down out of the way and back.
class ReplayControllerHandleTip : public Component, public PointerListener {
 public:
  Handle<ReplayController> ctrl;
  float hiddenY = ReplayController::kHiddenY;

  bool TakesDrag(Vec2) override { return true; }
  void OnDrag(Vec2 delta) override;
  void OnDragEnd() override;
};
