/*
 * Builds match records and a small set of master reward rows by hand, feeds them to the reward
 * rules and to the records, result, score board and reward popups, and checks texts, visibility
 * and order. The fixture sets the server time and overwrites the shared master tables before a
 * test body runs; a test then adjusts those tables before opening the popup that reads them.
 * Matches come from Record, fighters are added with Play, and the finished record goes to a popup
 * or straight to a view's Init. The first test needs no fixture, because places and result words
 * depend on their arguments alone.
 */
#include "base/json.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rewards.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/guild_battle/guild_battle_records_popup.h"
#include "features/guild_battle/guild_battle_result.h"
#include "features/guild_battle/guild_battle_reward_popup.h"
#include "features/guild_battle/guild_battle_viewers.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/ranks/rank_widgets.h"

// What a decided guild battle shows and pays: the result view, the records and the reward tables, all read from the
// match record and the master rewards.
namespace {

// All dates hang on this instant: the fixture's season runs around it, and whether an undecided
// match counts as over depends on its end date lying before or after it.
const DateTime kNow = DateTime::ParseUtc("2027-03-03T12:00:00Z");

// Money and gold are independent. Zero gold leaves Rewards empty, so a row with money 0 and gold
// 100 gives one reward item, and one with money 40 and gold 300 gives two.
Ref<MasterGuildPvPReward> RewardRow(const std::string& type, int minimum, int money, int step, int gold) {
  const auto row = New<MasterGuildPvPReward>();
  row->Enabled = true;
  row->Type = type;
  row->MinContribution = minimum;
  row->GuildMoney = money;
  row->Step = step;
  if (gold > 0) row->Rewards = {New<GeneralReward>("Gold", gold)};
  return row;
}

// MasterTable is a shared singleton, so changes made by one test outlive it. The constructor
// assigns fresh season and PvP reward lists, which undoes edits such as a changed BattleGuildCnt
// or added steps before the next test of this fixture starts.
class GuildBattleOutcome : public GuildScreens {
 protected:
  GuildBattleOutcome() {
    Util::SetServerTime(kNow);
    MasterTable& tables = MasterTable::Instance();
    const auto season = New<MasterGuildBattleSeason>();
    season->Season = 4;
    season->IndicatedSeason = 4;
    // Must equal the GroupID of the season reward rows built in the reward table test, which is
    // also 7.
    season->RewardGroupID = 7;
    // Tests that want places on the record rows or rank names on the reward tabs raise this to 3
    // before opening their popup.
    season->BattleGuildCnt = 2;
    season->BeginDate = ServerDateTime::FromServerTime(DateTime::ParseUtc("2027-03-01T00:00:00Z"));
    season->EndDate = ServerDateTime::FromServerTime(DateTime::ParseUtc("2027-04-01T00:00:00Z"));
    tables.MasterGuildBattleSeason = {season};
    // The GuildBattle rows hold the guild's money per result, the ContributionPoint rows the
    // player's steps with the contribution each one needs. The odd 151 makes rounding visible:
    // half of it is 75.5.
    tables.MasterGuildPvPReward = {
        RewardRow("GuildBattle_Win", 0, 500, 0, 0),         RewardRow("GuildBattle_Draw", 0, 300, 0, 0),
        RewardRow("GuildBattle_Lose", 0, 151, 0, 0),        RewardRow("ContributionPoint_Win", 10, 0, 1, 300),
        RewardRow("ContributionPoint_Win", 30, 0, 2, 800),  RewardRow("ContributionPoint_Draw", 10, 0, 1, 200),
        RewardRow("ContributionPoint_Lose", 10, 0, 1, 100), RewardRow("ContributionPoint_Lose", 30, 40, 2, 300),
        RewardRow("MVP_Contribution", 0, 0, 0, 20)};
    // The total contribution at which a guild earns the full money. With 50 points it gets 50/100
    // of the amount, and from 100 upwards the share stays at the whole.
    MasterTable::Const()->GBMinTotalContributionPoint = 100;
    user->GuildInfo = GuildOf(user->objectId, "Master");
  }

