#pragma once

#include "app/world_map/tokens/game_content_token.h"
#include "data/master/master_rank.h"
#include "ui/framework/scene_popup_controller.h"

class Grid;
class UIList;
class Widget;
struct FiddleRankUserInfo;

// "RankRewardPopup": the rank event's reward brackets, the player's own marked once the ranking stands.
class RankRewardPopup : public ScenePopupController {
 public:
  Handle<UIList> rewardList;  // of ListItemRankReward rows
  Handle<Grid> grid;
  Handle<Widget> box;  // [optional] grows with the rows, a cell each

  void Init(const Ref<MasterRank>& event, int myRank, ERankViewState state);
};

// The map's way to the rank event, or while no event is open to the past challenges. The event's badge says when the
// day's free battle waits or the reward can be claimed.
class RankToken : public GameContentToken {
 public:
  Handle<Node> notiIcon;  // [optional]
  Handle<Node> effect;    // [optional]

  void UpdateUserData(const Ref<UserInfo>& user) override;
  void OnClick() override;
  void UpdateNoti(const Ref<MasterRank>& event, const Ref<FiddleRankUserInfo>& mine);
  // Whether the badge shows for this record of this event at `now`.
  static bool WantsNoti(const MasterRank& event, const FiddleRankUserInfo* mine, DateTime now);
};
