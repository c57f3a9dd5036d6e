/*
 * Plays matches between two engines through one referee and checks the messages it answers with,
 * whose turn it is and who wins. Both engines are clones of one battle, so a change to that battle
 * has to be made before Seat to reach them. A move goes through Play to the referee, and what it
 * does to the opponent arrives in the other engine as a relayed action. Seat replaces the referee
 * and both engines, so the players must send GameStart again after it.
 */
#include "battle/engine/engine_fixture.h"
#include "battle/engine/gm_pvp.h"
#include "battle/engine/guild_battle_artifact.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/engine/pvp_master.h"
#include "battle/rules/components/pvp_components.h"
#include "data/master/master_monster.h"
#include "data/master/master_pvp.h"

namespace {

using Code = PvPMaster::EPvPMessage;

// Ann moves first. Each side faces one monster that a single hit kills, one inhibitor and a nexus of 4.
class PvPTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const auto tuning = MasterTable::Const();
    tuning->PvPStatScoreRatioAtk = 0.001;  // a score of 1
    tuning->PvPHealthDelta = 0.1;
    tuning->PvPAttackDelta = tuning->PvPLevelUpIncAtk = tuning->PvPLevelUpIncDef = 1;
    // One candidate makes 0 the only index that NextMonsterSelect accepts, and one mulligan means
    // that the first redraw uses up the allowance.
    tuning->PvPInhiCnt = tuning->PvPNextMonsterCandidateCnt = tuning->PvPNextMonsterMulliganCnt = 1;
    tuning->PvPNexusHP = 4;
    // Together with the next line this gives Ann 1 swap chance at the start and Bob 2, since the
    // player who moves last gets 1 more.
    tuning->PvPStartSwapChanceRatio = 0.5;
    tuning->PvPAddLastPlayerStartSwapChance = 1;
    const auto wave = New<MasterInhibitor>();
    wave->Monsters = {3};
    wave->OverrideElements = {"Earth"};
    MasterTable::Instance().MasterInhibitor = {wave};

    engine->CurrentStage()->Monsters = {m[0]};
    battle->DungeonInfo->Stages.Add(New<StageInfo>());  // never entered; without it a cleared wave would stop the turns
    // Both engines must start from a battle that is not yet running, so this has to come before
    // Seat takes its clones.
    Arrange("battle.Started=false battle.turn=-1");
    Seat<GMPvP>();
    ASSERT_TRUE(Play("ann", "GameStart"));
    ASSERT_TRUE(Play("bob", "GameStart"));
  }

  // A new match that nobody has started yet.
  template <class Engine>
  void Seat() {
    // The id is written into the shared battle just before each clone is taken, so the two engines
    // start from states that differ in the player alone.
    Arrange("user.objectId=ann");
    ann = New<Engine>(Clone(battle));
    Arrange("user.objectId=bob");
    bob = New<Engine>(Clone(battle));
    referee = New<PvPMaster>();
    referee->Init(ann, bob);
  }

  // A refused move comes back as null, which is why tests assert on the result itself. An accepted
  // move that has nothing to tell still returns a message, with no children.
  Ref<PvPMaster::PvPMessage> Play(const std::string& player, const std::string& verb, int param1 = 0) {
    const auto action = New<UserAction>(verb, param1);
    action->UserId = player;
    return referee->Action(action);
  }

  // Reads the direct children only, and needs a move that was accepted, since it follows the node
  // without a check.
  static List<Code> Codes(const Ref<PvPMaster::PvPMessage>& node) {
    return node->children.Select(&PvPMaster::PvPMessage::msg);
  }

  Ref<PvPMaster> referee;
  Ref<GMPvP> ann;
  Ref<GMPvP> bob;
};

