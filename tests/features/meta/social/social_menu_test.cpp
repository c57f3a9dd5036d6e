#include "features/meta/social/social_menu.h"
#include "core/local_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "features/meta/social/friends/friend_menu.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "platform/render/screen.h"
#include "platform/scene/front_end.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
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

// The count of friends, the largest too, rides on the friends' tab, chosen or not, clear of the tab's own word: it
// reads as the friends' count, not as a count of the mail beside it.
TEST_F(SocialMenuTest, TheFriendCountStandsOnTheFriendsTab) {
  // The most a player may have: every extra slot bought, at a high level.
  user->ExtraFriendSlot = MasterTable::Const()->MaxExtraFriendSlot;
  user->Level = 99;
  while (user->FriendInfos.Count() < user->GetMaxFriendCount()) user->FriendInfos.Add(New<UserBase>());
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->friendCnt->GetText(), Format("{0}/{0}", user->GetMaxFriendCount()));
  for (const int tab : {2, 1}) {
    menu->SelectTab(tab);
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
      Screen::SetSize(width, height);
      engine->StepFrames(3);
      const std::string where = Format("{0}x{1} with tab {2} chosen", width, height, tab);
      const Handle<Node> friends = menu->tabNotiRoot[1]->Parent()->Parent();
      Rect count;
      Rect tabPlace;
      Handle<Label> word;
      for (const SeenWidget& seen : frontEnd->VisibleWidgets()) {
        if (seen.node == menu->friendCnt->GetNode()) count = seen.place;
        if (seen.node == friends) tabPlace = seen.place;
        if (seen.node->IsInside(friends) && seen.text == ClientUtil::GetLocalStr("TAB_FRIENDS"))
          word = seen.node->Get<Label>();
      }
      ASSERT_FALSE(count.IsEmpty()) << where;
      ASSERT_TRUE(word) << where;
      EXPECT_EQ(count.Intersection(tabPlace), count) << "the count off the friends' tab at " << where;
      const std::optional<Rect> countByWord = Widget::BoundsOf(menu->friendCnt->GetNode(), word->GetNode());
      ASSERT_TRUE(countByWord) << where;
      EXPECT_FALSE(countByWord->Overlaps(word->PrintedRect())) << "the count over the tab's word at " << where;
      EXPECT_FALSE(menu->friendCnt->IsTruncated()) << where;
    }
  }
  Screen::SetSize(540, 960);
  engine->StepFrames(3);
  Shot("social-tabs-friend-count");
}

// A friend taken on from the mail page while the menu is open counts at once, not only when the menu is opened again.
TEST_F(SocialMenuTest, AFriendTakenOnFromTheMailCountsWhileTheMenuIsOpen) {
  const auto menu = Open<SocialMenu>("SocialMenu", [&](Handle<SocialMenu> social) { social->Init(user, 2, hub); });
  ASSERT_TRUE(menu);
  const int before = user->FriendInfos.Count();
  ASSERT_EQ(menu->friendCnt->GetText(), Format("{0}/{1}", before, user->GetMaxFriendCount()));
  const Handle<MailBoxMenu> mail = menu->GetPage<MailBoxMenu>();
  ASSERT_TRUE(mail);
  offline->calls.Clear();
  mail->OnAcpt("request", menu->tabBtns[0]);
  ASSERT_FALSE(offline->calls.Empty());
  ASSERT_EQ(offline->calls.Last().function, "AcceptFriend");
  offline->calls.Last().finish({.reply = {{"ErrNo", "0"}, {"objectId", "ally"}, {"Nickname", "Ally#7"}}});
  Settle();
  ASSERT_EQ(user->FriendInfos.Count(), before + 1);
  EXPECT_EQ(menu->friendCnt->GetText(), Format("{0}/{1}", before + 1, user->GetMaxFriendCount()));
  Shot("social-friend-taken-on");
}
