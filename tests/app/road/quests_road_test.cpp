#include "app/hub/main_menu.h"
#include "app/road/mode_road.h"
#include "battle/view/results/reward_popup.h"
#include "core/bit_set.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/general_reward.h"
#include "data/master/master_quest.h"
#include "data/player/pass_records.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/gacha/card_growth_pass.h"
#include "features/meta/login_present.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/quests/event_attendance_popup.h"
#include "features/meta/quests/pass_menu.h"
#include "features/meta/quests/season_pass_popup.h"
#include "features/meta/quests/season_pass_quest_toast.h"
#include "features/meta/quests/season_pass_shop.h"
#include "features/modes/outpost/outpost_ready.h"
#include "features/modes/outpost/outpost_result.h"
#include "features/modes/raid/raid_pass.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/parts/slide_panel.h"

namespace {

constexpr int kCheckIn = 0;      // the daily errand that a visit finishes
constexpr int kDailyWins = 1;    // three battles won, counted by the server
constexpr int kDailyKills = 3;   // monsters sent packing, counted by the game
constexpr int kLevelFeat = 7;    // level 5, read from the player's state
constexpr int kPassCheckIn = 0;  // the season pass's daily visit

Handle<DiaryMenu> Diary() { return MainMenu::Instance->diaryMenu.As<DiaryMenu>(); }

// Moves every date that the server's day depends on back by a day, as if the server's clock had run on a day. A date
// that was never set (the errands that do not come round again) stays unset: moved, it would read as a turn long past
// that the server never makes, and the hub would ask the server for it again and again, its wait box over every tap.
void YesterdayIn(Dict& profile) {
  const auto back = [](Value& date) {
    if (!date.IsText() || ServerDateTime::FromValue(date) == ServerDateTime()) return;
    date = DateTime::ParseUtc(date.AsText()).AddDays(-1).ToString("yyyy-MM-ddTHH:mm:ss.fffffffZ");
  };
  List<Value>& quests = profile["CurQuests"].AsList();
  for (int index = 0; index < quests.Count(); ++index) {
    back(quests[index].AsMap()["StartedAt"]);
    back(quests[index].AsMap()["NextStartTime"]);
  }
  List<Value>& passQuests = profile["CurSeasonPassQuests"].AsList();
  for (int index = 0; index < passQuests.Count(); ++index) {
    back(passQuests[index].AsMap()["StartedAt"]);
    back(passQuests[index].AsMap()["NextRefreshDate"]);
  }
  back(profile["LoginGiftTakenTime"]);
  back(profile["LastLoginDate"]);
}

// The days that the server counted of each attendance event, a day earlier.
void AttendedYesterday(Dict& notes) {
  if (!notes.GetOr("EventAttendanceDays").IsMap()) return;
  Dict days = notes["EventAttendanceDays"].AsMap();
  for (const std::string& event : days.Keys()) {
    const Value& day = days[event];
    const DateTime counted = day.IsText() ? DateTime::ParseUtc(day.AsText()) : day.As<DateTime>();
    days.Set(event, counted.AddDays(-1).ToString("yyyy-MM-ddTHH:mm:ss.fffffffZ"));
  }
  notes.Set("EventAttendanceDays", days);
}

// Looks at the hub's progress strip once a frame. Once an errand's strip has rolled its count, its figure is noted
// beside the one the errand's page shows, from the same record; a lit Take beside a count short of the goal is noted
// as wrong whenever it shows.
class StripWatch : public Component {
 public:
  List<std::string> seen;   // "pass 2: 5 / 15", once each
  List<std::string> wrong;  // what disagreed, once each