  // A decided match of the Lanterns (g1) with the guilds given by id, score before and after, and battle score.
  Ref<GuildBattleMatchRecord> Record(const std::string& winner, List<std::tuple<std::string, int, int, int>> guilds) {
    const auto record = New<GuildBattleMatchRecord>();
    // The counter gives the records of one test distinct ids: m1, m2 and so on.
    record->objectId = "m" + ToText(++made);
    record->Season = 4;
    record->SubSeason = 1;
    // The match lasts one hour and ended almost three days before now, so it is past its end
    // unless a test moves EndDate.
    record->StartDate = kNow.AddDays(-3);
    record->EndDate = kNow.AddDays(-3).AddHours(1);
    // The winner is held twice, on the record and in its battle result. Both get the same text:
    // one id, two ids joined by a comma for a draw, or empty for undecided.
    record->WinnerGuild = winner;
    record->BattleResult->Winner = winner;
    for (const auto& [id, before, after, score] : guilds) {
      const auto entry = New<GuildBattleGuildInfo>();
      entry->objectId = id;
      // Every guild other than g1 gets the same name, so tests tell opponents apart by guildID.
      entry->Name = id == "g1" ? "Lanterns" : "The Unreasonably Long Named Company of the Hollow";
      entry->Level = 3;
      // The record row shows the later score and the difference: 1200 before and 1150 after reads
      // as 1150 (-50).
      entry->OldBattleScore = before;
      entry->BattleScore = after;
      record->GuildInfos.Add(entry);
      record->GuildIDs.Add(id);
      // The score fought for in this match, separate from the guild's running BattleScore. Places
      // are worked out from it, and the result view shows it as the battle score: 30 for g1 in the
      // drawn match, not 110.
      const auto tileScore = New<GBTileScore>();
      tileScore->Key = id;
      tileScore->Value = score;
      record->BattleResult->GBTileScores.Add(tileScore);
    }
    return record;
  }

  // Adds one fighter to the match. The contributions of a guild's fighters add up to the total
  // that sets its money, while the player's own contribution sets the step. The id doubles as
  // nickname, so score board tests can compare names directly.
  static void Play(const Ref<GuildBattleMatchRecord>& record, const std::string& id, const std::string& guildId,
                   int contribution, bool guest = false) {
    const auto player = New<GuildPlayerState>();
    player->objectId = id;
    player->guildId = guildId;
    player->nickname = id;
    player->ContributionPoint = contribution;
    player->IsGuest = guest;
    record->BattleResult->PlayerStates.Add(player);
  }

  // Opens the popup as seen by g1. An empty list is enough for tests that only need the result
  // view inside it.
  Handle<GuildBattleRecordsPopup> OpenRecords(const List<Ref<GuildBattleMatchRecord>>& records) {
    return Open<GuildBattleRecordsPopup>("GuildBattleRecordsPopup",
                                         [&](auto popup) { popup->Init(user, "g1", records); });
  }

  // Checks visibility and text in one comparison: a label under an inactive parent gives
  // "(hidden)", even if its text is right.
  static std::string Shown(const Handle<Label>& label) {
    return label->GetNode()->IsActiveInScene() ? label->GetText() : std::string("(hidden)");
  }

  int made = 0;
};

}  // namespace

TEST(GuildBattleRewardRules, PlacesShareTheLowerPlaceAndResultsReadTheWinner) {
  List<Ref<GBTileScore>> scores;
  // Given out of order on purpose of the sort: c with 10 comes first here and last in the result.
  for (const auto& [key, value] : {std::pair<std::string, int>{"c", 10}, {"a", 40}, {"b", 40}}) {
    const auto entry = New<GBTileScore>();
    entry->Key = key;
    entry->Value = value;
    scores.Add(entry);
  }
  const List<GuildBattleRewards::Placed> placed = GuildBattleRewards::Places(scores);
  ASSERT_EQ(placed.Count(), 3);
  EXPECT_EQ(placed[0].score->Key, "a") << "ties keep their order";
  EXPECT_EQ(placed[1].score->Key, "b");
  // A place is the number of guilds with at least that score. Two guilds have 40 or more, so both
  // tied ones are 2, and three have 10 or more, so c is 3. Nobody is first in a tie at the top.
  EXPECT_EQ(placed.Select([](const GuildBattleRewards::Placed& p) { return p.place; }), (List<int>{2, 2, 3}));
  // A guild without a score has place 0, which no real place can be.
  EXPECT_EQ(GuildBattleRewards::PlaceOf(scores, "zz"), 0);

  EXPECT_EQ(GuildBattleRewards::ResultWord("g1,g2", "g1"), "Draw");
  EXPECT_EQ(GuildBattleRewards::ResultWord("g1", "g1"), "Win");
  EXPECT_EQ(GuildBattleRewards::ResultWord("", "g1"), "Lose") << "an undecided match pays as lost";
  // An empty guild id equals an empty winner, yet this is still no win, so equality alone does not
  // decide.
  EXPECT_EQ(GuildBattleRewards::ResultWord("", ""), "Lose");
}

