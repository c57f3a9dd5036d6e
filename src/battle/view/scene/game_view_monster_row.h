#pragma once

#include "platform/scene/handle.h"

class MonsterViewer;
class StateController;

// The battle screen's row of monsters: the templates a monster is made from, how many stand on the stage and at what
// scale, and how a card made by a monster and a lock-on are timed.
struct GameViewMonsterRow {
  Handle<Node> monsterPrefab;
  Handle<StateController> monsterAppearAnim;  // with the flag "isDrop"
  Handle<Node> firstTargetMark;
  Handle<Node> talkBalloonPrefab;
  int totalMonsterCntOnStage = 0;
  float prevFieldScale = 1;
  Handle<MonsterViewer> regenMonster;  // [optional] the regenerating monster of a mine
  int maxRegenCount = 0;
  float cardByMonsterScale = 0.75f;
  float delayForLockOn = 0.25f;
};