 protected:
  void OnFrame() override {
    const Handle<DiaryToast> toast = Diary()->toast;
    if (!toast->IsShowing()) return;
    const Ref<Object> shown = toast->ShownRecord();
    if (const Ref<MasterSeasonPassQuest> errand = shown.As<MasterSeasonPassQuest>()) {
      const Ref<SeasonPassQuestInfo> record = Diary()->User()->CurSeasonPassQuests.Find(
          [&](const Ref<SeasonPassQuestInfo>& each) { return each->MasterSeasonPassQuestID == errand->ID; });
      const QuestCountToast& strip = *toast->seasonPassQuest;
      if (!strip.IsAnimating()) Compare("pass", errand->ID, strip.progress->GetText(), record->Count, errand->Repeat);
    } else if (const Ref<MasterQuest> errand = shown.As<MasterQuest>()) {
      const Ref<UserQuestInfo> record = Diary()->User()->CurQuests.Find(
          [&](const Ref<UserQuestInfo>& each) { return each->MasterQuestID == errand->ID; });
      const UIListItemQuest& strip = *toast->quest;
      const std::string figure = strip.progress->GetText();
      if (strip.rewardBtn->IsInteractable() && figure != Format("{0} / {0}", errand->Repeat)) {
        Note(wrong, Format("diary {0}: Take lit beside {1}", errand->ID, figure));
      }
      if (!strip.IsAnimating()) Compare("diary", errand->ID, figure, record->Count, errand->Repeat);
    }
  }

 private:
  void Compare(const char* kind, int id, const std::string& figure, int64_t count, int64_t repeat) {
    const std::string page = Format("{0} / {1}", std::min(count, repeat), repeat);
    const std::string note = Format("{0} {1}: {2}", kind, id, figure);
    if (figure != page) Note(wrong, note + ", its page " + page);
    Note(seen, note);
  }
  static void Note(List<std::string>& notes, const std::string& note) {
    if (!notes.Contains(note)) notes.Add(note);
  }
};

class QuestsRoad : public ModeRoad {
 protected:
  void Shot(const std::string& name) override { LiveGameTest::Shot("quests-" + name); }
  // The passes' drawer, out, is put away by a tap on the hub's back button, which stands over it alone.
  void ClosePassesByTheHubsBackButton(const std::string& where) {
    const Handle<SlidePanel> drawer = MainMenu::Instance->passMenu->slider;
    ASSERT_TRUE(drawer->IsOpen()) << where;
    ExpectTheHubsBackButtonAlone(drawer->GetNode(), where);
    TapTheShadeBeside(drawer);
    EXPECT_TRUE(drawer->IsOpen()) << where << ": a tap on the shade leaves the drawer out";
    Tap("backBtn");
    driver->WaitUntil([&] { return !drawer->panel->IsActive(); }, where + " to close");
  }
  static Ref<UserQuestInfo> QuestOf(int id) {
    return Player()->CurQuests.Find([&](const Ref<UserQuestInfo>& quest) { return quest->MasterQuestID == id; });
  }

  std::string Send(const std::string& function, const Dict& params) {
    std::optional<std::string> answer;
    Player()->CallCloudFunction(function, params, [&answer](const CloudResult& result) { answer = result.ErrNo(); });
    driver->WaitUntil([&] { return answer.has_value(); }, function);
    return *answer;
  }

  // The running attendance event's board, by its button in the hub's column of events; its next reached day claimed.
  void ClaimTheAttendance(int day, bool byTheHubsBackButton) {
    Tap("eventAttendance");
    driver->WaitUntil([] { return bool(Scenes::Find<EventAttendancePopup>()); }, "the attendance board");
    driver->Wait(1);
    Shot(Format("attendance-day-{0}", day + 1));
    const Handle<EventAttendancePopup> board = Scenes::Find<EventAttendancePopup>();
    ASSERT_GE(board->cea->AttendanceCnt, day + 1);
    const Handle<EventAttendanceReward> cell = board->rewards.Find(
        [day](const Handle<EventAttendanceReward>& one) { return one->day == day && one->canTake->IsActive(); });
    ASSERT_TRUE(cell) << "day " << day + 1 << " is reached and not taken";
    Tap("EventAttendancePopup/canTake");  // the one day that is
    ReadOn();
    EXPECT_TRUE(Player()->CurEventAttendanceList.Any(
        [day](const Ref<EventAttendanceInfo>& one) { return one->RewardedDays.Contains(day); }));
    // The board has no close of its own: the hub's back button takes it away, as the back key does.
    if (byTheHubsBackButton) return CloseByTheHubsBackButton("EventAttendancePopup");
    driver->Back();
    driver->WaitUntil([] { return !Scenes::Find<EventAttendancePopup>(); }, "the board to close");
  }

