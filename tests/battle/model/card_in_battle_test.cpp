/*
 * Checks how a card in battle answers for its attack, element, job and skill levels, and how
 * copies of a card are kept apart. The answers draw on the card's own numbers, the skills in
 * effect on it, the player's buffs and artifacts and the dungeon's rules, so the tests stack those
 * up and compare with sums written out by hand. Later tests turn to bookkeeping: a card carries a
 * mark that changes when it is written, and CloneAfter takes unwritten cards over from an earlier
 * clone.
 */
#include "battle/model/laid_out_battle.h"
#include "battle/rules/artifacts/artifact_extensions.h"
#include "battle/rules/artifacts/artifact_family.h"
#include "core/json_binding.h"
#include "core/record_copy.h"

namespace {

class CardInBattleTest : public LaidOutBattleTest {
 protected:
  double Atk(int cardID) const { return Card(cardID)->GetAtk(state); }
  // Gives the player a new artifact with a single extension. The ratio multiplies the stat, so 0.5
  // halves it.
  void AddStatArtifact(StatType stat, double ratio) {
    auto change = New<ChangeCardStat>();
    change->StatType = stat;
    change->Ratio = ratio;
    state->User->Artifacts.Add(New<Artifact>());
    state->User->Artifacts.Last()->Extensions.Add(change);
  }
};

TEST_F(CardInBattleTest, AttackTermsApplyInOrderAndMostOnlyOnTheField) {
  for (const int id : {1, 4}) {
    Activate(id, "'CardMagic': 'ChangeAtkRatioPersist', 'Param2': [2]");
    Activate(id, "'CardMagic': 'IncreaseAtkBuff', 'Param1': [0.5], 'Param2': [10]");
  }
  AddStatArtifact(StatType::Atk, 0.5);
  AddBuff(BuffType::IncreaseAttackSword, 5);
  AddBuff(BuffType::IncreaseAttackFire, 15);
  AddBuff(BuffType::IncreaseAttackFire, 1000)->ownerCardID = 1;  // a card's own does not count
  AddRule(ComponentType::IncreaseAttackRatio, 1);
  AddRule(ComponentType::IncreaseAttackFixed, 50);
  AddBuff(BuffType::IncreaseAttack, 1);
  AddBuff(BuffType::IncreaseAttackRecover, 1);
  state->User->Artifacts.Add(Fill(New<GiantFist>(), "'Value': 0.25, 'passedTurn': 2"));
  AddBuff(BuffType::IncreaseAttackFireRatio, 0.5);
  AddRule(ComponentType::IncreaseAttackFireRatio, 0.5);
  AddBuff(BuffType::IncreaseAttackSwordRatio, 1);
  AddRule(ComponentType::FullMoon, 9);
  AddBuff(BuffType::IncreaseAttackByTier, 1)->extraParam = "1";
  AddBuff(BuffType::IncreaseAttackByTier, 9)->extraParam = "3";
  AddBuff(BuffType::IncreaseAttackKappasFriendRatio, 9);

  // Step by step, 100 + 10 + 50 is 160, halved by the artifact to 80, plus the two flat buffs 100,
  // doubled 200, plus 50 gives 250, and the factors after it bring 24000. The two fire ratios of
  // 0.5 add up to one factor of 2, and GiantFist gives 1 + 0.25 * 2 = 1.5. FullMoon, the tier 3
  // buff and IncreaseAttackKappasFriendRatio add nothing for this card.
  EXPECT_EQ(Atk(1), (((100 + 10 + 50) * 0.5 + 5 + 15) * 2 + 50) * 2 * 2 * 2 * 1.5 * 2 * 2 * 2);
  // Off the field the card's own skills and the artifact still count, while the player's buffs and
  // the dungeon's rules do not.
  EXPECT_EQ(Atk(4), (100 + 10 + 50) * 0.5 * 2);
  EXPECT_EQ(Card(1)->GetRcv(state), 20);
  EXPECT_EQ(Card(4)->GetRcv(state), 10);
}

TEST_F(CardInBattleTest, AskingForTheAttackReordersSkillsInANewList) {
  const auto late = Activate(9, "'CardMagic': 'ChangeJob', 'Param1': [12], 'ActivateOrder': 2");
  const auto early = Activate(9, "'CardMagic': 'ChangeJob', 'Param1': [9], 'ActivateOrder': 1");
  const auto walked = Card(9)->skills;
  EXPECT_EQ(Card(9)->GetJobCategory(), JobCategory::Wild);
  Atk(9);
  // Asking for the attack sorts the skills by ActivateOrder into a new list, so code that is still
  // walking the old one is not disturbed. The job category differs before and after because it
  // depends on the order.
  EXPECT_EQ(*walked, (List{late, early}));
  EXPECT_EQ(Card(9)->GetJobCategory(), JobCategory::Beast);
}

TEST_F(CardInBattleTest, CardsThatCompeteDoNotAskEachOtherForever) {
  Card(3)->AtkCurrent = 300;
  Activate(1, "'CardMagic': 'AtkCompetive'");
  const auto rival = Activate(2, "'CardMagic': 'AtkCompetive'");
  EXPECT_EQ(Atk(1), 300);
  // The second argument lists skills whose answer is still being awaited. Without it two competing
  // cards would ask each other in a circle.
  EXPECT_EQ(Card(1)->GetAtk(state, {rival->ID}), 300);
  state->field = {1, 3, 2};  // the waiting rival now comes last and resets the best
  EXPECT_EQ(Card(1)->GetAtk(state, {rival->ID}), 100);
}

TEST_F(CardInBattleTest, ASpiritBombGathersFromTheCardsThatAreLeft) {
  const auto bomb = Activate(1, "'CardMagic': 'SpiritBomb', 'Param1': [0.5]");
  bomb->affectedCardIds = {1, 2, 3};
  for (const int id : {2, 3}) Card(id)->skills->Add(bomb);
  // The same skill object sits on three cards. The first gathers half of what the others have, 100
  // + 50 + 50, and card 2, which gives, drops to 0.
  EXPECT_EQ(Atk(1), 200);
  EXPECT_EQ(Atk(2), 0);
  state->User->cardinfos.Remove(Card(3));
  // Card 3 is still named in affectedCardIds, but a card that is gone adds nothing: 100 + 50.
  EXPECT_EQ(Atk(1), 150);
}

TEST_F(CardInBattleTest, LastingBonusesGoIntoTheTurnsStats) {
  AddBuff(BuffType::IncreaseAtkPersistRatio, 1);
  AddBuff(BuffType::IncreaseAtkPersistFixed, 7)->extraParam = "InHand";
  Activate(4, "'CardMagic': 'IncreaseAtkUntilAttackFinish', 'Param1': [0.5], 'Param2': [3]");
  Activate(4, "'CardMagic': 'IncreaseAtkPersist', 'Param2': [20]");
  Card(4)->ApplyAtkPersist(state);
  Card(5)->ApplyAtkPersist(state);
  // The lasting 20 goes in first, so the ratio of 0.5 works on 120 and gives 60. Then come the
  // flat 3 and 7, and the player's ratio doubles the sum to 380. Card 5 is not in hand and misses
  // the 7, which leaves 100 * 2.
  EXPECT_EQ(Card(4)->AtkCurrent, (120 + 3 + 60 + 7) * 2);
  EXPECT_EQ(Card(4)->GetAtkWithoutTempMagic(state), 120);
  EXPECT_EQ(Card(5)->AtkCurrent, 200);
}

TEST_F(CardInBattleTest, CountsCriticalsAndLeech) {
  const auto card = Card(1);
  Activate(1, "'CardMagic': 'MultiAttack', 'Param1': [2.7]");
  AddStatArtifact(StatType::AtkCnt, 1.5);
  const auto rule = AddRule(ComponentType::IncreaseAttackCnt, 1.9);
  // The parts are cut to whole numbers separately: 4 for the skill with the artifact and 1 for the
  // rule's 1.9.
  EXPECT_EQ(card->GetAtkCnt(state), 4 + 1);
  rule->Param2 = 60;
  // With the rule at 60 the sum would be 64, but the count is held at 50.
  EXPECT_EQ(card->GetAtkCnt(state), 50);

  Activate(1, "'CardMagic': 'CriticalDamage', 'Param1': [0.5]");
  Activate(1, "'CardMagic': 'CriticalDamage', 'Param1': [-1]");
  Activate(1, "'CardMagic': 'CriticalRatio', 'Param1': [3]");
  // The negative CriticalDamage is ignored: 3 + 0.5, where counting it would give 2.5.
  EXPECT_EQ(card->GetCriticalRatio(state), 3.5);

  Activate(1, "'CardMagic': 'FixedDamage', 'Param1': [10.9]");
  Activate(1, "'CardMagic': 'FixedDamage', 'Param1': [5.5]");
  // Cut one by one, 10 + 5 is 15, while cutting the sum of 16.4 would give 16.
  EXPECT_EQ(card->GetFixedDamage(state), 15);

  Activate(1, "'CardMagic': 'Leech', 'Param1': [0.25]");
  AddBuff(BuffType::IncreaseLeech, 0.5);
  EXPECT_EQ(card->GetLeech(state), 0.75);
  state->User->currentHP = 0;
  EXPECT_EQ(card->GetLeech(state), 0);
}

TEST_F(CardInBattleTest, ElementChangesChainInOrder) {
  AddBuff(BuffType::ChangeWaterTo, 2)->atb = CardAttribute::Water;
  AddBuff(BuffType::ChangeFireTo, 1)->atb = CardAttribute::Fire;
  // The buffs run in list order over the element reached so far. Fire passes the water buff
  // untouched and then becomes Water. With the list reversed it turns to Water first and then on
  // to Earth.
  EXPECT_EQ(Card(1)->GetAtb(state), CardAttribute::Water);
  state->User->userBuffList.Reverse();
  Activate(1, "'CardMagic': 'SuperChangeAtb', 'Param1': [0]");
  EXPECT_EQ(Card(1)->GetAtb(state), CardAttribute::Earth);
  Activate(1, "'CardMagic': 'ChangeAtb', 'Param1': [3]");
  EXPECT_EQ(Card(1)->GetAtb(state), CardAttribute::Wild);
}

TEST_F(CardInBattleTest, ACardWithoutSkillsSeesTheNextGivenAndOnePutOnPastItStopsTheBattle) {
  const bool checked = SkillIndex::ChecksAgainstWalk();
  // The switch is not tied to this test's state, so it is put back however the test ends.
  const ScopeExit restore([checked] { SkillIndex::CheckAgainstWalk(checked); });
  SkillIndex::CheckAgainstWalk(false);
  const auto card = Card(1);
  EXPECT_EQ(card->GetAtb(state), CardAttribute::Fire);
  EXPECT_EQ(card->GetJob(), Job::Knight);
  EXPECT_FALSE(card->HasSkill("ChangeJob"));

  // Asked once and found without skills, the card still sees each skill given.
  Activate(1, "'CardMagic': 'ChangeJob', 'Param1': [2]");
  EXPECT_TRUE(card->HasSkill("ChangeJob"));
  EXPECT_EQ(card->GetJob(), static_cast<Job>(2));
  Activate(1, "'CardMagic': 'ChangeAtb', 'Param1': [1]");
  EXPECT_EQ(card->GetAtb(state), CardAttribute::Water);

  // A copy reads its own list again.
  const auto other = Card(2);
  EXPECT_EQ(other->GetJob(), Job::Warrior);
  // The skill goes straight into the list after the card has already answered once, so the card
  // itself is not told. A clone reads the list afresh and sees it. With the check on, the card's
  // own answer is compared with a walk of the list and throws.
  other->skills->Add(Cast(2, "'CardMagic': 'ChangeJob', 'Param1': [0]"));
  EXPECT_EQ(Clone(other)->GetJob(), Job::Knight);

  SkillIndex::CheckAgainstWalk(true);
  EXPECT_THROW(other->GetJob(), Error);
}

TEST_F(CardInBattleTest, SlotsAnswerForTheirSubSkills) {
  const int sub = AddMasterSkill()->ID;
  const int skill = AddMasterSkill(Format("'MaxLv': 5, 'SubSkillIDs': [{0}]", sub))->ID;
  Card(1)->GiveSKill(skill, 9, 0)->Copied = true;
  Card(1)->GiveSKill(skill, 3);
  // The level 9 given is held to the skill's MaxLv of 5. With true the copied slot counts, with
  // false the answer is the 3 of the other slot. A sub skill answers with the level of the slot
  // that brings it.
  EXPECT_EQ(Card(1)->GetSkillLevel(sub, true), 5);
  EXPECT_EQ(Card(1)->GetSkillLevel(sub, false), 3);
  EXPECT_EQ(Card(1)->GetSkillsRecursive().Select(&MasterSkill::ID), (List{skill, sub, skill, sub}));
  Card(1)->RemoveSkill(skill);
  EXPECT_FALSE(Card(1)->HasSkill(skill));
}

TEST_F(CardInBattleTest, ACardThatLostASlotCanStillChange) {
  const auto other = AddMasterCard("'Job': 'Monk', 'Skill1': 7, 'Skill2': 8, 'Skill3': 9");
  Card(1)->RemoveSkillByIndex(0);
  Card(1)->Apply(other);
  // The new card brings three skills but two slots are left, so 7 and 8 go in and 9 is dropped.
  EXPECT_EQ(Card(1)->SkillMetaDatas.Select(&SkillMetaData::MasterSkillID), (List{7, 8}));
  EXPECT_EQ(Card(1)->GetJob(), Job::Monk);
}

TEST_F(CardInBattleTest, AClonesSlotsStayAsTheyWereWhicheverOfTheTwoChanges) {
  const auto ids = [](const Ref<CardInfoInBattle>& card) {
    return card->SkillMetaDatas.Select(&SkillMetaData::MasterSkillID);
  };
  const auto levels = [](const Ref<CardInfoInBattle>& card) {
    // Level and copied flag share one number, so a level 4 slot reads 40, or 41 when copied.
    return card->SkillMetaDatas.Select([](const Ref<SkillMetaData>& slot) { return slot->Level * 10 + slot->Copied; });
  };
  const auto other = AddMasterCard("'Job': 'Monk', 'Skill1': 7, 'Skill2': 8, 'Skill3': 9");
  const auto source = Card(1);
  source->SkillMetaDatas[1]->Copied = true;
  source->SkillMetaDatas[2]->Level = 4;
  const List<int> slots = ids(source);
  const List<int> learnt = levels(source);
  ASSERT_EQ(slots.Count(), 3);
  // If the source already had these ids, the comparisons below could not tell a changed slot from
  // an unchanged one.
  ASSERT_NE(slots, (List{7, 8, 9}));

  // The battle writes through the clone: the source keeps its slots.
  const auto clone = Clone(source);
  clone->Apply(other);
  EXPECT_EQ(ids(clone), (List{7, 8, 9}));
  EXPECT_EQ(levels(clone), learnt) << "a slot that changes keeps its level";
  clone->RemoveSkillByIndex(0);
  EXPECT_EQ(ids(source), slots);
  EXPECT_EQ(levels(source), learnt);

  // The source changes after a clone was shown: the clone shows the slots as they were.
  const auto shown = Clone(source);
  source->Apply(other);
  EXPECT_EQ(ids(source), (List{7, 8, 9}));
  EXPECT_EQ(ids(shown), slots);
  EXPECT_EQ(ids(clone), (List{8, 9}));
}

}  // namespace

