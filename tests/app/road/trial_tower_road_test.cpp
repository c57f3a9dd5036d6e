#include "app/road/mode_road.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/player/mode_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/modes/tower/trial_tower_menu.h"
#include "features/modes/tower/trial_tower_ranks.h"
#include "features/modes/tower/trial_tower_ready.h"
#include "features/modes/tower/trial_tower_result.h"
#include "features/modes/tower/trial_tower_season_reward.h"
#include "platform/net/http_client.h"
#include "platform/scene/scene.h"
#include "platform/widgets/sprite.h"
#include "server/calls/rankings.h"
#include "server/store/database.h"

namespace {

constexpr int kTowerChampion = 25;  // the title of a season's first place

bool MenuIsUp() {
  const Handle<TrialTowerMenu> menu = Scenes::Find<TrialTowerMenu>();
  return menu && menu->IsActive() && !Scenes::Find<GameView>();
}

// Twelve bots climb the running season between the game's first calls.
class TrialTowerRoad : public ModeRoad {
 protected:
  TrialTowerRoad() {
    bots = 12;
    StartServer();
  }

  std::string StorePath() const { return serverFolder.Path() + "/vorendal.sqlite"; }

  std::string ABot() const {
    Database store(StorePath());
    const List<Dict> rows = store.Query(R"(
        SELECT id FROM players WHERE account_id IN (SELECT account_id FROM provider_links WHERE provider = 'local-bot')
        LIMIT 1)");
    return rows.Empty() ? "" : rows[0]["id"].AsText();
  }

  // The player's own record of the season before the running one, its reward not yet taken.
  void SeedLastSeason(int score, int level) {
    const int season = MasterTrialTower::GetCurTrialTowerInfo()->ID - 1;
    const std::string me = Player()->objectId;
    SeedPlayer([&](Dict& profile) {
      profile.Set("LastTrialTowerSeasonRecord", Dict{{"objectId", Format("{0}:{1}", season, me)},
                                                     {"Season", season},
                                                     {"HighestScore", score},
                                                     {"DebuffLevel", level},
                                                     {"OwnerID", me},
                                                     {"Nickname", "Rowan"},
                                                     {"RewardTaken", false}});
    });
  }