  void ReadOn() {
    driver->WaitFor("RewardPopup/button");
    driver->WaitUntil(
        [&] {
          for (const char* button : {"RewardPopup/button", "UserLevelUpPopup/close", "GetSingleCardPopup/close"}) {
            if (driver->IsVisible(button)) {
              driver->TapWhenFree(button);
              return false;
            }
          }
          return !driver->IsVisible("RewardPopup/button");
        },
        "the rewards to be read");
    driver->Wait(1.5f);  // the pop-up has gone
    ExpectNoNotYet("the rewards");
  }

  // The first dungeon of the campaign, won by touch.
  void WinABattle() {
    OpenChapter(1);
    Tap("OutpostDungeonToken0/btn");
    driver->WaitUntil([] { return bool(Scenes::Find<OutpostReady>()); }, "the entry screen");
    Tap("helper#1");
    Tap("start");
    PlayBattle(BestCombinationBot);
    driver->WaitUntil([] { return bool(Scenes::Find<OutpostResult>()); }, "the result");
    ClaimThePick();
    driver->WaitUntil(
        [&] {
          for (const char* button : {"RewardPopup/button", "UserLevelUpPopup/close", "GetSingleCardPopup/close"}) {
            if (driver->IsVisible(button)) driver->TapWhenFree(button);
          }
          return driver->IsVisible("btnMenu");
        },
        "the way on");
    Tap("btnMenu");
    driver->WaitFor("OutpostList");
    driver->Wait(1.5f);
  }

