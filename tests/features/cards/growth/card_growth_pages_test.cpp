/*
 * Checks the rules behind the growth, collection and piece screens without opening a screen, by
 * handing small made-up cards, skills and stacks to the functions that the screens calculate with.
 * Those functions look up limits, costs and chances in the tuned constants and master tables, so a
 * test sets these before it asks for a result. Expected values therefore depend on the rows and
 * constants set within the same test, and changing one of them means working the numbers out
 * again.
 */
#include "battle/model/card_info.h"
#include "battle/model/tr_skill.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_table.h"
#include "data/master/master_tr.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "features/cards/book/card_book.h"
#include "features/cards/collection/card_collection.h"
#include "features/cards/growth/essence_popup.h"
#include "features/cards/growth/evolve_menu.h"
#include "features/cards/growth/tr_info_popups.h"
#include "features/cards/growth/transcendence_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/cards/pieces/card_piece_book.h"
#include "testing.h"

namespace {

class CardGrowthPagesTest : public PlayerTest {
 protected:
  // The card refers to its master by ID alone, so the master must already be in the tables when a
  // rule looks up its caps or costs.
  static Ref<CardInfo> Card(const Ref<MasterCard>& master, std::string_view fields) {
    const auto card = New<CardInfo>();
    card->MasterCardID = master->ID;
    return Fill(card, fields);
  }
  // The tier is the part that counts in the scores: it picks the entry of the guarantee score
  // list, starting from 0.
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
  // Its grades are the highest on purpose of the check: counted, they would add twelve stars to
  // the third row's five and raise its reached steps from 1 to 4.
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
    // The next goal lies one step past the greater of claimed and reached, in stars: with 0
    // claimed and 2 reached it is (2 + 1) * 4 = 12. A reward is claimable only while reached is
    // above claimed.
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
  // The level cap comes from LvLimit by grade, and from MaxLv once the grade runs past that list:
  // 20, 35, then 50. The two condition lists hold IDs of EvolveCondition rows, one for each step.
  const Ref<MasterCard> master =
      AddMasterCard("'LvLimit': [20, 35], 'MaxLv': 50, 'EvolveConditions': [1, 2], 'TrEvolveConditions': [3, 4]");
  auto& conditions = Tables().EvolveCondition;
  conditions.Clear();
  // Each row's cost is ten times its position, so the cost read back tells which condition was
  // chosen: 20 means condition 2.
  for (int id = 0; id < 5; ++id) AddRow(conditions, Format("'FireGem': {0}", id * 10));

  const EvolveMenu::Step first = EvolveMenu::StepOf(*Card(master, "'Grade': 0"));
  EXPECT_EQ((std::tuple{first.curGrade, first.curIsTr, first.curCap, first.nextGrade, first.nextCap}),
            (std::tuple{0, false, 20, 1, 35}));
  EXPECT_EQ(EvolveMenu::ConditionOf(*Card(master, "'Grade': 1"))->FireGem, 20);

