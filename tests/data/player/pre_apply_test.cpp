/*
 * Checks the skills that take effect on a deck before a battle: which cards they target, when
 * their conditions hold, in what order they are collected, and what they do to the stats. Cards,
 * runes and collections each yield a list of skills, which is compared by the names of their
 * magic. The last tests apply such skills to cards, where the rule is that effects must not pile
 * up from one calculation to the next.
 */
#include "player_fixture.h"

namespace {

struct PreApplyTest : PlayerTest {
  // The base fixture has filled the player by now; the cards' derived values must be brought up to
  // date before a test selects by them.
  PreApplyTest() {
    for (const Ref<CardInfo>& card : user->allCards) card->UpdateBasicInfo();
  }

  static List<int> IDs(const List<Ref<ICardInfo>>& selected) { return selected.Select(&ICardInfo::GetID); }
  static std::string Magics(const List<Ref<PreApplySkill>>& skills) {
    return Text::Join(skills.Select(&PreApplySkill::Magic), " ");
  }

  List<Ref<ICardInfo>> cards = AsICardInfos(user->allCards);
};

TEST_F(PreApplyTest, TargetWordsIntersect) {
  // A card must match every word, so a single word that fits no card empties the selection, even
  // beside "All".
  EXPECT_EQ(IDs(UserInfo::GetTargetCardList("Water,Sword", cards)), (List<int>{10, 11, 12}));
  EXPECT_EQ(IDs(UserInfo::GetTargetCardList("Priest", cards)), (List<int>{9, 18, 27}));
  EXPECT_TRUE(UserInfo::GetTargetCardList("All,fire", cards).Empty());
  // The parameters name master cards, and the result gives the owned ones, whose IDs are one
  // higher in this deck. Order and repeats are kept: 4, 0, 4 becomes 5, 1, 5.
  const auto listed = AddMasterSkill("'CardTarget': 'InExtraParams', 'ExtraParams': {'TargetCardIDs': [4, 0, 4]}");
  EXPECT_EQ(IDs(UserInfo::GetTargetCards(cards, cards[0], listed)), (List<int>{5, 1, 5}));
  EXPECT_EQ(UserInfo::GetTargetCards(cards, cards[0], AddMasterSkill("'CardTarget': 'SameClassNotMe'")).Count(), 8);
}

TEST_F(PreApplyTest, ConditionsRunLeftToRight) {
  const Map<std::string, bool> cases = {{"", true},
                                        {"!StartingCard", false},
                                        {"Always|Always&CardExtra1GE", false},
                                        {"!Always&Always|CardExtra1LE", true},
                                        {"ExistCardsInBattle", true},
                                        {"Always&ExistCardsInBattle", false}};
  for (const auto& [condition, expected] : cases) {
    // Each term takes the parameters at its own position. ExistCardsInBattle therefore holds as
    // the first term, with cards 0 and 26, and fails as the second, where card 99 is not in the
    // deck.
    const auto skill = AddMasterSkill("'ConditionParams': [[0, 26], [0, 99], [5]]");
    skill->ActivateCondition = condition;
    // "Always|Always&CardExtra1GE" tells the order: from left to right it is (true | true) &
    // false, which is false, while a stronger "&" would make it true.
    EXPECT_EQ(UserInfo::CheckActiveCondition(cards, cards[0], skill), expected) << condition;
  }
}

TEST_F(PreApplyTest, CardSkillsGoByOrderThenCardWithSubSkillsLast) {
  // Returns the new skill's ID, so that skills can be linked to each other and to cards.
  const auto add = [](const char* magic, int order, const std::string& more = "") {
    return AddMasterSkill(Format("'ActivateTiming': 'BeforeBattleStart', 'CardTarget': 'Me', 'CardMagic': '{0}', "
                                 "'ActivateOrder': {1}{2}",
                                 magic, order, more))
        ->ID;
  };
  // The inner call runs first, since the parent needs the sub-skill's ID. The IDs -1 and 999
  // belong to no skill and are passed over.
  const int parent = add("Parent", 2, Format(", 'SubSkillIDs': [{0}, -1, 999]", add("Sub", 2)));
  const int sibling = add("Sibling", 2);
  const auto first = AddOwnedCard(AddMasterCard(Format("'Skill1': {0}, 'Skill2': {1}", parent, sibling))->ID);
  const auto second = AddOwnedCard(AddMasterCard(Format("'Skill1': {0}", add("Early", 1)))->ID);
  for (const auto& card : {first, second}) Fill(card, "'SkillLevel1': 1, 'SkillLevel2': 1")->UpdateBasicInfo();
  // Early is on the second card but has the lower order. Sub shares order 2 with Parent and
  // Sibling and still comes after both.
  EXPECT_EQ(Magics(UserInfo::GetPreApplySkills({first, second})), "Early Parent Sibling Sub");
}

TEST_F(PreApplyTest, ARuneCombinationReplacesOrJoinsItsRunes) {
  Tables().MasterRune.Clear();
  AddRow(Tables().MasterRune, "'Type': 2, 'UseCount': 1, 'Ability': [{'Magic': 'Own', 'Target': 'All'}]");
  AddRow(Tables().MasterRune, "'Type': 1");
  AddRow(Tables().MasterRuneCombination, "'TypeCombination': [1, 2, 2], 'Enabled': false");
  const auto exact = AddRow(Tables().MasterRuneCombination, "'Combination': [0, 0, 1], 'Ability': [{'Magic': 'Set'}]");
  Fill(user, "'allRunes': [{'objectId': 'a', 'Count': 2}], 'RuneCollection': 'QA=='");
  // The first rune lies on the board twice, which its count of 2 allows.
  const List<Ref<RuneInfo>> board = {user->allRunes[0], user->allRunes[0], user->GetRuneInfo("Collection1")};

  // The combination's ability takes the place of the runes' own; once marked as additional it
  // comes first and both copies of the rune add theirs.
  EXPECT_EQ(Magics(user->GetPreApplySkillFromRune(board, cards)), "Set");
  exact->Additional = true;
  EXPECT_EQ(Magics(user->GetPreApplySkillFromRune(board, cards)), "Set Own Own");
  // The runes can also be named by their IDs, here in another order than on the board.
  EXPECT_EQ(user->GetRuneCombination(List<std::string>{"Collection1", "a", "a"})->ID, 0);
  EXPECT_FALSE(user->GetRuneCombination(List<std::string>{"a", "a", "Collection0"}));
  // Now the board uses the rune more often than the player owns it, so there is no combination.
  user->allRunes[0]->Count = 1;
  EXPECT_FALSE(UserInfo::GetRuneCombination(board));
}

TEST_F(PreApplyTest, EffectsChangeTheirStats) {
  // The stats start at 100, 10, 50 and 1. IncreaseStatAll multiplies by 1 + 0.5 and adds 3: 100
  // becomes 153. IncreaseAtkRatio multiplies by both: 100 * 1.5 * 3 = 450. IncreaseHthRatio uses
  // just the first, and SetCost drops the fraction of 0.5.
  const Map<std::string, List<int>> cases = {
      // Attack, recovery, health and cost after 0.5 and 3.
      {"IncreaseStatAll", {153, 18, 78, 1}},  {"IncreaseStatRcvAtk", {153, 18, 50, 1}},
      {"IncreaseAtkRatio", {450, 10, 50, 1}}, {"IncreaseHthRatio", {100, 10, 75, 1}},
      {"SetCost", {100, 10, 50, 0}},          {"Unknown", {100, 10, 50, 1}}};
  const Ref<CardInfo> card = user->allCards[0];
  for (const auto& [magic, expected] : cases) {
    // All cases share one card, so the previous effect has to be cleared before the next is
    // applied.
    user->ClearCachedCardInfo();
    const auto skill = Fill(New<PreApplySkill>(), "'Param1': 0.5, 'Param2': 3");
    skill->Magic = magic;
    UserInfo::ApplyPreApplySkillToCard(skill, card);
    EXPECT_EQ((List<int>{card->attack(), card->recover(), card->health(), card->GetCost()}), expected) << magic;
  }
}

TEST_F(PreApplyTest, ADecksTotalCountsTheCollectionsOnceHoweverOftenItIsAsked) {
  Tune("'CardCollectionBuffValue': 0.25, 'CardGroupCollectionBuffValue': 0.125");
  for (const auto& row : Tables().MasterCard) row->Collectable = true;
  AddRow(Tables().MasterCardGroup, "'Magic': 'IncreaseAtkRatio'");
  user->CardCollection = Util::MakeBitArray({0, 1, 3});
  user->CardGroupCollection = {2, 9};
  EXPECT_EQ(Magics(user->GetPreApplySkillsFromCollection(cards)), "IncreaseAtkRatio IncreaseHthRatio");
  // The second round must give the same totals. If the bonus stayed on the cards, an attack of 100
  // would go from 150 to 225.
  for (int time = 0; time < 2; ++time) {
    deck->CalcTotalUserStat(user);
    EXPECT_EQ(deck->totalUserStat->atk, 27 * 150);
    EXPECT_EQ(deck->totalUserStat->hth, 27 * 75);
    EXPECT_EQ(deck->totalUserStat->cost, 27);
  }
}

}  // namespace
