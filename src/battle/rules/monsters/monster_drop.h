#pragma once

#include "battle/model/cc_clonable.h"
#include "battle/rules/monsters/skill_event.h"

struct BattleSnapShot;
struct GeneralReward;

// One rule for what a monster drops, tested whenever its event is raised on the monster. -1 switches a filter off.
struct MonsterDropInfo : CCClonable {
  using ClonedByCopy = MonsterDropInfo;  // every member is a public field

  double Chance = 1.0;
  int MineHardCode = -1;  // the monster's regenCount
  int conditionDebuff = -1;
  int conditionCardAtb = -1;
  int conditionMonsterAtb = -1;
  MonsterEvent DropCondition = MonsterEvent::None;
  int maxTakeCnt = -1;
  bool isQuestItem = false;
  std::string RewardType;
  int RewardValue = 0;
  int Extra = 0;
};

// A reward lying on the battlefield, or already picked up.
struct DroppedItem : CCClonable {
  DroppedItem() = default;
  DroppedItem(const Ref<BattleSnapShot>& battleStatus, const Ref<GeneralReward>& reward, bool isQuestItem);

  int ID = 0;
  Ref<GeneralReward> Reward;
  bool IsQuestItem = false;
};
