#include "app/road/mode_road.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/social_menu.h"
#include "platform/device/child_process.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

// The server's own players are there to be found: one is asked by touch, accepts, and gets a memo; the player's status
// message is written; and all of it is there again after a restart.
class FriendRoad : public ModeRoad {
 protected:
  // A new run of the game, which begins with what the last one fetched forgotten.
  void Relaunch() {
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
  driver->Enter();
  driver->WaitUntil([&] { return Player()->StatusMsg == "Off to the marsh"; }, "the status message");

  Tap("friendsPage/search");
  Tap("nameInput");
  driver->Type("tamsin");
  driver->Enter();
  driver->WaitFor("found/ask");
  driver->Wait(1);
  Shot("friend-search");
  Tap("found/profile");
  driver->WaitFor("askFriend");
  Shot("friend-profile");
  Tap("askFriend");  // the same request from the profile: the row's button goes off with it
  driver->WaitFor("\"Friend request sent.\"");
  Shot("friend-asked");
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
  driver->WaitFor("friend/row");
  Tap("friend/row");  // the friend's context menu, whose memo button hands the keys to the row's memo
  driver->WaitFor("contextMemo");
  Shot("friend-context");
  Tap("contextMemo");
  driver->Type("Lends a water healer");
  driver->Enter();
  ASSERT_EQ(Player()->FriendInfos.Count(), 1);
  const std::string tamsin = Player()->FriendInfos[0]->objectId;
  driver->WaitUntil([&] { return Player()->Memo.GetOr(tamsin).ToString() == "Lends a water healer"; }, "the memo");
  Shot("friend-list");
  const Ref<UserInfo> me = Player();
  ExpectTheBarsPurseOver(Scenes::Find<SocialMenu>()->GetNode(),
                         {{"friendPoint", me->FriendPoint},
                          {"fireGem", me->FireGem},
                          {"waterGem", me->WaterGem},
                          {"earthGem", me->EarthGem},
                          {"superGem", me->SuperGem}},
                         "the social menu");
  driver->Expect("SocialMenu/friendCnt", Format("1/{0}", me->GetMaxFriendCount()));
  Tap("friend/card");  // the hero that the friend lends, in the card menu
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the card menu");
  driver->Wait(1);
  Shot("friend-card");
  driver->Back();
  driver->Wait(1);
  Tap("sort");
  Tap("\"By stars\"");
  driver->Wait(0.5f);

  Relaunch();
  EXPECT_EQ(Player()->StatusMsg, "Off to the marsh");
  EXPECT_EQ(Player()->Memo.GetOr(tamsin).ToString(), "Lends a water healer");
  Tap("mail");
  Tap("friendsTab");
  driver->WaitFor("friend/memo");
  driver->Expect("friend/memo", "Lends a water healer");
  driver->Expect("friendsPage/statusMsg", "Off to the marsh");
  EXPECT_TRUE(Player()->IsFriend(tamsin));
  EXPECT_EQ(Scenes::Find<SocialMenu>()->GetPage<FriendMenu>()->friendSortIndex, 2) << "the order chosen last time";
}

// Linden plays on a second device against the same server: finds Rowan by name and asks; Rowan accepts from the mail
// box; and Linden's game, started again, lists Rowan and writes a memo on him, which the server takes only from a
// friend.
TEST_F(FriendRoad, TwoGamesOnOneServerBefriendEachOther) {
  FirstStart();
  const std::string rowan = Player()->objectId;
  const std::string asks = LiveGameTest::FirstStartScript("Linden") + R"(wait-for mail
tap mail
wait-for friendsTab
tap friendsTab
wait-for friendsPage/search
tap friendsPage/search
wait-for nameInput
tap nameInput
type Rowan
enter
wait-for found/ask
tap found/ask
wait-for "Friend request sent."
shot {0}
wait 3
)";
  // The asker's game says that the ask went out: the picture is taken only once its toast is on the screen.
  const std::string asked = otherDevice.Path() + "/asked.png";
  std::unique_ptr<ChildProcess> linden = OtherGame("asks", Format(asks, asked));
  const auto lindensRequest = [&] {
    return Stored(
        "SELECT mails.id FROM mails JOIN players ON players.id = mails.sender_id "
        "WHERE mails.player_id = ? AND players.profile ->> 'Nickname' LIKE 'Linden#%'",
        rowan);
  };
  WaitForTheOtherGame([&] { return !lindensRequest().Empty() && File::Exists(asked); },
                      "Linden's request, and the toast that tells Linden it went out");
  linden.reset();

