/*
 * Generates battles from seeds and table rows for the ordinary, corridor, arena, training and
 * story modes and checks the state that comes out before play. Each test changes the fixture's
 * tables, deck or seed first and generates afterwards, since generation reads them at that moment.
 * Expected numbers follow from the fixture's cards, with 100 attack and 50 health each, and
 * monsters with 1000 hit points. IDs of owned cards start at 1 while master rows start at 0, so
 * card 1 is master card 0.
 */
#include "battle/battle_fixture.h"
#include "battle/engine/in_game_popup_box.h"

namespace {

using BattleSetupTest = BattleTest;

TEST_F(BattleSetupTest, ASeedGivesTheSameBattleEveryTime) {
  AddRow(Tables().MasterEquipment, "'Abilities': [{'Target': 'All', 'Magic': 'IncreaseAtk', 'Param1': 0.5}]");
  user->allEquipItems.Add(Fill(New<EquipmentInfo>(), "'objectId': 'sword'"));
  deck->EquippedItems[0] = "sword";
  Fill(seed, "'UseStandardStat': true, 'AdditionalUserHP': 500, 'OverrideBattleUser': {'maxMP': 9}");
  seed->createdAt = DateTime(2024, 9, 13, 22);
  // Taken before generating, so that the later comparison shows whether generation wrote to the
  // seed.
  const uint64_t untouched = DigestOf(*seed);

  const auto state = Generate();
  EXPECT_EQ(DigestOf(*seed), untouched);
  EXPECT_EQ(state->FirstDifference(Generate()), "");
  EXPECT_EQ(state->User->currentHP, 1350 + 500);
  EXPECT_EQ(state->User->maxMP, 9);
  // A generated battle has its cards in the used pile and an empty hand; the GameStart action does
  // the dealing.
  EXPECT_EQ(state->used, deck->CardList);
  EXPECT_EQ(state->hand, (List{EMPTY_ID, EMPTY_ID, EMPTY_ID}));
  // The fixture sets RedMoonDay to 13, and the seed was created on the 13th.
  EXPECT_TRUE(state->isRedMoonDay);
  EXPECT_EQ(std::tuple(state->GetBCB(14)->attribute, state->GetBCB(14)->job),
            std::tuple(CardAttribute::Water, Job::Sorcerer));
}

TEST_F(BattleSetupTest, ADungeonSeedKeepsTheDungeonsDrawsOutOfTheBattle) {
  // Makes generation draw a random number for monster 0, the one draw that this test follows.
  Tables().MasterMonster[0]->RandomInitialTTA = true;
  BattleSnapShot fresh;
  fresh.InitRandomState(seed->seed);
  const double first = fresh.RandomValue();
  // Without a dungeon seed the monster's draw comes from the battle's own sequence, so the battle
  // goes on with the second number.
  EXPECT_EQ(Generate()->RandomValue(), fresh.RandomValue());
  seed->DungeonSeed = 7;
  // With a dungeon seed the monster draws elsewhere, and the battle still has its first number to
  // give.
  EXPECT_EQ(Generate()->RandomValue(), first);
}

TEST_F(BattleSetupTest, StandardStatsKeepEachCardsGradeAlsoForBorrowedOnes) {
  Fill(Tables().MasterCard[0], "'STR': [100, 400]");
  Fill(seed,
       "'UseStandardStat': true, 'AdditionalCards': [{'Level': 1, 'Grade': 1, 'isGuildUserCard': true, 'JobOverride': "
       "'Monk'}]");
  // An empty entry makes no card but keeps its place: the borrowed card is now at index 1 and gets
  // ID -11.
  seed->AdditionalCards.Insert(0, nullptr);
  const auto state = Generate();
  // The attack is the second STR value, 400, although the card's grade stays 0.
  EXPECT_EQ(state->GetBCB(1)->AtkOrigin, 400);
  EXPECT_EQ(state->GetBCB(1)->Grade, 0);
  EXPECT_EQ(std::tuple(state->GetBCB(-11)->Grade, state->GetBCB(-11)->job), std::tuple(1, Job::Monk));
  // The 27 deck cards cost 1 each; the borrowed card adds nothing.
  EXPECT_EQ(state->User->CurCost, 27);
}

TEST_F(BattleSetupTest, ModesBanCardsAndGiveSkills) {
  const int gift = AddMasterSkill()->ID;
  // The same card twice, which the state must hold once.
  seed->BannedCardList = {0, 0};
  seed->AdditionalSkillInfos.Add(
      Fill(New<AdditionalSkillInfo>(), Format("'MasterSkillID': {0}, 'TargetCards': [0, 1]", gift)));
  // Bans and gifts both name master cards. Targets 0 and 1 are therefore the owned cards 1 and 2,
  // and card 3 gets nothing. A banned card receives its gift all the same.
  const auto state = Generate();
  EXPECT_EQ(state->BannedCardList, List{0});
  EXPECT_TRUE(state->GetBCB(1)->IsBanned);
  EXPECT_EQ(state->GetBCB(1)->GetSkills().Select(&MasterSkill::ID), List{gift});
  EXPECT_TRUE(state->GetBCB(2)->HasSkill(gift));
  EXPECT_FALSE(state->GetBCB(3)->HasSkill(gift));
}

// Cards made during the battle read the state's list: it is the seed's, as copies, and never the template's.
TEST_F(BattleSetupTest, TheBattleHoldsItsOwnCopyOfTheGivenSkills) {
  // Marked for all cards, so it would show if the template's list were used.
  seed->battleInfo->AdditionalSkillInfos.Add(Fill(New<AdditionalSkillInfo>(), "'ToAll': true"));
  EXPECT_TRUE(Generate()->AdditionalSkillInfos.Empty());

  const int gift = AddMasterSkill()->ID;
  seed->AdditionalSkillInfos.Add(
      Fill(New<AdditionalSkillInfo>(), Format("'MasterSkillID': {0}, 'TargetCards': [1]", gift)));
  const auto state = Generate();
  ASSERT_EQ(state->AdditionalSkillInfos.Count(), 1);
  EXPECT_NE(state->AdditionalSkillInfos[0], seed->AdditionalSkillInfos[0]);
  // Changes the seed's entry after generation: a state that shared the inner list would now see
  // card 2 as well.
  seed->AdditionalSkillInfos[0]->TargetCards.Add(2);
  EXPECT_EQ(state->AdditionalSkillInfos[0]->TargetCards, List{1});
  EXPECT_EQ(state->AdditionalSkillInfos[0]->MasterSkillID, gift);
}

// Calls CreateBattleUser directly, so that the ratios can be given as arguments, with gear, a
// guild skill, mastery and runes in play at once.
TEST_F(BattleSetupTest, GearGuildAndMasteryAddUp) {
  const auto ability = [](const char* magic, const char* amount) {
    return Format("'Abilities': [{{'Target': 'User', 'Magic': '{0}', {1}}}]", magic, amount);
  };
  AddRow(Tables().MasterEquipment, "'EquipType': 5, " +
                                       ability("IncreaseMaxHPRatio", "'Param1': 0.125, 'Param1Mod': 'MOD_ITEM_LEVEL'") +
                                       ", 'SetEquipInfo': {" + ability("IncreaseRcvRatio", "'Param1': 0.5") + "}");
  for (const char* id : {"a", "b", "c"})
    user->allEquipItems.Add(Fill(New<EquipmentInfo>(), Format("'objectId': '{0}', 'Level': 2", id)));
  // "gone" names no item the player owns and must be passed over without an error.
  deck->EquippedItems = {"", "", "", "gone", "c", "a", "b"};  // "c" is in a slot of the wrong type
  AddRow(Tables().MasterGuildSkill,
         "'Values': [0.25, 0.5], " + ability("IncreaseAtkRatio", "'Param1Mod': 'MOD_SET_VALUE'"));
  user->GuildSkillLevels = {2};
  deck->GuildSkills = {-1, 0};
  for (const auto& mastery : Tables().MasterMastery) mastery->Value = mastery->Type == "Trick" ? 2 : 0.5;
  AddRow(Tables().MasterRune, "'UseCount': 5");
  user->allRunes.Add(Fill(New<RuneInfo>(), "'objectId': 'rune', 'Count': 2"));
  deck->RuneSetting = {"rune", "rune", "rune"};

  const auto player =
      GameMaster::CreateBattleUser(user, deck, {}, /*comfortRatio=*/2, true, true, true, true, List{1}, false,
                                   /*increaseCardStatRatio=*/-0.05, {});
  const CardInfoInBattle& card = *player->cardinfos[0];
  // Halves round up in the first step and the fraction is dropped in the second: 87.5 becomes 88,
  // and 88 * 0.95 = 83.6 becomes 83.
  EXPECT_EQ(card.AtkOrigin, 83);  // 100 * 1.75 / 2 = 88, less a twentieth
  // Likewise 12.5 becomes 13, and 13 * 0.95 = 12.35 becomes 12.
  EXPECT_EQ(card.RcvOrigin, 12);  // 10 * 2.5 / 2 = 13
  EXPECT_EQ(player->maxHP, 27 * 23 * 2);
  // The Trick mastery row was set to 2 above, in place of the fixture's 3.
  EXPECT_EQ(player->MaxSwapChance, 2);
  EXPECT_EQ(player->BaseMultiplier, List<double>::Filled(8, 0.5));
  // The player owns two of the rune but sets it in three slots, so the third slot is left empty.
  // The two filled slots share one object.
  EXPECT_EQ(player->RuneInfos, (List<Ref<RuneInfo>>{user->allRunes[0], user->allRunes[0], nullptr}));

  // The mastery rows answer to the 0 that the fixture puts in the deck; 1 finds no row, and
  // generation throws instead of falling back.
  deck->Mastery[0] = 1;
  EXPECT_THROW(Generate(), KeyError);
}

// Points behave as if rounded to hundredths before the fraction is dropped: 2.994 becomes 2.99 and
// gives 2, 2.996 becomes 3.00 and gives 3. More points than the maximum of 3 give no more chances.
TEST_F(BattleSetupTest, WithoutMasteryTrickPointsGiveTheSwapChances) {
  deck->Mastery.Clear();
  const auto charm =
      AddRow(Tables().MasterEquipment, "'Abilities': [{'Target': 'User', 'Magic': 'IncreaseTrickPoint'}]");
  user->allEquipItems.Add(Fill(New<EquipmentInfo>(), "'objectId': 'charm'"));
  deck->EquippedItems[0] = "charm";
  for (const auto& [points, chances] : {std::pair(2.994, 2), {2.996, 3}, {7.0, 3}}) {
    // The row is changed in place, and the next Generate reads it afresh.
    charm->Abilities[0]->Param1 = points;
    EXPECT_EQ(Generate()->User->MaxSwapChance, chances) << points;
  }
}

TEST_F(BattleSetupTest, DevilsStrengthenTheRedDragonsFoes) {
  MasterTable::Const()->RedDragonBuff = {0.1, 0.2};
  for (const int id : {0, 1, 2}) Tables().MasterCard[id]->Type = "Devil";
  // Three devils in the deck give the list's second value, 0.2, and not the 0.3 that both values
  // would add up to.
  EXPECT_EQ(
      GameMaster::GenerateRedDragonBattleStatus(seed)->User->SumOfBuffs(BuffType::IncreaseAttackKappasFriendRatio),
      0.2);
}

TEST_F(BattleSetupTest, TheCorridorLendsCopiesAndSettlesWildCards) {
  // Master card 27, which the player does not own; the next one, 28, is owned as card 28.
  const int lent = AddMasterCard("'Element': 'Wild', 'Job': 'Magic'")->ID;
  const int owned = AddOwnedCard(AddMasterCard("'Element': 'Wild', 'Job': 'Wild'")->ID)->MasterCardID;
  AddRow(Tables().MasterCorridor,
         Format("'TargetCards': [{0}, {1}], 'TargetCardCopyCnt': 2, 'TargetCardStartLevel': 30, "
                "'StartSwapChance': 1, 'InitManaMax': 7",
                lent, owned));
  deck->CardList = {4, 14, 28};  // a fire shaman, a water sorcerer and the wild card
  // The ID of the corridor row, as text.
  seed->ModID = "0";
  const auto state = GameMaster::GenerateCorridorDungeonBattleStatus(seed);

  // Card 29 is the lent one, numbered after the player's last card. Two copies of each of the two
  // target cards follow from 10000 on.
  EXPECT_EQ(state->used, (List{4, 14, 28, 29, 10000, 10001, 10002, 10003}));
  const auto identity = [&](int id) {
    return std::tuple(state->GetBCB(id)->attribute, state->GetBCB(id)->job, state->GetBCB(id)->Level);
  };
  // Cards 4 and 14 are fire and water, and the wild card becomes Earth, the element they leave
  // out. Its level is raised from 1 to the row's 30.
  EXPECT_EQ(identity(28), std::tuple(CardAttribute::Earth, Job::Knight, 30));
  EXPECT_EQ(identity(29), std::tuple(CardAttribute::Fire, Job::Summoner, 30));
  // A copy takes over the element and job that its original was settled to.
  EXPECT_EQ(identity(10001), identity(29));
  // Eight cards of 50 health make the 400 hit points.
  EXPECT_EQ(std::tuple(state->User->maxHP, state->User->StartSwapChance, state->User->maxMP), std::tuple(400, 1, 7));
  // The lent card and the copies live in the battle alone: the collection keeps its 27 cards and
  // the wild one.
  EXPECT_EQ(user->allCards.Count(), 28);
}

// The template's bans hold in the corridor only when the seed brings a list of its own, even an empty one.
TEST_F(BattleSetupTest, TheCorridorBansByTheWholeListOnlyWhenTheSeedBringsOne) {
  AddRow(Tables().MasterCorridor, "'StartSwapChance': 1");
  seed->ModID = "0";
  const int first = deck->CardList[0];
  // Bans name master cards, so the owned ID has to be translated first.
  seed->battleInfo->BannedCardList = {user->GetCardInfo(first)->MasterCardID};
  EXPECT_FALSE(GameMaster::GenerateCorridorDungeonBattleStatus(seed)->GetBCB(first)->IsBanned) << "no list";
  Fill(seed, "'BannedCardList': []");
  EXPECT_TRUE(GameMaster::GenerateCorridorDungeonBattleStatus(seed)->GetBCB(first)->IsBanned) << "an empty list";
}

// Plays one set of rules through both arena modes. The grade's row decides the arena's stage
// count, 3 here, over the 2 of the arena row.
TEST_F(BattleSetupTest, AnArenaRunHasItsRewardsAndSelectors) {
  const char* rules = R"('PresetDeck': [3, 4], 'CardLevel': 1, 'HandCount': 2, 'MaxHPRatio': 0.5, 'StageCount': 2,
      'CoinRewards': [{'RewardType': 'Gold'}, {'RewardType': 'Gold'}, {'RewardType': 'Gold'}])";
  AddRow(Tables().MasterArena, rules);
  AddRow(Tables().MasterLegendArena, rules);
  AddRow(Tables().MasterArenaGrade, "'StageCount': 3, 'StageBaseDelta': 2, 'StageHealthDelta': 0.5");
  AddRow(Tables().ArenaStage, "'Monsters': [0], 'HealthDelta': 1");
  AddRow(Tables().LegendArenaStage, "'Monsters': [1], 'HealthDelta': 1");
  Tables().MasterCard[5]->ShowArena = true;
  const auto run =
      Fill(New<BattleSeedArena>(), R"('ModID': '0', 'GradeID': 0, 'CardSkinInfos': [{'MasterCardID': 4, 'SkinID': 6}],
      'rewards': [{'RewardType': 'Cash'}, {'RewardType': 'Cash'}])");
  const auto offers = [](const Ref<BattleSnapShot>& state) {
    return state->DungeonInfo->StartPopupBox.Select(
        [](const Ref<InGamePopupBox>& box) { return box.Cast<IGPB_BigCardSelector>()->data; });
  };

