#pragma once

#include "ui/framework/scene_popup_controller.h"

class BattleSettingSelector;
class DungeonPreviewPanel;
class DungeonSkipMenu;
class FriendSelector;
struct UserBase;
struct UserInfo;

// The entry screen of one dungeon of a campaign chapter, a monster dungeon or an event: the deck row, the helper row,
// the stage's preview and the skip panel. The battle and its result open over it, and it answers what they send
// alike; a mode names the messages after which it closes.
class StageEntry : public ScenePopupController {
 public:
  Handle<BattleSettingSelector> battleSettingSelector;
  Handle<FriendSelector> friendSelector;
  Handle<DungeonPreviewPanel> dungeonPreviewPanel;
  Handle<DungeonSkipMenu> skipMenu;
  Handle<Node> skipButton;  // [optional] shown with the skip panel, which it opens

  Ref<UserInfo> user;
  Ref<UserBase> lastSelectedFriend;  // whose card the last battle borrowed

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  // Back closes what lies over the screen first: the skip panel, then the stage's opened details.
  void ReqClose() override;

 protected:
  // A result's ways on, again and to the map close the entry.
  virtual bool ClosesOn(EPopupMsg msg) const;
  bool CoveredBy(const std::string& sceneName) override;  // the battle and the books fill the view
};
