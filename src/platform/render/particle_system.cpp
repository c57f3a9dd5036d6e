/*
 * Simulates and draws small pictures in the plane of their node. `OnFrame` gathers time and hands
 * it to `Advance`, which ages, moves and removes particles before `RunEmitter` adds new ones, so a
 * new particle is not moved in the step that made it. `HoldAt` goes through the same steps at
 * once, from a seed. `Draw` leaves the particles as they are and takes size and colour from their
 * age as a share of their life.
 */
#include "platform/render/particle_system.h"

#include <numbers>
#include <random>

#include "platform/render/canvas.h"
#include "platform/scene/rest.h"

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180;

std::minstd_rand generator;

float Between(float least, float most) { return Lerp(least, most, std::generate_canonical<float, 24>(generator)); }
float Within(Vec2 range) { return Between(range.x, range.y); }

// Rises over the first tenth of a life and falls over the second half: 0.05 gives 0.5, 0.3 gives 1
// and 0.75 gives 0.5.
float UsualFade(float progress) { return std::min({1.0f, progress / 0.1f, (1 - progress) / 0.5f}); }

}  // namespace

void ParticleSystem::OnEnable() {
  if (playOnEnable) Begin();
}

void ParticleSystem::OnDisable() {
  particles_.clear();
  emitting_ = finish_due_ = false;
}

void ParticleSystem::Begin() {
  time_ = -delay;
  owed_ = pending_ = 0;
  emitting_ = burst_due_ = finish_due_ = true;
}

void ParticleSystem::Play() {
  for (Handle<ParticleSystem> system : GetAllInChildren<ParticleSystem>()) system->Begin();
}

void ParticleSystem::Stop() {
  for (Handle<ParticleSystem> system : GetAllInChildren<ParticleSystem>()) system->emitting_ = false;
}

void ParticleSystem::Clear() {
  for (Handle<ParticleSystem> system : GetAllInChildren<ParticleSystem>()) system->particles_.clear();
}

bool ParticleSystem::IsAlive() const {
  const auto busy = [](const ParticleSystem& system) { return system.emitting_ || !system.particles_.empty(); };
  return busy(*this) ||
         GetAllInChildren<ParticleSystem>().Any([&](const Handle<ParticleSystem>& system) { return busy(*system); });
}

void ParticleSystem::Emit(int count) {
  for (count = std::min(count, maxParticles - Count()); count > 0; --count) {
    const float heading = (direction + Between(-spread, spread) / 2) * kRadiansPerDegree;
    const Vec2 way{std::cos(heading), std::sin(heading)};
    const Vec2 spot{Between(-area.x, area.x) / 2, Between(-area.y, area.y) / 2};
    // `Draw` divides by the life, so it is kept at 0.001 or more.
    particles_.push_back({GetNode()->WorldPosition(), spot + way * radius, way * Within(speed), 0,
                          std::max(Within(life), 0.001f), Within(size), Within(angle), Within(spin)});
  }
}

void ParticleSystem::RunEmitter(float seconds) {
  const float before = time_;
  time_ += seconds;
  if (time_ < 0) return;
  if (std::exchange(burst_due_, false)) Emit(burst);

  // Counts only time after the delay and, without `loop`, before the round's end. The fraction
  // stays owed: a rate of 20 over 0.08 seconds gives 1.6, so one particle now and 0.6 carried on.
  // What `Emit` cuts off at `maxParticles` is not owed again.
  owed_ += rate * std::max(0.0f, (loop ? time_ : std::min(time_, duration)) - std::max(before, 0.0f));
  const int due = SaturateToInt32(owed_);
  owed_ -= static_cast<float>(due);
  Emit(due);

  if (time_ < duration) return;
  emitting_ = burst_due_ = loop;
  // Time past the end counts towards the next round: 1.05 with a duration of 1 becomes 0.05. That
  // round's burst comes with the next call.
  time_ = duration > 0 ? std::fmod(time_, duration) : 0;
}

