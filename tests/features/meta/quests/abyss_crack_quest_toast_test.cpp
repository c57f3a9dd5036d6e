/*
 * Checks how an abyss task toast rolls its count and how the strip lines such toasts up. The first
 * test applies tasks straight to the toast; the second goes through the strip, which queues a
 * task, shows it and hands a newer count to the toast on show. The results depend on time, so each
 * step of the engine is chosen to fall before or after a wait or a roll.
 */
#include "features/meta/quests/abyss_crack_quest_toast.h"

#include "data/master/master_abyss_crack.h"
#include "features/meta/quests/diary_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// The diary's strip of toasts as the hub has it, with its abyss task toast.
class AbyssCrackQuestToastStrip : public ScreenTest {
 protected:
  // The toast is the strip's own and not a separate one, so what the strip shows can be read from
  // it.
  AbyssCrackQuestToastStrip() {
    strip = Show<DiaryToast>(R"(<Use template="Hub/DiaryMenu"/>)");
    toast = strip->abyssCrackQuest;
  }

  // The check type is the kind by which the strip tells waiting tasks apart, and repeat is the
  // goal shown after the slash.
  static Ref<MasterAbyssCrackQuest> Task(int id, const std::string& checkType, int64_t repeat) {
    const auto task = New<MasterAbyssCrackQuest>();
    task->ID = id;
    task->CheckType = checkType;
    task->Repeat = repeat;
    task->Desc = "QUEST_ABYSSCRACK_CLEAR";
    task->DescPrefix = "QUEST_ABYSSCRACK_PREFIX";
    return task;
  }

  std::string Progress() const { return toast->progress->GetText(); }

  Handle<DiaryToast> strip;
  Handle<AbyssCrackQuestToast> toast;
};

TEST_F(AbyssCrackQuestToastStrip, ACountPastTheGoalStopsAtTheGoalWhileTheBarFillsAndSparklesOnce) {
  ASSERT_TRUE(toast);
  // From 3 to 7 with a goal of 5: the bar starts at 3 / 5 = 0.6 and the text stops at 5. The last
  // argument is false for a new toast, which waits before it rolls, and true for one that goes on.
  toast->Apply(Task(1, "AbyssCrackClear", 5), 3, 7, false);
  EXPECT_EQ(toast->prefix->GetText(), ClientUtil::GetLocalStr("QUEST_ABYSSCRACK_PREFIX"));
  EXPECT_EQ(toast->desc->GetText().find(ClientUtil::GetLocalStr("QUEST_ABYSSCRACK_PREFIX")), std::string::npos)
      << "the prefix stands on its own line only";
  EXPECT_EQ(Progress(), "3 / 5");
  EXPECT_FLOAT_EQ(toast->progressBar->GetValue(), 0.6f);
  engine->StepFor(0.55f);
  EXPECT_EQ(Progress(), "3 / 5") << "a new toast waits 0.6 s before it counts";
  EXPECT_TRUE(toast->IsAnimating());
  engine->StepFor(0.6f);
  EXPECT_EQ(Progress(), "5 / 5");
  EXPECT_GE(toast->progressBar->GetValue(), 1.0f);
  ASSERT_TRUE(toast->finishEff);
  EXPECT_TRUE(toast->finishEff->IsActive());
  EXPECT_FALSE(toast->IsAnimating());
  Shot("abyss-task-toast");

  // Going on with the same task rolls almost at once, and hides the sparkle until the bar fills again.
  toast->Apply(Task(1, "AbyssCrackClear", 10), 7, 8, true);
  EXPECT_FALSE(toast->finishEff->IsActive());
  engine->StepFor(0.6f);
  EXPECT_EQ(Progress(), "8 / 10");
  EXPECT_FALSE(toast->finishEff->IsActive());
}

TEST_F(AbyssCrackQuestToastStrip, TheStripShowsATaskGoesOnWithItsNewerCountAndDropsAnotherOfTheSameKindWhileOneWaits) {
  const Ref<MasterAbyssCrackQuest> clear = Task(1, "AbyssCrackClear", 10);
  strip->ShowAbyssCrackQuestToast(clear, 1, 2);
  // The first task is still in the queue, so this one with the same check type leaves the count at
  // 1, while the next, of another kind, raises it to 2.
  strip->ShowAbyssCrackQuestToast(Task(2, "AbyssCrackClear", 20), 1, 2);
  EXPECT_EQ(strip->QueuedCount(), 1) << "another task of the same kind waits behind the first";
  strip->ShowAbyssCrackQuestToast(Task(3, "AbyssCrackEnter", 20), 1, 2);
  EXPECT_EQ(strip->QueuedCount(), 2);

  // Long enough for the strip to take the first task out of the queue and show it.
  engine->StepFor(0.2f);
  ASSERT_TRUE(strip->IsShowing());
  EXPECT_TRUE(toast->IsActive());
  // The task is on show by now, so its newer count goes to the toast and adds nothing to the
  // queue.
  strip->ShowAbyssCrackQuestToast(clear, 2, 3);
  engine->StepFor(1.5f);
  EXPECT_EQ(Progress(), "3 / 10") << "the toast on show went on with the newer count";
  EXPECT_EQ(strip->QueuedCount(), 1) << "the task of the other kind still waits";
}

}  // namespace
