/*
 * Opens the option panel from the menu; the callback keeps its own reference to the player.
 */
#include "app/hub/exit_option_popup.h"

#include "app/startup/settings/option_panel.h"
#include "ui/framework/screen.h"

void ExitOptionPopup::OnOption() {
  ClientUtil::LoadScene<OptionPanel>("OptionPopup", [player = user](auto panel) { panel->Init(player); }, this);
}
