#pragma once

#include "ui/framework/scene_popup_controller.h"

class Button;
class ItemBox;
class Label;
class ScrollView;
class LayoutContainer;
class Picture;
class RaidPassBossViewer;
class RaidPassMenu;
class Sprite;
class TooltipBtn;
class TrackItemVerticalProgressBar;
struct MasterRaidPass;
struct MasterRaidPassReward;
struct UserInfo;

// The toast of the points that a raid battle added to the pass, for one of its bosses.
class RaidPassAddScoreToast : public Component {
 public:
  Handle<Label> desc;
  Handle<Label> score;

  void Apply(const Ref<MasterRaidPass>& pass, int64_t monsterID, int64_t added);
};

// A boss's portrait, as the pass and the shop's pass panel show it.
class RaidPassBossViewer : public Component {
 public:
  Handle<Picture> image;
  Handle<Picture> shadow;  // [optional]
  Handle<Sprite> frame;    // [optional]

  void Init(int bossID);
};

// One reward of the pass under its boss's column: claimable, locked for an upgraded pass, or taken.
class RaidPassRewardSlot : public Component {
 public:
  Handle<ItemBox> reward;      // the reward's icon
  Handle<Node> paidFrame;      // [optional]
  Handle<Node> freeFrame;      // [optional]
  Handle<Node> lockMark;       // [optional]
  Handle<TooltipBtn> lockTip;  // [optional] what a locked reward would give
  Handle<Button> claimBtn;
  Handle<Node> takenMark;                // [optional]
  Handle<Node> overStep;                 // [optional]
  Handle<Label> overStepNum;             // [optional]
  Handle<RaidPassMenu> menu;             // [optional] set by the menu
  Ref<MasterRaidPassReward> passReward;  // the slot's reward of the pass

  void Apply(const Ref<MasterRaidPassReward>& shown, const Ref<UserInfo>& user, const Ref<MasterRaidPass>& pass);
  void Claim();
};

// A score of the pass and its rewards, one under each boss.
class UIListItem_RaidPassReward : public Component {
 public:
  Handle<Label> LBScore;
  Handle<TooltipBtn> repeatTip;  // [optional]
  Handle<Node> bg;               // [optional]
  List<Handle<RaidPassRewardSlot>> rewards;
  int score = 0;  // [no-reflect]

  // `position` is the row's place in the list, from 0.
  void Apply(int shownScore, const List<Ref<MasterRaidPassReward>>& shown, int position, RaidPassMenu& menu);
  int GetScore() const { return score; }
};

// A boss's name over the points the player has earned against it.
class RaidPassScoreTitle : public Component {
 public:
  Handle<Label> bossName;
  Handle<Label> point;

  void Apply(const Ref<UserInfo>& user, int bossID);
};

// "RaidPassPopup": the raid pass. One column a boss with its points, one row a score with the rewards of every boss,
// the claims of one reward or of all that are due, and the time left.
class RaidPassMenu : public ScenePopupController {
 public:
  Handle<Label> timer;
  Handle<LayoutContainer> raidPassRewardList;
  Handle<ScrollView> scrollView;
  Handle<UIListItem_RaidPassReward> rowTemplate;
  Handle<TooltipBtn> tooltip;  // [optional]
  Handle<Node> upgraded;       // [optional]
  Handle<Node> takeAllBtn;
  List<Handle<RaidPassBossViewer>> bossViewerList;
  List<Handle<RaidPassScoreTitle>> passTitleList;
  List<Handle<TrackItemVerticalProgressBar>> passProgressList;
  List<Handle<UIListItem_RaidPassReward>> rows;
  Ref<UserInfo> user;
  Ref<MasterRaidPass> mrp;

  void Init(const Ref<UserInfo>& player);
  void TakeReward(const Ref<MasterRaidPassReward>& reward);
  void TakeAllReward();
  Routine UpdateTimer();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  static std::string ScoreTooltip();

 private:
  void Claimed(const List<Value>& rewards);
  void ShowProgress(int boss);
  bool Payable(const MasterRaidPassReward& reward) const;
};
