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

// One raid drawn: the boss, its level, the shared health, the price of a battle, the summoner, the fighters, marks of
// state and the time left, which ticks every second. The hub's rows, the raid's page and the card selection wear it;
// each carries only the widgets it needs.
class RaidBar : public Component {
 public:
  Handle<Sprite> atb;                   // [optional]
  Handle<Picture> img;                  // [optional]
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
  Handle<Node> attackMark;              // [optional]
  Handle<Node> globalAttackMark;        // [optional]
  Handle<Node> supportStaminaMark;      // [optional]
  Handle<Node> successFlag;             // [optional]
  Handle<Node> openToFriendsBadge;      // [optional]
  Handle<Node> openToGlobalBadge;       // [optional]
  Handle<Node> mine;                    // [optional] shown on the player's own raids
  List<Handle<Widget>> grayWhenFinish;  // [optional]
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
};

// The raid mode's place on the map: a raid waits for the player, or there is something to do.
class RaidToken : public GameContentToken {
 public:
  Handle<Node> newRaidNoti;  // [optional]
  Handle<Node> notiIcon;     // [optional]

  void UpdateUserData(const Ref<UserInfo>& user) override;
};
