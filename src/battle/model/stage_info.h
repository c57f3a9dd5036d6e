#pragma once

#include "battle/model/cc_clonable.h"
#include "battle/model/enums.h"

struct BattleSnapShot;
struct ExtraComponent;
struct InGamePopupBox;
struct MonsterInfo;

// One stage of a dungeon: its monsters and the rules that hold only in it.
struct StageInfo : CCClonable {
  using TargetOrder = ::TargetOrder;

  List<Ref<InGamePopupBox>> StartPopupBox;
  List<Ref<InGamePopupBox>> EndPopupBox;  // opened only after the last stage
  List<Ref<MonsterInfo>> Monsters;        // left to right; one that is out of play keeps its place, `treated`
  List<Ref<MonsterInfo>> SealedMonsters;
  List<Ref<ExtraComponent>> ExtraComponents;
  double StageHealthDelta = 0;  // already divided by the comfort ratio
  double StageAttackDelta = 0;

  void GenerateStage(const Ref<BattleSnapShot>& battleStatus, const List<int>& masterMonsterIDs, double healthDelta,
                     double attackDelta);
  // Generates a monster at the right end. Unlike GenerateStage it takes the deltas as they are.
  Ref<MonsterInfo> AddMonster(const Ref<BattleSnapShot>& battleStatus, int masterMonsterID, double healthDelta,
                              double attackDelta);
  // Completes monsters that so far have only a master id and deltas.
  void Initialize(const Ref<BattleSnapShot>& battleStatus);

  bool IsClear();
  // The monster an attack goes to: the picked one, unless another draws attacks more strongly. -1 picks none.
  Ref<MonsterInfo> GetTargetMonster(int firstTargetID) const;
  TargetOrder GetMaxTargetOrder() const;
  int GetLivingMonsterCnt() const;
  void ApplyStageDebuffToMonster(const Ref<BattleSnapShot>& battleStatus, const Ref<MonsterInfo>& monster);
  // Puts a monster that joins the running stage at `index`. Throws once far more monsters are in play than the stage
  // has places, as only rules that bring in monsters without end can make it.
  void Admit(int index, const Ref<MonsterInfo>& monster);
};
