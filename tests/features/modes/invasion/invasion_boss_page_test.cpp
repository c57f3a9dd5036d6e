#include "core/server_clock.h"
#include "data/master/master_invasion.h"
#include "data/player/mode_records.h"
#include "features/modes/invasion/invasion_boss.h"
#include "features/modes/invasion/invasion_menu.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// The boss's page of the game's own invasions, opened at a time of one of their weeks.
class InvasionBossPage : public ScreenTest {
 protected:
  ~InvasionBossPage() override { Util::ResetServerClock(); }

  Handle<InvasionBossBattleReady> OpenAt(DateTime now) {
    Util::SetServerTime(now);
    const Ref<MasterInvasion> running = InvasionToken::Running(now);
    if (!running) return {};
    user->CurInvasionInfo = New<InvasionInfo>();
    user->CurInvasionInfo->MasterID = running->ID;
    return Open<InvasionBossBattleReady>("InvasionBossBattleReady",
                                         [this](Handle<InvasionBossBattleReady> page) { page->Open(user); });
  }
};

// Its countdown and the state under it speak of one end at every time of the week: the battles' close while they are
// open; then the invasion's own end, a day later, while the ranks are counted and once they are. That last state is
// what a player met on a Sunday evening, under "Invasion ends in 22:12:05".
TEST_F(InvasionBossPage, TheCountdownAndTheStateBelowItSpeakOfOneEnd) {
  struct Case {
    DateTime now;
    const char* timer;  // to the minute: the clock runs on
    const char* state;
  };
  for (const Case& c : {Case{DateTime(2027, 1, 6, 12), "Battles close in 4d", "Face the boss"},
                        Case{DateTime(2027, 1, 10, 20, 30), "Invasion ends in 23:29:", "The ranks are being counted."},
                        Case{DateTime(2027, 1, 10, 21, 47, 55), "Invasion ends in 22:12:", "The battles are over."}}) {
    const Handle<InvasionBossBattleReady> page = OpenAt(c.now);
    ASSERT_TRUE(page) << c.now.ToString();
    EXPECT_TRUE(page->timer->GetText().starts_with(c.timer)) << page->timer->GetText();
    List<std::string> shown;
    for (const Handle<Node>& state : {page->enterBtn, page->calcRankBtn, page->endBtn}) {
      if (state->IsActiveInScene()) shown.Add(state->GetInChildren<Label>()->GetText());
    }
    EXPECT_EQ(shown, List<std::string>{c.state}) << c.now.ToString();
    Shot(Format("invasion-boss-{0}", c.now.Hour()));
    page->Close();
    Settle();
  }
}

}  // namespace
