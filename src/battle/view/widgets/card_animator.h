#pragma once

#include "battle/view/widgets/battle_board.h"
#include "platform/audio/audio_clip.h"

class CardViewer;

// Flies a card at a monster and shows the blow. Fill in the outcome, then play one of the clips "Attack1" to "Attack4":
// they drive `progress`, call the methods below, and end with EndAttack.
class CardAnimator : public Component {
 public:
  Vec3 origin;  // both in the world
  Vec3 hitTargetPos;
  Handle<MonsterViewer> targetMonster;  // [optional]
  int damageAtb = 0;
  int64_t leech = 0;
  int64_t damage = 0;
  int64_t attack = 0;  // the number starts here and rolls to `damage`
  bool crit = false;
  bool splash = false;
  std::string splashEff;
  float progress = 0;  // from `origin` to `hitTargetPos`; it may overshoot
  bool animating = false;
  bool isDodge = false;
  Handle<BattleBoard> gv;  // [no-reflect]
  List<Ref<AudioClip>> soundCardSwish;

  void PlaySound();
  void BeforeOnHit();
  void OnHit(float intencity = 0);
  void CameraShake() {}  // the clips still call it; OnHit shakes the camera with the blow's own strength
  void EndAttack();
  void TimeScaleRollback();
  Ref<AudioClip> GetSwishSound() const;

 protected:
  void OnFirstFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnFixedStep() override;
  void ShowNumbers(int relation);
  void SlowDown();
  void VanishIfSpent();
  void AddEffectOnMonster(const std::string& path, float scale = 1);

  Handle<CardViewer> cv;
  bool slowed = false;    // a critical blow's slow-down is still to be ended
  float scaleFound = 1;   // the clock's speed before it
  float scaleSlowed = 1;  // and during it
};
