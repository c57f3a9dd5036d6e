#include "base/scope_exit.h"
#include "core/local_text.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_achievement.h"
#include "data/master/master_quest.h"
#include "data/master/master_raid_pass.h"
#include "data/master/master_table.h"
#include "data/player/quest_records.h"
#include "data/player/user_info.h"
#include "features/meta/achievement_manager.h"
#include "features/meta/quests/abyss_crack_quest_toast.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/quests/pass_menu.h"
#include "features/meta/quests/season_pass_quest_toast.h"
#include "platform/render/screen.h"
#include "platform/scene/clock.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

// A feat that the game counts toasts once as it reaches its goal: the watcher, which looks for what the server
// counted, does not take the game's own count for news.
TEST_F(ScreenTest, AFeatCountedByTheGameToastsOnceAsItReachesItsGoal) {
  const auto& table = MasterTable::Instance().MasterAchievement;
  const Ref<MasterAchievement> kills = FindByID(table, 0);
  ASSERT_TRUE(kills && kills->ConditionType == "KillMonster" && kills->Repeat > 1);
  user->SetAchieveProgress(kills->ID, kills->Repeat - 1);
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  AchievementManager::Instance().SetUserInfo(user, hub);  // as the hub binds it
  Settle();
  // The game's own count toasts on the diary's strip; what the watcher sees goes up to the hub, which shows it.
  const auto toasts = [&] {
    const int64_t sentUp =
        hub->heard.Where([](const std::string& line) { return line.starts_with("AchievementToast"); }).Count();
    return diary->toast->QueuedCount() + (diary->toast->IsShowing() ? 1 : 0) + sentUp;
  };
  ASSERT_EQ(toasts(), 0);

  AchievementManager::Instance().OnEvent("KillMonster", 1);
  EXPECT_EQ(user->GetAchieveProgress(kills->ID), kills->Repeat);
  EXPECT_EQ(toasts(), 1);
  EXPECT_EQ(hub->heard.Count([](const std::string& line) { return line.starts_with("AchievementToast - "); }), 1)
      << "the counter sends its toast up, with no sender";
  engine->StepFor(1);  // the watcher looks four times
  EXPECT_EQ(toasts(), 1);

  // What the server counted still toasts: a new list of progress with the next feat of the chain reached.
  const Ref<MasterAchievement> more = FindByID(table, 1);
  ASSERT_TRUE(more && more->ConditionType == "KillMonster");
  List<int64_t> counted = user->AchievementProgress;
  while (counted.Count() <= more->ID) counted.Add(0);
  counted[more->ID] = more->Repeat;
  user->localInfo->AchievementProgress.Clear();  // reported: the server's counts hold from here on
  user->ApplyUserDiff(Dict{{"GameUser", Dict{{"AchievementProgress", Value(counted)}}}});
  engine->StepFor(1);
  EXPECT_EQ(toasts(), 2);
  // The same list again is news to the watcher too: the tab is drawn anew, and nothing new reached toasts.
  diary->slider->panel->SetActive(true);
  diary->achieveList->Apply(List<Ref<MasterAchievement>>());
  user->ApplyUserDiff(Dict{{"GameUser", Dict{{"AchievementProgress", Value(counted)}}}});
  engine->StepFor(1);
  EXPECT_FALSE(diary->achieveList->GetAllItems().Empty());
  EXPECT_EQ(toasts(), 2);
  AchievementManager::Instance().Clear();
}

// An errand that the game counts sends its toast up to the hub as it reaches its goal, and none past it.
TEST_F(ScreenTest, AnErrandCountedByTheGameSendsItsToastUpAsItReachesItsGoal) {
  const Ref<MasterQuest> errand = MasterTable::Instance().MasterQuest.Find([](const Ref<MasterQuest>& quest) {
    static const List<std::string> kOwnRules = {"KillMonster",   "AttackMonster", "Attack",       "AtkDamage",
                                                "AtkMultiplier", "Heal",          "TakeQuestItem"};
    return quest && quest->Enabled && !quest->CheckOnServer && !kOwnRules.Contains(quest->CheckType) &&
           quest->Repeat > 1 && quest->PrevQuest.Empty() && quest->CheckShowToast(quest->Repeat - 1, quest->Repeat);
  });
  ASSERT_TRUE(errand);
  const auto entry = New<UserQuestInfo>();
  entry->MasterQuestID = errand->ID;
  entry->Count = errand->Repeat - 1;
  user->CurQuests = {entry};
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  Settle();
  const auto sentUp = [&] {
    return hub->heard.Count([](const std::string& line) { return line.starts_with("QuestToast"); });
  };
  diary->AddQuestCount(errand->CheckType, errand->Condition, 1);
  EXPECT_EQ(entry->Count, errand->Repeat);
  EXPECT_EQ(sentUp(), 1);
  EXPECT_EQ(diary->toast->QueuedCount() + (diary->toast->IsShowing() ? 1 : 0), 0) << "the hub shows it";
  diary->AddQuestCount(errand->CheckType, errand->Condition, 1);
  EXPECT_EQ(sentUp(), 1) << "a finished errand counts no further";
}