TEST_F(GuildBattleOutcome, TheGuildsMoneyIsItsShareOfTheContributionAndTheStepTheHighestReached) {
  EXPECT_EQ(GuildBattleRewards::GuildMoney("Lose", 50), 75) << "half of 151, rounded down";
  EXPECT_EQ(GuildBattleRewards::GuildMoney("Lose", 100), 151);
  EXPECT_EQ(GuildBattleRewards::GuildMoney("Lose", 400), 151) << "never more than the full amount";
  // Below the lowest step, 10 points here, there is no row at all, so callers have to handle null.
  EXPECT_EQ(GuildBattleRewards::ContributionStep("Win", 9), nullptr);
  EXPECT_EQ(GuildBattleRewards::ContributionStep("Win", 30)->Step, 2);
  EXPECT_EQ(GuildBattleRewards::ContributionStep("Win", 29)->Step, 1);
}

TEST_F(GuildBattleOutcome, AWinnerJoinedByACommaIsADrawAndAnUndecidedRecordPaysTheLoss) {
  const Handle<GuildBattleRecordsPopup> popup = OpenRecords({});
  const Handle<GuildBattleResult> view = popup->result;
  // Shown reports a label under an inactive page as hidden, so the page is switched on by hand
  // instead of going through a record row.
  popup->detailPage->SetActive(true);

  const Ref<GuildBattleMatchRecord> drawn = Record("g1,g2", {{"g1", 100, 110, 30}, {"g2", 90, 100, 30}});
  // The two contributions add up to 50 for the guild's money, while the player's own 12 passes the
  // draw step at 10 points.
  Play(drawn, user->objectId, "g1", 12);
  Play(drawn, "mate", "g1", 38);
  view->Init(user, drawn, true, "Default");
  Settle();
  // Draws are written on the lose label, so that is the label to read for both outcomes.
  EXPECT_EQ(Shown(view->winLose->lose->Get<Label>()), ClientUtil::GetLocalStr("DRAW"));
  EXPECT_EQ(view->guildReward->type, "GuildMoney");
  EXPECT_EQ(view->guildReward->gemNum->GetText(), "150") << "half the draw's 300: together they made 50 of 100";
  EXPECT_TRUE(view->rewards[0]->GetNode()->IsActive());
  EXPECT_EQ(view->rewards[0]->gemNum->GetText(), "200") << "the draw's first step";
  EXPECT_FALSE(view->rewardEmpty->IsActive());
  EXPECT_TRUE(view->mvpEmpty->IsActive()) << "no best player known";
  EXPECT_EQ(view->myGuildViewer->battleScore->GetText(), "30");
  Shot("guild-battle-result-draw");

  // No winner and already past its end. The heading reads as a draw, but the money comes from the
  // lose row: 5/100 of 151 is 7.55, rounded down to 7.
  const Ref<GuildBattleMatchRecord> undecided = Record("", {{"g1", 100, 100, 0}, {"g2", 90, 90, 0}});
  Play(undecided, user->objectId, "g1", 5);
  // The same view is filled again, so Init has to hide what the drawn match left showing, such as
  // the first reward item.
  view->Init(user, undecided, true, "Default");
  EXPECT_EQ(Shown(view->winLose->lose->Get<Label>()), ClientUtil::GetLocalStr("DRAW"));
  EXPECT_EQ(view->guildReward->gemNum->GetText(), "7") << "the loss's money: 5 of 100 contribution";
  EXPECT_FALSE(view->rewards[0]->GetNode()->IsActive()) << "below the first step";
  EXPECT_TRUE(view->rewardEmpty->IsActive());
  Shot("guild-battle-result-no-step");

  const Ref<GuildBattleMatchRecord> lost = Record("g2", {{"g1", 100, 90, 10}, {"g2", 90, 120, 40}});
  view->Init(user, lost, true, "Default");
  EXPECT_EQ(Shown(view->winLose->lose->Get<Label>()), ClientUtil::GetLocalStr("LOSE"));
}