  // A record on the stored ranking of a season, as the server writes one after a climb.
  void Rank(int season, const std::string& owner, const std::string& name, int score, int title = -1) {
    Database store(StorePath());
    const DateTime recorded(2026, 1, 2);
    const Dict record{{"objectId", Format("{0}:{1}", season, owner)},
                      {"Season", season},
                      {"HighestScore", score},
                      {"Nickname", name},
                      {"OwnerID", owner},
                      {"DebuffLevel", 3},
                      {"Level", 30},
                      {"RepresentCardID", 30},
                      {"GuildUID", "g1"},
                      {"GuildName", "The Lantern Keepers of the Long Road"},
                      {"GuildLevel", 12},
                      {"UserTitleID", title},
                      {"LastRecordedDate", recorded}};
    RankKeys keys;
    keys.keys[0] = score;
    keys.recorded = recorded;
    Ranking(store, Format("TrialTower:{0}", season)).Put(owner, keys, record);
  }
};

TEST_F(TrialTowerRoad, LastSeasonPaysItsRankAClimbIsScoredThoughItsAnswerIsLostAndACutOffClimbResumes) {
  FirstStart();
  WaitForTheBotsDay();
  const Ref<MasterTrialTower> season = MasterTrialTower::GetCurTrialTowerInfo();
  ASSERT_TRUE(season) << "a season runs";
  const std::string me = Player()->objectId;
  // Last season the player reached grade 3 and placed second of two.
  SeedLastSeason(18250, 3);
  SeedPlayer([&](Dict& profile) {
    profile.Set("TrialTowerInfo", Dict{{"CurID", season->ID}, {"DebuffLevel", 2}, {"LastMaxDebuffLevel", 4}});
  });
  Rank(season->ID - 1, me, "Rowan", 18250);
  // The winner of the season before that wears the tower's own title, which shows as its plate.
  const std::string champion = ABot();
  Rank(season->ID - 1, champion, "Marigold Thistlewaite-Underbough", 99'999'999, kTowerChampion);
  Launch();
  WaitForHub();
  const int cash = Player()->Cash;

  Tap("mapBtn");
  driver->Wait(2);
  Shot("tower-map");
  Tap("TrialTower");
  driver->WaitUntil(MenuIsUp, "the tower");
  // The season before has ended: its rank reward is claimed on the way in, and shown.
  driver->WaitFor("TrialTowerSeasonEndRewardPopup/closeBtn");
  Shot("tower-season-reward");
  EXPECT_EQ(Player()->Cash, cash + 600) << "second of two: the band of ranks 2 to 3";
  EXPECT_TRUE(Player()->LastTrialTowerSeasonRecord->RewardTaken);
  Tap("TrialTowerSeasonEndRewardPopup/closeBtn");
  driver->Wait(0.5f);
  Shot("tower-menu");
  ExpectTheHubsBackButtonAlone(Scenes::Find<TrialTowerMenu>()->GetNode(), "the tower");
  // The grade rewards run on past the panel's edge, where a satchel waits at grade 7.
  driver->Drag("\"Grade 4\"", "\"Grade 1\"");
  driver->Wait(0.5f);
  EXPECT_TRUE(driver->IsVisible("\"Wayfarer's satchel\"")) << "the box's name under its picture";
  Shot("tower-grade-rewards");

  Tap("ranking");
  driver->WaitFor("TrialTowerRankMenu/prevSeason");
  driver->Wait(0.5f);
  Shot("tower-ranking");
  Tap("TrialTowerRankMenu/prevSeason");
  driver->WaitFor("\"Marigold Thistlewaite-Underbough\"");
  Shot("tower-ranking-last-season");
  const auto rows = Scenes::Find<TrialTowerRankMenu>()->GetNode()->GetAllInChildren<UIListItemTrialTowerRanker>();
  EXPECT_TRUE(rows.Any([](const Handle<UIListItemTrialTowerRanker>& row) {
    return row->IsActive() && row->levelBG->SpriteName() == "icon_crown";
  })) << "the champion's title icon";
  Tap("profile#2");  // the champion's row, at the top of the list
  driver->WaitUntil([] { return bool(Scenes::Find<UserProfilePopup>()); }, "the champion's profile");
  EXPECT_EQ(Scenes::Find<UserProfilePopup>()->info->objectId, champion);
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<UserProfilePopup>(); }, "the profile closed");
  driver->Back();
  driver->WaitUntil(MenuIsUp, "the tower again");
  Tap("rankRewards");
  driver->WaitFor("RankRewardListPopup/title");
  driver->Wait(0.5f);
  Shot("tower-rank-rewards");
  driver->Back();
  driver->WaitUntil(MenuIsUp, "the tower again");
  // The prize of the season's ranks opens as a card of its own in the card menu.
  Tap("rewardCard");
  driver->WaitUntil([] { return bool(Scenes::Find<CardMenu>()); }, "the prize card");
  driver->Wait(0.5f);
  Shot("tower-prize-card");
  EXPECT_EQ(Scenes::Find<CardMenu>()->SelectedCard()->ID, -1) << "a card to look at, not one of the player's";
  Tap("CardMenu/close");
  driver->WaitUntil([] { return !Scenes::Find<CardMenu>(); }, "the tower again");

  // The climb, at the grade the player last chose and one higher.
  Tap("enter");
  driver->WaitFor("TrialTowerReady/start");
  Tap("plus");
  driver->Wait(0.5f);
  Shot("tower-ready");
  const int stamina = Player()->CurStamina();
  Tap("start");
  while (Battle() == nullptr || Battle()->master == nullptr ||
         Battle()->master->battleStatus->DungeonInfo->currentStage < 3) {
    PlayBattle(BestCombinationBot, 1);
    ASSERT_FALSE(Battle()->master->battleStatus->IsOver) << "three floors are climbed before the end";
  }
  EXPECT_LT(Player()->CurStamina(), stamina) << "the climb is paid";
  EXPECT_EQ(Player()->TrialTowerInfo->DebuffLevel, 3) << "the server took the grade chosen";
  Shot("tower-battle");
  RestartAndResume();
  EXPECT_FALSE(Scenes::Find<TrialTowerReady>(Search::WithInactive)) << "the climb stands over the tower's menu";
  EXPECT_TRUE(Battle()->father.Is<TrialTowerMenu>());
  EXPECT_GE(Battle()->master->battleStatus->DungeonInfo->currentStage, 3);

  // The player falls; the answer to the end is lost on its way back, and the game asks again.
  int ends = 0;
  Http::SetAnswerLoss(
      [&ends](const HttpRequest& request) { return request.url.ends_with("/TrialTowerEnd") && ends++ == 0; });
  PlayBattle(DiscardBot);
  driver->WaitUntil([&] { return Scenes::Find<TrialTowerResult>() || driver->IsVisible("stopBtn"); }, "the end");
  if (!Scenes::Find<TrialTowerResult>()) {
    driver->Wait(1);
    Shot("tower-defeat");
    Tap("stopBtn");
    if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  }
  driver->WaitUntil([] { return bool(Scenes::Find<TrialTowerResult>()); }, "the result");
  driver->WaitFor("PopupBox/ok");
  Tap("PopupBox/ok");
  driver->WaitFor("btnRetry");
  Http::SetAnswerLoss({});
  Shot("tower-result");
  EXPECT_EQ(ends, 2) << "one lost answer, one heard";
  const Ref<TrialTowerRankRecord> record = Player()->LastTrialTowerSeasonRecord;
  ASSERT_EQ(record->Season, season->ID);
  EXPECT_GT(record->HighestScore, 0) << "three floors outweigh the turns";
  EXPECT_TRUE(driver->IsVisible("scoreRenewRoot")) << "the repeat got the first answer, not a second climb's";
  EXPECT_GE(record->Rank, 1);
  EXPECT_LE(record->Rank, 13) << "among the bots' climbs";

  Tap("btnRetry");
  driver->WaitUntil([] { return Scenes::Find<TrialTowerReady>() && Scenes::Find<TrialTowerReady>()->IsActive(); },
                    "the ready screen again");
  driver->Back();
  driver->WaitUntil(MenuIsUp, "the tower again");
  driver->Expect("curTrialHighestScore", ToText(record->HighestScore));
  Shot("tower-menu-after");
  ExpectNoNotYet("the tower");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace

