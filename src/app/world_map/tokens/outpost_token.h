#pragma once

#include "app/world_map/tokens/game_content_token.h"

struct MasterOutpost;

// One chapter of the campaign on the map. It and its road appear once the player has come that far; a grey marker
// stands in its place until then.
class OutpostToken : public GameContentToken {
 public:
  // Where a chapter stands for the player.
  enum class ClearState { Clear, Progress, Next, Disabled };

  Handle<Node> ui;  // half transparent unless the chapter list has it selected
  Handle<Node> selectedUI;
  Handle<Node> enterBtn;
  Handle<Node> prevTokenBillboard_Gray;  // [optional]
  Ref<MasterOutpost> mo;
  Ref<UserInfo> user;

  static ClearState GetClearState(const Ref<UserInfo>& user, const Ref<MasterOutpost>& outpost);
  // The chapter after `last`, or the highest one.
  static int GetNextUnlockID(int last);
  // The share of the chapter's stars that the player has won at a level, from 0 to 1.
  static float GetClearRate(const Ref<MasterOutpost>& outpost, const Ref<UserInfo>& user, int hardLevel);

  void UpdateUserData(const Ref<UserInfo>& user) override;
  void OnLocalize() override;
};
