/*
 * Checks how a battle's dungeon is set up from its seed in each game mode: stages, monsters,
 * deltas, rules, drops and the player's handicaps. A test adds the mode's master rows, adjusts the
 * seed, and calls GenerateMode, which replaces state; the helpers then read that state. ModID and
 * SubID are texts that pick rows by number, so the order in which rows are added matters. Several
 * tests also count the draws from the random sequence, because the same seed must lead to the same
 * battle.
 */
#include "battle/battle_fixture.h"
#include "battle/model/simple_rng.h"

namespace {

using Texts = List<std::string>;

class DungeonGenerationTest : public BattleTest {
 protected:
  // Row 0 of the outpost points at row 0 of its dungeons, and the seed's "0" picks them. The quest
  // test relies on the chapter 3 and the stamina 6 given here.
  DungeonGenerationTest() {
    AddRow(Tables().MasterOutpost, "'ChapterNumber': 3, 'Img': 'meadow', 'Dungeons': [0]");
    AddRow(Tables().MasterOutpostDungeon, "'Stamina': 6, 'HealthDelta': 4, 'AttackDelta': 2, 'Stage': [[0], [1, 2]]");
    seed->ModID = seed->SubID = "0";
  }

  // The seed is kept between calls, so a test can generate one mode after another; anything set on
  // it stays for the next.
  void GenerateMode(const std::string& mod) {
    seed->Mod = mod;
    state = Generate();
  }
  const DungeonInfo& Dungeon() const { return *state->DungeonInfo; }
  // The stages are joined in order, so an index counts across them: with stages of one and two
  // monsters, index 1 is the first monster of the second stage.
  List<Ref<MonsterInfo>> Monsters() const {
    List<Ref<MonsterInfo>> all;
    for (const auto& stage : Dungeon().Stages) all.AddRange(stage->Monsters);
    return all;
  }
  List<int64_t> Health() const { return Monsters().Select(&MonsterInfo::health); }
  List<int64_t> Attack() const { return Monsters().Select(&MonsterInfo::attack); }
  static Texts Types(const List<Ref<ExtraComponent>>& rules) { return rules.Select(&ExtraComponent::Type); }

  // How many numbers the set-up drew from the seed's sequence.
  int Draws() const {
    BattleSnapShot fresh;
    fresh.InitRandomState(seed->seed);
    int draws = 0;
    // A fresh sequence is stepped until its digest equals that of the battle's own. The bound of
    // 1000 ends the search when they never meet, so a wrong sequence fails the count instead of
    // hanging.
    for (; draws < 1000 && DigestOf(*fresh.random) != DigestOf(*state->random); ++draws) fresh.RandomValue();
    return draws;
  }