// Each way of writing a card gives it a new mark of writes, and a clone made before no longer shares it; a write that
// leaves the card as it was keeps the mark.
TEST_F(CardInBattleTest, EveryWayOfWritingACardMarksItAndAWriteOfTheSameKeepsTheMark) {
  using Cib = CardInfoInBattle;
  const std::pair<std::string_view, std::function<void(const Ref<Cib>&)>> writes[] = {
      {"a rule's write", [](const Ref<Cib>& card) { card->Set(&Cib::AtkCurrent, card->AtkCurrent + 1); }},
      {"a text", [](const Ref<Cib>& card) { card->Set(&Cib::nameOverride, std::string("Ash")); }},
      {"a list in place", [](const Ref<Cib>& card) { card->Edit(&Cib::alreadyIncECIDs).Add(3); }},
      {"a setter", [](const Ref<Cib>& card) { card->SetCost(card->Cost + 1); }},
      {"the slots cleared", [](const Ref<Cib>& card) { card->RemoveAllSkills(); }},
      {"the stats put back", [this](const Ref<Cib>& card) { card->ResetCurrentStats(state); }},
      {"by name", [](const Ref<Cib>& card) { SetField(*card, "Level", 9); }},
      {"copied by name", [](const Ref<Cib>& card) { Util::CopySameNameValues(Dict{{"Grade", 4}}, card); }},
      {"assigned over", [this](const Ref<Cib>& card) { *card = *Card(2); }},
  };
  for (const auto& [way, write] : writes) {
    const auto card = Clone(Card(1));
    card->AtkCurrent = card->AtkOrigin + 5;  // so that putting the stats back moves them
    // The plain assignment above leaves the mark alone, so Written gives the card a new one before
    // it is cloned. Otherwise the mark would not answer for the changed field.
    card->Written();
    const auto shown = Clone(card);
    ASSERT_EQ(shown->FieldsMark(), card->FieldsMark()) << "a clone keeps the mark";
    write(card);
    EXPECT_NE(card->FieldsMark(), shown->FieldsMark()) << way;
  }

  const auto card = Card(1);
  const uint64_t mark = card->FieldsMark();
  card->Set(&CardInfoInBattle::AtkCurrent, card->AtkCurrent);
  card->Set(&CardInfoInBattle::nameOverride, card->nameOverride);
  card->ResetCurrentStats(state);
  EXPECT_EQ(card->FieldsMark(), mark) << "writes that leave the card as it was";
  card->Set(&CardInfoInBattle::AtkCurrent, -card->AtkCurrent * 0.0);  // a negative zero reads otherwise
  EXPECT_NE(card->FieldsMark(), mark);

  // A card loaded is a card of its own, whose clones share its mark.
  const std::string saved = Util::SerializeJson(card);
  const auto loaded = Util::DeserializeJson<CardInfoInBattle>(saved);
  const auto again = Util::DeserializeJson<CardInfoInBattle>(saved);
  // Two loads of one text get different marks, since a mark stands for a particular card and its
  // clones, not for what the fields hold.
  EXPECT_NE(loaded->FieldsMark(), again->FieldsMark());
  EXPECT_NE(loaded->FieldsMark(), card->FieldsMark());
  EXPECT_EQ(Clone(loaded)->FieldsMark(), loaded->FieldsMark());
}

