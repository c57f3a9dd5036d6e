/*
 * Builds the in-battle artifact panel and the artifact list popup on a test screen and checks
 * their layout, animation and text. The fixture empties the master table and shows one panel; its
 * helper then puts master rows into the table and hands each to the panel with the bag's position
 * as the place to fly from. Since the animations run on the engine's clock, the tests step it by
 * fixed times and look at the rows in between. The popup test uses no panel rows and fills the
 * table by itself.
 */
#include "battle/view/widgets/artifact_panel.h"

#include "battle/rules/artifacts/artifact.h"
#include "battle/view/widgets/artifact_info_popup.h"
#include "core/bit_set.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/physics/physics.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/screen_fixture.h"

namespace {

// The ID is the table's count before the row goes in, so after the fixture's clearing the IDs run
// 0, 1, 2 and on. Later tests rely on this when they name a relic by its number.
Ref<MasterLabArtifact> AddLabArtifact(const std::string& name, bool enabled = true) {
  auto& table = MasterTable::Instance().MasterLabArtifact;
  const auto row = New<MasterLabArtifact>();
  row->ID = table.Count();
  row->Type = "Artifact";
  row->Name = name;
  row->Desc = name + " does what it says on the jar.";
  row->Img = List<std::string>{"Flask", "Gears", "Orb", "Potion", "Marshmallow", "Prybar"}[row->ID % 6];
  row->Enabled = enabled;
  table.Add(row);
  return row;
}

class ArtifactPanelTest : public ScreenTest {
 protected:
  ArtifactPanelTest() {
    MasterTable::Instance().MasterLabArtifact.Clear();  // the relics of each test, not the lab's own
    panel = Show<ArtifactInfoPanel>(R"(<Use template="Battle/ArtifactPanel"/>)");
    bag = panel->buttonRoot->WorldPosition();
  }

  // Names start again at "Relic 0" on each call while the IDs go on, so name and ID agree only for
  // the first call in a test.
  void Add(int count) {
    for (int i = 0; i < count; ++i) panel->AddArtifact(AddLabArtifact(Format("Relic {0}", i)), bag, 1);
  }
  Handle<ArtifactInfoInBattle> Row(int index) { return panel->createdArtifact[index]; }

