/*
 * Plays whole battles on the game's engine against an in-process server and checks that the
 * server, replaying the log of actions, reaches the same result. A start call returns a seed, an
 * engine is built from it, GameStart and automatic moves are played, and the end call hands the
 * log back. ModeBattles writes small tables of its own and also rebuilds each battle from its log
 * as a resume would; ArenaRuns uses the shipped content. Wounds and progress carry over between
 * battles, so the order of the rows matters.
 */
#include "app/hub/resume_battle.h"
#include "battle/engine/battle_bots.h"
#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/json_binding.h"
#include "data/player/raid_records.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "server/calls/trial_tower_board.h"
#include "server/service_fixture.h"

namespace {

// Every mode whose battle the game plays on its own engine, against the in-process server that pays by its own
// replay of the log: the battle on screen and the replay must start alike, or every blow differs between them.
//
// One world holds them all. Every card of the deck is a devil and a monster hero, so the dragon's bonus applies; the
// cards are grown past their first level. Monsters: 0 takes a few blows and hits softly; 2 is the mine's vein, with 3
// to guard it; 4 is the raid's and the abyss's boss, 6 the invasion's, and both strike the player down at their third
// turn; 5 and 6 score the damage they take; 441 is the dragon.
class ModeBattles : public ServiceTest {
 protected:
  // The tables have to be written before Restart, so that the server comes up with them; the
  // player is changed after it, on the server's own record.
  ModeBattles() {
    WriteMasteries();
    WriteMonsters();
    WriteModes();
    WriteEvents();
    Restart();
    RunAsFunction([](CloudCall& call) {
      UserInfo& user = *call.user();
      user.Stamina = 500;
      user.SoulStone = 5;
      user.WaterGem = 10;
      user.RedDragonHP = 4000;  // wounded in an earlier battle: it has 10000 at full health
      for (const auto& card : user.allCards) card->Level = 12;
    });
  }

  void WriteMonsters() {
    const std::string cards = content.Path() + "/master/MasterCard.json";
    // The match is purely textual: each card row that ends in exactly this wording gains the type
    // and the flag. Were the fixture's rows worded otherwise, nothing would be replaced and the
    // dragon's bonus would not apply.
    File::WriteAtomic(cards, Text::Replace(File::Read(cards), R"("HeroPieceShareCardID": -1})",
                                           R"("HeroPieceShareCardID": -1, "Type": "Devil", "KappasFriend": true})"));
    // Skill 1 belongs to the vein, monster 2, and the mine's three stages give it a RegenCount of
    // 0, 1 and 2.
    content.Write("master/MasterMonsterSkill.json",
                  "[{'Type': 'None', 'Condition': 'None'}, {'Type': 'Regen', 'Condition': 'BeforeDie'}]");
    // Monster 4's 400000 health has to outlast two battles, since the raid and the abyss boss are
    // each fought twice and the second fight must find the first one's wounds.
    content.Write("master/MasterMonster.json", R"([
        {'ID': 0, 'Element': 'Fire', 'HPPerLevel': 2000, 'APPerLevel': 1, 'Turn': 3, 'Score': 1},
        {'ID': 2, 'Element': 'Fire', 'Img': 'Mine_test', 'HPPerLevel': 150, 'APPerLevel': 1, 'Turn': 9, 'Skill': [1]},
        {'ID': 3, 'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 2},
        {'ID': 4, 'Element': 'Water', 'HPPerLevel': 400000, 'APPerLevel': 900000, 'Turn': 3, 'DropCardPieceID': 27,
         'CharacterID': 5},
        {'ID': 5, 'Element': 'Fire', 'HPPerLevel': 900000, 'APPerLevel': 1, 'Turn': 3, 'Skills': [
          {'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'Damaged'},
           'Do': {'Type': 'MSScore', 'ScoreType': 'DamageToScore'}}]},
        {'ID': 6, 'Element': 'Water', 'HPPerLevel': 900000, 'APPerLevel': 900000, 'Turn': 3, 'Skills': [
          {'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'Damaged'},
           'Do': {'Type': 'MSScore', 'ScoreType': 'DamageToScore'}}]},
        {'ID': 441, 'Element': 'Fire', 'HPPerLevel': 1000, 'APPerLevel': 1, 'Turn': 1}])");
    std::string values = File::Read(content.Path() + "/master/ConstValue.json");
    // The text goes in before the object's last closing brace and begins with a comma, because the
    // fixture's own constants stand ahead of it.
    values.insert(values.rfind('}'), R"(, "MineGoldPerDrop": 20, "MineSkipRecord": 2, "MineResurrectionGold": 300,
        "MaxSkipCountOnce": 10, "FreeSkipCount": 0, "RedDragonBuff": [0.5], "RedDragonMonsterCount": 1,
        "RedDragonDevilCount": 1, "RankClaimRewardWaitTimeMinute": 60, "RankClaimRewardEndTimeMinute": 1440,
        "RaidBossM": 1440, "TurnToGlobalRaidRemainM": 360, "MaxGlobalRaidPlayer": 2,
        "OpenRaidToFriendsRequireRatio": 0.0001, "RaidMaxAdditionalCardCount": 2, "LimitRaidRankBox": 3,
        "RaidPickRewardRank": 1)");
    content.Write("master/ConstValue.json", values);
  }

