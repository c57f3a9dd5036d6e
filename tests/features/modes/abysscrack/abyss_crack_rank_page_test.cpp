#include "base/scope_exit.h"
#include "core/server_clock.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/master/const_value.h"
#include "data/master/master_abyss_crack.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/mode_records.h"
#include "data/player/player_fixture.h"
#include "data/player/rank_records.h"
#include "features/modes/abysscrack/abyss_crack_menu.h"
#include "features/modes/abysscrack/abyss_crack_pages.h"
#include "features/modes/abysscrack/abyss_crack_screen_fixture.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/results/rank_reward_list_item.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

// The floors of the running season have closed and its ranks are being counted for three seconds more.
class AbyssCrackRankPage : public AbyssCrackScreenTest {
 protected:
  AbyssCrackRankPage() {
    Util::SetServerTime(kNow);
    const Ref<MasterAbyssCrack> season = AbyssCrackRanks::RunningSeason();
    const Ref<AbyssCrackInfo> record = user->CurAbyssCrack;
    record->MasterID = season->ID;
    record->DungeonEndDate = kNow.AddHours(-season->CalcRankDuration).AddSeconds(3);
    record->EndDate = season->EndDate.ToServerTime();
    record->IsOpen = true;
    user->LastAbyssCrackRecord->MasterID = season->ID;
    user->LastAbyssCrackRecord->HighestScore = 1200;
  }
  ~AbyssCrackRankPage() override {
    AbyssCrackRanks::AbyssCrackTopInfos.Clear();
    Util::ResetServerClock();
  }

  int Claims() const {
    return offline->calls.Count([](const auto& call) { return call.function == "ReqAbyssCrackRankReward"; });
  }

  const DateTime kNow = AbyssCrackRanks::RunningSeason()->DungeonEndDate.ToServerTime().AddHours(1);
};

// The page waits for the count with a countdown; when the count is over it shows itself again without the wait, and
// the menu claims the reward once.
TEST_F(AbyssCrackRankPage, AtTheEndOfTheCountThePageFillsItselfAgainAndTheRewardIsClaimedOnce) {
  const Handle<AbyssCrackMenu> menu = OpenMenu();
  menu->ShowRankPage();
  Settle();
  const Handle<AbyssCrackRankMenu> page = menu->rankMenu;
  ASSERT_TRUE(page->waitForCalcRank->IsActive());
  EXPECT_FALSE(page->calcRankTimer->GetText().empty());
  EXPECT_EQ(Claims(), 0) << "not while the ranks are counted";
  Shot("abyss-rank-counting");

  const int rows = page->topRank->GetAllItems<UIListItem_AbyssCrackRecord>().Count();
  const auto counted = New<AbyssCrackRankRecord>();  // a ranking that came in while the page waited
  counted->MasterID = user->CurAbyssCrack->MasterID;
  counted->HighestScore = 9000;
  AbyssCrackRanks::AbyssCrackTopInfos.Add(counted);
  Util::SetServerTime(kNow.AddSeconds(4));
  engine->StepFor(2);
  EXPECT_FALSE(page->waitForCalcRank->IsActive());
  EXPECT_EQ(page->topRank->GetAllItems<UIListItem_AbyssCrackRecord>().Count(), rows + 1) << "filled again";
  EXPECT_EQ(Claims(), 1);
  engine->StepFor(3);
  EXPECT_EQ(Claims(), 1) << "the countdown has ended";
}

// The brackets open in the rankings' own list, with the bracket of the player's standing marked: the champion's
// is the first, and no other.
TEST_F(AbyssCrackRankPage, TheRankRewardsListEveryBracketAndMarkThePlayersOwn) {
  const Handle<AbyssCrackMenu> menu = OpenMenu();
  ASSERT_EQ(user->LastAbyssCrackRecord->Rank, 1) << "alone in the standings";
  menu->ShowRankRewards();
  Settle();
  const Handle<RankRewardListPopup> list = Top<RankRewardListPopup>();
  ASSERT_TRUE(list);
  const List<Handle<RankRewardListItem>> rows = list->grid->GetNode()->GetAllInChildren<RankRewardListItem>().Where(
      [](const Handle<RankRewardListItem>& row) { return row->IsActiveInScene(); });
  EXPECT_EQ(rows.Count(),
            MasterTable::Instance().MasterAbyssCrackRankReward.Count([](const auto& row) { return row->Enabled; }));
  List<int> marked;
  for (int i = 0; i < rows.Count(); ++i) {
    if (rows[i]->isMine->IsActive()) marked.Add(i);
  }
  EXPECT_EQ(marked, List<int>{0});
  // The box ends a margin below the brackets' background, which ends below the last bracket: no empty band.
  const auto place = [&](const Node& node) { return Widget::On(node)->BoundsIn(list->GetNode()); };
  const Rect box = place(*list->GetNode()->FindDeep("dialog"));
  const Rect background = place(*list->innerBG->GetNode());
  const Rect last = place(*rows.Last()->GetNode());
  EXPECT_GE(last.Bottom(), background.Bottom()) << "the last bracket on the background";
  EXPECT_GE(background.Bottom() - box.Bottom(), 20);
  EXPECT_LE(background.Bottom() - box.Bottom(), 50) << "an empty band below the brackets";
  Shot("abyss-rank-rewards");
}

