/*
 * Builds the master tables, player, deck and seed that battle tests start from, and turns the seed
 * into a running engine. Table rows get their position as ID, so the order in which the
 * constructor adds them decides what the numbers in the tests mean. The seed refers to the same
 * user and deck objects as the fixture, so a test may change those after construction and the next
 * generated battle follows.
 */
#include "battle/battle_fixture.h"

BattleTest::BattleTest() {
  Tables().ConstValue.Clear();
  AddRow(Tables().ConstValue, R"('StartTrickCnt': 3, 'MaxTrickPoint': 3, 'RedMoonDay': 13,
      'TRSkillSlotPrice': [10, 20], 'TrCostByGrade': [1, 2], 'FriendCardLevelCount': 1)");
  AddRow(Tables().MasterUserLevel, "'Level': 1, 'TotalCost': 100");
  // Must be the first skill row: ID 0 is what stands for no skill.
  AddMasterSkill("'MaxLv': 0");
  AddRow(Tables().MasterMonsterSkill, "'Type': 'None', 'Condition': 'None'");
  for (const char* element : {"Fire", "Water", "Earth"}) AddMasterMonster()->Element = element;

  for (const MasteryType type : EnumValues<MasteryType>()) {
    // Trick gives the 3 swap chances, the types up to Earth in enum order get 1, and the rest 0.
    const int value = type == MasteryType::Trick ? 3 : type <= MasteryType::Earth ? 1 : 0;
    AddRow(Tables().MasterMastery, Format("'Type': '{0}', 'Value': {1}", type, value));
    deck->Mastery.Add(0);
  }

  user->Level = 1;
  // The jobs run through within one element before the next begins. Slot 13, for example, holds
  // master card 13 and owned card 14, because owned IDs start at 1.
  for (int slot = 0; slot < DECK_SLOT_COUNT; ++slot) {
    const Ref<MasterCard> row = AddMasterCard();
    row->Element = EnumName(static_cast<CardAttribute>(slot / JOB_COUNT));
    row->Job = EnumName(static_cast<Job>(slot % JOB_COUNT));
    deck->CardList.Add(AddOwnedCard(row->ID)->ID);
  }

  seed->seed = 1;
  seed->Mod = "Test";
  seed->userInfo = user;
  seed->battleSetting = deck;
  seed->battleInfo = New<BattleSnapShot>();
  SetStages({{0, 1, 2}});
}

Ref<MasterCard> BattleTest::AddMasterCard(std::string_view fields) {
  // The defaults are read first and the caller's fields second, so a field given twice keeps the
  // caller's value.
  return Fill(AddRow(Tables().MasterCard, R"('Element': 'Fire', 'Job': 'Knight', 'Tier': 1, 'Cost': 1, 'MaxLv': 99,
      'LvLimit': [20, 40], 'MinSTR': 100, 'STR': [100], 'TrMinSTR': 200, 'TrSTR': [200], 'AtkRatio': 1, 'RcvRatio': 0.1,
      'HthRatioMin': 0.5, 'HthRatioMax': 0.5, 'AtkCnt': 1, 'RcvCnt': 1, 'HeroPieceShareCardID': -1)"),
              fields);
}

Ref<MasterSkill> BattleTest::AddMasterSkill(std::string_view fields) {
  return Fill(AddRow(Tables().MasterSkill, R"('CardMagic': 'None', 'MonMagic': 'None', 'UserMagic': 'None',
      'DungeonMagic': 'None', 'CardTarget': 'None', 'MonTarget': 'None', 'ActivateTiming': 'None',
      'ActivateCondition': 'None', 'Param1Mod': 'None', 'Param2Mod': 'None', 'Param1': [0], 'Param2': [0], 'MaxLv': 1)"),
              fields);
}

Ref<MasterMonster> BattleTest::AddMasterMonster(std::string_view fields) {
  return Fill(AddRow(Tables().MasterMonster,
                     "'Element': 'Fire', 'HPPerLevel': 1000, 'APPerLevel': 100, 'Turn': 3, 'Score': 100"),
              fields);
}

Ref<CardInfo> BattleTest::AddOwnedCard(int masterCardID) {
  auto card = New<CardInfo>();
  // One past the count is unique as long as no card is taken out of the collection.
  card->ID = user->allCards.Count() + 1;
  card->MasterCardID = masterCardID;
  card->Level = card->SkillLevel1 = card->SkillLevel2 = card->SkillLevel3 = 1;
  card->UpdateBasicInfo();
  user->allCards.Add(card);
  return card;
}

// Drops the earlier stages. The same two deltas go to every monster: a health delta of 2 makes
// 2000 hit points of the usual 1000.
void BattleTest::SetStages(const StageList& masterMonsterIDs, double healthDelta, double attackDelta) {
  seed->battleInfo->DungeonInfo->Stages = masterMonsterIDs.Select([&](const List<int>& ids) {
    auto stage = New<StageInfo>();
    for (const int id : ids) {
      auto monster = New<MonsterInfo>();
      monster->MasterMonsterID = id;
      monster->HealthDelta = healthDelta;
      monster->AttackDelta = attackDelta;
      stage->Monsters.Add(monster);
    }
    return stage;
  });
}

// Reads the seed at the time of the call, so changes to the tables, user, deck or stages have to
// come before it. Until GameStart the cards lie undealt.
Ref<GameMaster> BattleTest::StartBattle() const {
  auto engine = New<GameMaster>(Generate());
  engine->Action(New<UserAction>("GameStart"));
  return engine;
}