  // The modes that are always open.
  void WriteModes() {
    // An empty row takes everything from the Defaults, so the four dungeons differ only in their
    // place.
    content.Write("master/MasterOutpostDungeon.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5, 'Gold': 800,
        'CardExp': 20, 'Stage': [[0]], 'HealthDelta': 1, 'AttackDelta': 1}, 'Rows': [{}, {}, {}, {}]})");
    content.Write("master/MasterOutpost.json", "[{'Enabled': true, 'ChapterNumber': 1, 'Dungeons': [0, 1, 2, 3]}]");
    content.Write("master/MasterStoryDungeon.json", "[{'Enabled': true, 'PurchaseLimit': 1}]");
    content.Write("master/MasterStoryDungeonDungeon.json", R"([{'Enabled': true, 'DungeonID': 0,
        'PresetDeck': [0, 1, 2, 3, 4, 5, 6, 7, 8], 'CardLevel': 1, 'HandCount': 3, 'MaxSwapChance': 3,
        'StartSwapChance': 3, 'MasteryLevel': [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], 'Monsters': [[{'ID': 0}]]}])");
    content.Write("master/MasterTrainingDungeon.json", R"([{'Enabled': true, 'OutpostID': 0, 'DungeonOrder': 0,
        'Cards': [0, 1, 2, 3, 4, 5, 6, 7, 8], 'CardLevel': 1, 'RandomSeed': -1, 'ComfortRatio': 1, 'MaxHP': -1,
        'CurHP': -1, 'MaxSwapChance': 3, 'CurSwapChance': 3, 'HandCount': 3,
        'MasteryLevel': [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], 'Goals': ['GOAL'],
        'Stages': [{'Monsters': [{'ID': 0}]}]}])");
    content.Write("master/MasterMine.json", R"([{'Enabled': true, 'MonsterID': 2, 'DayOfWeekList': [1],
        'StaminaList': [6, 8, 10], 'GasFilter': 50}])");
    // Each reward's minimum equals its maximum, which leaves the amount nothing to vary by.
    content.Write("master/MasterMineStage.json", R"({'Defaults': {'MasterMineID': 0, 'MonsterList': [3],
        'RewardType': 'FireGem', 'MonsterHealthDelta': 1, 'MonsterAttackDelta': 1}, 'Rows': [
        {'RegenCount': 0, 'RewardMin': 5, 'RewardMax': 5}, {'RegenCount': 1, 'RewardMin': 10, 'RewardMax': 10},
        {'RegenCount': 2, 'RewardMin': 15, 'RewardMax': 15}]})");
    // The window from 2020 to 2999 keeps this condition open on the test's day; the monster
    // dungeon below refers to it by OverrideOC 0.
    content.Write("master/OpenCondition.json", R"([{'GameMod': 'Always', 'Enabled': true,
        'OpenTime': '2020-01-01T00:00:00Z', 'CloseTime': '2999-01-01T00:00:00Z', 'RepeatPeriodDay': -1}])");
    content.Write("master/MasterMonsterDungeon.json", "[{'Enabled': true, 'Dungeons': [0], 'OverrideOC': 0}]");
    content.Write("master/MasterMonsterDungeonDungeon.json", R"([{'Enabled': true, 'MonsterDungeonID': 0,
        'Stamina': 5, 'Gold': 800, 'CardExp': 10, 'TurnToStar': 5, 'HealthDelta': 1, 'AttackDelta': 1,
        'RewardCardPiece': [27], 'RewardPieceMin': 2, 'RewardPieceMax': 4, 'Stage': [[0]]}])");
    // A HealthDelta of 10 on monster 441's 1000 health gives the full 10000, against which the
    // player's 4000 is a wound. The second row is the dragon that follows once the first has
    // fallen.
    content.Write("master/MasterRedDragon.json", R"({'Defaults': {'Enabled': true, 'Stamina': 5, 'TotalGold': 1000,
        'AttackDelta': 1}, 'Rows': [{'HealthDelta': 10}, {'HealthDelta': 11}]})");
    content.Write("master/MasterMastersLab.json", R"([{'Enabled': true, 'Stamina': 5, 'StageCnt': 1, 'CardExp': 10,
        'Gold': 200, 'Cooltime': 2, 'CooltimeInitPrice': 60, 'HealthDelta': 1, 'AttackDelta': 1, 'BigLevel': 0}])");
    content.Write("master/MasterMastersLabStage.json", R"([{'Enabled': true, 'IsLastStage': true, 'Monsters': [0],
        'MinLabLevel': 0, 'MaxLabLevel': 0}])");
    content.Write("master/MasterLabArtifact.json", "[{'Enabled': true, 'Type': 'Artifact', 'Tier': 0}]");
  }

  // The seasons and events, which run around the test's day.
  void WriteEvents() {
    // The narrowest window below is the rank's, from noon of 2030-05-05 to noon of the 7th. The
    // other events are all open throughout it, so a change to one date must keep the test's day
    // inside.
    content.Write("master/MasterTrialTower.json", R"([{'Stamina': 5, 'Element': 'Fire',
        'BeginDate': '2030-05-04T00:00:00Z', 'EndDate': '2030-05-18T00:00:00Z'}])");
    content.Write("master/MasterTrialTowerStage.json",
                  "[{'Type': 0, 'Stage': 1, 'Monsters': [0], 'HealthDelta': 1, 'AttackDelta': 1},"
                  " {'Type': 0, 'Stage': 2, 'Monsters': [0], 'HealthDelta': 1, 'AttackDelta': 1}]");
    content.Write("master/MasterTrialTowerDebuff.json",
                  "[{'Type': 0, 'Grade': 1, 'ScoreRatio': 1, 'DeltaRatio': 1, 'GradeIcon': 'trial_icon_01'}]");
    // Card 0 is the season's target card; the test adds the player's cards of heroes 1 and 2 to
    // it.
    content.Write("master/MasterCorridor.json", R"([{'BeginDate': '2030-05-01T00:00:00Z',
        'DungeonEndDate': '2030-05-10T00:00:00Z', 'EndDate': '2030-05-14T00:00:00Z', 'TargetCards': [0],
        'AdditionalCardCnt': [0, 2], 'StagePattern': [1], 'TargetCardStartLevel': 1,
        'RetryCoolTimeM': 30, 'ScoreBase': 100, 'ScoreCoef': 0.5, 'BuffRatio': 0.01, 'InitManaMax': 3,
        'RewardPattern': [[{'RewardType': 'Gold', 'RewardValue': 10}]], 'LastRewardFloor': 5,
        'LimitSkillGroupList': [], 'LimitSkillCnts': []}])");
    content.Write("master/MasterCorridorMonster.json",
                  "[{'MasterID': 0, 'Distance': 0}, {'MasterID': 0, 'Distance': 0, 'IsBoss': true}]");
    content.Write("master/MasterCorridorMonsterSkill.json", "[{'Distance': 0, 'MasterSkillID': -1, 'Skills': []}]");
    // Boss 6 turns the damage it takes into score, which is what the boss battle's check compares
    // with the server's answer.
    content.Write("master/MasterInvasion.json", R"([{'Enabled': true, 'BossID': 6, 'BossTokenID': 2,
        'BeginDate': '2030-05-05T12:00:00Z', 'DungeonEndDate': '2030-05-09T12:00:00Z',
        'EndDate': '2030-05-11T12:00:00Z', 'CalcRankDurationM': 60, 'EnterStaminaPrice': 3,
        'MaxAdditionalCardCount': 2, 'BossHthDelta': 1, 'BossAtkDelta': 1, 'BossDungeonDailyRewardTotalScore': 5,
        'NormalDungeonDeltaRatioList': [1, 1, 1, 1]}])");
    content.Write("master/MasterAbyssCrack.json", R"([{'BossID': 4, 'EnterPerStamina': 5, 'CalcRankDuration': 24,
        'DungeonIDs': [0, 1], 'QuestIDs': [], 'BuffByEvolveRatio': [0.1], 'MaxBuffRatio': 0.5,
        'SettingParams': {'StartEnterTicket': 2}, 'BeginDate': '2030-05-01T00:00:00Z',
        'DungeonEndDate': '2030-05-10T00:00:00Z', 'EndDate': '2030-05-14T00:00:00Z'}])");
    // Dungeon 0 is an ordinary stage and dungeon 1 the boss's; the boss itself comes from BossID 4
    // above.
    content.Write("master/MasterAbyssCrackDungeon.json",
                  "[{'Stage': [[0]], 'HthDelta': 1, 'AtkDelta': 1, 'Element': 'Original'}, {'IsBoss': true}]");
    content.Write("master/MasterAbyssCrackBossLevel.json", "[{'Level': 1, 'HealthDelta': 1, 'AttackDelta': 1}]");
    content.Write("master/MasterDungeonEvent.json", R"([{'Enabled': true, 'BeginDate': '2030-05-01T00:00:00Z',
        'EndDate': '2030-05-10T00:00:00Z', 'ExtraShopDate': '2030-05-12T00:00:00Z', 'Dungeons': [0]}])");
    // A chance of 1 makes the drop certain, so it does not hang on a roll.
    content.Write("master/MasterDungeonEventDungeon.json", R"([{'Enabled': true, 'EventID': 0, 'Stages': [0],
        'Stamina': 5, 'OpenDate': '2030-05-01T00:00:00Z',
        'DropInfos': [{'MonsterIDs': [0], 'EventType': 'Die', 'RewardType': 'DungeonEventToken',
                       'RewardValue': 3, 'Chance': 1, 'Extra': -1}]}])");
    content.Write("master/MasterDungeonEventStage.json", R"([{'Enabled': true, 'Monsters': [0],
        'MonsterLookDirection': [false], 'AttackDeltaRatio': 1, 'HealthDeltaRatio': 1}])");
    // Monster 5 hits softly and has 900000 health, so the limit of two turns is what ends this
    // battle.
    content.Write("master/MasterRank.json", R"([{'Type': 'Weekly', 'ReplayTarget': '', 'HealthDelta': 1,
        'AttackDelta': 1, 'Stage': [[5]], 'TurnLimit': 2, 'OpenTime': '2030-05-05T12:00:00Z',
        'CloseTime': '2030-05-07T12:00:00Z', 'EnterFriendPoint': 30, 'EnterCash': 20,
        'RewardInfo': [{'Rank': 1, 'Reward': [{'RewardType': 'Cash', 'RewardValue': 100}]}]}])");
    content.Write("master/MasterRaid.json", R"([{'Enabled': true, 'Level': 1, 'HealthDelta': 1, 'Stamina': 5,
        'GlobalOpenStamina': 3, 'ReqSoulStone': 1, 'ReqGem': 2, 'AttackDelta': 1, 'RewardPieceCount': [10, 5, 2],
        'RewardBoxCount': [3, 2, 1], 'RewardTrPieceCount': [2, 1, 0],
        'SummonerReward': {'RewardType': 'Gold', 'RewardValue': 500}, 'MaxDamageBossPieceCount': 4,
        'PickRewardPieceCount': 2, 'MaxPlayRewardBoxCount': 1, 'GlobalRewardFriendPoint': [30, 20],
        'GlobalRewardBoxCount': [1]}])");
    content.Write("master/MasterRaidSeason.json", R"([{'Enabled': true, 'OpenTime': '2030-05-01T00:00:00Z',
        'CloseTime': '2030-06-01T00:00:00Z', 'BossMonsters': [4]}])");
  }

  // The id of the player's card of a hero.
  int CardOf(int masterCardID) {
    // Calls name a card by the player's own ID, not by the hero's, so this translates one into the
    // other. The player must own the hero.
    return BootedUser()->allCards.Find([&](const auto& card) { return card->MasterCardID == masterCardID; })->ID;
  }

  // Opens the raid on monster 4 that both raid rows fight, and returns the objectId by which later
  // calls name it.
  std::string SummonRaidBoss() {
    const Answer answer =
        Call("SummonRaidBoss", {{"MonsterID", 4}, {"RaidID", 0}, {"SoloMode", false}}, CallRoad::Blocking);
    EXPECT_EQ(answer.result["ErrNo"], "0") << answer.error;
    return answer.result["RaidInfo"]["objectId"].AsText();
  }

 public:  // for the checks of the table's rows
  using ServiceTest::BootedUser;
  // Asks the server anew at each call, so the health is the one it has stored and not the engine's
  // reckoning.
  double RaidBossHealth(const std::string& raidId) {
    return Util::RecordFrom<UserRaid>(Call("GetRaidDetail", {{"RaidObjectID", raidId}}).result["RaidInfo"])->CurrentHP;
  }
};

