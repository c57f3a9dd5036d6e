#include "features/meta/social/social_menu.h"
#include "data/player/player_fixture.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "platform/widgets/controls.h"
#include "ui/screen_fixture.h"

namespace {

using SocialMenuTest = ScreenTest;

// What each tab shows: its page, and its highlighted form in place of its button, with the badge holder on whichever
// of the two is shown.
std::string Shown(const Handle<SocialMenu>& menu) {
  std::string shown;
  for (int i = 0; i < menu->tabBtns.Count(); ++i) {
    const bool page = menu->tabPages[i]->GetNode()->IsActive();
    const bool form = menu->tabActivated[i]->IsActive();
    const bool button = menu->tabBtns[i]->GetNode()->IsActive();
    const Handle<Node> holder = menu->tabNotiRoot[i]->Parent();
    const char* on = holder == menu->tabActivated[i] ? "form" : holder == menu->tabBtns[i]->GetNode() ? "button" : "?";
    shown += Format("{0}{1}{2}:{3} ", page ? "P" : "-", form ? "F" : "-", button ? "B" : "-", on);
  }
  return shown;
}

}  // namespace

// Opened on the mail tab, only the mail page shows; a tap on another tab's button moves the choice and the badges
// with it, and an index that names no tab shows every button and no page.
TEST_F(SocialMenuTest, TheChosenTabShowsItsFormAndCarriesItsBadge) {
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->tabActivated.Count(), 3);
  ASSERT_EQ(menu->tabNotiRoot.Count(), 3);
  EXPECT_EQ(Shown(menu), "--B:button --B:button PF-:form ");
  EXPECT_TRUE(menu->mailNoti->IsInside(menu->tabActivated[2]));
  menu->mailNoti->SetActive(true);
  Shot("social-tabs-mail");

  driver->Tap("friendsTab");
  EXPECT_EQ(Shown(menu), "--B:button PF-:form --B:button ");
  EXPECT_TRUE(menu->mailNoti->IsInside(menu->tabBtns[2]->GetNode()));
  EXPECT_TRUE(menu->newsFeedNoti->IsInside(menu->tabBtns[0]->GetNode()));
  Shot("social-tabs-friends");

  menu->SelectTab(7);
  EXPECT_EQ(Shown(menu), "--B:button --B:button --B:button ");
}
