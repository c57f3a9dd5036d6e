/*
 * Plays a shower of diamonds for a cash reward: bodies drop over the pile, are drawn away by pull,
 * and the reward popup follows. Diamondsprinkle runs these phases in order as one coroutine, and
 * the sprinkling flag makes a second call wait for the first to finish. The diamonds stay in a
 * list between showers, hidden and then used again.
 */
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/table_support.h"
#include "core/math_util.h"
#include "platform/physics/physics.h"
#include "platform/widgets/input.h"
#include "ui/framework/motion/motion_effects.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kDropHeight = 4;
constexpr float kDropRadius = 0.3f;
constexpr float kSoundsPerDiamond = 0.14f;
constexpr int kDiamondsPerFrame = 10;
constexpr float kFastForward = 3;

int CashIn(const Value& reward) { return reward.Contains("Cash") ? Text::ParseInt(reward["Cash"].ToString()) : 0; }

}  // namespace

// The deduction grows with the square of the amount: with an exchangerate of 1000, an amount of
// 100 loses 1 and gives 99, while 500 loses 25 and gives 475.
int MainCardTable::DiaExchange(int amount) const {
  const float worth = static_cast<float>(amount);
  return amount - ToInt32(worth * 0.1f * (worth / exchangerate));
}

Routine MainCardTable::Diamondsprinkle(List<Value> rewards, PopupListener listener, Callback start, Callback end) {
  while (sprinkling) co_await NextFrame();
  if (start) start();
  sprinkling = true;
  const RoutineHandle fastForward = StartRoutine(CheckFastForward());

  const int count = DiaExchange(rewards.Sum(CashIn));
  const Vec3 center = deckRoot->WorldPosition() - GetNode()->Forward() * kDropHeight;
  // A count of 30 gives 4.2, hence five sounds, 0 to 4, each downSoundDelay after the one before.
  for (int sound = 0; sound <= count * kSoundsPerDiamond; ++sound) {
    After(downTime + sound * downSoundDelay, &MainCardTable::StartDiaDownSound).Named("StartDiaDownSound");
  }
  for (int index = 0; index < count; ++index) {
    const Vec3 position = center + TableSupport::RandomDirection() * kDropRadius;
    if (!diamonds.HasIndex(index)) diamonds.Add(CreateDiamond(position));
    diamonds[index]->SetWorldPosition(position);
    diamonds[index]->SetActive(true);
    // Spreads the work over frames: 25 diamonds pause after indexes 0, 10 and 20.
    if (index % kDiamondsPerFrame == 0) co_await NextFrame();
  }
  co_await Seconds(1);
  CancelCalls();
  co_await Seconds(0.5f);

  pull->Activate(true);
  StartDiaDrawSound();
  co_await Seconds(2.5f);
  StopDiamondSound();
  CancelCalls();
  // The watcher is stopped before the scale is reset, or a late press of back would speed the
  // clock up again.
  fastForward.Stop();
  FrameClock::SetScale(1);
  co_await ClientUtil::ShowRewardPopup(listener, rewards);

  for (Handle<Node> diamond : diamonds) diamond->SetActive(false);
  pull->objvelocityinitialize();
  pull->Activate(false);
  sprinkling = false;
  if (end) end();
}

Routine MainCardTable::CheckFastForward() {
  while (!Input::BackPressed()) co_await NextFrame();
  FrameClock::SetScale(kFastForward);
}

Handle<Node> MainCardTable::CreateDiamond(Vec3 position) {
  const Handle<Node> diamond = TableSupport::SpawnAt(diamondTemplate, diamondRoot, position);
  // Registered once, when the diamond is made, as later showers reuse the same body.
  pull->AddRigidBody(diamond->Get<RigidBody>());
  return diamond;
}

void MainCardTable::StartDiaDownSound() {
  if (!IsActiveInScene()) return;
  const List<Ref<AudioClip>>& others = overrideDiamondDownSound;
  SoundManager::Instance()->PlaySfx(others.Empty() ? diamondDownSound : others[Util::RandomInt() % others.Count()]);
}

void MainCardTable::StartDiaDrawSound() {
  if (IsActiveInScene()) SoundManager::Instance()->PlaySfx(diamondDrawSound);
}

void MainCardTable::StopDiamondSound() {
  const Handle<SoundManager> sound = SoundManager::Instance();
  // Another clip that has taken over the player is left to play on.
  if (sound && (sound->Audio->clip == diamondDrawSound || sound->Audio->clip == diamondDownSound)) sound->StopSfx();
}
