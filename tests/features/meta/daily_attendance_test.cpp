#include "features/meta/daily_attendance.h"

#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_attendance.h"
#include "data/master/reward_text.h"
#include "data/player/player_fixture.h"
#include "features/meta/comfort_level_setting.h"
#include "features/meta/login_present.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/membership_box.h"

namespace {

TEST_F(ScreenTest, TheCalendarMarksTheDaysThatCanBeTaken) {
  // The boxes of the week shown, by their place in it: a four-week cycle, taken whole, starts again at its first day.
  struct Case {
    int taken, extra;
    bool takenToday;
    int week;
    List<int> takeable;
  };
  for (const Case& each : {Case{0, 0, false, 1, {1}},
                           {3, 2, false, 1, {4, 5, 6}},
                           {3, 2, true, 1, {}},
                           {7, 0, false, 2, {1}},
                           {13, 0, false, 2, {7}},
                           {28, 0, false, 1, {1}},
                           {28, 0, true, 4, {}}}) {
    user->DailyAttendanceInfo->RewardedDays = each.taken;
    user->DailyAttendanceInfo->MembershipRewardableDays = each.extra;
    user->LoginGiftTakenTime = Util::GetServerTime().AddDays(each.takenToday ? 0 : -1);
    const auto board = Open<DailyAttendance>("DailyAttendance", [&](auto screen) { screen->Apply(user); });
    List<int> marked;
    for (int day = 1; day <= 7; ++day) {
      if (board->dailyRewards[day - 1]->rewardable->IsActive()) marked.Add(day);
    }
    EXPECT_EQ(board->week, each.week) << each.taken;
    EXPECT_EQ(marked, each.takeable) << each.taken;
    if (each.taken == 3) Shot(each.takenToday ? "attendance-taken" : "attendance");
    board->Close();
    Settle();
  }
}

TEST_F(ScreenTest, TheCalendarStaysUntilItsGiftIsTakenAndPaysOnceADay) {
  Connect();
  const int gold = user->Gold;
  const auto board = Open<DailyAttendance>("DailyAttendance", [&](auto screen) { screen->Apply(user); });
  board->ReqClose();
  EXPECT_FALSE(board->sceneClosed);
  driver->Tap("takeBtn");
  Settle();
  if (hub->GetTop()->GetName() == "RewardPopup") hub->GetTop()->Close();
  Settle();
  EXPECT_EQ(user->Gold, gold + 1000);
  EXPECT_EQ(user->DailyAttendanceInfo->RewardedDays, 1);
  EXPECT_TRUE(board->informText->IsActive());

  // A new press for the day's gift is refused, and the gift is paid once.
  std::optional<std::string> error;
  user->CallCloudFunction("ReqTodayChainLoginReward", {}, [&](const CloudResult& result) { error = result.error; });
  Settle();
  EXPECT_EQ(error, "ERROR_ALREADY_TAKEN");
  EXPECT_EQ(user->Gold, gold + 1000);
  EXPECT_EQ(user->DailyAttendanceInfo->RewardedDays, 1);

  Util::SetServerTime(Util::GetServerTime().AddDays(1));
  engine->StepFor(2.5f);
  EXPECT_TRUE(board->takeBtn->IsActive());
  EXPECT_TRUE(board->dailyRewards[1]->rewardable->IsActive());
}

// The countdown compares the day of the gift with the time it read a step before: for one step after midnight it
// counts down the new day, and the board turns at the next.
TEST_F(ScreenTest, TheBoardTurnsOneStepAfterMidnight) {
  const DateTime today = Util::GetServerTime().Date();
  user->LoginGiftTakenTime = today.AddHours(8);
  Util::SetServerTime(today.AddDays(1).AddSeconds(-1.5));  // the clock reads half a second before midnight
  const auto board = Open<DailyAttendance>("DailyAttendance", [&](auto screen) { screen->Apply(user); });
  EXPECT_FALSE(board->takeBtn->IsActive());
  EXPECT_NE(board->informText->GetText().find("00:00:00"), std::string::npos) << board->informText->GetText();

  Util::SetServerTime(today.AddDays(1).AddSeconds(-0.5));  // and now half a second after it
  engine->StepFor(1.05f);
  EXPECT_FALSE(board->takeBtn->IsActive()) << "still counting, now the day after";
  EXPECT_NE(board->informText->GetText().find("23:59:59"), std::string::npos) << board->informText->GetText();

  engine->StepFor(1);
  EXPECT_TRUE(board->takeBtn->IsActive());
  EXPECT_FALSE(board->informText->IsActive());
}

TEST_F(ScreenTest, TheLoginPresentsAnswerLiftsTheWaitBoxAlsoAfterTheScreenClosed) {
  for (const bool refused : {false, true}) {
    user->LoginGiftTakenTime = Util::GetServerTime().AddDays(-1);
    const auto present = Open<DailyLoginPresent>("DailyLoginPresent", [&](auto screen) { screen->Init(user, {}, {}); });
    present->OnReqBtn();
    ASSERT_EQ(offline->calls.Last().function, "ReqTodayChainLoginReward");
    EXPECT_TRUE(hub->packetWaitBox->IsActive());
    present->Close();
    Settle();  // the scene is gone when the answer comes
    offline->calls.Last().finish({.failed = refused, .error = refused ? "ERROR_ALREADY_TAKEN" : ""});
    Settle();
    EXPECT_FALSE(hub->packetWaitBox->IsActive()) << refused;
    EXPECT_EQ(Util::IsToday(user->LoginGiftTakenTime), !refused) << "only a paid gift counts as taken";
    EXPECT_EQ(hub->toasts.Count(), refused ? 1 : 0) << "a refusal still reaches the player";
  }
}

TEST_F(ScreenTest, TheServerRefusesAComfortLevelAboveThePlayers) {
  EXPECT_EQ(ComfortPreview::CalcValue(5, 2, true), 3);
  EXPECT_EQ(ComfortPreview::CalcValue(5, 2, false), 2);
  EXPECT_EQ(ComfortPreview::CalcValue(5, 0, false), 5);
  Connect();
  const auto screen = Open<ComfortLevelSetting>("ComfortLevelSetting", [&](auto each) { each->Init(user); });
  screen->OnSelect(screen->items[1]);
  screen->Close();
  Settle();
  EXPECT_EQ(user->ComfortLevel, 1);
}

// The choice is the screen's own until it closes; only a changed one goes to the server, and the views that show the
// level hear of it once the server has taken it.
TEST_F(ScreenTest, TheComfortLevelGoesToTheServerOnlyWhenTheChoiceDiffers) {
  user->Level = 6;
  user->ComfortLevel = 0;  // counts as no comfort
  const auto screen = Open<ComfortLevelSetting>("ComfortLevelSetting", [&](auto each) { each->Init(user); });
  for (const Handle<ComfortLevelItem>& item : screen->items) {
    EXPECT_EQ(item->selected->IsActive(), item->comfortLv == 1) << item->comfortLv;
    EXPECT_EQ(item->button->IsInteractable(), item->reqLv <= 6) << item->comfortLv;
    EXPECT_EQ(item->reqLevel->IsActive(), item->reqLv > 6) << item->comfortLv;
  }
  screen->Close();
  Settle();

  user->ComfortLevel = 1;
  const auto undecided = Open<ComfortLevelSetting>("ComfortLevelSetting", [&](auto each) { each->Init(user); });
  undecided->OnSelect(undecided->items[1]);
  EXPECT_TRUE(undecided->items[1]->selected->IsActive());
  undecided->OnSelect(undecided->items[0]);
  undecided->Close();
  Settle();
  EXPECT_FALSE(offline->calls.Any([](const auto& call) { return call.function == "ChangeComfortLevel"; }));

  for (const bool refused : {true, false}) {
    const auto chooser = Open<ComfortLevelSetting>("ComfortLevelSetting", [&](auto each) { each->Init(user); });
    chooser->OnSelect(chooser->items[1]);
    chooser->Close();
    Settle();
    ASSERT_EQ(offline->calls.Last().function, "ChangeComfortLevel");
    EXPECT_EQ(offline->calls.Last().parameters["ComfortLevel"].To<int>(), 2);
    hub->heard.Clear();
    offline->calls.Last().finish({.failed = refused, .error = refused ? "COMFORT_LEVEL_LOCKED" : ""});
    Settle();
    EXPECT_EQ(hub->heard.Contains("NewUserInfoReceived ComfortLevelSetting"), !refused) << hub->heard.Count();
    EXPECT_EQ(user->ComfortLevel, 1) << "only the server's reply changes the level";
  }
}

}  // namespace

