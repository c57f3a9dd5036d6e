#include "app/road/mode_road.h"

#include "app/hub/main_menu.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/view/scene/game_view.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "features/meta/social/mail/mail_box_menu.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "server/store/database.h"

namespace {

// A player who has a reward waiting and a friend request from a long-named veteran, as the server delivers them.
class MailRoad : public ModeRoad {
 protected:
  void SeedMailBox() {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const std::string me = Player()->objectId;
    store.Run("INSERT INTO accounts (id, username) VALUES ('veteran', 'veteran')");
    const Dict veteran{{"objectId", "b0"},
                       {"Nickname", "Bramblethorn the Unwavering#0042"},
                       {"Level", 87},
                       {"LastMailFetch", "2030-01-01T00:00:00Z"}};
    store.Run("INSERT INTO players VALUES ('b0', 'veteran', ?, '{}')", ToJson(veteran));
    const auto mail = [&](const std::string& id, const Dict& record, const Value& sender) {
      Dict stored = record;
      stored.Set("objectId", id);
      stored.Set("createdAt", "2026-01-01T00:00:00Z");
      store.Run("INSERT INTO mails VALUES (?, ?, ?, ?, NULL)", id, me, sender, ToJson(stored));
    };
    mail("gift",
         {{"Title", "A gift from the guild of lanterns, for every traveller who came this far"},
          {"Msg", "[RewardsInfo]"},
          {"Rewards", List<Value>{Dict{{"RewardType", "Gold"}, {"RewardValue", 123456}, {"Extra", -1}}}}},
         Value());
    mail("ask", {{"Type", "FriendRequest"}, {"Title", "MAIL_TITLE_FRIEND_REQUEST"}}, Value("b0"));
  }
  // The one mail of the box: an invitation to a legend-arena run.
  void SeedTicketMail() {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const Dict stored{{"objectId", "ticket"},
                      {"Type", "LegendArenaDirectTicket"},
                      {"Title", "An invitation to the legend arena from the keepers of the old amphitheatre"},
                      {"Msg", "One run among the legends, on the house."},
                      {"createdAt", "2026-01-01T00:00:00Z"}};
    store.Run("INSERT INTO mails VALUES ('ticket', ?, NULL, ?, NULL)", Player()->objectId, ToJson(stored));
  }
};

}  // namespace