TEST_F(GuildBattleOutcome, TheBestPlayersShowOnlyWithAPlayerAndThreeGuildsArePlaced) {
  const Handle<GuildBattleRecordsPopup> popup = OpenRecords({});
  const Handle<GuildBattleResult> view = popup->result;
  popup->detailPage->SetActive(true);
  // The guilds are listed with the weakest first, and g1 and g2 tie on 98765. The season still
  // says two guilds, so the three-guild layout follows from the record itself.
  const Ref<GuildBattleMatchRecord> record =
      Record("g2", {{"g3", 50, 40, 12345}, {"g1", 100, 130, 98765}, {"g2", 90, 120, 98765}});
  const auto mvps = New<GuildMvpInfo>();
  mvps->GuildID = "g1";
  // The first entry has no player id and the second is the user. Viewers match entries by index:
  // the empty one hides viewer 0 and the user stays in viewer 1 instead of moving up.
  for (const std::string& id : {std::string(), user->objectId}) {
    const auto mvp = New<MvpInfo>();
    mvp->PlayerId = id;
    // The key picks both the reward row MVP_Contribution, which pays 20 gold, and the label text
    // for the value.
    mvp->Key = "Contribution";
    mvp->FieldData = 1234;
    mvp->UserData = New<UserBase>();
    mvp->UserData->Nickname = "Rowan#0007";
    mvps->MvpList.Add(mvp);
  }
  record->BattleResult->MvpDatas.Add(mvps);
  view->Init(user, record, true, "Default");
  Settle();
  EXPECT_FALSE(view->mvpViewers[0]->GetNode()->IsActive()) << "an entry without a player";
  EXPECT_TRUE(view->mvpViewers[1]->GetNode()->IsActive());
  // One entry with a player is enough to hide the notice for no best player.
  EXPECT_FALSE(view->mvpEmpty->IsActive());
  EXPECT_EQ(view->mvpViewers[1]->nickname->GetText(), "Rowan#0007") << "the name with its tag";
  EXPECT_EQ(view->mvpViewers[1]->mvpValue->GetText(),
            ClientUtil::GetLocalStr("LABEL_MVP_Contribution_Value", false, 1234));
  EXPECT_EQ(view->mvpViewers[1]->rewards[0]->gemNum->GetText(), "20");

  EXPECT_TRUE(view->guild3Root->IsActive());
  EXPECT_FALSE(view->guild2Root->IsActive());
  EXPECT_EQ(view->winLose->rankText->GetText(), ClientUtil::GetLocalStr("CODE_RANK", false, 2));
  const List<int> places = view->guildViewers.Select(
      [](const Handle<GBGuildViewer>& viewer) { return viewer->rankBar->rankNumber->rankNumber; });
  // g1 and g2 share place 2 and g3, listed first in the record, moves to the end with place 3.
  EXPECT_EQ(places, (List<int>{2, 2, 3}));
  EXPECT_EQ(view->guildViewers[0]->guildID, "g1");
  EXPECT_TRUE(view->guildViewers[0]->myGuildFrame->IsActive());
  EXPECT_FALSE(view->guildViewers[1]->myGuildFrame->IsActive());
  Shot("guild-battle-result-three");
}

