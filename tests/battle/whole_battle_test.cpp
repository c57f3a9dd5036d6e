// Battles from their seed to their end, with nothing laid out by hand.
#include "battle/battle_fixture.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_model.h"
#include "battle/model/endless_rule_error.h"
#include "battle/model/simple_rng.h"
#include "battle/rules/monsters/monster_info.h"
#include "core/json_binding.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_skill.h"
#include "dev/soak/bot.h"
#include "dev/soak/soak.h"

namespace {

using namespace Soak;
using testing::HasSubstr;
using testing::IsEmpty;

class EveryMode : public MasterDataTest {
 protected:
  // Plays without giving up, and returns the type of every message.
  static List<MessageType> FightToTheEnd(const Match& match) {
    Bot bot(1);
    bot.givesUp = bot.resurrects = false;
    List<MessageType> seen;
    for (int move = 0; move < 500 && !match.IsOver(); ++move) {
      for (const auto& root : match.Act(bot.NextMove(match))) {
        for (const MessageType type : {MessageType::MonsterDead, MessageType::UserDie, MessageType::BattleEnd}) {
          if (root->Find(type)) seen.Add(type);
        }
      }
    }
    return seen;
  }
};

TEST_F(EveryMode, IsWonAgainstWeakMonstersAndLostAgainstStrongOnes) {
  for (const bool weak : {true, false}) {
    const World world{.skills = false, .monsterStrength = weak ? 0.01 : 1000};
    world.Install();
    for (const std::string& mode : Scenario::Modes()) {
      SCOPED_TRACE(mode + (weak ? ", weak" : ", strong"));
      const Match match = Scenario(world, mode, 1).Start();
      const List<MessageType> seen = FightToTheEnd(match);
      ASSERT_TRUE(match.IsOver());
      EXPECT_EQ(seen.Last(), MessageType::BattleEnd);
      EXPECT_EQ(seen.Contains(MessageType::MonsterDead), weak);
      EXPECT_EQ(seen.Contains(MessageType::UserDie), !weak);
      // A live match always has a winner: the one who broke the nexus, or who outlived the other.
      if (!match.referee) EXPECT_EQ(match.IsWon(), weak);
    }
  }
}

TEST_F(EveryMode, SurvivesAShortSoakThatUsesEveryVerb) {
  Soak::Run run;
  for (uint64_t seed = 1; seed <= 300; ++seed) EXPECT_EQ(run.Play(seed), "");
  EXPECT_THAT(run.coverage.Unreached(Family::Verb).Items(), IsEmpty());
}

// Seeds of battles that once stood still for good: monsters at no hit points that split whenever hit, doubling with
// every turn, and skills that pick their kill by trying themselves on each monster, whose trials fired them again.
TEST_F(EveryMode, SoakSeedsThatOnceStoodStillAreStoppedAsRulesWithoutEnd) {
  for (const uint64_t seed : {169041, 486636, 668483}) {
    Soak::Run run;
    EXPECT_EQ(run.Play(seed), "");
    EXPECT_EQ(run.runaways, 1) << "seed " << seed;
  }
}

TEST_F(EveryMode, ASoakSeedGivesTheSameBattleAloneAsAmongOthers) {
  Soak::Run together;
  uint64_t sum = 0;
  for (uint64_t seed = 6; seed <= 9; ++seed) {
    Soak::Run alone;
    alone.Play(seed);
    sum += alone.digest;
  }
  for (uint64_t seed = 6; seed <= 9; ++seed) together.Play(seed);
  EXPECT_EQ(together.digest, sum);
}

// A replay that no screen watches leaves out what only a screen reads. It must still come to the very same battle as
// one whose every message is made, generator included.
TEST_F(EveryMode, AReplayWithoutItsMessagesComesToTheSameBattle) {
  std::optional<uint64_t> installed;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    if (const World world = Run::WorldOf(seed); installed != world.seed) {
      world.Install();
      installed = world.seed;
    }
    const Scenario scenario(Run::WorldOf(seed), Run::ModeOf(seed), seed);
    const Match played = scenario.Start();
    if (played.referee) continue;  // a live match is only ever played move by move
    Bot bot(seed);
    List<Ref<UserAction>> log;
    try {
      for (int move = 0; move < 60 && !played.IsOver(); ++move) {
        const auto action = bot.NextMove(played);
        if (!played.Act(action).Empty()) log.Add(action);
      }
    } catch (const EndlessRuleError&) {
      continue;
    }
    const Match replayed = scenario.Start();
    replayed.Replay(Util::SerializeJson(log));
    const auto& mine = *played.engines[0]->battleStatus;
    const auto& theirs = *replayed.engines[0]->battleStatus;
    EXPECT_EQ(mine.FirstDifference(replayed.engines[0]->battleStatus), "") << "seed " << seed;
    EXPECT_EQ(mine.Digest(), theirs.Digest()) << "seed " << seed;
    EXPECT_EQ(std::pair(mine.random->m_w, mine.random->m_z), std::pair(theirs.random->m_w, theirs.random->m_z))
        << "seed " << seed;
  }
}