namespace {

// A climb left by the pause menu after two floors is scored as far as it went: its result shows the score, the ready
// screen the best one when the battle has gone, and nothing of the reply is left unread.
TEST_F(TrialTowerRoad, AClimbLeftOnTheWayIsScoredShownAndItsBestShowsOnTheReadyScreen) {
  FirstStart();
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("TrialTower");
  driver->WaitUntil(MenuIsUp, "the tower");
  if (GuideIsOpen()) ReadTheGuide("TrialTower");
  Tap("enter");
  driver->WaitFor("TrialTowerReady/start");
  driver->Expect("TrialTowerReady/score", "-");
  Tap("start");
  while (Battle() == nullptr || Battle()->master == nullptr ||
         Battle()->master->battleStatus->DungeonInfo->currentStage < 2) {
    PlayBattle(BestCombinationBot, 1);
    ASSERT_FALSE(Battle()->master->battleStatus->IsOver) << "two floors are climbed before the end";
  }
  driver->Wait(1);
  Shot("tower-buffs");
  TapOnceStill("quitBtn");
  Tap("ExitOptionPopup/quit");
  Tap("YesNoPopupBox/yes");
  // The climb left is ended with the server, which scores it as far as it went by its replay, and the battle closes
  // onto the ready screen, where the best score shows.
  driver->WaitUntil(
      [] { return !Battle() && Scenes::Find<TrialTowerReady>() && Scenes::Find<TrialTowerReady>()->IsActive(); },
      "the ready screen again");
  EXPECT_FALSE(Scenes::Find<TrialTowerResult>()) << "a climb left has no result screen";
  const Ref<TrialTowerRankRecord> record = Player()->LastTrialTowerSeasonRecord;
  ASSERT_TRUE(record);
  EXPECT_GT(record->HighestScore, 0) << "two floors count";
  driver->WaitUntil([&] { return driver->IsVisible("TrialTowerReady/score"); }, "the best score");
  driver->Expect("TrialTowerReady/score", ToText(record->HighestScore));
  Shot("tower-left");
  for (const LogEntry& entry : log.entries) ADD_FAILURE() << entry.message;
}

}  // namespace

// A season record that the ranking never held is refused its reward: the pop-up shows no close of its own, and the
// hub's back button stands over it and takes it away, leaving the tower.
TEST_F(TrialTowerRoad, ARefusedSeasonRewardIsClosedByTheHubsBackButton) {
  FirstStart();
  const Ref<MasterTrialTower> season = MasterTrialTower::GetCurTrialTowerInfo();
  ASSERT_TRUE(season) << "a season runs";
  SeedLastSeason(400, 1);
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("TrialTower");
  const auto popup = [] { return Scenes::Find<TrialTowerSeasonEndRewardPopup>(); };
  driver->WaitUntil([&] { return popup() && popup()->canClose; }, "the refused claim");
  driver->Wait(0.5f);
  Shot("tower-season-refused");
  EXPECT_FALSE(popup()->closeBtn->IsActiveInScene()) << "the presentation's close comes only after a claim";
  EXPECT_FALSE(Player()->LastTrialTowerSeasonRecord->RewardTaken);
  Tap("backBtn");
  driver->WaitUntil([&] { return !popup(); }, "the pop-up to close");
  EXPECT_TRUE(Scenes::Find<TrialTowerMenu>()) << "the back button closed the pop-up, not the tower";
}
