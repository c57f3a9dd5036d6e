#include "core/local_text.h"
#include "data/master/master_arena.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "features/modes/arena/other_arena_entries.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

class EnterArenaTest : public ScreenTest {
 protected:
  Handle<EnterArenaPopup> OpenEntry() {
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "EnterArena"; });
    return Open<EnterArenaPopup>("EnterArena", [&](Handle<EnterArenaPopup> entry) { entry->Init(user, token, false); });
  }
};

// A start whose answer brings no run is refused on the entry with the answer's error, and no battle opens.
TEST_F(EnterArenaTest, AStartAnsweredWithoutARunShowsItsErrorAndOpensNoBattle) {
  struct Case {
    bool failed;
    std::string error;  // of a failed answer
    std::string shown;  // the text key of the box
  };
  for (const Case& c : {Case{false, "", "INVALID_BATTLE_INFO"}, Case{true, "SHORTAGE_CASH", "SHORTAGE_CASH"}}) {
    const Handle<EnterArenaPopup> entry = OpenEntry();
    for (const bool legend : {false, true}) {
      offline->calls.Clear();
      legend ? entry->SendLegendArenaStartPacket() : entry->SendArenaStartPacket();
      ASSERT_EQ(offline->calls.Count(), 1);
      EXPECT_EQ(offline->calls[0].function, legend ? "LegendArenaStart" : "ArenaStart");
      offline->calls[0].finish({.failed = c.failed, .error = c.error, .reply = {{"ErrNo", "0"}}});
      Settle();
      const Handle<OkPopupBox> box = Top<OkPopupBox>();
      ASSERT_TRUE(box) << c.shown;
      EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr(c.shown));
      const List<std::string> covers =
          hub->heard.Where([](const std::string& line) { return line.starts_with("ShowBattleLoading"); });
      ASSERT_FALSE(covers.Empty());
      EXPECT_EQ(covers.Last(), "ShowBattleLoading EnterArena " + Value(false).ToString()) << "the cover is taken down";
      EXPECT_FALSE(hub->heard.Contains("Opened Battle2"));
      box->ReqClose();
      Settle();
    }
    entry->Close();
    Settle();
  }
}

// A new player's entry: the first grade open and in full colour, the others grey with their lock and the way to open
// them; each row shows its grade's picture.
TEST_F(EnterArenaTest, AShutGradeIsGreyWithItsLockAndTheWayToOpenIt) {
  const Handle<EnterArenaPopup> entry = OpenEntry();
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
TEST_F(EnterArenaTest, AGradeRowSlidesAsideAndBackToItsPlace) {
  const Handle<UIListItemArenaGrade> row = OpenEntry()->gradeList->GetAllItems<UIListItemArenaGrade>()[0];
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

// The grades stand in a centring list: the entry opens with the start grade in the middle, a tapped or stepped-to
// grade scrolls there and becomes the entry's grade, and a drag slides every row back to its place.
TEST_F(EnterArenaTest, TheGradeInTheMiddleIsTheEntrysGrade) {
  user->ModClearRecord = New<ModClearRecordList>();
  user->ModClearRecord->Arena = {1, 1};  // the third grade is open
  const Handle<EnterArenaPopup> entry = OpenEntry();
  const List<Handle<UIListItemArenaGrade>> rows = entry->gradeList->GetAllItems<UIListItemArenaGrade>();
  const auto middle = [&] {
    const Handle<Node> selected = entry->gradeList->GetSelectedItemTransform();
    return rows.FindIndex([&](const Handle<UIListItemArenaGrade>& row) { return row->GetNode() == selected; });
  };
  engine->StepFor(1);
  EXPECT_EQ(entry->curGradeID, 2);
  EXPECT_EQ(middle(), 2);
  Shot("arena-entry-centred");

  for (int step = 0; step < 2; ++step) {
    entry->PrevGrade();
    engine->StepFor(1);
  }
  EXPECT_EQ(middle(), 0);
  EXPECT_EQ(entry->curGradeID, 0);
  EXPECT_EQ(entry->gradeDesc->GetText(), rows[0]->data->GetName());
  entry->NextGrade();
  engine->StepFor(1);
  EXPECT_EQ(entry->curGradeID, 1);

  rows[3]->Move(true);
  Settle();
  entry->gradeList->scrollView->onDragStarted();
  Settle();
  EXPECT_FLOAT_EQ(rows[3]->tweenPosition->GetNode()->LocalPosition().x, 0) << "back in its place";
}

// A retry from a legend run shows again the entry that the battle hid, while a ticket is left for it; without one the
// entry gives way to the arena's own.
TEST_F(EnterArenaTest, ALegendRetryShowsTheHiddenEntryWhileATicketIsLeft) {
  const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
      [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "EnterLegendArena"; });
  for (const int tickets : {1, 0}) {
    SCOPED_TRACE(tickets);
    user->LegendArenaTicket = tickets;
    const Handle<EnterLegendArenaPopup> entry = Open<EnterLegendArenaPopup>(
        "EnterLegendArena", [&](Handle<EnterLegendArenaPopup> opened) { opened->Init(user, token, false); });
    ASSERT_TRUE(entry);
    entry->SetActive(false);  // as the run's battle over it hid it
    hub->heard.Clear();
    entry->OnMessage(nullptr, EPopupMsg::Retry, {});
    Settle();
    if (tickets > 0) {
      EXPECT_TRUE(entry->IsActive()) << "the entry for the next run";
      EXPECT_FALSE(hub->heard.Any([](const std::string& line) { return line.starts_with("SelectWorldMapToken"); }));
      entry->Close();
      Settle();
    } else {
      EXPECT_TRUE(!entry || entry->sceneClosed);
      EXPECT_TRUE(hub->heard.Any([](const std::string& line) { return line.starts_with("SelectWorldMapToken"); }));
    }
  }
}

}  // namespace
