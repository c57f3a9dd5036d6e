/*
 * Works the guild's member screen from the master's side: choosing a row, changing a role,
 * accepting a request and opening a profile. An action passes through the menu or a request row,
 * in the hand-over through a yes/no box too, and then becomes a recorded server call whose answer
 * must show in user->GuildInfo. Where a limit is met, the test expects a toast and an empty
 * offline->calls instead. Tests that alter the guild while the screen is open call UpdateGuildInfo
 * before they look at the rows again. The text for a member's last activity is tested apart,
 * without a screen.
 */
#include "features/guild/guild_members.h"
#include "data/master/master_achievement.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/widgets/star_count_viewer.h"

// The member list: who may be given which role, and the asks to join, with the server's answers laid into the
// player's copy of the guild.
namespace {

class GuildMemberScreens : public GuildScreens {
 protected:
  GuildMemberScreens() { user->GuildInfo = GuildOf(user->objectId, "Master"); }

  Handle<GuildMembers> OpenMembers() {
    return Open<GuildMembers>("GuildMembers", [&](auto screen) { screen->Init(user); });
  }
  // Searches by the owner's player id, such as "other", not by the member record's id, such as
  // "m2". Callers look the row up again after UpdateGuildInfo instead of holding on to an earlier
  // handle.
  Handle<UIListItemGuildUser> RowOf(const Handle<GuildMembers>& screen, const std::string& id) {
    return screen->memberList->GetAllItems<UIListItemGuildUser>().Find(
        [&](const Handle<UIListItemGuildUser>& row) { return row->GetData()->Owner->objectId == id; });
  }
  // The first Settle lets the question appear, and the second lets the answer take effect, so that
  // the server call is there to be taken when this returns.
  void Confirm() {
    Settle();
    ASSERT_TRUE(Top<YesNoPopupBox>());
    Top<YesNoPopupBox>()->OnYesClicked();
    Settle();
  }
};

TEST_F(GuildMemberScreens, MembersGoByFameAndTheMenuOffersOnlyTheChangesTheirRoleAllows) {
  user->GuildInfo->Members[0]->Owner->Fame = 10;
  user->GuildInfo->Members[1]->Owner->Fame = 10;  // a tie keeps the stored order
  const auto screen = OpenMembers();
  const auto rows = screen->memberList->GetAllItems<UIListItemGuildUser>();
  // The guild also holds an applicant, who must not be counted among these rows.
  ASSERT_EQ(rows.Count(), 2) << "the applicant waits in the other tab";
  EXPECT_EQ(rows[0]->GetData()->Owner->objectId, user->objectId);
  EXPECT_TRUE(screen->tabRoot->IsActive()) << "the master takes requests";
  EXPECT_TRUE(screen->joinRequestNoti->IsActive());
  Shot("guild-members");

  // A master can neither remove themselves nor be made master again, so both buttons are off on
  // this row.
  screen->OnClick(rows[0]);
  EXPECT_FALSE(screen->context->kickBtn->IsInteractable()) << "the master's own row";
  EXPECT_FALSE(screen->context->masterBtn->IsInteractable());
  screen->OnClick(rows[0]);
  EXPECT_FALSE(screen->context->GetNode()->IsActive()) << "a second tap closes the menu";

  // The role is changed in the data behind the screen's back, so the rows have to be refreshed
  // before the menu is opened. A deputy can be made a normal member or be removed, but is not
  // offered the role they already hold.
  user->GuildInfo->Members[1]->Role = "SubMaster";
  screen->UpdateGuildInfo();
  screen->OnClick(RowOf(screen, "other"));
  EXPECT_TRUE(screen->context->normalBtn->IsInteractable());
  EXPECT_FALSE(screen->context->subMasterBtn->IsInteractable());
  EXPECT_TRUE(screen->context->kickBtn->IsInteractable());
  Shot("guild-member-menu");
}

TEST_F(GuildMemberScreens, AHandOverTakesTheRolesTheServerAnswersWith) {
  const auto screen = OpenMembers();
  screen->OnClick(RowOf(screen, "other"));
  // This only raises the question; the call goes out once Confirm has pressed yes.
  screen->ChangeRole_Master();
  Confirm();
  const TestPlayerHost::Call change = TakeCall("ChangeGuildUserRole");
  // The request names the member record, "m2", whereas the answer names players by user id,
  // "other".
  EXPECT_EQ(change.parameters["GuildUserID"], Value("m2"));
  EXPECT_EQ(change.parameters["Role"], Value("Master"));
  // The answer carries two changes: the target becomes Master and the one who asked steps down to
  // SubMaster. Both must be laid into the guild, or the player's copy would show two masters.
  change.finish(Answered({{"TargetUserId", "other"},
                          {"TargetUserRole", "Master"},
                          {"RequestUserId", user->objectId},
                          {"RequestUserRole", "SubMaster"}}));
  Settle();
  EXPECT_EQ(user->GuildInfo->GetGuildUser("other")->Role, "Master");
  EXPECT_EQ(user->GuildInfo->GetGuildUser(user->objectId)->Role, "SubMaster");
  EXPECT_FALSE(screen->context->GetNode()->IsActive());
}

TEST_F(GuildMemberScreens, LimitsAreMetBeforeAnyCallAndAWithdrawnAskLeavesTheList) {
  // The limit comes from the guild's level in the master data, so the test holds whatever number
  // the table gives.
  const Ref<MasterGuild> level = user->GuildInfo->GetMasterData();
  ASSERT_TRUE(level);
  const auto screen = OpenMembers();

  // Deputies up to the level's number.
  for (int i = 0; i < level->MaxSubMaster; ++i) {
    // Fills the deputies exactly to the limit. With a limit of 2, deputy0 and deputy1 take both
    // places and "other" would be the third.
    const Ref<GuildUser> deputy = New<GuildUser>();
    deputy->Role = "SubMaster";
    deputy->Owner = New<UserBase>();
    deputy->Owner->objectId = Format("deputy{0}", i);
    user->GuildInfo->Members.Add(deputy);
  }
  screen->UpdateGuildInfo();
  screen->OnClick(RowOf(screen, "other"));
  // No Confirm follows: the limit is answered with a toast, and nothing is sent.
  screen->ChangeRole_SubMaster();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("MaxSubMaster"));
  EXPECT_TRUE(offline->calls.Empty());

