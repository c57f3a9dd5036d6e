/*
 * Plays a season of the mode through server calls: starting floors, fighting them, claiming
 * rewards, buying in the shop and being ranked. Start asks for a battle and rebuilds it from the
 * returned seed in game; Fight plays it, and End sends its outcome, which the server checks
 * against a replay. Tests move now to pass the season's dates and read results back from a booted
 * user, since that shows what was kept. A call sent twice under one press id must be answered
 * alike and take effect once.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_seed.h"
#include "battle/model/user_action.h"
#include "core/record_copy.h"
#include "data/player/mode_records.h"
#include "data/player/quest_records.h"
#include "data/player/rank_records.h"
#include "data/player/user_title.h"
#include "server/calls/abyss_crack_season.h"
#include "server/calls/cloud_call.h"
#include "server/calls/mail_box.h"
#include "server/service_fixture.h"

namespace {

// Season 0 is over; season 1 runs from 1 May, its floors until the 10th and its shop until the 14th, and its ranks are
// counted for a day. It starts every player with two entries and earns one for every 5 stamina. Floors 0 and 1 are one
// monster that dies of one hit; floor 0 pays 10 tokens a win and 5 cash the first time. Floor 2 is the boss's: at level
// 1 it has 20000 health and hits softly; bringing it down pays 30 tokens, and 100 gold the first time. The shop sells
// 100 gold for 5 tokens twice on its first page, and 7 cash for 5 tokens on the second. A quest pays 50 gold for a
// floor won, and everyone ranked is paid 40 gold and title 7, which lasts two weeks.
class AbyssCrackTest : public ServiceTest {
 protected:
  // The tables are written before Restart so that the server comes up with them. Monster 1's 1000
  // health times the boss level's HealthDelta of 20 makes the boss's 20000. Defaults holds what
  // both seasons share, while the rows give their dates.
  AbyssCrackTest() {
    content.Write("master/MasterMonster.json",
                  R"([{'ID': 0, 'Element': 'Fire', 'HPPerLevel': 1, 'APPerLevel': 1, 'Turn': 3},
        {'ID': 1, 'Element': 'Fire', 'HPPerLevel': 1000, 'APPerLevel': 1, 'Turn': 9}])");
    content.Write("master/MasterAbyssCrack.json", R"({'Defaults': {'BossID': 1, 'EnterPerStamina': 5,
        'CalcRankDuration': 24, 'DungeonIDs': [0, 1, 2], 'QuestIDs': [0], 'BuffByEvolveRatio': [0.1],
        'MaxBuffRatio': 0.5, 'SettingParams': {'StartEnterTicket': 2}, 'Shop': [
          {'ProductType': 'Gold', 'ProductValue': 100, 'CurrencyType': 'AbyssToken', 'CurrencyAmount': 5,
           'SellCount': 2, 'ShopPage': 0},
          {'ProductType': 'Cash', 'ProductValue': 7, 'CurrencyType': 'AbyssToken', 'CurrencyAmount': 5,
           'SellCount': 1, 'ShopPage': 1}]}, 'Rows': [
        {'BeginDate': '2030-04-01T00:00:00Z', 'DungeonEndDate': '2030-04-10T00:00:00Z',
         'EndDate': '2030-04-14T00:00:00Z'},
        {'BeginDate': '2030-05-01T00:00:00Z', 'DungeonEndDate': '2030-05-10T00:00:00Z',
         'EndDate': '2030-05-14T00:00:00Z'}]})");
    content.Write("master/MasterAbyssCrackDungeon.json", R"([
        {'Stage': [[0]], 'HthDelta': 1, 'AtkDelta': 1, 'Element': 'Original',
         'ClearRewards': [{'RewardType': 'AbyssToken', 'RewardValue': 10}],
         'FirstClearRewards': [{'RewardType': 'Cash', 'RewardValue': 5}]},
        {'Stage': [[0]], 'HthDelta': 1, 'AtkDelta': 1, 'Element': 'Original'},
        {'IsBoss': true}])");
    content.Write("master/MasterAbyssCrackBossLevel.json", R"([
        {'Level': 1, 'HealthDelta': 20, 'AttackDelta': 1,
         'ClearReward': {'RewardType': 'AbyssToken', 'RewardValue': 30},
         'FirstClearReward': {'RewardType': 'Gold', 'RewardValue': 100}},
        {'Level': 2, 'HealthDelta': 4, 'AttackDelta': 1}])");
    content.Write("master/MasterAbyssCrackQuest.json", R"([{'CheckType': 'AbyssCrackClear', 'Repeat': 1,
        'Rewards': [{'RewardType': 'Gold', 'RewardValue': 50}]}])");
    content.Write("master/MasterAbyssCrackRankReward.json", R"([{'MinRank': -1, 'MaxRank': -1, 'MinRankRatio': 0,
        'MaxRankRatio': 1, 'Title': 7, 'Rewards': [{'RewardType': 'Gold', 'RewardValue': 40}]}])");
    content.Write("master/MasterUserTitle.json", "[{'ID': 7, 'Name': 'TITLE_DEEP', 'Enabled': true, 'Duration': 14}]");
    Restart();
  }

  // A boss level above 0 picks the boss's call. The member game is replaced just when the answer
  // brings a seed, so after a refusal it still holds the battle before, and End would send that
  // one.
  Answer Start(int floor, int bossLevel = 0) {
    Dict params{
        {"DungeonID", floor}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}, {"BattleSettingIndex", 0}};
    if (bossLevel > 0) params.Set("BossLevel", bossLevel);
    const Answer answer = Call(bossLevel > 0 ? "AbyssCrackBossDungeonStart" : "AbyssCrackDungeonStart", params);
    if (answer.status == 200 && answer.result.Get("BattleSeed").IsMap()) {
      game = New<GameMaster>(
          GameMaster::GenerateBattleStatus(Util::RecordFrom<BattleSeed>(answer.result["BattleSeed"].AsMap())));
      game->Action(New<UserAction>("GameStart"));
    }
    return answer;
  }

  // Strikes `blows` times, then gives up unless the battle is over.
  void Fight(int blows) {
    // A battle that ends by a blow stops the loop, so asking for more blows than needed does no
    // harm, and ActBattleEnd is sent just for one still running.
    for (int blow = 0; blow < blows && !game->battleStatus->IsOver; ++blow) game->Action(New<UserAction>("Attack"));
    if (!game->battleStatus->IsOver) game->Action(New<UserAction>("ActBattleEnd"));
  }

  Dict EndParams() const {
    const Ref<BattleSnapShot> end = game->battleStatus;
    const auto& dungeon = *end->DungeonInfo;
    // A win counts its whole number of stages; otherwise the stage the battle stands at is sent,
    // and -1 there is reported as Quit.
    const int cleared = end->Clear ? dungeon.Stages.Count() : dungeon.currentStage;
    Dict params = BattleEndParams(*end, end->Clear, cleared);
    params.Set("Quit", cleared == -1);
    params.Set("FreeMulligan", false);
    params.Set("ByAd", false);
    return params;
  }

  Answer End(bool boss = false) {
    return SendEnd(boss ? "AbyssCrackBossDungeonEnd" : "AbyssCrackDungeonEnd", EndParams());
  }

  // Goes through a booted user, so it shows what the server kept, and the first boot also joins
  // the running season. Ask again after a call instead of reading an older record.
  Ref<AbyssCrackInfo> Record() { return BootedUser()->CurAbyssCrack; }

  Ref<GameMaster> game;
};

TEST_F(AbyssCrackTest, FloorsOpenInOrderAndAWinScoresPaysAndRanksOnce) {
  const Ref<AbyssCrackInfo> joined = Record();
  EXPECT_EQ(joined->MasterID, 1) << "the boot joins the running season";
  EXPECT_EQ(joined->GetRemainAbyssEnterCnt(), 2);
  EXPECT_EQ(Start(1).error, "DUNGEON_LOCKED") << "the second floor opens with the first";
  EXPECT_EQ(Start(2, 1).error, "DUNGEON_LOCKED");

  // Both starts carry the same press id, so the second is taken for a repeat: of two entries one
  // is left, not none.
  NextCallIsPress("start");
  ASSERT_EQ(Start(0).status, 200);
  NextCallIsPress("start");
  ASSERT_EQ(Start(0).status, 200);
  EXPECT_EQ(Record()->GetRemainAbyssEnterCnt(), 1) << "a lost answer gets the same battle for one entry";
  Fight(1);
  ASSERT_TRUE(game->battleStatus->Clear);
  // Kept before End so that the very same claim can be sent a second time below.
  const Dict claim = EndParams();
  const Answer won = End();
  ASSERT_EQ(won.status, 200) << won.error;
  // A win starts at 1000 and loses 20 a turn: one turn would score 980, three 940.
  const int score = 1000 - 20 * game->battleStatus->turn;
  EXPECT_TRUE(won.result["Win"].To<bool>());
  EXPECT_EQ(won.result["Score"].ToString(), ToText(score));
  EXPECT_EQ(won.result["OldScore"].ToString(), "0");
  EXPECT_EQ(won.result["NewRank"].To<int>(), 1);
  EXPECT_EQ(won.result["NewRecord"]["HighestScore"].To<int>(), score);
  EXPECT_EQ(won.result["FirstClearRewards"].AsList().Count(), 1);
  EXPECT_EQ(ToJson(SendEnd("AbyssCrackDungeonEnd", claim).result["Score"]), ToJson(won.result["Score"]))
      << "a lost answer, asked again";

  const Ref<UserInfo> user = BootedUser();
  EXPECT_EQ(user->CurAbyssCrack->ClearHistory, List<int>{game->battleStatus->turn}) << "the floor's fewest turns";
  EXPECT_EQ(user->CurAbyssCrack->Token, 10) << "paid once";
  // The user starts with 3 cash, and floor 0 adds 5 the first time; the repeated claim adds
  // nothing.
  EXPECT_EQ(user->Cash, 3 + 5);
  EXPECT_EQ(user->LastAbyssCrackRecord->HighestScore, score);
  EXPECT_TRUE(user->CurAbyssCrackQuests.First()->IsFinished());

  const Answer ranks = Call("GetAbyssCrackRankInfo");
  EXPECT_EQ(ranks.result["MyRank"].ToString(), "1");
  EXPECT_EQ(ranks.result["TopRankUserInfos"].AsList().Count(), 1);
  EXPECT_FALSE(ranks.result["TopRankUserInfos"][0].Contains("BattleSeed")) << "the battle only with the detail";
  const Answer detail =
      Call("GetAbyssCrackDetailRecord", {{"RecordID", ranks.result["TopRankUserInfos"][0]["objectId"]}});
  EXPECT_TRUE(detail.result["DetailRecord"]["BattleSeed"].IsMap()) << detail.error;

  const Dict press{{"QuestID", 0}};
  // The reward is asked for in several ways: the same press id gets the first answer again, while
  // a new id and a call without one are refused, so the gold rises by 50 a single time.
  const Answer claimed = Press("quest-press", "ReqAbyssCrackQuestReward", press);
  ASSERT_EQ(claimed.status, 200) << claimed.error;
  EXPECT_EQ(ToJson(Press("quest-press", "ReqAbyssCrackQuestReward", press).result["Rewards"]),
            ToJson(claimed.result["Rewards"]))
      << "a lost answer, asked again, is answered as the first was";
  EXPECT_EQ(Press("another-press", "ReqAbyssCrackQuestReward", {{"QuestID", 0}}).error, "ALREADY_TAKEN");
  EXPECT_EQ(Call("ReqAbyssCrackQuestReward", {{"QuestID", 0}}).error, "ALREADY_TAKEN");
  EXPECT_EQ(BootedUser()->Gold, 1000 + 50);
}

TEST_F(AbyssCrackTest, EntriesAreTicketsOrEarnedByStaminaAndALossPaysNothing) {
  ASSERT_EQ(Start(0).status, 200);
  game->Action(New<UserAction>("ActBattleEnd"));
  // The battle was given up, so a changed Win contradicts its replay. The refusal does not use up
  // the battle: the honest End after it is accepted.
  Dict forged = EndParams();
  forged.Set("Win", true);
  EXPECT_EQ(SendEnd("AbyssCrackDungeonEnd", forged).error, "INVALID_BATTLE_INFO") << "a win that the replay lacks";
  const Answer lost = End();
  ASSERT_EQ(lost.status, 200) << lost.error;
  EXPECT_FALSE(lost.result["Win"].To<bool>());
  EXPECT_TRUE(Record()->ClearHistory.Empty());
  EXPECT_EQ(Record()->Token, 0);

  ASSERT_EQ(Start(0).status, 200);
  game->Action(New<UserAction>("ActBattleEnd"));
  ASSERT_EQ(End().status, 200);
  EXPECT_EQ(Start(0).error, "SHORTAGE_ABYSSENTERTICKET");
  // An outpost battle's 5 stamina earns the next entry.
  ASSERT_EQ(Call("OutpostStart", {{"DungeonID", 0},
                                  {"HardLevel", 0},
                                  {"StaminaBooster", false},
                                  {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                                  {"BattleSettingIndex", 0}})
                .error,
            "");
  // Five stamina at EnterPerStamina 5 makes 5 / 5 = 1 entry, which the next start spends.
  EXPECT_EQ(Record()->SpentStamina, 5);
  EXPECT_EQ(Record()->GetRemainAbyssEnterCnt(), 1);
  ASSERT_EQ(Start(0).status, 200);
  game->Action(New<UserAction>("ActBattleEnd"));
  ASSERT_EQ(End().status, 200);

  now = DateTime(2030, 5, 10, 1);
  EXPECT_EQ(Start(0).error, "Toast_DungeonClosed") << "the floors close before the shop";
}

TEST_F(AbyssCrackTest, TheBossKeepsItsWoundsAndItsBestBlowIsTheReplaysNotTheCallers) {
  // Floors 0 and 1 open the boss.
  for (const int floor : {0, 1}) {
    ASSERT_EQ(Start(floor).status, 200);
    Fight(1);
    ASSERT_EQ(End().status, 200);
  }
  EXPECT_EQ(Call("DamageAbyssCrackBoss", {{"BossLevel", 1}, {"BattleSettingIndex", 0}, {"DamageCnt", 1}}).error,
            "TOAST_DAMAGE_ABYSSBOSS")
      << "a blow without a battle needs a battle's best first";
  // The two floors took both starting entries, so the boss battle and the blows below draw on
  // these 30.
  RunAsFunction([](CloudCall& call) { call.user()->CurAbyssCrack->EnterTicket = 30; });
  EXPECT_EQ(Start(2, 2).error, "BOSS_LEVEL_LOCKED");

  ASSERT_EQ(Start(2, 1).status, 200);
  // Twelve blows are too few to bring the boss down, so Fight ends by giving up, and the damage
  // still counts.
  Fight(12);
  const Answer fought = End(/*boss=*/true);
  ASSERT_EQ(fought.status, 200) << fought.error;
  // The damage is worked out here from the battle's origin and its final state instead of being
  // read from the answer, so the checks on the answer have something to be held against.
  GameMaster replay(game->battleOrigin);
  replay.battleStatus = game->battleStatus;
  const int64_t damage = replay.GetTotalDamage();
  // The sums below need a damage strictly between the two: 0 would divide by zero, and 20000 or
  // more would already have felled the boss.
  ASSERT_GT(damage, 0);
  ASSERT_LT(damage, 20000);
  EXPECT_EQ(fought.result["BossScore"].ToString(), ToText(damage));
  EXPECT_EQ(fought.result["Score"].ToString(), ToText(damage));
  Ref<AbyssCrackInfo> record = Record();
  EXPECT_EQ(record->RemainBossLV, 1);
  EXPECT_EQ(record->RemainBossHP, 20000 - damage);
  const Ref<AbyssCrackRankRecord> ranked = BootedUser()->LastAbyssCrackRecord;
  EXPECT_TRUE(ranked->IsBossRecord) << "the boss's damage outscores the floors";
  ASSERT_EQ(ranked->MaxDamages.Count(), 1);
  EXPECT_EQ(ranked->MaxDamages.First()->MaxDamage, damage);

  // The blows deal the recorded damage, whatever the call adds: one is not enough, then enough to bring it down and
  // wound the next.
  const int kill = static_cast<int>((20000 - damage + damage - 1) / damage);
  // The count in kill is a division rounded up. With 3000 damage, 17000 is left, and (17000 +
  // 2999) / 3000 gives 6 blows, whose 18000 is enough where 5 would leave 2000.
  const Answer blows =
      Call("DamageAbyssCrackBoss",
           {{"BossLevel", 1}, {"BattleSettingIndex", 0}, {"DamageCnt", kill + 1}, {"Damage", 1000000}});
  ASSERT_EQ(blows.status, 200) << blows.error;
  EXPECT_EQ(blows.result["MaxBossHP"].To<int64_t>(), 20000);
  EXPECT_EQ(blows.result["OldBossHP"].To<int64_t>(), 20000 - damage);
  EXPECT_EQ(blows.result["ClearCount"].To<int>(), 1);
  // What the felling blow deals beyond the boss's health is lost, and a fresh boss of the same
  // 20000 takes the one blow left over: with 3000 damage it ends at 17000.
  EXPECT_EQ(blows.result["NewBossHP"].To<int64_t>(), 20000 - damage);
  EXPECT_EQ(blows.result["FirstClearRewards"].AsList().Count(), 1);
  record = Record();
  EXPECT_EQ(record->MaxClearBossLV, 1);
  // Floor 0 paid 10 and floor 1 nothing; the boss's fall adds 30.
  EXPECT_EQ(record->Token, 10 + 30);
  // One entry went on the battle, and one on each blow, counting the one that wounds the fresh
  // boss.
  EXPECT_EQ(record->EnterTicket, 30 - 1 - (kill + 1));
  EXPECT_EQ(BootedUser()->Gold, 1000 + 100) << "the first fall of a level pays once";
  // More blows than entries are refused as a whole; the entries checked further down show that
  // none was spent.
  EXPECT_EQ(Call("DamageAbyssCrackBoss", {{"BossLevel", 1}, {"BattleSettingIndex", 0}, {"DamageCnt", 99}}).error,
            "SHORTAGE_ABYSSENTERTICKET");

  // A blow sent again after its answer was lost is answered as the first was, and strikes once.
  const Dict blow{{"BossLevel", 1}, {"BattleSettingIndex", 0}, {"DamageCnt", 1}};
  const Answer first = Press("blow-1", "DamageAbyssCrackBoss", blow);
  ASSERT_EQ(first.status, 200) << first.error;
  const Answer again = Press("blow-1", "DamageAbyssCrackBoss", blow);
  EXPECT_EQ(again.result["NewBossHP"], first.result["NewBossHP"]);
  EXPECT_EQ(Record()->RemainBossHP, first.result["NewBossHP"].To<int64_t>());
  EXPECT_EQ(Record()->EnterTicket, 30 - 1 - (kill + 1) - 1) << "one entry for the one blow";

  // The panel's Max spends every entry left, however many that is.
  RunAsFunction([](CloudCall& call) { call.user()->CurAbyssCrack->EnterTicket = 150; });
  const Answer many = Call("DamageAbyssCrackBoss", {{"BossLevel", 1}, {"BattleSettingIndex", 0}, {"DamageCnt", 150}});
  ASSERT_EQ(many.status, 200) << many.error;
  EXPECT_EQ(Record()->EnterTicket, 0);
  EXPECT_EQ(Record()->RemainBossHP, many.result["NewBossHP"].To<int64_t>());
}

