#include <thread>

#include "app/road/mode_road.h"
#include "battle/engine/battle_bots.h"
#include "battle/view/results/reward_popup.h"
#include "battle/view/scene/game_view.h"
#include "core/backend_protocol.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_menu.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_records_popup.h"
#include "features/guild_battle/guild_battle_request_menu.h"
#include "features/guild_battle/guild_battle_result.h"
#include "features/guild_battle/guild_battle_reward_popup.h"
#include "features/guild_battle/guild_battle_tile.h"
#include "features/guild_battle/guild_battle_viewers.h"
#include "platform/scene/scene.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "server/store/database.h"

namespace {

// A guild's master picks Sunday's battle time, fights in it long enough to take a tile, and after its end reads the
// outcome on the guild battle's week: the result with the scores and the guild's finest, the score board, the record
// of the match, the reward tables, and the share of the rewards that the mail brings.
class GuildBattleOutcomeRoad : public ModeRoad {
 protected:
  GuildBattleOutcomeRoad() {
    serverClock = "2027-01-07T12:00:00Z";  // a Thursday: the week's times may still be chosen
    StartServer();
  }

  void FoundGuild(const std::string& name) {
    FirstStart();
    const Ref<ConstValue> rules = MasterTable::Const();
    SeedPlayer([&](Dict& profile) {
      profile.Set("Level", rules->CreateGuildReqLv);
      profile.Set("Gold", rules->CreateGuildGold + 100);
    });
    Launch();
    WaitForHub();
    Tap("mapBtn");
    driver->Wait(2);
    Tap("GuildMenu");
    driver->WaitUntil([] { return bool(Scenes::Find<GuildMenu>()); }, "the guild hall");
    driver->Wait(0.5f);
    Tap("create");
    driver->WaitFor("CreateGuildPopup/found");
    Tap("CreateGuildPopup/name");
    driver->Type(name);
    Tap("CreateGuildPopup/found");
    driver->WaitUntil([] { return Player() && Player()->HasGuild(); }, "the new guild");
    driver->WaitUntil([] { return !Scenes::Find<GuildMenu>(); }, "the hall to close");
  }

  void OpenBattleMenu() {
    driver->Wait(3);  // the guild's token flies in
    Tap("GuildHome");
    driver->WaitUntil([] { return bool(Scenes::Find<GuildHome>()); }, "the guild's home");
    driver->Wait(0.5f);
    Tap("guildBattle");
    driver->WaitUntil([] { return bool(Menu()); }, "the guild battle's week");
    driver->Wait(0.5f);
  }

  // Whether the server has written a winner into the stored match.
  bool StoredMatchIsDecided(const std::string& matchId) {
    Database store(serverFolder.Path() + "/vorendal.sqlite");
    const std::optional<Dict> row = store.QueryOne("SELECT record FROM guild_battle_matches WHERE id = ?", matchId);
    return row && !BackendProtocol::Read((*row)["record"].AsText()).Get("WinnerGuild").ToString().empty();
  }

  static Handle<GuildBattleRequestMenu> Menu() { return Scenes::Find<GuildBattleRequestMenu>(); }
  static Handle<GuildBattle> Screen() { return Scenes::Find<GuildBattle>(); }
  static Ref<GuildBattleState> State() { return Screen() ? Screen()->State() : New<GuildBattleState>(); }

  // A tile that may be attacked now; one that hides an artifact if there is one, whose pop-up then comes over the
  // result when the battle's end follows at once.
  static int TileInReach() {
    const Ref<GuildBattleState> battle = State();
    const auto inReach = [&](const Ref<Tile>& tile) {
      return GuildBattleRules::InReach(*battle, *tile, battle->guildId, Util::GetServerTime()) &&
             GuildBattleRules::EnterableTile(*battle, *tile);
    };
    const int hiding =
        battle->tileMap.FindIndex([&](const Ref<Tile>& tile) { return inReach(tile) && tile->ArtifactID >= 0; });
    return hiding >= 0 ? hiding : battle->tileMap.FindIndex(inReach);
  }
};

}  // namespace

