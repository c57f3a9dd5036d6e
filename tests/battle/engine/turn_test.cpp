/*
 * Drives single engine steps on a small prepared battle and compares the state left behind. One
 * group covers the passing of a turn: buffs, debuffs, rules and temporary skills run down, and
 * card stats are reset, with a shortcut that passes by cards at rest. The other covers monsters
 * that are summoned, sealed or regenerated, or that drop items. States are written as path=value
 * strings; draws in them counts the random numbers used, so an extra draw fails a test as surely
 * as a wrong value.
 */
#include <cmath>

#include "battle/engine/engine_fixture.h"
#include "battle/rules/artifacts/artifact_extensions.h"
#include "data/master/master_mine.h"

namespace {

using TurnTest = EngineTest;

TEST_F(TurnTest, DamageOverTimeAndItsLastTick) {
  engine->MakeUserDebuff(m[0], BuffType::Bleeding, 3, 0.105, false, "");
  // Passing true leaves out the monsters' move: after three turns the first monster still has 3
  // turns to wait, and the 20 health lost is the bleeding's alone.
  for (int turn = 0; turn < 3; ++turn) engine->ProceedTurn(true);
  Expect("user.currentHP=980 user.userBuffList.Count=0 m0.currentTurnToAtk=3 battle.turn=4");

  engine->MakeUserDebuff(m[0], BuffType::RatioPoisoned, 2, 0.5, false, "");
  // Only two of the three turns hurt, since the poison was given for 2: 980 halves to 490, then to
  // 245.
  for (int turn = 0; turn < 3; ++turn) engine->ProceedTurn(true);
  Expect("user.currentHP=245");
}

TEST_F(TurnTest, AnOwnBuffOfOneTurnOutlastsTheMonstersAttack) {
  GiveBuff(BuffType::RatioShield, 0.5, 1);
  GiveBuff(BuffType::Regeneration, 20, 1);
  GiveBuff(BuffType::DelayedPain, 7, 1);
  Arrange("m0.currentTurnToAtk=1");
  engine->ProceedTurn(false);
  // The monster's 100 is halved by the shield, 20 is healed and 7 lost: 1000 - 50 + 20 - 7 = 963.
  // All three buffs still work in the turn that ends them.
  Expect("user.currentHP=963 user.userBuffList.Count=0");
}

TEST_F(TurnTest, HealthBuffsAndWhatTheirEndLeaves) {
  // The body checks active itself, while the buff runs; given and then are left to Cases. The odd
  // 1001 shows the rounding: raised by half it is 1501.5 and becomes 1502, and divided by 1.5
  // again it is 1001.33 and becomes 1002, one more than before.
  struct Raise {
    const char* what;
    double value;
    const char* active;
    const char* then;
    const char* given = "user.maxHP=1001";
  };
  // ExtraHealth adds a whole 500 of its 500.9, and at its end the current health is cut to the
  // maximum, 1500 to 1001. Trick's 1.5 counts as two chances and leaves no buff behind. DeathCurse
  // brings the player to -1 when it ends, unless no monster is left alive.
  Cases<Raise>(
      {
          {"IncreaseHealth", 0.5, "user.maxHP=1502 user.currentHP=1000", "user.maxHP=1002"},
          {"IncreaseTotalHealth", 0.5, "user.maxHP=1502 user.currentHP=1500", "user.maxHP=1002 user.currentHP=1000"},
          {"ExtraHealth", 500.9, "user.maxHP=1501 user.currentHP=1500", "user.maxHP=1001 user.currentHP=1001"},
          {"IncreaseHealthByTotalAttack", 0.25, "user.maxHP=1251 user.currentHP=1250",
           "user.maxHP=1001 user.currentHP=1001"},
          {"IncreaseHealthByTotalRecover", 0.25, "out=", "user.maxHP=1001"},
          {"Trick", 1.5, "user.CurrentSwapChance=4 user.userBuffList.Count=0", ""},
          {"DeathCurse", 5, "", "user.currentHP=-1"},
          {"CursedImmortal", 0, "", "user.currentHP=1000"},
          {"DeathCurse", 5, "", "user.currentHP=1000", "m0.treated=true m1.treated=true m2.treated=true"},
      },
      [&](const Raise& raise) {
        const auto buff = New<UserBuff>();
        buff->buffType = ParseEnum<BuffType>(raise.what);
        buff->value = raise.value;
        buff->lifeTime = 1;
        out = engine->ApplyUserBuff(buff, false);
        Expect(raise.active);
        engine->UpdateUserBuff(true, true);
      });
}

// The count of the player's buffs shows them at every turn, and what a buff's end leaves goes under that step. Where
// no screen watches, a step with nothing under it is left out, and so are the empty half-turn end and deals.
TEST_F(TurnTest, TheBuffsStepHoldsWhatEndedAndAnEmptyStepIsLeftOutWhereNoScreenWatches) {
  struct Step {
    const char* what;
    bool watched;
    bool ending;
    const char* tree;
    const char* given = "";
    const char* then = "";
  };
  // Unwatched messages keep their type but show no fields: the same ending buff reads MaxHPChange
  // without its old and new maximum.
  Cases<Step>(
      {
          {"watched", true, false,
           "General\n  UserMagicUpdate UserMagics:[0 items]\n  General\n  General\n  General\n"},
          {"unwatched", false, false, "General\n"},
          {"watched, a buff ends", true, true,
           "General\n  UserMagicUpdate UserMagics:[0 items]\n    MaxHPChange OldMax:1500 NewMax:1000 NewCurr:1000\n"
           "      General\n  General\n  General\n  General\n"},
          {"unwatched, a buff ends", false, true, "General\n  UserMagicUpdate\n    MaxHPChange\n      General\n"},
      },
      [&](const Step& step) {
        if (step.ending) {
          const auto buff = New<UserBuff>();
          buff->buffType = BuffType::IncreaseHealth;
          buff->value = 0.5;
          buff->lifeTime = 1;
          engine->ApplyUserBuff(buff, false);
        }
        const auto count = [&] {
          const auto root = engine->NewMessage();
          root->Add(engine->UpdateUserBuff(true, true));
          root->Add(engine->ExpireHalfTurnUserBuff());
          root->Add(engine->GiveHand());
          root->Add(engine->GiveField());
          EXPECT_EQ(root->Describe(), step.tree);
        };
        if (step.watched) {
          count();
        } else {
          // Named so that it lives until after count(); as a temporary it would be gone before the
          // first step.
          const auto quiet = engine->Unwatch();
          count();
        }
      });
}

TEST_F(TurnTest, DebuffsAccumulateOrAreBlocked) {
  out = engine->MakeUserDebuff(m[0], BuffType::Weaken, 3, 0.25, true, "");
  Expect("out.user.userBuffList.Count=0");  // the player as the debuff found them
  out = engine->MakeUserDebuff(m[0], BuffType::Weaken, 2, 0.5, true, "");
  // Values add, 0.25 + 0.5, but the time left becomes the new debuff's 2 rather than the longer 3
  // or a sum.
  Expect("user.userBuffList.Count=1 user.userBuffList.0.value=0.75 user.userBuffList.0.lifeTime=2");
  Expect("out.user.userBuffList.Count=1 out.user.userBuffList.0.value=0.75");  // an added value is shown added

  // A Binding of -1 names no card, so one draw picks between 4 and 5. The turn then ends it, and
  // the one debuff left below is Weaken, with a turn to go.
  engine->MakeUserDebuff(m[0], BuffType::Binding, 0, -1, false, "");
  EXPECT_TRUE(LastBuff()->value == 4 || LastBuff()->value == 5);
  engine->ProceedTurn(true);
  Expect("user.userBuffList.Count=1 draws=1");

  const auto immunity = New<ImmuneDebuff>();
  immunity->DebuffType = BuffType::Binding;
  GiveArtifact<Artifact>()->Extensions.Add(immunity);
  out = engine->MakeUserDebuff(m[0], BuffType::Binding, 1, 0, false, "");
  Expect("out.Type=DebuffBlocked user.userBuffList.Count=1 draws=1");
}

TEST_F(TurnTest, TheTurnCountsDownDebuffsRulesAndSkills) {
  // This is an attack already lowered by 40: the debuff's end gives the 40 back, hence 100 below.
  Arrange("m0.attack=60");
  GiveDebuff(m[0], DebuffType::AtkDecreaseFixed, 1, 40);
  GiveDebuff(m[1], DebuffType::Stun, 2);
  AddRule(ComponentType::PoisonBoost, 0, 1, 1);
  Attach(1, "Lasting");
  Attach(1, "Brief")->untilNextTurn = true;
  battle->leaderCardTypeInCurrentTurnCount.Set("Hero", 1);
  battle->leaderCardTypeInGameCount.Set("Hero", 2);
  out = engine->ProceedTurn(false);
  // A stunned monster does not count down: m1 still waits 3 turns, and its stun has 1 of 2 left.
  Expect("out.Param1=2 m0.attack=100 m0.debuffs.Count=0 m1.debuffs.0.lifeTime=1 m1.currentTurnToAtk=3");
  Expect("dungeon.ExtraComponents.Count=0 c1.skills.Count=1");
  // The finished turn's count is added to the game's, 2 + 1 = 3, and becomes the passed turn's
  // count.
  Expect("battle.leaderCardTypeInGameCount.Hero=3 battle.leaderCardTypeInPassedTurnCount.Hero=1");
}

TEST_F(TurnTest, ATurnPassesByCardsWithoutSkillsInEffectAndSeesTheNextGiven) {
  // The check is a global setting; its old value is put back even if the test leaves early.
  const bool checked = SkillIndex::ChecksAgainstWalk();
  SkillIndex::CheckAgainstWalk(true);
  const ScopeExit restore([checked] { SkillIndex::CheckAgainstWalk(checked); });
  Attach(1, "Brief")->untilNextTurn = true;
  engine->ProceedTurn(false);
  Expect("c1.skills.Count=0");
  EXPECT_FALSE(battle->User->MayHoldSkillsInEffect());

  // Given through the model, a skill is seen and ends with the next turn; the attack is put back either way.
  Attach(2, "Brief")->untilNextTurn = true;
  EXPECT_TRUE(battle->User->MayHoldSkillsInEffect());
  engine->GetBCB(3)->AtkCurrent = 999;
  engine->ProceedTurn(false);
  Expect("c2.skills.Count=0");
  EXPECT_EQ(engine->GetBCB(3)->AtkCurrent, engine->GetBCB(3)->AtkOrigin);
  EXPECT_FALSE(battle->User->MayHoldSkillsInEffect());
  EXPECT_TRUE(Clone(battle)->User->MayHoldSkillsInEffect());  // a copy walks once before it believes it

  // One put on past the model stops the battle instead of lasting quietly.
  engine->GetBCB(2)->skills->Add(New<Skill>());
  EXPECT_THROW(engine->ProceedTurn(false), Error);
}

TEST_F(TurnTest, CardsAtRestArePassedByAndAStatOrACountWrittenPastTheModelStopsTheBattle) {
  const bool checked = SkillIndex::ChecksAgainstWalk();
  const ScopeExit restore([checked] { SkillIndex::CheckAgainstWalk(checked); });
  const auto user = battle->User;
  const auto card = [&](int id) { return engine->GetBCB(id); };
  engine->ProceedTurn(true);  // the first finds that no card holds a skill in effect, the second that all rest
  engine->ProceedTurn(true);
  EXPECT_TRUE(user->StatsAtRest());

  // Unchecked, a write past the model lasts: the cards at rest are truly passed by.
  SkillIndex::CheckAgainstWalk(false);
  card(3)->AtkCurrent = 999;
  engine->ProceedTurn(true);
  EXPECT_EQ(card(3)->AtkCurrent, 999);
  // Put back by hand, since no reset will do it and the check switched on next would throw.
  card(3)->AtkCurrent = card(3)->AtkOrigin;

  // Through the model, each of these is seen by the next reset.
  SkillIndex::CheckAgainstWalk(true);
  card(3)->RcvCurrent = 7;
  // This call is what ends the rest; without it the 7 would make the next checked turn throw.
  user->CardStatsChanged();
  engine->ProceedTurn(true);
  EXPECT_EQ(card(3)->RcvCurrent, card(3)->RcvOrigin);
  const auto joining = Clone(card(3));
  joining->ID = 77;
  joining->AtkCurrent = 5;
  joining->AttackedCountInTurn = 2;
  user->AddCard(joining);
  EXPECT_FALSE(user->StatsAtRest());
  engine->ProceedTurn(true);
  Expect("c77.AttackedCountInTurn=0");
  EXPECT_EQ(joining->AtkCurrent, joining->AtkOrigin);
  GiveBuff(BuffType::IncreaseAtkPersistFixed, 10, 9);
  engine->ProceedTurn(true);
  EXPECT_EQ(card(2)->AtkCurrent, card(2)->AtkOrigin + 10);  // a lasting raise is added at every reset
  EXPECT_FALSE(user->StatsAtRest());
  // The buffs are removed without a word to the cards; as these were not at rest, the reset comes
  // anyway.
  user->userBuffList.Clear();
  engine->ProceedTurn(true);
  EXPECT_EQ(card(2)->AtkCurrent, card(2)->AtkOrigin);

  // A card's hits are counted and put back at the turn's end; the other cards are not walked for theirs.
  engine->CardAttack(1, true, false);
  EXPECT_GT(card(1)->AttackedCountInTurn, 0);
  engine->ProceedTurn(true);
  Expect("c1.AttackedCountInTurn=0");

  const auto copy = Clone(battle);  // a copy walks its cards once whatever it was told
  copy->User->FindCard(4)->AtkCurrent = 1;
  EXPECT_FALSE(copy->User->StatsAtRest());
  card(4)->AtkCurrent = 1;
  EXPECT_THROW(engine->ProceedTurn(true), Error);
  // Mended first, so that the second throw can come only from the hit count.
  card(4)->AtkCurrent = card(4)->AtkOrigin;
  card(5)->AttackedCountInTurn = 1;
  EXPECT_THROW(engine->ProceedTurn(true), Error);
}

// While one card holds a skill in effect every card is reset at each turn: those without skills as the walk of their
// skills and the player's buffs would leave them, a negative zero made positive and a lasting raise added.
TEST_F(TurnTest, WhileOneCardHoldsASkillTheOthersAreResetAsTheWalkWouldLeaveThem) {
  Attach(1, "Lasting");
  const auto bare = engine->GetBCB(3);
  // A negative zero equals zero in a comparison, so signbit has to tell them apart; an origin of
  // zero also makes the raise below exactly 10.
  bare->AtkOrigin = bare->RcvOrigin = -0.0;
  engine->ProceedTurn(true);
  EXPECT_TRUE(battle->User->MayHoldSkillsInEffect());
  EXPECT_FALSE(std::signbit(bare->AtkCurrent));
  EXPECT_FALSE(std::signbit(bare->RcvCurrent));

  GiveBuff(BuffType::IncreaseAtkPersistFixed, 10, 9);
  engine->ProceedTurn(true);
  EXPECT_EQ(bare->AtkCurrent, 10);
  EXPECT_EQ(engine->GetBCB(1)->AtkCurrent, engine->GetBCB(1)->AtkOrigin + 10);
  EXPECT_EQ(engine->GetBCB(2)->AtkCurrent, engine->GetBCB(2)->AtkOrigin + 10);
}

TEST_F(TurnTest, AClearedStageLeadsToTheNext) {
  const auto next = New<StageInfo>();
  next->GenerateStage(battle, {3, 4}, 1, 1);
  battle->DungeonInfo->Stages.Add(next);
  // With every monster done for, passing the turn moves on to the waiting stage instead of ending
  // the battle, and the item dropped on the old stage is taken along.
  Arrange("m0.treated=true m1.treated=true m2.treated=true");
  engine->DropItem("Gold", 5, 0, -1, false);
  ASSERT_TRUE(Act("PassMyTurn"));
  Expect("dungeon.currentStage=1 kinds=[3,4] battle.IsOver=False battle.takenItems.Count=1 battle.turn=2");
}

TEST_F(TurnTest, GasRoundsEachRuleUp) {
  Arrange("user.initHP=1001");
  AddRule(ComponentType::Gas, 0.1, 0);
  engine->CurrentStage()->ExtraComponents.Add(
      ExtraComponent::CreateExtraComponent(battle, ComponentType::Gas, 0.05, 0, 9));
  // 1001 * 0.1 is 100.1 and becomes 101, 1001 * 0.05 is 50.05 and becomes 51; rounding the sum
  // would give 151, not 152. One rule sits on the dungeon, the other on the stage, and both count.
  EXPECT_EQ(engine->GetGasDamage(), 101 + 51);
}

using SummonTest = EngineTest;

TEST_F(SummonTest, SummonsAlternateAroundTheSummonerUpToSix) {
  // The first goes to the left of monster 22 and the second to its right.
  engine->SummonByMonster(out, 22, {3, 4}, 0, GameMaster::SummonType::Call, 1, 1);
  Expect("kinds=[0,1,3,2,4]");
  const auto skill = GiveRow(m[0], "'Type':'None','Param1':-1,'Param2':3,'ArrayParam':[4]");
  engine->SummonByMonster(out, m[0], skill, GameMaster::SummonType::Call);
  // Three numbers are drawn, but only one place of six is free, so a single 4 appears, on the
  // first monster's left.
  Expect("kinds=[4,0,1,3,2,4] draws=3");
  engine->SummonByMonster(out, m[0], skill, GameMaster::SummonType::Call);
  Expect("out.children.Count=2");
}

TEST_F(SummonTest, ACardSummonsAFractionAsOneMoreAndSealsInPlace) {
  const auto skill = Attach(1, "Summon", 1.5);
  skill->ExtraParams = Dict{{"SummonMonsterID", 3}, {"SealMonsterID", 4}};
  // The target is the monster about to be sealed: its replacement takes the same place but not the
  // aim, which falls back to -1.
  Arrange("battle.firstTargetID=21");
  engine->SealMonster(skill, m[1]);
  Expect("kinds=[0,4,2] stage.SealedMonsters.0.ID=21 battle.firstTargetID=-1");
  out = engine->SummonMonster(skill);
  Expect("out.Summoned.Count=2 out.Order.Count=5 draws=2");
}

TEST_F(SummonTest, AMineStoneRegeneratesAlongItsDropTable) {
  m[0]->DropInfos.Add(New<MonsterDropInfo>());
  m[0]->DropInfos[0]->MineHardCode = 2;
  List<int64_t> health;
  for (int i = 0; i < 3; ++i) {
    engine->Regen(m[0], nullptr, out);
    health.Add(m[0]->CurrentHP);
  }
  EXPECT_EQ(health, (List<int64_t>{2000, 3000, 3000}));
  EXPECT_EQ(GameMaster::CalcDelta(100, 150), 1.22);
}

TEST_F(SummonTest, AMineStoneSummonsOncePerRegenerationAndStrengthensTheOthers) {
  AddRow(Tables().MasterMine, "'HthDelta':0.5,'AtkDelta':1");
  AddRow(Tables().MasterMineStage, "'RegenCount':2,'MonsterList':[3]");
  Arrange("battle.ModID=0 m1.regenCount=2 m1.atb=Earth m0.CurrentHP=500");
  GiveRow(m[1], "'Type':'StatUpForMine'");
  GiveRow(m[1], "'Type':'SummonForMine','Param1':1");
  // Two turns pass within the same regeneration, yet one monster of kind 3 joins, not two. The
  // first monster's current health keeps its share of the raised maximum, 500 of 1000 to 750 of
  // 1500. The summoner's own health stays at 1000, and the newcomer takes over its attribute.
  for (int turn = 0; turn < 2; ++turn) engine->HandleMonsterSkill(m[1], MonsterEvent::TurnPassed, out);
  Expect("kinds=[0,3,1,2] m0.health=1500 m0.CurrentHP=750 m0.attack=300 m1.health=1000");
  Expect("stage.Monsters.1.atb=Earth stage.Monsters.1.health=1500");
}

TEST_F(SummonTest, ADropDrawsFirstAndNeedsAHit) {
  const auto rule = New<MonsterDropInfo>();
  rule->DropCondition = MonsterEvent::Contact;
  rule->RewardType = "Gem";
  rule->RewardValue = 2;
  rule->maxTakeCnt = 3;
  m[0]->DropInfos.Add(rule);
  engine->OnMonsterEvent(m[0], MonsterEvent::TurnPassed, out);
  // Only the matching event draws, and it draws before asking for a hit, so this one uses a number
  // and drops nothing. The three hits further down add three draws, 1 + 3 = 4.
  engine->OnMonsterEvent(m[0], MonsterEvent::Contact, out);
  Expect("battle.droppedItems.Count=0 draws=1");

  Arrange("c1.AtkCntOrigin=3");
  engine->CardAttack(1, true, false);
  Expect("battle.droppedItems.Count=2 draws=4");
}

}  // namespace
