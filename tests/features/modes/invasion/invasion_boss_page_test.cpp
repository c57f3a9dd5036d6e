#include "core/server_clock.h"
#include "data/master/master_invasion.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/invasion/invasion_boss.h"
#include "features/modes/invasion/invasion_menu.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "platform/render/screen.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/lists/ui_list.h"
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

// The player's own row stands over their place among the leaders while it is in sight, at the view's top edge once the
// list is scrolled past it, and under the list once a later ranking no longer holds the player, though the row that
// held them holds another player now. At each size the game is pictured at.
TEST_F(InvasionBossPage, TheOwnRowStandsOverItsPlaceAmongTheLeadersOrWaitsUnderTheList) {
  const Ref<UserEventRankInfo> ranking = InvasionMenu::InvasionRankInfos();
  const UserEventRankInfo kept = *ranking;
  const auto record = [&](int rank, const std::string& owner) {
    const auto made = New<UserEventRankRecord>();
    made->Rank = rank;
    made->OwnerID = owner;
    made->MasterID = user->CurInvasionInfo ? user->CurInvasionInfo->MasterID : -1;
    made->Nickname = Format("Leader of the Eastern Marches {0}", rank);
    made->Score = 987654321 - rank;
    return made;
  };
  for (const auto& [width, height] : {std::pair{540, 1260}, std::pair{540, 960}, std::pair{768, 1024}}) {
    SCOPED_TRACE(Format("{0}x{1}", width, height));
    Screen::SetSize(width, height);
    const Handle<InvasionBossBattleReady> page = OpenAt(DateTime(2027, 1, 6, 12));
    ASSERT_TRUE(page && page->trackMyRank);
    ranking->TopInfos.Clear();
    for (int rank = 1; rank <= 12; ++rank) ranking->TopInfos.Add(record(rank, Format("leader{0}", rank)));
    ranking->TopInfos[1]->OwnerID = user->objectId;
    ranking->myRecord = record(2, user->objectId);
    page->RankInfoUpdated();
    Settle();
    const Handle<ScrollView> view = page->trackMyRank->scrollView;
    const Handle<Node> mine = page->myRank->GetNode();
    const Handle<UIListItem_UserEventRank> place = page->rankList->GetAllItems<UIListItem_UserEventRank>().Find(
        [&](const auto& row) { return row->data && row->data->OwnerID == user->objectId; });
    ASSERT_TRUE(place);
    EXPECT_NEAR(mine->WorldPosition().y, place->GetNode()->WorldPosition().y, 1) << "over its place";
    EXPECT_FALSE(page->rankBottomOffset->IsActive());
    if (width == 540 && height == 960) Shot("invasion-boss-own-row");

    const auto [bottom, top] =
        ScrollBand(view, {}, page->trackMyRank->scrollMaxYOffset, page->trackMyRank->scrollMinYOffset);
    view->SetScrollFraction({0, 1});
    Settle();
    ASSERT_GT(place->GetNode()->WorldPosition().y, top) << "the place is scrolled out of sight";
    EXPECT_NEAR(mine->WorldPosition().y, top, 1) << "at the view's top edge";

    // The next ranking: the player has fallen out of the leaders, whose rows are reused.
    for (int rank = 1; rank <= 12; ++rank) ranking->TopInfos[rank - 1] = record(rank, Format("other{0}", rank));
    ranking->myRecord = record(40, user->objectId);
    page->RankInfoUpdated();
    view->SetScrollFraction({0, 0});
    Settle();
    EXPECT_NEAR(mine->WorldPosition().y, bottom, 1) << "under the list";
    EXPECT_LT(mine->WorldPosition().y, view->WorldCenter().y - view->Height() / 2 * view->GetNode()->WorldScale().y);
    if (width == 540 && height == 960) Shot("invasion-boss-own-row-out");
    page->Close();
    Settle();
  }
  *ranking = kept;
  Screen::SetSize(540, 960);
}

}  // namespace
