#include <cstdlib>
#include <optional>
#include <tuple>

#include "core/server_clock.h"
#include "data/player/player_fixture.h"
#include "data/player/user_mail.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/social_menu.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/input.h"
#include "platform/widgets/scroll_view.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kFriendsTab = 1;
constexpr int kMailTab = 2;

class PullToFetchTest : public ScreenTest {
 protected:
  PullToFetchTest() {
    // Fetched a moment ago, the pages open without fetching: every fetch counted below is a pull's.
    MailBoxMenu::lastFetch = FriendMenu::lastFetch = DateTime::Now();
    offline->graphAnswer = R"({"data": {"userMails": {"edges": []}}})";
    const auto mail = New<UserMail>();
    mail->objectId = "mail-1";
    mail->Title = "Hello";
    mail->createdAt = Util::GetServerTime();
    const auto request = New<UserMail>();
    request->objectId = "request-1";
    request->Type = "FriendRequest";
    request->From = user;
    request->createdAt = Util::GetServerTime();
    mails = {mail, request};
    user->mails = mails;
  }
  ~PullToFetchTest() override { user->mails.Clear(); }  // the request names the player who holds it

  Handle<SocialMenu> OpenAt(int tab) {
    return Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, tab, hub); });
  }

  int Calls(const std::string& function) const {
    return offline->calls.Count([&](const auto& call) { return call.function == function; });
  }

  // Answers the waiting call to the function, which then waits no more.
  void Answer(const std::string& function, const Dict& reply) {
    const int call = offline->calls.FindIndex([&](const auto& each) { return each.function == function; });
    ASSERT_GE(call, 0) << function;
    const CloudCallback finish = offline->calls[call].finish;
    offline->calls.RemoveRange(call, 1);
    finish({.reply = reply});
    engine->Step();
  }

  // The finger goes down on the list, drags it and holds it `overrun` past its ends (above 0 past its top).
  void Pull(const Handle<ScrollView>& view, float overrun) {
    finger_ = *frontEnd->PointOf(*view->GetNode());
    for (int step = 0; step <= 4; ++step) {
      Input::InjectPointer(finger_ + Vec2{0, 8.0f * step}, true);
      engine->Step();
    }
    finger_ += Vec2{0, 32};
    ASSERT_TRUE(view->IsDragging());
    view->SetScroll(view->Scroll() + Vec2{0, overrun - view->Overscroll().y});
    engine->Step();
    ASSERT_NEAR(view->Overscroll().y, overrun, 0.01f);
  }
  void Hold(float seconds) {
    for (float held = 0; held < seconds; held += Engine::kFrameSeconds) {
      Input::InjectPointer(finger_, true);
      engine->Step();
    }
  }
  void LetGo() {
    Input::InjectPointer(finger_, false);
    engine->StepFrames(2);
  }

  List<Ref<UserMail>> mails;  // a mail and a friend request, which a fetch brings again
  Vec2 finger_;
};

struct Pulled {
  float overrun;
  float held;     // seconds
  float spinner;  // where it stands while the list fetches again, or 0 when it fetches nothing
};

// Held past an end of either of its lists for more than a second, more than 100 past it, the mail box fetches the mails
// once with the spinner at that end, and lets the list go when they have come. A shorter or a smaller pull asks
// nothing.
TEST_F(PullToFetchTest, TheMailBoxFetchesAListHeldPulledPastItsEndForASecond) {
  const auto menu = OpenAt(kMailTab);
  const Handle<MailBoxMenu> page = menu->GetPage<MailBoxMenu>();
  const Pulled cases[] = {{120, 1.2f, 240}, {-120, 1.2f, -260}, {120, 0.5f, 0},
                          {-120, 0.9f, 0},  {95, 1.5f, 0},      {-95, 1.5f, 0}};
  for (const int tab : {0, 1}) {
    menu->SelectTab(kMailTab);
    page->OnClickToggleTab(tab);
    Settle();
    const Handle<ScrollView> view = tab == 0 ? page->socialScrollView : page->friendScrollView;
    for (const auto& [overrun, held, spinner] : cases) {
      SCOPED_TRACE(Format("{0} pulled {1} for {2} s", tab == 0 ? "mails" : "requests", overrun, held));
      const int before = Calls("FetchUserMail");
      Pull(view, overrun);
      Hold(held);
      if (spinner != 0) {
        EXPECT_EQ(Calls("FetchUserMail"), before + 1);
        EXPECT_TRUE(page->loadingIndicator->IsActive());
        EXPECT_EQ(page->loadingIndicator->LocalPosition().y, spinner);
        EXPECT_TRUE(view->IsDragging()) << "held until the mails have come";
        Answer("FetchUserMail", {{"Mails", List<Value>()}});
        EXPECT_FALSE(view->IsDragging()) << "let go";
        EXPECT_FALSE(page->loadingIndicator->IsActive());
        EXPECT_FALSE(page->loadingTip->IsActive());
        user->mails = mails;
        page->UpdateMailList();
      }
      LetGo();
      Settle();
      EXPECT_EQ(Calls("FetchUserMail"), before) << "nothing more asked, nothing asked by a short pull";
      EXPECT_FALSE(page->loadingIndicator->IsActive());
      EXPECT_FALSE(page->loadingTip->IsActive());
      EXPECT_NEAR(view->Overscroll().y, 0, 0.5f) << "back within its ends";
    }
  }
}

