/*
 * Changes properties of nodes over time. Each factory queues a TweenState whose Starter waits
 * until the delay is over; then Begin stops rivals under way and calls the Starter, which reads
 * the current value and returns the Applier. From then on Animate passes the eased share of the
 * way to that Applier until the passes are used up. A Tween is a handle on the queued state, so
 * its chained setters still take effect after the tween has been added.
 */
#include "platform/scene/tween.h"

#include "platform/scene/life_cycle.h"
#include "platform/scene/spring.h"
#include "platform/scene/tweener.h"

namespace {

// The properties that a tween drives; two tweens that share one are rivals.
enum Property : uint8_t {
  // Position is the union of the axes (1 + 2 + 4 = 7), so MoveX and MoveY can run side by side
  // while Move is a rival of both.
  kNone = 0,
  kX = 1,
  kY = 2,
  kZ = 4,
  kPosition = 7,
  kScale = 8,
  kRotation = 16,
  kAlpha = 32,
  kColor = 64
};

// Shows the state at an eased share of the way.
using Applier = std::function<void(float)>;
// Reads the starting state.
using Starter = std::function<Applier()>;

}  // namespace

// The target decides how long the tween lives: once it is gone, IsRunning is false and the tween
// is dropped. The node is what rivals and cancellation are matched by, even if the target is a
// component.
struct TweenState : Object {
  Handle<SceneObject> target;
  Handle<Node> node;
  uint8_t properties = kNone;
  Starter start;
  Applier apply;  // set once it has started

  float seconds = 0;
  double time = 0;  // negative during the delay
  int passes = 1;   // one way each, or Tween::kForever
  bool ping_pong = false;
  bool unscaled = false;
  bool running = true;
  Ease ease = Ease::Linear;
  Curve curve;
  std::function<void()> on_start, on_complete;

  bool IsRunning() const { return running && target; }
  void Show(double progress) const {
    const auto t = static_cast<float>(progress);
    // A curve, if there is one, takes the place of the ease, in whatever order the two were set.
    apply(curve.IsEmpty() ? ApplyEase(ease, t) : curve.Evaluate(t));
  }
};

// Advances all tweens, oldest first.
class TweenSystem : public EngineSystem {
 public:
  static TweenSystem& Get() { return Engine::Current().Use<TweenSystem>(); }

  Tween Add(const NodeLike& target, uint8_t properties, float seconds, Starter start) {
    const Ref<TweenState> tween = New<TweenState>();
    tween->node = target->GetNode();
    tween->target = target;
    tween->properties = properties;
    tween->seconds = seconds;
    tween->start = std::move(start);
    tweens_.push_back(tween);
    return Tween(tween);
  }

  // With kNone, all of the node's.
  void Cancel(const Handle<Node>& node, uint8_t properties) {
    for (const Ref<TweenState>& tween : tweens_) {
      // Only marks the tween. The list may be in the middle of Animate, which removes the marked
      // ones at its end.
      if (tween->node == node && (properties == kNone || (tween->properties & properties))) tween->running = false;
    }
  }

  bool IsAnyRunning(const Handle<Node>& node) const {
    return std::ranges::any_of(tweens_,
                               [&](const Ref<TweenState>& each) { return each->node == node && each->IsRunning(); });
  }

  void Animate() override {
    // Callbacks may add tweens, which can move the list's storage, hence the index. The new ones
    // lie beyond the count and get their first step in the next pass.
    for (size_t i = 0, count = tweens_.size(); i < count; ++i) {
      TweenState& tween = *tweens_[i];
      if (tween.IsRunning() && !RunGuarded([&] { Advance(tween); })) tween.running = false;
    }
    std::erase_if(tweens_, [](const Ref<TweenState>& tween) { return !tween->IsRunning(); });
  }

 private:
  void Begin(TweenState& tween) {
    for (const Ref<TweenState>& rival : tweens_) {
      // A rival still in its delay has no Applier yet and is spared; it will stop this tween in
      // turn when it begins. The same test keeps the tween from stopping itself.
      if ((rival->properties & tween.properties) && rival->apply && rival->node == tween.node) rival->running = false;
    }
    // Runs before the starting value is read, so a position set in on_start is where the move
    // begins. It may also cancel the tween or destroy the target, hence the check that follows.
    if (tween.on_start) tween.on_start();
    if (tween.IsRunning()) tween.apply = tween.start();
  }