TEST_F(AbyssCrackTest, TheShopOpensItsPagesInOrderAndSellsWithinItsLimits) {
  // Asking for the record joins the season, which has to happen before the next line can set
  // tokens on it.
  ASSERT_EQ(Record()->MasterID, 1);
  RunAsFunction([](CloudCall& call) { call.user()->CurAbyssCrack->Token = 12; });
  EXPECT_EQ(Call("BuyAbyssCrackShopItem", {{"ItemIdx", 1}, {"BuyCount", 1}}).error, "SHOP_ITEM_LOCKED");
  // Three would break the limit of 2 and also cost 15 of 12 tokens; the limit is what is answered,
  // and in Result instead of as an error.
  EXPECT_EQ(Call("BuyAbyssCrackShopItem", {{"ItemIdx", 0}, {"BuyCount", 3}}).result["Result"], "KINGDOM_SHOP_SOLDOUT");
  EXPECT_EQ(Record()->Token, 12) << "nothing sold, nothing charged";
  const Dict press{{"ItemIdx", 0}, {"BuyCount", 2}};
  const int tokens = Record()->Token;
  const Answer two = Press("quest-press", "BuyAbyssCrackShopItem", press);
  ASSERT_EQ(two.status, 200) << two.error;
  // Sent again after its answer was lost, it is answered from the first and neither charged nor paid again.
  const Answer repeat = Press("quest-press", "BuyAbyssCrackShopItem", press);
  EXPECT_EQ(repeat.result["Result"], "OK");
  EXPECT_EQ(Record()->Token, tokens - 2 * 5) << "two at five tokens, charged once";
  EXPECT_EQ(two.result["Rewards"].AsList().Count(), 2);
  EXPECT_EQ(BootedUser()->Gold, 1000 + 200);
  EXPECT_EQ(Record()->ShopHistory, List<int>{2});
  // Buying both of the first page's item opens the second page, so the refusal is now about the
  // price: 2 tokens are left of the 5 it needs.
  EXPECT_EQ(Call("BuyAbyssCrackShopItem", {{"ItemIdx", 1}, {"BuyCount", 1}}).error, "SHORTAGE_ABYSSTOKEN");
  RunAsFunction([](CloudCall& call) { call.user()->CurAbyssCrack->Token = 5; });
  now = DateTime(2030, 5, 12);
  EXPECT_EQ(Call("BuyAbyssCrackShopItem", {{"ItemIdx", 1}, {"BuyCount", 1}}).status, 200)
      << "the shop outlasts the floors";
  EXPECT_EQ(BootedUser()->Cash, 3 + 7);
  // EndDate itself is already outside the season. Item 0 is sold out as well, but the end of the
  // season is what is answered.
  now = DateTime(2030, 5, 14);
  EXPECT_EQ(Call("BuyAbyssCrackShopItem", {{"ItemIdx", 0}, {"BuyCount", 1}}).error, "Already_End_Event");
}

