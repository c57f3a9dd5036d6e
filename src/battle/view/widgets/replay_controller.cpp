/*
 * Plays a recorded list of actions back on the battle screen, at a chosen speed or one step at a
 * time. While playing, the frame update queues PlayNext whenever the screen is idle, and PlayNext
 * sends the action through the screen's card controls; Next and Prev drive the engine directly and
 * then redraw the board. Both paths share currentActionIndex, which is also the number of actions
 * already applied.
 */
#include "battle/view/widgets/replay_controller.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_control_center.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "core/services/game_settings.h"
#include "platform/device/preferences.h"
#include "platform/scene/clock.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

namespace {

constexpr const char* kSpeedKey = "REPLAY_SPEED";
constexpr const char* kPlayNext = "PlayNext";
constexpr float kPanelSeconds = 0.1f;
constexpr float kSpeedSteps = 6.666668f;  // the speed steps per unit above 1

}  // namespace

void ReplayController::Init(const List<Ref<UserAction>>& recorded, const Ref<BattleSnapShot>& start,
                            const Ref<GameMaster>& engine, const Handle<GameView>& view) {
  actions = recorded;
  origin = Util::DeepCopy(start);
  gm = engine;
  gv = view;
  title->SetText(ClientUtil::GetLocalStr("REPLAY_TITLE_NICKNAME", false, start->User->Nickname));
  Begin();
}

void ReplayController::Begin() {
  if (begun_) return;
  begun_ = true;
  if (gv && gv->quitBtn && gv->quitBtn->Parent()) gv->quitBtn->Parent()->SetActive(false);
  // Read before SetReplaySpeed overwrites the setting, since Close puts this value back.
  oriGameSpeed = GameSettings::GameSpeed;
  SetReplaySpeed(Preferences::GetFloat(kSpeedKey, 1));
  Play();
}

std::string ReplayController::SpeedLabel(float speed) {
  // Speed 1 gives 0 steps and x1, 1.15 gives 1 and x2, 1.3 gives 2 and x3. Rounding absorbs a
  // float error that a plain cast could turn into one step less.
  const float steps = (speed - 1) * kSpeedSteps;
  return "x" + std::to_string(static_cast<int>(RoundHalfEven(static_cast<double>(steps))) + 1);
}

void ReplayController::SetReplaySpeed(float speed) {
  replaySpeed = speed;
  GameSettings::GameSpeed = speed;
  FrameClock::SetScale(speed);
  speedLabel->SetText(SpeedLabel(speed));
  Preferences::SetFloat(kSpeedKey, speed);
}

void ReplayController::SpeedUp() {
  float next = replaySpeed + kSpeedStep;
  // The steps run 1, 1.15, 1.3; the next would be about 1.45, past the limit, so the speed wraps
  // to 1.
  if (next > kFastestSpeed) next = 1;
  SetReplaySpeed(next);
}

void ReplayController::Redraw() {
  gv->StopAllRoutines();
  // The routine that would have cleared this flag may just have been stopped; left set, it would
  // keep OnFrame from queuing another action.
  gv->waitingForProcess = false;
  gv->ForceUpdateBattleScene();
}

void ReplayController::Play() {
  playing = true;
  pauseBtn->SetActive(true);
  playBtn->SetActive(false);
  playStatus->SetText(ClientUtil::GetLocalStr("UI_REPLAY_PLAYING"));
  Redraw();
  // Comes after Redraw, which stops the screen's routines and would end this loop too.
  gv->StartRoutine(gv->SinglePlayLoop(), "SinglePlayLoop");
}

void ReplayController::Pause() {
  playing = false;
  playBtn->SetActive(true);
  pauseBtn->SetActive(false);
  playStatus->SetText(ClientUtil::GetLocalStr("UI_REPLAY_PAUSED"));
  CancelCalls(kPlayNext);
}

void ReplayController::Stop() {
  Pause();
  Redraw();
}

void ReplayController::OnFrame() {
  // The named call is looked up first, so the frames during the wait don't queue more.
  if (playing && gv && !gv->waitingForProcess && !HasCall(kPlayNext)) {
    After(kActionSeconds, &ReplayController::PlayNext).Named(kPlayNext);
  }
  const float progress = Progress();
  ProgressBar->SetValue(progress);
  const std::string percent = Format("{0:0%}", progress);
  Cursor->SetText(percent);
  Cursor2->SetText(percent);
}

float ReplayController::Progress() const {
  const int count = actions.Count();
  // One action, or none, would divide by zero; before the first one the division is negative.
  if (count <= 1) return count == 1 && currentActionIndex >= 1 ? 1.0f : 0.0f;
  // With 5 actions and 3 applied this is 2 / 4, or 50%; with none applied it is -1 / 4, which the
  // clamp lifts to 0.
  const float progress = static_cast<float>(currentActionIndex - 1) / static_cast<float>(count - 1);
  return std::clamp(progress, 0.0f, 1.0f);
}

void ReplayController::PlayNext() {
  if (currentActionIndex > actions.Count() - 1) return;
  const Ref<UserAction> action = actions[currentActionIndex];
  gv->ccc->UserAction(action);
  ++currentActionIndex;
}

void ReplayController::Next() {
  if (currentActionIndex > actions.Count() - 1) return;
  if (playing) Pause();
  gm->Action(actions[currentActionIndex]);
  ++currentActionIndex;
  Redraw();
}

void ReplayController::Prev() {
  if (currentActionIndex <= 1) return;
  if (playing) Pause();
  --currentActionIndex;
  // No snapshots between: the steps back replay the start.
  gm->battleStatus = Util::DeepCopy(origin);
  // From index 4 the index drops to 3 and actions 0 to 2 run again on a fresh copy, so origin
  // stays unchanged for the next step back.
  for (int i = 0; i < currentActionIndex; ++i) gm->Action(actions[i]);
  Redraw();
}

void ReplayController::OnQuit() { gv->Quit(); }

void ReplayController::OpenClose(bool open) {
  bOpen = open;
  Tween::Move(panel, open ? Vec3{0, 0, 0} : Vec3{0, kHiddenY, 0}, kPanelSeconds);
  upImg->SetActive(!open);
  downImg->SetActive(open);
}

void ReplayController::Close() {
  ScenePopupController::Close();
  GameSettings::GameSpeed = oriGameSpeed;
}

void ReplayControllerHandleTip::OnDrag(Vec2 delta) {
  const Handle<Node> panel = ctrl->panel;
  Tween::CancelMoves(panel);
  Vec3 position = panel->LocalPosition();
  position.y = std::clamp(position.y + delta.y, hiddenY, 0.0f);
  panel->SetLocalPosition(position);
}

// Settles to the nearer end: with -67 as the hidden height, a panel released at -30 opens and one
// at -40 closes.
void ReplayControllerHandleTip::OnDragEnd() { ctrl->OpenClose(ctrl->panel->LocalPosition().y > hiddenY * 0.5f); }