TEST_F(PvPTest, AMatchRunsFromTheFirstWaveToTheNexus) {
  EXPECT_EQ(referee->currentTurn, "ann");
  EXPECT_EQ(ann->User()->CurrentSwapChance, 1);
  EXPECT_EQ(bob->User()->CurrentSwapChance, 2);

  // The kill goes to Bob, and the turn waits for the choice of the next wave.
  EXPECT_EQ(Codes(Play("ann", "Attack")), (List<Code>{Code::PopupOpen, Code::None, Code::EndPlayerTurn}));
  EXPECT_EQ(bob->battleStatus->PvpReservedMonsters.Count(), 1);
  EXPECT_EQ(Codes(Play("ann", "NextMonsterMulligan")), List<Code>{Code::NextMonsterMulligan});
  // The single redraw is spent, so the second request is accepted but changes nothing and has no
  // messages.
  EXPECT_EQ(Codes(Play("ann", "NextMonsterMulligan")), List<Code>{});
  // Index 1 is past the only candidate. The refusal leaves the choice open, so index 0 can still
  // be taken next.
  EXPECT_FALSE(Play("ann", "NextMonsterSelect", 1));
  EXPECT_EQ(Codes(Play("ann", "NextMonsterSelect", 0)),
            (List<Code>{Code::NextMonsterSelected, Code::None, Code::EndPlayerTurn, Code::StartPlayerTurn}));
  EXPECT_EQ(referee->selectedMonsters, List<std::string>{"3:2"});
  // Bob's own first monster and the one that Ann killed, which left his reserve when his turn
  // began.
  EXPECT_EQ(bob->CurrentStage()->GetLivingMonsterCnt(), 2);

  // With the inhibitor gone, every attacking card takes one point off the nexus.
  for (int round = 0; round < 2; ++round) {
    // Checked before each round's attack, so it shows that the nexus of 4 outlasts the first
    // attack. The second one brings it down.
    EXPECT_FALSE(referee->gameover);
    ASSERT_TRUE(Play("bob", "PassMyTurn"));
    ASSERT_TRUE(Play("ann", "Attack"));
  }
  EXPECT_EQ(referee->winner, "ann");
  EXPECT_EQ(referee->loser, "bob");

  // A log with relays in it replays on one engine alone.
  const auto replay = New<GMPvP>(bob->battleOrigin);
  replay->Init(1, false, 0);
  // Bob's log holds what Ann's moves did to him next to his own moves, so no opponent or referee
  // is needed to reach the same state.
  replay->HandleActions(bob->battleStatus->userActions);
  EXPECT_EQ(replay->battleStatus->FirstDifference(bob->battleStatus), "");
}

// A live match's room referees on engines that no screen watches: the match goes as it goes where one does, the
// monster that a kill hands over among it.
TEST_F(PvPTest, ARefereeWhoseEnginesNoScreenWatchesJudgesAsAWatchedOne) {
  const std::pair<const char*, const char*> moves[] = {
      {"ann", "Attack"},
      {"ann", "NextMonsterMulligan"},
      {"ann", "NextMonsterSelect"},
      {"bob", "PassMyTurn"},
      {"ann", "Attack"},
      {"bob", "PassMyTurn"},
      {"ann", "Attack"},
  };
  const auto play = [&] {
    List<std::string> heard;
    for (const auto& [player, verb] : moves) {
      const auto node = Play(player, verb);
      // A refusal is kept as a word of its own, so the two runs must also agree on which moves are
      // refused, and no null reaches Codes.
      heard.Add(node ? Format("{0}", Codes(node).Select([](Code code) { return static_cast<int>(code); })) : "refused");
    }
    return heard;
  };
  const List<std::string> watched = play();
  // These references keep the first match's engines alive for the comparison at the end, because
  // Seat puts new ones into ann and bob.
  const Ref<GMPvP> watchedAnn = ann;
  const Ref<GMPvP> watchedBob = bob;
  ASSERT_EQ(referee->winner, "ann");

  Seat<GMPvP>();
  // Set before GameStart, so that the whole match runs unwatched, its opening included.
  ann->StayUnwatched();
  bob->StayUnwatched();
  ASSERT_TRUE(Play("ann", "GameStart"));
  ASSERT_TRUE(Play("bob", "GameStart"));
  EXPECT_EQ(play(), watched);
  EXPECT_EQ(referee->winner, "ann");
  EXPECT_EQ(bob->battleStatus->FirstDifference(watchedBob->battleStatus), "");
  EXPECT_EQ(ann->battleStatus->FirstDifference(watchedAnn->battleStatus), "");
}