  void Advance(TweenState& tween) {
    tween.time += tween.unscaled ? FrameClock::UnscaledDelta() : FrameClock::Delta();
    if (tween.time < -FrameClock::kTolerance) return;
    if (!tween.apply) Begin(tween);
    if (!tween.IsRunning()) return;

    // A tween without length cannot be endless: it would divide by zero below. It ends on its
    // first step after the delay instead.
    const bool endless = tween.passes == Tween::kForever && tween.seconds > 0;
    if (!endless && !(tween.time + FrameClock::kTolerance < double{tween.seconds} * std::max(tween.passes, 1))) {
      // Shows the exact end, since the last step seldom falls on it. A round trip ends where it
      // began.
      tween.Show(tween.ping_pong ? 0 : 1);
      if (!tween.IsRunning()) return;
      // Cleared first, so on_complete already finds the tween ended.
      tween.running = false;
      if (tween.on_complete) tween.on_complete();
      return;
    }
    // With 2 seconds a pass, time 3.5 gives 1.75 passes and a progress of 0.75. For ping-pong the
    // second pass runs backward, so it shows 0.25. The tolerance lets a time just below zero
    // through, which max lifts to 0.
    const double passes_done = std::max(tween.time, 0.0) / tween.seconds;
    const double progress = passes_done - std::floor(passes_done);
    tween.Show(tween.ping_pong && std::fmod(passes_done, 2) >= 1 ? 1 - progress : progress);
  }

  std::vector<Ref<TweenState>> tweens_;
};

namespace {

// A match ends the search of its branch, so a component nested below another match is not listed.
template <class T>
void CollectOutermost(const Node& node, List<Handle<Component>>& found) {
  if (const Handle<T> own = node.Get<T>()) return found.Add(own.template As<Component>());
  for (const Ref<Node>& child : node.ChildView()) CollectOutermost<T>(*child, found);
}

template <class T>
List<Handle<Component>> TargetsOf(const NodeLike& target) {
  if (target.Is<T>()) return {target.As<Component>()};
  List<Handle<Component>> found;
  CollectOutermost<T>(*target->GetNode(), found);
  return found;
}

// A tween of one property of a node.
template <class V>
Tween OfNode(const NodeLike& target, Property property, V to, float seconds, V (*get)(const Node&),
             void (*set)(Node&, V)) {
  return TweenSystem::Get().Add(target, property, seconds, [=, node = target->GetNode()]() -> Applier {
    // At share 1 the target value itself is set, free of the rounding of Lerp.
    return [=, from = get(*node)](float share) { set(*node, share == 1 ? to : Lerp(from, to, share)); };
  });
}

// A tween of one property of everything that T::Of finds, each from its own value.
template <class T, class V>
Tween OfLooks(const NodeLike& target, uint8_t properties, V to, float seconds, V (T::*get)() const, void (T::*set)(V)) {
  return TweenSystem::Get().Add(target, properties, seconds, [=]() -> Applier {
    // The list is fixed when the tween begins: components added later are left alone, and those
    // destroyed on the way are skipped.
    std::vector<std::pair<Handle<T>, V>> starts;
    for (const Handle<Component>& component : T::Of(target)) {
      const Handle<T> each = component.As<T>();
      starts.emplace_back(each, (*each.*get)());
    }
    return [=](float share) {
      for (const auto& [each, from] : starts) {
        if (each) (*each.*set)(share == 1 ? to : Lerp(from, to, share));
      }
    };
  });
}

Tween Turn(const NodeLike& target, float seconds, std::function<Vec3(Vec3 from)> destination) {
  return TweenSystem::Get().Add(target, kRotation, seconds, [=, node = target->GetNode()]() -> Applier {
    const Vec3 from = node->LocalEuler();
    return [=, to = destination(from)](float share) { node->SetLocalEuler(Lerp(from, to, share)); };
  });
}

// A Catmull-Rom spline through the points as a fine polyline, measured by length.
class SmoothPath {
 public:
  // Needs at least one point. Equal steps of t are not equal lengths: between two lone points at 0
  // and 10, t = 0.25 lies at about 2.03. The running distances let At undo this.
  explicit SmoothPath(const List<Vec3>& points) : samples_{points.First()}, distances_{0} {
    // The end points stand in for the neighbours they lack.
    auto point = [&](int index) { return points[std::clamp(index, 0, points.Count() - 1)]; };
    for (int i = 0; i + 1 < points.Count(); ++i) {
      const Vec3 a = point(i - 1), b = point(i), c = point(i + 1), d = point(i + 2);
      for (int step = 1; step <= kSteps; ++step) {
        const float t = static_cast<float>(step) / kSteps;
        const Vec3 sample = b + ((c - a) + ((a * 2 - b * 5 + c * 4 - d) + ((b - c) * 3 + d - a) * t) * t) * (t / 2);
        distances_.push_back(distances_.back() + Distance(samples_.back(), sample));
        samples_.push_back(step == kSteps ? c : sample);
      }
    }
  }