TEST_F(GuildBattleOutcome, RecordRowsTellAByeAnUndecidedMatchAndTheScoresChange) {
  // A single guild in the record makes it a bye: the row shows the score without a change and
  // offers no detail button.
  const Ref<GuildBattleMatchRecord> bye = Record("", {{"g1", 70, 70, 0}});
  const Ref<GuildBattleMatchRecord> open = Record("", {{"g1", 80, 80, 0}, {"g2", 10, 10, 0}});
  // Ending an hour from now, this match is still undecided and shows dashes. The next record
  // differs only in keeping its past end, and reads as a draw.
  open->EndDate = kNow.AddHours(1);
  const Ref<GuildBattleMatchRecord> late = Record("", {{"g1", 80, 80, 0}, {"g2", 10, 10, 0}});
  const Ref<GuildBattleMatchRecord> fell = Record("g2", {{"g1", 1200, 1150, 5}, {"g2", 10, 40, 9}});
  const Ref<GuildBattleMatchRecord> same = Record("g1", {{"g1", 1150, 1150, 9}, {"g2", 10, 10, 5}});
  const Ref<GuildBattleMatchRecord> rose = Record("g1", {{"g1", 1150, 1175, 9}, {"g2", 10, 10, 5}});
  const Handle<GuildBattleRecordsPopup> popup = OpenRecords({bye, open, late, fell, same, rose});
  const List<Handle<UIListItem_GuildBattleRecord>> rows =
      popup->recordUIList->GetAllItems<UIListItem_GuildBattleRecord>();
  ASSERT_EQ(rows.Count(), 6);
  // Joins result, score and change into one text, so a label hidden by mistake turns up as
  // "(hidden)" in the comparison.
  const auto line = [&](int i) {
    return Shown(rows[i]->resultLabel) + " " + Shown(rows[i]->scoreLabel) + " " + Shown(rows[i]->diffScoreLabel);
  };
  EXPECT_EQ(line(0), ClientUtil::GetLocalStr("BATTLE_BYE") + " 70 (-)");
  EXPECT_FALSE(rows[0]->showDetailButton->IsActive());
  EXPECT_EQ(line(1), "- - (-)");
  EXPECT_EQ(line(2), ClientUtil::GetLocalStr("DRAW") + " 80 (-)") << "past its end: the score before it";
  EXPECT_EQ(line(3), ClientUtil::GetLocalStr("LOSE") + " 1150 (-50)");
  // A win that leaves the score at 1150 shows a dash for the change, not +0.
  EXPECT_EQ(line(4), ClientUtil::GetLocalStr("WIN") + " 1150 (-)");
  EXPECT_EQ(line(5), ClientUtil::GetLocalStr("WIN") + " 1175 (+25)");
  EXPECT_TRUE(rows[3]->opponents[0]->GetNode()->IsActive());
  // Two opponent slots exist for three-guild matches; with one opponent the second stays hidden.
  EXPECT_FALSE(rows[3]->opponents[1]->GetNode()->IsActive());
  EXPECT_TRUE(rows[0]->background->IsActive());
  EXPECT_FALSE(rows[1]->background->IsActive());
  Shot("guild-battle-records");

  // An undecided match opens nothing; a decided one its result, which back leaves first.
  rows[1]->ShowDetail();
  EXPECT_FALSE(popup->detailPage->IsActive());
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("Toast_Alert_GB_No_BattleResult"));
  rows[3]->ShowDetail();
  Settle();
  EXPECT_TRUE(popup->detailPage->IsActive());
  Shot("guild-battle-record-detail");
  popup->ReqClose();
  EXPECT_TRUE(popup->recordListPage->IsActive());
  EXPECT_FALSE(popup->sceneClosed);
}

TEST_F(GuildBattleOutcome, ThreeGuildsOfAThreeGuildSeasonGetTheirPlacesOnTheRow) {
  // Set before the popup opens, since the rows are filled while it initialises.
  MasterTable::Instance().MasterGuildBattleSeason[0]->BattleGuildCnt = 3;
  const Ref<GuildBattleMatchRecord> record =
      Record("g2", {{"g1", 100, 110, 40}, {"g2", 90, 120, 40}, {"g3", 90, 80, 10}});
  const Handle<GuildBattleRecordsPopup> popup = OpenRecords({record});
  const Handle<UIListItem_GuildBattleRecord> row = popup->recordUIList->GetAllItems<UIListItem_GuildBattleRecord>()[0];
  EXPECT_TRUE(row->rankNumber->IsActive());
  // Scores of 40, 40 and 10 give places 2, 2 and 3. The own guild's place stands on the row, and
  // the opponent slots hold the other two guilds.
  EXPECT_EQ(row->rankNumber->rankNumber, 2);
  EXPECT_EQ(row->opponents[0]->guildID, "g2");
  EXPECT_EQ(row->opponents[0]->rankBar->rankNumber->rankNumber, 2) << "tied with the own guild";
  EXPECT_EQ(row->opponents[1]->guildID, "g3");
  EXPECT_EQ(row->opponents[1]->rankBar->rankNumber->rankNumber, 3);
}