// A feat's toast says which feat it is and offers nothing to take; its sparkle comes a third of a second in, even
// while the game's time stands still.
TEST_F(ScreenTest, AFeatsToastNamesTheFeatAndSparklesOnItsOwnClock) {
  const Ref<MasterAchievement> feat = FindByID(MasterTable::Instance().MasterAchievement, 0);
  ASSERT_TRUE(feat);
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  Settle();
  const Handle<UIListItemAchieve> row = diary->toast->achieve;
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->progress || row->progressBar || row->rewardBtn || row->rewardBox) << "nothing of a claim";
  FrameClock::SetScale(0);
  diary->toast->ShowAchieveToast(feat, 0, feat->Repeat);
  for (int frame = 0; frame < 120 && !(row->finishEff && row->finishEff->IsActive()); ++frame) engine->StepFrames(1);
  FrameClock::SetScale(1);
  EXPECT_TRUE(row->IsActiveInScene());
  EXPECT_EQ(row->title->GetText(), feat->GetName());
  EXPECT_EQ(row->desc->GetText(), feat->GetDesc());
  EXPECT_TRUE(row->finishEff->IsActive());
  Shot("feat-toast");
}

// An errand's toast is its row, with the row's claim button: the errand's reward stands beside the claim, and the toast
// gives the row no title and no hero of its own; the hero an earlier (myth) errand's toast showed goes with it.
TEST_F(ScreenTest, AnErrandsToastShowsItsRewardButNoTitleOrHeroOfItsOwn) {
  const Ref<MasterQuest> errand = MasterTable::Instance().MasterQuest.Find([](const Ref<MasterQuest>& quest) {
    return quest && !quest->Title.empty() && !quest->Rewards.Empty() && quest->Repeat > 1 &&
           MasterTable::Instance().Character.GetOr(quest->CharacterID);
  });
  ASSERT_TRUE(errand);
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  Settle();
  const Handle<UIListItemQuest> row = diary->toast->quest;
  ASSERT_TRUE(row && row->charImage && row->rewardBox);
  const std::string made = row->title->GetText();
  row->charImage->SetActive(true);  // as a myth errand's toast leaves it
  diary->toast->ShowQuestToast(errand, errand->Repeat - 1, errand->Repeat);
  engine->StepFor(1.2f);
  ASSERT_TRUE(row->IsActiveInScene());
  EXPECT_EQ(row->title->GetText(), made) << "no title, not even a caption";
  EXPECT_EQ(row->progress->GetText(), Format("{0} / {0}", errand->Repeat));
  EXPECT_TRUE(row->rewardBox->IsActive());
  EXPECT_FALSE(row->charImage->IsActive());
  Shot("errand-toast");
}

// An errand's toast comes in showing the count before the change and rolls to the count it was raised for; at rest it
// stands whole on the screen, at each of the sizes.
TEST_F(ScreenTest, AnErrandsToastRollsToItsNewCountAndRestsWholeOnTheScreen) {
  const Ref<MasterQuest> kills = MasterTable::Instance().MasterQuest.Find([](const Ref<MasterQuest>& quest) {
    return quest && quest->CheckType == "KillMonster" && quest->Repeat == 20 && quest->Toast == "Every25%";
  });
  ASSERT_TRUE(kills);
  ASSERT_TRUE(kills->CheckShowToast(4, 5));
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  Settle();
  const Handle<UIListItemQuest> row = diary->toast->quest;
  ASSERT_TRUE(row);
  for (const Vec2 size : {Vec2{540, 960}, Vec2{768, 1024}, Vec2{540, 1260}}) {
    Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
    engine->StepFrames(3);
    diary->toast->ShowQuestToast(kills, 4, 5);
    engine->StepFor(0.3f);
    EXPECT_EQ(row->progress->GetText(), "4 / 20") << "before the roll, at " << size.x << "x" << size.y;
    engine->StepFor(1);
    EXPECT_EQ(row->progress->GetText(), "5 / 20") << "after the roll, at " << size.x << "x" << size.y;
    const Rect seen = SeenPlace(*frontEnd, row->moveRoot);
    EXPECT_GE(seen.Left(), 0) << size.x << "x" << size.y;
    EXPECT_LE(seen.Right(), frontEnd->Size().x) << size.x << "x" << size.y;
    Shot(Format("errand-toast-rest-{0}x{1}", size.x, size.y));
    engine->StepFor(3);  // gone, before the next size's
    EXPECT_FALSE(diary->toast->IsShowing());
  }
}

