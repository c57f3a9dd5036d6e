#include "app/road/mode_road.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "features/meta/social/titles/user_title_book.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"

// A new player opens the title book from the profile, picks a title, and it is shown; a title never earned cannot be
// picked, and no title at all can be chosen again. Each choice outlives a restart.
class TitleRoad : public ModeRoad {
 protected:
  Handle<UserTitleBookPopup> OpenBook() {
    Tap("profile");
    driver->Wait(0.5f);
    Tap("titles");
    driver->WaitFor("closeBook");
    driver->Wait(0.5f);
    return Scenes::Find<UserTitleBookPopup>();
  }
  int Shown() { return Player()->CurrentTitle ? Player()->CurrentTitle->MasterTitleID : -1; }
};

TEST_F(TitleRoad, ATitleIsPickedShownAndPutAwayByTouchAndLastsARestart) {
  FirstStart();
  Handle<UserTitleBookPopup> book = OpenBook();
  ASSERT_TRUE(book);
  // The title that can no longer be earned is not listed.
  const int listed = MasterTable::Instance().MasterUserTitle.Count(
      [](const Ref<MasterUserTitle>& title) { return title->Enabled && !title->Legacy; });
  ASSERT_GE(listed, 4);
  EXPECT_EQ(book->titleCount->GetText(), Format("2 / {0}", listed));
  const auto rows = book->userTitleList->GetAllItems<UIListItemUserTitle>();
  ASSERT_EQ(rows.Count(), listed);
  EXPECT_FALSE(rows[0]->darkBG->IsActive());
  EXPECT_TRUE(rows[3]->darkBG->IsActive());
  EXPECT_TRUE(rows[3]->extraInfo->IsActive());  // the timed one, never earned
  Shot("title-book");

  Tap("useTitle#4");  // not earned: nothing happens
  EXPECT_FALSE(book->curTitle);
  Tap("useTitle#2");
  ASSERT_TRUE(book->curTitle);
  const int picked = book->curTitle->ID;
  EXPECT_TRUE(rows[1]->inUseRoot->IsActive());
  EXPECT_FALSE(book->noUse_inUseRoot->IsActive());
  Tap("closeBook");
  driver->WaitUntil([&] { return Shown() == picked; }, "the picked title");
  EXPECT_FALSE(Player()->GetTitle(false).empty());

  Launch();
  WaitForHub();
  EXPECT_EQ(Shown(), picked);
  book = OpenBook();
  EXPECT_EQ(book->curTitle->ID, picked);
  Tap("unsetTitle");
  EXPECT_TRUE(book->noUse_inUseRoot->IsActive());
  Tap("closeBook");
  driver->WaitUntil([&] { return Shown() == -1; }, "no title");
  Launch();
  WaitForHub();
  EXPECT_EQ(Shown(), -1);
}
