#pragma once

#include "platform/scene/node.h"

class CardExpRewardBar;
class ChapterStarBar;
class LayoutContainer;
class RewardBar;
class ScenePopupController;
class GameView;
struct RewardData;

// The column of reward rows on a result screen. Show adds them one after another: the basic rewards and their update by
// the battle's multiplier, card experience, chapter stars, the other rewards, the quest items taken in the battle, and
// what a full inventory turned away. The template "Results/RewardList".
class RewardList : public Component {
 public:
  Handle<RewardBar> rewardTemplate;
  Handle<CardExpRewardBar> cardExpRewardBar;
  Handle<ChapterStarBar> chapterStarBar;
  Handle<LayoutContainer> grid;
  Handle<GameView> gv;  // [optional] the battle view; none for a skipped battle
  int cardBackID = 0;
  std::string sortingLayerName;
  List<Handle<RewardBar>> basicRewards;
  Handle<ScenePopupController> father;  // [optional] found when it shows

  // The quest items that the battle view's battle took become rows.
  void Init(const Handle<GameView>& view, int cardBack, const std::string& sortingLayer);
  // Changes the record as it goes: shown basic entries and bonus card experience leave `extraRewards`, "None" keys
  // go, and `droppedRewards` ends empty.
  Routine Show(Ref<RewardData> r, bool updateBasicRewards);

  Routine ShowBasicRewards(Ref<RewardData> r);
  void UpdateBasicRewards(const Ref<RewardData>& r);
  Routine UpdateCardExpRewards(Ref<RewardData> r);
  Routine ShowChapterStar(Ref<RewardData> r);
  Routine ShowExtraRewards(Ref<RewardData> r);
  Routine ShowDroppedRewards(Ref<RewardData> r);

 protected:
  void OnCreate() override;

 private:
  Handle<RewardBar> AddRow(const Dict& entry, float multiplier);
  void SendQuestCount(std::string key, int count);
};