// A claimed feat's row greys its texts and its reward's count and picture, and says so; the same row given an unclaimed
// feat shows the colours it was made with again, its description as muted as ever. A feat without a title shows no
// title line, and no medal either.
TEST_F(ScreenTest, AClaimedFeatGreysAndARowGivenAnotherFeatGetsItsOwnColoursBack) {
  const auto& table = MasterTable::Instance().MasterAchievement;
  const Ref<MasterAchievement> claimedFeat = FindByID(table, 2);
  const Ref<MasterAchievement> openFeat = FindByID(table, 1);
  ASSERT_TRUE(claimedFeat && openFeat);
  ASSERT_GE(claimedFeat->UserTitleReward, 1);
  ASSERT_LT(openFeat->UserTitleReward, 1);
  const auto row = Show<UIListItemAchieve>(R"(<Use template="Hub/AchievementRow"/>)");
  ASSERT_TRUE(row);
  const Color madeTitle = row->title->GetColor();
  const Color madeDesc = row->desc->GetColor();
  const Color madeCount = row->rewardBox->gemNum->GetColor();
  ASSERT_NE(madeDesc, madeTitle) << "the template mutes the description";
  user->RewardedAchievement = {claimedFeat->ID};
  row->Apply(claimedFeat);
  row->UpdateUserInfo(user);
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(row->progress->GetText(), ClientUtil::GetLocalStr("ACHIEVEMENT_REWARDED"));
  EXPECT_EQ(row->desc->GetColor(), grey);
  EXPECT_EQ(row->rewardBox->gemNum->GetColor(), grey);
  EXPECT_EQ(row->rewardBox->gemImg->GetColor(), grey);
  EXPECT_TRUE(row->checkObj->IsActive());
  EXPECT_TRUE(row->userTitleIcon->IsActiveInScene());
  Shot("feat-claimed");
  row->Apply(openFeat);
  row->UpdateUserInfo(user);
  EXPECT_EQ(row->title->GetColor(), madeTitle);
  EXPECT_EQ(row->desc->GetColor(), madeDesc);
  EXPECT_EQ(row->rewardBox->gemNum->GetColor(), madeCount);
  EXPECT_FALSE(row->checkObj->IsActive());
  EXPECT_FALSE(row->userTitleIcon->IsActiveInScene());
  user->RewardedAchievement.Clear();
}

Ref<MasterSeasonPassQuest> PassErrand(int id, const std::string& checkType) {
  const auto errand = New<MasterSeasonPassQuest>();
  errand->ID = id;
  errand->Type = "Daily";
  errand->CheckType = checkType;
  errand->DescPrefix = "LABEL_SEASONPASS_DAILY";
  errand->Repeat = 10;
  return errand;
}

// A season pass errand's toast has its own strip, headed by the errand's prefix; while one waits, another errand that
// counts the same is dropped, and one that counts something else waits its turn.
TEST_F(ScreenTest, APassErrandsToastHasItsOwnStripAndDropsAnotherThatCountsTheSameWhileOneWaits) {
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  Settle();
  const Handle<DiaryToast> toast = diary->toast;
  ASSERT_TRUE(toast->seasonPassQuest);
  toast->ShowSeasonPassQuestToast(PassErrand(900, "KillMonster"), 3, 5);
  toast->ShowSeasonPassQuestToast(PassErrand(901, "KillMonster"), 1, 2);
  toast->ShowSeasonPassQuestToast(PassErrand(902, "WinBattle"), 0, 1);
  EXPECT_EQ(toast->QueuedCount(), 2);
  engine->StepFor(0.2f);
  ASSERT_TRUE(toast->IsShowing());
  EXPECT_TRUE(toast->seasonPassQuest->IsActive());
  EXPECT_EQ(toast->seasonPassQuest->prefix->GetText(), ClientUtil::GetLocalStr("LABEL_SEASONPASS_DAILY"));
  engine->StepFor(1.5f);
  EXPECT_EQ(toast->seasonPassQuest->progress->GetText(), "5 / 10");
}