TEST_F(GuildBattleOutcomeRoad, AfterTheBattleTheResultTheRecordTheRewardsAndTheMailedShareAreRead) {
  FoundGuild("The Long Lantern Company of the Hollow Reach");
  OpenBattleMenu();
  // A season's first visit greets it.
  ASSERT_TRUE(Menu()->seasonStartNoticePopup->IsActive());
  Shot("guild-battle-new-season");
  Tap("GuildBattleRequestMenu/seasonDismiss");
  EXPECT_TRUE(Menu()->seasonStartNoticePopup->IsActive()) << "a tap on its shade keeps the greeting";
  Tap("backBtn");  // the hub's back button puts the season's greeting away
  EXPECT_FALSE(Menu()->seasonStartNoticePopup->IsActive());
  Tap("GuildBattleRequestMenu/rewards");
  driver->WaitFor("GuildBattleRewardPopup/seasonTab");
  Tap("GuildBattleRewardPopup/drawTab");
  Shot("guild-battle-reward-table");
  Tap("GuildBattleRewardPopup/seasonTab");
  driver->Wait(0.3f);
  Shot("guild-battle-season-rewards");
  driver->Back();
  driver->Wait(0.5f);
  // Sunday's time.
  Tap("GuildBattleRequestMenu/request#2");
  driver->WaitUntil([] { return bool(Player()->GuildInfo->GetMatchRecord()); }, "the match");
  driver->Wait(0.5f);
  EXPECT_EQ(Player()->GuildInfo->GetMatchRecord()->StartDate, DateTime::ParseUtc("2027-01-10T14:00:00Z"));
  EXPECT_TRUE(driver->IsVisible("GuildBattleRequestMenu/matchedGuild"));

  // Sunday, ten minutes before the end.
  Quit();
  server.reset();
  serverClock = "2027-01-10T14:50:00Z";
  StartServer();
  Launch();
  WaitForHub();
  TakeTheDaysGift();
  Tap("mapBtn");
  driver->Wait(2);
  OpenBattleMenu();
  Tap("GuildBattleRequestMenu/enter");
  driver->WaitUntil([] { return !State()->tileMap.Empty(); }, "the battle's map");
  driver->Wait(1);
  Tap("GuildBattle/chooseDeck");
  driver->WaitFor("GuildBattle/select");
  Tap("GuildBattle/select");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return Screen()->IsBattleSettingSelected(); }, "the deck registered");
  const int target = TileInReach();
  ASSERT_GE(target, 0);
  const bool hidesArtifact = State()->tileMap[target]->ArtifactID >= 0;
  TapNode(Screen()->TileViews()[target]->contentBtn->GetNode());
  driver->WaitFor("GuildBattle/attack");
  Tap("GuildBattle/attack");
  driver->WaitUntil([] { return bool(ModeRoad::Battle()); }, "the tile's battle");
  PlayBattle(BestCombinationBot);
  driver->WaitUntil([&] { return State()->tileMap[target]->owner == State()->guildId; }, "the tile taken");
  const int contribution = Screen()->Me()->ContributionPoint;
  ASSERT_GT(contribution, 0);

  server->SetClock("2027-01-10T14:59:58Z");
  ASSERT_TRUE(WaitInRealTime([] { return !State()->WinnerGuild.empty(); }, 60)) << "the battle's end";
  if (hidesArtifact) {
    // The artifact that the tile hid is shown to its taker once the tile's battle has gone, over the result when the
    // end came first; it is read and closed as any reward is.
    driver->WaitUntil([] { return bool(Scenes::Find<RewardPopUp>()); }, "the artifact taken");
    ReadOn([] { return !Scenes::Find<RewardPopUp>(); });
  }
  driver->WaitFor("GuildBattle/scores");
  // The result's own button to the reward tables, found by its text: the reward icons of the result go by its name.
  Tap("\"" + ClientUtil::GetLocalStr("GB_REWARDS") + "\"");
  driver->WaitFor("GuildBattleRewardPopup/seasonTab");
  Shot("guild-battle-end-rewards");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<GuildBattleRewardPopup>(); }, "the tables closed");
  Tap("GuildBattle/exit");
  driver->WaitUntil([] { return !Screen() && Menu() && Menu()->resultRoot->IsActiveInScene(); }, "the week's result");
  driver->WaitUntil([] { return !Player()->GuildInfo->GetMatchRecord()->WinnerGuild.empty(); }, "the decided match");
  driver->Wait(1);
  Shot("guild-battle-week-result");
  const Ref<GuildBattleMatchRecord> match = Player()->GuildInfo->GetMatchRecord();
  const Ref<GuildBattleResult> shown = Menu()->result.Lock();
  EXPECT_EQ(shown->myGuildViewer->guildID, Player()->GuildInfo->objectId);
  const Ref<GuildBattleGuildInfo> mine = match->GuildInfos.Find(
      [](const Ref<GuildBattleGuildInfo>& entry) { return entry->objectId == Player()->GuildInfo->objectId; });
  EXPECT_EQ(Menu()->score->GetText(), ToText(mine->BattleScore)) << "the guild's score after the battle";

  // The score boards' buttons stand under the result: the week is scrolled up to them.
  driver->Drag("GuildBattleRequestMenu/resultPart", "GuildBattleRequestMenu/standing");
  driver->Wait(0.5f);
  ExpectTheHubsBackButtonAlone(Menu()->GetNode(), "the week's result");
  Shot("guild-battle-week-scrolled");
  Tap("GuildBattleRequestMenu/scoreBoard");
  driver->WaitFor("GuildBattleScoreBoard/player");
  EXPECT_TRUE(driver->IsVisible("\"" + ToText(contribution) + "\""));
  Shot("guild-battle-week-scores");
  driver->Back();
  driver->Wait(0.5f);

  Tap("GuildBattleRequestMenu/records");
  driver->WaitFor("GuildBattleRecordsPopup/record");
  Shot("guild-battle-week-records");
  Tap("GuildBattleRecordsPopup/detail");
  driver->WaitUntil([] { return Scenes::Find<GuildBattleRecordsPopup>()->detailPage->IsActiveInScene(); },
                    "the match's result");
  EXPECT_EQ(Scenes::Find<GuildBattleRecordsPopup>()->selectedMatchRecord->objectId, match->objectId);
  // The records and the week have no bar of their own: the hub's back button leaves the result for the list, then
  // closes the records and the week.
  ExpectTheHubsBackButtonAlone(Scenes::Find<GuildBattleRecordsPopup>()->GetNode(), "the match's result");
  Shot("guild-battle-week-record-detail");
  Tap("backBtn");
  driver->WaitUntil([] { return Scenes::Find<GuildBattleRecordsPopup>()->recordListPage->IsActiveInScene(); },
                    "the records' list again");
  CloseByTheHubsBackButton("GuildBattleRecordsPopup");
  driver->Wait(0.3f);
  CloseByTheHubsBackButton("GuildBattleRequestMenu");
  driver->Wait(0.5f);
  driver->Back();  // the guild's home
  driver->Wait(1);

  // The share by contribution waits in the mail, beside the newcomer's welcome.
  Tap("mail");
  driver->WaitFor("mailRow/claim");
  Shot("guild-battle-mailed-share");
  const auto share = [] {
    return Player()->mails.Find([](const Ref<UserMail>& mail) { return mail->Type == "GuildBattleReward"; });
  };
  ASSERT_TRUE(share()) << "the contribution earned a step";
  for (int mail = 0; mail < 4 && driver->IsVisible("mailRow/claim"); ++mail) {
    Tap("mailRow/claim");
    driver->Wait(2);
    driver->Back();
    driver->Wait(1);
  }
  driver->WaitUntil([&] { return share() && share()->Claimed; }, "the share claimed");
  ExpectNoNotYet("the guild battle's outcome");
}

