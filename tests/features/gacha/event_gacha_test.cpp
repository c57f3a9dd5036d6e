#include "features/gacha/event_gacha.h"

#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/event_records.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

constexpr int kEventShop = 20;
constexpr int kChapterDungeons = 6;

// The player's event summon of five days on its `day`, with `chapters` chapters cleared and `used` pulls taken.
class EventSummon : public ScreenTest {
 protected:
  Handle<EventGachaMenu> Open(int day, int chapters, int used) {
    user->ModClearRecord->Outpost = List<int>::Filled(chapters * kChapterDungeons, 6);
    const auto gacha = New<UserEventGacha>();
    gacha->Enabled = true;
    gacha->GachaInfo = MasterTable::Instance().CardGachaShop[kEventShop];
    gacha->GachaCount = {2, 1, 1, 1, 3};
    gacha->UseCount = used;
    const DateTime start = Util::GetServerTime().AddDays(1 - day).AddHours(-1);
    gacha->StartDate = ServerDateTime::FromServerTime(start);
    gacha->EndDate = ServerDateTime::FromServerTime(start.AddDays(5));
    user->EventGacha = gacha;
    return ScreenTest::Open<EventGachaMenu>("EventGachaMenu", [&](Handle<EventGachaMenu> menu) { menu->Init(user); });
  }
};

}  // namespace

// The pulls of a day count once it has come and its chapter is cleared; with none left the screen says which of the
// two the next pulls wait for, and nothing once all are taken.
TEST_F(EventSummon, TheNextPullsWaitForTheNextDayOrTheNextChapter) {
  struct Case {
    int day, chapters, used;
    std::string left;
    bool button, dot, nextDay, nextChapter;
  };
  for (const Case& c : {Case{3, 2, 0, "3", true, true, false, false},  // day 3 locked behind chapter 3
                        Case{3, 2, 3, "0", false, false, false, true}, Case{2, 4, 3, "0", false, false, true, false},
                        Case{5, 5, 8, "0", false, false, false, false}}) {
    const Handle<EventGachaMenu> menu = Open(c.day, c.chapters, c.used);
    SCOPED_TRACE(Format("day {0}, chapters {1}, used {2}", c.day, c.chapters, c.used));
    EXPECT_EQ(menu->remainCount->GetText(), c.left);
    EXPECT_EQ(menu->button->IsInteractable(), c.button);
    EXPECT_EQ(menu->noti->IsActive(), c.dot);
    EXPECT_EQ(menu->nextTimer->IsActive(), c.nextDay);
    EXPECT_EQ(menu->nextChapter->IsActive(), c.nextChapter);
    if (c.nextChapter) EXPECT_EQ(menu->nextChapter->GetText(), FormatLocal("LABEL_REQ_CHAPTER", c.chapters + 1));
    for (const Handle<EventGachaCountItem>& item : menu->createdItems) {
      EXPECT_EQ(item->checkObj->IsActive(), item->dayNum <= c.day && item->dayNum <= c.chapters) << item->dayNum;
      EXPECT_EQ(item->lockObj->IsActive(), item->dayNum > c.chapters) << item->dayNum;
      EXPECT_EQ(item->lightObj->IsActive(), item->dayNum == 5) << item->dayNum;
    }
    menu->Close();
    engine->StepFor(0.5f);
  }
}
