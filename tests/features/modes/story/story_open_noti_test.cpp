/*
 * Runs ClientUtil::ShowNewOpenStory as a routine on the hub and checks that notices come up one
 * after another, that closing one is reported to the hub, and that the routine ends by itself,
 * also for an unknown book.
 */
#include "features/modes/story/story_open_noti.h"

#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/screen_fixture.h"

namespace {

using StoryOpenNoti = ScreenTest;

// A notice whose sceneClosed is set no longer counts, even if the search still finds it.
List<Handle<StoryOpenNotiPopup>> OpenNotices() {
  return Scenes::FindAll<StoryOpenNotiPopup>().Where(
      [](const Handle<StoryOpenNotiPopup>& notice) { return !notice->sceneClosed; });
}

TEST_F(StoryOpenNoti, NewBooksArePresentedOneAtATimeAndEachClosedNoticeTellsTheHub) {
  const auto& books = MasterTable::Instance().MasterStoryDungeon;
  ASSERT_GE(books.Count(), 2);
  // The second book goes in first, so the loop below proves that the order given is kept, not the
  // table's.
  const RoutineHandle showing = hub->StartRoutine(ClientUtil::ShowNewOpenStory(hub, {books[1]->ID, books[0]->ID}));
  Settle();
  for (const Ref<MasterStoryDungeon>& book : {books[1], books[0]}) {
    ASSERT_EQ(OpenNotices().Count(), 1) << "never two at once";
    const Handle<StoryOpenNotiPopup> notice = OpenNotices().First();
    EXPECT_EQ(notice->msd, book);
    EXPECT_EQ(notice->itemDesc->GetText(), book->GetName());
    EXPECT_EQ(notice->mainDesc->GetText(), "A new book has opened: " + book->GetName());
    if (book == books[1]) Shot("story-open-noti");
    // Emptied before the tap, so the line found afterwards belongs to this notice and not to the
    // one before.
    hub->heard.Clear();
    driver->Tap("StoryOpenNotiPopup/close");
    Settle();
    EXPECT_TRUE(hub->heard.Contains("NewStoryDungeonOpened StoryOpenNotiPopup")) << Text::Join(hub->heard, ", ");
  }
  EXPECT_TRUE(OpenNotices().Empty());
  EXPECT_FALSE(showing.IsRunning());
}

TEST_F(StoryOpenNoti, ABookTheTablesLackIsPassedOver) {
  const RoutineHandle showing = hub->StartRoutine(ClientUtil::ShowNewOpenStory(hub, {987654}));
  Settle();
  EXPECT_TRUE(OpenNotices().Empty());
  EXPECT_FALSE(showing.IsRunning());
  // Takes whatever errors the unknown ID left, without checking them.
  TakeErrors();
}

}  // namespace
