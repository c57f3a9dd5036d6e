#include "app/road/mode_road.h"
#include "data/player/user_info.h"
#include "server/store/database.h"

namespace {

// A player who has a reward waiting and a friend request from a long-named veteran, as the server delivers them.
class MailRoad : public ModeRoad {
 protected:
  void SeedMailBox() {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const std::string me = store.Query("SELECT id FROM players")[0]["id"].AsText();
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
  Tap("mailRow/claim");
  driver->WaitUntil([&] { return Player()->Gold == gold + 123456; }, "the gold of the mail");
  driver->Wait(1);
  Shot("mail-reward");
  driver->Back();
  driver->Wait(1);
  EXPECT_TRUE(driver->IsVisible("mailRow/delete")) << "a claimed mail may be thrown away";

  Tap("requests");
  driver->WaitFor("request/accept");
  Shot("mail-requests");
  Tap("request/accept");
  driver->WaitUntil([&] { return Player()->IsFriend("b0"); }, "the new friend");
  driver->Wait(1);
  EXPECT_TRUE(driver->IsVisible("friendEmpty"));

  Launch();
  WaitForHub();
  Tap("mail");
  driver->WaitFor("mailRow/delete");
  EXPECT_FALSE(driver->IsVisible("mailRow/claim")) << "the mail stays claimed";
  Tap("requests");
  driver->Wait(1);
  EXPECT_FALSE(driver->IsVisible("request/accept")) << "the request is gone";
  Database store(serverFolder.Path() + "/vorendal.sqlite");
  EXPECT_TRUE(Text::Contains(store.Query("SELECT notes FROM players WHERE id = 'b0'")[0]["notes"].AsText(),
                             Player()->objectId));
}