  void OpenDiary() {
    Tap("diaryBtn");
    driver->WaitUntil([] { return Diary()->IsOpen(); }, "the diary");
    driver->Wait(0.6f);
  }
  // The diary has no close of its own: the hub's back button stands over it, and the shade beside it only holds the
  // hub back.
  void CloseDiary() {
    const Handle<Node> drawer = Diary()->slider->GetNode();
    ExpectTheHubsBackButtonAlone(drawer, "the diary");
    Shot("diary-back");
    TapTheShadeBeside(Diary()->slider);
    EXPECT_TRUE(Diary()->IsOpen()) << "a tap on the shade leaves the diary out";
    Tap("backBtn");
    driver->WaitUntil([] { return !Diary()->IsOpen(); }, "the diary to shut");
    driver->Wait(0.5f);
  }
};

TEST_F(QuestsRoad, ErrandsFeatsAndThePassAreCountedClaimedAndTurnWithTheServersDay) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Level", 5);   // what the campaign would have brought
    profile.Set("Cash", 200);  // and the shop
  });
  Launch();
  WaitForHub();

  // A won battle counts on the server towards the day's wins; the monsters it sent packing count here, with a toast.
  ASSERT_TRUE(QuestOf(kDailyWins));
  WinABattle();
  driver->WaitUntil([] { return QuestOf(kDailyWins)->Count == 1; }, "the server's count of the win");
  driver->WaitUntil([] { return Diary()->toast->IsShowing() || Diary()->toast->QueuedCount() > 0; }, "a toast");
  Shot("toast");

  // The diary lists the errands, the done ones first; the visit's errand pays once.
  OpenDiary();
  Shot("diary");
  ASSERT_EQ(QuestOf(kCheckIn)->Count, 1);
  // The done errands come first; each claim pays the errand's own reward, and its row leaves the list.
  for (int claims = 0; !QuestOf(kCheckIn)->Rewarded; ++claims) {
    ASSERT_LT(claims, 4) << "the visit's errand is done and listed";
    const int gold = Player()->Gold;
    const Ref<UserQuestInfo> first = Diary()->questList->GetDataList<Ref<UserQuestInfo>>()[0];
    const int paid = first->GetMasterQuest()->Rewards[0]->RewardValue;
    Tap("questList/rewardBtn");
    ReadOn();
    EXPECT_EQ(Player()->Gold, gold + paid);
  }
  Shot("diary-claimed");
  // A new claim of the paid errand is refused and pays nothing, however often.
  for (int again = 0; again < 2; ++again) {
    const int gold = Player()->Gold;
    EXPECT_EQ(Send("ClaimQuestReward", {{"ID", kCheckIn}}), "Already_Rewarded_Quest");
    EXPECT_EQ(Player()->Gold, gold);
    EXPECT_TRUE(QuestOf(kCheckIn)->Rewarded);
  }
  // A forged report that claims the server's own count of wins, or lowers the game's count of monsters, changes
  // neither.
  const int64_t wins = QuestOf(kDailyWins)->Count;
  const int64_t kills = QuestOf(kDailyKills)->Count;
  ASSERT_GT(kills, 0) << "the battle sent monsters packing";
  const std::string forged = Format(R"([{{"Key":{0},"Value":3}},{{"Key":{1},"Value":0}}])", kDailyWins, kDailyKills);
  EXPECT_EQ(Send("ReportLocalUserData",
                 {{"QuestProgress", forged}, {"AchievementProgress", "[]"}, {"SeasonPassQuestProgress", "[]"}}),
            "");  // taken without an error, and without effect
  EXPECT_EQ(QuestOf(kDailyWins)->Count, wins);
  EXPECT_EQ(QuestOf(kDailyKills)->Count, kills);

  // A feat read from the player's level.
  Tap("업적");
  driver->Wait(0.5f);
  Shot("feats");
  const int cash = Player()->Cash;
  Tap("achieveList/rewardBtn");
  ReadOn();
  EXPECT_TRUE(Player()->RewardedAchievement.Contains(kLevelFeat));
  EXPECT_EQ(Player()->Cash, cash + 50);

  // The season pass, from the passes' drawer: the visit's errand brings its points, the first step pays, and a step
  // is bought.
  CloseDiary();
  Tap("passMenuBtn");
  driver->Wait(1);
  Tap("seasonPassCard");
  driver->WaitUntil([] { return bool(Scenes::Find<SeasonPassPopup>()); }, "the season pass");
  driver->Wait(1);
  Shot("pass-errands");
  ExpectTheHubsBackButtonAlone(Scenes::Find<SeasonPassPopup>()->GetNode(), "the season pass");
  Tap("SeasonPassPopup/reqRewardBtn");
  ReadOn();
  driver->WaitUntil([] { return !Scenes::Find<SeasonPassPopup>()->seasonPassUpdateShowing; }, "the climb");
  EXPECT_EQ(Player()->CurSeasonPass->SeasonPassPoint, 20);
  Tap("rewardTab");
  driver->Wait(0.5f);
  Tap("freeRewardBtn");
  ReadOn();
  EXPECT_TRUE(Player()->CurSeasonPass->RewardedSteps.Contains(0));
  // The upgraded track offers its claim too, and the server tells a player without the pass why it pays nothing.
  Tap("diaRewardBtn");
  driver->WaitFor("\"The upgraded track opens once the pass is upgraded.\"");
  EXPECT_TRUE(Player()->CurSeasonPass->RewardedDiaSteps.Empty());
  const int cashBefore = Player()->Cash;
  Tap("buyStepBtn");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Player()->CurSeasonPass->SeasonPassStep == 1; }, "the bought step");
  EXPECT_EQ(Player()->Cash, cashBefore - 30);
  driver->WaitUntil([] { return !Scenes::Find<SeasonPassPopup>()->seasonPassUpdateShowing; }, "the climb");
  Shot("pass-climbed");
  {
    const auto climbed = Scenes::Find<SeasonPassPopup>();
    ASSERT_TRUE(climbed->rewardPage->Tracked());
    EXPECT_EQ(climbed->curStep->GetText(), "1") << "the disc names the step bought";
    EXPECT_EQ(climbed->rewardPage->Tracked()->stepLabel->GetText(), "1") << "where the track's marker stands";
  }

  CloseByTheHubsBackButton("SeasonPassPopup");
  driver->Wait(1);
  ClosePassesByTheHubsBackButton("the passes after the season pass");
  ClaimTheAttendance(0, true);

  // The next server day: the dailies start afresh, and all that was claimed is still there after the restart.
  Quit();
  SeedPlayer(YesterdayIn);
  SeedNotes(AttendedYesterday);
  Launch();
  WaitForHub();
  TakeTheDaysGift();
  EXPECT_FALSE(PassMenu::SeasonPassDue(*Player(), Util::GetServerTime())) << "the pass has turned with the day";
  EXPECT_TRUE(Util::IsToday(Player()->LoginGiftTakenTime));
  EXPECT_FALSE(QuestOf(kCheckIn)->Rewarded) << "the visit's errand of the new day";
  EXPECT_EQ(QuestOf(kDailyWins)->Count, 0);
  EXPECT_EQ(QuestOf(kDailyKills)->Count, 0);
  EXPECT_TRUE(Player()->RewardedAchievement.Contains(kLevelFeat));
  EXPECT_EQ(Player()->CurSeasonPass->SeasonPassStep, 1);
  EXPECT_TRUE(Player()->CurSeasonPass->RewardedSteps.Contains(0));
  const Ref<SeasonPassQuestInfo> passCheckIn = Diary()->User()->CurSeasonPassQuests.Find(
      [](const Ref<SeasonPassQuestInfo>& quest) { return quest->MasterSeasonPassQuestID == kPassCheckIn; });
  ASSERT_TRUE(passCheckIn);
  EXPECT_FALSE(passCheckIn->IsRewarded);
  OpenDiary();
  Shot("diary-next-day");
  for (int claims = 0; !QuestOf(kCheckIn)->Rewarded; ++claims) {
    ASSERT_LT(claims, 4) << "the new day's visit is listed";
    Tap("questList/rewardBtn");
    ReadOn();
  }
  CloseDiary();
  // The festival counted the second day: its reward is taken by touch, and the first day's stays taken; the board
  // closes by the hub's back button in the restarted game too.
  ClaimTheAttendance(1, true);
  EXPECT_TRUE(Player()->CurEventAttendanceList.Any(
      [](const Ref<EventAttendanceInfo>& one) { return one->RewardedDays.Contains(0); }));
}