TEST_F(AbyssCrackTest, TheRankPaysOnceAfterTheCountAndLeftTokensAreMailedIntoTheNextSeason) {
  ASSERT_EQ(Start(0).status, 200);
  Fight(1);
  ASSERT_EQ(End().status, 200);
  // The count runs from DungeonEndDate for CalcRankDuration's 24 hours, to midnight on the 11th:
  // noon on the 10th is too early, one o'clock on the 11th is late enough.
  now = DateTime(2030, 5, 10, 12);
  EXPECT_EQ(Call("ReqAbyssCrackRankReward").error, "ABYSSCRACK_RANK_CALCULATING");
  now = DateTime(2030, 5, 11, 1);
  const Dict press;
  const Answer claimed = Press("quest-press", "ReqAbyssCrackRankReward", press);
  ASSERT_EQ(claimed.status, 200) << claimed.error;
  EXPECT_EQ(ToJson(claimed.result["Rewards"]), R"([{"Gold":40},{"UserTitle":7}])")
      << "the band's title after its rewards";
  EXPECT_EQ(ToJson(Press("quest-press", "ReqAbyssCrackRankReward", press).result["Rewards"]),
            ToJson(claimed.result["Rewards"]))
      << "a lost answer, asked again, is answered as the first was";
  EXPECT_EQ(Press("another-press", "ReqAbyssCrackRankReward", {}).error, "ALREADY_TAKEN");
  EXPECT_EQ(Call("ReqAbyssCrackRankReward").error, "ALREADY_TAKEN");
  const Ref<UserInfo> paid = BootedUser();
  EXPECT_EQ(paid->Gold, 1000 + 40);
  EXPECT_TRUE(paid->LastAbyssCrackRecord->RewardTaken);
  EXPECT_TRUE(paid->CheckUserTitleHistory(7));
  // One repeat and two refused claims came after the first, and none of them may add a title.
  ASSERT_EQ(paid->TemporaryTitleList.Count(), 1) << "paid once";
  EXPECT_EQ(paid->TemporaryTitleList[0]->EndDate.ToServerTime(), now.AddDays(14)) << "the title's days from the claim";

  // The next season: its record replaces the old one, and the claim mails the 10 tokens left.
  content.Write("master/MasterAbyssCrack.json", R"({'Defaults': {'BossID': 1, 'EnterPerStamina': 5,
      'DungeonIDs': [0, 1, 2]}, 'Rows': [
      {'BeginDate': '2030-04-01T00:00:00Z', 'DungeonEndDate': '2030-04-10T00:00:00Z', 'EndDate': '2030-04-14T00:00:00Z'},
      {'BeginDate': '2030-05-01T00:00:00Z', 'DungeonEndDate': '2030-05-10T00:00:00Z', 'EndDate': '2030-05-14T00:00:00Z'},
      {'BeginDate': '2030-05-14T00:00:00Z', 'DungeonEndDate': '2030-05-24T00:00:00Z', 'EndDate': '2030-05-28T00:00:00Z'}]})");
  // The third season begins at the moment the second ends. A season's number is its place among
  // the rows, so the two old rows have to stay in front for the new one to be 2.
  Restart();
  now = DateTime(2030, 5, 15);
  // The boot on the 15th joins season 2: the 10 unspent tokens move from Token to SavedToken,
  // where they wait for the claim.
  const Ref<AbyssCrackInfo> next = Record();
  EXPECT_EQ(next->MasterID, 2);
  EXPECT_EQ(next->SavedToken, 10);
  EXPECT_EQ(next->Token, 0);
  ASSERT_EQ(Call("ClaimAbyssCrackSavedToken").status, 200);
  EXPECT_EQ(Record()->SavedToken, 0);
  EXPECT_TRUE(Record()->IsOpen);
  // With nothing saved the claim still answers 200, and the mailbox below shows that it sends no
  // second mail.
  ASSERT_EQ(Call("ClaimAbyssCrackSavedToken").status, 200);
  RunAsFunction([](CloudCall& call) {
    const List<Dict> mails = MailBox(call.service, call.user()->objectId).FromGame();
    ASSERT_EQ(mails.Count(), 1) << "claimed once";
    EXPECT_NE(ToJson(mails.First()).find("AbyssToken"), std::string::npos);
  });
}

}  // namespace

