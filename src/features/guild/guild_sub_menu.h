#pragma once

#include "ui/framework/scene_popup_controller.h"

// A screen that the guild home opens over its column: the home dims what it covers from the moment it opens until it
// closes. The quest screens cover the chat box and the bottom bar instead, and say so with the quest pair.
class GuildSubMenu : public ScenePopupController {
 public:
  void Open(const PopupListener& listener) override;
  void Close() override;

 protected:
  virtual bool CoversQuest() const { return false; }
};
