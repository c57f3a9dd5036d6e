#include "features/meta/social/profile/user_profile_popup.h"

#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/guild_info.h"
#include "data/player/player_fixture.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

using UserProfilePopupTest = ScreenTest;

// The last activity shows as a date only when the profile has one: a player the server knows no activity of shows
// none, where the empty date would read as the first day of the year 1.
TEST_F(UserProfilePopupTest, TheLastActivityShowsOnlyAKnownDate) {
  struct Case {
    const char* what;
    DateTime last;
    bool shown;
  };
  for (const Case& each : {Case{"no activity", DateTime{}, false},
                           Case{"active this week", DateTime::ParseUtc("2026-12-28T09:30:00Z"), true}}) {
    SCOPED_TRACE(each.what);
    const auto shown = New<UserBase>();
    shown->objectId = "Ash";
    shown->Nickname = "Ash#0001";
    shown->LastMailFetch = each.last;
    const auto profile =
        Open<UserProfilePopup>("UserProfilePopup", [&](Handle<UserProfilePopup> popup) { popup->OnInit(user, shown); });
    ASSERT_TRUE(profile);
    const std::string date = profile->lastLoginDate->GetText();
    EXPECT_EQ(!date.empty(), each.shown) << date;
    EXPECT_EQ(date.find("0001"), std::string::npos) << date;
    if (each.shown) EXPECT_NE(date.find("2026"), std::string::npos) << date;
    Shot(each.shown ? "profile-dated" : "profile-undated");
    profile->Close();
    Settle();
  }
}

// Another player's representative card shows in the large card view, with the transcendence skill its owner chose.
TEST_F(UserProfilePopupTest, TheRepresentativeCardShowsLargeWithItsOwnersChosenSkill) {
  const auto shown = New<UserBase>();
  shown->objectId = "Ash";
  shown->Nickname = "Ash#0001";
  shown->Level = 187;
  shown->StatusMsg = "Looking for a guild that raids every evening before the reset";
  shown->RepresentCard = CardInfo::CreateMockCardInfo(-1, MasterTable::Instance().MasterCard.First()->ID, 99, 5);
  shown->RepresentCard->objectId = "card-Ash";
  shown->RepresentCard->RepresentTRSlotIdx = 1;
  const auto profile =
      Open<UserProfilePopup>("UserProfilePopup", [&](Handle<UserProfilePopup> popup) { popup->OnInit(user, shown); });
  ASSERT_TRUE(profile);
  ASSERT_TRUE(profile->representCard->IsActive());
  EXPECT_EQ(profile->representCard->ci, shown->RepresentCard);
  EXPECT_EQ(profile->representCard->GetTrSkillIdx(), 1);
  Shot("profile-card");
}

// Another player's profile that the server does not give is told in the refusal's words, as a toast, and nothing
// opens.
TEST_F(UserProfilePopupTest, AProfileThatCannotBeFetchedIsToldInTheRefusalsWords) {
  List<std::string> toasts;
  UserProfilePopup::Show(user, "Ash", std::make_shared<Map<std::string, Ref<UserProfileCache>>>(), hub,
                         [&](EPopupMsg msg, List<Value> param) {
                           if (msg == EPopupMsg::RequireToastMsg) toasts.Add(param[0].ToString());
                         });
  const int call = offline->calls.FindIndex([](const auto& each) { return each.function == "GetUserProfileInfo"; });
  ASSERT_GE(call, 0);
  offline->calls[call].finish({.failed = true, .error = "USER_NOT_FOUND"});
  Settle();
  EXPECT_EQ(toasts, List<std::string>{ClientUtil::GetLocalStr("USER_NOT_FOUND")});
  EXPECT_NE(toasts[0], "USER_NOT_FOUND");
}

// The player's own profile opens at once, with the guild the player is known to be in and no question to the server;
// another's is fetched, with the wait box up only for the screens that ask for it.
TEST_F(UserProfilePopupTest, TheOwnProfileComesWithItsGuildAndAFetchShowsTheWaitBoxOnlyWhenAsked) {
  const auto cache = std::make_shared<Map<std::string, Ref<UserProfileCache>>>();
  user->GuildInfo = New<GuildInfo>();
  user->GuildInfo->Name = "Lanterns of the Northern Reach";
  user->GuildInfo->Level = 4;
  user->StarCount = 123456;
  user->TrStarCount = 7890;
  Handle<UserProfilePopup> own;
  UserProfilePopup::Show(
      user, user->objectId, cache, hub, [](EPopupMsg, List<Value>) {},
      [&](Handle<UserProfilePopup> popup) { own = popup; });
  Settle();
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->guildButton->IsActive());
  EXPECT_NE(own->guildName->GetText().find("Lanterns"), std::string::npos) << own->guildName->GetText();
  EXPECT_TRUE(offline->calls.Empty());
  Shot("profile-own-guild");
  own->Close();
  Settle();

  for (const bool waitBox : {false, true}) {
    SCOPED_TRACE(waitBox ? "wait box asked" : "no wait box");
    List<EPopupMsg> sent;
    UserProfilePopup::Show(user, "Ash", cache, hub, [&](EPopupMsg msg, List<Value>) { sent.Add(msg); }, {}, waitBox);
    ASSERT_FALSE(offline->calls.Empty());
    ASSERT_EQ(offline->calls.Last().function, "GetUserProfileInfo");
    offline->calls.Last().finish({.failed = true, .error = "UNABLE_TO_CONNECT_CHECK_NETWORK"});
    Settle();
    const List<EPopupMsg> expected =
        waitBox ? List<EPopupMsg>{EPopupMsg::WaitBoxOn, EPopupMsg::WaitBoxOff, EPopupMsg::RequireToastMsg}
                : List<EPopupMsg>{EPopupMsg::RequireToastMsg};
    EXPECT_EQ(sent, expected);
  }
}

}  // namespace
