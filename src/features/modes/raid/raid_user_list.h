#pragma once

#include "data/player/raid_records.h"
#include "ui/framework/scene_popup_controller.h"

class Button;
class CardViewerSimple;
class EnterRaid;
class EventGrid;
class Label;
class LayoutContainer;
class PositionFollow;
class ProgressBar;
class RaidBar;
class RaidUserList;
class ScrollView;
class Sprite;
class TooltipBtn;
struct UserInfo;

// One fighter on a raid's page: place, name, damage and best hit with their shares, battles, the rewards of that
// place, and the replay of the fighter's best battle.
class RaidRecordBar : public Component {
 public:
  Handle<Label> rank;
  Handle<Label> nickname;
  Handle<Label> level;
  Handle<Label> userTitle;               // [optional]
  Handle<Sprite> levelBG;                // [optional]
  Color oldLVBGColor{1, 1, 1, 1};        // the level's plate for a player without a title's icon
  Handle<LayoutContainer> nameTable;     // [optional]
  Handle<CardViewerSimple> repCardView;  // [optional]
  Handle<Label> accDamage;
  Handle<Label> maxDamage;
  Handle<Label> maxDamageTitle;  // [optional] the best hit's line's title
  Handle<Label> tryCount;
  Handle<ProgressBar> accDamageBar;  // [optional]
  Handle<ProgressBar> maxDamageBar;  // [optional]
  List<Handle<Node>> rankObjs;       // [optional]
  Handle<TooltipBtn> tooltip;        // [optional]
  Handle<Node> summoner;             // [optional]
  Handle<Node> pickObj;              // [optional]
  Handle<Label> pickCountLabel;      // [optional]
  Handle<Node> frameMine;            // [optional]
  Handle<Node> replayMine;           // [optional]
  Handle<Node> replayOff;            // [optional]
  Handle<Button> replayBtn;
  Handle<RaidUserList> mom;  // [optional] set by the opener
  Ref<UserRaidRecord> record;

  void Apply(int place, const Ref<UserRaidRecord>& shown, double totalDamage, const Ref<UserRaid>& raid, int bestHit,
             bool mostPlays, const Handle<RaidUserList>& page);
  // The page's marker stands on the row while it is held.
  void OnPress(bool pressed);
  void OnPressed() { OnPress(true); }
  void OnReleased() { OnPress(false); }
  void OnPlayReplay();

  // The rewards of a place, as the row's tooltip lists them.
  static std::string RewardText(const UserRaid& raid, const UserRaidRecord& record, int place, int bestHit,
                                bool mostPlays);

 private:
  std::optional<bool> nicknameGradient_;
};

// "RaidUserList": a raid's page. The raid, its fighters by damage, and at the bottom the battle or, once the fighting
// is over, the claim; the summoner opens the raid to friends here and summons a boss that got away again.
class RaidUserList : public ScenePopupController {
 public:
  Handle<RaidBar> raidInfoViewer;
  Handle<RaidRecordBar> rowTemplate;
  Handle<LayoutContainer> grid;
  Handle<ScrollView> scrollView;
  Handle<Node> empty;
  Handle<Button> selectCardBtn;
  Handle<Button> takeRewardBtn;
  Handle<Node> taken;
  Handle<Label> rewardTimer;
  Handle<Node> limitRaidBoxRoot;           // [optional]
  Handle<Label> limitRaidBoxDesc;          // [optional]
  Handle<TooltipBtn> limitRaidBoxTooltip;  // [optional]
  Handle<Node> limitRaidBoxTimerRoot;      // [optional]
  Handle<Label> limitRaidBoxTimer;         // [optional]
  Handle<Node> openToFriendsRoot;
  Handle<Button> openToFriendsBtn;
  Handle<Label> openMenuMaxDamageLabel;
  Handle<Label> openMenuDesc;
  Handle<Node> openToFriendsBadge;          // [optional]
  Handle<Node> openToGlobalBadge;           // [optional]
  Handle<Node> reSummonBtn;                 // [optional]
  Handle<EventGrid> eventGrid;              // [optional]
  Handle<PositionFollow> selectedFollower;  // [optional] on the row that is held
  List<Handle<RaidRecordBar>> created;
  Handle<EnterRaid> mom;  // [optional] set by the opener
  Ref<UserInfo> user;
  Ref<RaidDetailInfo> detailInfo;

  static constexpr Vec3 kMarkerAway{0, 10000, 0};  // the marker's place while no row is held
  // The open-to-friends offer's height on its panel, with and without the requirement's lines below it.
  static constexpr float kDescHeightOpen = 30;
  static constexpr float kDescHeightShort = 70;

  void Init(const Ref<UserInfo>& player);
  void Apply(const Ref<UserRaid>& raid);
  bool IsAlreadyOpen() const;
  void ShowSelectFriend();
  Routine CheckTimerOver();
  void UpdateLimitRaidBoxUI();
  Routine UpdateLimitRaidBoxTimer();
  void TakeReward();
  void ClaimRaidReward();
  void ReqOpenRaidToFriends();
  void OpenRaidToFriends();
  void ReSummonBoss();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  double NeededDamage() const;
  double BestDamage() const;
};

// Asks before a claim that the day's rank boxes are used up for.
class ConfirmRaidRewardPopup : public ScenePopupController {
 public:
  Handle<Label> timer;
  std::function<void()> onClaim;

  void Init(std::function<void()> claim);
  void ClaimAnyway();
  Routine UpdateTimer();
};