TEST_F(QuestsRoad, TheMythTrailPaysTheDaysErrandsAndTheMilestoneTheirPointsReach) {
  FirstStart();
  // The first day's two errands, as the battles and the growth that the server counted would have done them.
  SeedPlayer([](Dict& profile) {
    ASSERT_TRUE(profile.Contains("MythQuest"));
    profile["MythQuest"].AsMap().Set("Progress", Dict{{"WinBattle", 2}, {"CardLevelUp", 2}});
  });
  Launch();
  WaitForHub();
  Tap("passMenuBtn");
  driver->Wait(1);
  Tap("mythTrailRow");
  driver->WaitUntil([] { return bool(Scenes::Find<DayProgressQuestPopup>()); }, "the myth trail");
  driver->Wait(1);
  Shot("myth-trail");
  const auto claimed = [] { return Util::ConvertBitArray(Player()->MythQuest->RewardedHistory); };
  for (int claims = 0; claims < 2; ++claims) {
    Tap("DayProgressQuestPopup/rewardBtn");
    ReadOn();
  }
  EXPECT_EQ(claimed(), (List<int>{0, 1}));
  // Twenty points reach the first milestone.
  const int cash = Player()->Cash;
  Tap("DayProgressQuestPopup/progressRewardGrid/button");
  ReadOn();
  EXPECT_TRUE(claimed().Contains(10));
  EXPECT_EQ(Player()->Cash, cash + 50);
  Shot("myth-trail-claimed");
  CloseByTheHubsBackButton("DayProgressQuestPopup");
}

