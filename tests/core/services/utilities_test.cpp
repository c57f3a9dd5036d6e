/*
 * Checks client helpers that run actions later, search and change node trees, count grid lines,
 * parse number lists, pick random items and replace colour tags. The tests call them on the
 * services fixture, whose engine is stepped by hand and whose errors are taken as text. A test
 * that needs a clock source or a stored preference sets it itself.
 */
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/delayed_actions.h"
#include "core/services/game_settings.h"
#include "core/services/node_util.h"
#include "core/services/scene_settings.h"
#include "core/services/services_fixture.h"
#include "platform/device/preferences.h"
#include "platform/widgets/layouts.h"

using UtilitiesTest = ServicesTest;

TEST_F(UtilitiesTest, DelayedActionsRunOnTheirFrames) {
  int frame = 0;
  // The clock source reads frame by reference. Declared after frame, this guard clears the source
  // before frame is gone, even if the test leaves early.
  const ScopeExit restoreClock([] { Clock::SetSource({}); });
  Clock::SetSource([&] { return DateTime(2030, 1, 1).AddSeconds(frame / 60.0); });
  List<std::string> ran;
  const auto note = [&](std::string name) { return [&, name] { ran.Add(Format("{0}@{1}", name, frame)); }; };

  Component& host = engine->Host();
  host.StartRoutine(ClientUtil::DelayAction(0, note("no frames")));
  host.StartRoutine(ClientUtil::DelayAction([] { return false; }, note("no wait")));
  host.StartRoutine(ClientUtil::DelayAction(0.0f, note("no seconds")));
  host.StartRoutine(ClientUtil::DelayAction(3, note("frames")));
  host.StartRoutine(ClientUtil::DelayAction([&] { return frame < 5; }, note("condition")));
  host.StartRoutine(ClientUtil::DelayAction(Util::GetServerTime().AddSeconds(1.5), note("clock")));
  host.StartRoutine(ClientUtil::LoopAction(0.9f, note("loop")));
  for (frame = 1; frame <= 125; ++frame) engine->Step();
  // Zero frames and an already false condition run inside StartRoutine, at frame 0, while zero
  // seconds still costs one step. The condition means wait while true, so frame < 5 ends at 5. The
  // 0.9 second loop comes round every 54 frames. The 1.5 second deadline falls on frame 90, but
  // its action is expected at 120.
  EXPECT_EQ(Text::Join(ran, ", "),
            "no frames@0, no wait@0, no seconds@1, frames@3, condition@5, loop@54, loop@108, clock@120");
}

TEST_F(UtilitiesTest, FindsNodesAndChangesLayers) {
  const Handle<Node> card = Scenes::LoadText(R"(<Scene><Node name="Card">
      <Node name="Top" active="false"><Node name="JobIcon"/></Node><Node name="Icon"/></Node></Scene>)")
                                ->Roots()[0];
  const Handle<Node> hidden = card->Find("Top/JobIcon"), shown = card->Find("Icon");
  // JobIcon is found for "Icon" although its parent is inactive and another node bears exactly
  // that name. A path with a slash finds nothing.
  EXPECT_EQ(ClientUtil::FindRecursive(card, "Icon"), hidden);
  EXPECT_EQ(ClientUtil::FindRecursive(card, "CardIcon"), shown);
  EXPECT_FALSE(ClientUtil::FindRecursive(card, "Top/JobIcon"));

  ClientUtil::SetLayerRecursive(card, 5);
  ClientUtil::SetLayerRecursive(card, 32, true);
  EXPECT_EQ(TakeErrors(), "Invalid layer value (<color=white>32</color>). The layer needs to be in range [0...31]");
  ClientUtil::ChangeLayerRecursivelySelectively(card, 0, 7, true);
  // Only JobIcon, under the inactive Top, ends on 7. Card and Icon keep 5, so the refused 32
  // changed nothing.
  EXPECT_EQ((List<int>{card->Layer(), shown->Layer(), hidden->Layer()}), (List<int>{5, 5, 7}));

  // A null entry in the list is passed over, and Top is the one child left.
  ClientUtil::ClearChildObjects({shown, nullptr});
  EXPECT_EQ(card->ChildCount(), 1);
  card->Add<DevOnly>();
  engine->Step();
  EXPECT_FALSE(shown || hidden || card);
}

TEST_F(UtilitiesTest, CountsAGridsLines) {
  // A started line counts, so 7 by 3 gives 3. An empty grid has one line, and so has one with no
  // limit per line, where a division by zero would lurk.
  for (const auto [children, perLine, lines] : {std::array{7, 3, 3}, {6, 3, 2}, {0, 3, 1}, {0, 1, 1}, {7, 0, 1}}) {
    const auto grid = Node::Create("Grid")->Add<Grid>();
    grid->maxPerLine = perLine;
    for (int i = 0; i < children; ++i) Node::Create("Cell", grid);
    EXPECT_EQ(ClientUtil::GetLineCount(grid), lines) << children << " by " << perLine;
  }
}

TEST_F(UtilitiesTest, ListsAndAddresses) {
  EXPECT_EQ(ClientUtil::IntListToString(ClientUtil::StringToIntList("3,-1,2")), "3,-1,2");
  EXPECT_TRUE(ClientUtil::StringToIntList("").Empty());
  EXPECT_THROW(ClientUtil::StringToIntList("3,,2"), FormatError);
  EXPECT_THAT(ClientUtil::SelectRandomItems(List<int>{1, 2, 3}, 9).Items(), testing::UnorderedElementsAre(1, 2, 3));
  EXPECT_TRUE(ClientUtil::SelectRandomItems(List<int>{1}, -1).Empty());
  // The picks are random, so one draw could pass by luck.
  for (int draw = 0; draw < 20; ++draw) {
    const List<int> two = ClientUtil::SelectRandomItems(List<int>{1, 2, 3}, 2);
    ASSERT_EQ(two.Count(), 2);
    EXPECT_NE(two[0], two[1]);
    EXPECT_TRUE(List<int>({1, 2, 3}).Contains(two[0]) && List<int>({1, 2, 3}).Contains(two[1]));
  }
  EXPECT_TRUE(ClientUtil::IsValidEmail("  hero@vale.org "));
  EXPECT_FALSE(ClientUtil::IsValidEmail("hero@vale"));
}

TEST_F(UtilitiesTest, TheStoredColourBlindOptionReachesTheColours) {
  // The 0 comes second, so it also shows that loading takes the first choice back.
  for (const auto& [stored, earth] : {std::pair{1, "00FFB2"}, {0, "00FF00"}}) {
    Preferences::SetInt("COLOR_BLIND", stored);
    GameSettings::Load();
    EXPECT_EQ(ClientUtil::ReplaceColorTag("%Earth%"), earth);
  }
}
