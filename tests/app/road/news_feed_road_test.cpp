#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/server_clock.h"
#include "data/player/user_info.h"
#include "features/meta/social/feed/feed_replays.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/feed/stamina_rows.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/profile/user_action_log.h"
#include "features/modes/lab/masters_lab_menu.h"
#include "features/modes/lab/masters_lab_result.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "server/calls/news_feed.h"
#include "server/store/database.h"

namespace {

// A player alone on the local server: its house players are friends to be, and its bots play the rank event, whose
// first places are everyone's news.
class NewsFeedRoad : public ModeRoad {
 protected:
  NewsFeedRoad() {
    bots = 12;
    serverClock = "2027-01-06T12:00:00Z";
    StartServer();
  }

  // A new run of the game, which begins with what the last one fetched forgotten.
  void Relaunch() {
    Launch();
    WaitForHub();
  }

  // A post of the friend's that the server would have made at the friend's last level-up or purchase.
  void SeedPost(const std::string& id, const std::string& author, const std::string& type, const std::string& param) {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const DateTime made = Util::GetServerTime();
    store.Run(
        "INSERT INTO social_posts (id, author_id, type, param, global, created_at, expire_at) "
        "VALUES (?, ?, ?, ?, 0, ?, ?)",
        id, author, type, param, made, made.AddDays(3));
  }
  int Likes(const std::string& postId) {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    return static_cast<int>(store.Query("SELECT 1 FROM social_likes WHERE post_id = ?", postId).Count());
  }

  // The posts come newest first, and the legends that the house players summoned on their day stand above their
  // first places: the feed is dragged up, as a player would, until the target shows.
  void ScrollFeedTo(const std::string& target) {
    driver->WaitUntil(
        [&] {
          if (driver->IsVisible(target)) return true;
          driver->Drag("socialScrollView", "staminaRequests");
          return false;
        },
        target);
    driver->Wait(1);  // the list comes to rest
  }

  // The first house player to ask is taken as a friend, at the first look at the mail.
  std::string BefriendTheFirstToAsk() {
    Tap("mail");
    Tap("requests");
    driver->WaitFor("request/accept");
    Tap("request/accept");
    driver->WaitUntil([&] { return Player()->FriendInfos.Count() == 1; }, "the new friend");
    return Player()->FriendInfos[0]->objectId;
  }

  void OpenFeed() {
    Tap("mail");
    Tap("newsTab");
  }
  void CloseAll() {
    for (int i = 0; i < 3; ++i) {
      driver->Back();
      driver->Wait(1);
    }
  }
};

bool LabIsUp() { return Scenes::Find<MastersLabMenu>() && !Scenes::Find<GameView>(); }

bool ReplayIsUp() { return bool(Scenes::Find<ReplayController>()) && bool(Scenes::Find<GameView>()); }

}  // namespace