// Plays to the end with the strongest blows, reading on past a story's pages and taking the first of whatever a mode
// offers, as a player who taps the first choice would.
void PlayToTheEnd(GameMaster& engine) {
  // The 300 steps keep a battle that does not finish from hanging the test. The loop also stops
  // when the player falls, which alone does not set IsOver.
  for (int step = 0; step < 300 && !engine.battleStatus->IsOver && engine.IsUserAlive(); ++step) {
    const Ref<InGamePopupBox> box = engine.battleStatus->currentPopupBox;
    const Ref<ExtraComponent> offer = engine.battleStatus->DungeonInfo->ExtraComponents.Find(
        [](const Ref<ExtraComponent>& rule) { return !rule->OfferedCards().Empty(); });
    // An open box is answered before anything else, an offered card is taken next, and only then
    // does the bot choose a blow.
    const Ref<UserAction> move = box && box.Is<IGPB_Story>() ? New<UserAction>("StartClose", 0, box->ID)
                                 : box                       ? New<UserAction>("Select", 0, box->ID)
                                 : offer                     ? New<UserAction>("PickExtraCard", 0, offer->IDInBattle)
                                                             : BestCombinationBot(*engine.battleStatus);
    ASSERT_TRUE(engine.Action(move)) << move->Action << " at turn " << engine.battleStatus->turn;
  }
  // The fall is closed by an action of its own, so that the log holds the end and the replay stops
  // where the play did.
  if (!engine.IsUserAlive() && !engine.battleStatus->IsOver) engine.Action(New<UserAction>("ActBattleEnd"));
}