TEST_F(GuildBattleOutcome, TheScoreBoardListsTheGuildsFightersByContributionWithoutGuests) {
  const Ref<GuildBattleMatchRecord> record = Record("g1", {{"g1", 100, 130, 40}, {"g2", 90, 80, 10}});
  Play(record, "low", "g1", 3);
  // With 90 points the guest would rank above "low" if guests were listed.
  Play(record, "guest", "g1", 90, true);
  Play(record, "Bramblethorn the Unwavering#0042", "g1", 123456);
  Play(record, "theirs", "g2", 60);
  // The first Apply shows the other guild: one fighter, and the red board because the last
  // argument is false.
  const Handle<GuildBattleScoreBoard> board =
      Open<GuildBattleScoreBoard>("GuildBattleScoreBoard", [&](auto shown) { shown->Apply("g2", record, false); });
  EXPECT_EQ(board->playerStateUIList->GetAllItems<UIListItem_PlayerState>().Count(), 1);
  EXPECT_EQ(board->boardWidgets[0]->GetColor(), board->boardRed);
  // Applying again on the open board has to replace the rows. The fighter of g2 is gone, and
  // 123456 points come before 3.
  board->Apply("g1", record, true);
  const List<std::string> names = board->playerStateUIList->GetAllItems<UIListItem_PlayerState>().Select(
      [](const Handle<UIListItem_PlayerState>& row) { return row->nickname->GetText(); });
  EXPECT_EQ(names, (List<std::string>{"Bramblethorn the Unwavering#0042", "low"})) << "the name as the room has it";
  EXPECT_EQ(board->boardWidgets[0]->GetColor().r, board->boardBlue.r);
  Shot("guild-battle-score-board");
}

TEST_F(GuildBattleOutcome, TheRewardTablesOrderTheirRowsAndMarkThePlayersStep) {
  MasterTable& tables = MasterTable::Instance();
  // A band covers either a range of ranks or a range of ratios. Ratio bands carry -1 as both
  // ranks, and rank bands leave the ratios at 0.
  const auto band = [](int minRank, int maxRank, double minRatio, double maxRatio) {
    const auto row = New<MasterGuildBattleSeasonReward>();
    row->GroupID = 7;
    row->MinRank = minRank;
    row->MaxRank = maxRank;
    row->MinRankRatio = minRatio;
    row->MaxRankRatio = maxRatio;
    row->GuildMoney = 100;
    return row;
  };
  // Shuffled so the order has to come from the popup: rank bands first, from the best rank, then
  // ratio bands by rising upper limit, 0.1 before 0.3.
  tables.MasterGuildBattleSeasonReward = {band(-1, -1, 0.1, 0.3), band(2, 3, 0, 0), band(-1, -1, 0.05, 0.1),
                                          band(1, 1, 0, 0)};
  // The first argument picks the page, 0 for battle and 1 for season rewards; the second is the
  // step to mark as the player's. The season list is filled even when the battle page opens.
  const Handle<GuildBattleRewardPopup> popup =
      Open<GuildBattleRewardPopup>("GuildBattleRewardPopup", [](auto shown) { shown->Init(0, 2); });
  const List<std::string> bands = popup->seasonRewardList->GetAllItems<UIListItem_GuildBattleSeasonReward>().Select(
      [](const Handle<UIListItem_GuildBattleSeasonReward>& row) { return row->descLabel->GetText(); });
  EXPECT_EQ(bands, (List<std::string>{ClientUtil::GetLocalStr("CODE_RANK", false, "1"),
                                      ClientUtil::GetLocalStr("CODE_RANK", false, "2 ~ 3"),
                                      ClientUtil::GetLocalStr("LABEL_WHTHIN", false, 0.1),
                                      ClientUtil::GetLocalStr("LABEL_WHTHIN", false, 0.3)}));

  popup->ShowLoseReward();
  const List<Handle<UIListItem_GuildBattleContributionReward>> steps =
      popup->rewardList->GetAllItems<UIListItem_GuildBattleContributionReward>();
  ASSERT_EQ(steps.Count(), 2);
  EXPECT_EQ(steps[0]->LBStep->GetText(), "2") << "the highest first";
  EXPECT_TRUE(steps[0]->curStepRoot->IsActive());
  EXPECT_FALSE(steps[1]->curStepRoot->IsActive());
  const List<std::string> kinds = steps[0]->itemTemplateTable->GetDataList<Ref<GeneralReward>>().Select(
      [](const Ref<GeneralReward>& reward) { return reward->RewardType; });
  // The row's 40 guild money becomes an item of its own, placed before the gold. The first step
  // has no money, so its table holds the gold alone.
  EXPECT_EQ(kinds, (List<std::string>{"GuildMoney", "Gold"}));
  EXPECT_EQ(steps[1]->itemTemplateTable->GetDataList<Ref<GeneralReward>>().Count(), 1);
  EXPECT_TRUE(popup->tabButtons[2]->IsActive());
  EXPECT_FALSE(popup->tabButtons[0]->IsActive());
  Shot("guild-battle-rewards");

  // Going to the season page and back must not reset the chosen result tab, here the one for a
  // loss at index 2.
  popup->ShowSeasonReward();
  Shot("guild-battle-rewards-season");
  popup->ShowBattleReward();
  EXPECT_TRUE(popup->tabButtons[2]->IsActive()) << "the result chosen stays";
}

