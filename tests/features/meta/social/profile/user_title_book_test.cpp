#include "features/meta/social/titles/user_title_book.h"

#include "base/scope_exit.h"
#include "core/bit_set.h"
#include "core/server_clock.h"
#include "data/master/master_achievement.h"
#include "data/master/master_table.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "data/player/user_title.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/screen_fixture.h"

namespace {

// Titles 1 and 3 are earned and new, title 2 is new but was never earned; 3 has the longer name.
TEST_F(ScreenTest, ANewTitlesMarkStandsAfterItsNameAndOnlyAnEarnedOneSendsItsTouch) {
  user->GainedTitleHistory = Util::MakeBitArray({1, 3});
  user->NotiData->NewUserTitles = {1, 2, 3};
  const auto book = Open<UserTitleBookPopup>("UserTitleBookPopup", [&](auto screen) { screen->Apply(user); });
  Shot("title-book-new");
  const auto rows = book->userTitleList->GetAllItems<UIListItemUserTitle>();
  const auto rowOf = [&](int id) {
    return rows.Find([&](const Handle<UIListItemUserTitle>& row) { return row->data->ID == id; });
  };
  for (const int id : {1, 3}) {
    const Handle<UIListItemUserTitle> row = rowOf(id);
    ASSERT_TRUE(row && row->newNoti->IsActive()) << id;
    const float gap =
        Widget::On(*row->newNoti)->BoundsIn(row->GetNode()).Left() - row->title->BoundsIn(row->GetNode()).Right();
    EXPECT_GT(gap, 0) << "title " << id << " is not covered by its mark";
    EXPECT_LT(gap, 16) << "title " << id << "'s mark follows the end of its name";
  }

  const auto touched = [&] {
    return hub->heard.Count([](const std::string& line) { return line.starts_with("NewTitleTouched"); });
  };
  // The earned titles come first: 1, 3, then 2.
  driver->Tap("useTitle#3");  // never earned: not even its mark goes
  EXPECT_EQ(touched(), 0);
  EXPECT_FALSE(book->curTitle);
  driver->Tap("useTitle#2");
  EXPECT_EQ(touched(), 1);
  ASSERT_TRUE(book->curTitle);
  EXPECT_EQ(book->curTitle->ID, 3);
}

// A timed title's end is the one its entry holds, in the device's own zone, and reads the same however long ago the
// server's clock was last heard: three minutes without a reply moved it three minutes back.
TEST_F(ScreenTest, ATimedTitlesEndReadsTheSameAtEveryLook) {
  DateTime now = DateTime(2027, 1, 4, 6, 2, 0);
  Clock::SetSource([&now] { return now; });
  Clock::SetZone(TimeSpan::FromHours(1));
  Util::SetTimeZoneOffset();
  const ScopeExit restore([] {
    Clock::SetZone(std::nullopt);
    Clock::SetSource({});
    Util::SetTimeZoneOffset();
  });
  Util::SetServerTime(now);
  const Ref<MasterUserTitle> timed = MasterTable::Instance().MasterUserTitle.Find(
      [](const Ref<MasterUserTitle>& row) { return row->Enabled && !row->Legacy && row->Duration > 0; });
  ASSERT_TRUE(timed);
  user->GainedTitleHistory = Util::MakeBitArray({timed->ID});
  const auto entry = New<TemporaryUserTitle>();
  entry->MasterTitleID = timed->ID;
  entry->EndDate = ServerDateTime::FromServerTime(DateTime(2027, 1, 18, 5, 49, 30));
  user->TemporaryTitleList.Add(entry);
  const auto book = Open<UserTitleBookPopup>("UserTitleBookPopup", [&](auto screen) { screen->Apply(user); });
  const Handle<UIListItemUserTitle> row = book->userTitleList->GetAllItems<UIListItemUserTitle>().Find(
      [&](const Handle<UIListItemUserTitle>& item) { return item->data->ID == timed->ID; });
  ASSERT_TRUE(row);
  Shot("title-book-timed");
  const std::string justHeard = row->extraInfo->GetText();
  now = now.AddMinutes(3);
  row->UpdateUI();
  EXPECT_EQ(justHeard, "Until 01/18/2027 06:49");
  EXPECT_EQ(row->extraInfo->GetText(), justHeard);
}

// A title that has an icon shows it on its row, clear of its words; a title without one shows no holder.
TEST_F(ScreenTest, ATitlesIconStandsOnItsRow) {
  const Ref<MasterUserTitle> crowned = FindByID(MasterTable::Instance().MasterUserTitle, 25);
  ASSERT_TRUE(crowned && !crowned->TitleIcon.empty());
  user->GainedTitleHistory = Util::MakeBitArray({1, 25});
  const auto book = Open<UserTitleBookPopup>("UserTitleBookPopup", [&](auto screen) { screen->Apply(user); });
  const auto rows = book->userTitleList->GetAllItems<UIListItemUserTitle>();
  const auto rowOf = [&](int id) {
    return rows.Find([&](const Handle<UIListItemUserTitle>& row) { return row->data->ID == id; });
  };
  const Handle<UIListItemUserTitle> withIcon = rowOf(25);
  ASSERT_TRUE(withIcon);
  EXPECT_TRUE(withIcon->iconRoot->IsActiveInScene());
  EXPECT_EQ(withIcon->titleIcon->SpriteName(), crowned->TitleIcon);
  const Rect icon = withIcon->titleIcon->BoundsIn(withIcon->GetNode());
  for (const Handle<Label>& words : {withIcon->title, withIcon->desc, withIcon->extraInfo}) {
    if (words->IsActiveInScene()) EXPECT_FALSE(icon.Overlaps(words->BoundsIn(withIcon->GetNode())));
  }
  EXPECT_FALSE(icon.Overlaps(withIcon->inUseRoot->Get<Widget>()->BoundsIn(withIcon->GetNode())));
  const Handle<UIListItemUserTitle> plain = rowOf(1);
  ASSERT_TRUE(plain && plain->data->TitleIcon.empty());
  EXPECT_FALSE(plain->iconRoot->IsActive());
  Shot("title-book-icon");
}

}  // namespace
