#pragma once

#include "features/modes/mode_result.h"

class Label;
class LayoutContainer;
class RewardList;
class ThreeCardPicker;
class UserNameExpBar;
class WinLose;
struct MasterOutpostDungeon;

// "OutpostResult": the stars, the pick, experience and rewards of a campaign battle, and the ways on: the map, a
// retry, the next dungeon or the chapter's clear.
class OutpostResult : public ModeResult {
 public:
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<WinLose> winLose;
  Handle<ThreeCardPicker> threeCardPicker;
  Handle<RewardList> rewardList;
  Handle<LayoutContainer> btnGrid;
  Handle<Node> btnMenu;
  Handle<Node> btnRetry;
  Handle<Node> btnNext;
  Handle<Node> btnChapterClear;

  bool preCleared = false;  // the dungeon had a star before this battle

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player, const Handle<ScenePopupController>& battleView);
  static int GetCardPickFriendPoint(int dungeonID, int hardLevel);

  void Retry();
  void GoNext();
  void OnChapterClear();

 protected:
  void OnCreate() override;
  Routine OnBattleEndComplete(Dict reply) override;
  void OnClaimRefused(const std::string& errorKey) override;

 private:
  Routine Show();
  void ShowButtons();
  Ref<MasterOutpostDungeon> Dungeon() const;
  List<int> StartingCards() const;

  bool cardsDealt = false;
};