class WholeBattle : public BattleTest {
 protected:
  WholeBattle() { SetStages({{0, 1, 2}}, 20, 0.1); }

  static int GiveEveryCard(std::string_view skillFields) {
    const int id = AddMasterSkill(skillFields)->ID;
    for (const auto& card : Tables().MasterCard) (card->Skill1 == 0 ? card->Skill1 : card->Skill2) = id;
    return id;
  }

  Match Begin() const { return {{New<GameMaster>(Generate())}}; }

  static Ref<GameMessage> Send(const Match& match, const char* verb, int param1 = 0, int param2 = 0) {
    return match.Act(New<UserAction>(verb, param1, param2)).First();
  }

  Match ReplayOf(const Match& played) const {
    const Match replayed = Begin();
    replayed.Replay(Util::SerializeJson(played.engines[0]->battleStatus->userActions));
    return replayed;
  }
};

TEST_F(WholeBattle, AReplayFromJsonAgreesAlsoAfterTimeTravel) {
  const int travel = GiveEveryCard(R"('CardMagic': 'TimeTravel', 'CardTarget': 'Me', 'Param1': [2],
      'ActivateTiming': 'BeforeDiscard')");
  Fill(Tables().MasterSkill[travel], Format("'ExtraParams': {{'RemoveSkillIDs': [{0}]}}", travel));
  const Match played = Begin();
  Send(played, "GameStart");
  List<int64_t> healthAtTurn;
  const auto health = [&] { return played.engines[0]->CurrentStage()->Monsters.Sum(&MonsterInfo::CurrentHP); };
  for (int turn = 0; turn < 4; ++turn) {
    healthAtTurn.Add(health());
    Send(played, "Attack", turn % FIELD_SIZE);
  }

  // The discard ends turn 4, and the travel undoes that turn and two more.
  EXPECT_TRUE(Send(played, "Discard")->Find(MessageType::TimeTravel));
  EXPECT_EQ(played.engines[0]->battleStatus->turn, 2);
  EXPECT_EQ(health(), healthAtTurn[2]);
  Send(played, "SwapCard", 1, 2);
  Send(played, "Attack");

  const Match replayed = ReplayOf(played);
  EXPECT_EQ(replayed.Digest(), played.Digest());
  replayed.engines[0]->User()->cardinfos[3]->Extra1 = 7;
  EXPECT_NE(replayed.Digest(), played.Digest());
  EXPECT_EQ(played.FirstDifference(replayed), "User.cardinfos[3].Extra1: 0 vs 7");
}

