#include "data/player/player_fixture.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/social_menu.h"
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
