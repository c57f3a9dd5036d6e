#pragma once

#include "features/modes/pick_result.h"

struct MasterOutpostDungeon;

// "OutpostResult": the stars, the pick, experience and rewards of a campaign battle, and the ways on: the map, a
// retry, the next dungeon or the chapter's clear.
class OutpostResult : public PickResult {
 public:
  Handle<Node> btnChapterClear;

  bool preCleared = false;  // the dungeon had a star before this battle

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  static int GetCardPickFriendPoint(int dungeonID, int hardLevel);

  void Retry();
  void GoNext();
  void OnChapterClear();

 protected:
  void OnCreate() override;
  int PickPrice() const override;
  bool BeforePeek() override;
  bool IsPopupReward(const Value& entry) const override;
  Routine ShowPopups(List<Value> popups) override;
  void ShowWays() override;
  void AfterWays() override;

 private:
  Ref<MasterOutpostDungeon> Dungeon() const;
};