namespace {

// Every gift of the board, a day's or a week's, says what it is while held: its tooltip names the reward by the name
// the rest of the game gives it, with the count left to the tile.
TEST_F(ScreenTest, TheCalendarsGiftsAreNamedByTheirTooltips) {
  const auto board = Open<DailyAttendance>("DailyAttendance", [&](auto screen) { screen->Apply(user); });
  const List<Ref<MasterAttendance>> rows = user->DailyAttendanceInfo->GetMasterAttendances();
  const auto named = [](const Handle<ItemBox>& tile, const GeneralReward& gift) {
    const std::string name = ClientUtil::GetRewardName(gift.RewardType, gift.RewardValue, false, gift.Extra);
    const std::string& tip = tile->tooltip->TOOLTIP_STRING;
    // A hero's tooltip is its card's, which carries the name within its markup.
    EXPECT_TRUE(!name.empty() && (gift.RewardType == "Card" ? Text::Contains(tip, name) : tip.starts_with(name + "\n")))
        << gift.RewardType << ": " << tip;
  };
  for (int week = 1; week <= board->tabList.Count(); ++week) {
    board->OnTabSelected(week);
    for (int place = 0; place < 7; ++place) {
      const int day = (week - 1) * 7 + place + 1;
      if (const Ref<MasterAttendance> row = rows.Find([&](const auto& each) { return each->Day == day; }))
        named(board->dailyRewards[place]->reward, *row->Reward);
    }
  }
  for (int tab = 0; tab < board->tabHighlightList.Count(); ++tab) {
    const Ref<MasterAttendance> featured =
        rows.Find([&](const auto& each) { return each->HighlightTab && (each->Day - 1) / 7 == tab; });
    if (featured) named(board->tabHighlightList[tab]->itemBox, *featured->Reward);
  }
  // The flask of the fourth day, held, shows its name beside it.
  board->OnTabSelected(1);
  driver->Grab("reward#4");
  engine->StepFor(0.3f);
  const Handle<UserTooltip> shown = Scenes::Find<UserTooltip>();
  ASSERT_TRUE(shown && shown->desc->IsActiveInScene());
  EXPECT_THAT(shown->desc->GetText(),
              testing::HasSubstr(ClientUtil::GetLocalStr(board->dailyRewards[3]->reward->type)));
  Shot("attendance-gift-named");
  driver->LetGo();
}

// The memberships below the calendar say what each gives while held, each its own.
TEST_F(ScreenTest, TheCalendarsMembershipsSayWhatTheyGiveWhileHeld) {
  const auto board = Open<DailyAttendance>("DailyAttendance", [&](auto screen) { screen->Apply(user); });
  ASSERT_EQ(board->memberships.Count(), 3);
  List<std::string> told;
  for (int index = 0; index < board->memberships.Count(); ++index) {
    const Handle<MembershipBox> box = board->memberships[index];
    ASSERT_TRUE(box->IsActiveInScene()) << index;
    const std::string kind(EnumName(box->type));
    driver->Grab(Format("membershipTooltip#{0}", index + 1));
    engine->StepFor(0.3f);
    const Handle<UserTooltip> shown = Scenes::Find<UserTooltip>();
    ASSERT_TRUE(shown && shown->desc->IsActiveInScene()) << kind;
    EXPECT_EQ(shown->desc->GetText(), ItemBox::GetMembershipTooltip(kind));
    EXPECT_FALSE(told.Contains(shown->desc->GetText())) << kind << " tells another's";
    told.Add(shown->desc->GetText());
    if (index == 1) Shot("attendance-membership-held");
    driver->LetGo();
    engine->StepFor(0.3f);
  }
}

}  // namespace
