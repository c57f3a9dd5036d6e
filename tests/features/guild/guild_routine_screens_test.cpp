#include "core/bit_set.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_guild.h"
#include "data/master/master_table.h"
#include "data/master/reward_text.h"
#include "data/player/user_info.h"
#include "features/guild/guild_attendance.h"
#include "features/guild/guild_donate_popup.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/guild/guild_supply_popup.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/rewards/item_box.h"

// The member's day at the guild: the check-in, the donations and the supply.
namespace {

// Starts with the player as an ordinary member (empty role) of a guild whose master is somebody
// else. Tests that need the master's rights set the role on `Me()` afterwards.
class GuildRoutineScreens : public GuildScreens {
 protected:
  // Joining 30 days back keeps the join day out of the daily rules; a test about a fresh member
  // sets `createdAt` again. `kNoon` is declared last but is already set here, since member
  // initialisers run before the constructor's body.
  GuildRoutineScreens() {
    Util::SetServerTime(kNoon);
    user->GuildInfo = GuildOf(user->objectId, "");
    Me()->createdAt = ServerDateTime::FromServerTime(kNoon.AddDays(-30));
  }
  // Looks the member up in the guild of the moment and hands out the shared record, so a change
  // made through it is what the open screens see.
  Ref<GuildUser> Me() { return user->GuildInfo->GetGuildUser(user->objectId); }