// A card's list of skills in effect is the battle's and counts its references on the battle's thread, however the card
// is made again; a list put in as an ordinary box stays ordinary through a clone, as each new list counts as the one
// it replaces.
TEST_F(CardInBattleTest, ACardsSkillsInEffectCountOnTheBattlesThreadHoweverTheCardIsMadeAgain) {
  Activate(1, "'CardMagic': 'IncreaseAtkBuff', 'Param1': [0.5]");
  const auto card = Card(1);
  const std::pair<std::string_view, Ref<CardInfoInBattle>> made[] = {
      {"the battle's", card},
      {"a clone", Clone(card)},
      {"a clone after one", CloneAfter(card, Clone(card))},
      {"a copy of the graph", CopyGraph(*card).Cast<CardInfoInBattle>()},
      {"a load", Util::DeserializeJson<CardInfoInBattle>(Util::SerializeJson(card))},
      {"a new card", New<CardInfoInBattle>()},
  };
  for (const auto& [way, each] : made) {
    EXPECT_TRUE(each->skills.Owner()->CountsOnOneThread()) << way;
    // A new card starts without skills, while the others carry the one activated above.
    EXPECT_EQ(each->skills->Count(), way == "a new card" ? 0 : 1) << way;
  }

  card->SetSkillsInEffect(New<List<Ref<Skill>>>(*card->skills));
  EXPECT_FALSE(Clone(card)->skills.Owner()->CountsOnOneThread());
  EXPECT_EQ(Clone(card)->skills->Count(), 1);
}