TEST_F(QuestsRoad, TheLoginPresentsCharacterShowsTheRunOfDaysAndTakesTheNextDaysGiftOnceItIsDue) {
  // The first day ends a little after the game starts, with the login present open.
  serverClock = "2027-01-06T23:59:30Z";
  StartServer();
  FirstStart();
  SeedPlayer([](Dict& profile) { profile.Set("ChainLogin", 4); });
  Launch();
  WaitForHub();
  ASSERT_TRUE(Util::IsToday(Player()->LoginGiftTakenTime)) << "the calendar took today's gift";
  Tap("mapBtn");
  driver->WaitFor("LoginPresent/col");
  driver->Wait(1);
  Shot("login-present-on-the-map");
  Tap("LoginPresent/col");
  driver->WaitUntil([] { return bool(Scenes::Find<DailyLoginPresent>()); }, "the login present");
  driver->Wait(1.5f);
  Shot("login-present");
  const Handle<DailyLoginPresent> present = Scenes::Find<DailyLoginPresent>();
  EXPECT_TRUE(driver->IsVisible("DailyLoginPresent/informText")) << "today's gift is taken";
  EXPECT_FALSE(driver->IsVisible("DailyLoginPresent/takeBtn"));
  EXPECT_FLOAT_EQ(present->presentBar->GetValue(), DailyLoginPresent::BarValue(4));
  ExpectNoNotYet("the login present");
  // Midnight: the next day's gift is due without the present being opened again, and is taken by touch, once.
  ASSERT_TRUE(WaitInRealTime([] { return Scenes::Find<DailyLoginPresent>()->takeBtn->IsActive(); }, 90))
      << "the gift of the new day";
  WaitInRealTime([] { return false; }, 2);  // the server's midnight too
  Shot("login-present-due");
  const int days = Player()->DailyAttendanceInfo->RewardedDays;
  Tap("DailyLoginPresent/takeBtn");
  driver->WaitFor("RewardPopup/button");
  EXPECT_EQ(Scenes::Find<RewardPopUp>()->title->GetText(), ClientUtil::GetLocalStr("LOGIN_PRESENT"));
  ReadOn();
  EXPECT_TRUE(Util::IsToday(Player()->LoginGiftTakenTime));
  EXPECT_EQ(Player()->DailyAttendanceInfo->RewardedDays, days + 1);
  EXPECT_TRUE(driver->IsVisible("DailyLoginPresent/informText")) << "the next gift's time";
  EXPECT_FALSE(driver->IsVisible("DailyLoginPresent/takeBtn"));
  CloseByTheHubsBackButton("DailyLoginPresent");

  // Opened from the map, with no other screen beneath it, the growth passes' list still has the hub's back button.
  Tap("passMenuBtn");
  driver->Wait(1);
  Tap("growthPassRow");
  driver->WaitUntil([] { return bool(Scenes::Find<CardGrowthPassListPopup>()); }, "the growth passes over the map");
  driver->Wait(1);
  ExpectTheHubsBackButtonAlone(Scenes::Find<CardGrowthPassListPopup>()->GetNode(), "the growth passes over the map");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<CardGrowthPassListPopup>(); }, "the growth passes to close on the map");
  ClosePassesByTheHubsBackButton("the passes over the map");

  // The side menu of passes holds the season pass's card, which opens the pass. Its tab leaves the home's buttons free.
  Tap("homeBtn");
  driver->Wait(1.5f);
  Shot("home");
  Tap("passMenuBtn");
  driver->Wait(1);
  Shot("passes");
  // The drawer has no close of its own and covers the frame's back button: the hub's button stands over it.
  ClosePassesByTheHubsBackButton("the passes over the home");
  Tap("passMenuBtn");
  driver->Wait(1);
  EXPECT_TRUE(driver->IsVisible("mythTrailRow")) << "the myth trail runs";
  // The raid pass that every player plays, and the growth pass of the hero a new player starts with.
  Tap("raidPassRow");
  driver->WaitUntil([] { return bool(Scenes::Find<RaidPassMenu>()); }, "the raid pass");
  driver->Wait(1);
  Shot("raid-pass");
  CloseByTheHubsBackButton("RaidPassPopup");
  Tap("growthPassRow");
  driver->WaitUntil([] { return bool(Scenes::Find<CardGrowthPassListPopup>()); }, "the growth passes");
  driver->Wait(1);
  Shot("growth-passes");
  ExpectNoNotYet("the passes");
  // The list hides the hub's frame and has no button of its own: the hub's back button is the way back, by touch.
  ExpectTheHubsBackButtonAlone(Scenes::Find<CardGrowthPassListPopup>()->GetNode(), "the growth passes");
  // A pass opened from the list has no back button of its own either.
  Tap("pass");
  driver->WaitUntil([] { return bool(Scenes::Find<CardGrowthPassPopup>()); }, "the hero's growth pass");
  driver->Wait(1);
  Shot("growth-pass");
  ExpectTheHubsBackButtonAlone(Scenes::Find<CardGrowthPassPopup>()->GetNode(), "the hero's growth pass");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<CardGrowthPassPopup>(); }, "the hero's growth pass to close");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<CardGrowthPassListPopup>(); }, "the growth passes to close");
  Tap("seasonPassCard");
  driver->WaitUntil([] { return bool(Scenes::Find<SeasonPassPopup>()); }, "the season pass");
}

}  // namespace

