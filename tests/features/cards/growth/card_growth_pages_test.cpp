#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/transcendence_menu.h"
#include "testing.h"

namespace {

class CardGrowthPagesTest : public PlayerTest {
 protected:
  static Ref<CardInfo> Card(const Ref<MasterCard>& master, std::string_view fields) {
    const auto card = New<CardInfo>();
    card->MasterCardID = master->ID;
    return Fill(card, fields);
  }
  static Ref<TrSkill> Skill(int id, int tier) {
    const auto skill = New<TrSkill>();
    skill->ID = id;
    skill->Tier = tier;
    return skill;
  }
};

// A group's steps as its cards' stars stand: each owned card counts its grade and transcendence grade from one.
TEST_F(CardGrowthPagesTest, AGroupsStepsFollowItsOwnedCardsStars) {
  Tune("'CardGroupCollectionStepStar': 4");
  const auto group = New<MasterCardGroup>();
  group->Cards = {0, 1};
  const auto stars = [&](int grade, int trGrade, int id = 1) {
    return Fill(New<CardInfo>(), Format("'ID': {0}, 'Grade': {1}, 'TrGrade': {2}", id, grade, trGrade));
  };
  const Ref<CardInfo> notOwned = stars(5, 5, CardInfo::NOT_OWNED_ID);
  struct Row {
    List<Ref<CardInfo>> cards;
    int claimed, reached, next;
    bool claimable;
  };
  for (const Row& row : List<Row>{
           {{stars(3, 3), stars(0, 0)}, 2, 2, 12, false},  // 8 stars, both steps claimed: the next step is the third
           {{stars(3, 4), stars(0, 0)}, 0, 2, 12, true},   // 9 stars reach two steps
           {{stars(2, 1), notOwned}, 1, 1, 8, false},      // 5 stars; a card not owned counts nothing
       }) {
    const CardGroupProgress p = CardGroupProgress::Of(*group, row.cards, {row.claimed});
    EXPECT_EQ(p.last, 6) << "two cards of twelve stars each, four stars a step";
    EXPECT_EQ(p.reached, row.reached);
    EXPECT_EQ(p.next, row.next);
    EXPECT_EQ(p.Claimable(), row.claimable);
  }
  EXPECT_FALSE(CardGroupProgress::Of(*group, {}, {6}).Open()) << "all six steps claimed";
  EXPECT_EQ(CardGroupProgress::Of(*group, {}, {}).claimed, 0) << "a group the player never claimed";
}

// The evolve page names the next step's grades, caps and cost; from the top ordinary grade it is a transcendence step.
TEST_F(CardGrowthPagesTest, TheEvolvePageTakesTheCostOfTheNextGradeOrdinaryOrTranscended) {
  const Ref<MasterCard> master =
      AddMasterCard("'LvLimit': [20, 35], 'MaxLv': 50, 'EvolveConditions': [1, 2], 'TrEvolveConditions': [3, 4]");
  auto& conditions = Tables().EvolveCondition;
  conditions.Clear();
  for (int id = 0; id < 5; ++id) AddRow(conditions, Format("'FireGem': {0}", id * 10));

  const EvolveMenu::Step first = EvolveMenu::StepOf(*Card(master, "'Grade': 0"));
  EXPECT_EQ((std::tuple{first.curGrade, first.curIsTr, first.curCap, first.nextGrade, first.nextCap}),
            (std::tuple{0, false, 20, 1, 35}));
  EXPECT_EQ(EvolveMenu::ConditionOf(*Card(master, "'Grade': 1"))->FireGem, 20);

  const Ref<CardInfo> top = Card(master, "'Grade': 2, 'TrGrade': -1");
  const EvolveMenu::Step trStep = EvolveMenu::StepOf(*top);
  EXPECT_EQ(
      (std::tuple{trStep.curGrade, trStep.curIsTr, trStep.curCap, trStep.nextGrade, trStep.nextIsTr, trStep.nextCap}),
      (std::tuple{2, false, 50, 0, true, 20}));
  EXPECT_TRUE(EvolveMenu::IsTrStep(*top));
  EXPECT_EQ(EvolveMenu::ConditionOf(*top)->FireGem, 30) << "the first transcendence cost";
  EXPECT_EQ(EvolveMenu::ConditionOf(*Card(master, "'Grade': 2, 'TrGrade': 4, 'IsTr': true"))->FireGem, 40)
      << "a grade past the list takes its last cost";
}

// What a re-draw's gauge shows: the server's multiplier read back from the count, and prices by the card's tier.
TEST_F(CardGrowthPagesTest, TheRedrawReadsTheBonusBackFromTheCountAndPricesByTier) {
  Tune(
      "'TRSkillGuaranteeScore': [10, 20, 30], 'TRMulliganPriceByTier': [5, 10], 'TRBasePriceByTier': [50, 100], "
      "'TRMulliganCnt': 3");
  const List<Ref<TrSkill>> drawn = {Skill(0, 0), Skill(1, 1), Skill(2, 2)};
  EXPECT_EQ(TranscendenceMenu::BonusRatio(220, 100, drawn), 2) << "scores 10, 20 and 30 raised the count by 120";
  EXPECT_EQ(TranscendenceMenu::BonusRatio(190, 100, drawn), 1);
  EXPECT_EQ(TranscendenceMenu::BonusRatio(190, 100, {}), 0) << "no candidates, no ratio";
  EXPECT_EQ(TranscendenceMenu::GetMulliganPrice(1), 10);
  EXPECT_EQ(TranscendenceMenu::GetTrPrice(1), 100 + 10 * 4) << "the base and the free re-draws and one more";

  const Ref<CardInfo> card = Fill(New<CardInfo>(), "'GuaranteeSkillID': 7, 'AutoTargetTRSkillIDs': [3, -1]");
  EXPECT_TRUE(TranscendenceMenu::IsTargetSkillID(*card, 7));
  EXPECT_TRUE(TranscendenceMenu::IsTargetSkillID(*card, 3));
  EXPECT_FALSE(TranscendenceMenu::IsTargetSkillID(*card, -1)) << "an empty place is never a target";
}

// A candidate's roll shows each pooled icon at most once and always stops on the candidate itself.
TEST_F(CardGrowthPagesTest, ARollEndsOnItsOwnSkillAndUsesAShortPoolOnce) {
  const List<Ref<TrSkill>> pool = {Skill(1, 0), Skill(2, 0), Skill(3, 1)};
  const Ref<TrSkill> own = Skill(9, 2);
  const List<Ref<TrSkill>> roll = TrSkillViewer::RollOf(pool, 15, own);
  ASSERT_EQ(roll.Count(), 4);
  EXPECT_EQ(roll.Last(), own);
  for (const auto& skill : pool) EXPECT_EQ(roll.Count([&](const auto& shown) { return shown == skill; }), 1);
  EXPECT_EQ(TrSkillViewer::RollOf(pool, 2, own).Count(), 3);
  EXPECT_EQ(TrSkillViewer::RollOf({}, 15, own).Items(), (std::vector{own}));
}

}  // namespace
