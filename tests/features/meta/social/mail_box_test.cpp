#include "core/server_clock.h"
#include "data/player/player_fixture.h"
#include "data/player/user_mail.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/mail/reward_select_box.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/meta/social/profile/validate_failer_list.h"
#include "features/meta/social/social_menu.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/wait_boxes.h"
#include "ui/framework/popup_controller.h"
#include "ui/screen_fixture.h"

namespace {

using MailBoxTest = ScreenTest;

int MailFetches(const TestPlayerHost& host) {
  return host.calls.Count([](const auto& call) { return call.function == "FetchUserMail"; });
}

}  // namespace

// The mail box fetches when it opens, but not while a lesson that mails its own gift holds the fetch back.
TEST_F(MailBoxTest, ALessonThatMailsItsGiftHoldsTheFetchBack) {
  for (const bool held : {true, false}) {
    MailBoxMenu::lastFetch = {};
    services.holdsMail = held;
    const int before = MailFetches(*offline);
    const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
    EXPECT_EQ(MailFetches(*offline) - before, held ? 0 : 1) << (held ? "held" : "free");
    menu->Close();
    Settle();
  }
}

// A fetch whose players' mails never answer keeps the page waiting until it is left; shown again, it fetches anew.
TEST_F(MailBoxTest, AFetchThatNeverAnswersEndsItsWaitWhenThePageIsLeft) {
  MailBoxMenu::lastFetch = {};
  offline->graphAnswer = "";
  const int before = MailFetches(*offline);
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  const auto finishFetch = [&] {
    const int call = offline->calls.FindIndex([](const auto& each) { return each.function == "FetchUserMail"; });
    ASSERT_GE(call, 0);
    const CloudCallback finish = offline->calls[call].finish;
    offline->calls.RemoveRange(call, 1);
    finish({.reply = {{"Mails", List<Value>()}}});
    Settle();
  };
  finishFetch();
  menu->SelectTab(1);
  Settle();
  menu->SelectTab(2);
  Settle();
  EXPECT_EQ(MailFetches(*offline) - before, 1) << "the second fetch was asked for";
  finishFetch();
  menu->Close();
  Settle();
}