// The friends' list fetches again when it is held more than 70 down past its top or 100 up past its bottom.
TEST_F(PullToFetchTest, TheFriendListFetchesWhenHeldPulledPastItsEndForASecond) {
  const auto menu = OpenAt(kFriendsTab);
  const Handle<FriendMenu> page = menu->GetPage<FriendMenu>();
  const Pulled cases[] = {{80, 1.2f, 240}, {-110, 1.2f, -260}, {80, 0.5f, 0},
                          {-110, 0.9f, 0}, {65, 1.5f, 0},      {-95, 1.5f, 0}};
  for (const auto& [overrun, held, spinner] : cases) {
    SCOPED_TRACE(Format("pulled {0} for {1} s", overrun, held));
    const int before = Calls("FetchMyFriends");
    Pull(page->socialScrollView, overrun);
    Hold(held);
    if (spinner != 0) {
      EXPECT_EQ(Calls("FetchMyFriends"), before + 1);
      EXPECT_TRUE(page->loadingIndicator->IsActive());
      EXPECT_EQ(page->loadingIndicator->LocalPosition().y, spinner);
      EXPECT_TRUE(page->socialScrollView->IsDragging()) << "held until the friends have come";
      Answer("FetchMyFriends", {{"FriendList", List<Value>()}});
      EXPECT_FALSE(page->socialScrollView->IsDragging()) << "let go";
      EXPECT_FALSE(page->loadingIndicator->IsActive());
    }
    LetGo();
    Settle();
    EXPECT_EQ(Calls("FetchMyFriends"), before) << "nothing more asked, nothing asked by a short pull";
    EXPECT_FALSE(page->loadingIndicator->IsActive());
    EXPECT_FALSE(page->loadingTip->IsActive());
  }
}

// The tip of a pulled list: hidden within the list's give, and fully shown from 80 past the top or 110 past the bottom.
TEST_F(PullToFetchTest, TheTipBrightensAsAListIsPulled) {
  const struct {
    float overrun;
    bool shown;
    float alpha;
  } cases[] = {{10, false, 0}, {-15, false, 0}, {45, true, 0.5f}, {80, true, 1}, {-60, true, 0.5f}, {-110, true, 1}};
  for (const int tab : {kMailTab, kFriendsTab}) {
    const auto menu = OpenAt(tab);
    const Handle<Widget> tip =
        tab == kMailTab ? menu->GetPage<MailBoxMenu>()->loadingTip : menu->GetPage<FriendMenu>()->loadingTip;
    const Handle<ScrollView> view = tab == kMailTab ? menu->GetPage<MailBoxMenu>()->socialScrollView
                                                    : menu->GetPage<FriendMenu>()->socialScrollView;
    for (const auto& [overrun, shown, alpha] : cases) {
      Pull(view, overrun);
      EXPECT_EQ(tip->IsActive(), shown) << tab << " at " << overrun;
      if (shown) EXPECT_FLOAT_EQ(tip->GetAlpha(), alpha) << tab << " at " << overrun;
      LetGo();
      Settle();
    }
    menu->Close();
    Settle();
  }
}