// What a mode keeps past its battle, as the game saw it and as the server tells it.
struct Kept {
  ModeBattles* test;
  // Both references point at objects of the current pass of the loop, so a check must not keep
  // them after it returns.
  const GameMaster& game;
  const Value& reply;
};

// One battle of the table, with defaults that let a row name only what sets its mode apart. The
// seed runs before the start call and the check after the end call has been accepted; keys in end
// replace common ones of the same name.
struct ModeRow {
  std::string start;  // the start call, without its "Start"
  Dict params;
  Dict end;  // what the mode's result screen sets on the end call, over the common keys
  std::function<void(Kept)> check = [](Kept) {};
  std::function<void(UserInfo&)> seed = [](UserInfo&) {};  // what the player needs to enter, beyond the common
};

TEST_F(ModeBattles, EveryModesBattleIsReplayedByTheServerAsTheGamePlayedIt) {
  // The raid's id and the bosses' health outlive a single battle: the checks capture them by
  // reference, so a second fight is measured against what the first left.
  std::string raidId;
  double raidHealth = 0;
  const auto raidKeepsItsWounds = [&](Kept kept) {
    // Damage above zero is asked for first, since a battle without any would leave the health
    // unchanged and prove nothing about wounds.
    const int64_t dealt = kept.game.GetTotalDamage();
    EXPECT_GT(dealt, 0);
    EXPECT_EQ(kept.reply["TotalDamage"].As<int64_t>(), dealt);
    const double left = kept.test->RaidBossHealth(raidId);
    EXPECT_EQ(left, raidHealth - static_cast<double>(dealt)) << "the boss's wounds as the battle left them";
    raidHealth = left;
  };
  int64_t abyssBossHealth = -1;  // none has been fought
  const auto abyssBossKeepsItsWounds = [&](Kept kept) {
    const GameMaster& game = kept.game;
    // battleOrigin keeps the battle as it began, so this is the boss's health on entering,
    // whatever the blows have done to battleStatus since.
    const int64_t standing = game.battleOrigin->DungeonInfo->Stages[0]->Monsters[0]->CurrentHP;
    if (abyssBossHealth >= 0) EXPECT_EQ(standing, abyssBossHealth) << "the boss stands as the last battle left it";
    const int64_t dealt = game.GetTotalDamage();
    EXPECT_EQ(kept.reply["BossScore"].ToString(), ToText(dealt));
    // The subtraction below holds only while the boss still stands; a fallen one would leave no
    // remainder to compare.
    ASSERT_FALSE(game.battleStatus->Clear);
    abyssBossHealth = kept.test->BootedUser()->CurAbyssCrack->RemainBossHP;
    EXPECT_EQ(abyssBossHealth, standing - dealt);
  };
  // Adds a ticket before each boss battle, so that entry does not depend on what earlier battles
  // spent.
  const auto enterTheAbyss = [](UserInfo& player) { player.CurAbyssCrack->EnterTicket += 1; };
  const Dict kEveryEndAWin{{"Win", true}, {"Quit", false}, {"ClearedStage", 0}};  // the damage or floors count
  // The season's card leads the corridor's deck, then the two that the player saved, one of them with its skill.
  const List<Value> corridorCards{CardOf(1), CardOf(2)};
  // The corridor's start call sends only the card IDs, so the choice of skill 0 for hero 1's card
  // has to be saved beforehand.
  ASSERT_EQ(
      Call("SaveCorridorDungeonDeck",
           {{"BSIdx", 0}, {"AdditionalCards", corridorCards}, {"CardTrSkillIdxList", Dict{{ToText(CardOf(1)), 0}}}})
          .status,
      200);
  // The rows share one world and run in this order: the lesson comes before the first outpost, the
  // abyss's ordinary dungeon before its boss, and each repeated boss fight after the one that
  // wounded it.
  const List<ModeRow> modes = {
      {"StoryDungeon", {{"StoryDungeonID", 0}}, {{"StoryDungeonID", 0}}},
      {"TrainingDungeon", {{"DungeonID", 0}}, {{"DungeonID", 0}}},  // the lesson on the road before the first outpost
      {"Outpost", {{"DungeonID", 0}, {"HardLevel", 0}, {"StaminaBooster", false}}},
      {"TrialTower",
       {{"DungeonID", 0}, {"DebuffLevel", 1}},
       kEveryEndAWin,
       [](Kept kept) {
         const DungeonInfo& tower = *kept.game.battleStatus->DungeonInfo;
         // A cleared tower counts all its stages; otherwise currentStage is taken as the floors
         // passed, held at zero should it be negative.
         const int floors = tower.IsClear() ? tower.Stages.Count() : std::max(0, tower.currentStage);
         EXPECT_GT(floors, 0);
         // Floor n is worth n times kFloorPoints, so two floors give 1 + 2 = 3 times it, the same
         // as 2 * 3 / 2.
         EXPECT_EQ(kept.reply["StageScore"].To<int>(), TrialTowerBoard::kFloorPoints * floors * (floors + 1) / 2);
       }},
      {"CorridorDungeon", {{"AdditionalCardIDs", corridorCards}}},
      {"InvasionNormalBattle", {{"DungeonID", 0}}},
      {"InvasionBossBattle",
       {{"SelectedCards", List<Value>()}},
       {},
       [](Kept kept) {
         // Zero on both sides would agree even if neither had counted anything, so a real score is
         // required first.
         EXPECT_GT(kept.game.battleStatus->Score, 0);
         EXPECT_EQ(kept.reply["BaseScore"].ToString(), ToText(kept.game.battleStatus->Score));
       },
       [](UserInfo& player) { player.CurInvasionInfo->NormalBattleClearHistory = {0, 1, 2}; }},
      {"AbyssCrackDungeon", {{"DungeonID", 0}}},
      {"AbyssCrackBossDungeon", {{"DungeonID", 1}, {"BossLevel", 1}}, {}, abyssBossKeepsItsWounds, enterTheAbyss},
      {"AbyssCrackBossDungeon", {{"DungeonID", 1}, {"BossLevel", 1}}, {}, abyssBossKeepsItsWounds, enterTheAbyss},
      {"Mine",
       {{"MineID", 0}},
       {},
       [](Kept kept) {
         // Quest items and items without a reward are left out, as the server's TakenCount does
         // not include them.
         const int taken = kept.game.battleStatus->takenItems.Count(
             [](const Ref<DroppedItem>& item) { return !item->IsQuestItem && item->Reward; });
         EXPECT_GT(taken, 0) << "a haul to compare";
         EXPECT_EQ(kept.reply["TakenCount"].To<int>(), taken);
       }},
      {"MonsterDungeon", {{"DungeonID", 0}, {"StaminaBooster", false}}},
      {"RedDragon",
       {},
       kEveryEndAWin,
       [](Kept kept) {
         // The devils' bonus lifts the blows that fell the wounded dragon: a replay without it sees the blows
         // that follow as coming after the end, one with it where the game had none as a fall that came later.
         const GameMaster& game = kept.game;
         // The origin has to show the player's 4000 and not the full 10000, or the seed did not
         // carry the wound.
         EXPECT_EQ(game.battleOrigin->DungeonInfo->Stages[0]->Monsters[0]->CurrentHP, 4000) << "wounded before";
         ASSERT_TRUE(game.battleStatus->Clear) << "the dragon has fallen";
         EXPECT_TRUE(kept.reply["RedDragonKilled"].As<bool>());
         const Ref<UserInfo> player = kept.test->BootedUser();
         EXPECT_EQ(std::tuple(player->RedDragonID, player->RedDragonHP), std::tuple(1, int64_t{-1})) << "the next one";
       }},
      {"DungeonEventDungeon", {{"DungeonID", 0}}},
      {"MastersLab", {}},
      {"Rank", {{"RankID", 0}}},
      {"Raid", {}, kEveryEndAWin, raidKeepsItsWounds},
      {"Raid", {}, kEveryEndAWin, raidKeepsItsWounds},  // now against a wounded boss
  };
  // Each row is copied, because the stamp and the raid's id are known only now and are added to
  // its params.
  for (ModeRow row : modes) {
    SCOPED_TRACE(row.start);
    row.params.Set("MasterTableStamp", MasterTable::Instance().TimeStamp);
    row.params.Set("BattleSettingIndex", 0);
    if (row.start == "Raid") {
      // The boss is summoned for the first raid row alone; the second meets the same raid and its
      // remaining health.
      if (raidId.empty()) {
        raidId = SummonRaidBoss();
        raidHealth = RaidBossHealth(raidId);
      }
      row.params.Set("RaidObjectID", raidId);
      row.params.Set("SelectedCards", List<Value>());
    }
    RunAsFunction([&](CloudCall& call) { row.seed(*call.user()); });
    const Answer started = Call(row.start + "Start", row.params);
    ASSERT_EQ(started.status, 200) << started.error;
    const Dict& seed = started.result["BattleSeed"].AsMap();
    const Ref<GameMaster> game = ModeBattle::MakeEngine(seed);
    // GameStart goes through Action like the moves, so it is in the log too; the resumed engine
    // below gets it from there and not from a call of its own.
    ASSERT_TRUE(game->Action(New<UserAction>("GameStart")));
    PlayToTheEnd(*game);
    // A failed ASSERT inside PlayToTheEnd returns only from that function, so without this the
    // test would go on with a half-played battle.
    if (HasFatalFailure()) return;
    // A battle of a single blow would hide a drift: it is won on both sides however hard the blows land.
    ASSERT_GE(game->battleStatus->turn, 1) << "blows enough for the replay to part from the play";

    // A battle resumed after a restart is built from the seed that the resume asks for, and plays the log saved on
    // the device again: it comes to where the battle stood.
    const Answer last = Call("GetLastBattleSeed", {{"BattleLoadable", true}});
    ASSERT_EQ(last.status, 200) << last.error;
    const Ref<GameMaster> resumed = ResumeBattle::MakeEngine(last.result["Mod"].AsText(), last.result.AsMap());
    // The starting states are compared before the log is played, which tells a wrong seed from a
    // replay that drifts.
    EXPECT_EQ(Util::SerializeJson(resumed->battleOrigin), Util::SerializeJson(game->battleOrigin));
    resumed->HandleActions(game->battleStatus->userActions);
    EXPECT_EQ(std::tuple(ToJson(Util::GetLastStatus(resumed->battleStatus)), resumed->GetTotalDamage()),
              std::tuple(ToJson(Util::GetLastStatus(game->battleStatus)), game->GetTotalDamage()));

    Dict end = ModeBattle::EndParams(*game, {.freeMulligan = true});
    // The row's keys are set after the common ones so that they win where both name the same key.
    for (const auto& [key, value] : row.end) end.Set(key, value);
    // The end call takes its name from the battle's own Mod and not from the row, so a seed that
    // carries another mode would not pass unnoticed.
    const Answer ended = Call(game->battleStatus->Mod + "End", end);
    ASSERT_EQ(ended.status, 200) << ended.error;
    // Win is compared only when the answer has it, as not every mode has to return one.
    if (const Value won = ended.result.Get("Win"); !won.IsNone()) EXPECT_EQ(won.To<bool>(), game->battleStatus->Clear);
    row.check({this, *game, ended.result});
  }
}