  const auto state = GameMaster::GenerateArenaStatus(run);
  const auto& stages = state->DungeonInfo->Stages;
  // Health grows by stage as 1000 * 2 * (1 + 0.5 * stage), with stages counted from 0.
  EXPECT_EQ(stages.Select([](const auto& stage) { return stage->Monsters[0]->health; }),
            (List<int64_t>{2000, 3000, 4000}));
  EXPECT_EQ(stages.Select([](const auto& stage) { return stage->ExtraComponents.Count(); }), (List{2, 2, 1}));
  EXPECT_EQ(stages.Select([](const auto& stage) { return stage->StartPopupBox.Count(); }), (List{0, 1, 0}));
  // Card 5 is the one marked ShowArena, and once the first selector has it the other two have no
  // candidates.
  EXPECT_EQ(offers(state).Select(&BigCardSelectorData::TotalCandidates), (List<List<int>>{{5}, {}, {}}));
  EXPECT_EQ(state->User->cardinfos.Select(&CardInfoInBattle::SkinID), (List{0, 6}));
  // Two cards of 50 health, raised by the MaxHPRatio of a half.
  EXPECT_EQ(state->User->maxHP, 150);
  EXPECT_EQ(offers(GameMaster::GenerateLegendArenaStatus(run)).Select(&BigCardSelectorData::TargetTier), (List{3, 3}));

