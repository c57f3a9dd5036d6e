#pragma once

#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "data/player/player_fixture.h"
#include "platform/device/app_folders.h"
#include "platform/driver/driver.h"
#include "platform/scene/front_end.h"
#include "ui/framework/screen.h"

// Where a widget leaves its mark: a built-in picture's place less its margins where it is nearly transparent (a
// token's glow and the room around its symbol), any other widget's whole place.
Rect InkOf(const SeenWidget& widget);
// A map token's red marks, notices and event tag: what waits there for the player.
bool IsTokenMark(const Node& node);
// A chapter of the close view, which the overview does not show.
bool IsChapterToken(const Node& node);
// Shows every mark of a map token at once, as a veteran may have them all lit; its lock goes, as it would then.
void LightTokenMarks(Node& token);
// The words of the map's places (a token's or a character's name, the time, notice or guild name under it, with the
// pill under the name) that lie
// under a button of the hub's side columns as the screen shows them now: the side tabs, the mail, the event buttons
// and the chat's tab at the left, the settings and the shortcuts at the right. `words` and `buttons` count what was
// looked at.
struct WordsUnderTheColumns {
  int words = 0;
  int badges = 0;  // the places' red badges on the screen
  int buttons = 0;
  List<std::string> covered;  // "BUTTON over "WORDS" of PLACE", "BUTTON over the badge NAME of PLACE"
};
WordsUnderTheColumns WordsUnderTheSideColumns(FrontEnd& frontEnd, const MainMenu& hub);

// The real start scene without its title, entered by a new player. Cloud calls wait in `offline.calls`.
struct SkipInfo;

class HubTest : public testing::Test {
 protected:
  HubTest();
  ~HubTest() override;

  Handle<ScenePopupController> OpenScreen(const std::string& name, bool ownClose = true);  // an empty one
  void Shot(const std::string& name);
  static ServerDateTime InHours(double hours);
  Ref<EnchantEvent> AddEvent(const Dict& fields, double hoursLeft);
  // A chapter's skip whose end the player did not see, which the next entry shows again.
  Ref<SkipInfo> CutOffSkip();

  AppFolders::Temporary install;
  Log::Capture log;
  TestPlayerHost offline;
  std::optional<Engine> engine;
  std::unique_ptr<FrontEnd> frontEnd;
  std::optional<Driver> driver;
  Handle<MainMenu> hub;
  Handle<GameManager> manager;
  Ref<UserInfo> user;
};
