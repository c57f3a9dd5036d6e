#include "app/road/mode_road.h"
#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/card_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/raid_damage_meter.h"
#include "core/local_text.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/modes/raid/enter_raid.h"
#include "features/modes/raid/raid_pass.h"
#include "features/modes/raid/raid_rank_popup.h"
#include "features/modes/raid/raid_result.h"
#include "features/modes/raid/raid_reward.h"
#include "features/modes/raid/raid_select_card.h"
#include "features/modes/raid/raid_user_list.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/widgets/event_strip.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

// A player summons a boss, fights it alone, opens it to the server's own players, who are their friends, and fights
// it again with them until it falls; then claims the rewards and watches a fighter's best battle.
class RaidRoad : public ModeRoad {
 protected:
  Ref<UserRaid> TheRaid() {
    const auto& raids = RaidCache::Instance().raidDetailInfos;
    for (const auto& [id, detail] : raids) {
      if (detail->raidInfo->OwnerObjectID == Player()->objectId) return detail->raidInfo;
    }
    return nullptr;
  }

  Ref<RaidDetailInfo> Detail() {
    const Ref<UserRaid> raid = TheRaid();
    return raid ? RaidCache::Instance().raidDetailInfos.GetOr(raid->objectId) : nullptr;
  }

  void WaitForPage() {
    driver->WaitUntil([] { return Scenes::Find<RaidUserList>() && Scenes::Find<RaidUserList>()->IsActiveInScene(); },
                      "the raid's page");
    driver->Wait(0.5f);
  }

  // The page opened afresh from the hub, once the detail may be fetched again.
  void ReopenPage() {
    driver->Back();
    driver->WaitUntil([] { return Scenes::Find<EnterRaid>() && Scenes::Find<EnterRaid>()->IsActiveInScene(); },
                      "the hub");
    driver->Wait(11);
    Tap("raidRow");
    WaitForPage();
  }

  // A battle from the page, played to its end, and back on the page by the result's retry and the back button.
  void Fight(const std::string& shot, bool borrow = false) {
    Tap("fight");
    driver->WaitUntil(
        [] { return Scenes::Find<RaidSelectCard>() && Scenes::Find<RaidSelectCard>()->IsActiveInScene(); },
        "the card selection");
    driver->Wait(0.5f);
    if (borrow) {
      Tap("friendRow");  // a friend's hero joins the deck for this battle
      driver->Wait(0.5f);
    }
    if (!shot.empty()) Shot(shot + "-select");
    Tap("start");
    if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
    // The friends may fell the boss between the page's last look and this start: the server refuses the battle, the
    // selection goes, and the box that says why stands over the raid's page.
    const std::string finished = "\"" + ClientUtil::GetLocalStr("RAID_ALREADY_FINISHED") + "\"";
    driver->WaitUntil([&] { return (Battle() && Battle()->master) || driver->IsVisible(finished); },
                      "the battle screen");
    if (!Battle()) {
      Tap("OkPopupBox/ok");
      const auto shown = [](auto screen) { return screen && screen->IsActiveInScene(); };
      driver->WaitUntil(
          [&] {
            return !shown(Scenes::Find<RaidSelectCard>()) &&
                   (shown(Scenes::Find<RaidUserList>()) || shown(Scenes::Find<EnterRaid>()));
          },
          "the raids again");
      if (!shown(Scenes::Find<RaidUserList>())) Tap("raidRow");
      WaitForPage();
      return;
    }
    WaitForTheCover();
    driver->Wait(1);
    EXPECT_TRUE(Battle()->DamageMeter->IsActiveInScene()) << "the raid's fighters beside the board";
    if (!shot.empty()) Shot(shot + "-battle");
    PlayBattle(BestCombinationBot);
    driver->WaitUntil([] { return bool(Scenes::Find<RaidResult>()); }, "the result");
    // The friends fight the boss too, between the player's calls, and may fell it while this battle is fought: its
    // result then says that the stamina is returned and offers only the map, from which the page is opened again.
    const auto felledMeanwhile = [&] { return TheRaid()->CurrentHP <= 0 && driver->IsVisible("OkPopupBox/ok"); };
    ReadOn([&] { return driver->IsVisible("btnRetry") || felledMeanwhile(); });
    if (!driver->IsVisible("btnRetry")) {
      Tap("OkPopupBox/ok");
      ReadOn([&] { return driver->IsVisible("btnMenu"); });
      Tap("btnMenu");
      driver->WaitUntil([] { return !Scenes::Find<RaidResult>() && !Battle(); }, "the map");
      driver->Wait(2);
      Tap("TokenRaid");
      driver->WaitUntil([] { return Scenes::Find<EnterRaid>() && Scenes::Find<EnterRaid>()->IsActiveInScene(); },
                        "the hub");
      driver->Wait(1);
      Tap("raidRow");
      WaitForPage();
      return;
    }
    if (!shot.empty()) Shot(shot + "-result");
    Tap("btnRetry");
    // The selection comes back to fight again, unless the fighting is over: then it leaves at once.
    const auto onPage = [] { return Scenes::Find<RaidUserList>() && Scenes::Find<RaidUserList>()->IsActiveInScene(); };
    driver->WaitUntil(
        [&] {
          return onPage() || (Scenes::Find<RaidSelectCard>() && Scenes::Find<RaidSelectCard>()->IsActiveInScene());
        },
        "the card selection again");
    driver->Wait(1);
    if (!onPage()) driver->Back();
    WaitForPage();
  }

