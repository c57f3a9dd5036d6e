/*
 * Shows one cheat row and checks its title's text and colour, yellow marking the player's current
 * level. The colour is worked out when a level is applied and when the node becomes active again,
 * not when the player's record changes.
 */
#include "app/hub/game_manager.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/modes/lab/masters_lab_menu.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

class MastersLabCheatRow : public ScreenTest {
 protected:
  // The singleton outlives the fixture, so the destructor clears the user again, or later tests
  // would find this one's.
  MastersLabCheatRow() { GameManager::Instance()->user_deprecated = user; }
  ~MastersLabCheatRow() override { GameManager::Instance()->user_deprecated = nullptr; }
};

TEST_F(MastersLabCheatRow, NamesItsLevelAndIsYellowOnlyForThePlayersCurrentLevelAgainEachTimeItComesBack) {
  const auto& labs = Tables().MasterMastersLab;
  ASSERT_GE(labs.Count(), 2);
  const auto row = Show<UIListItemMastersLabCheat>(
      R"(<Widget component="UIListItemMastersLabCheat" size="300 30"><Label id="title"/></Widget>)");
  const Color yellow = Color::Rgb(0xFFEB04), white{1, 1, 1, 1};

  row->Apply(labs[1]);
  EXPECT_EQ(row->title->GetText(), Format("{0} : {1}", labs[1]->ID, labs[1]->GetName()));
  EXPECT_EQ(row->title->GetColor(), white);  // nothing cleared: the first level is current

  // This entry makes the second lab the current level, though the row shows it only after being
  // switched off and on.
  user->ModClearRecord->MastersLab = List<int>{1};
  EXPECT_EQ(row->title->GetColor(), white);  // not recomputed while it stays active
  row->GetNode()->SetActive(false);
  row->GetNode()->SetActive(true);
  EXPECT_EQ(row->title->GetColor(), yellow);

  row->Apply(labs[0]);
  EXPECT_EQ(row->title->GetColor(), white);
}

}  // namespace
