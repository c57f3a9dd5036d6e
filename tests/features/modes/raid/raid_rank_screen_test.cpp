/*
 * Runs the raid ranking pop-up on rankings put straight into RaidRankPopup's static cache, keyed
 * by season and then by each boss's rank type. The tests hold the same record objects that the
 * screen reads, so they change a record and then open, update or reapply to see the effect. Calls
 * to the server gather in offline->calls, where a test inspects them and may answer one through
 * finish. Since the cache is static, its contents and its time stamp decide whether opening the
 * pop-up sends a call, and the fixture has to reset both after a test.
 */
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/player_fixture.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "features/cards/decks/deck_screens.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/modes/raid/raid_rank_popup.h"
#include "platform/scene/engine.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

// The season that runs now, with its first boss's ranking already fetched.
class RaidRankScreen : public ScreenTest {
 protected:
  RaidRankScreen() {
    const DateTime now = Util::GetServerTime();
    // The test data must hold a season that is open at the present server time, as the next lines
    // use the row found without a check.
    season = FindRow(MasterTable::Instance().MasterRaidSeason, [&](const MasterRaidSeason& row) {
      return row.OpenTime.ToServerTime() < now && now < row.CloseTime.ToServerTime();
    });
    user->objectId = "me";
    for (const int boss : season->BossMonsters) rankings.Set(RaidRankPopup::RankType(boss), New<UserEventRankInfo>());
    // Shares the cached object of the first boss, so an edit through ranking is an edit of what
    // the screen shows.
    ranking = rankings[RaidRankPopup::RankType(season->BossMonsters[0])];
    for (int place = 1; place <= 12; ++place) {
      auto record = New<UserEventRankRecord>();
      record->objectId = Format("record{0}", place);
      record->MasterID = season->ID;
      record->Rank = place;
      record->Nickname = Format("Fighter {0}", place);
      // The third place belongs to the player, whose score comes to 1000000 - 3 * 1000 = 997000;
      // scores fall as the place number grows.
      record->OwnerID = place == 3 ? "me" : Format("player{0}", place);
      record->Score = 1000000 - place * 1000;
      ranking->TopInfos.Add(record);
    }
    // This is the very record in the list and not an equal one, which lets a test compare the
    // tracked row's data with myRecord directly.
    ranking->myRecord = ranking->TopInfos[2];
    RaidRankPopup::raidRankInfos.Set(season->ID, rankings);
    // A stamp of the present moment makes the seeded rankings count as fresh, so opening the
    // pop-up sends no call.
    RaidRankPopup::raidTopRankInfoTimeStamp = static_cast<float>(FrameClock::UnscaledNow());
  }
  // Static members outlive the fixture. Without this reset the next test would start with these
  // records and a stamp that still looks fresh.
  ~RaidRankScreen() override {
    RaidRankPopup::raidRankInfos.Clear();
    RaidRankPopup::raidTopRankInfoTimeStamp = -1;
  }

  Ref<MasterRaidSeason> season;
  Map<std::string, Ref<UserEventRankInfo>> rankings;
  Ref<UserEventRankInfo> ranking;
};

TEST_F(RaidRankScreen, ThePlayersRowStandsOverTheirPlaceInTheListAndWaitsAtItsEdge) {
  const Handle<RaidRankPopup> screen = Open<RaidRankPopup>("RaidRank", [this](auto popup) { popup->Init(user); });
  EXPECT_TRUE(offline->calls.Empty()) << "a fresh ranking is not fetched again";
  ASSERT_TRUE(screen->myRankTracker);
  ASSERT_TRUE(screen->myRankTracker->targetObj);
  // The tracker has to point at the list row that carries the player's own record, here the third
  // one.
  EXPECT_EQ(screen->myRankTracker->targetObj->Get<UIListItem_RaidRankRecord>()->data, ranking->myRecord);
  // With that row in view, the separate row of the player lies over it, within half a unit of
  // height.
  EXPECT_NEAR(screen->myRankRow->GetNode()->WorldPosition().y, screen->rows[2]->GetNode()->WorldPosition().y, 0.5f);
  Shot("raid-rank-own-row");

  // An empty record stands for having no place; myRecord itself is not null.
  ranking->myRecord = New<UserEventRankRecord>();  // the player has no place
  screen->UpdateUI();
  EXPECT_FALSE(screen->myRankTracker->targetObj);
  EXPECT_FALSE(screen->myRankRow->GetNode()->IsActive());
}