  void StartsWithFiveSoulStones();
  void BefriendsTheServersPlayers();
  void OpensTheRaidHub();
  void SummonsABoss();
  void FightsAloneThenWithFriends();
  void ResumesABattleCutOffByARestart();
  void FellsTheBossWithTheFriends();
  void ClaimsTheRewards();
  void ReadsTheSeasonsRanking();
  void ClaimsThePassStep();
  void ReplaysABestBattle();
  void LeavesABattlePartWay();
  void ExpectTheListsBackButton(const std::string& after);

  // Whether the map's camera has come to this height, as the raid's page and its hub set it.
  static bool CameraAt(float y) { return std::abs(WorldMap::Instance->camOffset->LocalPosition().y - y) < 1; }

  float hubCamera = 0;        // the camera's height behind the raid's hub
  std::string passToastText;  // what the hub's toast says the battles added to the pass
};

void RaidRoad::StartsWithFiveSoulStones() {
  FirstStart();
  SeedPlayer([](Dict& profile) {
    profile.Set("SoulStone", 5);
    profile.Set("Stamina", 200);
  });
  Launch();
  WaitForHub();
}

// The server's own players asked to be friends at the first look at the mail.
void RaidRoad::BefriendsTheServersPlayers() {
  Tap("mail");
  Tap("requests");
  for (int request = 0; request < 2 && driver->IsVisible("request/accept"); ++request) {
    const int friends = Player()->FriendInfos.Count();
    Tap("request/accept");
    driver->WaitUntil([&] { return Player()->FriendInfos.Count() > friends; }, "a new friend");
    driver->Wait(1);
  }
  ASSERT_GE(Player()->FriendInfos.Count(), 1);
  for (int back = 0; back < 3 && !driver->IsVisible("mapBtn"); ++back) {
    driver->Back();
    driver->Wait(1);
  }
}

