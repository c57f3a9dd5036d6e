#pragma once

#include "platform/scene/node.h"

class ClipPlayer;
class SimpleCharAnimator;

// Four soldiers of a scene drill to its clip. The clip plays from its start whenever the component is shown, and its
// events march the soldiers ("병사1" to "병사4"), halt them and let them cheer:
//   <Node component="TrainingSoldierAnimation ClipPlayer" autoPlay="Drill">
//     <SimpleCharAnimator name="병사1" charName="hero_cole" idleAnimName="walk"/> ...
//     <Clip name="Drill"> <Event time="0" call="MoveAll"/> <Event time="1.6" call="IdleAll"/> ... </Clip>
class TrainingSoldierAnimation : public Component {
 public:
  Handle<ClipPlayer> anim;                                // [optional] its own, found as it is created
  Map<std::string, Handle<SimpleCharAnimator>> actorMap;  // [no-reflect] by the name of the soldier's node

  void MoveSoldier1() { Move(1); }
  void MoveSoldier2() { Move(2); }
  void MoveSoldier3() { Move(3); }
  void MoveSoldier4() { Move(4); }
  void IdleSoldier1() { Idle(1); }
  void IdleSoldier2() { Idle(2); }
  void IdleSoldier3() { Idle(3); }
  void IdleSoldier4() { Idle(4); }
  void WinSoldier1() { Win(1); }
  void WinSoldier2() { Win(2); }
  void WinSoldier3() { Win(3); }
  void WinSoldier4() { Win(4); }
  void MoveAll();
  void IdleAll();
  void WinAll();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  static constexpr int kSoldiers = 4;
  void Move(int soldier);
  void Idle(int soldier);
  void Win(int soldier);
};