  Tap("mail");
  Tap("requests");
  driver->WaitFor("request/accept");
  const auto rows = Scenes::Find<MailBoxMenu>()->friendMailList->GetAllItems<UIListItemFriendRequest>();
  const int place = rows.FindIndex(
      [](const Handle<UIListItemFriendRequest>& row) { return row->GetData()->From->Nickname.starts_with("Linden#"); });
  ASSERT_GE(place, 0) << "Linden's request is listed";
  Shot("friend-two-games-request");
  Tap(Format("request/accept#{0}", place + 1));
  driver->WaitUntil([&] { return Player()->FriendInfos.Count() == 1; }, "the new friend");
  const std::string lindenId = Player()->FriendInfos[0]->objectId;
  EXPECT_TRUE(Player()->FriendInfos[0]->Nickname.starts_with("Linden#"));
  driver->Back();
  driver->Wait(1);

  const std::string writes = R"(wait-for mail
wait 2
tap mail
wait-for friendsTab
tap friendsTab
wait-for friend/row
tap friend/row
wait-for contextMemo
tap contextMemo
type Met on the second device
enter
wait 3
)";
  linden = OtherGame("writes", writes);
  const auto lindensMemo = [&] {
    const List<Dict> rows = Stored("SELECT profile FROM players WHERE id = ?", lindenId);
    return rows.Empty() ? std::string() : ParseJson(rows[0]["profile"].AsText()).Get("Memo").Get(rowan).ToString();
  };
  WaitForTheOtherGame([&] { return lindensMemo() == "Met on the second device"; }, "Linden's memo on Rowan");
  linden.reset();

  Relaunch();
  Tap("mail");
  Tap("friendsTab");
  driver->WaitFor("friend/row");
  EXPECT_TRUE(Player()->IsFriend(lindenId));
  Shot("friend-two-games-list");
  driver->Back();
  driver->Wait(1);

  // Each reads the other's posts: Linden asks for stamina on the news feed, and Rowan's feed lists it to answer.
  const std::string asksStamina = R"(wait-for mail
wait 2
tap mail
wait-for newsTab
tap newsTab
wait-for staminaRequests
tap staminaRequests
wait-for writer/askStamina
tap writer/askStamina
wait 3
)";
  linden = OtherGame("asks for stamina", asksStamina);
  const auto lindensPost = [&] {
    return Stored("SELECT id FROM social_posts WHERE author_id = ? AND type = 'StaminaReq'", lindenId);
  };
  WaitForTheOtherGame([&] { return !lindensPost().Empty(); }, "Linden's stamina request");
  linden.reset();
  const std::string postId = lindensPost()[0]["id"].AsText();

  NewsFeedMenu::ForgetAll();
  Tap("mail");
  Tap("newsTab");
  Tap("staminaRequests");
  driver->WaitFor("request/send");
  Shot("feed-two-games-request");
  Tap("request/send");
  driver->WaitUntil(
      [&] {
        return !Database(serverFolder.Path() + "/vorendal.sqlite")
                    .Query("SELECT 1 FROM social_likes WHERE post_id = ? AND player_id = ?", postId, rowan)
                    .Empty();
      },
      "Rowan's stamina for Linden");
}