  // Shares outside 0 to 1 stay at the ends of the path. With distances 0, 4 and 10, a share of 0.5
  // means 5, which is a sixth of the way from the second sample to the third.
  Vec3 At(float share) const {
    const float distance = std::max(share, 0.0f) * distances_.back();
    // The first distance strictly greater, so the stretch has a length and the division holds even
    // where points coincide.
    const size_t next = std::ranges::upper_bound(distances_, distance) - distances_.begin();
    if (next == samples_.size()) return samples_.back();
    return Lerp(samples_[next - 1], samples_[next],
                (distance - distances_[next - 1]) / (distances_[next] - distances_[next - 1]));
  }

 private:
  static constexpr int kSteps = 16;

  std::vector<Vec3> samples_;
  std::vector<float> distances_;
};

}  // namespace

List<Handle<Component>> Fadable::Of(const NodeLike& target) { return TargetsOf<Fadable>(target); }
List<Handle<Component>> Tintable::Of(const NodeLike& target) { return TargetsOf<Tintable>(target); }

Tween Tween::Move(const NodeLike& target, Vec3 local_position, float seconds) {
  return OfNode<Vec3>(
      target, kPosition, local_position, seconds, [](const Node& node) { return node.LocalPosition(); },
      [](Node& node, Vec3 position) { node.SetLocalPosition(position); });
}

Tween Tween::MoveX(const NodeLike& target, float local_x, float seconds) {
  return OfNode<float>(
      target, kX, local_x, seconds, [](const Node& node) { return node.LocalPosition().x; },
      [](Node& node, float x) { node.SetLocalX(x); });
}

Tween Tween::MoveY(const NodeLike& target, float local_y, float seconds) {
  return OfNode<float>(
      target, kY, local_y, seconds, [](const Node& node) { return node.LocalPosition().y; },
      [](Node& node, float y) { node.SetLocalY(y); });
}

Tween Tween::MoveWorld(const NodeLike& target, Vec3 world_position, float seconds) {
  return OfNode<Vec3>(
      target, kPosition, world_position, seconds, [](const Node& node) { return node.WorldPosition(); },
      [](Node& node, Vec3 position) { node.SetWorldPosition(position); });
}

Tween Tween::Path(const NodeLike& target, const List<Vec3>& points, float seconds) {
  // The path is measured here, once. The node's own position is not part of it, so the node jumps
  // to the first point when the tween begins.
  return TweenSystem::Get().Add(target, kPosition, seconds,
                                [path = SmoothPath(points), node = target->GetNode()]() -> Applier {
                                  return [=](float share) { node->SetLocalPosition(path.At(share)); };
                                });
}

Tween Tween::Scale(const NodeLike& target, Vec3 scale, float seconds) {
  return OfNode<Vec3>(
      target, kScale, scale, seconds, [](const Node& node) { return node.LocalScale(); },
      [](Node& node, Vec3 value) { node.SetLocalScale(value); });
}

Tween Tween::Scale(const NodeLike& target, float scale, float seconds) {
  return Scale(target, Vec3::All(scale), seconds);
}

