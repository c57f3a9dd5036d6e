#include "data/master/master_arena.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/screen_fixture.h"

namespace {

class ArenaGradeRow : public ScreenTest {
 protected:
  Handle<EnterArenaPopup> Entry() {
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "EnterArena"; });
    return Open<EnterArenaPopup>("EnterArena", [&](auto entry) { entry->Init(user, token, false); });
  }
};

// A new player's entry: the first grade open and in full colour, the others grey with their lock and the way to open
// them; each row shows its grade's picture.
TEST_F(ArenaGradeRow, AShutGradeIsGreyWithItsLockAndTheWayToOpenIt) {
  const Handle<EnterArenaPopup> entry = Entry();
  const List<Handle<UIListItemArenaGrade>> rows = entry->gradeList->GetAllItems<UIListItemArenaGrade>();
  ASSERT_EQ(rows.Count(), MasterTable::Instance().MasterArenaGrade.Count());
  for (const Handle<UIListItemArenaGrade>& row : rows) {
    const bool shut = row->data->ID > 0;
    EXPECT_EQ(row->lockRoot->IsActive(), shut) << row->data->ID;
    EXPECT_EQ(row->bg->GetColor(), shut ? (Color{0.5f, 0.5f, 0.5f, 1}) : (Color{1, 1, 1, 1})) << row->data->ID;
    EXPECT_EQ(row->gradeImg->GetColor(), row->bg->GetColor());
    EXPECT_FALSE(row->data->Img.empty());
    EXPECT_EQ(row->lockedDesc->GetText(), row->data->GetUnlockDesc());
  }
  Shot("arena-entry-grades");
  rows[1]->ShowLock(false);
  EXPECT_FALSE(rows[1]->lockRoot->IsActive());
  EXPECT_EQ(rows[1]->bg->GetColor(), (Color{1, 1, 1, 1})) << "open again, in full colour";
}

// A row slides its distance to either side and back to its place from wherever it stands.
TEST_F(ArenaGradeRow, ARowSlidesAsideAndBackToItsPlace) {
  const Handle<UIListItemArenaGrade> row = Entry()->gradeList->GetAllItems<UIListItemArenaGrade>()[0];
  const Handle<Node> moved = row->tweenPosition->GetNode();
  for (auto [left, x] : {std::pair{true, -5.f}, {false, 5.f}}) {
    row->Move(left);
    Settle();
    EXPECT_FLOAT_EQ(moved->LocalPosition().x, x) << left;
    row->ResetPosition();
    Settle();
    EXPECT_FLOAT_EQ(moved->LocalPosition().x, 0);
  }
}

}  // namespace
