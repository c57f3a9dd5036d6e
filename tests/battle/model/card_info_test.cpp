/*
 * Checks what a card works out from its master row and its owner's fields: experience, stats,
 * cost, skills, element and job, sort order and shown texts. Most tests build a card through Own,
 * which adds both rows and then has the card derive its values with UpdateBasicInfo. A test that
 * changes a field those values rest on calls UpdateBasicInfo again before it reads the result. The
 * cards belong to the fixture's user, so tests about teams and lent cards act on that user's
 * collection.
 */
#include "battle/battle_fixture.h"
#include "battle/model/tr_skill.h"
#include "core/enum_util.h"

namespace {

class CardInfoTest : public BattleTest {
 protected:
  // UpdateBasicInfo comes last because the owner's fields are filled in after the card exists;
  // without it the derived stats, cost and skills would not reflect them.
  Ref<CardInfo> Own(std::string_view masterFields, std::string_view cardFields = "") {
    const auto card = Fill(AddOwnedCard(AddMasterCard(masterFields)->ID), cardFields);
    card->UpdateBasicInfo();
    return card;
  }
  // The cost lives in a new MasterTR row and reaches the skill through its ID, while the granted
  // master skill is named by SkillParam1.
  static Ref<TrSkill> TrSkillGranting(int masterSkillID, int cost = 0) {
    auto skill = New<TrSkill>();
    skill->ID = AddRow(Tables().MasterTR, Format("'Cost': {0}", cost))->ID;
    skill->SkillParam1 = masterSkillID;
    skill->SkillParam2 = 1;
    return skill;
  }
};

TEST_F(CardInfoTest, ExperienceCurvesAndTheirInversesAgree) {
  const auto card = Own("'GrowthBase': 10, 'GrowthRatio': 4, 'BTAddLevelBaseExp': 100, 'BTAddLevelIncExp': 50");
  // Step n costs 10 + 4n, so the totals are 14, 14 + 18 = 32 and 32 + 22 = 54.
  EXPECT_EQ((List{0, 1, 2, 3}.Select([&](int level) { return card->GetAccExp(level); })), (List{0, 14, 32, 54}));
  // Levels start at 1 and rise on reaching a total exactly: 13 is still level 1, 14 is level 2.
  EXPECT_EQ((List{0, 13, 14, 31, 32}.Select([&](int exp) { return card->GetLevelFromExp(exp); })),
            (List{1, 1, 2, 2, 3}));
  // Here level 0 already has a price of 100, and the steps after it grow by 50 each time: 100, 100
  // + 50, 150 + 100. Level -1 costs nothing, which gives the inverse a floor of 0.
  EXPECT_EQ((List{-1, 0, 1, 2}.Select([&](int level) { return card->GetAccBTExp(level); })), (List{0, 100, 150, 250}));
  EXPECT_EQ((List{99, 100, 149, 150, 250}.Select([&](int exp) { return card->GetBTAddLevelFromExp(exp); })),
            (List{0, 1, 1, 2, 3}));
}

TEST_F(CardInfoTest, ARevisionLendsStatsAndIsUndoneEvenByAnError) {
  Fill(MasterTable::Const(), "'PSLogBase': [9, 18], 'PSAddValue': [0, 10], 'PSMultiplier': 5");
  const auto card = Own("'Tier': 3, 'STR': [150, 300], 'PlusStat': [2, 0, 0]", "'IsTr': true, 'TrGrade': 0, 'Plus': 5");
  EXPECT_EQ(card->attack(), 200 + 20);  // log10(10 + 18 * 5) * 5 * 2

  // The standard revision evens out level, grade and transcendence; the plus stays, as in the lab's battle.
  card->SetReviseType(CardInfo::StatReviseType::Standard);
  // The revise type is set first and the stats are derived anew, which lifts the strength part
  // from 200 to the upper bound of STR, 300.
  card->UpdateBasicInfo();
  EXPECT_EQ(card->attack(), 300 + 20);

  // A job that can't be read makes the update throw while the revision is in force. The card's own
  // level, grade, plus and transcendence must still be back in place afterwards, or the lent
  // values would stay on the owner's card.
  card->GetMasterCard()->Job = "Cook";
  EXPECT_THROW(card->UpdateBasicInfo(), FormatError);
  EXPECT_EQ(std::tuple(card->Level, card->Grade, card->Plus, card->IsTr), std::tuple(1, 0, 5, true));
}

TEST_F(CardInfoTest, CostAddsUpItsParts) {
  Fill(MasterTable::Const(), "'PlusToCost': true, 'PlusToCostHeroRatio': 0.5, 'PSLogBase': [1], 'PSAddValue': [1]");
  const auto card =
      Own("'Tier': 2, 'Cost': 20, 'PlusStat': [0, 0, 0]", "'IsTr': true, 'TrGrade': 7, 'Plus': 20, 'BTDecCost': 1");
  card->TrSkill = TrSkillGranting(AddMasterSkill()->ID, 3);
  card->UpdateBasicInfo();
  // The second call replaces the first: the sum below holds 2 once, not 4, and comes to 23.
  card->SetCost(2);
  card->SetCost(2);
  EXPECT_EQ(card->GetCost(), 20 - 5 + 3 + 4 + 2 - 1);
  card->Clear();
  EXPECT_EQ(card->GetCost(), 19);
  // A banned card is derived without its skills, so the list is empty as well as the cost lower.
  card->UpdateBasicInfo(0, /*isBanned=*/true);
  EXPECT_EQ(card->GetCost(), 16);
  EXPECT_TRUE(card->MasterSkills().Empty());
}

TEST_F(CardInfoTest, TranscendenceSlots) {
  const auto card = Own("", "'TRSkillSlotStates': [-99, 0, -99]");
  const int plain = AddMasterSkill()->ID;
  const int wild = AddMasterSkill("'CardMagic': 'WildJob'")->ID;
  card->TrSkill = TrSkillGranting(0);
  card->TRSkills = {TrSkillGranting(plain), TrSkillGranting(wild), TrSkillGranting(wild)};
  // Slot 0 is TrSkill and slot n is TRSkills[n - 1]. Slot 2 hands out its skill although it counts
  // as locked below, so a caller that cares about the lock has to ask TrSlotIsLocked itself.
  EXPECT_EQ(card->GetTrSkill(2), card->TRSkills[1]);
  EXPECT_FALSE(card->GetTrSkill(3));
  // The same skill sits in slots 2 and 3; the lower slot is returned.
  EXPECT_EQ(card->GetTrSkillIdx(wild), 2);
  EXPECT_EQ(card->GetWildTrSkillIdx(), -1);  // it looks at slots 0 and 1 only
  EXPECT_EQ((List{0, 1, 2, 3}.Where([&](int slot) { return card->TrSlotIsLocked(slot); })), (List{2, 3}));
}

// An element's name as master data writes it, or its number; anything else is the data's mistake.
TEST_F(CardInfoTest, AnElementIsReadByItsExactNameOrItsDigits) {
  EXPECT_EQ(Util::GetAtb("Random"), 5);
  EXPECT_EQ(Util::GetAtb("Wild"), 3);
  EXPECT_EQ(Util::GetAtb("3"), 3);
  // A number is taken as it stands, even one with no element behind it.
  EXPECT_EQ(Util::GetAtb("7"), 7);
  // Names are matched by case and without trimming, signs are refused, and a number too long for
  // an int throws instead of wrapping.
  for (const char* wrong : {"wild", " Wild", "Wild ", "-1", "+3", "", "Original", "99999999999"}) {
    EXPECT_THROW(Util::GetAtb(wrong), FormatError) << wrong;
  }
}

TEST_F(CardInfoTest, ADeckSlotLendsItsElementAndJobButNotToAClone) {
  // Slots run nine to an element, so water starts at 9 and its shaman is 9 + 3 = 12.
  constexpr int kWaterShaman = 12;
  const auto card = Own("");
  card->SetTempCardIndex(kWaterShaman);
  EXPECT_EQ(std::tuple(card->GetAtb(), card->GetJob(), card->GetClass()),
            std::tuple(CardAttribute::Water, Job::Shaman, JobCategory::Magic));
  EXPECT_EQ(card->GetAtb(nullptr), CardAttribute::Fire);  // in a battle the card has its own

  // The clone falls back to the master row's fire knight, since the lent slot is not copied with
  // it.
  const auto clone = Clone(card);
  EXPECT_EQ(std::tuple(clone->GetAtb(), clone->GetJob(), clone->GetClass()),
            std::tuple(CardAttribute::Fire, Job::Knight, JobCategory::Sword));
}

TEST_F(CardInfoTest, OnlyALearntWildSkillOpensOtherSlots) {
  constexpr int kWaterKnight = 9;
  constexpr int kFireShaman = 3;
  const int wildElement = AddMasterSkill("'CardMagic': 'WildAtb'")->ID;
  const auto card = Own(Format("'Skill1': {0}", wildElement), "'SkillLevel1': 0");
  // True means the slot is refused. At skill level 0 the wild skill counts for nothing, so the
  // card fits its own slot 0 but not the water knight's.
  EXPECT_FALSE(card->CheckInvalidCardIndex(0));
  EXPECT_TRUE(card->CheckInvalidCardIndex(kWaterKnight));

  card->SkillLevel1 = 1;
  card->UpdateBasicInfo();
  EXPECT_EQ(card->atb, CardAttribute::Wild);
  EXPECT_FALSE(card->CheckInvalidCardIndex(kWaterKnight));
  // The element is wild now but the job is still knight, so a shaman's slot stays shut.
  EXPECT_TRUE(card->CheckInvalidCardIndex(kFireShaman));

  // A job category in place of a job opens the slots of that category: slot 2 is a sword job, the
  // shaman is magic.
  const auto anySword = Own("'Job': 'Sword'");
  EXPECT_FALSE(anySword->CheckInvalidCardIndex(2));
  EXPECT_TRUE(anySword->CheckInvalidCardIndex(kFireShaman));
}

TEST_F(CardInfoTest, TeamBonusComesFromOtherCardsOfTheSameSlot) {
  MasterTable::Const()->TeamBonusRatio = 0.25;
  // The results of Own are dropped because the cards stay in the user's collection, where
  // CalcTeamBonus finds them. The first bonus is 300 * 0.25 = 75.
  Own("'MinSTR': 300, 'HthRatioMin': 5");
  Own("'Tier': 4");
  const auto knight = user->allCards[0];
  knight->CalcTeamBonus(user);
  EXPECT_EQ(knight->cardStat->teamBonus, (List{75, 7, 50}));  // health is capped at the card's own
}

TEST_F(CardInfoTest, ALentCardIsCutDownToThePlayersLevel) {
  // This raises the player's level, which caps what is lent: 80 becomes 30 and the grade drops
  // from 2 to 1, while 25 is under the cap and passes unchanged. Transcendence is taken off too,
  // but a guild user's card is left alone.
  user->allCards[0]->Level = 30;
  const auto lend = [&](std::string_view fields) {
    const auto card = New<CardInfo>(Fill(Fill(New<CardInfoBase>(), "'ID': -10, 'Grade': 2"), fields));
    card->AdjustFriendCardLevel(user);
    return std::tuple(card->level(), card->grade(), card->IsTr);
  };
  EXPECT_EQ(lend("'Level': 80"), std::tuple(30, 1, false));
  EXPECT_EQ(lend("'Level': 25"), std::tuple(25, 2, false));
  EXPECT_EQ(lend("'Level': 99, 'TrLevel': 5, 'IsTr': true"), std::tuple(30, 1, false));
  EXPECT_EQ(lend("'Level': 80, 'isGuildUserCard': true"), std::tuple(80, 2, false));
}

TEST_F(CardInfoTest, AMockCardHasTheSkillsOfItsGrade) {
  const int skill = AddMasterSkill("'MaxLv': 2")->ID;
  const int id =
      AddMasterCard(
          Format("'Skill1': {0}, 'Skill2': {0}, 'Skill3': {0}, 'Skill2ReqGrade': 2, 'Skill3ReqGrade': 3", skill))
          ->ID;
  const auto grown = CardInfo::CreateMockCardInfo(-1, id);
  EXPECT_EQ(std::tuple(grown->level(), grown->grade()), std::tuple(99, 2));
  // At grade 2 the first skill reaches its MaxLv of 2, the second has just opened at 1, and the
  // third stays at 0 because it needs grade 3.
  EXPECT_EQ(grown->skillLVs, (List{2, 1, 0}));
  EXPECT_EQ(CardInfo::CreateMockCardInfo(-1, id, 1, 0, false, false, 0, 1)->skillLVs, (List{1, 1, 0}));
}

TEST_F(CardInfoTest, ListsShowTheEverydayTransformation) {
  const auto form = [](const char* condition, int cardID) {
    const auto row = AddMasterSkill("'CardMagic': 'Transform', 'CardTarget': 'Me'");
    row->ActivateCondition = condition;
    row->ExtraParams.Set("TransformCardID", cardID);
    return row->ID;
  };
  const auto skill = AddMasterSkill();
  // The red moon form is listed first, so getting 6 shows that the condition decides and not the
  // order. A card without a transformation answers -1.
  skill->SubSkillIDs = {form("RedMoonDay", 5), form("!RedMoonDay", 6)};
  EXPECT_EQ(Own(Format("'Skill2': {0}", skill->ID))->GetTransformableMasterCardId(), 6);
  EXPECT_EQ(user->allCards[0]->GetTransformableMasterCardId(), -1);
}

TEST_F(CardInfoTest, CollectionsSortBySlotThenByGrowth) {
  const auto veteran = Own("", "'Level': 50");
  const auto transcended = Own("", "'IsTr': true, 'TrGrade': 0");
  const auto waterKnight = Fill(user->allCards[9], "'Level': 99");
  // The list starts in exactly the reverse of the expected order. Slot outranks growth, so the
  // level 99 water knight still ends last.
  List<Ref<CardInfo>> cards = {waterKnight, user->allCards[0], veteran, transcended};
  cards.Sort([](const auto& a, const auto& b) { return a->CompareCardInfo(b) < 0; });
  EXPECT_EQ(cards, (List{transcended, veteran, user->allCards[0], waterKnight}));
}

TEST_F(CardInfoTest, MythEnchantsGetDearerUntilTheNextDay) {
  Fill(MasterTable::Const(), "'MythEnchantPriceBase': 10, 'MythEnchantPriceInc': 2.5");
  const auto myth = Own("'Tier': 4", "'LastEnchantCount': 2");
  myth->LastEnchantDate = DateTime(2024, 3, 1, 8);
  SetServerNow(DateTime(2024, 3, 1, 23));
  // The second enchant of the day costs 10 + 2.5, and the fraction is dropped.
  EXPECT_EQ(myth->GetEnchantMythPrice(), 12);
  // Only 17 hours have passed since the last enchant, but the calendar day has changed, and that
  // is what resets the price.
  SetServerNow(DateTime(2024, 3, 2, 1));
  EXPECT_EQ(myth->GetEnchantMythPrice(), 0);
  // The server prices by its call's moment, whatever the clock reads by then.
  EXPECT_EQ(myth->GetEnchantMythPrice(DateTime(2024, 3, 1, 23, 59, 59)), 12);
}

TEST_F(CardInfoTest, Texts) {
  EXPECT_EQ((List{0, 999, 2000, 2'540'000}.Select(FormatSnowmanWeight)),
            (List<std::string>{"0kg", "999kg", "2t", "2.5kt"}));
  SetTexts({{"CODE_MAX_BT_ADD_LEVEL_LV", "Max"}, {"CODE_MAX_BT_DEC_COST_LV", "Cost"}});
  const auto card = Own("'Tier': 3, 'SubTier': 1, 'ReqBTLevelForDecCost': [2, 4]");
  // The colour marks what this level raises. Level 3 has passed one of the two cost thresholds, 2
  // and 4, but the cost step came at level 2, so that line stays plain; level 4 raises both.
  EXPECT_EQ(card->GetBTStatus(3, true), "[48ff1d]Max Lv.3[-]\nCost Lv.1");
  EXPECT_EQ(card->GetBTStatus(4, true), "[48ff1d]Max Lv.4[-]\n[48ff1d]Cost Lv.2[-]");
  EXPECT_EQ(card->GetCardFrameSpriteName(), "card_frame_main_3_1");
}

}  // namespace
