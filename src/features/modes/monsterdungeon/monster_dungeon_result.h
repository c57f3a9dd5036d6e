#pragma once

#include "features/modes/pick_result.h"

struct MasterMonsterDungeonDungeon;

// "MonsterDungeonResult": the stars, the pick, experience and rewards of a monster dungeon's battle, and the ways on:
// the map, a retry or the dungeon's next battle.
class MonsterDungeonResult : public PickResult {
 public:
  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  static int GetCardPickFriendPoint(int dungeonID);

  void Retry();
  void GoNext();

 protected:
  int PickPrice() const override;
  bool IsPopupReward(const Value& entry) const override;
  Routine ShowPopups(List<Value> popups) override;
  void ShowWays() override;

 private:
  Ref<MasterMonsterDungeonDungeon> Dungeon() const;
};
