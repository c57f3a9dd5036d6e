#include "features/online/pvp/pvp_arena_result.h"
#include "data/client/rooms/pvp_room_records.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

class ArenaResult : public ScreenTest {
 protected:
  // The run's counts after the match, as the room's verdict tells them.
  Handle<PvPArenaResult> Shown(bool won, int wins, int losses) {
    const auto result = New<PvPResultInfo>();
    result->Winner = won ? user->objectId : "someone";
    const auto mine = New<PvPResultUserInfo>();
    mine->UserID = user->objectId;
    mine->Win = wins;
    mine->Lose = losses;
    result->ResultUserInfos.Add(mine);
    return Open<PvPArenaResult>("PvPArenaResult",
                                [&](Handle<PvPArenaResult> screen) { screen->Init(user, {}, result); });
  }
  static int LossesShown(const Handle<PvPArenaResult>& screen) {
    return screen->losePoints.Count([](const Handle<Node>& point) { return point->IsActive(); });
  }
};

// The counts before the match are shown first, then those after (the loss label shows the run's count throughout);
// the way on comes once both are shown.
TEST_F(ArenaResult, AWinCountsUpItsWinAndALossItsLossBeforeTheWayOnIsShown) {
  struct Case {
    bool won;
    int wins, losses;
    std::string winsBefore;
    int lossesBefore;
  };
  for (const Case& each : List<Case>{{true, 3, 1, "2", 1}, {false, 3, 2, "3", 1}}) {
    const Handle<PvPArenaResult> screen = Shown(each.won, each.wins, each.losses);  // half a second in
    EXPECT_EQ(screen->wins->GetText(), each.winsBefore);
    EXPECT_EQ(LossesShown(screen), each.lossesBefore);
    EXPECT_EQ(screen->loses->GetText(), ToText(each.losses)) << "the label keeps the run's count";
    EXPECT_FALSE(screen->btns->IsActive());
    EXPECT_FALSE(screen->CanClose()) << "only its buttons leave it";
    engine->StepFor(1.2f);
    EXPECT_EQ(screen->wins->GetText(), ToText(each.wins));
    EXPECT_EQ(LossesShown(screen), each.losses);
    EXPECT_EQ(screen->up->IsActive(), each.won);
    engine->StepFor(0.6f);
    EXPECT_TRUE(screen->btns->IsActive());
    if (each.won) Shot("pvp-arena-result");
    screen->Retry();
    Settle();
    EXPECT_TRUE(hub->heard.Contains("Retry PvPArenaResult")) << "the match screen is told";
    EXPECT_TRUE(hub->heard.Contains("NewUserInfoReceived PvPArenaResult"));
  }
}

}  // namespace