  // Null until GenerateMode has run, so the helpers above may not be called before it.
  Ref<BattleSnapShot> state;
};

TEST_F(DungeonGenerationTest, ServerStagedModesAddTheirRulesAndBackground) {
  AddRow(Tables().MasterRedDragon);
  AddRow(Tables().MasterMine, "'Img': 'mine', 'GasFilter': 4");
  AddRow(Tables().MasterMonsterDungeon, "'Img': 'lair'");
  AddRow(Tables().MasterMonsterDungeonDungeon);
  AddRow(Tables().MasterRank, "'Img': 'rank', 'TurnLimit': 9");
  AddRow(Tables().MasterAbyssCrackDungeon, "'Image': 'abyss'");
  // Halves the monsters' health of 1000, which gives the 500 expected in each case below.
  seed->battleInfo->ComfortRatio = 2;
  const struct {
    const char* mod;
    const char* image;
    bool boss;
    Texts rules = {};
    Texts stageRules = {};
  } cases[] = {
      {"raid", "", false},
      {"Outpost", "meadow", false},
      {"Raid", "star_015", true},
      {"RedDragon", "fire_005_volcano", true},
      {"Mine", "mine", false, {}, {"Gas", "GasFilter"}},
      {"MonsterDungeon", "lair", false},
      {"Rank", "rank", false, {"TurnLimitCounterNoDead", "Scorer"}},
      {"RankPractice", "rank", false, {"TurnLimitCounterNoDead", "Scorer"}},
      {"AbyssCrackBossDungeon", "abyss", true, {"Scorer"}},
  };
  // The nine cases share one seed, and the rule lists are compared whole, so a rule left over from
  // the mode before would fail the next case. The first case, "raid" in lower case, gets neither
  // the image nor the boss flag of "Raid": mode names are matched by case.
  for (const auto& each : cases) {
    SCOPED_TRACE(each.mod);
    GenerateMode(each.mod);
    EXPECT_EQ(Dungeon().Img, each.image);
    EXPECT_EQ(Dungeon().isBossDungeon, each.boss);
    EXPECT_EQ(Types(Dungeon().ExtraComponents), each.rules);
    EXPECT_EQ(Types(Dungeon().Stages[0]->ExtraComponents), each.stageRules);
    EXPECT_EQ(Health(), (List<int64_t>{500, 500, 500}));
    // Monster ids start again from 100000 with each generation.
    EXPECT_EQ(Monsters().Select(&MonsterInfo::ID), (List{100000, 100001, 100002}));
  }
  // A ModID that is no row number is an error, not a fall back to row 0.
  seed->ModID = "x";
  EXPECT_THROW(GenerateMode("Outpost"), IndexError);
}

TEST_F(DungeonGenerationTest, AHardOutpostGivesEachMonsterItsOwnSkills) {
  AddRow(Tables().MasterHardOutpost,
         "'HardLevel': 1, 'DecBuffLifetime': 0.25, 'MonsterBuffSkills': [{'Name': 'Rage'}]");
  AddRow(Tables().MasterOutpostBuff, "'Buff': {'Type': 'FullMoon'}");
  // The buff is reached in two steps: hard level 1 lists buff 0, which is the FullMoon row above.
  Fill(Tables().MasterOutpost[0], "'HardLevelBuffs': [{'HardLevel': 1, 'BuffList': [0]}]");
  seed->battleInfo->HardLevel = 1;
  GenerateMode("Outpost");
  // The share cut from the buffs' lifetime is taken from 1: 1 - 0.25.
  EXPECT_EQ(state->CardSkillTurnRatio, 0.75);
  EXPECT_EQ(Types(Dungeon().ExtraComponents), Texts{"FullMoon"});
  // Both monsters get the same skill from the row but as separate objects, since a shared one
  // would let a change on one monster show on the other.
  EXPECT_NE(Monsters()[0]->MonsterSkills[0], Monsters()[1]->MonsterSkills[0]);
}

TEST_F(DungeonGenerationTest, QuestItemsDropOnlyWhereTheQuestSays) {
  // Each quest wants 5 items and has 2, so at most 3 more may drop.
  const auto addQuest = [&](std::string_view drop) {
    const auto quest = AddRow(Tables().MasterQuest, "'CheckType': 'TakeQuestItem', 'Repeat': 5");
    quest->DropInfo = Fill(Fill(New<MaterMonsterDropInfo>(), "'EventType': 'Die'"), drop);
    user->CurQuests.Add(Fill(New<UserQuestInfo>(), Format("'MasterQuestID': {0}, 'Count': 2", quest->ID)));
  };
  // Fits this outpost by its chapter, and names monster 1 alone.
  addQuest("'ChapterNumber': 3, 'MonsterIDs': [1], 'RewardValueType': 'DungeonStamina', 'CardAtb': 'Water'");
  // With a ModID of "None" the quest holds for the outpost whatever its number, here for monster
  // 2.
  addQuest("'GameMod': 'Outpost', 'ModID': 'None', 'MonsterID': 2");
  // This quest and the two after it must drop nothing: a different chapter, a monster dungeon
  // while an outpost is played, and outpost 12 while the seed says 0.
  addQuest("'ChapterNumber': 4");
  addQuest("'MonsterDungeonID': 0");
  addQuest("'GameMod': 'Outpost', 'ModID': '12'");
  // A quest item quest whose rule is missing drops nothing.
  user->CurQuests.Add(
      Fill(New<UserQuestInfo>(),
           Format("'MasterQuestID': {0}", AddRow(Tables().MasterQuest, "'CheckType': 'TakeQuestItem'")->ID)));
  GenerateMode("Outpost");
  ASSERT_EQ(Monsters().Select([](const auto& monster) { return monster->DropInfos.Count(); }), (List{0, 1, 1}));
  const MonsterDropInfo& drop = *Monsters()[1]->DropInfos[0];
  // The reward is the dungeon's stamina, 6; the limit is 5 - 2 = 3; water is element 1; and -1
  // stands for no debuff condition.
  EXPECT_EQ(std::tuple(drop.RewardValue, drop.maxTakeCnt, drop.conditionCardAtb, drop.conditionDebuff),
            std::tuple(6, 3, 1, -1));
}

TEST_F(DungeonGenerationTest, ACorridorFloorScalesEveryStageToTheSameScore) {
  AddRow(Tables().MasterCorridor, "'StagePattern': [1, 2], 'SkillAddRatio': 1, 'BossEff': 'Aura'");
  AddRow(Tables().MasterCorridorMonster, "'MasterID': 0");
  AddRow(Tables().MasterCorridorMonster, "'MasterID': 1, 'Distance': 10");
  AddRow(Tables().MasterCorridorMonster, "'MasterID': 2, 'IsBoss': true");
  AddRow(Tables().MasterCorridorMonsterSkill, "'MasterSkillID': 0, 'ScoreRatio': 4");
  // The seed's own stages are cleared, so the ones checked here come from the corridor's
  // StagePattern.
  SetStages({});
  // Written as a square because the deltas follow from its root, 1200.
  seed->battleInfo->DungeonInfo->TotalStageScore = 1200 * 1200;
  seed->SubID = "3";
  GenerateMode("CorridorDungeon");

  ASSERT_EQ(Dungeon().Stages.Count(), 2);
  EXPECT_TRUE(Dungeon().isBossDungeon);
  const auto& group = Dungeon().Stages[0]->Monsters;
  for (const auto& monster : group) {
    EXPECT_EQ(monster->MasterMonsterID, 0);
    // A stage's delta is 1200 / 20 = 60, shared evenly by its group. The boss stands alone and
    // takes the whole 60, so both stages weigh the same however many monsters were drawn.
    EXPECT_EQ(monster->HealthDelta, 1200 / 20 / group.Count());
    EXPECT_TRUE(monster->skill.Empty());
  }
  EXPECT_EQ(Monsters().Last()->HealthDelta, 60);
  EXPECT_EQ(Monsters().Last()->AuraEffect, "Aura");
  // One draw, then three for each monster, the boss included. A draw added or dropped in the
  // set-up would shift everything random after it.
  EXPECT_EQ(Draws(), 1 + 3 * Monsters().Count());
}

TEST_F(DungeonGenerationTest, TheTrialTowerCrossesItsDeltasAndWeakensThePlayer) {
  while (Tables().MasterCard.Count() <= 556) AddMasterCard();
  AddRow(Tables().MasterTrialTower, "'Element': 'Wild', 'StageIncDelta': 1, 'Buffs': [0]");
  AddRow(Tables().MasterTrialTowerBuff, "'Buff': {'Type': 'FullMoon'}");
  AddRow(Tables().MasterTrialTowerDebuff, R"('DeltaRatio': 1.5, 'DecMaxSwapChance': 1, 'DecStartSwapChance': 1,
      'DecHandCnt': 1, 'InsertNightmareCard': 2, 'StunResist': 0.5, 'DecRcv': 0.25)");
  for (int i = 0; i < 2; ++i)
    AddRow(Tables().MasterTrialTowerStage, "'Monsters': [0, 0], 'HealthDelta': 1, 'AttackDelta': 2");
  user->TrialTowerInfo = New<TrialTowerInfo>();
  GenerateMode("TrialTower");

  // Health follows the row's AttackDelta and attack its HealthDelta: 1000 * 2 * 1.5 = 3000 and 100
  // * 1 * 1.5 = 150. StageIncDelta 1 doubles both on the second stage.
  EXPECT_EQ(Health(), (List<int64_t>{3000, 3000, 6000, 6000}));
  EXPECT_EQ(Attack(), (List<int64_t>{150, 150, 300, 300}));
  using enum CardAttribute;
  // A wild tower deals the elements out in turn, carrying on across stages and starting over at
  // fire with the fourth monster.
  EXPECT_EQ(Monsters().Select(&MonsterInfo::atb), (List{Fire, Water, Earth, Fire}));
  EXPECT_EQ(Monsters()[3]->MonsterSkills.Count(), 1);
  // Each of the three is one lower than without the debuff.
  EXPECT_EQ(std::tuple(state->User->MaxSwapChance, state->User->StartSwapChance, state->hand.Count()),
            std::tuple(2, 1, 2));
  EXPECT_EQ(state->UserHealRaito, 0.75);
  // The two nightmare cards follow the first 27 entries of the used pile and have ids of their own
  // from 10000.
  EXPECT_EQ(state->used.GetRange(27, 2), (List{10000, 10001}));
  EXPECT_EQ(Draws(), 4);
}

TEST_F(DungeonGenerationTest, TheLabGrowsFasterEachStageAndEndsOnALastLayout) {
  AddRow(Tables().MasterMastersLab,
         "'StageCnt': 4, 'BigLevel': 2, 'HealthDelta': 1, 'IncHealthDeltaBase': 1, 'IncHealthDeltaRatio': 0.5");
  AddRow(Tables().MasterMastersLabStage, "'Monsters': [0], 'MinLabLevel': 2, 'MaxLabLevel': 2");
  AddRow(Tables().MasterMastersLabStage, "'Monsters': [1], 'MinLabLevel': 3, 'MaxLabLevel': 9");
  AddRow(Tables().MasterMastersLabStage, "'Monsters': [2], 'MaxLabLevel': 9, 'IsLastStage': true");
  GenerateMode("MastersLab");
  // Big level 2 fits the first layout's range but not the second's, which begins at 3. The layout
  // marked as last is kept for the fourth stage.
  EXPECT_EQ(Monsters().Select(&MonsterInfo::MasterMonsterID), (List{0, 0, 0, 2}));
  // The delta starts at 1 and its increase itself grows by 0.5: 1, then + 1, + 1.5 and + 2, giving
  // 5.5 at the end.
  EXPECT_EQ(Health(), (List<int64_t>{1000, 2000, 3500, 5500}));
}

TEST_F(DungeonGenerationTest, GuildTilesPickAStageOfTheirTypeAndHardness) {
  MasterTable::Const()->GBStartSwapChanceRatio = 0.5;
  // The tile allows type 4, which rules out the third layout; the mode then chooses between the
  // plain and the hard one.
  AddRow(Tables().MasterGuildBattleTile, "'StageTypeIDs': [4]");
  AddRow(Tables().MasterGuildBattleStages, "'Monsters': [0], 'TypeID': 4");
  AddRow(Tables().MasterGuildBattleStages, "'Monsters': [1], 'TypeID': 4, 'IsHardStage': true");
  AddRow(Tables().MasterGuildBattleStages, "'Monsters': [2], 'TypeID': 5");
  SetStages({});
  // Guild deltas come with the battle info and not from the stage row, so health is 1000 * 3.
  Fill(seed->battleInfo, "'DungeonHthDelta': 3, 'DungeonAtkDelta': 1");
  GenerateMode("GuildBattleMiddleBossBattle");
  EXPECT_EQ(Monsters().Select(&MonsterInfo::MasterMonsterID), List{0});
  EXPECT_EQ(Health(), List<int64_t>{3000});
  EXPECT_EQ(state->User->StartSwapChance, 1);

  GenerateMode("GuildBattleBossPvP");
  EXPECT_EQ(Monsters().Select(&MonsterInfo::MasterMonsterID), (List{1, 1}));
  // The stages are compared in a clone because that is where a shared object would matter: what
  // happened to the first stage would show in the second. There are three stages but two monsters,
  // so one of them has none.
  const auto played = Clone(state)->DungeonInfo->Stages;
  ASSERT_EQ(played.Count(), 3);
  EXPECT_NE(played[0], played[1]);
}

TEST_F(DungeonGenerationTest, TheAbyssDrawsOneElementForEachStage) {
  AddRow(Tables().MasterAbyssCrackDungeon,
         "'Stage': [[0, 1, 2], [0]], 'Element': 'Random', 'HthDelta': 1, 'AtkDelta': 1");
  SetStages({});
  GenerateMode("AbyssCrackDungeon");
  // The three monsters of the first stage share the element drawn for it, so two stages cost two
  // draws and not four.
  EXPECT_EQ(Dungeon().Stages[0]->Monsters.Select(&MonsterInfo::atb).Distinct().Count(), 1);
  EXPECT_EQ(Draws(), 2);
}

TEST_F(DungeonGenerationTest, AnInvasionDividesByTheComfortRatioTwiceButItsBossOnce) {
  AddRow(Tables().MasterInvasion,
         "'NormalDungeonDeltaRatioList': [0.5], 'BossID': 2, 'BossHthDelta': 10, 'BossAtkDelta': 1");
  seed->battleInfo->ComfortRatio = 2;
  // A rule already in the seed's dungeon is kept, and the battle numbers it together with the one
  // the boss battle adds: 100000 and 100001.
  seed->battleInfo->DungeonInfo->ExtraComponents.Add(Fill(New<ExtraComponent>(), "'Type': 'FullMoon'"));
  GenerateMode("InvasionNormalBattle");
  EXPECT_EQ(Health(), (List<int64_t>{500, 500, 500}));

  GenerateMode("InvasionBossBattle");
  // The boss replaces the stages' monsters, and the ratio is applied to it once: 1000 * 10 / 2.
  EXPECT_EQ(Health(), List<int64_t>{5000});
  EXPECT_EQ(Dungeon().ExtraComponents.Select(&ExtraComponent::IDInBattle), (List{100000, 100001}));
  EXPECT_TRUE(Monsters()[0]->RaidBoss);
}

TEST_F(DungeonGenerationTest, AnEventDungeonPlacesQuestMonstersAndSharesOutPieces) {
  AddRow(Tables().MasterDungeonEventStage,
         "'Monsters': [0], 'MonsterLookDirection': [true], 'HealthDeltaFixed': 1, 'HealthDeltaRatio': 0.5");
  AddRow(Tables().MasterDungeonEventStage,
         "'Monsters': [2, 2, 2], 'MonsterLookDirection': [false, false, false], 'HealthDeltaFixed': 1");
  // A single entry with chance 1 makes the box's content certain. The drop is then expected to
  // read 70, so the box is opened during set-up and not when the monster dies.
  AddRow(Tables().MasterRandomBox, "'BoxID': 8, 'Chance': 1, 'Reward': {'RewardType': 'Gold', 'RewardValue': 70}");
  AddRow(Tables().MasterDungeonEventDungeon,
         R"('Stages': [0, 1], 'BossID': 2, 'RewardCardPiece': [5], 'RewardPieceMin': 7,
      'RewardPieceMax': 7, 'DropInfos': [{'MonsterIDs': [1], 'EventType': 'Die', 'RewardType': 'RandomBox', 'RewardValue': 8}])");
  seed->battleInfo->AdditionalMonsterListByQuest = {1, 0};  // both land on the only place, and the first keeps it
  GenerateMode("DungeonEventDungeon");

  EXPECT_EQ(Monsters().Select(&MonsterInfo::MasterMonsterID), (List{1, 2, 2, 2}));
  EXPECT_EQ(Health()[0], 3000);
  // The 7 pieces are split among the three monsters with the BossID: 2 each, and the one left over
  // goes to the first of them.
  EXPECT_EQ(Monsters().Select([](const auto& monster) { return monster->DropInfos[0]->RewardValue; }),
            (List{70, 3, 2, 2}));
  EXPECT_EQ(Draws(), 4 + 1 + 2);
}

// The bag lists what fell by kind, a kind with a sub-kind by both: an event dungeon's drops carry none but the event's
// own tokens, so a rune reads "Rune" and a token the token of this dungeon's event (with a sub-kind of 0 they would
// read "Rune0", which has no text, and the token of event 0).
TEST_F(DungeonGenerationTest, AnEventDungeonsDropsAreNamedByTheirKindAndItsEventsToken) {
  AddRow(Tables().MasterDungeonEventStage, "'Monsters': [0], 'MonsterLookDirection': [true]");
  // The event's number, 2, differs from the row's, 0, so the token's name shows which of the two
  // is used.
  AddRow(Tables().MasterDungeonEventDungeon, R"('EventID': 2, 'Stages': [0], 'DropInfos': [
      {'MonsterIDs': [0], 'EventType': 'Die', 'RewardType': 'DungeonEventToken', 'RewardValue': 3},
      {'MonsterIDs': [0], 'EventType': 'Die', 'RewardType': 'Rune', 'RewardValue': 12, 'Extra': 1}])");
  GenerateMode("DungeonEventDungeon");

  // Nothing is fought here: each planned drop is put into the bag by hand, passing on its Extra,
  // as that is what could add a sub-kind to the name.
  for (const auto& drop : Monsters()[0]->DropInfos) {
    state->takenItems.Add(
        New<DroppedItem>(state, New<GeneralReward>(drop->RewardType, drop->RewardValue, drop->Extra), false));
  }
  EXPECT_EQ(state->GetTakenItemDictionary(false).Keys(), (Texts{"DungeonEventToken2", "Rune"}));
  EXPECT_EQ(Monsters()[0]->DropInfos.Select(&MonsterDropInfo::MineHardCode), (List{0, 1}));
}

}  // namespace
