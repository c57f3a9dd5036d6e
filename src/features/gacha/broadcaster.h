#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
struct UserInfo;
class Widget;

// The hub's ticker of other players' notable summons: fetched every few minutes and shown one at a time, friends'
// and the player's own for longer.
class GachaBroadcaster : public Component {
 public:
  Handle<Widget> root;
  Handle<Node> obj;
  Handle<Label> label;
  List<std::string> queue;
  float gapMin = 5;
  float nextSec = 20;
  float lastFetchTime = std::numeric_limits<float>::lowest();
  float minShowtime = 0.33f;
  float maxShowtime = 9;
  Ref<UserInfo> user;

  void Apply(const Ref<UserInfo>& player);
  void OnFetched(const Dict& reply);
  void SetVisible(bool visible);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine Fetch();
  Routine Poll();
};