// A step table longer than its page scrolls down to its last step: the page is as tall as its column of rows.
TEST_F(GuildBattleOutcome, ALongStepTableScrollsDownToItsLastStep) {
  // Adds steps 3 to 14, needing 60 to 280 points. With the two lose steps of the fixture that
  // makes 14 rows.
  for (int step = 3; step <= 14; ++step) {
    MasterTable::Instance().MasterGuildPvPReward.Add(RewardRow("ContributionPoint_Lose", step * 20, 0, step, 100));
  }
  const Handle<GuildBattleRewardPopup> popup =
      Open<GuildBattleRewardPopup>("GuildBattleRewardPopup", [](auto shown) { shown->Init(0, -1); });
  popup->ShowLoseReward();
  // Lets the layout finish before any bounds are measured.
  Settle();
  const List<Handle<UIListItem_GuildBattleContributionReward>> steps =
      popup->rewardList->GetAllItems<UIListItem_GuildBattleContributionReward>();
  ASSERT_EQ(steps.Count(), 14);
  const Handle<ScrollView> view = popup->rewardList->GetNode()->GetInParents<ScrollView>();
  ASSERT_TRUE(view);
  float lowest = std::numeric_limits<float>::max();
  // Vertical positions grow upwards, so the smallest bottom edge belongs to the lowest row. Bounds
  // are taken in the scroll view's own space to be comparable with its rectangle and content.
  for (const auto& row : steps) lowest = std::min(lowest, row->Get<Widget>()->BoundsIn(view).Bottom());
  // Without rows running past the view, the next check could pass on a page that never needs to
  // scroll.
  ASSERT_LT(lowest, view->LocalRect().Bottom()) << "the fixture runs past the view";
  // The content has to reach at least as far down as the last row; half a unit allows for rounding
  // in the layout.
  EXPECT_LE(view->ContentBounds().Bottom(), lowest + 0.5f) << "the view scrolls down to the last step";
  Shot("guild-battle-rewards-long");
}

TEST_F(GuildBattleOutcome, BetweenSeasonsTheLastSeasonsRewardsShowAndThreeGuildTabsAreRanks) {
  // This points at the row inside the table, so the changes below reach the popup without storing
  // it back.
  const Ref<MasterGuildBattleSeason> season = MasterTable::Instance().MasterGuildBattleSeason[0];
  season->BattleGuildCnt = 3;
  // Ended a day before now, so no season is running and the popup falls back to this one.
  season->EndDate = ServerDateTime::FromServerTime(kNow.AddDays(-1));
  const Handle<GuildBattleRewardPopup> popup =
      Open<GuildBattleRewardPopup>("GuildBattleRewardPopup", [](auto shown) { shown->Init(1, -1); });
  ASSERT_TRUE(popup->showSeason);
  EXPECT_EQ(popup->showSeason->Season, 4);
  EXPECT_TRUE(popup->seasonRewardRoot->IsActive());
  // With three guilds the tabs stand for places instead of win, draw and lose, so index 2 is rank
  // 3.
  EXPECT_EQ(popup->tabLabels[2]->GetText(), ClientUtil::GetLocalStr("CODE_RANK", false, 3));

  // With no season at all there is nothing to fall back to: the popup closes during opening, its
  // handle tests false, and a toast gives the reason.
  MasterTable::Instance().MasterGuildBattleSeason = {};
  const Handle<GuildBattleRewardPopup> none =
      Open<GuildBattleRewardPopup>("GuildBattleRewardPopup", [](auto shown) { shown->Init(0, -1); });
  EXPECT_FALSE(none) << "closed at once";
  EXPECT_EQ(hub->toasts.Last(), ClientUtil::GetLocalStr("No_Reward_GBSeason"));
}
