#include "app/live_game.h"
#include "features/meta/full_screen_notice.h"
#include "platform/scene/scene.h"
#include "testing.h"

namespace {

// The operators' full-screen notice greets the next run of the game over the hub. It has no close of its own: the
// hub's back button, standing below its picture, puts it away.
class NoticeRoad : public LiveGameTest {};

TEST_F(NoticeRoad, AFullScreenNoticeGreetsTheNextRunAndClosesByTheHubsBackButton) {
  FirstStart();
  File::WriteAtomic(serverFolder.Path() + "/admin_data.json", R"({"NoticeInGame": [{
    "objectId": "lobby", "Activated": true, "NoticeType": "FullScreen",
    "StartDate": "2020-01-01T00:00:00Z", "EndDate": "2099-01-01T00:00:00Z",
    "Notice": {"English": "Backdrop/lobby"}}]})");
  Launch();
  WaitForHub();
  driver->WaitUntil([] { return bool(Scenes::Find<FullScreenNotice>()); }, "the notice");
  EXPECT_TRUE(driver->IsVisible("doNotShowButton"));
  CloseByTheHubsBackButton("FullScreenNoticePopup");
}

}  // namespace
