#pragma once

#include "features/modes/mode_result.h"

class Label;
class LayoutContainer;
class RewardList;
class ThreeCardPicker;
class UserNameExpBar;
class WinLose;

// A result screen whose won battle is followed by the three-card pick: the stars, the pick, the experience and the
// rewards, and then the ways on, which each mode decides.
class PickResult : public ModeResult {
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

 protected:
  void OnCreate() override;  // the ways on show once the rewards have
  // A loss is told to the server at once, with the screen hidden, and gives false.
  bool BeginWith(const Ref<GameMaster>& engine, const Ref<UserInfo>& player,
                 const Handle<ScenePopupController>& battleView);
  // The won dungeon's name and stars, and then the pick.
  void ShowWin(const std::string& name, int stars, const List<std::string>& turnText,
               const Handle<ScenePopupController>& battleView);
  // The won battle's name and a banner without stars, and then the pick.
  void ShowWin(const std::string& name);
  Routine OnBattleEndComplete(Dict reply) override;
  void OnClaimRefused(const std::string& errorKey) override;

  // What a change of the pick costs in friend points.
  virtual int PickPrice() const = 0;
  // Whether a rich enough pick may ask the player to review the game.
  virtual bool AsksForReview() const { return true; }
  // Just before the dealt cards are shown; false keeps them from being touched.
  virtual bool BeforePeek() { return true; }
  // The reply's rewards that come in pop-ups of their own after the list.
  virtual bool IsPopupReward(const Value& entry) const = 0;
  // Those pop-ups, the last of the reply first.
  virtual Routine ShowPopups(List<Value> popups) = 0;
  // The buttons that lead on from the shown rewards; the grid is laid out after.
  virtual void ShowWays() = 0;
  virtual void AfterWays() {}

 private:
  Routine ShowPick();

  bool cardsDealt = false;
};
