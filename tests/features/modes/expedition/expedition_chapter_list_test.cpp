/*
 * Checks the list from which a player picks an expedition's chapter: the price on a row, which
 * rows may be chosen, and what a tap on a locked level does. The fixture writes clear and star
 * records straight into the user, opens the list with a callback and gathers what that reports in
 * chosen. The records go in before the list opens, since the tests read its rows straight
 * afterwards.
 */
#include "data/master/expedition_rules.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/mode_records.h"
#include "data/player/user_info.h"
#include "features/modes/expedition/expedition_menu.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

class ExpeditionChapterScreens : public ScreenTest {
 protected:
  // Three chapters cleared at the normal level: the first two with three stars everywhere, the third with one.
  void ClearThreeChapters() {
    // Both records are flat lists with one entry per dungeon, chapter after chapter, so they are
    // emptied first: an entry left over would shift the stars onto other dungeons.
    const auto& chapters = MasterTable::Instance().MasterOutpost;
    user->ModClearRecord->Outpost.Clear();
    user->ModStarRecord->Outpost.Clear();
    for (int chapter = 0; chapter < 3; ++chapter) {
      for (int dungeon = 0; dungeon < chapters[chapter]->Dungeons.Count(); ++dungeon) {
        user->ModClearRecord->Outpost.Add(1);
        user->ModStarRecord->Outpost.Add(chapter < 2 ? 3 : 1);
      }
    }
  }

  Handle<ExpeditionChapterList> OpenList(int chapter, float ratio) {
    return Open<ExpeditionChapterList>("ExpeditionChapterList", [this, chapter, ratio](auto list) {
      list->Init(user, chapter, 0, ratio, [this](int id, int level) { chosen.Add({id, level}); });
    });
  }

  Handle<UIListItemChapter> RowOf(const Handle<ExpeditionChapterList>& list, int id) {
    return list->chapterList->GetAllItems<UIListItemChapter>().Find(
        [id](const Handle<UIListItemChapter>& row) { return row->data->ID == id; });
  }

  // The chapter ID and level of each choice reported; comparing the whole list also catches a
  // choice reported twice.
  List<std::pair<int, int>> chosen;
};

TEST(ExpeditionChapterList, ARowShowsTheSliderShareOfSixTimesTheBasePrice) {
  // A quarter of 6 x 3 is 4.5 and shows as 4, not 5; a sixth of 6 x 5 has to come back as 5 and
  // not slip to 4.
  const struct {
    float ratio;
    int stamina, shown;
  } cases[] = {{0.5f, 5, 15}, {0.25f, 3, 4}, {1.0f / 6, 5, 5}, {1, 7, 42}};
  for (const auto& c : cases)
    EXPECT_EQ(ExpeditionChapterList::ShownStamina(c.ratio, c.stamina), c.shown) << c.ratio << " x " << c.stamina;
}

TEST_F(ExpeditionChapterScreens, OnlyAThreeStarChapterCanBeChosen) {
  ClearThreeChapters();
  const Handle<ExpeditionChapterList> list = OpenList(1, 0.5f);
  Shot("expedition-chapters");

  const List<int> ids = list->chapterList->GetAllItems<UIListItemChapter>().Select(
      [](const Handle<UIListItemChapter>& row) { return row->data->ID; });
  ASSERT_GE(ids.Count(), 3);
  EXPECT_EQ(ids.First(), user->GetLastOutpostID(0, true)) << "latest first";
  for (int i = 1; i < ids.Count(); ++i) EXPECT_LT(ids[i], ids[i - 1]);

  const Ref<MasterOutpost> second = MasterTable::Instance().MasterOutpost[1];
  const int price = ExpeditionChapterList::ShownStamina(0.5f, ExpeditionRules::BaseStamina(*second, 0));
  const Handle<Label> stamina = RowOf(list, 1)->GetNode()->Find("Stamina")->Get<Label>();
  // The expected colour follows the stamina the user has now, so the check holds either way;
  // stamina equal to the price stays white.
  EXPECT_EQ(stamina->GetText(), Format("[{0}]{1}[-]", user->CurStamina() < price ? "FF0000" : "FFFFFF", price));
  EXPECT_EQ(RowOf(list, 1)->title->GetColor(), (Color{0, 1, 0, 1})) << "the opener's choice";
  EXPECT_EQ(RowOf(list, 2)->title->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1})) << "one star: dimmed";

  // The refused row goes first, because the accepted choice further down closes the list.
  RowOf(list, 2)->OnChosen();
  Settle();
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("REQ_THREE_STAR"));
  EXPECT_TRUE(chosen.Empty());
  EXPECT_TRUE(list->IsActive()) << "still open";

  RowOf(list, 0)->OnChosen();
  Settle();
  EXPECT_EQ(chosen, (List<std::pair<int, int>>{{0, 0}}));
  EXPECT_FALSE(Top<ExpeditionChapterList>()) << "closed";
}

TEST_F(ExpeditionChapterScreens, ALockedLevelLeavesTheListAsItWas) {
  ClearThreeChapters();
  const Handle<ExpeditionChapterList> list = OpenList(1, 0.5f);
  const Ref<MasterHardOutpost> hard = FindRow(MasterTable::Instance().MasterHardOutpost,
                                              [](const MasterHardOutpost& row) { return row.HardLevel == 1; });
  ASSERT_TRUE(hard);
  // Were the needed chapter already cleared, the tap on level1 would have no reason to be refused
  // and the checks below would lose their point.
  ASSERT_GE(hard->ReqOutpostID, user->GetLastOutpostID(0, true)) << "the fixture has not opened the hard level";
  EXPECT_TRUE(list->hardLevelButtons[1]->locked->IsActive());
  const int rows = list->chapterList->GetAllItems<UIListItemChapter>().Count();

  driver->Tap("level1");
  Settle();
  // Chapter IDs count from 0, while the message counts chapters from 1.
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("CODE_REQ_CHAPTER", false, hard->ReqOutpostID + 1));
  EXPECT_EQ(list->hardLevel, 0);
  EXPECT_TRUE(list->hardLevelButtons[0]->selected->IsActive());
  EXPECT_EQ(list->chapterList->GetAllItems<UIListItemChapter>().Count(), rows);
  RowOf(list, 1)->OnChosen();
  Settle();
  EXPECT_EQ(chosen, (List<std::pair<int, int>>{{1, 0}})) << "the level chosen stays the normal one";
}

}  // namespace