// The arenas' runs, on the shipped arenas: a draft of heroes between stages, and a choice to stop or go on. The screen
// builds its engine as the resume does; the run is fought on, taking the first heroes offered, until it ends.
class ArenaRuns : public ServiceTest {
 protected:
  ArenaRuns() : ServiceTest(Paths::SourceDir() + "/content") {}
};

// Plays a run to its end. Unlike PlayToTheEnd it stays in the loop after a fall, where
// ActBattleEnd is sent and the run becomes over.
void DraftAndFight(GameMaster& engine) {
  for (int step = 0; step < 2000 && !engine.battleStatus->IsOver; ++step) {
    const Ref<InGamePopupBox> box = engine.battleStatus->currentPopupBox;
    if (const auto offer = box.As<IGPB_BigCardSelector>()) {
      // Each pass puts the offer numbered slot into the place of the same number, carried in
      // Param3. All PickCnt places are filled before Confirm is sent.
      for (int slot = 0; slot < offer->data->PickCnt; ++slot) {
        auto place = New<UserAction>("Selected", slot, box->ID);
        place->Param3 = slot;
        ASSERT_TRUE(engine.Action(place));
      }
      ASSERT_TRUE(engine.Action(New<UserAction>("Confirm", 0, box->ID)));
    } else if (box.As<IGPB_ArenaContinue>()) {
      // The answer is always to go on, so the run ends by a fall or by its last stage and not by
      // stopping early.
      ASSERT_TRUE(engine.Action(New<UserAction>("Go", 1, box->ID)));
    } else if (!engine.IsUserAlive()) {
      ASSERT_TRUE(engine.Action(New<UserAction>("ActBattleEnd")));
    } else {
      const Ref<UserAction> move = BestCombinationBot(*engine.battleStatus);
      // An empty move fails the test here, before it could be handed to the engine.
      ASSERT_TRUE(move && engine.Action(move));
    }
  }
  // Running out of the 2000 steps counts as a failure and not as a short run.
  ASSERT_TRUE(engine.battleStatus->IsOver);
}