TEST_F(MailRoad, AMailIsClaimedAndAFriendRequestAcceptedByTouchAndBothLastARestart) {
  FirstStart();
  SeedMailBox();
  Launch();
  WaitForHub();
  const int gold = Player()->Gold;

  Tap("mail");
  driver->WaitFor("mailRow/claim");
  Shot("mail-box");
  // The new player's welcome and the seeded gift.
  for (int mail = 0; mail < 2; ++mail) {
    Tap("mailRow/claim");
    driver->Wait(2);
    if (mail == 0) Shot("mail-reward");
    driver->Back();
    driver->Wait(1);
  }
  EXPECT_EQ(Player()->Gold, gold + 10000 + 123456);
  EXPECT_FALSE(driver->IsVisible("mailRow/claim"));
  EXPECT_TRUE(driver->IsVisible("mailRow/delete")) << "a claimed mail may be thrown away";

  const int cash = Player()->Cash;
  Tap("mailRow/choose");
  driver->WaitFor("reward/pick");
  Tap("pick#2");
  Tap("pick#2");
  Shot("mail-select-box");
  Tap("unpick#1");  // a chosen one goes back, and its place is filled again
  Tap("pick#3");
  Tap("claimChoice");
  Tap("yes");
  driver->WaitUntil([&] { return Player()->Cash == cash + 60; }, "the chosen gifts");
  EXPECT_EQ(Player()->FriendPoint, 200);
  driver->Wait(2);
  driver->Back();
  driver->Wait(1);
  EXPECT_FALSE(driver->IsVisible("mailRow/choose")) << "the box is taken";
  // The badges count it no more while the box is open: the hub's count is the mails left, the request.
  const auto unclaimed = [&] {
    return Player()->mails.Count([](const Ref<UserMail>& mail) { return !mail->Claimed; });
  };
  EXPECT_EQ(MainMenu::Instance->mailNotiNum->GetText(), std::to_string(unclaimed())) << "the hub's count after the box";

  Tap("requests");
  driver->WaitFor("request/accept");
  Shot("mail-requests");
  // The sender's profile answers their request by the mail's own accept, not by a request back.
  Tap("request/profile");
  driver->WaitUntil([] { return bool(Scenes::Find<UserProfilePopup>()); }, "the sender's profile");
  driver->Wait(1);
  Shot("mail-sender-profile");
  EXPECT_TRUE(driver->IsVisible("askFriend"));
  EXPECT_FALSE(Scenes::Find<UserProfilePopup>()->inviteBtn->IsInteractable()) << "no request back";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<UserProfilePopup>(); }, "the profile closed");
  // Pulled past its end and let go at once, the list stays; held there for a second, the mails are fetched again.
  const DateTime fetched = MailBoxMenu::lastFetch;
  driver->Grab("request/level");
  driver->MoveTo("refuseAll");
  driver->LetGo();
  driver->Wait(0.5f);
  EXPECT_EQ(MailBoxMenu::lastFetch, fetched);
  driver->Grab("request/level");
  driver->MoveTo("refuseAll", 1.5f);
  Shot("mail-pulled");
  driver->LetGo();
  driver->WaitUntil([&] { return MailBoxMenu::lastFetch != fetched; }, "the mails fetched again");
  const int requests = Player()->mails.Count([](const Ref<UserMail>& mail) { return mail->Type == "FriendRequest"; });
  Tap("request/accept");
  driver->WaitUntil([&] { return Player()->FriendInfos.Count() == 1; }, "the new friend");
  const std::string newFriend = Player()->FriendInfos[0]->objectId;
  const auto requestsLeft = [&] {
    return Player()->mails.Count([](const Ref<UserMail>& mail) { return mail->Type == "FriendRequest"; });
  };
  EXPECT_EQ(requestsLeft(), requests - 1);
  driver->Wait(1);
  driver->Back();  // the hub's purse has the chosen diamonds without a restart
  WaitForHub();
  driver->WaitFor("cashPill");  // the top bar slides back in
  driver->Expect("cashPill", std::to_string(Player()->Cash));
  EXPECT_EQ(Player()->Cash, cash + 60);
  // The requests still waiting were seen in the box: the badge has nothing new to tell. The look lasts as long as
  // the session, so after a restart the badge counts every request still waiting, as the box holds them.
  const auto waiting = [&] { return Player()->mails.Count([](const Ref<UserMail>& mail) { return !mail->Claimed; }); };
  ASSERT_GE(waiting(), 1);
  EXPECT_FALSE(MainMenu::Instance->mailNoti->IsActiveInScene()) << "the mail badge over mails already seen";

  Launch();
  WaitForHub();
  driver->Wait(1);  // the hub fetches the mails again
  EXPECT_TRUE(MainMenu::Instance->mailNoti->IsActiveInScene()) << "the mail badge after a restart";
  EXPECT_EQ(MainMenu::Instance->mailNotiNum->GetText(), std::to_string(waiting()));
  Tap("mail");
  driver->WaitFor("mailRow/delete");
  EXPECT_FALSE(driver->IsVisible("mailRow/claim")) << "the mails stay claimed";
  EXPECT_FALSE(driver->IsVisible("mailRow/choose"));
  driver->Wait(1);
  EXPECT_EQ(requestsLeft(), requests - 1) << "the answered request is gone";
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  const std::string notes = store.Query("SELECT notes FROM players WHERE id = ?", newFriend)[0]["notes"].AsText();
  EXPECT_TRUE(Text::Contains(notes, Player()->objectId)) << "a friend of the new friend";
}

TEST_F(MailRoad, AnInvitationMailOpensALegendArenaRunAndIsUsedUpByIt) {
  FirstStart();
  SeedTicketMail();
  Launch();
  WaitForHub();
  Tap("mail");
  driver->WaitFor("mailRow/enter");
  Shot("mail-ticket");
  Tap("mailRow/enter");
  driver->WaitFor("YesNoPopupBox/yes");
  Shot("mail-ticket-ask");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return bool(Scenes::Find<GameView>()); }, "the legend run");
  const Handle<GameView> battle = Scenes::Find<GameView>();
  EXPECT_EQ(battle->master->battleOrigin->Mod, "LegendArena");
  // The page opened it and hears it, hidden beneath it with its menu; the hub's quest counters reached it that way.
  const Handle<MailBoxMenu> page = Scenes::Find<MailBoxMenu>(Search::WithInactive);
  EXPECT_TRUE(battle->father.Is<MailBoxMenu>());
  EXPECT_FALSE(page->IsActive());
  EXPECT_FALSE(page->father->IsActive());
  EXPECT_FALSE(battle->eventListeners.Empty());
  EXPECT_EQ(Player()->LegendArenaPlayedCount, 1);
  EXPECT_EQ(Player()->LegendArenaTicket, 0) << "the purse's tickets are not touched";
  EXPECT_FALSE(Player()->mails.Any([](const Ref<UserMail>& mail) { return mail->objectId == "ticket"; }));
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  EXPECT_TRUE(store.Query("SELECT id FROM mails WHERE id = 'ticket'").Empty()) << "the server took the mail";
  ExpectNoNotYet("the legend run");
}
