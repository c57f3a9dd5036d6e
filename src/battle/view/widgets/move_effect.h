#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

class BattleBoard;

// Flies an effect from where it was made to its target along a line or a curve with a random bend, then makes an
// end effect and goes. A caller may change `target` and call MoveStart again to fly on from where it is.
class MoveEffect : public Component {
 public:
  enum class MoveType { Linear, QuadraticBezierCurve, CubicBezierCurve };

  std::string endEffectName;
  float endEffScale = 1;
  std::string addEffectName;  // made once on the way
  float addEffectStartDelay = 0.2f;
  float effectMoveDuration = 0.2f;
  float moveSpeed = 0;
  bool fixedSpeed = false;    // with a speed above 0, the progress grows by it every second
  Curve effectMoveTimeCurve;  // time ratio to progress, unless empty
  MoveType effectMoveType = MoveType::Linear;
  float destroyDelay = 0;
  bool customDestroy = false;  // it never goes by itself
  Signal<> onEnd;
  Callback onFinish;           // [no-reflect]
  Handle<Node> target;         // [optional]
  Handle<Node> particlePivot;  // [optional]
  Handle<BattleBoard> gv;      // [no-reflect]
  List<Vec3> points;           // [optional] start, bends, end
  float passedTime = 0;

  void SetGameView(const Handle<BattleBoard>& view) { gv = view; }
  void MoveStart();
  float GetTime() const;
  void Linear(float t);
  void QuadraticBezierCurve(float t);
  void CubicBezierCurve(float t);

 protected:
  // One that was given nowhere to go (a bounce that found no monster) stays put until it is put away.
  void OnFirstFrame() override {
    if (target) MoveStart();
  }
  void OnDestroy() override { onEnd.Clear(); }

 private:
  Routine Fly();
  void Spawn(const std::string& path, float scale);

  void (MoveEffect::*movement)(float) = &MoveEffect::Linear;
};