// The player shown takes over the clones of the cards written since by none of the ways above; a card written past
// them is caught where the marks are checked.
TEST_F(CardInBattleTest, ThePlayerShownKeepsTheUnwrittenCardsAndACardWrittenPastItsMarkStopsTheBattle) {
  const bool checked = ChecksFieldsMarks();
  const ScopeExit restore([checked] { CheckFieldsMarks(checked); });
  CheckFieldsMarks(true);
  const auto user = state->User;
  // An empty reference means there is no earlier clone to take cards over from.
  const auto first = CloneAfter(user, Ref<BattleUser>());
  Card(1)->Set(&CardInfoInBattle::AtkOrigin, Card(1)->AtkOrigin + 7);
  SetField(*Card(3), "Level", Card(3)->Level);  // the same number, but a write by name all the same
  const auto second = CloneAfter(user, first);
  // Taking cards over must not change what is shown, so the result has to match a full clone.
  EXPECT_EQ(FirstDifference(*second, *Clone(user)), std::nullopt);
  EXPECT_NE(second->FindCard(1), first->FindCard(1));
  EXPECT_EQ(second->FindCard(1)->AtkOrigin, Card(1)->AtkOrigin);
  EXPECT_EQ(second->FindCard(2), first->FindCard(2));
  EXPECT_EQ(second->FindCard(3), first->FindCard(3)) << "read alike, and shown by the clone before";

  // A plain write to the field leaves the mark as it was, so without the check the old clone of
  // card 2 would be taken over with its old level. The check compares the fields and names the one
  // that differs.
  Card(2)->Level += 1;
  try {
    CloneAfter(user, second);
    ADD_FAILURE() << "a card written past its mark was shown as it was";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), testing::HasSubstr("Level"));
  }
}
