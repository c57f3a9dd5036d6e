#pragma once

#include "features/modes/rank/rank_rows.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class ScrollView;
class Sprite;
struct FiddleRankInfo;
struct GameMaster;
struct MasterRank;

// "RankResult": the rank event battle's report, then its score and whether it is the player's best, the new rank, the
// ranking around the player and the reward of that rank. Its buttons send Retry or GoToWorldMap to the entry screen.
class RankResult : public ScenePopupController {
 public:
  Handle<Label> rankText;
  Handle<Label> scoreText;
  Handle<Label> rewardRankRange;
  Handle<Label> updateScore;
  Handle<Label> rewardValue;
  Handle<Sprite> rewardType;
  Handle<Node> winObj;
  Handle<Node> btns;
  Handle<Node> rankPartObj;
  Handle<Node> rewardPartObj;
  Handle<UIList> rankList;
  Handle<UIListItemRank> rankInfoTemplate;
  Handle<UIListItemMyRank> myRank;
  Handle<ScrollView> scrollView;

  Ref<GameMaster> _master;
  Ref<UserInfo> _user;
  Ref<MasterRank> _masterRank;
  Ref<FiddleRankInfo> rankInfo;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  void SendBattleEnd();
  void GoMenu();
  void Retry();
  bool CanClose() override { return false; }
  // The range of ranks of the bracket that `rank` falls in: "2 ~ 3", "1", or "11 ~" for the last.
  static std::string RangeText(const MasterRank& event, int rank);

 protected:
  void OnLateFrame() override;

 private:
  Routine OnBattleEndComplete(Dict reply);
  Routine ShowResultAll(Dict reply);
  Routine DealRanks();
  void ShowReward(int rankID);
};