  // The grade table has row 0 only.
  run->GradeID = 1;
  EXPECT_THROW(GameMaster::GenerateArenaStatus(run), KeyError);
}

TEST_F(BattleSetupTest, ATrainingDungeonIsAsItsRowSays) {
  AddRow(Tables().MasterTrainingDungeon,
         R"('Cards': [0, 1, 2, 3, 4, 5, 6, 7, 8], 'CardLevel': 1, 'ComfortRatio': 1, 'HandCount': 1,
      'MaxHP': 300, 'CurHP': -1, 'DeckOrderOverride': [0, 1], 'Stages': [{'HealthDelta': 2, 'Monsters': [
        {'ID': 0, 'AttackDelta': 0}, {'ID': 1, 'HP': 500, 'CurHP': 200, 'Element': 'Earth'}]}])");
  const auto state = GameMaster::GenerateTrainingDungeonBattleStatus(0);
  const auto& monsters = state->DungeonInfo->Stages[0]->Monsters;
  // The stage's health delta of 2 doubles the 1000 hit points, while an attack delta of 0 leaves
  // no attack.
  EXPECT_EQ(std::tuple(monsters[0]->health, monsters[0]->attack), std::tuple(2000, 0));
  // A hit point value of the monster's own replaces the scaled one: 500, not 2000.
  EXPECT_EQ(std::tuple(monsters[1]->health, monsters[1]->CurrentHP, monsters[1]->atb),
            std::tuple(500, 200, CardAttribute::Earth));
  // A CurHP of -1 sets nothing, so the player starts with the sum of nine cards, 9 * 50 = 450,
  // even though MaxHP is given as 300.
  EXPECT_EQ(std::tuple(state->User->maxHP, state->User->currentHP), std::tuple(300, 450));

  GameMaster engine(state);
  BattleSnapShot& played = *engine.battleStatus;
  // Puts the cards where a running battle has them. With the used pile emptied, what is in it
  // afterwards was moved there by the override.
  played.deck = std::exchange(played.used, {});
  played.User->BaseMultiplier = {1, 1};
  engine.ApplyOverrideStatus(
      Json("{'Turn': 4, 'ToUsedCardIDs': [2, 5], 'RemoveCardSkill': [0], 'Flush': 1.5}").AsMap());
  EXPECT_EQ(played.turn, 4);
  // The cards end up in the reverse of the order in which they were listed.
  EXPECT_EQ(played.used, (List{5, 2}));
  EXPECT_TRUE(played.GetBCB(5)->SkillMetaDatas.Empty());
  // Flush sets the second multiplier and leaves the first as it was.
  EXPECT_EQ(played.User->BaseMultiplier, (List{1.0, 1.5}));
}