TEST_F(RaidRankScreen, ACurrentSeasonsListHoldingAnotherSeasonsRecordIsEmptiedAndFetchedAgain) {
  // One stray record, the sixth of twelve, is enough to make the whole list count as wrong,
  // although the time stamp is still fresh.
  ranking->TopInfos[5]->MasterID = season->ID - 1;
  Open<RaidRankPopup>("RaidRank", [this](auto popup) { popup->Init(user); });
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].function, "GetRaidRankInfo");
  // The list is emptied in place on the cached object, before the call has been answered.
  EXPECT_TRUE(ranking->TopInfos.Empty());
}

// Until a ranking has come the player's own row is not shown, and a refused fetch leaves it so.
TEST_F(RaidRankScreen, ThePlayersRowWaitsForARankingAndARefusedFetchLeavesItHidden) {
  // A stamp of -1 forces a fetch even though the fixture has filled the cache.
  RaidRankPopup::raidTopRankInfoTimeStamp = -1;
  const Handle<RaidRankPopup> screen = Open<RaidRankPopup>("RaidRank", [this](auto popup) { popup->Init(user); });
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_FALSE(screen->myRankRow->GetNode()->IsActive());
  CloudResult refused;
  // An ErrNo other than "0" refuses the call, and this reply carries no ranking at all.
  refused.reply = Dict{{"ErrNo", "SERVER_BUSY"}};
  offline->calls[0].finish(refused);
  Settle();
  EXPECT_FALSE(screen->myRankRow->GetNode()->IsActive());
}

// A past season's ranking that answers after the player has gone back to the current season is kept for that season
// and not shown under the current one.
TEST_F(RaidRankScreen, ARankingThatAnswersForASeasonLeftMeanwhileStaysWithThatSeason) {
  const Handle<RaidRankPopup> screen = Open<RaidRankPopup>("RaidRank", [this](auto popup) { popup->Init(user); });
  screen->Prev();
  Settle();
  // The call for the past season is left unanswered here, so that its answer can arrive after Next
  // has brought the current season back.
  ASSERT_EQ(offline->calls.Count(), 1);
  EXPECT_EQ(offline->calls[0].parameters.GetOr("Season").To<int>(), season->ID - 1);
  screen->Next();
  Settle();
  ASSERT_EQ(screen->showSeason->ID, season->ID);

  Dict past;
  past.Set("TopRankUserInfos", List<Value>{Dict{{"objectId", "old1"},
                                                {"MasterID", season->ID - 1},
                                                {"Rank", 1},
                                                {"Nickname", "Old Fighter"},
                                                {"Score", 5.0}}});
  CloudResult answer;
  // The answer uses the same rank type key as the current season's first boss. Only the season
  // that the call was made for can keep the two rankings apart.
  answer.reply = Dict{{"ErrNo", "0"}, {RaidRankPopup::RankType(season->BossMonsters[0]), past}};
  offline->calls[0].finish(answer);
  Settle();
  EXPECT_EQ(screen->targetRankData.GetOr(RaidRankPopup::RankType(season->BossMonsters[0])), ranking)
      << "the current season's ranking stays on show";
  ASSERT_FALSE(screen->rows.Empty());
  EXPECT_EQ(screen->rows[0]->data->Nickname, "Fighter 1");
  EXPECT_TRUE(RaidRankPopup::raidRankInfos.Contains(season->ID - 1)) << "the past season keeps what it was told";
}