// The skills draw, take ids and spend a counter that clones share: all that a careless preview would disturb.
TEST_F(WholeBattle, LookingBetweenTheActionsChangesNothing) {
  const int volley = GiveEveryCard(R"('MonMagic': 'Damage', 'MonTarget': 'Random', 'Param1': [10], 'Param2': [1],
      'ActivateTiming': 'BeforeAttackStart', 'ReActivateInTurnWithoutCaster': true, 'Desc': 'Hits for {0}.')");
  GiveEveryCard(R"('CardMagic': 'IncreaseAtkPersist', 'CardTarget': 'InField:Random_Param1', 'Param1': [1],
      'Param2': [5], 'ActivateTiming': 'Wait')");
  Fill(MasterTable::Const(),
       Format("'DefaultLimitSkillGroupInTurnInfos': [{{'SkillMIDs': [{0}], 'LimitCount': 2}}]", volley));
  Tables().MasterMonster[0]->Pattern = Json(R"({'curSkillGroupID': 0, 'SkillGroups': [
      {'Type': 'MonsterSkillGroup', 'ID': 0, 'RepeatCnt': 50, 'ChangeTiming': 'AllTurnPassed'}]})");

  const Match watched = Begin();
  Bot onlooker(1);
  Send(watched, "GameStart");
  for (int turn = 0; turn < 8; ++turn) {
    for (int glance = 0; glance < 6; ++glance) onlooker.Look(watched);
    Send(watched, "Attack");
  }
  EXPECT_EQ(watched.FirstDifference(ReplayOf(watched)), "");
}

// A monster's pattern and the uses of a limited group of skills are shared by the clones of a battle. They are the
// engine's own: a second engine on the same start, as a stored replay makes, fights the same battle again.
TEST_F(WholeBattle, PlayLeavesItsStartAsItWasForTheNextEngine) {
  const int volley = GiveEveryCard(R"('MonMagic': 'Damage', 'MonTarget': 'Random', 'Param1': [10], 'Param2': [1],
      'ActivateTiming': 'BeforeAttackStart', 'Desc': 'Hits for {0}.')");
  Fill(MasterTable::Const(),
       Format("'DefaultLimitSkillGroupInTurnInfos': [{{'SkillMIDs': [{0}], 'LimitCount': 2}}]", volley));
  Tables().MasterMonster[0]->Pattern = Json(R"({'curSkillGroupID': 0, 'SkillGroups': [
      {'Type': 'MonsterSkillGroup', 'ID': 0, 'ChangeTiming': 'AllTurnPassed', 'NextSkillGroupIDs': [1]},
      {'Type': 'MonsterSkillGroup', 'ID': 1, 'ChangeTiming': 'AllTurnPassed', 'NextSkillGroupIDs': [0], 'Skills': [
          {'Type': 'MonsterSkill', 'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'AllTurnPassed'},
           'Do': {'Type': 'MSIncreaseAtk', 'Ratio': 0.5}}]}]})");

  const Match played = Begin();
  const Ref<GameMaster> live = played.engines[0];
  const Ref<BattleSnapShot> start = live->battleOrigin->PreviewCopy();
  Send(played, "GameStart");
  for (int turn = 0; turn < 5; ++turn) Send(played, "Attack", turn % FIELD_SIZE);
  ASSERT_GT(live->CurrentStage()->Monsters[0]->attack, start->DungeonInfo->Stages[0]->Monsters[0]->attack);

  EXPECT_EQ(start->FirstDifference(live->battleOrigin), "");
  for (int replay = 0; replay < 2; ++replay) {
    const auto again = New<GameMaster>(live->battleOrigin);
    again->HandleActions(live->battleStatus->userActions);
    EXPECT_EQ(again->battleStatus->FirstDifference(live->battleStatus), "") << "replay " << replay;
  }
}