  Handle<ArtifactInfoPanel> panel;
  Vec3 bag;
};

TEST_F(ArtifactPanelTest, TheRowCountSetsTheCellsAndTooltipSides) {
  struct Case {
    int rows, cell, perLine;
    float scale;
    float fontSize;
  };
  int added = 0;
  for (const Case& c : {Case{3, 100, 4, 1, 14}, Case{9, 80, 5, 0.8f, 16}, Case{16, 70, 6, 0.7f, 18}}) {
    // Only the difference is added: 3, then 6, then 7 rows. One panel grows from 3 to 9 to 16, so
    // the rows already there must take on the new size too.
    Add(c.rows - added);
    added = c.rows;
    EXPECT_EQ(panel->artifactGrid->cellWidth, c.cell);
    EXPECT_EQ(panel->artifactGrid->cellHeight, -c.cell);
    EXPECT_EQ(panel->artifactGrid->maxPerLine, c.perLine);
    EXPECT_FLOAT_EQ(Row(0)->scaleRoot->LocalScale().x, c.scale);
    EXPECT_EQ(Row(0)->touchArea->Size().x, c.cell);
    EXPECT_EQ(Row(0)->desc->fontSize, c.fontSize);
    if (c.rows == 3) {
      using enum TooltipBtn::horizon;
      // The side follows the row's place in the line: the first opens to the right, the second in
      // the centre, the third to the left.
      EXPECT_EQ(List<TooltipBtn::horizon>({Row(0)->tooltip->x, Row(1)->tooltip->x, Row(2)->tooltip->x}),
                List<TooltipBtn::horizon>({right, center, left}));
    }
    if (c.rows == 9) {
      const float first = Row(0)->GetNode()->LocalPosition().y;
      EXPECT_EQ(Row(4)->GetNode()->LocalPosition().y, first) << "five on the first line";
      EXPECT_NE(Row(5)->GetNode()->LocalPosition().y, first);
    }
  }
  // At six to a line, 16 rows fill indices 0 to 5, 6 to 11 and 12 to 15. Row 11 ends the second
  // line and row 12 begins the last, so the side changes exactly at that line break.
  EXPECT_EQ(Row(11)->tooltip->y, TooltipBtn::vertical::top);
  EXPECT_EQ(Row(12)->tooltip->y, TooltipBtn::vertical::bottom);
  EXPECT_EQ(Row(0)->tooltip->TOOLTIP_STRING, "Relic 0\n[AADDFF]Relic 0 does what it says on the jar.[-]");
}

TEST_F(ArtifactPanelTest, RowsFlyOutLastFirstAndBackWhenItCloses) {
  Add(3);
  EXPECT_EQ(Row(0)->moveRoot->LocalScale().x, 0) << "parked at the bag";
  panel->Open(hub.Get());
  // The rows start one after another. After 0.05 s the last has begun to grow while the first
  // still has a scale of 0.
  engine->StepFor(0.05f);
  EXPECT_GT(Row(2)->moveRoot->LocalScale().x, 0) << "the last one flies first";
  EXPECT_EQ(Row(0)->moveRoot->LocalScale().x, 0);
  engine->StepFor(0.5f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(Row(i)->moveRoot->LocalPosition().Length(), 0.01f);
    EXPECT_TRUE(Row(i)->noMoveRoot->IsActive());
    EXPECT_TRUE(Row(i)->boxCollider->IsEnabled());
  }
  EXPECT_TRUE(panel->CanClose());
  Shot("artifact-panel");

  panel->ReqClose();
  // The second request comes while the first is still being carried out and must add nothing: the
  // hub hears "Closed" once in all.
  panel->ReqClose();
  EXPECT_FALSE(panel->CanClose());
  // Touch goes off at the request itself, while the panel counts as open until the rows are back
  // at their start.
  EXPECT_FALSE(panel->boxCollders[0]->IsEnabled());
  EXPECT_TRUE(panel->panelClosing);
  engine->StepFor(0.5f);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_FALSE(panel->panelClosing);
  EXPECT_LT((Row(1)->moveRoot->WorldPosition() - Row(1)->startPos).Length(), 0.01f);
  EXPECT_EQ(hub->heard.Count([](const std::string& line) { return line.starts_with("Closed"); }), 1);
}

TEST_F(ArtifactPanelTest, OpeningWhileItClosesCallsTheRowsBack) {
  Add(2);
  panel->Open(hub.Get());
  engine->StepFor(0.5f);
  panel->ReqClose();
  engine->StepFor(0.05f);
  panel->Open(hub.Get());
  EXPECT_FALSE(panel->panelClosing);
  // The test above shows a close done within 0.5 s, so a close that had survived the reopening
  // would have shut the panel by now.
  engine->StepFor(0.6f);
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_TRUE(Row(0)->noMoveRoot->IsActive());
}

TEST_F(ArtifactPanelTest, AnEmptyPanelClosesWhenTheButtonFrameHasSettled) {
  panel->Open(hub.Get());
  engine->StepFor(0.5f);
  panel->ReqClose();
  // With no rows to wait for, the close still takes between 0.2 and 0.3 s.
  engine->StepFor(0.2f);
  EXPECT_TRUE(panel->IsOpen());
  engine->StepFor(0.1f);
  EXPECT_FALSE(panel->IsOpen());
}

TEST_F(ArtifactPanelTest, ARebuildReplacesEveryRow) {
  Add(5);
  List<Ref<Artifact>> held;
  // These are IDs of the table rows that Add(5) made, 0 to 4, so ID 3 must come out as "Relic 3".
  for (const int id : {1, 3}) {
    held.Add(New<Artifact>());
    held.Last()->MasterID = id;
  }
  panel->UpdateArtifact(held, bag, 1);
  Settle();
  ASSERT_EQ(panel->GetArtifactCount(), 2);
  EXPECT_EQ(Row(1)->desc->GetText(), "Relic 3");
  EXPECT_EQ(
      panel->artifactGrid->GetNode()->Children().Count([](const Handle<Node>& child) { return child->IsActive(); }), 2);
}

TEST_F(ArtifactPanelTest, TheListShowsFoundArtifactsFirstAndHidesTheRest) {
  // "Null" is added disabled and is left out of both the list and the total: four rows in the
  // table, "0 of 3 found".
  for (const std::string name : {"Ember jar", "Tide clock", "Old key", "Null"}) AddLabArtifact(name, name != "Null");
  user->ArtifactHistory.clear();
  ClientUtil::LoadScene<ArtifactInfoPopup>(
      "ArtifactInfoPopup", [this](Handle<ArtifactInfoPopup> list) { list->Init(user); }, hub);
  Settle();
  const auto list = Top<ArtifactInfoPopup>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->knownArtifacts->GetText(), "0 of 3 found");
  auto rows = list->artifactList->GetAllItems<UIListItemArtifactInfo>();
  ASSERT_EQ(rows.Count(), 3);
  EXPECT_EQ(rows[0]->artifactName->GetText(), "????? ???");
  // Unknown, the texts fade to half and the picture turns black, itself drawn whole.
  EXPECT_EQ(rows[0]->artifactName->GetAlpha(), 0.5f);
  EXPECT_EQ(rows[0]->desc->GetAlpha(), 0.5f);
  EXPECT_EQ(rows[0]->icon->GetAlpha(), 1);
  EXPECT_EQ(rows[0]->icon->GetColor(), (Color{0, 0, 0, 1}));

  // Bit 2 is the ID of "Old key", the third name added. Once found, it moves from the last place
  // to the first, so the items are fetched again after Init.
  user->ArtifactHistory = Util::MakeBitArray({2});
  list->Init(user);
  rows = list->artifactList->GetAllItems<UIListItemArtifactInfo>();
  EXPECT_EQ(list->knownArtifacts->GetText(), "1 of 3 found");
  EXPECT_EQ(rows[0]->artifactName->GetText(), "Old key");
  EXPECT_EQ(rows[1]->artifactName->GetText(), "????? ???");
  EXPECT_EQ(rows[0]->artifactName->GetAlpha(), 1);
  EXPECT_EQ(rows[0]->desc->GetAlpha(), 1);
  // Each character gives one mark, not each byte: "É" takes two bytes in UTF-8 but one mark. The
  // apostrophe is masked as well and the space stays, which makes five marks and four.
  EXPECT_EQ(UIListItemArtifactInfo::ReplaceQuestionMark("Éclat d'or"), "????? ????");
  Shot("artifact-list");
}

}  // namespace
