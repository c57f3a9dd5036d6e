#pragma once

#include "data/master/general_reward.h"
#include "data/master/master_rank.h"
#include "ui/framework/lists/ui_list.h"

class Label;
class Sprite;

// One band of a ranking's rewards. Scenes use the template <RankRewardRow>.
class ListItemRankReward : public UIListItem<Ref<RankReward>> {
 public:
  Handle<Sprite> box;         // marks the player's band
  Handle<Sprite> background;  // stripes every other row
  Handle<Label> rank;
  Handle<Label> cashValue;

  using UIListItem::Apply;
  void Apply(const Ref<RankReward>& band) override;
  void UpdateRankInfo(const Ref<MasterRank>& table, int myRank, ERankViewState viewState);  // -1 is no rank
};