  // Noon of day 20,000 since 1970, half a day from either midnight. Its supply period is 6666, as
  // 20,000.5 / 3 is cut to a whole number, and that period ends at day 20,001, the very next
  // midnight.
  const DateTime kNoon = DateTime::UnixEpoch().AddDays(20'000.5);
};

// The index is the days since 1970 divided by three and cut: 12 / 3 = 4 and 14.99 / 3 still gives
// 4, while 15 opens period 5. A period holds its first instant but not its last, which is the
// start of the next.
TEST(GuildRules, SupplyPeriodsAreThreeDaysCountedFromTheFirstDayOf1970) {
  const DateTime start = DateTime::UnixEpoch();
  EXPECT_EQ(GuildSupplyPeriod::Index(start.AddDays(12)), 4);
  EXPECT_EQ(GuildSupplyPeriod::NextStart(start.AddDays(12)), start.AddDays(15));
  EXPECT_EQ(GuildSupplyPeriod::Index(start.AddDays(14.99)), 4);
  EXPECT_EQ(GuildSupplyPeriod::Index(start.AddDays(15)), 5);
}

// Being used takes two things at once: the option is in the history, and that history belongs to
// today. The history is not emptied at midnight, so the date has to tell whether it still counts.
TEST_F(GuildRoutineScreens, ADonationCountsAsUsedOnlyOnTheDayOfTheLastOneAndOnlyForItsOwnOptions) {
  struct Case {
    std::string what;
    std::optional<double> lastDonateDaysAgo;  // none: never donated
    double joinedDaysAgo;
    List<int> history;
    bool firstUsed;
  };
  // Counted back from noon, 0.2 days is 07:12 of the same day and 1 day is yesterday's noon. In
  // the last case there is no donation date at all, yet the marked option counts as used for a
  // member who joined today.
  for (const Case& test :
       {Case{"joined today, never donated", std::nullopt, 0.1, {}, false},
        Case{"donated this morning", 0.2, 30, {1, 3}, true}, Case{"donated yesterday", 1, 30, {1}, false},
        Case{"another option today", 0.2, 30, {2}, false},
        Case{"an old history of a member who joined today", std::nullopt, 0.1, {1}, true}}) {
    Me()->createdAt = ServerDateTime::FromServerTime(kNoon.AddDays(-test.joinedDaysAgo));
    Me()->LastDonate = test.lastDonateDaysAgo ? ServerDateTime::FromServerTime(kNoon.AddDays(-*test.lastDonateDaysAgo))
                                              : ServerDateTime();
    Me()->TodayDonateHistory = Util::MakeBitArray(test.history);
    EXPECT_EQ(UIListItemGuildDonate::UsedToday(*user, 1, kNoon), test.firstUsed) << test.what;
  }
}

// Walks one popup through its three kinds of row: the first used an hour ago, the second payable
// in gold, the third payable in cash. Gold is plentiful and cash is zero, so the first refusal can
// come from the cash alone.
TEST_F(GuildRoutineScreens, EachDonationIsMadeOnceADayAndCashIsAskedFirst) {
  Me()->LastDonate = ServerDateTime::FromServerTime(kNoon.AddHours(-1));
  Me()->TodayDonateHistory = Util::MakeBitArray({1});
  user->Gold = 100'000;
  user->Cash = 0;
  const auto popup = Open<DonateGuildPointPopup>("DonateGuildPointPopup", [&](auto opened) { opened->Init(user); });
  const auto rows = popup->donateList->GetAllItems<UIListItemGuildDonate>();
  ASSERT_EQ(rows.Count(), MasterTable::Instance().GuildDonate.Count());
  EXPECT_TRUE(rows[0]->cooltimeRoot->IsActive());
  EXPECT_FALSE(rows[0]->goldBtn->IsInteractable());
  // The server clock runs about a second ahead of the noon it was given, so the wait to midnight
  // already reads just under twelve hours.
  EXPECT_TRUE(rows[0]->timer->GetText().starts_with("11:59:"))
      << rows[0]->timer->GetText() << ": to the next server day";
  // The used option keeps its button and price in sight, unusable, with the time to the next day beside them.
  const auto place = [&](const NodeLike& thing) { return Widget::BoundsOf(thing, popup).value_or(Rect{}); };
  EXPECT_TRUE(rows[0]->goldBtn->IsActiveInScene());
  EXPECT_EQ(rows[0]->goldPrice->GetText(), ToText(rows[0]->data->CurrencyValue));
  // `place` gives an empty rectangle for something without bounds, and an empty rectangle overlaps
  // nothing. The width shows that the price is really laid out.
  EXPECT_GT(place(rows[0]->goldPrice).width, 0);
  EXPECT_FALSE(place(rows[0]->goldBtn).Overlaps(place(rows[0]->cooltimeRoot)));
  const Rect row = place(rows[0]);
  // An intersection equal to the whole cooldown block means that no part of it sticks out of the
  // row.
  EXPECT_EQ(row.Intersection(place(rows[0]->cooltimeRoot)), place(rows[0]->cooltimeRoot)) << "within its row";
  EXPECT_FALSE(rows[1]->cooltimeRoot->IsActive());
  EXPECT_TRUE(rows[2]->cashBtn->IsActive());
  EXPECT_FALSE(rows[2]->goldBtn->IsActive());
  Shot("guild-donate");

  rows[2]->OnDonate();
  EXPECT_TRUE(offline->calls.Empty()) << "too few crystals";
  // With enough cash the same press must open a question and still send nothing; answering No
  // leaves it that way.
  user->Cash = 1'000;
  rows[2]->OnDonate();
  Settle();
  EXPECT_TRUE(offline->calls.Empty()) << "a question comes first";
  ASSERT_TRUE(Top<YesNoPopupBox>());
  Top<YesNoPopupBox>()->OnNoClicked();
  Settle();
  EXPECT_TRUE(offline->calls.Empty());

  rows[1]->OnDonate();
  const TestPlayerHost::Call donation = TakeCall("DonateGuildPoint");
  EXPECT_EQ(donation.parameters["GuildID"], Value("g1"));
  EXPECT_EQ(donation.parameters["ID"].As<int>(), 2);
  // The button is shut before the answer arrives, so a second press cannot send the donation
  // twice.
  EXPECT_FALSE(rows[1]->goldBtn->IsInteractable()) << "while the call runs";
  Me()->TodayDonateHistory = Util::MakeBitArray({1, 2});  // as the reply's guild leaves it
  donation.finish(Answered({{"Rewards", List<Value>{Value(Dict{{"GuildPoint", 40}})}}}));
  Settle();
  EXPECT_TRUE(rows[1]->cooltimeRoot->IsActive());

  // At the next server midnight the options are free again without opening the screen anew.
  Util::SetServerTime(kNoon.AddHours(12));
  // A second and a half of frames is enough for the open popup to notice the new day by itself.
  engine->StepFor(1.5f);
  EXPECT_FALSE(rows[0]->cooltimeRoot->IsActive());
  EXPECT_TRUE(rows[0]->goldBtn->IsInteractable());
}

// The claim follows the seeds alone: a period's supply not yet taken can be asked for, whatever the copy holds.
TEST_F(GuildRoutineScreens, TheClaimIsOpenWhileThePeriodsSupplyIsNotTaken) {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  guild->CurrentSupply = nullptr;
  guild->CurrentSupplySeed = GuildSupplyPeriod::Index(kNoon);
  // The player last took period 6665 and the guild stands at 6666, so this period's supply is
  // still to be had although the copy names no package.
  user->LastGuildSupplySeed = guild->CurrentSupplySeed - 1;
  const auto popup = Open<GuildSupplyPopup>("GuildSupplyPopup", [&](auto opened) { opened->Init(user); });
  EXPECT_TRUE(popup->claimBtn->IsInteractable());
  EXPECT_FALSE(popup->currentItem->sending->IsActive());
}

// Goes through the reservation in order: an ordinary member, a master whose guild is one short of
// the price, a master who loses the role with the popup open, and last a master whose guild can
// pay exactly.
TEST_F(GuildRoutineScreens, OnlyTheMastersPickTheNextSupplyAndNotTheOneReservedAndTheGuildMustAffordIt) {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  const List<Ref<MasterGuildSupply>>& packages = MasterTable::Instance().MasterGuildSupply;
  ASSERT_GE(packages.Count(), 3);
  guild->CurrentSupply = packages[0];
  guild->CurrentSupplySeed = GuildSupplyPeriod::Index(kNoon);
  guild->NextSupplies = packages;
  guild->NextSupplyIndex = 0;
  // One below the price of the third package, the one picked further down, so that the refusal
  // tests the exact border.
  guild->Money = packages[2]->Price - 1;
  user->LastGuildSupplySeed = guild->CurrentSupplySeed;

  const auto popup = Open<GuildSupplyPopup>("GuildSupplyPopup", [&](auto opened) { opened->Init(user); });
  EXPECT_FALSE(popup->claimBtn->IsInteractable()) << "claimed in this period";
  EXPECT_TRUE(popup->currentItem->sending->IsActive());
  for (const auto& row : popup->itemList->GetAllItems<UIListItemGuildSupplyItem>()) {
    EXPECT_FALSE(row->button->IsInteractable()) << "an ordinary member";
  }

  Me()->Role = "Master";
  // The role is read when the list is filled, so the popup is set up again after the promotion.
  popup->Init(user);
  const auto rows = popup->itemList->GetAllItems<UIListItemGuildSupplyItem>();
  EXPECT_FALSE(rows[0]->button->IsInteractable());
  EXPECT_TRUE(rows[0]->sending->IsActive()) << "reserved already";
  Settle();
  const Handle<Node> space = popup->GetNode();
  EXPECT_FALSE(rows[0]->item->gemNum->BoundsIn(space).Overlaps(Widget::On(*rows[0]->sending)->BoundsIn(space)))
      << "the reserved package's count stays in sight";
  EXPECT_TRUE(rows[2]->button->IsInteractable());
  // Nothing has been picked yet. The package already reserved does not count as a pick.
  EXPECT_FALSE(popup->reserveBtn->IsInteractable());
  Shot("guild-supply");
  rows[2]->OnClick();
  EXPECT_TRUE(rows[2]->selected->IsActive());
  popup->SendGuildSupply();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("SHORTAGE_GUILDMONEY"));