// An errand's toast is queued as its count passes a mark and comes up only once the battle is over: the strikes
// counted after the mark raise no toast of their own, and the strip reads the count that the errand's page reads then,
// on the pass's errands, the diary's and the abyss crack's tasks alike.
TEST_F(ScreenTest, AnErrandsToastShowsTheErrandsCountWhenItComesUp) {
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  Settle();
  const Handle<DiaryToast> toast = diary->toast;
  const Ref<MasterSeasonPassQuest> passStrikes = PassErrand(903, "AtkCount");
  passStrikes->Repeat = 150;
  const auto passRecord = New<SeasonPassQuestInfo>();
  passRecord->MasterSeasonPassQuestID = passStrikes->ID;
  passRecord->Count = 39;
  user->CurSeasonPassQuests.Add(passRecord);
  const auto diaryStrikes = New<MasterQuest>();
  diaryStrikes->ID = 904;
  diaryStrikes->CheckType = "AtkCount";
  diaryStrikes->Desc = "QUEST_ATTACK_TIMES";
  diaryStrikes->Repeat = 150;
  const auto diaryRecord = New<UserQuestInfo>();
  diaryRecord->MasterQuestID = diaryStrikes->ID;
  diaryRecord->Count = 39;
  user->CurQuests.Add(diaryRecord);
  const auto crackHits = New<MasterAbyssCrackQuest>();
  crackHits->ID = 905;
  crackHits->CheckType = "AbyssCrackBossDamage";
  crackHits->Desc = "QUEST_ABYSSCRACK_BOSS_DAMAGE";
  crackHits->DescPrefix = "QUEST_ABYSSCRACK_PREFIX";
  crackHits->Repeat = 150;
  const auto crackRecord = New<AbyssCrackQuestInfo>();
  crackRecord->MasterAbyssCrackQuestID = crackHits->ID;
  crackRecord->Count = 39;
  user->CurAbyssCrackQuests.Add(crackRecord);
  const ScopeExit restore([&] {
    user->CurSeasonPassQuests.Remove(passRecord);
    user->CurQuests.Remove(diaryRecord);
    user->CurAbyssCrackQuests.Remove(crackRecord);
  });
  const List<std::tuple<std::string, std::function<void()>, Handle<Label>>> kinds = {
      {"the pass's", [&] { toast->ShowSeasonPassQuestToast(passStrikes, 37, 38); }, toast->seasonPassQuest->progress},
      {"the diary's", [&] { toast->ShowQuestToast(diaryStrikes, 37, 38); }, toast->quest->progress},
      {"the abyss crack's", [&] { toast->ShowAbyssCrackQuestToast(crackHits, 37, 38); },
       toast->abyssCrackQuest->progress},
  };
  for (const auto& [kind, queue, figure] : kinds) {
    SCOPED_TRACE(kind);
    queue();
    engine->StepFor(1.7f);
    ASSERT_TRUE(toast->IsShowing());
    EXPECT_EQ(figure->GetText(), "39 / 150");
    if (kind == "the pass's") Shot("pass-errand-strip");
    engine->StepFor(1.5f);  // gone, and the gap after it
    ASSERT_FALSE(toast->IsShowing());
  }
}

// A quest's toast waits behind a waiting quest of its group whatever its kind; the raid pass's toast is dropped while
// the side menu of passes is open, as the pass's errands are.
TEST_F(ScreenTest, AQuestsToastIsDroppedBehindAnyQuestOfItsGroupAndTheRaidPassesWhileThePassesAreOpen) {
  const auto diary = Show<DiaryMenu>(R"(<Use template="Hub/DiaryMenu"/>)");
  diary->Init(user, hub);
  const auto passes = Show<PassMenu>(R"(<Use template="Hub/PassMenu"/>)");
  passes->Init(user, hub);
  Settle();
  const Handle<DiaryToast> toast = diary->toast;
  toast->passMenu = passes;
  const auto grouped = [](Ref<MasterQuest> quest, int id) {
    quest->ID = id;
    quest->ToastGroup = "Lanterns";
    quest->Repeat = 5;
    return quest;
  };
  toast->ShowSeasonPassQuestToast(grouped(New<MasterSeasonPassQuest>(), 40), 4, 5);
  ASSERT_EQ(toast->QueuedCount(), 1);
  toast->ShowQuestToast(grouped(New<MasterQuest>(), 41), 1, 2);
  EXPECT_EQ(toast->QueuedCount(), 1) << "a pass errand of the group waits";
  toast->ShowQuestToast(grouped(New<MasterQuest>(), 40), 1, 2);
  EXPECT_EQ(toast->QueuedCount(), 2) << "the same id is never refused";

  const auto raidPass = New<MasterRaidPass>();
  passes->slider->Open();
  Settle();
  int waiting = toast->QueuedCount();
  toast->ShowRaidPassToast(raidPass, 3, 120);
  EXPECT_EQ(toast->QueuedCount(), waiting) << "dropped while the passes are open";
  passes->slider->Close();
  Settle();
  waiting = toast->QueuedCount();
  toast->ShowRaidPassToast(raidPass, 3, 120);
  EXPECT_EQ(toast->QueuedCount(), waiting + 1);
}

}  // namespace
