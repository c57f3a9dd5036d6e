#pragma once

#include "platform/render/drawable.h"
#include "platform/scene/signal.h"

// Emits small pictures that fly, turn and fade. Lengths are in the node's units. A Vec2 range is "least most", or one
// number. Its randomness is its own, and has no bearing on any rule.
class ParticleSystem : public Renderer {
 public:
  Ref<Texture> sprite;
  bool additive = true;
  bool playOnEnable = true;
  bool loop = false;
  bool worldSpace = false;  // particles stay behind when the node moves
  bool ignoreTimeScale = false;
  bool ambient = false;          // an idle effect, whose particles hold still while the screen is at rest (ScreenRest)
  bool destroyWhenDone = false;  // takes its node along
  bool hideWhenDone = false;     // deactivates its node, which hands a pooled effect back
  float delay = 0;
  float duration = 1;  // of one round of emitting
  int burst = 0;       // at the start of each round
  float rate = 0;      // a second
  int maxParticles = 500;
  // Above 0, the particles move on only every this many seconds, by all the time since: slow, faint ones then change
  // the picture less often than every frame.
  float stepSeconds = 0;

  Vec2 area;         // they start anywhere in this rectangle...
  float radius = 0;  // ...and this far out along their way
  float direction = 90;
  float spread = 360;  // degrees around `direction`
  Vec2 life{0.5f, 1};
  Vec2 speed{0, 0};
  Vec2 size{16, 16};  // the width; the height keeps the picture's proportion
  Vec2 angle{0, 0};
  Vec2 spin{0, 0};  // degrees a second
  bool alignToMotion = false;
  Vec2 gravity;
  float drag = 0;

  // Over a particle's life, 0..1.
  std::optional<Color> endColor;
  Curve sizeOverLife;   // 1 when empty
  Curve alphaOverLife;  // fades in quickly and out slowly when empty

  Signal<> onFinished;  // it and the systems below it have ended

  // These reach the systems below its node too.
  void Play();  // from the start; particles in flight go on
  void Stop();  // no new ones
  void Clear();
  bool IsAlive() const;

  bool IsEmitting() const { return emitting_; }
  void Emit(int count);
  // Stands still at that moment of its effect, which is the same for the same seed.
  void HoldAt(float seconds, uint32_t seed);
  void Resume() { held_ = false; }
  int Count() const { return static_cast<int>(particles_.size()); }

  void Draw(Canvas& canvas) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { onFinished.Clear(); }

 private:
  struct Particle {
    Vec3 origin;  // in the world, where the node stood
    Vec2 position, velocity;
    float age, life, size, angle, spin;
  };

  void OnFrame() override;
  void Begin();
  void Advance(float seconds);
  void RunEmitter(float seconds);

  std::vector<Particle> particles_;
  float time_ = 0;
  float owed_ = 0;     // the fraction of a particle that `rate` has built up
  float pending_ = 0;  // time not yet stepped, below `stepSeconds`
  bool emitting_ = false;
  bool held_ = false;
  bool burst_due_ = false;
  bool finish_due_ = false;
};