  // Taken from the master while the pop-up is open, the right is refused with the roles that have it, or with none
  // when the permission table has no row for the reservation.
  Me()->Role = "";
  popup->SendGuildSupply();
  EXPECT_EQ(hub->toasts.Last(), "Only for: Guild Master, Deputy");
  List<Ref<GuildFuncPermission>>& rights = MasterTable::Instance().GuildFuncPermission;
  // The removed row has to come back before the master's reservation below, because a function
  // without a row is refused to everybody.
  const List<Ref<GuildFuncPermission>> kept = rights;
  rights.RemoveAll([](const auto& row) { return row->FuncName == "ReserveGuildSupply"; });
  popup->SendGuildSupply();
  EXPECT_EQ(hub->toasts.Last(), "Only for: ");
  rights = kept;
  Me()->Role = "Master";
  // Neither the shortage nor the two refusals for a missing right reached the server.
  EXPECT_TRUE(offline->calls.Empty());

  guild->Money = packages[2]->Price;
  popup->SendGuildSupply();
  const TestPlayerHost::Call reserve = TakeCall("ReserveGuildSupply");
  EXPECT_EQ(reserve.parameters["SelectedIndex"].As<int>(), 2);
  // The new reservation is written before the answer, so the redraw moves the mark from the first
  // package to the third and makes the first one pickable again.
  guild->NextSupplyIndex = 2;
  reserve.finish(Answered({}));
  Settle();
  EXPECT_FALSE(rows[2]->selected->IsActive());
  EXPECT_TRUE(rows[2]->sending->IsActive());
  EXPECT_TRUE(rows[0]->button->IsInteractable());
}

// The popup opens on period 6665 while the clock says 6666. It asks for the guild after a pause,
// not at once, and asks again as long as an answer leaves the old seed in place.
TEST_F(GuildRoutineScreens, ASupplyOfAnEarlierPeriodIsFetchedAgainUntilTheServerHasTurned) {
  user->GuildInfo->CurrentSupply = MasterTable::Instance().MasterGuildSupply[0];
  user->GuildInfo->CurrentSupplySeed = GuildSupplyPeriod::Index(kNoon) - 1;
  Open<GuildSupplyPopup>("GuildSupplyPopup", [&](auto opened) { opened->Init(user); });
  EXPECT_TRUE(offline->calls.Empty());
  engine->StepFor(3.2f);
  TakeCall("FetchMyGuildInfo").finish(Answered({}));
  engine->StepFor(4.2f);
  const TestPlayerHost::Call again = TakeCall("FetchMyGuildInfo");
  // The server has now turned: with the seed at 6666 when the second answer lands, eight more
  // seconds bring no further fetch.
  user->GuildInfo->CurrentSupplySeed += 1;
  again.finish(Answered({}));
  engine->StepFor(8);
  EXPECT_TRUE(offline->calls.Empty()) << "the current period is shown";
}

// With a ratio above 1 a check-in first offers the plain and the larger reward. One refused
// attempt and one granted attempt then run through the same open popup.
TEST_F(GuildRoutineScreens, TheHomeOffersTheCheckInUntilTheMemberHasCheckedInToday) {
  MasterTable::Const()->GuildAttendanceAdRatio = 1.25;
  Me()->LastAttendance = ServerDateTime::FromServerTime(kNoon.AddDays(-1));
  const auto home = Open<GuildHome>("GuildHome", [&](auto opened) { opened->Init(user, nullptr, false); });
  EXPECT_TRUE(home->attendanceBtn->IsActive());
  driver->Tap("attend");
  Settle();
  const auto choice = Top<GuildAttendanceAdPopup>();
  ASSERT_TRUE(choice) << "the choice of the larger reward";
  const Ref<ConstValue> rules = MasterTable::Const();
  // Each amount after the name of what it pays.
  EXPECT_EQ(choice->guildMoneyAd->GetText(),
            ClientUtil::GetRewardName("GuildMoney", 0) + " " + ToText(Value(rules->GuildAttendanceMoney * 1.25)));
  EXPECT_EQ(choice->guildPointAd->GetText(), ClientUtil::GetRewardName("GuildPoint", 0) + " 25")
      << "20 points times 1.25";
  Shot("guild-attendance");

  choice->GuildAttendance();
  const TestPlayerHost::Call attend = TakeCall("GuildAttendance");
  EXPECT_EQ(attend.parameters["Ad"], Value(false));
  attend.finish({.failed = true, .error = "ALREADY_GUILD_ATTENDANCE"});
  Settle();
  EXPECT_TRUE(Top<GuildAttendanceAdPopup>()) << "a refusal leaves the choice open";

  choice->GuildAttendanceAd();  // no advertisement service: granted at once
  const TestPlayerHost::Call withAd = TakeCall("GuildAttendance");
  EXPECT_EQ(withAd.parameters["Ad"], Value(true));
  // Today's check-in is on the record before the answer, so the home finds it and takes its button
  // away as the popup closes.
  Me()->LastAttendance = ServerDateTime::FromServerTime(kNoon);
  withAd.finish(Answered({{"Rewards", List<Value>{Value(Dict{{"GuildPoint", 25}})}}}));
  Settle();
  EXPECT_FALSE(Top<GuildAttendanceAdPopup>());
  EXPECT_FALSE(home->attendanceBtn->IsActive());
}

}  // namespace
