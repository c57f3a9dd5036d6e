/*
 * Checks how a Skill takes its values, texts and extra parameters from a master row, how GetParam
 * turns a modifier word into a live quantity, and how descriptions and show steps come out of the
 * result. The tests run on a laid-out battle: they add master rows, cast or activate skills on
 * numbered cards, then compare exact values. Two of them name a skill by the master table's count
 * before its row is added, so that count has to be read before the cast.
 */
#include "battle/model/card_skill_eff.h"
#include "battle/model/laid_out_battle.h"

namespace {

using SkillTest = LaidOutBattleTest;

TEST_F(SkillTest, TakesItsValuesByLevelAndAnIdBeforeItsChild) {
  const auto row =
      AddMasterSkill(Format("'Param1': [1, 2, 3], 'BTIncParam1': 0.5, 'ChildSkill': {0}", AddMasterSkill()->ID));
  // Level 2 picks the second entry of Param1 and the last argument scales BTIncParam1, so Param1
  // is 2 + 0.5 * 3 = 3.5.
  const Skill skill(state, row, Card(7), 2, false, 3);
  EXPECT_EQ(skill.Param1, 3.5);
  EXPECT_EQ(skill.childSkill->ID, skill.ID + 1);
  // The UID is the card's id times 100000 plus the master skill's id, here 7 * 100000 + row->ID.
  EXPECT_EQ(skill.GetUID(), 700000 + row->ID);
  // Level 4 lies past the three entries and yields 1, the value of the first, instead of reading
  // outside the list.
  EXPECT_EQ(Skill(state, row, Card(7), 4).Param1, 1);
  EXPECT_EQ(Skill::MakeUID(5, 100000), 1410065413);  // 10,000,000,005 - 2 * 2^32
}

TEST_F(SkillTest, TakesItsRowsTextsOnceAndItsCloneSharesThem) {
  const auto row = AddMasterSkill(
      "'CardMagic': 'IncreaseAtkPersist', 'Name': 'SKILL_MEND', 'Particle': "
      "'ParticleEffect/CriticalHealEff,ParticleEffect/{0}MassAtk'");
  const auto skill = New<Skill>(state, row, Card(7), 1);
  const auto again = New<Skill>(state, row, Card(7), 1);
  const auto clone = Clone(skill);
  // Pointers to members let one loop check each text field against its source in the row. The row
  // sets no Motion, so that entry covers a field left at its default.
  const struct {
    SharedText Skill::* text;
    const std::string& fromRow;
  } texts[] = {{&Skill::CardMagic, row->CardMagic},
               {&Skill::Name, row->Name},
               {&Skill::Particle, row->Particle},
               {&Skill::Motion, row->Motion}};
  for (const auto& [text, fromRow] : texts) {
    SCOPED_TRACE(fromRow);
    EXPECT_EQ((*skill).*text, fromRow);
    EXPECT_TRUE(((*skill).*text).IsPooled());
    // Comparing addresses rather than contents is the point: equal strings would also pass if each
    // skill held its own copy.
    EXPECT_EQ(&((*again).*text).str(), &((*skill).*text).str()) << "a second skill of the row takes the same text";
    EXPECT_EQ(&((*clone).*text).str(), &((*skill).*text).str()) << "a clone copies no text";
  }
  const std::string json = Util::SerializeJson(skill);
  // A skill read back from JSON must serialize to the same string, so sharing texts leaves no
  // trace in the saved form.
  EXPECT_EQ(Util::SerializeJson(Util::DeserializeJson<Skill>(json)), json);
  EXPECT_EQ(Util::SerializeJson(clone), json);
}

TEST_F(SkillTest, TakesItsRowsExtraParamsOnceAndAWriteStaysItsOwn) {
  const auto row = AddMasterSkill("'CardMagic': 'Damage', 'ExtraParams': {'HitParticle': 'Water', 'Targets': [1, 2]}");
  const auto skill = New<Skill>(state, row, Card(7), 1);
  const auto again = New<Skill>(state, row, Card(7), 1);
  const auto clone = Clone(skill);
  EXPECT_TRUE(skill->ExtraParams.IsPooled());
  // Contents are compared with the row here, while the next checks compare addresses to prove that
  // skills and clones share one dictionary.
  EXPECT_EQ(skill->ExtraParams.dict(), row->ExtraParams);
  EXPECT_EQ(&again->ExtraParams.dict(), &skill->ExtraParams.dict()) << "a second skill of the row takes the same";
  EXPECT_EQ(&clone->ExtraParams.dict(), &skill->ExtraParams.dict()) << "a clone copies none";

  // The clone still shares its dictionary at this point, so Set has to give it one of its own
  // before writing.
  clone->ExtraParams.Set("ParticleAtb", 2);
  EXPECT_EQ(clone->ExtraParams["ParticleAtb"].As<int>(), 2);
  // Made after the write, so it would show the new key if the write had reached the pooled
  // dictionary or the row.
  const auto later = New<Skill>(state, row, Card(7), 1);
  const Dict& rows = row->ExtraParams;
  for (const Dict* untouched :
       {&skill->ExtraParams.dict(), &again->ExtraParams.dict(), &rows, &later->ExtraParams.dict()}) {
    EXPECT_FALSE(untouched->Contains("ParticleAtb")) << "a skill's write stays its own";
  }
  EXPECT_EQ(Util::SerializeJson(Util::DeserializeJson<Skill>(Util::SerializeJson(clone))), Util::SerializeJson(clone));
}

// Each quantity gets its own distinctive number, so a word that reads the wrong field gives a
// wrong result. Most odd amounts are there to show the cut after halving: 81 becomes 40.5 and then
// 40.
TEST_F(SkillTest, EveryModifierWordReadsItsQuantity) {
  Fill(state->User, "'currentHP': 300, 'maxHP': 400, 'initHP': 500, 'cuttedHP': 5, 'CurrentSwapChance': 3");
  Fill(Card(1),
       "'AtkOrigin': 81, 'RcvOrigin': 21, 'RcvCurrent': 31, 'Extra1': 5, 'SkillExtraValue': 7, 'BaseCriticalChance': "
       "0.5");
  Fill(Card(2), "'MasterCardID': 0, 'ClonedBy': 4, 'AtkCntOrigin': 3");
  for (const int id : {5, 6, 9}) Card(id)->ClonedBy = 4;
  Card(3)->GetMasterCard()->Type = "Devil";
  state->myth = 20;
  Activate(1, "'CardMagic': 'IncreaseAtkPersist', 'Param2': [10]");
  AddBuff(BuffType::Shield, 9);
  AddRule(ComponentType::PoisonGas, 0);
  // With no life time left this rule must not count: three rules are added, yet the plain
  // component count is 2 and the count for Poison is 1.
  AddRule(ComponentType::PoisonLand, 0, /*lifeTime=*/0);
  AddRule(ComponentType::Scorer, 0);
  // A treated monster drops out of the counts. Monsters 0 and 1 both get Poison below, but
  // DEBUFFED_MONSTER_COUNT:Poison sees one.
  Monster(0)->treated = true;
  for (const int place : {0, 1}) Monster(place)->ActivateDebuff(state, 2, 1, DebuffType::Poison);
  // Each kill goes on a new sheet, so the last sheet holds monster 0 and the unknown id added
  // after the loop. That gives 3 kills in the turn but 2 for the last sheet.
  for (const int killed : {Monster(1)->ID, Monster(0)->ID}) {
    state->AddNewSheet(1);
    state->AddKillLog(1, killed);
  }
  state->AddKillLog(1, 12345);  // a monster of an earlier stage
  state->leaderCardTypeInGameCount.Set("Devil", 9);
  state->leaderCardTypeInPassedTurnCount.Set("Devil", 1);
  const auto skill = Cast(1, "");
  const auto addCombo = [&](double factor, int skillID, int casterMasterID) {
    state->combos.Add(New<CardCombinationInfo>(CardCombinationType::Special, factor));
    state->combos.Last()->SkillID = skillID;
    state->combos.Last()->CasterMasterID = casterMasterID;
  };
  // The factors multiply to 2 * 3 = 6 combo points. The two differ in skill id and caster master
  // id, so each EXCEPT word drops a different one: MYSKILL leaves 2, SAME_SKILL leaves 3.
  addCombo(2, skill->masterSkillID, 9);
  addCombo(3, -99, 0);

  const struct {
    const char* word;
    // The result expected for a parameter of 0.5, that is, half the quantity after any cap and
    // rounding.
    double ofAHalf;
    // Zero means no cap. Otherwise the quantity is capped before it is multiplied: COMBO_POINT is
    // 6, a cap of 5 makes it 5, and half of that is 2.5.
    double cap = 0;
  } cases[] = {
      {"COMBO_POINT", 3},
      {"COMBO_POINT", 2.5, 5},
      {"COMBO_POINT_EXCEPT_MYSKILL", 1},
      {"COMBO_POINT_EXCEPT_SAME_SKILL", 1.5},
      {"REMAINING_HP_RATIO", 0.375},
      {"REMAINING_HP_RATIO_INV", 0.125},
      {"COMBO_POINT*Extra1", 3.5, 1.5},
      {"CARD_ORIGIN_RECOVER", 10},
      {"CARD_ORIGIN_ATTACK", 45},
      {"CASTER_CARD_ORIGIN_ATTACK", 45},
      {"CARD_BASE_ATTACK", 40},
      {"CARD_RECOVER", 93},
      {"CARD_ATTACK", 300},
      {"CASTER_CARD_ATTACK", 300},
      {"ENEMY_COUNT", 1},
      {"ALL_CARDS_ATTACK_COUNT", 2},
      {"TOTAL_SAME_CARD_COUNT", 1},
      {"TOTAL_CARD_COUNT", 5},
      {"CLONED_CARD_COUNT", 2},
      {"CLONED_CARD_COUNT_IN_DECK", 1},
      {"CLONED_CARD_COUNT_IN_USED", 0},
      {"SWAP_CHANCE_COUNT", 1},
      {"INIT_HEALTH", 250},
      {"MAX_HEALTH", 200, 10},
      {"CURRENT_HEALTH", 150},
      {"CURRENT_HEALTH", 5, 11},
      {"LOST_HEALTH", 50},
      {"USER_SHIELD", 4},
      {"HAND_COUNT", 1},
      {"DECK_COUNT", 2},
      {"USED_COUNT", 0},
      {"KILL_MON_COUNT_IN_TURN", 1.5},
      {"LAST_KILL_MON_COUNT", 1},
      {"LAST_KILL_MON_MAX_HP", 500},
      {"CARD_CRITICAL_CHANCE", 0.25},
      {"SKILL_EXTRA_VALUE", 3.5},
      {"Weight", 1.5, 3},
      {"HAND_CARDS_ATK", 100},
      {"MYTH_HAND_CARDS_ATK", 150},
      {"CARD_OVER_RECOVER", 43},
      {"CUTTED_HEALTH", 3},
      {"TARGET_TYPE_CARDS_ATTACK_COUNT:Devil", 0},
      {"CARD_COUNT_HAND_FIELD_JOB:Knight", 1},
      {"CARD_COUNT_FIELD_CLASS_NotMe:Sword", 1},
      {"CARD_COUNT_FIELD_DECK_ATB_NotSameCard:Fire", 2.5},
      {"CARD_COUNT_USED_MASTER_CARD_ID:8", 0.5},
      {"CARD_COUNT_FIELD_TYPE:Devil", 0.5},
      {"CARD_COUNT_FIELD:Fire", 0},
      {"DEBUFFED_MONSTER_COUNT:Poison", 0.5},
      {"DEBUFFED_MONSTER_COUNT:Hiccups", 0},
      {"DEBUFFED_MONSTER_COUNT:6", 0},  // Poison's number is no name
      {"EXTRACOMPONENT_IN_DUNGEON_COUNT", 1},
      {"EXTRACOMPONENT_IN_DUNGEON_COUNT:Poison", 0.5},
      {"CASTER_SKILL_COUNT:IncreaseAtkPersist", 0.5},
      {"CASTER_SKILL_COUNT", 0},
      {"LEADER_CARDTYPE_PASSEDTURN_COUNT:Devil", 0.5},
      {"LEADER_CARDTYPE_INGAME_COUNT:Devil", 2, 4},
      {"AtkFromFieldCardMID:0", 90.5},
      {"HAND_CARD_COUNT_JOB_CAT:Magic", 0.5},
      {"HAND_CARD_COUNT_JOB:Monk", 0},
      {"FIELD_CARD_COUNT_TYPE:Monster", 0},
      {"AtkFromFieldCardClonedBy:4", 50},
      {"MY_CARD_COUNT_FIELD_JOB:Thief", 0.5},
  };
  // The word is streamed into the message because a failure would otherwise not tell which row of
  // the table broke.
  for (const auto& each : cases)
    EXPECT_EQ(skill->GetParam(state, 0.5, each.word, each.cap, false), each.ofAHalf) << each.word;

  // For a description, combo points are still worked out, but CURRENT_HEALTH hands back the bare
  // 0.5.
  EXPECT_EQ(skill->GetParam(state, 0.5, "COMBO_POINT", 0, /*forDesc=*/true), 3);
  EXPECT_EQ(skill->GetParam(state, 0.5, "CURRENT_HEALTH", 0, /*forDesc=*/true), 0.5);
  state->ComfortRatio = 2;
  // The 300 health is capped at 100, half of it is 50, and the ComfortRatio of 2 brings that to
  // 25.
  EXPECT_EQ(skill->GetParam(state, 0.5, "CURRENT_HEALTH", 100, false), 25);

  // With the caster gone from the user's cards, no word may throw, and one that reads the caster's
  // attack gives 0.
  state->User->cardinfos.Remove(Card(1));
  for (const auto& each : cases) EXPECT_NO_THROW(skill->GetParam(state, 0.5, each.word, 0, false)) << each.word;
  EXPECT_EQ(skill->GetParam(state, 0.5, "CASTER_CARD_ATTACK", 0, false), 0);
}

TEST_F(SkillTest, OtherSkillsOfTheCasterRaiseAndOverride) {
  const auto skill = Cast(1, "'Param1': [2], 'Param2': [10], 'FixedStat': true, 'Param1IsLifeTime': true");
  const Value raised = List{skill->masterSkillID};
  Activate(1, "'CardMagic': 'IncreaseParamFixed', 'Param1': [1], 'Param2': [6]")
      ->ExtraParams.Set("IncreaseParamSkillIDs", raised);
  Activate(1, "'CardMagic': 'IncreaseParamRatio', 'Param1': [2], 'Param2': [3]")
      ->ExtraParams.Set("IncreaseParamSkillIDs", raised);
  state->ComfortRatio = 2;
  // The ratio applies before the fixed raise, although the fixed one was activated first: 2 * 2 +
  // 1 = 5. ComfortRatio leaves Param1 alone, as FixedStat divides only Param2 here.
  EXPECT_EQ(skill->GetParam1(state), 5);
  EXPECT_EQ(skill->GetParam2(state), (10 * 3 + 6) / 2);

  const auto override = AddMasterSkill("'CardMagic': 'OverrideExtraParam'");
  // The override sits in a slot of the card and targets the skill by master id. It marks Param1 as
  // a fixed stat too, so 5 is now divided by the ComfortRatio of 2.
  override->ExtraParams = {{"TargetSkillID", skill->masterSkillID}, {"Param1IsFixedStat", true}};
  Card(1)->GiveSKill(override->ID, 1);
  EXPECT_EQ(skill->GetParam1(state), 2.5);
  state->CardSkillTurnRatio = 0.25;
  EXPECT_EQ(skill->GetParam1(state), 1);
  // "Done" marks a parameter as already worked out, so the stored 2 comes back without raises or
  // ratios.
  skill->Param1Mod = "Done";
  EXPECT_EQ(skill->GetParam1(state), 2);
}

TEST_F(SkillTest, ASkillThatDependsOnItselfIsAnError) {
  // The buff needs the card's attack to find its own size, and the attack needs the buff, so
  // GetAtk would never end without a check.
  Activate(1, "'CardMagic': 'IncreaseAtkBuff', 'Param2Mod': 'CARD_ATTACK'");
  EXPECT_THROW(Card(1)->GetAtk(state), Error);
  // The count is taken before Cast adds its row, so it equals the id that row will get, and the
  // skill becomes its own child.
  EXPECT_THROW(Cast(2, Format("'ChildSkill': {0}", Tables().MasterSkill.Count())), Error);
  // An ordinary skill still works after both errors, which would fail if a throw left the check
  // for loops in a used state.
  EXPECT_EQ(Cast(2, "'Param1': [4]")->GetParam1(state), 4);
}

TEST_F(SkillTest, ADescriptionShowsLiveNumbersAndLeavesTheBattleAlone) {
  // The placeholders cover separate sources: {0} is Param1 cut to 12.3%, {12} the other skill's
  // Param2 cut to 0.987, and {5} the MAX_COMBO_POINT text with 0.125 * 16 = 2.
  SetTexts({{"DESC", "[{10}]{0:0.0%} {3} {12}{5}{4}"}, {"MAX_COMBO_POINT", " (max {0})"}});
  const int other = AddMasterSkill("'Param2': [0.98765]")->ID;
  const auto skill =
      Cast(1, R"('Desc': 'DESC', 'CardMagic': 'IncreaseAtkPersist', 'Param1': [0.1239], 'Param2': [0.125],
      'Param2Mod': 'CARD_ATTACK', 'Param2ModMax': 16)");
  skill->ExtraParams.Set("DescParam", Dict{{"SkillID", other}, {"ParamType", "Param2"}});
  Card(1)->skills->Add(skill);
  skill->ActivateOrder = 1;
  Activate(1, "'CardMagic': 'Leech'");

  // Building the text works out live values from the battle, so the digest is compared before and
  // after to prove that nothing was changed.
  const uint64_t before = state->Digest();
  EXPECT_EQ(skill->GetDesc(state), "[FFFFFF]12.3% 12 0.987 (max 2)\n(+12)");
  EXPECT_EQ(state->Digest(), before);
}

TEST(SkillDescriptionTest, ValuesAreCutNotRounded) {
  EXPECT_EQ(Skill::GetFloorValue("{0:0.0}", 0.19, 0), 0.1);
  // In binary, 0.29 * 100 falls just below 29, so a plain floor would give 0.28.
  EXPECT_EQ(Skill::GetFloorValue("{1:0.0#}", 0.29, 1), 0.29);
  // Negative values are cut downwards, not towards zero.
  EXPECT_EQ(Skill::GetFloorValue("{0:0.0}", -0.11, 0), -0.2);
  EXPECT_EQ(Skill::GetFloorValue("{0:0.#}", 1250, 0), 1250);
  // Only the format of the asked index counts: the one decimal of {1:0.0} must not cut the value
  // at index 0.
  EXPECT_EQ(Skill::GetFloorValue("{0:0%} {1:0.0}", 0.199, 0), 0.199);
}

TEST_F(SkillTest, ShowStepsBecomeMessages) {
  const auto engine = EngineOnState();
  AddRow(Tables().MasterCardSkin);
  const auto skin = AddRow(Tables().MasterCardSkin, "'CardID': 0");
  // Names the skill that Cast adds below, by the id it will get, so this must come before the
  // cast.
  skin->IllustrationSkills = {Tables().MasterSkill.Count()};
  Card(1)->SkinID = skin->ID;
  const auto skill = Cast(1, R"('ExtraParams': {'ParticleAtb': 1}, 'PreEffs': [
      {'Type': 'CSE_AtbParticle', 'Particle': 'Puff', 'Water': 'Splash', 'Target': 'FirstTargetEnemy'},
      {'Type': 'CSE_MoveToCard', 'MoveCard': 'EffectedCards'}])");
  skill->affectedMonsterIds = {70, 71};
  skill->affectedCardIds = {2, 3};

