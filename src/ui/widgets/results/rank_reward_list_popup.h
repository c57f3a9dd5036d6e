#pragma once

#include "data/master/general_reward.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class LayoutContainer;
class RankRewardListItem;
class Widget;

// "RankRewardListPopup": a ranking's reward brackets, one row each with its condition and rewards, the player's own
// marked. The ranking screens of several modes open it for their own tables.
class RankRewardListPopup : public ScenePopupController {
 public:
  Handle<Label> title;
  Handle<Label> condition;
  Handle<Widget> innerBG;  // [optional] grows with the rows
  Handle<LayoutContainer> grid;
  Handle<RankRewardListItem> itemTemplate;

  // Once, after loading. `mine` is one of `rows` (the same record), or none.
  void Init(const std::string& titleKey, const std::string& conditionKey, const List<Ref<MasterRewardsData>>& rows,
            const Ref<MasterRewardsData>& mine);
  template <typename Row>
  void Init(const std::string& titleKey, const std::string& conditionKey, const List<Ref<Row>>& rows,
            const Ref<Row>& mine) {
    List<Ref<MasterRewardsData>> brackets;
    for (const Ref<Row>& row : rows) brackets.Add(row);
    Init(titleKey, conditionKey, brackets, Ref<MasterRewardsData>(mine));
  }

  // The rewards as a row shows them: arena boxes of one kind add up, every other reward stands alone. The input is
  // left as it was.
  static List<Ref<GeneralReward>> GetMergeList(const List<Ref<GeneralReward>>& rewards);
  // A copy of a reward with its looks, but none of its picture, values or highlight.
  static Ref<GeneralReward> GetNewRewardInfo(const GeneralReward& reward);

  static constexpr float kRowHeight = 50;
  static constexpr float kPadding = 40;
  static constexpr float kTallest = 415;
  static constexpr float kFrame = 145;  // the box's height beyond the list's background: the heads and a margin

 protected:
  void OnCreate() override;
};