  screen->SelectTab_Requests();
  const auto asks = screen->requestList->GetAllItems<UIListItemGuildJoinRequest>();
  ASSERT_EQ(asks.Count(), 1);
  Shot("guild-requests");
  asks[0]->OnAccept();
  const TestPlayerHost::Call accept = TakeCall("AcceptGuildJoinRequest");
  EXPECT_EQ(accept.parameters["GuildUserID"], Value("m3"));
  EXPECT_FALSE(asks[0]->acceptBtn->IsInteractable()) << "one call at a time";
  // The server's error says that the request no longer exists. It is shown under a text of its
  // own, and the ask is taken out of the player's copy of the guild; as it was the sole one, the
  // notice goes off too.
  accept.finish({.failed = true, .error = "GuildUserNotFound"});
  Settle();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("CANCELED_JOIN_REQUEST"));
  EXPECT_TRUE(user->GuildInfo->GetTempMembers().Empty());
  EXPECT_FALSE(screen->joinRequestNoti->IsActive());
}

TEST_F(GuildMemberScreens, ALevelStandsOnTheIconOfItsTitleOrElseOnTheRowsOwnDisc) {
  const Ref<MasterUserTitle> title = New<MasterUserTitle>();
  title->ID = 9001;
  title->Enabled = true;
  title->Name = "TITLE_FRESH_RECRUIT";
  title->TitleIcon = "icon_crown";
  // A held title carries just an id, so its name and icon have to be found in the shared master
  // table.
  MasterTable::Instance().MasterUserTitle.Add(title);
  const Ref<TemporaryUserTitle> held = New<TemporaryUserTitle>();
  held->MasterTitleID = title->ID;
  // Opened before anyone holds the title, so that the row's own disc and colour can be noted for
  // the comparison at the end.
  const auto screen = OpenMembers();
  const auto member = RowOf(screen, "other");
  ASSERT_TRUE(member && member->levelBG);
  const std::string disc = member->levelBG->SpriteName();
  const Color discColor = member->levelBG->GetColor();
  // Members includes the applicant as well, so one pass gives the title to both kinds of row.
  for (const Ref<GuildUser>& who : user->GuildInfo->Members) who->Owner->CurrentTitle = held;
  screen->UpdateGuildInfo();
  screen->SelectTab_Requests();
  const auto ask = screen->requestList->GetAllItems<UIListItemGuildJoinRequest>()[0];
  for (const Handle<Sprite>& backdrop : {RowOf(screen, "other")->levelBG, ask->levelBG}) {
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->SpriteName(), "icon_crown");
    EXPECT_EQ(backdrop->GetColor(), (Color{1, 1, 1, 1}));
  }
  EXPECT_TRUE(ask->userTitle->IsActive());
  // The title had replaced both the sprite and its colour, so both have to return once it is gone.
  user->GuildInfo->GetGuildUser("other")->Owner->CurrentTitle = nullptr;
  screen->UpdateGuildInfo();
  EXPECT_EQ(RowOf(screen, "other")->levelBG->SpriteName(), disc) << "the title laid down";
  EXPECT_EQ(RowOf(screen, "other")->levelBG->GetColor(), discColor);
}