TEST_F(NewsFeedRoad, APostIsCongratulatedStaminaIsAskedForAndTakenABattleReplayedAndAllOfItIsInTheActionLog) {
  FirstStart();
  WaitForTheBotsDay();
  // Spent on the way here, so that the friends' stamina has room.
  SeedPlayer([](Dict& profile) {
    profile.Set("Stamina", 10);
    profile.Set("LastStaminaSpent", "2027-01-06T12:00:00Z");
  });
  Launch();
  WaitForHub();

  // A house player asked for friendship at the first look at the mail.
  Tap("mail");
  Tap("requests");
  driver->WaitFor("request/accept");
  Tap("request/accept");
  driver->WaitUntil([&] { return Player()->FriendInfos.Count() == 1; }, "the new friend");
  const std::string pal = Player()->FriendInfos[0]->objectId;
  SeedPost("levelPost", pal, "LevelUp", "12");
  SeedPost("giftPost", pal, "Gift", "0");
  SeedPost("labPost", pal, "MastersLabClear", "{}");
  CloseAll();

  OpenFeed();
  driver->WaitFor("levelUp/congrat");
  driver->Wait(1);
  Shot("feed-posts");
  const int points = Player()->FriendPoint;
  Tap("levelUp/congrat");
  driver->WaitUntil([&] { return Likes("levelPost") == 1; }, "the congratulation");
  driver->Wait(2);
  Shot("feed-congrat-reward");
  driver->Back();
  driver->Wait(1);
  driver->WaitUntil([&] { return Player()->FriendPoint > points; }, "the congratulation's friend points");
  // The house players' own posts (a legend summoned while they played their day) may still wait for theirs.
  EXPECT_FALSE(Scenes::Find<NewsFeedMenu>()->socialActionList->GetAllItems<SocialActionBase>().Any(
      [](const Handle<SocialActionBase>& row) { return row->data->objectId == "levelPost" && row->CanCongrat(); }))
      << "congratulated once";

  // The friend's purchase, shared: the gold it gives is in the purse at once, as the server keeps it.
  ScrollFeedTo("gift/gift");
  const int goldBefore = Player()->Gold;
  Tap("gift/gift");
  driver->WaitUntil([&] { return Likes("giftPost") == 1; }, "the gift");
  driver->Wait(2);
  Shot("feed-gift-taken");
  driver->Back();
  driver->Wait(1);
  const int gold = StoredProfile(kFirstPlayer)["Gold"].To<int>();
  EXPECT_EQ(gold, goldBefore + 1000) << "a friend's purchase shares 1000 gold";
  EXPECT_EQ(Player()->Gold, gold) << "the purse that the top bar shows";

  // The friend's masters lab clear: its details leave their closing to the hub's back button.
  ScrollFeedTo("lab/details");
  Tap("lab/details");
  CloseByTheHubsBackButton("SocialMastersLabClearDetails");

  // A bot's first place of the rank event, watched again.
  ScrollFeedTo("firstRank/replay");
  Tap("firstRank/replay");
  driver->WaitUntil(ReplayIsUp, "the replay");
  driver->Wait(2);
  EXPECT_TRUE(Scenes::Find<GameView>()->master->Replaying);
  EXPECT_NE(Scenes::Find<ReplayController>()->title->GetText().find("#"), std::string::npos)
      << "named after the bot, tag and all";
  Shot("feed-replay");
  Tap("replay/quit");
  driver->WaitUntil([] { return !Scenes::Find<ReplayController>() && !Scenes::Find<GameView>(); }, "the replay's end");

  // Stamina: asked for, sent by the friend at its next turn, and taken.
  Tap("staminaRequests");
  driver->WaitFor("writer/askStamina");
  Tap("writer/askStamina");
  driver->WaitUntil([&] { return !Player()->StaminaPostId.empty(); }, "the request");
  driver->WaitFor("ownRequest/take");
  Shot("feed-stamina-asked");
  const std::string requestId = Player()->StaminaPostId;
  CloseAll();

  Relaunch();  // the house players take their turn at the game's look at its mail
  driver->WaitUntil([&] { return Likes(requestId) >= 1; }, "the friend's stamina");
  OpenFeed();
  Tap("staminaRequests");
  driver->WaitFor("ownRequest/take");
  driver->Wait(1);
  Shot("feed-stamina-sent");
  const int stamina = Player()->CurStamina();
  Tap("ownRequest/take");
  driver->WaitFor("YesNoPopupBox/yes");  // one friend's stamina does not fill the request
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return Player()->StaminaPostId.empty(); }, "the stamina taken");
  driver->Wait(2);
  Shot("feed-stamina-taken");
  EXPECT_EQ(Player()->CurStamina(), stamina + 15 * Likes(requestId));
  driver->Back();
  driver->Wait(1);
  CloseAll();

  // The action log lists the summons and the name the player chose.
  Tap("settings");
  Tap("tab2");
  Tap("record");
  driver->WaitFor("action");
  driver->Wait(1);
  Shot("action-log");
  const auto logged = [] {
    const Handle<UserActionRecordViewer> log = Scenes::Find<UserActionRecordViewer>();
    return log ? log->items.Select(
                     [](const Handle<UserActionRecordViewElement>& row) { return row->categoryName->GetText(); })
               : List<std::string>();
  };
  EXPECT_FALSE(logged().Empty());
  const List<std::string> before = logged();
  CloseAll();

  Relaunch();
  OpenFeed();
  driver->WaitFor("levelUp/congrat");
  driver->Wait(1);
  const auto levelRows = Scenes::Find<NewsFeedMenu>()->socialActionList->GetAllItems<UIListItemBase>().Where(
      [](const Handle<UIListItemBase>& row) { return row.Is<UIListItemSocialActionLevelUp>(); });
  ASSERT_EQ(levelRows.Count(), 1);
  EXPECT_FALSE(levelRows[0].As<UIListItemSocialActionLevelUp>()->levelupCongratBtn->IsInteractable())
      << "the congratulation lasts";
  Tap("staminaRequests");
  driver->WaitFor("writer/askStamina");
  driver->Wait(1);
  EXPECT_FALSE(Scenes::Find<NewsFeedMenu>()->staminaRequestWriter->btn->IsInteractable()) << "a new request must wait";
  CloseAll();
  Tap("settings");
  Tap("tab2");
  Tap("record");
  driver->WaitFor("action");
  driver->Wait(1);
  EXPECT_EQ(logged(), before);
  ExpectNoNotYet("the news feed");
}

