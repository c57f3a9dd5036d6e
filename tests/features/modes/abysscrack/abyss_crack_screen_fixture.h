#pragma once

#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "ui/screen_fixture.h"

// The abyss crack's menu, opened from its map token as the map opens it, with the season's guide closed.
class AbyssCrackScreenTest : public ScreenTest {
 protected:
  static Ref<MasterWorldMapToken> TokenRow() {
    return MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "AbyssCrack"; });
  }

  Handle<AbyssCrackMenu> OpenMenu() {
    const Handle<AbyssCrackMenu> menu =
        Open<AbyssCrackMenu>("AbyssCrack", [this](auto screen) { screen->Init(user, TokenRow(), false); });
    while (const Handle<ScenePopupController> over = Top()) {
      if (over == menu) break;
      over->Close();  // the season's guide
      Settle();
    }
    return menu;
  }
};
