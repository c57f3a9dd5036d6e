#include "app/road/mode_road.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

// The server's own players are there to be found: one is asked by touch, accepts, and gets a memo; the player's status
// message is written; and all of it is there again after a restart.
class FriendRoad : public ModeRoad {
 protected:
  // A new run of the game begins with what the last one fetched forgotten.
  void Relaunch() {
    FriendMenu::lastFetch = {};
    MailBoxMenu::lastFetch = {};
    SearchMenu::reqedFriend.Clear();
    Launch();
    WaitForHub();
  }
};

TEST_F(FriendRoad, APlayerIsFoundAskedAndBefriendedAndTheMemoAndStatusLastARestart) {
  FirstStart();
  Tap("mail");
  Tap("friendsTab");
  driver->WaitFor("friendsPage/search");
  Tap("friendsPage/status");
  driver->Type("Off to the marsh");
  Tap("saveStatus");
  driver->WaitUntil([&] { return Player()->StatusMsg == "Off to the marsh"; }, "the status message");

  Tap("friendsPage/search");
  Tap("nameInput");
  driver->Type("tamsin");
  Tap("find");
  driver->WaitFor("found/ask");
  driver->Wait(1);
  Shot("friend-search");
  Tap("found/profile");
  driver->WaitFor("askFriend");
  Shot("friend-profile");
  Tap("askFriend");  // the same request from the profile: the row's button goes off with it
  driver->Wait(1);
  driver->Back();
  driver->Wait(1);
  const auto found = Scenes::Find<SearchMenu>()->searchList->GetAllItems<UIListItemGuest>();
  ASSERT_EQ(found.Count(), 1);
  EXPECT_FALSE(found[0]->reqBtn->IsInteractable());
  driver->Back();
  driver->Wait(1);

  // The house player answers at the game's next look at its mail.
  Relaunch();
  Tap("mail");
  Tap("friendsTab");
  driver->WaitFor("friend/memo");
  Tap("friend/memo");
  driver->Type("Lends a water healer");
  Tap("saveMemo");
  ASSERT_EQ(Player()->FriendInfos.Count(), 1);
  const std::string tamsin = Player()->FriendInfos[0]->objectId;
  driver->WaitUntil([&] { return Player()->Memo.GetOr(tamsin).ToString() == "Lends a water healer"; }, "the memo");
  Shot("friend-list");

  Relaunch();
  EXPECT_EQ(Player()->StatusMsg, "Off to the marsh");
  EXPECT_EQ(Player()->Memo.GetOr(tamsin).ToString(), "Lends a water healer");
  Tap("mail");
  Tap("friendsTab");
  driver->WaitFor("friend/memo");
  EXPECT_TRUE(Player()->IsFriend(tamsin));
}