// The delete of every friend request and the look-up of a sender's profile that the server did not take show the
// server's message as it stands, without looking it up; the requests stay and no profile opens.
TEST_F(MailBoxTest, ARefusedDeleteOfTheRequestsOrProfileShowsTheServersMessage) {
  const auto sender = New<UserBase>();
  sender->objectId = "sender-1";
  const auto request = New<UserMail>();
  request->objectId = "request-1";
  request->Type = "FriendRequest";
  request->From = user;
  request->createdAt = Util::GetServerTime();
  user->mails = {request};
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  const Handle<MailBoxMenu> page = menu->GetPage<MailBoxMenu>();
  const struct {
    const char* function;
    const char* error;
    std::function<void()> ask;
  } cases[] = {
      {"DeleteUserFriendRequestMails", "UNABLE_TO_CONNECT_CHECK_NETWORK",
       [&] {
         page->DeleteAllFriendRequests();
         Settle();
         driver->Tap("yes");
       }},
      {"GetUserProfileInfo", "USER_NOT_FOUND", [&] { page->ShowProfile(sender); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.function);
    each.ask();
    const int call = offline->calls.FindIndex([&](const auto& one) { return one.function == each.function; });
    ASSERT_GE(call, 0);
    offline->calls[call].finish({.failed = true, .error = each.error});
    Settle();
    ASSERT_FALSE(hub->toasts.Empty());
    EXPECT_EQ(hub->toasts.Last(), each.error);
  }
  EXPECT_EQ(user->mails.Count(), 1) << "the request stays";
  EXPECT_TRUE(Scenes::FindAll<UserProfilePopup>().Empty());
  user->mails.Clear();  // the request names the player who holds it
}

// The requests deleted all at once, the button goes with them; when a new request comes, it shows again and answers.
TEST_F(MailBoxTest, TheDeleteOfAllRequestsAnswersAgainWhenANewRequestComes) {
  const auto requestFrom = [&](const std::string& id) {
    const auto request = New<UserMail>();
    request->objectId = id;
    request->Type = "FriendRequest";
    request->From = user;
    request->createdAt = Util::GetServerTime();
    return request;
  };
  user->mails = {requestFrom("request-1")};
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  const Handle<MailBoxMenu> page = menu->GetPage<MailBoxMenu>();
  page->DeleteAllFriendRequests();
  Settle();
  driver->Tap("yes");
  const int call =
      offline->calls.FindIndex([](const auto& each) { return each.function == "DeleteUserFriendRequestMails"; });
  ASSERT_GE(call, 0);
  offline->calls[call].finish({.reply = {{"ErrNo", "0"}}});
  Settle();
  EXPECT_TRUE(user->mails.Empty());
  EXPECT_FALSE(page->deleteAllFriendRequestBtn->IsActive());

  user->mails = {requestFrom("request-2")};
  page->OnMessage(nullptr, EPopupMsg::UserMailFetched, {});
  Settle();
  EXPECT_TRUE(page->deleteAllFriendRequestBtn->IsActive());
  EXPECT_TRUE(page->deleteAllFriendRequestBtn->IsInteractable()) << "a second delete of all can be asked";
  user->mails.Clear();  // the request names the player who holds it
}

// A battle or the shop opened from the mail box covers it while it is open; another screen does not.
TEST_F(MailBoxTest, TheMailBoxWaitsHiddenUnderABattleOrTheShopItOpened) {
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  const Handle<MailBoxMenu> page = menu->GetPage<MailBoxMenu>();
  ASSERT_TRUE(page->IsActive());
  const auto other =
      Show<PopupController>(R"(<Widget name="RewardPopup" component="PopupController" active="false"/>)");
  page->OnMessage(other.Lock(), EPopupMsg::Opened, {});
  EXPECT_TRUE(page->IsActive());
  page->OnMessage(other.Lock(), EPopupMsg::Closed, {});
  for (const char* covering : {"Battle2", "ShopMenu"}) {
    const auto screen =
        Show<PopupController>(Format(R"(<Widget name="{0}" component="PopupController" active="false"/>)", covering));
    page->OnMessage(screen.Lock(), EPopupMsg::Opened, {});
    EXPECT_FALSE(page->IsActive()) << covering;
    page->OnMessage(screen.Lock(), EPopupMsg::Closed, {});
    EXPECT_TRUE(page->IsActive()) << covering;
  }
}

// The places' view moves only as far as brings the chosen place within 130 of its middle, and never past its limit.
TEST(RewardSelectBox, ThePlacesViewMovesOnlyAsFarAsItMust) {
  const struct {
    float current, placeX, limit, expected;
  } cases[] = {
      {0, 50, 130, 0},       // within reach already
      {0, 208, 130, 78},     // just far enough
      {0, 400, 130, 130},    // held at the limit
      {0, -300, 130, -130},  // the other way
      {100, 0, 130, 100},    // a place left of the middle that is still in reach
      {200, 0, 130, 130},    // the view is brought back within its limit
  };
  for (const auto& [current, placeX, limit, expected] : cases) {
    EXPECT_FLOAT_EQ(RewardSelectBoxPopup::GetSpringPos(current, placeX, limit), expected) << current << " " << placeX;
  }
}

// The refused battles are listed as the query gives them, each with why and when; one that came with what the game
// sent plays back, one without does nothing.
TEST_F(MailBoxTest, TheRefusedBattlesAreListedAndPlayBack) {
  offline->graphAnswer = R"({"data": {"gameValidateLogs": {"edges": [
      {"node": {"message": "Outpost 7", "detailMsg": "an action that the battle refuses",
                "SendedParam": {"originStatus": {"turn": 0}, "userActions": [{"Action": "GameStart"}]},
                "createdAt": "2026-03-07T14:05:09Z"}},
      {"node": {"message": "Outpost 8"}}]}}})";
  const auto rows = Open("ValidateFailerList")->GetAllInChildren<ValidateFailerView>();
  Shot("refused-battles");
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[0]->head->GetText(), "Outpost 7");
  EXPECT_EQ(rows[0]->detail->GetText(), "an action that the battle refuses");
  EXPECT_EQ(rows[0]->date->GetText(), "03/07/2026 14:05:09");
  EXPECT_EQ(rows[1]->detail->GetText(), "-") << "the template's text stays";
  rows[1]->OnClick();
  rows[0]->OnClick();
  EXPECT_EQ(services.events.Count([](const std::string& event) { return event.starts_with("replay"); }), 1);
  EXPECT_TRUE(services.events.Contains("replay of 1 actions"));
  EXPECT_FALSE(hub->packetWaitBox->IsOpen());
}