TEST_F(RaidRankScreen, ARecordsRowShowsTheBossesFaceByDifficultyAndMovesDownForItsGuild) {
  const Handle<RaidRankPopup> screen = Open<RaidRankPopup>("RaidRank", [this](auto popup) { popup->Init(user); });
  const Handle<UIListItem_RaidRankRecord> row = screen->rows[0];
  const Ref<UserEventRankRecord> record = ranking->TopInfos[0];
  // The level and grade set below are deliberately low: if the row took them over from the record,
  // the comparison with the mock card at the end would fail.
  record->RepresentCardID = 1000000;  // no hero has it
  record->RepresentCardLevel = 3;
  record->RepresentCardGrade = 1;
  // The guildless record comes last: the row it reuses must not keep the guild's mark.
  const struct {
    int difficulty;
    std::string guild, face;
    float middle;
  } cases[] = {{12, "g1", "icon_Boss_Devil02", -8}, {11, "", "icon_Boss_Devil01", 0}};
  for (const auto& c : cases) {
    record->Difficulty = c.difficulty;
    record->GuildUID = c.guild;
    // The name and level are filled in for both cases, so the empty GuildUID alone must hide the
    // mark and the name.
    record->GuildName = "Lamplighters";
    record->GuildLevel = 7;
    row->Apply(record);
    EXPECT_EQ(row->bossIcon->SpriteName(), c.face);
    EXPECT_EQ(row->bossLevel->GetText(), ToText(c.difficulty));
    EXPECT_EQ(row->middleUIRoot->LocalPosition().y, c.middle);
    EXPECT_EQ(row->guildMark->IsActive(), !c.guild.empty());
    EXPECT_EQ(row->guildName->IsActive(), !c.guild.empty());
  }
  // The guildless case ran last and hid this label, yet its text can still be read from the
  // inactive node.
  EXPECT_EQ(row->guildName->GetText(), "Lv.7 Lamplighters");
  record->Score = 1'234'567;
  row->Apply(record);
  EXPECT_EQ(row->score->GetText(), "1234567") << "the score as a plain number";
  EXPECT_EQ(row->representCard->ci->MasterCardID, MasterTable::Instance().MasterCard.First()->ID)
      << "an unknown hero shows the first";
  const Ref<CardInfo> best = CardInfo::CreateMockCardInfo(0, MasterTable::Instance().MasterCard.First()->ID);
  EXPECT_EQ(row->representCard->ci->grade(), best->grade()) << "at its greatest grade, not the holder's";
  EXPECT_EQ(row->representCard->ci->level(), best->level());
}

TEST_F(RaidRankScreen, EachPopUpOpensOnceForTwoPressesAndTheRulesStandInFrontLeftAligned) {
  const Handle<RaidRankPopup> screen = Open<RaidRankPopup>("RaidRank", [this](auto popup) { popup->Init(user); });
  screen->ShowGameRule();
  // Both presses come before Settle, so the second arrives while no box exists yet to be found.
  screen->ShowGameRule();  // a second press while the first box loads
  Settle();
  const List<Handle<OkPopupBox>> boxes = Scenes::FindAll<OkPopupBox>();
  ASSERT_EQ(boxes.Count(), 1);
  const Handle<OkPopupBox> box = boxes[0];
  EXPECT_EQ(box->label->alignment, TextAlignment::Left);
  EXPECT_EQ(box->label->fontSize, 14);
  EXPECT_EQ(box->GetNode()->Layer(), Layers::Find("UI"));
  for (const Handle<Panel>& panel : box->GetPanels()) EXPECT_EQ(panel->sortingLayer, "Top");
  // The lowest order among the box's panels must be 100; looking at the minimum covers a box made
  // of several panels.
  int lowest = std::numeric_limits<int>::max();
  for (const Handle<Panel>& panel : box->GetPanels()) lowest = std::min(lowest, panel->sortingOrder);
  EXPECT_EQ(lowest, 100);
  EXPECT_TRUE(Text::Contains(box->label->GetText(), ClientUtil::GetLocalStr("RAID_RANK_RULE_DESC1")));
  Shot("raid-rank-rules");

  const Ref<UserEventRankRecord> past = ranking->TopInfos[0];
  auto seed = New<BattleSeed>();
  seed->battleInfo = New<BattleSnapShot>();
  seed->userInfo = user;
  seed->battleSetting = user->BattleSetting[0];
  // With a seed stored under the record's objectId, the detail pop-up can open without an answer
  // from the server, and this test gives none.
  RaidRankPopup::CachedSeedList.Set(past->objectId, seed);
  screen->ShowRecordDetail(past);
  screen->ShowRecordDetail(past);
  screen->ShowProfile(ranking->TopInfos[1]);
  screen->ShowProfile(ranking->TopInfos[1]);
  Settle();
  // Cleared before the first assertion that can leave the test, because the fixture's destructor
  // does not empty this list.
  RaidRankPopup::CachedSeedList.Clear();
  const List<Handle<UserBattleSettingPopup>> details = Scenes::FindAll<UserBattleSettingPopup>();
  ASSERT_EQ(details.Count(), 1);
  for (const Handle<Panel>& panel : details[0]->GetPanels()) EXPECT_EQ(panel->sortingLayer, "Top");
  EXPECT_GT(details[0]->minDepth, screen->minDepth);
  // The profile call is never answered, so the doubled press is judged by the number of calls sent
  // instead of by pop-ups.
  EXPECT_EQ(offline->calls.Count([](const auto& call) { return call.function == "GetUserProfileInfo"; }), 1);
}

}  // namespace