// A guild that never comes to its battle finds it decided all the same: the server opens the match when it is up
// again, its rooms end it by its scores, nothing taken on either side, and the week and the records show the draw.
TEST_F(GuildBattleOutcomeRoad, AMatchThatNobodyEnteredIsDecidedAndReadAfterItsEnd) {
  FoundGuild("Absent Friends");
  OpenBattleMenu();
  Tap("backBtn");  // the hub's back button puts the season's greeting away
  Tap("GuildBattleRequestMenu/request#2");
  driver->WaitUntil([] { return bool(Player()->GuildInfo->GetMatchRecord()); }, "the match");
  const std::string matchId = Player()->GuildInfo->GetMatchRecord()->objectId;

  // Sunday evening: the battle ended hours ago, while the server was down.
  Quit();
  server.reset();
  serverClock = "2027-01-10T18:00:00Z";
  StartServer();
  // The server opens the match as it comes up, and its rooms decide it on their first tick, before the game asks.
  for (int wait = 0; wait < 600 && !StoredMatchIsDecided(matchId); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(StoredMatchIsDecided(matchId)) << "the rooms never decided the match";
  Launch();
  WaitForHub();
  TakeTheDaysGift();
  Tap("mapBtn");
  driver->Wait(2);
  OpenBattleMenu();
  driver->WaitUntil(
      [] {
        const Ref<GuildBattleMatchRecord> match = Player()->GuildInfo->GetMatchRecord();
        return match && !match->WinnerGuild.empty();
      },
      "the decided match");
  driver->Wait(1);
  const Ref<GuildBattleMatchRecord> match = Player()->GuildInfo->GetMatchRecord();
  EXPECT_EQ(match->objectId, matchId);
  EXPECT_TRUE(Text::Contains(match->WinnerGuild, ",")) << "nothing was taken: " << match->WinnerGuild;
  EXPECT_TRUE(Menu()->resultRoot->IsActiveInScene());
  Shot("guild-battle-week-unentered");

  Tap("GuildBattleRequestMenu/records");
  driver->WaitFor("GuildBattleRecordsPopup/record");
  const auto rows =
      Scenes::Find<GuildBattleRecordsPopup>()->GetNode()->GetAllInChildren<UIListItem_GuildBattleRecord>();
  ASSERT_FALSE(rows.Empty());
  EXPECT_EQ(rows[0]->resultLabel->GetText(), ClientUtil::GetLocalStr("DRAW"));
  Shot("guild-battle-week-unentered-records");
  Tap("GuildBattleRecordsPopup/detail");
  driver->WaitUntil([] { return Scenes::Find<GuildBattleRecordsPopup>()->detailPage->IsActiveInScene(); },
                    "the match's result");
  Shot("guild-battle-week-unentered-detail");
  ExpectNoNotYet("a match that nobody entered");
}
