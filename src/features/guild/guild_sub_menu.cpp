/*
 * Sends the opened message after the base class has opened, and the closed one only while
 * `sceneClosed` is still unset.
 */
#include "features/guild/guild_sub_menu.h"

void GuildSubMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Send(CoversQuest() ? EPopupMsg::GuildQuestSubMenuOpened : EPopupMsg::GuildSubMenuOpened);
}

void GuildSubMenu::Close() {
  if (!sceneClosed) Send(CoversQuest() ? EPopupMsg::GuildQuestSubMenuClosed : EPopupMsg::GuildSubMenuClosed);
  ScenePopupController::Close();
}