void RaidRoad::OpensTheRaidHub() {
  Tap("mapBtn");
  driver->Wait(2);
  Tap("TokenRaid");
  driver->WaitUntil([] { return Scenes::Find<EnterRaid>() && Scenes::Find<EnterRaid>()->IsActiveInScene(); },
                    "the hub");
  driver->Wait(1);
  Shot("raid-hub-empty");
  ExpectTheBarsPurseOver(Scenes::Find<EnterRaid>()->GetNode(),
                         {{"soulStone", Player()->SoulStone},
                          {"fireGem", Player()->FireGem},
                          {"waterGem", Player()->WaterGem},
                          {"earthGem", Player()->EarthGem},
                          {"darkPiece", Player()->DarkPiece}},
                         "the raid hub");
  EXPECT_FALSE(Scenes::Find<EnterRaid>()->refreshBtn->IsInteractable()) << "the list was just fetched: it greys";
}

// Summoning.
void RaidRoad::SummonsABoss() {
  Tap("summon");
  driver->WaitFor("SummonRaidBoss/summon");
  driver->Wait(1.5f);
  Shot("raid-summon");
  Tap("SummonRaidBoss/summon");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return bool(TheRaid()); }, "the summoned raid");
  EXPECT_EQ(Player()->SoulStone, 4);
  driver->WaitFor("raidRow");
  driver->Wait(1);
  Shot("raid-hub");
}

// Alone first, then opened to friends.
void RaidRoad::FightsAloneThenWithFriends() {
  Tap("raidRow");
  WaitForPage();
  Shot("raid-page");
  const Handle<EnterRaid> hub = Scenes::Find<EnterRaid>(Search::WithInactive);
  const float pageCamera = hub->offsetY;
  hubCamera = hub->oriOffsetY;
  driver->WaitUntil([&] { return CameraAt(pageCamera); }, "the map drawing near behind the page");
  Fight("raid-first");
  // The hub's toasts tell, after the quests' own, what the battle added to the pass.
  passToastText = FormatLocal("DESC_RAID_PASS_TOAST",
                              FindByID(MasterTable::Instance().MasterMonster, TheRaid()->MonsterID)->GetName());
  const double afterFirst = TheRaid()->CurrentHP;
  EXPECT_LT(afterFirst, TheRaid()->MaxHP);
  ASSERT_TRUE(driver->IsVisible("openToFriends"));
  Tap("openToFriends");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return TheRaid()->OpenToFriends; }, "the raid open to friends");
  driver->WaitFor("\"" + FormatLocal("TOAST_RAID_OPEN_TO_FRIEND", TheRaid()->GetLevelNameString()) + "\"");  // said
  ReopenPage();
  EXPECT_GT(Detail()->records.Count(), 1) << "the friends have fought";
  EXPECT_LE(TheRaid()->CurrentHP, afterFirst);
  Shot("raid-page-friends");

  Fight("raid-second", true);
}

// A battle cut off by a restart goes on over the raid's page, and its blows count.
void RaidRoad::ResumesABattleCutOffByARestart() {
  if (TheRaid()->CurrentHP > 0) {
    ReopenPage();
    Tap("fight");
    TapOnceStill("start", 0.5f);
    if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
    driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
    WaitForTheCover();
    PlayBattle(BestCombinationBot, 1);
    ASSERT_FALSE(Battle()->master->battleStatus->IsOver);
    const double beforeResume = TheRaid()->CurrentHP;
    RestartAndResume();
    const Handle<RaidUserList> page = Scenes::Find<RaidUserList>(Search::WithInactive);
    ASSERT_TRUE(page) << "the battle stands over the raid's page";
    EXPECT_EQ(page->detailInfo->raidInfo->objectId, TheRaid()->objectId);
    EXPECT_TRUE(Battle()->DamageMeter->IsActiveInScene());
    driver->Wait(1);
    Shot("raid-resumed");
    PlayBattle(BestCombinationBot);
    driver->WaitUntil([] { return bool(Scenes::Find<RaidResult>()); }, "the result");
    ReadOn([&] { return driver->IsVisible("btnRetry"); });
    Tap("btnRetry");
    WaitForPage();
    EXPECT_LE(TheRaid()->CurrentHP, beforeResume);
    ExpectNoNotYet("the resumed raid battle");
  }
}