// On a screen of any height, the spinner of a list held pulled past an end stands as far from that end as it does on
// a 540 x 960 screen: just past it, and not over the list's rows on a tall screen. So does the tip, also for the mail
// box's requests when the screen changed while they were shown.
TEST_F(PullToFetchTest, TheSpinnerAndTheTipKeepTheirPlaceAgainstThePulledEndOnEveryScreen) {
  const struct {
    int tab;
    int mailTab;  // of the mail box: 0 the mails, 1 the friend requests
    float overrun;
    const char* shot;
  } cases[] = {{kMailTab, 0, 120, "mails-past-top"},     {kMailTab, 0, -120, "mails-past-end"},
               {kMailTab, 1, 120, "requests-past-top"},  {kMailTab, 1, -120, "requests-past-end"},
               {kFriendsTab, 0, 80, "friends-past-top"}, {kFriendsTab, 0, -110, "friends-past-end"}};
  const char* shots = std::getenv("VORENDAL_SHOTS");
  for (const auto& [tab, mailTab, overrun, shot] : cases) {
    const auto menu = OpenAt(tab);
    const Handle<MailBoxMenu> mailBox = menu->GetPage<MailBoxMenu>();
    const Handle<FriendMenu> friends = menu->GetPage<FriendMenu>();
    if (tab == kMailTab) mailBox->OnClickToggleTab(mailTab);
    Settle();
    const Handle<ScrollView> view = tab == kFriendsTab ? friends->socialScrollView
                                    : mailTab == 0     ? mailBox->socialScrollView
                                                       : mailBox->friendScrollView;
    const Handle<Node> spinner = tab == kFriendsTab ? friends->loadingIndicator : mailBox->loadingIndicator;
    const Handle<Widget> tip = tab == kFriendsTab ? friends->loadingTip : mailBox->loadingTip;
    const std::string fetch = tab == kFriendsTab ? "FetchMyFriends" : "FetchUserMail";
    std::optional<float> onDesignScreen;
    std::optional<float> tipOnDesignScreen;
    // The last screen's notch takes 60 from its top.
    for (const auto& [width, height, notch] :
         {std::tuple{540, 960, 0}, std::tuple{768, 1024, 0}, std::tuple{540, 1260, 0}, std::tuple{540, 1260, 60}}) {
      SCOPED_TRACE(Format("{0} at {1}x{2} under a notch of {3}", shot, width, height, notch));
      Screen::SetSize(width, height);
      Screen::SetSafeArea({0, 0, static_cast<float>(width), static_cast<float>(height - notch)});
      engine->StepFrames(3);
      Pull(view, overrun);
      Hold(1.2f);
      ASSERT_TRUE(spinner->IsActive());
      // How far a widget's middle stands within the pulled end, in the units of its parent.
      const Rect panel = view->LocalRect();
      const auto fromEnd = [&](const Widget& widget) {
        const Handle<Node> parent = widget.GetNode()->Parent();
        const Vec3 endPoint = view->GetNode()->ToWorld({0, overrun > 0 ? panel.Top() : panel.Bottom(), 0});
        const float end = parent->ToLocal(endPoint).y;
        const float middle = parent->ToLocal(widget.WorldCenter()).y;
        return overrun > 0 ? end - middle : middle - end;
      };
      const float pastEnd = fromEnd(*spinner->Get<Widget>());
      if (!onDesignScreen) onDesignScreen = pastEnd;
      EXPECT_NEAR(pastEnd, *onDesignScreen, 0.5f) << "from the pulled end";
      EXPECT_GT(pastEnd, 0) << "within the list";
      ASSERT_TRUE(tip->IsActive());
      const float tipFromEnd = fromEnd(*tip);
      if (!tipOnDesignScreen) tipOnDesignScreen = tipFromEnd;
      EXPECT_NEAR(tipFromEnd, *tipOnDesignScreen, 0.5f) << "the tip from the pulled end";
      if (shots && notch == 0) driver->Shot(Format("{0}/{1}-{2}x{3}.png", shots, shot, width, height));
      Answer(fetch, tab == kFriendsTab ? Dict{{"FriendList", List<Value>()}} : Dict{{"Mails", List<Value>()}});
      if (tab == kMailTab) {
        user->mails = mails;
        mailBox->UpdateMailList();
      }
      LetGo();
      Settle();
    }
    Screen::SetSize(540, 960);
    menu->Close();
    Settle();
  }
}

}  // namespace