Tween Tween::Rotate(const NodeLike& target, Vec3 local_degrees, float seconds) {
  return Turn(target, seconds, [to = local_degrees](Vec3 from) {
    // The remainder lies within -180 to 180, which gives the shorter way round: from 350 to 10 it
    // is 20, so the turn ends at 370. RotateBy keeps whole turns.
    auto nearest = [](float start, float end) { return start + std::remainder(end - start, 360.0f); };
    return Vec3{nearest(from.x, to.x), nearest(from.y, to.y), nearest(from.z, to.z)};
  });
}

Tween Tween::RotateBy(const NodeLike& target, Vec3 degrees, float seconds) {
  return Turn(target, seconds, [degrees](Vec3 from) { return from + degrees; });
}

Tween Tween::Alpha(const NodeLike& target, float alpha, float seconds) {
  return OfLooks(target, kAlpha, alpha, seconds, &Fadable::GetAlpha, &Fadable::SetAlpha);
}

Tween Tween::Tint(const NodeLike& target, Color color, float seconds) {
  return OfLooks(target, kColor, color, seconds, &Tintable::GetColor, &Tintable::SetColor);
}

Tween Tween::Number(const NodeLike& owner, float from, float to, float seconds, std::function<void(float)> apply) {
  // Without properties it has no rivals and CancelMoves passes it by; CancelAll on the owner's
  // node, or the end of the owner, stops it.
  return TweenSystem::Get().Add(owner, kNone, seconds, [=]() -> Applier {
    return [=](float share) { apply(share == 1 ? to : Lerp(from, to, share)); };
  });
}

void Tween::CancelAll(const NodeLike& target) {
  if (target) TweenSystem::Get().Cancel(target->GetNode(), kNone);
}

// Stops everything that could still pull at the position, not just tweens. Delayed moves are
// included, and the spring's arrival callback is dropped.
void Tween::CancelMoves(const NodeLike& target) {
  if (!target) return;
  TweenSystem::Get().Cancel(target->GetNode(), kPosition);
  for (const Handle<PositionTweener>& tweener : target->GetAll<PositionTweener>()) tweener->SetEnabled(false);
  Spring::Cancel(target);
}

bool Tween::IsAnyRunning(const NodeLike& target) {
  return target && TweenSystem::Get().IsAnyRunning(target->GetNode());
}

// Like the other setters, it changes the shared state and does nothing on an empty Tween.
Tween Tween::Eased(Ease ease) const {
  if (state_) state_->ease = ease;
  return *this;
}

Tween Tween::Eased(Curve curve) const {
  if (state_) state_->curve = std::move(curve);
  return *this;
}

Tween Tween::Delay(float seconds) const {
  // Overwrites the clock, so a second delay replaces the first. On a tween under way it pauses and
  // then repeats the way from the same starting value.
  if (state_) state_->time = seconds > 0 ? -seconds : 0;
  return *this;
}

Tween Tween::Loop(int times) const {
  if (state_) state_->passes = times < 0 ? kForever : times;
  return *this;
}

Tween Tween::PingPong(int round_trips) const {
  if (state_) state_->ping_pong = true;
  // Each round trip is two passes, so 3 gives 6. A negative count stays negative and means
  // forever.
  return Loop(round_trips * 2);
}

Tween Tween::Unscaled() const {
  if (state_) state_->unscaled = true;
  return *this;
}

Tween Tween::OnStart(std::function<void()> callback) const {
  if (state_) state_->on_start = std::move(callback);
  return *this;
}

// Called only at the regular end, not after a cancellation, a rival's start or a failure.
Tween Tween::OnComplete(std::function<void()> callback) const {
  if (state_) state_->on_complete = std::move(callback);
  return *this;
}

bool Tween::IsRunning() const { return state_ && state_->IsRunning(); }

// Leaves the property at the value last shown.
void Tween::Cancel() const {
  if (state_) state_->running = false;
}

RoutineWait Tween::operator co_await() const {
  // Waits for any end, so a cancelled tween also lets the routine go on, and an empty one does not
  // hold it up.
  return Until([tween = *this] { return !tween.IsRunning(); });
}
