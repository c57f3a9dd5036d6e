#pragma once

#include "platform/scene/node.h"

class Label;
class UIList;
struct GeneralReward;

// One row of a table of rank or score rewards: its condition and its reward icons. The template
// "Results/RankRewardRow".
class RankRewardListItem : public Component {
 public:
  Handle<UIList> rewardList;
  Handle<Label> rankDesc;
  Handle<Node> BG;      // [optional] behind every other row
  Handle<Node> isMine;  // [optional]
  std::string condition;

  void Init(int index, const std::string& conditionText, const List<Ref<GeneralReward>>& rewards);
  void SetMine();
};