TEST_F(WholeBattle, BadMasterDataIsACatchableError) {
  const std::pair<const char*, const char*> cases[] = {
      {"'CardMagic': 'RepeatSkill', 'Param1': [99], 'Param2': [1]", "index 99"},
      {"'CardMagic': 'Transform', 'ExtraParams': {'TransformCardID': 99}", "index 99"},
      {"'CardMagic': 'SummonMonster', 'Param1': [1], 'ExtraParams': {'SummonMonsterID': 99}", "index 99"},
      {"'CardMagic': 'GiveSkill'", "GiveSkillID"},
      {"'CardMagic': 'Stay', 'ActivateCondition': 'MultipleTurn', 'ConditionParams': [[0]]", "zero"},
      {"'CardMagic': 'RepeatSkill', 'Param1': [1], 'Param2': [1], 'ReactivateOnActivated': true", "without end"},
      {"'CardMagic': 'Clone', 'CardTarget': 'InBattle', 'Param1': [40], 'ReactivateOnActivated': true, "
       "'ReActivateInTurnWithoutCaster': true",
       "cards without end"},
      {"'CardMagic': 'Stay', 'ChildSkill': 1", "depends on itself"},
  };
  GiveEveryCard("");
  for (const auto& [fields, complaint] : cases) {
    SCOPED_TRACE(fields);
    Tables().MasterSkill.RemoveAt(1);
    Fill(AddMasterSkill("'ActivateTiming': 'BeforeAttackStart', 'CardTarget': 'Me'"), fields);
    const Match match = Begin();
    Send(match, "GameStart");
    EXPECT_THAT([&] { Send(match, "Attack"); }, testing::ThrowsMessage<Error>(HasSubstr(complaint)));
  }
}

// A debuff that hurts breeds through the hits it raises; one that heals the player breeds through the heal's event.
TEST_F(WholeBattle, DebuffsThatBreedWithEveryHitAreAnError) {
  const auto debuffOn = [](const std::string& event, const std::string& type) {
    return Json("{'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': '" + event + "'}, 'Do': {'Type': 'MSActiveDebuff', " +
                "'DebuffType': '" + type + "', 'TargetMon': 'Me', 'Value': 1, 'LifeTime': 9}}");
  };

  const std::pair<const char*, List<Value>> breeders[] = {
      {"marks", {debuffOn("BeforeDamaged", "ClownMark")}},
      {"heals", {debuffOn("BeforeDamaged", "HealUserOnDamage"), debuffOn("AfterUserHeal", "HealUserOnDamage")}},
  };
  for (const auto& [name, skills] : breeders) {
    SCOPED_TRACE(name);
    Tables().MasterMonster[0]->Skills = skills;
    for (const auto& card : Tables().MasterCard) card->AtkCnt = 4;
    const Match match = Begin();
    Send(match, "GameStart");
    EXPECT_THROW(Send(match, "Attack"), EndlessRuleError);
  }
}

// Monsters at no hit points are in play but not alive, so a split leaves room for more of them after every hit.
TEST_F(WholeBattle, MonstersThatSplitWithoutEndAreAnError) {
  // Beside monsters that are alive, or the stage would be clear.
  Tables().MasterMonster[0]->Skills = {Json(R"({'Do': {'Type': 'MSSplit', 'Count': 2},
      'Cndt': {'Type': 'MSC_MonsterEvent', 'Event': 'Damaged', 'IgnoreDie': true}})")};
  Tables().MasterMonster[0]->HPPerLevel = 0;
  for (const auto& card : Tables().MasterCard) card->AtkCnt = 50;
  const Match match = Begin();
  Send(match, "GameStart");
  const auto fight = [&] {
    for (int turn = 0; turn < 8; ++turn) Send(match, "Attack", turn % FIELD_SIZE);
  };
  EXPECT_THAT(fight, testing::ThrowsMessage<EndlessRuleError>(HasSubstr("monsters without end")));
  EXPECT_LE(match.engines[0]->UntreatedMonsters().Count(), 100);
}

// A skill that picks its kill by trying itself on each monster, and fires again after a hit that kills none, opens its
// trials one within another. Where each monster can be tried the tries multiply by their number at every step, so a few
// deep is as far as they may go.
TEST_F(WholeBattle, TrialsThatCallForTrialsWithoutEndAreAnError) {
  GiveEveryCard(R"('MonMagic': 'FixedDamage', 'MonTarget': 'TargetCanKill', 'Param1': [1000],
      'ActivateTiming': 'NoKillHit', 'ActivateCondition': 'Always', 'ReActivateInTurnWithoutCaster': true)");
  const Match match = Begin();
  Send(match, "GameStart");
  EXPECT_THAT([&] { Send(match, "Attack"); },
              testing::ThrowsMessage<EndlessRuleError>(HasSubstr("trials without end")));
}

