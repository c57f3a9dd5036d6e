/*
 * Checks the words that a skill's CardMagic, UserMagic, CardTarget and MonTarget may hold, by
 * running a skill of card 2 through the engine and comparing the battle and messages afterwards.
 * Most tests are tables of WordCase rows: Run builds a fresh skill for each row and hands it to
 * ApplyCardSkill or ApplyUserMagic. In the expected states, -99 is an empty slot, the top of the
 * deck is at the end of its list, and `draws` counts the random numbers used.
 */
#include "battle/rules/rules_fixture.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"

namespace {

class CardMagicTest : public RulesTest {
 protected:
  // One row of a table: the magic word, its card target, the two parameters, the extra parameters,
  // the setup, and the state expected afterwards.
  struct WordCase {
    const char* what;
    const char* target;
    double param1;
    double param2;
    const char* extras;
    const char* given;
    const char* then;
    // What the interpreter has to return. A word that finds nothing to do reports false, which is
    // checked apart from the state.
    bool acts = true;
  };

  // A skill of card 2, the middle of the field.
  static Ref<Skill> MakeSkill(double param1 = 0, double param2 = 0, const std::string& extras = "") {
    const auto skill = New<Skill>();
    // Fixed so that overrides and buffs in the tests can refer to this skill as 50.
    skill->masterSkillID = 50;
    skill->level = 1;
    skill->Param1 = param1;
    skill->Param2 = param2;
    // Keeps the numbers of a case as written, since "Done" stops modifiers and raises from being
    // applied to them.
    skill->Param1Mod = skill->Param2Mod = "Done";
    skill->CasterCardID = skill->OwnerCardID = 2;
    skill->MonTarget = "All";
    // `extras` holds only the fields, without braces, so an empty string becomes an empty map.
    skill->ExtraParams = Json("{" + extras + "}").AsMap();
    return skill;
  }