// Back in the floors' time: the countdown names the days alone only while more than two whole days are left.
TEST_F(AbyssCrackRankPage, TheFloorsCountdownGivesTheHoursTooOnceTwoWholeDaysOrFewerAreLeft) {
  user->CurAbyssCrack->DungeonEndDate = kNow.AddDays(3).AddHours(1);
  const Handle<AbyssCrackMenu> menu = OpenMenu();
  EXPECT_EQ(menu->timer->GetText(), "Battles close in 3d");
  Util::SetServerTime(kNow.AddHours(12).AddMinutes(30));  // two days, twelve hours and a half left
  engine->StepFor(1.5f);
  EXPECT_EQ(menu->timer->GetText(), "Battles close in 2d 12h");
  Shot("abyss-floors-countdown");
}

// A record that the server has not ranked (its rank still the "no rank" mark) reads "-" on the page, not the mark's
// number; a record of the podium shows its place among the coloured labels, any other place the plain one.
TEST_F(AbyssCrackRankPage, AnUnrankedRecordReadsADashAndThePodiumItsColouredPlace) {
  user->CurAbyssCrack->DungeonEndDate = kNow.AddHours(10);  // the floors are still open: no count to wait for
  const Handle<AbyssCrackMenu> menu = OpenMenu();
  menu->ShowRankPage();
  Settle();
  const Handle<UIListItem_AbyssCrackRecord> mine = menu->rankMenu->myRank;
  const auto shownPlaces = [&](int rank) {
    user->LastAbyssCrackRecord->Rank = rank;
    mine->Apply(user->LastAbyssCrackRecord);
    List<std::string> shown;
    if (mine->rankNum->IsActive()) shown.Add(mine->rankNum->GetText());
    for (const Handle<Label>& label : mine->colorRankNum) {
      if (label->IsActive()) shown.Add("podium " + label->GetText());
    }
    return shown;
  };
  ASSERT_TRUE(mine->main->IsActive());
  EXPECT_EQ(shownPlaces(2), (List<std::string>{"podium 2"}));
  EXPECT_EQ(shownPlaces(4), (List<std::string>{"4"}));
  EXPECT_EQ(shownPlaces(kUnranked), (List<std::string>{"-"}));
  Shot("abyss-rank-unranked");
}

// The frame that marks the player's own row follows that row in the standings; a player who is not among them has no
// row for it to follow, and it waits out of sight with no row of another's framed.
TEST_F(AbyssCrackRankPage, TheOwnRowsFrameStandsOnlyWhereThePlayerIsRanked) {
  user->CurAbyssCrack->DungeonEndDate = kNow.AddHours(10);
  user->LastAbyssCrackRecord->objectId = "mine";
  user->LastAbyssCrackRecord->HighestScore = 10;
  ConstValue& constants = *MasterTable::Const();
  const ScopeExit restore(
      [&constants, kept = constants.TrialTowerTopRankerCount] { constants.TrialTowerTopRankerCount = kept; });
  constants.TrialTowerTopRankerCount = 3;
  for (const int score : {9000, 8000, 7000}) {
    const auto other = New<AbyssCrackRankRecord>();
    other->objectId = Format("other{0}", score);
    other->OwnerID = other->objectId;
    other->Nickname = Format("Rival {0}", score);
    other->MasterID = user->CurAbyssCrack->MasterID;
    other->HighestScore = score;
    AbyssCrackRanks::AbyssCrackTopInfos.Add(other);
  }
  const Handle<AbyssCrackMenu> menu = OpenMenu();
  menu->ShowRankPage();
  Settle();
  const Handle<AbyssCrackRankMenu> page = menu->rankMenu;
  ASSERT_EQ(page->topRank->GetAllItems<UIListItem_AbyssCrackRecord>().Count(), 3) << "the player is not among them";
  EXPECT_FALSE(page->myRankItem->targetObj);
  Shot("abyss-rank-not-among");

  user->LastAbyssCrackRecord->objectId = "other8000";
  page->Apply(user, menu);
  Settle();
  EXPECT_EQ(page->myRankItem->targetObj, page->topRank->GetAllItems<UIListItem_AbyssCrackRecord>()[1]->GetNode());
}

}  // namespace