  const auto show = engine->NewMessage(MessageType::PreEff);
  for (const auto& step : skill->PreEffs) show->Add(step->Play(*engine, skill));
  // The row lists two steps, yet three messages come out: the illustration from the card's skin
  // plays first.
  EXPECT_EQ(show->children.Select(&GameMessage::Type),
            (List{MessageType::ShowIllustrationEff, MessageType::MakeCardSkillParticle, MessageType::MoveToCard}));
  // ParticleAtb 1 selects the step's Water entry, so Splash replaces the default Puff.
  EXPECT_EQ(show->children[1]->GetString("Particle"), "ParticleEffect/Splash");
  EXPECT_EQ(show->children[1]->Get<List<int>>("TargetIDs"), List{70});
  EXPECT_EQ(show->children[2]->Get<List<int>>("MoveCardIDs"), (List{2, 3}));
  EXPECT_FALSE(skill->PreEffs[0]->Play(*engine, skill));  // once an action
}

TEST_F(SkillTest, APassiveScalesByWeightAndByTheCastersOtherSkills) {
  const auto row = AddMasterSkill(R"('Param1': [2], 'Param1Mod': 'Weight', 'Param1ModMax': 5, 'Param2': [3],
      'Param2Mod': 'CARD_COUNT_TYPE:Devil')");
  const auto raiser =
      AddMasterSkill("'CardMagic': 'IncreaseParamFixed', 'Param1': [1, 7], 'Param2': [0, 1], 'MaxLv': 2");
  raiser->ExtraParams.Set("IncreaseParamSkillIDs", List{row->ID});
  Card(1)->GiveSKill(raiser->ID, 2);
  Card(1)->Extra1 = 8;
  for (const int id : {2, 3}) Card(id)->GetMasterCard()->Type = "Devil";

  PreApplySkill passive(row, 1, Card(1), 0);
  passive.startingCards = AsICardInfos(state->User->cardinfos);
  // The weight 8 is capped at 5, and the raiser's level 2 value of 7 is added after the
  // multiplication.
  EXPECT_EQ(passive.GetParam1(), 2 * 5 + 7);
  // Here the raise of 1 comes before the multiplication by the two Devil cards, unlike for Param1.
  EXPECT_EQ(passive.GetParam2(), (3 + 1) * 2);
}

}  // namespace
