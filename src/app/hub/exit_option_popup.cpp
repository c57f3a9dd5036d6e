#include "app/hub/exit_option_popup.h"

#include "app/startup/settings/option_panel.h"
#include "ui/framework/screen.h"

void ExitOptionPopup::OnOption() {
  const Ref<UserInfo> player = user ? user : AppServices::CurrentUser();
  ClientUtil::LoadScene<OptionPanel>("OptionPopup", [player](auto panel) { panel->Init(player); }, this);
}