// The season's board keeps a record with the battle that set it: a record written again without a battle, as blows
// without a battle write it, keeps the battle it had. The lists leave the battle out, and a record is found by the id
// of its season and owner, never by one that only reads like it.
TEST_F(AbyssCrackTest, TheBoardKeepsARecordsBattleUntilAnotherBattleSetsIt) {
  RunAsFunction([](CloudCall& call) {
    const Ref<UserInfo> user = call.user();
    AbyssCrackBoard board(call, 1);
    const Ref<AbyssCrackRankRecord> record = board.RecordOf(*user);
    const Dict battle{{"Battle", "first"}};
    record->HighestScore = 50;
    // The first Keep brings a battle with 50 points; the second raises the score to 70 without
    // one, so the kept entry must show the new score beside the old battle.
    board.Keep(*user, record, battle);
    record->HighestScore = 70;
    board.Keep(*user, record, std::nullopt);
    EXPECT_EQ(record->Rank, 1);

    const std::optional<RankEntry> kept = AbyssCrackBoard::FindRecord(call, record->objectId);
    ASSERT_TRUE(kept) << record->objectId;
    EXPECT_EQ(ToJson(kept->record.GetOr("BattleSeed")), ToJson(Value(battle)));
    EXPECT_EQ(kept->keys.keys[0], 70);
    // Shown gives the form for lists, without the battle and with the rank.
    EXPECT_FALSE(AbyssCrackBoard::Shown(*kept).Contains("BattleSeed"));
    EXPECT_EQ(AbyssCrackBoard::Shown(*kept).GetOr("Rank"), Value(1));
    // The id is the season's number, a colon and the owner's id, and it has to match as written:
    // 0000001 would read as 1 and 1x begins like it, yet neither finds the record.
    for (const std::string& forged : {"2:" + user->objectId, "0000001:" + user->objectId, ":" + user->objectId,
                                      "1x:" + user->objectId, user->objectId}) {
      EXPECT_FALSE(AbyssCrackBoard::FindRecord(call, forged)) << forged;
    }
  });
}