// The toast of an errand that a battle finishes takes its reward where it stands, as the diary's row would: the gold
// comes in its pop-up, and the diary no longer offers it.
TEST_F(QuestsRoad, AFinishedErrandsToastTakesItsReward) {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Level", 5);
    List<Value>& quests = profile["CurQuests"].AsList();
    for (int index = 0; index < quests.Count(); ++index) {
      Dict& quest = quests[index].AsMap();
      if (quest["MasterQuestID"].To<int>() == kDailyWins) quest.Set("Count", 2);  // one win short
    }
  });
  Launch();
  WaitForHub();
  ASSERT_EQ(QuestOf(kDailyWins)->Count, 2);
  WinABattle();
  driver->WaitUntil([] { return QuestOf(kDailyWins)->Count == 3; }, "the server's count of the win");
  driver->WaitUntil(
      [] {
        const Handle<DiaryToast> toast = Diary()->toast;
        const Ref<UserQuestInfo> shown = toast->quest->GetData();
        return toast->IsShowing() && shown && shown->MasterQuestID == kDailyWins;
      },
      "the finished errand's toast");
  driver->Wait(1.2f);  // its bar has run
  Shot("toast-done");
  const int gold = Player()->Gold;
  const int paid = QuestOf(kDailyWins)->GetMasterQuest()->Rewards[0]->RewardValue;
  ASSERT_TRUE(Diary()->toast->quest->rewardBtn->IsInteractable());
  Tap("toast/rewardBtn");
  ReadOn();
  EXPECT_EQ(Player()->Gold, gold + paid) << "the toast's Take paid the errand's reward";
  EXPECT_TRUE(QuestOf(kDailyWins)->Rewarded);
}

// A won battle counts the day's win on the server, and the strikes and the felled monsters here; the strips it raises
// come up after it, one after another. Each shows, once its count has rolled, the figure of the errand's page then,
// though the counts after a mark raised no strip of their own; and its Take lights only beside a finished count.
TEST_F(QuestsRoad, EveryStripAWonBattleRaisesShowsTheFigureOfItsErrandsPage) {
  constexpr int kWeeklyStrikes = 11;      // the diary's: 200, a strip at every 50
  constexpr int kPassDailyKills = 2;      // the pass's: 15, a strip at every 3
  constexpr int kPassWeeklyStrikes = 11;  // the pass's: 150, a strip at every 37.5
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("Level", 5);
    const auto set = [&](const char* list, const char* key, int id, int count) {
      List<Value>& records = profile[list].AsList();
      for (int index = 0; index < records.Count(); ++index) {
        if (records[index].AsMap()[key].To<int>() == id) records[index].AsMap().Set("Count", count);
      }
    };
    set("CurQuests", "MasterQuestID", kDailyWins, 2);       // one win short
    set("CurQuests", "MasterQuestID", kWeeklyStrikes, 48);  // two strikes short of a mark
    set("CurSeasonPassQuests", "MasterSeasonPassQuestID", kPassWeeklyStrikes, 36);
    set("CurSeasonPassQuests", "MasterSeasonPassQuestID", kPassDailyKills, 0);
  });
  Launch();
  WaitForHub();
  const Handle<StripWatch> watch = MainMenu::Instance->GetNode()->Add<StripWatch>();
  WinABattle();
  driver->WaitUntil([] { return QuestOf(kDailyWins)->Count == 3; }, "the server's count of the win");
  driver->WaitUntil([] { return !Diary()->toast->IsShowing() && Diary()->toast->QueuedCount() == 0; },
                    "the strips to have come and gone");
  // The finished wins, the strikes past their marks and the felled monsters each came up on the strip.
  for (const std::string& note : {"diary 1: 3 / 3", "diary 11: ", "pass 2: ", "pass 11: "}) {
    EXPECT_TRUE(watch->seen.Any([&](const std::string& one) { return one.starts_with(note); }))
        << note << " among " << Text::Join(watch->seen, "; ");
  }
  EXPECT_TRUE(watch->wrong.Empty()) << Text::Join(watch->wrong, "\n");
  EXPECT_GT(QuestOf(kWeeklyStrikes)->Count, 50) << "strikes counted past the mark, with no strip of their own";
}