TEST_F(ArenaRuns, EveryArenasRunIsReplayedByTheServerAsTheGamePlayedIt) {
  // The legend arena's ticket has to be on the player's record before its start call.
  RunAsFunction([](CloudCall& call) { call.user()->LegendArenaTicket = 1; });
  const struct {
    std::string mod;
    Dict params;
  } arenas[] = {{"Arena", {{"ArenaID", 0}, {"GradeID", 0}}}, {"LegendArena", {{"LegendArenaID", 0}}}};
  for (auto [mod, params] : arenas) {
    SCOPED_TRACE(mod);
    params.Set("MasterTableStamp", MasterTable::Instance().TimeStamp);
    const Answer started = Call(mod + "Start", params);
    ASSERT_EQ(started.status, 200) << started.error;
    const Ref<GameMaster> game = ResumeBattle::MakeEngine(mod, started.result["BattleSeedArena"].AsMap());
    ASSERT_TRUE(game->Action(New<UserAction>("GameStart")));
    DraftAndFight(*game);
    if (HasFatalFailure()) return;
    ASSERT_GE(game->battleStatus->turn, 1);

    Dict end = ModeBattle::EndParams(*game, {});
    // EndParams fills in the keys common to all modes; the arenas' end call is sent without these
    // six.
    for (const char* unread : {"FreeMulligan", "Rejected", "ByAd", "Quit", "ClearedStage", "CurrentStage"}) {
      end.Remove(unread);
    }
    const Answer ended = Call(mod + "End", end);
    ASSERT_EQ(ended.status, 200) << ended.error;
    EXPECT_EQ(ended.result["Win"].To<bool>(), game->battleStatus->Clear);
    // Rewards and dropped rewards are counted together, since the items taken on screen are not
    // split between the two; only the numbers are compared, not what was won.
    EXPECT_EQ(ended.result["Rewards"].AsList().Count() + ended.result["DroppedRewards"].AsList().Count(),
              game->battleStatus->takenItems.Count())
        << "what the run took on screen";
  }
}

}  // namespace