// A move may hand over many monsters: every one is relayed to the opponent in the order of the tree, the pass of the
// turn after them.
TEST_F(PvPTest, EveryMonsterAMoveHandsOverIsRelayedInOrder) {
  const auto tree = ann->NewMessage();
  // Each handover sits one level below a General message, so the referee has to search the tree
  // and not just its top. The number given here comes back as Param1 of the relay.
  for (int kill = 0; kill < 6; ++kill) {
    tree->Add(*ann, MessageType::General)->Add(*ann, MessageType::PvPMonPass)->Numbers(kill)->Keep("MonsterInfo", m[0]);
  }
  tree->Add(*ann, MessageType::PvPTurnPassed);
  const auto node = New<PvPMaster::PvPMessage>();
  // The target names the player whose engine made the tree, so the relays go to the other one.
  node->target = "ann";

  const auto relays = referee->HandleMessage(node, tree);
  // Six monsters and one pass of the turn.
  ASSERT_EQ(relays.Count(), 7);
  for (int kill = 0; kill < 6; ++kill) {
    EXPECT_EQ(relays[kill]->Action, "PvpAddMonster");
    EXPECT_EQ(relays[kill]->UserId, "bob");
    EXPECT_EQ(relays[kill]->Param1, kill);
  }
  EXPECT_EQ(relays.Last()->Action, "OnMyTurn");
  EXPECT_EQ(referee->currentTurn, "bob");
}

TEST_F(PvPTest, OnlyTheTurnHoldersOwnVerbsAreAccepted) {
  EXPECT_FALSE(Play("bob", "Attack"));
  // Ann holds the turn, so these are refused for the verb and not for the player. OnMyTurn and
  // PvpAddMonster are verbs that the referee itself relays.
  for (const char* verb : {"OpponentDie", "OnMyTurn", "PvpAddMonster", "CheatUseCard"}) EXPECT_FALSE(Play("ann", verb));
  // With no turn holder at all, a player who is not in the match must still be turned away.
  referee->currentTurn.clear();
  EXPECT_FALSE(Play("eve", "PassMyTurn"));
  // The one action is Bob's GameStart: his refused attack was not written to his log.
  EXPECT_EQ(bob->battleStatus->userActions.Count(), 1);
}

TEST_F(PvPTest, ADeathIsTheOpponentsWin) {
  ann->User()->currentHP = 1;
  // The monster strikes as soon as Ann passes, and with 1 hit point left she dies in her own move.
  ann->UntreatedMonsters()[0]->currentTurnToAtk = 1;
  ASSERT_TRUE(Play("ann", "PassMyTurn"));
  EXPECT_EQ(referee->winner, "bob");
  EXPECT_TRUE(bob->battleStatus->Clear);
}

TEST_F(PvPTest, AMonsterThatDiesOfAgeIsNotHandedOver) {
  // The last turn of its life ends with this pass. It leaves the stage, but Bob's reserve stays
  // empty, unlike after a kill.
  ann->UntreatedMonsters()[0]->lifeTime = 1;
  ASSERT_TRUE(Play("ann", "PassMyTurn"));
  EXPECT_TRUE(ann->UntreatedMonsters().Empty());
  EXPECT_TRUE(bob->battleStatus->PvpReservedMonsters.Empty());
}

TEST_F(PvPTest, OnAFullStageAnArrivalMergesOrReplacesByTier) {
  MasterTable::Instance().MasterMonster[0]->Tier = 1;
  const auto resident = ann->UntreatedMonsters()[0];
  // Called directly, so the stage need not be full. Here the resident keeps its place and gains a
  // level for the arrival.
  ann->OnPvPTooManyMonster(m[1]);
  EXPECT_EQ(resident->Level, 2);
  EXPECT_EQ(ann->UntreatedMonsters(), List<Ref<MonsterInfo>>{resident});

  MasterTable::Instance().MasterMonster[2]->Tier = 1;
  // With row 2 raised to the same tier as row 0, the arrival takes the resident's place instead
  // and stands at level 2.
  ann->OnPvPTooManyMonster(m[2]);
  EXPECT_EQ(m[2]->Level, 2);
  EXPECT_EQ(ann->UntreatedMonsters(), List<Ref<MonsterInfo>>{m[2]});
}

TEST_F(PvPTest, TheFirstTurnIsAnnouncedForItsHolderWhoeverStartsLast) {
  for (const auto& [first, last] : {std::pair{"ann", "bob"}, std::pair{"bob", "ann"}}) {
    Seat<GMPvP>();
    ASSERT_TRUE(Play(first, "GameStart"));
    // The announcement is the last child of the second GameStart, whoever sends it, but its target
    // stays the turn holder.
    const auto announcement = Play(last, "GameStart")->children.Last();
    EXPECT_EQ(announcement->msg, Code::StartPlayerTurn);
    EXPECT_EQ(announcement->target, "ann") << last;
    EXPECT_EQ(referee->currentTurn, "ann");
  }
}