TEST_F(WholeBattle, SkillsOfTheArenasFirstShuffleFindNoStage) {
  GiveEveryCard(
      "'CardMagic': 'Attack', 'CardTarget': 'Me', 'ActivateTiming': 'OnFirstShuffle', 'ActivateCondition': 'Always'");
  GiveEveryCard(
      R"('CardMagic': 'SummonMonster', 'CardTarget': 'Me', 'ActivateTiming': 'FirstBeforeShuffle', 'Param1': [1],
      'ActivateCondition': 'Always', 'ExtraParams': {'SummonMonsterID': 0})");
  const Match match{{New<GMArena>(Generate())}};
  Send(match, "GameStart");
  EXPECT_EQ(match.engines[0]->CurrentStage()->Monsters.Select(&MonsterInfo::CurrentHP),
            List<int64_t>::Filled(3, 20000));
}

TEST_F(WholeBattle, AMonsterIsSealedOnlyOnceAndAMergeNeedsNoSkillSlots) {
  const Match match = Begin();
  Send(match, "GameStart");
  GameMaster& engine = *match.engines[0];
  const auto caster = engine.GetBCB(engine.battleStatus->field[0]);
  const auto make = [&](std::string_view fields) {
    return New<Skill>(engine.battleStatus, AddMasterSkill(fields), caster, 1);
  };

  const auto seal = make("'MonMagic': 'SealMonster', 'ExtraParams': {'SealMonsterID': 1}");
  const auto prisoner = engine.CurrentStage()->Monsters[0];
  EXPECT_TRUE(prisoner->OnSkill(seal, engine, engine.NewMessage()));
  EXPECT_FALSE(prisoner->OnSkill(seal, engine, engine.NewMessage()));

  const auto partner = engine.GetBCB(engine.battleStatus->field[1]);
  partner->RemoveAllSkills();
  const int merged = AddMasterCard("'Skill2': 1")->ID;
  engine.ActivateSkill(make(Format("'CardMagic': 'MergeCard', 'CardTarget': 'Me', 'ExtraParams': {{'MergeInfo': "
                                   "[{{'TargetCardID': {0}, 'MergedCardID': {1}}}]}}",
                                   partner->MasterCardID, merged)),
                       engine.NewMessage());
  EXPECT_EQ(partner->SkillMetaDatas.Select(&SkillMetaData::MasterSkillID), List<int>{1});
}

TEST_F(WholeBattle, ACardThatDividesInTheMythPlaceLeavesIt) {
  const Match match = Begin();
  Send(match, "GameStart");
  GameMaster& engine = *match.engines[0];
  const int divide = AddMasterSkill(R"('CardMagic': 'DivideCard', 'CardTarget': 'Me', 'Param1': [2],
      'ActivateTiming': 'AfterAttackFinished', 'ExtraParams': {'DivideCardID': 0})")
                         ->ID;
  engine.battleStatus->myth = engine.battleStatus->deck.RemoveAt(0);
  engine.GetBCB(engine.battleStatus->myth)->GiveSKill(divide, 1);
  EXPECT_TRUE(Send(match, "Attack")->Find(MessageType::DivideCard));
  EXPECT_EQ(engine.battleStatus->myth, EMPTY_ID);
}

TEST_F(WholeBattle, ASkillSlotOfMinusOneIsEmpty) {
  GiveEveryCard(R"('CardMagic': 'Transform', 'CardTarget': 'Me', 'ActivateTiming': 'BeforeAttackStart',
      'ExtraParams': {'TransformCardID': 0})");
  for (const auto& card : Tables().MasterCard) card->Skill2 = card->Skill3 = -1;
  EXPECT_EQ(CardInfo::CreateMockCardInfo(1, 0)->skillIDs, (List<int>{1, 0, 0}));
  const Match match = Begin();
  Send(match, "GameStart");
  EXPECT_TRUE(Send(match, "Attack")->Find(MessageType::CardChange));
}

}  // namespace
