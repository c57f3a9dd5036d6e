#pragma once

#include "platform/scene/component.h"

class Button;
class CardViewerSimple;
class Label;
class Sprite;
class Widget;
struct OnlineUserInfo;
struct UserInfo;

// One player of the sparring lobby: name, title, level, hero, what they are doing, whom they play, and the challenge
// button with its cool-down. The lobby page feeds it the room's record of the player.
class OnlineUserViewer : public Component {
 public:
  Handle<Label> nickname;
  Handle<Label> userTitle;
  Handle<Label> level;
  Handle<CardViewerSimple> cardViewer;
  Handle<Sprite> levelBG;
  Handle<Widget> grid;
  Handle<Node> statusUI;                    // [optional] one child for each status word, named after it
  Handle<OnlineUserViewer> opponentViewer;  // [optional]
  Handle<Button> reqButton;                 // [optional]
  Handle<Label> cooltimeText;               // [optional]
  Color oriColor{0, 0, 0, 0};               // the badge's colour as designed, taken on first use
  Ref<OnlineUserInfo> data;
  std::string opponentId;

  void Apply(const Ref<OnlineUserInfo>& record);
  void SetUser(const Ref<UserInfo>& player);
  void UpdateStatus();
  void UpdateCooltime(float seconds);
  // Whether the record holds a profile that the row has not shown yet: our room server fills a player's profile in
  // a change that follows the record's arrival.
  bool ProfileArrived() const;
  // The row's buttons, bound in the template; the page listens.
  std::function<void(const Handle<OnlineUserViewer>&)> onChallenge;  // [no-reflect]
  std::function<void(const Handle<OnlineUserViewer>&)> onObserve;    // [no-reflect]
  void Challenge();
  void Observe();

 protected:
  void OnCreate() override;

 private:
  std::string shownProfile_;  // the record's json when it was last applied
};
