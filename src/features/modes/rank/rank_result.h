#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class Label;
class RankNumber;
class ScrollView;
class Sprite;
struct FiddleRankInfo;
struct FiddleRankUserInfo;
struct GameMaster;
struct MasterRank;

// A row of a rank event's ranking: the rank, the level and name, and the score; the player's own row stands out. A
// record that may be watched plays its battle again under the replay controls.
class UIListItemRank : public UIListItem<Ref<FiddleRankUserInfo>> {
 public:
  Handle<RankNumber> rank;
  Handle<Label> level;
  Handle<Label> nickname;
  Handle<Label> score;
  Handle<Label> title;               // [optional] the event's name
  Handle<Label> subTitle;            // [optional] its number in its series
  Handle<Label> playCount;           // [optional]
  Handle<Label> endDate;             // [optional] the day the event closed
  Handle<Node> mine;                 // [optional] marks the player's own row
  Handle<Button> replayBtn;          // [optional]
  Handle<Node> replayOff;            // [optional] shown while the record may not be watched
  Handle<ScenePopupController> mom;  // [optional] hosts the replay
  Ref<UserInfo> user;

  void Apply(const Ref<FiddleRankUserInfo>& info) override;
  std::string GetUserObjectId() const;
  int GetRankId() const;
  // Whether the record may be watched now: one's own always, any once the ranks are settled, and before that the
  // ranks that the event's replay rule opens.
  static bool MayWatch(const FiddleRankUserInfo& record, const UserInfo& viewer, DateTime now);
  void OnPlayReplay();

 private:
  void FetchReplay();
};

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
  Handle<UIListItemRank> myRank;
  Handle<ScrollView> scrollView;

  Ref<GameMaster> master;
  Ref<UserInfo> user;
  Ref<MasterRank> masterRank;
  Ref<FiddleRankInfo> rankInfo;

  void Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player);
  void SendBattleEnd();
  void GoMenu();
  void Retry();
  bool CanClose() override { return false; }
  // The range of ranks of the bracket that `rank` falls in: "2 ~ 3", "1", or "11 ~" for the last.
  static std::string RangeText(const MasterRank& event, int rank);

 private:
  Routine OnBattleEndComplete(Dict reply);
  Routine ShowResultAll(Dict reply);
};
