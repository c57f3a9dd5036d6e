#pragma once

#include "platform/scene/node.h"

class Label;
class TooltipBtn;
struct MasterCard;
struct UserInfo;

// The entry panel of the snowman event: the day's free, advert and diamond entries with their counts and price, and
// the checks before an entry. Starting the snowman dungeon itself is left to the event's own screen.
class EnterSnowmanPopup : public Component {
 public:
  Handle<Label> infoSub;            // [optional]
  Handle<Label> resetTime;          // [optional]
  Handle<Label> infoTitle;          // [optional]
  Handle<Label> buttonTimeLabel;    // [optional]
  Handle<Label> weightLabel;        // [optional]
  Handle<Label> weightDescLabel;    // [optional]
  Handle<Label> needCardLabel;      // [optional]
  Handle<Label> freeEnterCount;     // [optional]
  Handle<Label> adEnterCount;       // [optional]
  Handle<Label> cashEnterPrice;     // [optional]
  Handle<Label> initTimer;          // [optional]
  Handle<Node> blocker;             // [optional]
  Handle<Node> freeEnter;           // [optional]
  Handle<Node> cashEnter;           // [optional]
  Handle<Node> adEnter;             // [optional]
  Handle<Node> adImg;               // [optional]
  Handle<Node> membershipImg;       // [optional]
  Handle<TooltipBtn> titleTooltip;  // [optional]

  void OnChocoEnter();
  void OnChocoEnterAd();
  void StartSnowManEventDungeon();
  void StartSnowManEventDungeonWithAd();
  void ShowMonsterCards();
  void OnNormalChocoStart() {}
  // The diamonds of the next entry after `used` entries today.
  static int GetEnterPrice(int used);
  static List<Ref<MasterCard>> GetNeedSnowmanCard(const UserInfo& user);
  static List<Ref<MasterCard>> GetUsingSnowmanCard() { return {}; }
  // Shows the counts and the price once a second.
  Routine UpdateByTimer();
  void Refresh();

 private:
  Ref<UserInfo> Player() const;
  bool PassesRequirement();
};
