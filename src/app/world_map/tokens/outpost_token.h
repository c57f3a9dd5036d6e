#pragma once

#include "app/world_map/tokens/game_content_token.h"

struct MasterOutpost;

// One chapter of the campaign. It and its road appear when the player has come that far.
class OutpostToken : public GameContentToken {
 public:
  Handle<Node> ui;
  Handle<Node> enterBtn;
  Handle<Node> selectedUI;
  Handle<Node> grayBillboard;  // [optional] stands in its place until then

  // The share of the chapter's stars that the player has won.
  static float GetClearRate(const Ref<MasterOutpost>& outpost, const Ref<UserInfo>& user, int hardLevel);

  void UpdateUserData(const Ref<UserInfo>& user) override;
  void OnLocalize() override;
};