// The menu's badge of the news feed follows the hub's while the hub opened it; opened from a notice it stays off.
TEST_F(MailBoxTest, TheNewsBadgeFollowsTheHubs) {
  for (const bool fromHub : {true, false}) {
    services.newsBadge = false;
    const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) {
      social->Init(user, 2, fromHub ? Handle<ScenePopupController>(hub) : Handle<ScenePopupController>());
    });
    EXPECT_FALSE(menu->newsFeedNoti->IsActive());
    services.newsBadge = true;
    Settle();
    EXPECT_EQ(menu->newsFeedNoti->IsActive(), fromHub);
    services.newsBadge = false;
    Settle();
    EXPECT_FALSE(menu->newsFeedNoti->IsActive());
    menu->Close();
    Settle();
  }
}

// A sender's profile opens once: taps on the request while it is open stack no second one, and after it has closed
// the next tap opens it again.
TEST_F(MailBoxTest, ASendersProfileOpensOnce) {
  const auto request = New<UserMail>();
  request->objectId = "request-1";
  request->Type = "FriendRequest";
  request->From = user;  // the player's own profile needs no answer from a server
  request->createdAt = Util::GetServerTime();
  user->mails = {request};
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  const Handle<MailBoxMenu> page = menu->GetPage<MailBoxMenu>();
  const auto profiles = [] { return Scenes::FindAll<UserProfilePopup>().Count(); };
  page->ShowProfile(request->From);
  Settle();
  ASSERT_EQ(profiles(), 1);
  page->ShowProfile(request->From);
  Settle();
  EXPECT_EQ(profiles(), 1);
  Scenes::FindAll<UserProfilePopup>()[0]->Close();
  Settle();
  page->ShowProfile(request->From);
  Settle();
  EXPECT_EQ(profiles(), 1);
  user->mails.Clear();  // the request names the player who holds it
}

// The sender of a request has asked already: their profile, fetched or kept, offers no request back.
TEST_F(MailBoxTest, ASendersProfileOffersNoRequestBack) {
  const auto sender = New<UserBase>();
  sender->objectId = "sender-1";
  sender->Nickname = "Wren#0042";
  const auto request = New<UserMail>();
  request->objectId = "request-1";
  request->Type = "FriendRequest";
  request->From = sender;
  request->createdAt = Util::GetServerTime();
  user->mails = {request};
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  const Handle<MailBoxMenu> page = menu->GetPage<MailBoxMenu>();
  const auto lookUps = [&] {
    return offline->calls.Count([](const auto& call) { return call.function == "GetUserProfileInfo"; });
  };
  for (const bool kept : {false, true}) {
    page->ShowProfile(sender);
    Settle();
    if (!kept) {
      ASSERT_EQ(lookUps(), 1);
      const int call = offline->calls.FindIndex([](const auto& each) { return each.function == "GetUserProfileInfo"; });
      offline->calls[call].finish(
          {.reply = {{"ErrNo", "0"}, {"UserInfo", Dict{{"objectId", "sender-1"}, {"Nickname", "Wren#0042"}}}}});
      Settle();
    }
    EXPECT_EQ(lookUps(), 1) << "a profile fetched a moment ago is kept";
    const auto popups = Scenes::FindAll<UserProfilePopup>();
    ASSERT_EQ(popups.Count(), 1) << (kept ? "kept" : "fetched");
    EXPECT_TRUE(popups[0]->inviteBtn->IsActive()) << "no friend yet";
    EXPECT_FALSE(popups[0]->inviteBtn->IsInteractable()) << (kept ? "kept" : "fetched");
    popups[0]->Close();
    Settle();
  }
}