TEST_F(GuildMemberScreens, AnAskToJoinShowsTheAskersStars) {
  // Applicants sit in the same Members list as everyone else. The result is used at once, so the
  // asker has to be there.
  const Ref<UserBase> asker =
      user->GuildInfo->Members.Find([](const Ref<GuildUser>& who) { return who->Owner->objectId == "asker"; })->Owner;
  // Two different numbers, so that labels filled the wrong way round would be noticed.
  asker->StarCount = 12;
  asker->TrStarCount = 3;
  const auto screen = OpenMembers();
  screen->SelectTab_Requests();
  const auto ask = screen->requestList->GetAllItems<UIListItemGuildJoinRequest>()[0];
  ASSERT_TRUE(ask->starCount);
  EXPECT_TRUE(ask->starCount->IsActiveInScene());
  EXPECT_EQ(ask->starCount->starCountLB->GetText(), "12");
  EXPECT_EQ(ask->starCount->trStarCountLB->GetText(), "3");
  Shot("guild-request-stars");
}

TEST_F(GuildMemberScreens, AFullGuildTakesNoOneMore) {
  const Ref<MasterGuild> level = user->GuildInfo->GetMasterData();
  // The loop ends by GetMembers, while the ids take their number from Members, which grows by one
  // each pass and so gives each newcomer a different id. The added records have no role and must
  // still count as members, or the loop would not end.
  while (user->GuildInfo->GetMembers().Count() < level->MaxMember) {
    const Ref<GuildUser> member = New<GuildUser>();
    member->Owner = New<UserBase>();
    member->Owner->objectId = Format("member{0}", user->GuildInfo->Members.Count());
    user->GuildInfo->Members.Add(member);
  }
  const auto screen = OpenMembers();
  screen->SelectTab_Requests();
  // The request is still listed in a full guild; it is accepting it that is refused, before any
  // call is made.
  screen->requestList->GetAllItems<UIListItemGuildJoinRequest>()[0]->OnAccept();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("ERR_MAX_MEMBERS"));
  EXPECT_TRUE(offline->calls.Empty());
}

TEST_F(GuildMemberScreens, AMembersProfileOpensOverTheListAndTakesTheMenuAway) {
  const auto screen = OpenMembers();
  screen->OnClick(RowOf(screen, "other"));
  ASSERT_TRUE(screen->context->GetNode()->IsActive());
  screen->OpenSelectedUserProfilePopup();
  EXPECT_TRUE(screen->context->GetNode()->IsActive()) << "the menu stays until the profile is up";
  // No server answer is given in between: letting the screen settle is enough to bring the profile
  // up, and the menu and the selection go with it.
  Settle();
  ASSERT_TRUE(Top<UserProfilePopup>()) << "the profile is up";
  EXPECT_FALSE(screen->context->GetNode()->IsActive());
  EXPECT_FALSE(screen->selected);
}

}  // namespace

namespace {

TEST(GuildMemberLastActive, ReadsHoursAndDaysAndSaysNothingForAMemberNeverSeen) {
  // The present moment is passed in, so the results do not hang on the clock. Twenty minutes ago
  // reads as within 1 hour, five hours and three days are counted in their own units, and the
  // lowest date stands for never seen and gives an empty text.
  const DateTime now = DateTime::ParseUtc("2026-03-10T12:00:00Z");
  EXPECT_EQ(LastActiveText(now - TimeSpan::FromMinutes(20), now), ClientUtil::GetLocalStr("HOURS_IN", false, 1));
  EXPECT_EQ(LastActiveText(now - TimeSpan::FromHours(5), now), ClientUtil::GetLocalStr("HOURS_AGO", false, 5));
  EXPECT_EQ(LastActiveText(now - TimeSpan::FromDays(3), now), ClientUtil::GetLocalStr("DAYS_AGO", false, 3));
  EXPECT_EQ(LastActiveText(DateTime::Min(), now), "");
}

}  // namespace