TEST_F(BattleSetupTest, AStoryDrawsItsStagesAndTellsItsTale) {
  AddRow(Tables().MasterStoryDungeonDungeon,
         R"('PresetDeck': [0], 'CardLevel': 1, 'StageCount': 3, 'StageHealthDelta': 0.5,
      'GlobalMonsterSkills': [0], 'StartStory': 'none', 'EndStory': 'THE_END', 'StartSwapChance': 1, 'MaxSwapChance': 3)");
  AddRow(Tables().MasterStoryDungeonStage, "'ForceStage': -1, 'Monsters': [0], 'HealthDelta': 1");
  AddRow(Tables().MasterStoryDungeonStage, "'ForceStage': 1, 'Monsters': [1], 'HealthDelta': 2");
  const auto state = GameMaster::GenerateStoryDungeonBattleStatus(0, 5);
  const auto& stages = state->DungeonInfo->Stages;
  // ForceStage counts from 0, and -1 leaves a row free to be drawn. The forced row takes the
  // middle stage with 1000 * 2 * 1.5 = 3000; the free one fills the others with factors 1 and 2.
  EXPECT_EQ(stages.Select([](const auto& stage) { return stage->Monsters[0]->health; }),
            (List<int64_t>{1000, 3000, 2000}));
  EXPECT_EQ(stages[2]->Monsters[0]->skill, List{0});
  // A start story of "none" opens no box, while the end story goes to the last stage.
  EXPECT_TRUE(state->DungeonInfo->StartPopupBox.Empty());
  EXPECT_EQ(stages[2]->EndPopupBox[0].Cast<IGPB_Story>()->data->Story, "THE_END");
  // The row's StartSwapChance becomes the current count, and its MaxSwapChance becomes the user's
  // StartSwapChance.
  EXPECT_EQ(std::tuple(state->User->CurrentSwapChance, state->User->StartSwapChance), std::tuple(1, 3));
}

TEST_F(BattleSetupTest, AGeneratedBattleStartsWithCardsDealt) {
  const auto state = StartBattle()->battleStatus;
  EXPECT_FALSE(state->field.Contains(EMPTY_ID));
  // Of the 27 cards, three are on the field and three in the hand.
  EXPECT_EQ(state->deck.Count(), 21);
  EXPECT_EQ(state->User->CurrentSwapChance, 3);
}

}  // namespace
