#pragma once

#include "ui/framework/scene_popup_controller.h"

class WorldMap;
struct MasterWorldMapToken;
struct UserInfo;

// The base of the screens that the map's tokens open. The map has blurred the world behind one before its Init.
class GameModMenu : public ScenePopupController {
 public:
  Ref<MasterWorldMapToken> gameMod;  // none unless a token opened it
  Ref<UserInfo> user;
  Handle<WorldMap> worldMap;  // [optional]
  bool isLocked = false;      // each menu decides what it allows then
  bool hideUserCharacter = false;

  virtual void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked);
  void OpenGuidePopup();  // on every visit until the server has noted the first
  void Close() override;
};
