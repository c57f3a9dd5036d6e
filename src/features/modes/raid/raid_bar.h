#pragma once

#include "app/world_map/tokens/game_content_token.h"
#include "data/player/raid_records.h"
#include "platform/widgets/widget.h"

class EnterRaid;
class Gauge;
class Label;
class Picture;
class Sprite;
class TooltipBtn;
struct MasterMonster;

// A boss's figure as the raid screens draw it, on `img` and its shadow: its picture, or its dark form's, at the
// picture's size times the scale of the hero of its figure (1 for a figure that is no hero's).
void ShowBossFigure(const MasterMonster& boss, bool dark, const Handle<Picture>& img, const Handle<Picture>& shadow);

// One raid drawn: the boss, its level, the shared health, the price of a battle, the summoner, the fighters, marks of
// state and the time left, which ticks every second. The hub's rows, the raid's page and the card selection wear it;
// each carries only the widgets it needs.
class RaidBar : public Component {
 public:
  Handle<Sprite> back;                  // [optional]
  Handle<Sprite> rightAcc;              // [optional]
  Handle<Sprite> atb;                   // [optional]
  Handle<Sprite> frame;                 // [optional]
  Handle<Sprite> raidLevelBG;           // [optional]
  Handle<Node> trAcc;                   // [optional] the dark level's ornament
  Handle<Picture> img;                  // [optional]
  Handle<Picture> shadow;               // [optional]
  Handle<Label> ownerName;              // [optional]
  Handle<Label> stamina;                // [optional]
  Handle<Label> monsterName;            // [optional]
  Handle<Label> raidLevel;              // [optional]
  Handle<Label> hpText;                 // [optional]
  Handle<Label> remainTime;             // [optional]
  Handle<Label> userCount;              // [optional]
  Handle<Gauge> hpGauge;                // [optional]
  Handle<TooltipBtn> flavorText;        // [optional]
  Handle<Node> rewardIcon;              // [optional]
  Handle<Node> reSummonIcon;            // [optional] never shown
  Handle<Node> attackMark;              // [optional]
  Handle<Node> globalAttackMark;        // [optional]
  Handle<Node> supportStaminaMark;      // [optional]
  Handle<Node> successFlag;             // [optional]
  Handle<Node> openToFriendsBadge;      // [optional]
  Handle<Node> openToGlobalBadge;       // [optional]
  List<Handle<Widget>> grayWhenFinish;  // [optional]
  Color normalColor{1, 1, 1, 1};        // the level's bottom colour, on a normal level and a dark one
  Color trColor{1, 1, 1, 0};            // with alpha 0 the level keeps its own
  bool onlyShowEndDateTimer = true;
  bool showGlobalAddedUserCnt = true;
  Handle<EnterRaid> mom;  // [optional] set by the opener
  Ref<UserRaid> raidInfo;

  void Apply(const Ref<UserRaid>& raid);
  void RaidInfoChanged(const Ref<UserRaid>& raid);
  void ShowRaidDetail();
  Routine UpdateRemainTime();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine GrayIfDisabled();
  void ShowOwner(const UserRaid& raid, const UserInfo& user, DateTime now);
  void ShowBoss(const UserRaid& raid, bool settled);
  void ShowFighters(const UserRaid& raid, const UserInfo& user, DateTime now);
};

// The raid mode's place on the map: a raid waits for the player, or there is something to do.
class RaidToken : public GameContentToken {
 public:
  Handle<Node> newRaidNoti;  // [optional]
  Handle<Node> notiIcon;     // [optional]

  void UpdateUserData(const Ref<UserInfo>& user) override;
};