// A deed of the player's own play, told by the server alone: the masters lab's first level won by touch is in the
// friend's feed, and in the player's, whose row opens the clear's details and, from them, the battle again.
TEST_F(NewsFeedRoad, AMastersLabClearIsToldToTheFriendsAndItsDetailsReplayTheBattle) {
  FirstStart();
  const std::string pal = BefriendTheFirstToAsk();
  CloseAll();

  Tap("mapBtn");
  driver->Wait(2);
  Tap("MastersLab");
  driver->WaitUntil(LabIsUp, "the lab");
  driver->Wait(0.5f);
  Tap("start");
  PlayBattle(BestCombinationBot);
  ASSERT_TRUE(Battle()->master->battleStatus->Clear) << PlayedBattle();
  const int held = Battle()->master->User()->Artifacts.Count();
  driver->WaitUntil([] { return bool(Scenes::Find<MastersLabResult>()); }, "the result");
  ReadOn([&] { return driver->IsVisible("btnNext"); });
  Tap("btnMenu");
  driver->WaitUntil([] { return !Scenes::Find<MastersLabMenu>(Search::WithInactive); }, "the map");

  // The friend's feed reads it: the posts of the friend's friends.
  const std::string me = Player()->objectId;
  {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const DateTime now = Util::GetServerTime();
    const List<FeedPost> friends = NewsFeed(store).News({me, pal}, now.AddDays(-3), now, 20);
    EXPECT_TRUE(friends.Any([&](const FeedPost& post) {
      return post.type == "MastersLabClear" && post.authorId == me;
    })) << "the clear in the friend's feed";
  }

  Tap("homeBtn");
  driver->Wait(1);
  OpenFeed();
  ScrollFeedTo("lab/details");
  Shot("feed-lab-clear");
  Tap("lab/details");
  driver->WaitUntil([] { return bool(Scenes::Find<SocialMastersLabClearDetails>()); }, "the details");
  driver->Wait(1);
  EXPECT_EQ(Scenes::Find<SocialMastersLabClearDetails>()->createdArtifact.Count(), held) << "the artifacts held";
  Shot("feed-lab-details");
  Tap("dialog/replay");
  driver->WaitUntil(ReplayIsUp, "the replay");
  driver->Wait(2);
  EXPECT_TRUE(Scenes::Find<GameView>()->master->Replaying);
  EXPECT_TRUE(Scenes::Find<GameView>()->master.As<GMLab>()) << "the lab's own engine";
  Shot("feed-lab-replay");
  Tap("replay/quit");
  driver->WaitUntil([] { return !Scenes::Find<ReplayController>() && !Scenes::Find<GameView>(); }, "the replay's end");
  CloseByTheHubsBackButton("SocialMastersLabClearDetails");
  ExpectNoNotYet("the news feed");
}