void ParticleSystem::HoldAt(float seconds, uint32_t seed) {
  constexpr float kStep = 1.0f / 30;
  // All systems share the generator, so it is swapped for a seeded one and put back afterwards,
  // which leaves the random sequence of the others undisturbed.
  const std::minstd_rand others = std::exchange(generator, std::minstd_rand(seed));
  particles_.clear();
  Begin();
  for (float done = 0; done < seconds; done += kStep) Advance(std::min(kStep, seconds - done));
  generator = others;
  held_ = true;
}

void ParticleSystem::Advance(float seconds) {
  const float kept_speed = std::exp(-drag * seconds);
  for (Particle& particle : particles_) {
    particle.age += seconds;
    particle.velocity = (particle.velocity + gravity * seconds) * kept_speed;
    particle.position += particle.velocity * seconds;
    particle.angle += particle.spin * seconds;
  }
  std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.life; });
  if (emitting_) RunEmitter(seconds);
}

void ParticleSystem::OnFrame() {
  if (held_ || (ambient && ScreenRest::AtRest())) return;
  pending_ += ignoreTimeScale ? FrameClock::UnscaledDelta() : FrameClock::Delta();
  if (pending_ < stepSeconds) return;
  Advance(std::exchange(pending_, 0.0f));
  if (!finish_due_ || IsAlive()) return;
  // Cleared before the handlers run, so that an `onFinished` which calls `Play` starts a run with
  // an end of its own.
  finish_due_ = false;
  if (destroyWhenDone) Destroy(GetNode());
  if (hideWhenDone) SetActive(false);
  onFinished();
}

void ParticleSystem::Draw(Canvas& canvas) {
  if (particles_.empty() || !sprite) return;
  // One scale serves all particles, by the greatest width in `size`: 2 pixels a unit, a width of
  // 16 and a picture 64 wide give 0.5.
  const Texture::Placement placement = sprite->Place(canvas.pixelsPerUnit * std::max(size.x, size.y) / sprite->Width());
  if (!placement.surface) return;
  DrawList& list = canvas.list;
  if (additive) list.look.additive = 255;

  // The tint already holds `color`, so the way to `endColor` starts from what the tint is without it.
  Color inherited = canvas.tint;
  if (endColor) inherited = Color{1, 1, 1, color.a > 0 ? canvas.tint.a / color.a : 0};
  // Read before the loop, which overwrites `list.transform` for each particle.
  const Vec3 here = list.transform.Column(3);
  const Vec3 x_axis = list.transform.Column(0);
  const Vec3 y_axis = list.transform.Column(1);
  for (const Particle& particle : particles_) {
    const float progress = particle.age / particle.life;
    Color tint = endColor ? Lerp(color, *endColor, progress) * inherited : inherited;
    tint.a *= alphaOverLife.IsEmpty() ? UsualFade(progress) : alphaOverLife.Evaluate(progress);
    const float width = particle.size * (sizeOverLife.IsEmpty() ? 1 : sizeOverLife.Evaluate(progress));
    const float height = width * sprite->Height() / sprite->Width();
    float turn = particle.angle * kRadiansPerDegree;
    if (alignToMotion) turn += std::atan2(particle.velocity.y, particle.velocity.x);

    // With `worldSpace` only the origin stays behind; the axes are the node's present ones, so
    // turning or scaling the node still shifts particles in flight.
    const Vec3 center =
        (worldSpace ? particle.origin : here) + x_axis * particle.position.x + y_axis * particle.position.y;
    const Vec3 right = x_axis * std::cos(turn) + y_axis * std::sin(turn);
    const Vec3 up = y_axis * std::cos(turn) - x_axis * std::sin(turn);
    list.transform = {{right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, 0, 0, 1, 0, center.x, center.y, center.z, 1}};
    const Rgba8 ink = Rgba8::From(tint);
    list.Add({{-width / 2, -height / 2, width, height}, placement.uv, ink, ink}, {Brush::kImage, placement.surface});
  }
}