void RaidRoad::FellsTheBossWithTheFriends() {
  for (int battle = 0; battle < 8 && TheRaid()->CurrentHP > 0; ++battle) {
    ReopenPage();
    if (TheRaid()->CurrentHP > 0) Fight("");
  }
  ReopenPage();
  ASSERT_LE(TheRaid()->CurrentHP, 0) << "the boss has fallen";
  double friends = 0;
  for (const auto& record : Detail()->records) {
    if (record->GameUserObjectID != Player()->objectId) friends += record->AccDamage;
  }
  EXPECT_GT(friends, 0) << "the friends' blows counted";
}

// The rewards.
void RaidRoad::ClaimsTheRewards() {
  driver->WaitFor("claim");
  Shot("raid-page-claim");
  const int gold = Player()->Gold;
  Tap("claim");
  driver->WaitUntil([] { return bool(Scenes::Find<RaidReward>()); }, "the rewards");
  driver->WaitFor("openAll");
  Shot("raid-reward");
  Tap("openAll");
  driver->WaitFor("RaidReward/close");
  driver->Wait(1);
  Shot("raid-reward-open");
  Tap("RaidReward/close");
  WaitForPage();
  EXPECT_GT(Player()->Gold, gold);
  EXPECT_TRUE(driver->IsVisible("RaidUserList/taken"));
  const int crystals = RaidTrPieceCardID(*FindByID(MasterTable::Instance().MasterMonster, TheRaid()->MonsterID));
  EXPECT_GT(Player()->GetResourceCount("TrPiece", CardInfo::CreateMockCardInfo(-1, crystals)), 0)
      << "the summoner's star crystals of the boss's hero";
}

// The season's ranking holds the player's hardest hit on the boss.
void RaidRoad::ReadsTheSeasonsRanking() {
  const auto onHub = [] { return Scenes::Find<EnterRaid>() && Scenes::Find<EnterRaid>()->IsActiveInScene(); };
  driver->Back();
  driver->WaitUntil(onHub, "the hub");
  driver->WaitUntil([&] { return CameraAt(hubCamera); }, "the map going back with the page");
  Tap("rank");
  driver->WaitUntil([] { return Scenes::Find<RaidRankPopup>() && Scenes::Find<RaidRankPopup>()->IsActiveInScene(); },
                    "the ranking");
  Tap(Format("{0}", TheRaid()->MonsterID));  // the boss's tab
  driver->WaitFor("myRankRow");
  driver->Wait(1);
  Shot("raid-rank");
  EXPECT_EQ(Scenes::Find<RaidRankPopup>()->myRankRow->data->OwnerID, Player()->objectId);
  Tap("rankRewards");
  driver->WaitUntil(
      [&] { return Scenes::Find<RankRewardListPopup>() && driver->IsVisible("RankRewardListPopup/title"); },
      "the rank rewards");
  driver->Wait(1);
  Shot("raid-rank-rewards");
  Tap("backBtn");  // the brackets have no close of their own
  driver->WaitUntil([] { return !Scenes::Find<RankRewardListPopup>(); }, "the ranking again");
  Tap("myProfile");
  driver->WaitUntil([] { return bool(Scenes::Find<UserProfilePopup>()); }, "the player's profile");
  driver->Wait(1);
  Shot("raid-rank-profile");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<UserProfilePopup>(); }, "the ranking once more");
  driver->Back();
  driver->WaitUntil(onHub, "the hub again");

  const Handle<RaidPassAddScoreToast> passToast = Scenes::Find<RaidPassAddScoreToast>(Search::WithInactive);
  ASSERT_TRUE(passToast);
  EXPECT_EQ(passToast->desc->GetText(), passToastText);
}

