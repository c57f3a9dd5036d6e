#pragma once

#include "ui/framework/fast_forward_screen.h"

class AudioClip;
class GameView;
class Label;
class LayoutContainer;
class MenuCardViewer;
class RewardBar;
class UserNameExpBar;
struct DroppedReward;
struct GameMaster;
struct GeneralReward;
struct UserInfo;

// "ArenaResult": an arena run's outcome and the stages it cleared, then what it earned stage by stage and what it
// picked up, and the ways back to the map or into another run.
class ArenaResult : public FastForwardScreen {
 public:
  Handle<Node> victory;
  Handle<Node> defeat;
  Handle<Label> chapterName;
  Handle<UserNameExpBar> userNameExpBar;
  Handle<Label> clearStageCount;
  Handle<Node> clearInfo;
  Handle<Node> newRecordEff;
  Handle<Node> btnGoMenu;
  Handle<LayoutContainer> rewardTableGrid;
  Handle<RewardBar> arenaRewardInfo;
  Handle<RewardBar> arenaDroppedRewardInfo;
  Handle<MenuCardViewer> changedCardViewer;  // a hero the run changed, before and after
  Handle<Node> snowEffect;                   // over the change
  Ref<AudioClip> soundComplete;              // [optional] as each earned reward's row comes
  // The yes of the friend-gift questions: the gift that the reply offers, asked of the function that it names under
  // "FriendGiftFunc" for its "ChapterID".
  Callback friendGiftYesAct;
  std::string friendGiftFunc;
  int friendGiftChapter = -1;
  int clearedStage = 0;
  bool OnGetCardPopup = false;  // a hero won is being shown over the result
  Ref<GameMaster> master;
  Ref<UserInfo> user;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  void SendBattleEnd();
  Routine OnBattleEndComplete(Dict reply);
  // Each hero of "UpdatedCardsOld" as it was, then as "UpdatedCards" has it now.
  Routine ShowCardChange(List<Value> oldCards, List<Value> newCards);
  Routine DealRewards(List<Value> earned, List<Ref<DroppedReward>> dropped);
  // The three friend-gift questions, each once the one before has closed.
  Routine ShowFriendGiftPopup();
  // The gift request, and what came of it in a message box.
  void SendFriendGift();
  void GoMenu();
  void Retry();

  // The stage that names the reward row at `row` (from 0) of `rewards` rows, earned and dropped, over `stagesCounted`
  // stages: the rows are shared out evenly, whole rows a stage, the first stage being 1. Fewer rows than stages share
  // one row a stage.
  static int StageOfRow(int row, int rewards, int stagesCounted);

  bool CanClose() override { return false; }
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
};
