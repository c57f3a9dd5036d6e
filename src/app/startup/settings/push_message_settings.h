#pragma once

#include "data/player/local_user_info.h"
#include "platform/scene/node.h"

class Slider;

// The settings' switches for the kinds of message that the device may show.
class PushMessageSettings : public Component {
 public:
  Handle<Slider> all;
  Handle<Slider> dailyReward;
  Handle<Slider> fullResource;
  Handle<Slider> timeLimit;
  Handle<Slider> friendNews;
  Handle<Slider> raid;
  Handle<Slider> guild;
  Handle<Node> blocker;  // covers the others while `all` is off

  void Init();
  // A switch has moved: the setting follows it. The first word of each switch is the value that the panel showed.
  void OnChangePushMessage(const Handle<Slider>& slider);
  // A row's button moves its switch, which then reports the change.
  void TogglePushMessage(PushMessageType type);

  // Sets a switch for now and for later starts, and tells the push service what it has to know.
  static void Store(PushMessageType type, bool on);

 private:
  Map<Handle<Slider>, PushMessageType> typeMap;
  List<Handle<Slider>> firstCalled;
};