  // A TrGrade of -1 stands for a card not yet transcended, so adding one gives transcendence grade
  // 0, the first entry of TrEvolveConditions. The cap starts over with it, from 50 back to
  // LvLimit's first 20.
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
  // A rise of 90 over a score of 60 is 1.5, and the fraction is dropped.
  EXPECT_EQ(TranscendenceMenu::BonusRatio(190, 100, drawn), 1);
  // With no candidates the score sum is 0, so this case must be answered before the division.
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
  // The limit counts the pooled icons only; the skill's own icon comes on top, so a limit of 2
  // gives three.
  EXPECT_EQ(TrSkillViewer::RollOf(pool, 2, own).Count(), 3);
  EXPECT_EQ(TrSkillViewer::RollOf({}, 15, own).Items(), (std::vector{own}));
}

// Chances are shares of what may appear for the card at the grade: a skill of chance 0 is listed nowhere.
TEST_F(CardGrowthPagesTest, TheChanceTableListsSharesByTierAndChanceAtTheGrade) {
  auto& skills = Tables().MasterTR;
  // The shares are taken over the whole table and rows are reached by position below, so leftover
  // rows would change both.
  skills.Clear();
  AddRow(skills, "'Tier': 1, 'Chance': 10, 'MaxGrade': 5");
  AddRow(skills, "'Tier': 1, 'Chance': 30, 'MaxGrade': 5");
  AddRow(skills, "'Tier': 0, 'Chance': 0, 'MaxGrade': 5");
  AddRow(skills, "'Tier': 0, 'Chance': 40, 'MinGrade': 3, 'MaxGrade': 5");
  const Ref<CardInfo> card = Card(AddMasterCard(), "'TrGrade': -1");
  // The grade asked about is the argument, not the card's own TrGrade of -1. At grade 0 the row
  // with MinGrade 3 is out and the total is 10 + 30 = 40, hence 75% and 25%.
  const auto rows = TRSkillChancePopup::GetTrSkillChanceData(card, 0);
  ASSERT_EQ(rows.Count(), 2);
  EXPECT_EQ(rows[0].chance, "75.0000%") << "the larger chance first within a tier";
  EXPECT_EQ(rows[1].chance, "25.0000%");
  const auto third = TRSkillChancePopup::GetTrSkillChanceData(card, 3);
  ASSERT_EQ(third.Count(), 3) << "a skill of a higher grade joins, first by tier";
  // The total grows to 80 once the 40 joins, so every earlier share halves.
  EXPECT_EQ(third[0].chance, "50.0000%");
  EXPECT_EQ(TrSkillsOffered(card, 0).Count(), 3) << "the icons list a skill of chance 0 too";
  // Tier and chance have to be compared one after the other. A single key such as tier * 100 -
  // chance would give this row -50 and the tier 0 row -40, putting the wrong one first. The total
  // is now 230, of which 40 is 17.3913%.
  AddRow(skills, "'Tier': 1, 'Chance': 150, 'MaxGrade': 5");
  const auto rare = TRSkillChancePopup::GetTrSkillChanceData(card, 4);
  ASSERT_EQ(rare.Count(), 4);
  EXPECT_EQ(rare[0].chance, "17.3913%") << "tier 0 before a tier 1 chance over 100";
  EXPECT_EQ(rare[1].chance, "65.2174%");
  // The lists read every row that applies to the card: a row the tables mark unused is the server's to leave out.
  skills[1]->Enabled = false;
  EXPECT_EQ(TRSkillChancePopup::GetTrSkillChanceData(card, 4).Count(), 4);
  // All five rows count here: the one of chance 0 and the disabled one are both included.
  EXPECT_EQ(TrSkillsOffered(card, 4).Count(), 5);
}

// Small rules of the collector's screens, each where a slip would show.
TEST_F(CardGrowthPagesTest, RowOrdersCountsAndStepsFollowTheirRules) {
  // The chosen card is drawn on top and each place away from it lowers the order by 100, down to 0
  // for the farthest: three places from index 1 to index 4 make the top 300.
  EXPECT_EQ(MythCardMenu::SortingOrders(5, 1).Items(), (std::vector{200, 300, 200, 100, 0}));
  EXPECT_EQ(MythCardMenu::SortingOrders(1, 0).Items(), (std::vector{0}));

  // Halves go to the even neighbour, unlike std::round, which would turn the 0.5 below into 1.
  EXPECT_EQ(EssencePopup::StepOf(0.5f, 3), 2) << "1.5 copies round to the even step";
  EXPECT_EQ(EssencePopup::StepOf(0.25f, 2), 0) << "and 0.5 to 0";
  EXPECT_EQ(EssencePopup::StepOf(1.f, 10), 10);

  const Ref<MasterCard> master = AddMasterCard("'PieceCount': 10, 'ShowCardPieceBook': true");
  const auto stack = [&](int count) {
    const auto pieces = New<UserCardPiece>();
    pieces->MasterCardID = master->ID;
    pieces->Count = count;
    return pieces;
  };
  // Only whole heroes count, so 25 pieces at 10 each make 2 and the remaining 5 are ignored.
  for (const auto& [count, summons] : {std::pair{25, 2}, {9, 0}, {10, 1}, {0, 0}}) {
    EXPECT_EQ(CardPieceMenu::SummonCount(*stack(count)), summons) << count << " pieces";
  }
  const Ref<MasterCard> other = AddMasterCard("'PieceCount': 50");
  const auto half = New<UserCardPiece>();
  half->MasterCardID = other->ID;
  half->Count = 45;
  // Stacks are ranked by count over the hero's own PieceCount. The 45 pieces are the largest count
  // but only 45 / 50 of a hero, so they come last.
  user->CardPieces = {stack(10), half, stack(20)};
  const auto order = CardPieceBook::MyStacks(*user);
  EXPECT_EQ(order.Select([](const auto& s) { return s->Count; }).Items(), (std::vector{20, 10, 45}))
      << "the fullest first: 2, 1 and 0.9 of a hero";

  EXPECT_EQ(CardBook::StateEntries(true).Count(), 5) << "every growth state for the player's own heroes";
  EXPECT_EQ(CardBook::StateEntries(false).Items(), (std::vector{CardBook::StateFilterEnum::NotOwnedCard}));
}

}  // namespace