TEST_F(PvPTest, TheArenaAndTheGuildBattleBuildTheirOwnBases) {
  const auto tuning = MasterTable::Const();
  tuning->PvPArenaInhiCnt = 2;
  tuning->PvPArenaNexusHP = 9;
  tuning->GuildBattlePvPNexusHP = 20;
  tuning->GBPvPHealthDelta = 0.5;
  tuning->GBPvPInhiCnt = 0;
  tuning->GBPvPNextMonsterMulliganCnt = 7;
  const auto rampart = New<GBA_IncOtherNexusHP>();
  rampart->Value = 1.5;
  rampart->Stack = 3;
  // Added before Seat, so both clones carry it. The arena's nexus still stands at 9, while the
  // guild's goes from 20 to 24: 3 stacks of 1.5 are 4.5, and the half is dropped.
  battle->User->GBArtifacts.Add(rampart);
  const auto base = [&] {
    // Ann's own GameStart is enough to build her base, so Bob does not have to start.
    Play("ann", "GameStart");
    return ann->battleStatus->DungeonInfo->ExtraComponents;
  };

  // Param1 is the shared redraws, each inhibitor's index and the nexus's hit points.
  Seat<GMPvPArena>();
  EXPECT_EQ(base().Select(&ExtraComponent::Param1), (List<double>{1, 1, 0, 9}));
  EXPECT_TRUE(ann->GetInhibitorList().Empty()) << "the plain match's waves are not the arena's";

  Seat<GMGuildPvP>();
  const auto guildBase = base();
  // A count of 0 inhibitors leaves just the redraws and the nexus.
  EXPECT_EQ(guildBase.Select(&ExtraComponent::Param1), (List<double>{7, 24}));
  EXPECT_TRUE(guildBase.Last().Cast<PvPNexus>()->ShowHPWhenStart);
  EXPECT_EQ(ann->UntreatedMonsters()[0]->health, 500);
}

// The room, the bot and both screens build a match's engines by this one rule, so all agree on the mode's rules.
TEST_F(PvPTest, TheGameModeChoosesTheEngine) {
  const auto kind = [&](std::string_view mod) {
    const auto engine = MakePvPEngine(mod, Clone(battle));
    if (engine.Is<GMGuildPvP>()) return "guild";
    return engine.Is<GMPvPArena>() ? "arena" : "plain";
  };
  // Names that only resemble the arena's or the guild's, such as Arena or GuildBattlePvP, must
  // fall back to the plain engine.
  const std::pair<std::string_view, std::string_view> modes[] = {
      {"PvP", "plain"},      {"PvPTraining", "plain"},    {"PvPArena", "arena"},
      {"GuildPvP", "guild"}, {"GuildBattlePvP", "plain"}, {"GuildBattleBossPvP", "plain"},
      {"Arena", "plain"},
  };
  for (const auto& [mod, expected] : modes) EXPECT_EQ(kind(mod), expected) << mod;
}

TEST_F(PvPTest, ATravelInTimeKeepsTheStartingSwapChancesAndHandsTheTurnOver) {
  const auto row = AddSkillRow("BeforeMonsterTurn", "None");
  row->CardMagic = "TimeTravel";
  row->CardTarget = "Me";
  row->Param1 = {5};
  for (const char* player : {"ann", "bob", "ann"}) ASSERT_TRUE(Play(player, "PassMyTurn"));
  // Given only now, because Bob has already passed once above and the skill would have fired then.
  bob->GetBCB(bob->battleStatus->field[0])->GiveSKill(row->ID, 1);

  // The travel happens inside the pass, and the turn must still go to Ann afterwards. Its 5 turns
  // reach back further than this short match has run.
  ASSERT_TRUE(Play("bob", "PassMyTurn")->innerMsg->Find(MessageType::TimeTravel));
  EXPECT_EQ(referee->currentTurn, "ann");
  ASSERT_TRUE(Play("ann", "PassMyTurn"));
  EXPECT_EQ(bob->battleStatus->turn, 0);
  // Bob gets back the 2 chances he began with, the extra one for moving last included.
  EXPECT_EQ(bob->User()->CurrentSwapChance, 2);
  EXPECT_TRUE(Play("bob", "Attack"));
}

}  // namespace