// The pass counted the battles: its first step is claimed, from the home's passes, and the raids are gone back to.
void RaidRoad::ClaimsThePassStep() {
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<EnterRaid>(); }, "the map");
  Tap("homeBtn");
  driver->Wait(1.5f);
  Tap("passMenuBtn");
  driver->Wait(1);
  Tap("raidPassRow");
  driver->WaitFor("passClaim");
  driver->Wait(1);
  Shot("raid-pass");
  const int history = Player()->CurRaidPassInfo->RewardedHistory.Count();
  Tap("passClaim");
  driver->WaitUntil([&] { return Player()->CurRaidPassInfo->RewardedHistory.Count() == history + 1; }, "the pass step");
  ReadOn([] { return Scenes::Find<RaidPassMenu>() && Scenes::Find<RaidPassMenu>()->GetPopups().Empty(); });
  driver->Wait(1);
  Shot("raid-pass-claimed");
  CloseByTheHubsBackButton("RaidPassPopup");
  driver->Back();  // the drawer closes by the back key
  driver->Wait(1);
  Tap("mapBtn");
  driver->Wait(2);
  Tap("TokenRaid");
  driver->WaitUntil([] { return Scenes::Find<EnterRaid>() && Scenes::Find<EnterRaid>()->IsActiveInScene(); },
                    "the hub");
  Tap("raidRow");
  WaitForPage();
}

// A fighter's best battle plays again.
void RaidRoad::ReplaysABestBattle() {
  Tap("replay");
  driver->WaitUntil([] { return Battle() && Battle()->master && Battle()->master->Replaying; }, "the replay");
  driver->Wait(3);
  Shot("raid-replay");
}

// A battle given up after a few turns: the board beside the battle, the damage that the server's replay keeps, the
// raid's page and its rule for opening to friends all read one figure, the boss's own heals taken off.
void RaidRoad::LeavesABattlePartWay() {
  Tap("raidRow");
  WaitForPage();
  Tap("fight");
  driver->WaitUntil([] { return Scenes::Find<RaidSelectCard>() && Scenes::Find<RaidSelectCard>()->IsActiveInScene(); },
                    "the card selection");
  driver->Wait(0.5f);
  Tap("start");
  if (driver->IsVisible("YesNoPopupBox/yes")) Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Battle() && Battle()->master; }, "the battle screen");
  WaitForTheCover();
  PlayBattle(BestCombinationBot, 6);
  const Handle<GameView> view = Battle();
  driver->WaitUntil([&] { return !view->waitingForProcess && view->singlePlayMsgQueue.Empty(); },
                    "the last move played out");
  driver->Wait(2);
  const Handle<RaidDamageMeter> meter = view->DamageMeter;
  ASSERT_TRUE(meter && meter->IsActiveInScene());
  const GameMaster& engine = *Battle()->master;
  const int64_t damage = engine.GetTotalDamage();
  ASSERT_GT(damage, 0);
  // What the boss lost is at most what it was dealt: a battle in which it struck drank some of that back.
  EXPECT_LE(damage, engine.battleStatus->totalMonDamageInBattle);
  const auto own = meter->info->records.Find(
      [&](const Ref<UserRaidRecord>& record) { return record->GameUserObjectID == Player()->objectId; });
  ASSERT_TRUE(own);
  EXPECT_EQ(own->AccDamage, static_cast<double>(damage)) << "the board counts what the boss lost, its heals taken off";
  Shot("raid-left-battle");

  Tap("quitBtn");
  Tap("ExitOptionPopup/quit");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil(
      [] { return !Battle() && Scenes::Find<RaidSelectCard>() && Scenes::Find<RaidSelectCard>()->IsActiveInScene(); },
      "the card selection again");
  driver->Wait(1);
  Shot("raid-select-after-leaving");
  // The raid's three screens each carry the strip of the raids' running events.
  for (const auto& [screen, strip] : {std::pair{"hub", Scenes::Find<EnterRaid>(Search::WithInactive)->eventGrid},
                                      {"page", Scenes::Find<RaidUserList>(Search::WithInactive)->eventGrid},
                                      {"selection", Scenes::Find<RaidSelectCard>()->eventGrid}}) {
    ASSERT_TRUE(strip) << screen;
    EXPECT_EQ(strip->gameMod, "Raid") << screen;
  }
  driver->Back();
  WaitForPage();
  const Ref<UserRaid> raid = TheRaid();
  EXPECT_EQ(raid->CurrentHP, raid->MaxHP - static_cast<double>(damage)) << "the server kept what the boss lost";
  const auto kept = Detail()->records.Find(
      [&](const Ref<UserRaidRecord>& record) { return record->GameUserObjectID == Player()->objectId; });
  ASSERT_TRUE(kept) << "the page has the player's battle without a refresh";
  EXPECT_EQ(kept->AccDamage, static_cast<double>(damage));
  EXPECT_EQ(kept->MaxDamage, static_cast<double>(damage));
  EXPECT_EQ(kept->PlayCount, 1);
  const Handle<RaidUserList> page = Scenes::Find<RaidUserList>();
  EXPECT_EQ(page->openToFriendsBtn->IsInteractable(),
            static_cast<double>(damage) >= raid->MaxHP * MasterTable::Const()->OpenRaidToFriendsRequireRatio)
      << "the offer to open the raid reads the same figure";
  Shot("raid-page-after-leaving");
}