  using Interpreter = bool (GameMaster::*)(const Ref<Skill>&, const Ref<GameMessage>&);
  // `prepare` does the setup that a `given` text cannot express. It has to come before `given`,
  // since some cases adjust a buff that `prepare` creates.
  void Run(Interpreter apply, std::initializer_list<WordCase> cases, const std::function<void()>& prepare) {
    const auto act = [&](const WordCase& each) {
      const auto skill = MakeSkill(each.param1, each.param2, each.extras);
      // Both fields get the word, so the same table format serves either interpreter.
      skill->CardMagic = skill->UserMagic = each.what;
      skill->CardTarget = each.target;
      // The parentheses are needed because a call binds more tightly than .*, while the * before
      // engine is applied first.
      EXPECT_EQ((*engine.*apply)(skill, out), each.acts);
    };
    RunCases(cases, act, prepare);
  }
  void RunCardWords(std::initializer_list<WordCase> cases, const std::function<void()>& prepare = {}) {
    Run(&GameMaster::ApplyCardSkill, cases, prepare);
  }
  void RunUserWords(std::initializer_list<WordCase> cases, const std::function<void()>& prepare = {}) {
    Run(&GameMaster::ApplyUserMagic, cases, prepare);
  }
};

// A word that acts leaves a copy of the skill on each target, so "Other" gives one to cards 1 and
// 3 but none to the caster. When both UntilAtk and UntilAttackFinish are set, the longer one wins
// and untilAttack stays false.
TEST_F(CardMagicTest, EveryTargetKeepsAFrozenCopyWithItsLifetime) {
  RunCardWords({
      {"None", "Me", 0, 0, "", "", "c2.skills.Count=0 out.StatMap=", false},
      {"MassAttack", "Nobody", 0, 0, "", "", "c2.skills.Count=0", false},
      {"MassAttack", "Other", 0, 0, "", "", "c1.skills.0.OwnerCardID=1 c3.skills.0.permanent=False c2.skills.Count=0"},
      {"IncreaseAtkUntilUsed", "Me", 0, 0, "", "", "c2.skills.0.untilUsed=True c2.skills.0.permanent=True"},
      {"IncreaseAtk", "Me", 0, 0, "'UntilAtk':true,'UntilAttackFinish':true", "",
       "c2.skills.0.untilAttackFinish=True c2.skills.0.untilAttack=False"},
      {"IncreaseAtk", "InBattleField", 1, 0, "", "", "c1.AtkCurrent=200 c1.skills.Count=1"},
      {"SpiritBomb", "All", 0, 0, "", "", "c2.skills.Count=2 c2.skills.0.affectedCardIds=[1,2,3,2] c1.skills.Count=1"},
  });
}

TEST_F(CardMagicTest, ALifetimeReadsTheParametersThatTheOwnersSlotsOverride) {
  // Card 2's slots override the parameters of skill 50, a later slot over an earlier; a slot for another skill has no
  // say.
  RunCardWords({{"IncreaseAtk", "Me", 0, 0, "'UntilAtk':true,'UntilNextTurn':true", "",
                 "c2.skills.0.untilAttackFinish=True c2.skills.0.untilAttack=False c2.skills.0.untilNextTurn=False "
                 "c2.skills.0.permanent=True"}},
               [&] {
                 for (const char* overridden : {"'TargetSkillID':50,'UntilAtk':false,'UntilNextTurn':true",
                                                "'TargetSkillID':51,'UntilAttackFinish':false",
                                                "'TargetSkillID':50,'UntilAttackFinish':true,'UntilNextTurn':false"}) {
                   const auto row = AddMasterSkill("'CardMagic': 'OverrideExtraParam'");
                   row->ExtraParams = Json(std::string("{") + overridden + "}").AsMap();
                   // Slots are filled in list order. The first turns UntilAtk off and the last
                   // turns UntilNextTurn off and UntilAttackFinish on, while the middle one names
                   // skill 51 and changes nothing.
                   engine->GetBCB(2)->GiveSKill(row->ID, 1);
                 }
               });
}

// IncreaseAtk gives 100 * 1.5 + 10 = 160 and leaves AtkOrigin alone. AbsorbAtk takes half of 100
// from each of two cards, so card 2 ends at 200. IncreaseAtkCntPersist wraps like a 32-bit
// integer: 2147483647 + 2 becomes -2147483647. RecoverHP cuts 0.15 * 999 = 149.85, so 1 becomes
// 150.
TEST_F(CardMagicTest, StatAndIdentityWords) {
  RunCardWords({
      {"IncreaseAtk", "Me", 0.5, 10, "", "", "c2.AtkCurrent=160 c2.AtkOrigin=100"},
      {"IncreaseRcvPersist", "Me", 9, 30, "", "", "c2.RcvCurrent=30"},
      {"AbsorbAtk", "Other", 0.5, 0, "", "", "c2.AtkCurrent=200 c1.AtkCurrent=0"},
      {"AtkToRcv", "Me", 0.4, 0, "", "c2.RcvCurrent=10", "c2.RcvCurrent=50 c2.AtkCurrent=0"},
      {"IncreaseAtkCntPersist", "Me", 2, 0, "", "c2.AtkCntOrigin=2147483647", "c2.AtkCntOrigin=-2147483647"},
      {"IncreaseExtra1", "Me", -5, 0, "", "c2.Extra1=-2147483645", "battle.cardInfoChanges.2:Extra1=2147483647"},
      {"RecoverHP", "Me", 0.15, 0, "", "user.maxHP=999 user.currentHP=1", "user.currentHP=150"},
      {"ChangeAtb", "Me", 2, 0, "", "", "out.0.Atb=Earth c2.attribute=Fire"},
      {"UpdateAtb", "Me", 2, 0, "", "", "out.0.Atb=Fire"},
      {"IncreaseAtbPersist", "Me", 2, 0, "", "c2.attribute=Earth", "c2.attribute=Water"},
      {"ChangeAtb", "Me", 0, 0, "'SetAtb':'AbsoluteAtb'",
       "c1.attribute=Water c3.attribute=Water user.BaseMultiplier=[2,2,2,2,1,3,3,3,1]", "out.0.Atb=Water"},
      {"ChangeAtb", "Me", 0, 0, "'SetAtb':'AbsoluteAtb'", "battle.field=[-99,2,3]", "out=", false},
      {"ChangeJob", "Me", 6, 0, "", "", "out.0.Job=Monk"},
  });
}

// A bounce draws only when it has a choice: two hits on three monsters need one draw, and a single
// monster left needs none and is hit once, even with three bounces allowed. ShadowAttack counts
// the other two Snowman cards and takes 200 from the monster.
TEST_F(CardMagicTest, AttackWords) {
  const char* bounce = "'AttackParticle':'Spark','AttackParticleSpeed':2";
  RunCardWords({
      {"BounceAttack", "Me", 100, 2, bounce, "", "m0.CurrentHP=900 m1.CurrentHP=900 m2.CurrentHP=1000 draws=1"},
      {"BounceAttack", "Me", 100, 3, bounce, "m1.treated=true m2.treated=true", "m0.CurrentHP=900 draws=0"},
      {"BounceAttack", "Me", 100, 3, bounce, "m0.treated=true m1.treated=true m2.treated=true", "out.0= draws=0"},
      {"Explorsion", "Me", 100.9, 1.5, "", "",
       "m0.CurrentHP=800 m2.CurrentHP=800 out.1.WaitTime=0.055 out.2.WaitTime="},
      {"Explorsion", "Me", 0, 2, "", "", "out=Explosion"},
      {"AttackAfterDestroy", "Field_0", 0, 0, "", "", "m0.CurrentHP=900 c1.Destroyed=True battle.field=[-99,2,3]"},
      {"AttackAfterGoToDeck", "Field_0", 0, 0, "", "", "battle.deck.Count=4"},
      {"AdditionalDamageAfterAttack", "Me", 50, 0, "", "", "out=", false},
      {"ShadowAttack:Snowman", "Me", 0, 0, "", "c1.MasterCardID=1 c2.MasterCardID=1 c3.MasterCardID=1",
       "out.0.TargetField=[0,2] m0.CurrentHP=800"},
  });
  // A single monster with ExplosionBlock stops the explosion for all of them, so monster 0 keeps
  // its full health too.
  RunCardWords({{"Explorsion", "Me", 100, 1, "", "", "out=MassAttackBlocked m0.CurrentHP=1000"}},
               [&] { GiveRow(m[2], "'Type':'ExplosionBlock'"); });
}

// Discard given both deck and hand cards moves only those in the hand. Among equal attacks
// MaxAtkCardFromDeck takes the first in the deck, so 7 wins over 8. RandomCardFromUsed spends its
// draw even when the pile is empty.
TEST_F(CardMagicTest, MovementWords) {
  RunCardWords({
      {"GoToTopOfDeck", "All", 2.5, 0, "", "", "battle.deck=[6,7,8,2,3] out.0.Param1=3"},
      {"GoToBottomOfDeck", "InDeck", 1, 0, "", "", "battle.deck=[8,6,7] out="},
      {"Discard", "InDeckHand", 0, 0, "", "", "battle.used=[9,10,4,5] battle.deck=[6,7,8]"},
      {"FindCardInDeck", "InDeck", 0, 0, "", "battle.field=[-99,2,3]", "battle.field=[6,2,3]"},
      {"NextCardFromUsed", "Me", 0, 0, "", "", "battle.field=[1,9,3]"},
      {"RandomCardFromUsed", "Me", 0, 0, "", "battle.used=[]", "battle.field=[1,2,3] draws=1"},
      {"MaxAtkCardFromDeck", "Me", 0, 0, "", "c7.AtkCurrent=300 c8.AtkCurrent=300", "battle.field=[1,7,3]"},
      {"MaxAtkCardFromDeckExceptMyth", "Me", 0, 0, "", "battle.deck=[6] c6.Tier=4", "battle.field=[1,2,3]"},
  });
}

// New cards are numbered from 10000. SetAtk multiplies the factors it knows and skips the rest:
// 100 * 0.25 * 3 = 75, with Junk ignored. Clone and DivideCard cut halves, so 101 gives 50 and 7
// gives 3. Transform spends a draw on RandomTransform even at a chance of 0, then falls back to
// TransformCardID.
TEST_F(CardMagicTest, CreationWords) {
  RunCardWords({
      {"CreateCard", "Me", 2, 0.25, "'CreateCardID':1,'SetAtk':'Atk*Param2*3*Junk','CopyJob':true", "c2.Level=1",
       "c10000.AtkOrigin=75 c10000.job=Knight battle.used=[9,10,10000,10001] out.0.1.Delay=0.5"},
      {"Clone", "Me", 2, 0.5, "'ToDeck':true", "c2.AtkOrigin=101", "c10001.AtkOrigin=50 battle.deck.Count=5 draws=2"},
      {"DivideCard", "Me", 2, 0, "'DivideCardID':1", "c2.AtkOrigin=7 c2.Level=1",
       "c2.Destroyed=True c10001.AtkOrigin=3 battle.field=[1,-99,3]"},
      {"MergeCard", "Me", 1.5, 1, "'MergeInfo':[{'TargetCardID':0,'MergedCardID':1}]", "c1.AtkOrigin=11",
       "c1.MasterCardID=1 c1.AtkOrigin=17 c2.Destroyed=True out.TargetCards=[1,2]"},
      {"Transform", "Me", 0, 0, "'TransformCardID':1,'RandomTransform':[{'Chance':0,'IDs':[0]}]", "",
       "c2.MasterCardID=1 c2.job=Monk battle.hidden.0.job=Knight draws=1"},
      {"TransformCopyJob", "Me", 0, 0, "'TransformCardID':1,'BlockAddHidden':true", "",
       "c2.job=Knight battle.hidden=[]"},
  });
  // A skill that the new master card lists twice fills two slots.
  RunCardWords({{"MergeCard", "Me", 1, 1, "'MergeInfo':[{'TargetCardID':0,'MergedCardID':1}]", "",
                 "c1.SkillMetaDatas.Count=2 c1.SkillMetaDatas.1.MasterSkillID=2"}},
               [&] {
                 const auto row = Tables().MasterCard[1];
                 row->Skill1 = row->Skill2 = AddMasterSkill()->ID;
                 // Marks the third slot as unused, so exactly two slots are expected.
                 row->Skill3 = -1;
               });
  // The made card throws itself away as it attacks, and so lies on the used pile once only.
  RunCardWords({{"CreateCard", "Me", 1, 0, "'CreateCardID':1,'Attack':true,'OnlyAddToUsed':true", "",
                 "battle.used=[9,10,10000] m0.CurrentHP=800"}},
               [&] {
                 // The card goes to the used pile during its own attack, before OnlyAddToUsed
                 // would put it there, so adding it again would list 10000 twice.
                 Tables().MasterCard[1]->Skill1 =
                     AddMasterSkill("'CardMagic':'GoToUsed','CardTarget':'Me','ActivateTiming':'AfterCardAttack'")->ID;
               });
}

TEST_F(CardMagicTest, SkillAndBuffWords) {
  const auto prepare = [&] {
    // Skill 0 becomes a probe: each activation throws one deck card away, so the deck's length
    // tells how often it ran. From [6,7,8], RepeatSkill with 1.5 leaves [6], which means two runs.
    const auto row = MasterTable::Instance().MasterSkill[0];
    row->Param1 = {1};
    row->Param2 = {0};
    // The other magic words are switched off, so only the DeckToTrash below can change the deck.
    row->CardMagic = row->MonMagic = row->DungeonMagic = row->Param1Mod = row->Param2Mod = "None";
    row->UserMagic = "DeckToTrash";
    row->ReactivateInTurn = row->ReActivateInTurnWithoutCaster = true;
    for (int i = 0; i < 3; ++i) {
      GiveBuff(BuffType::Weaken, 0.1);
      // The first buff is neither a debuff nor from the enemy, and the other two are both.
      // RemoveRandomDebuff asked for 5 therefore removes two and leaves one.
      battle->User->userBuffList.Last()->fromEnemy = battle->User->userBuffList.Last()->isDebuff = i > 0;
    }
  };
  RunCardWords(
      {
          {"RepeatSkill", "Me", 0, 1.5, "", "", "battle.deck=[6] out=RepeatSkillReady"},
          {"RepeatSkill", "Me", 0, 0, "", "", "out=", false},
          {"ActivateSkillByChance", "Me", 0, 1, "'ActivateSkillID':0", "", "battle.deck=[6,7] draws=1"},
          {"ActivateSkillByChance", "Me", 0, 0, "'ActivateSkillID':0", "", "battle.deck=[6,7,8] draws=1", false},
          {"GiveSkill", "Left", 7, 0, "'GiveSkillID':0", "", "c1.SkillMetaDatas.Count=1 c1.skills.1.Param1=7"},
          {"CopyCardSkill", "Me", 0, 0, "'CopyTargetCard':'Left','TargetSkill':'Index','Index':0", "", "out=", false},
          {"RemoveRandomDebuff", "Me", 5, 0, "", "", "user.userBuffList.Count=1 draws=2"},
          {"RemoveUserBuff", "Me", 1, 0, "'RemoveType':'FromEnemy','SetSkillExtraValue':'RemoveCount'", "",
           "user.userBuffList.Count=2 c2.SkillExtraValue=1 draws=2"},
          {"TimeTravel", "Me", 2, 0, "'RemoveSkillIDs':[4]", "user.currentHP=-5",
           "user.currentHP=1 out.0.ExtraIntParams=[4]"},
      },
      prepare);
}

// Move is used only with three numbers; with two it is left out of the message. In ChangeCardImage
// the string '0' does not match card id 0, so the first entry is passed over and the second gives
// the image.
TEST_F(CardMagicTest, PresentationWords) {
  RunCardWords({
      {"HideCardSlowly", "Me", 0, 0, "'ChangeTime':2,'Move':[1,2]", "",
       "out=HideCard out.0.WaitBeforeHide=0 out.0.Move="},
      {"UnHideCard", "Me", 0, 0, "'ChangeTime':2,'Move':[1,2,3]", "", "out=UnhideCard out.0.Move.2=3"},
      {"ChangeCardImage", "Me", 0, 0,
       "'ChangeImageInfos':[{'ChangeCardIDs':['0']},{'ChangeCardIDs':[0],'ImageName':'wolf'}]", "",
       "out=ChangeCardImage out.0.CardImageName=wolf"},
      {"ScaleCharImg", "Me", 2, 0, "", "c2.CharImgScale=3", "c2.CharImgScale=1"},
  });
}

// SpendHP rounds up: 0.1 * 1000 + 0.5 = 100.5 costs 101. CurrentHPToShield takes 300 health and
// multiplies it by 1.5 into a shield of 450. AddSwapChance stops at 3, and UseSwapChance asked for
// 5 uses the two that are there, with one message for each.
TEST_F(CardMagicTest, UserMagic) {
  RunUserWords({
      {"DeckTargetToTrash", "InHandDeck", 2, 0, "", "", "battle.deck=[8] battle.used=[9,10,6,7]"},
      {"AddSwapChance", "", 3, 0, "", "", "user.CurrentSwapChance=3 out=UpdateSwapChance"},
      {"UseSwapChance", "", 5, 0, "", "", "user.CurrentSwapChance=0 out=UseSwapChance,UseSwapChance"},
      {"SpendHP", "", 0.1, 0.5, "", "", "user.currentHP=899 out.0.Diff=-101"},
      {"SpendHP", "", 0, -1, "", "", "out=", false},
      {"CurrentHPToShield", "", 0.3, 1.5, "'ShieldLifeTime':2", "", "user.currentHP=700 user.userBuffList.0.value=450"},
      {"RecoverMaxHPWithHeal", "", 0.5, 0, "", "user.cuttedHP=7", "user.cuttedHP=3 user.currentHP=1004 out.0.Diff=7"},
      {"Shield", "", 2, 80, "", "", "user.userBuffList.0.value=80 user.userBuffList.0.lifeTime=2"},
      {"Gibberish", "", 2, 80, "", "", "out=", false},
  });
  // Puts a buff on the user that counts as coming from skill 50, the id MakeSkill uses, so the
  // words below find it as their own. Its maxValue turns 10 + 5 into 12, and a buff already at 12
  // makes the word report false.
  const auto holdBuff = [&] {
    GiveBuff(BuffType::IncreaseAttack, 10);
    Arrange("user.userBuffList.0.skillID=50 user.userBuffList.0.maxValue=12");
  };
  RunUserWords(
      {
          {"IncreaseAttackExtandable", "", 2, 5, "", "", "user.userBuffList.Count=1 user.userBuffList.0.lifeTime=5"},
          {"IncreaseBuffTurn:50", "", 1, 0, "", "", "user.userBuffList.0.lifeTime=4"},
          {"IncreaseAttackAddBuffValue", "", 2, 5, "", "", "user.userBuffList.0.value=12"},
          {"IncreaseAttackAddBuffValue", "", 2, 5, "", "user.userBuffList.0.value=12", "out=", false},
          {"IncreaseAttack", "", 2, 5, "'OverrideBuff':true", "",
           "user.userBuffList.Count=1 user.userBuffList.0.value=5"},
      },
      holdBuff);
}

TEST_F(CardMagicTest, CardTargets) {
  // Arranged once for the whole table: GetTargetCards only reads the battle, so the cases cannot
  // disturb one another.
  Arrange("c1.attribute=Water c3.job=Monk c5.job=Monk c7.MasterCardID=1 c8.MasterCardID=1 c8.ClonedBy=9 c9.Tier=2");
  // Order matters in these lists. HandIndex:1,7,0 follows the order of the word and skips index 7,
  // which the hand does not have, and OnFieldClass puts the Faith card before the Sword cards
  // because Faith is named first.
  const std::pair<const char*, List<int>> cases[] = {
      {"BothSide", {3, 1}},
      {"LeftAll", {1}},
      {"SameIndex", {5}},
      {"SameElementNotMe", {3}},
      {"SameJobInHand", {4}},
      {"InHandFieldNotMe", {1, 3, 4, 5}},
      {"InAllCard:Class_Faith", {3, 5}},
      {"InUsed:Tier_2", {9}},
      {"InDeck:MasterID_1_2", {6, 7, 8}},  // "1_2" is no master card id, so nothing is filtered
      {"InDeck:CardType_Snowman,OnTop_Param1", {8}},
      {"InFieldDeckExceptSameCard", {7, 8}},
      {"InField:Random_2", {}},
      {"InField:NotHasSkill_MassAttack", {1, 2, 3}},
      {"CardType:Snowman", {7, 8}},
      {"OnDeckID:1,ClonedBy:9", {8}},
      {"DeckCard:Fire,None", {6, 7, 8}},
      {"HandIndex:1,7,0", {5, 4}},
      {"OnFieldClass:Faith,Sword", {3, 1, 2}},
  };
  for (const auto& [word, expected] : cases) {
    EXPECT_EQ(engine->GetTargetCards(battle, engine->GetBCB(2), 50, 1, 0, word), expected) << word;
  }
  // None of the words above may use a random number, not even InField:Random_2, which selects
  // nothing.
  Expect("draws=0");
  // Card 4 is in the hand, so "All" means the three field cards followed by the caster itself.
  EXPECT_EQ(engine->GetTargetCards(battle, engine->GetBCB(4), 50, 1, 0, "All"), (List<int>{1, 2, 3, 4}));
  EXPECT_EQ(engine->GetTargetCards(battle, engine->GetBCB(2), 50, 1, 0, "InDeck:Random_Param1").Count(), 1);
  // Picking one of the three deck cards at random takes three draws, not one.
  Expect("draws=3");
}

TEST_F(CardMagicTest, MonsterTargets) {
  const auto targets = [&](const char* word) {
    // Param1 is 500, the damage that TargetCanKill compares with each monster's health.
    const auto skill = MakeSkill(500);
    skill->MonTarget = word;
    skill->MonMagic = "FixedDamage";
    return engine->GetMonTargets(skill).Select(&MonsterInfo::ID);
  };
  Arrange("m0.CurrentHP=100 m1.CurrentHP=400 m2.atb=Water");
  GiveDebuff(m[1], DebuffType::Poison, 0);
  // Both 100 and 400 health would fall to 500 damage. The second wastes 100 instead of 400, so it
  // is chosen.
  EXPECT_EQ(targets("TargetCanKill"), List<int>{21}) << "the least overkill";
  Expect("m1.CurrentHP=400");

  // From here on monster 0 counts as treated. MinHP therefore passes over its 100 health, although
  // the element word Fire still includes it.
  Arrange("m0.treated=true battle.firstTargetID=22");
  const std::pair<const char*, List<int>> cases[] = {
      {"Fire", {20, 21}}, {"Poisoned", {21}}, {"MinHP", {21}},
      {"MaxHP", {22}},    {"Target", {21}},   {"UserSelectedAndLeftRight", {22, 21}},
      {"Random_x", {}},   {"Random_1_x", {}}, {"Whoever", {}},
  };
  for (const auto& [word, expected] : cases) EXPECT_EQ(targets(word), expected) << word;
  // Asking for three gives only the two monsters that are left, with one draw for each.
  EXPECT_EQ(targets("Random_3").Count(), 2);
  Expect("draws=2");
}

TEST_F(CardMagicTest, ASkillThatRepeatsItselfIsAnError) {
  const auto row = AddMasterSkill("'CardMagic':'RepeatSkill','CardTarget':'Me','ReactivateOnActivated':true");
  // The row's own id is known only once it has been added, so the parameter that names the skill
  // to repeat is filled in here. The cast is needed because braces do not allow a narrowing
  // conversion.
  row->Param1 = {static_cast<double>(row->ID)};
  row->Param2 = {1};
  // With one repeat of itself at each activation the skill would never finish, so the engine has
  // to throw instead of running out of stack.
  EXPECT_THROW(engine->ActivateSkill(New<Skill>(battle, row, engine->GetBCB(2), 1), out), Error);
}

}  // namespace