// The raid list is a page under the top bar: whatever was opened over it and closed again, the hub's back button
// stands at the bar's left end and leads out of it.
void RaidRoad::ExpectTheListsBackButton(const std::string& after) {
  driver->Wait(1);
  EXPECT_TRUE(driver->IsFree("backBtn")) << "the list's back button " << after;
}

TEST_F(RaidRoad, TheRaidListKeepsItsBackButtonUnderWhatClosesOverIt) {
  StartsWithFiveSoulStones();
  OpensTheRaidHub();
  ExpectTheListsBackButton("opened from the map");
  SummonsABoss();
  ExpectTheListsBackButton("after the summon");
  Tap("raidRow");
  WaitForPage();
  // The raid's page stands under the top bar too, and the hub's back button closes it.
  EXPECT_FALSE(Scenes::Find<RaidUserList>()->GetNode()->FindDeep("pageBar")) << "a bar of its own";
  ExpectTheListsBackButton("over a raid's page");
  Tap("backBtn");
  driver->WaitUntil([] { return Scenes::Find<EnterRaid>() && Scenes::Find<EnterRaid>()->IsActiveInScene(); },
                    "the list again");
  ExpectTheListsBackButton("after a raid's page");
  Shot("raid-hub-back");
  Tap("backBtn");
  driver->WaitUntil([] { return !Scenes::Find<EnterRaid>(Search::WithInactive); }, "the list to close");
  EXPECT_TRUE(driver->IsFree("mapBtn")) << "the map again";
}

TEST_F(RaidRoad, ABattleLeftPartWayKeepsTheDamageItsBoardShowed) {
  StartsWithFiveSoulStones();
  OpensTheRaidHub();
  SummonsABoss();
  LeavesABattlePartWay();
}

TEST_F(RaidRoad, ABossIsSummonedFoughtWithFriendsFelledAndPaidAndABestBattleReplayed) {
  StartsWithFiveSoulStones();
  ASSERT_NO_FATAL_FAILURE(BefriendsTheServersPlayers());
  OpensTheRaidHub();
  SummonsABoss();
  ASSERT_NO_FATAL_FAILURE(FightsAloneThenWithFriends());
  ASSERT_NO_FATAL_FAILURE(ResumesABattleCutOffByARestart());
  ASSERT_NO_FATAL_FAILURE(FellsTheBossWithTheFriends());
  ClaimsTheRewards();
  ASSERT_NO_FATAL_FAILURE(ReadsTheSeasonsRanking());
  ClaimsThePassStep();
  ReplaysABestBattle();
}

}  // namespace
