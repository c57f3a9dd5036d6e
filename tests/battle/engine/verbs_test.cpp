/*
 * Sends player verbs to the engine by name, with two numbers, and checks the board, the costs, the
 * messages and the log of actions left behind. Refused verbs must change nothing, and a message
 * must keep the player it showed. The last tests play from GameStart with an engine that can
 * travel in time, then rebuild the battle in a second engine from its origin and its log. A result
 * that depends on anything else shows up there as a difference.
 */
#include "base/cloning.h"
#include "base/scope_exit.h"
#include "battle/engine/engine_fixture.h"
#include "core/server_clock.h"
#include "data/master/master_pvp.h"

namespace {

using VerbsTest = EngineTest;

// For swaps and discards the numbers are positions counted from 0, for SetFirstTarget a monster's
// ID and for Resurrect a percentage. CheatUseCard counts on from the field into the hand: 4 is the
// second hand card, after three in the field.
struct VerbCase {
  const char* what;
  int param1;
  int param2;
  const char* given;
  const char* then;
};

TEST_F(VerbsTest, EachVerbMovesTheBoardAndPaysItsPrice) {
  // Discard adds 1 MP: from 9 it reaches the limit of 10, which empties it, raises the limit to 11
  // and gives a swap chance, 2 to 3. With 3 chances already held, no MP is gained. SwapCard fails
  // for a card that may not be in hand but is still logged, whereas SuperSwap takes it and costs a
  // chance. New cards come from the end of the deck: 8, 7, 6. Resurrect cuts 500.5 to 500 but
  // gives at least 1.
  Cases<VerbCase>(
      {
          {"SwapCard", 0, 1, "",
           "battle.field=[5,2,3] battle.hand=[4,1] battle.turn=1 out.FieldCardID=1 out.HandCardID=5"},
          {"SwapCard", 0, 1, "dungeon.oldSchool=true", "battle.field=[5,2,3] battle.turn=2"},
          {"SwapCard", 0, 1, "c1.OkayToBeInHand=false",
           "battle.field=[1,2,3] out.0.Type=SwapTriedButFail out.0.Param1=5 battle.userActions.Count=1"},
          {"SwapCardInField", 0, 2, "", "battle.field=[3,2,1] out.FieldCardID=3 out.HandCardID=1"},
          {"SwapCardInHand", 1, 0, "", "battle.hand=[5,4]"},
          {"SuperSwap", 1, 0, "c1.OkayToBeInHand=false",
           "battle.field=[5,2,3] battle.hand=[4,1] user.CurrentSwapChance=1 out.Param1=0 out.Param2=1"},
          {"Discard", 1, 0, "", "battle.field=[1,8,3] battle.used=[9,10,2] user.currentMP=1 battle.turn=2"},
          {"Discard", 1, 0, "user.currentMP=9", "user.currentMP=0 user.maxMP=11 user.CurrentSwapChance=3"},
          {"Discard", 1, 0, "user.CurrentSwapChance=3", "user.currentMP=0"},
          {"SuperDiscard", 2, 0, "", "battle.field=[1,2,8] user.CurrentSwapChance=1 user.currentMP=0 battle.turn=1"},
          {"ThreeDiscardTrick", 0, 0, "", "battle.field=[8,7,6] battle.used=[9,10,1,2,3] battle.turn=1 draws=0"},
          {"FlipTop", 0, 0, "battle.deck=[6,7,8,9] battle.used=[10]", "battle.deckFlipped=[7,8,9] out.0.0.Param1=1"},
          {"SetFirstTarget", 21, 0, "", "battle.firstTargetID=21 out.TargetMonID=21"},
          {"SetFirstTarget", 21, 0, "battle.firstTargetID=21", "battle.firstTargetID=-1"},
          {"DropMythCardInField", 0, 0, "battle.myth=10 battle.used=[9]",
           "battle.field=[10,2,3] battle.used=[9,1] battle.myth=-99 out.MythCardID=10"},
          {"DropMythCardInHand", 1, 0, "battle.myth=10 battle.used=[9]", "battle.hand=[4,10] out.HandIndex=1"},
          {"CheatUseCard", 4, 0, "", "battle.hand=[4,8] battle.used=[9,10,5]"},
          {"AddHand", 0, 0, "", "out.Param1=2 battle.hand=[4,5,8]"},
          {"PassMyTurn", 0, 0, "", "battle.turn=2 battle.field=[1,2,3] m0.currentTurnToAtk=2"},
          {"Resurrect", 50, 0, "user.maxHP=1001 user.currentHP=-40 user.Dead=true",
           "user.currentHP=500 user.Dead=False battle.continueCnt=1"},
          {"Resurrect", 0, 0, "user.currentHP=0 user.Dead=true", "user.currentHP=1"},
          {"GameResume", 0, 0, "m0.treated=true m1.treated=true m2.treated=true", "out=BattleEnd battle.Clear=True"},
          {"ActBattleEnd", 0, 0, "", "battle.IsOver=True battle.Clear=False out.Param2=0"},
      },
      [&](const VerbCase& verb) { EXPECT_TRUE(Act(verb.what, verb.param1, verb.param2)); });
}

TEST_F(VerbsTest, ARefusedActionChangesNothing) {
  // A real rule of the wrong kind: its ID exists, but it offers no cards to pick or redraw.
  const int gas = AddRule(ComponentType::Gas, 0.1, 0)->IDInBattle;
  // The myth card is there so that only the bad position can refuse it, and the treated monster 21
  // can no longer be a target.
  Arrange("battle.myth=10 battle.used=[9] m1.treated=true");
  for (const char* verb : {"Attack", "Discard", "SuperDiscard", "SuperSwap", "SwapCard", "SwapCardInField",
                           "SwapCardInHand", "DropMythCardInField", "DropMythCardInHand", "CheatUseCard"}) {
    ExpectRefused(verb, -1, 1);
    ExpectRefused(verb, 5, 1);
  }
  for (const char* verb : {"SuperSwap", "SwapCard", "SwapCardInField", "SwapCardInHand"}) ExpectRefused(verb, 0, 3);
  // Verb names must match exactly, so a wrong case is refused like an empty name or the name of a
  // message.
  for (const char* verb : {"BattleEnd", "Shuffle", "attack", "", "PvpAddMonster", "OpponentDie"}) ExpectRefused(verb);
  ExpectRefused("SwapCardInField", 1, 1);
  ExpectRefused("SetFirstTarget", 21);
  ExpectRefused("PickExtraCard", 0, gas);
  ExpectRefused("ExtraCardMulligan", 0, gas);

  Arrange("user.CurrentSwapChance=0");
  for (const char* verb : {"SuperSwap", "SuperDiscard", "ThreeDiscardTrick", "FlipTop"}) ExpectRefused(verb);
  // Chances are given back, so that only the player's health of 0 is left as the reason.
  Arrange("user.CurrentSwapChance=3 user.currentHP=0");
  for (const char* verb : {"Attack", "SwapCard", "SuperSwap", "FlipTop", "DropMythCardInHand"}) ExpectRefused(verb);
}

TEST_F(VerbsTest, AnAttackHealsHitsAndEndsTheTurn) {
  // Each card's values are tripled: 20 recovery heals 60, so 500 + 60 - 100 = 460, the 100 coming
  // from m2, which is due to strike.
  Arrange("user.currentHP=500 c1.RcvOrigin=20 m0.CurrentHP=500 m2.currentTurnToAtk=1");
  Attach(2, "Stay");
  ASSERT_TRUE(Act("Attack", 0));
  // 300 a card: two hits kill the first monster and the third goes to the next. 60 healed, 100 taken.
  Expect("m0.treated=True m1.CurrentHP=700 user.currentHP=460 battle.TotalHeal=60 battle.turn=2");
  Expect("battle.field=[8,2,7] battle.used=[9,10,1,3] out.2.AtkMultiplier=3 out.2.AttackerIDs=[1,2,3]");
  EXPECT_EQ(out->children.First()->Type, MessageType::BlockUserAction);
  EXPECT_EQ(out->children.Last()->Type, MessageType::UnBlockUserAction);
}

// A message shows the player as they were when it was made, whatever the battle does after; a card that did not
// change between two of them is shown by the same clone.
TEST_F(VerbsTest, EachMessageShowsThePlayerAsTheyWereThen) {
  const auto user = battle->User;
  const auto first = engine->ShownUser();
  EXPECT_EQ(FirstDifference(*first, *Clone(user)), std::nullopt);
  const uint64_t firstSeen = DigestOf(*first);

  const auto raised = engine->GetBCB(1);
  raised->Set(&CardInfoInBattle::AtkOrigin, raised->AtkOrigin + 7);
  Attach(2, "Stay");
  user->currentHP -= 10;
  const auto second = engine->ShownUser();
  EXPECT_EQ(FirstDifference(*second, *Clone(user)), std::nullopt) << "the player as they are now";
  EXPECT_EQ(second->FindCard(5), first->FindCard(5));
  EXPECT_NE(second->FindCard(1), first->FindCard(1));
  EXPECT_NE(second->FindCard(2), first->FindCard(2));
  // Sharing clones must not let later changes reach back into the first shown player.
  EXPECT_EQ(DigestOf(*first), firstSeen);

  // Each player shown in an attack keeps what it showed through the next attack.
  List<Ref<BattleUser>> shown;
  const std::function<void(const Ref<GameMessage>&)> gather = [&](const Ref<GameMessage>& message) {
    if (message->Has("user")) shown.Add(message->Get<Ref<BattleUser>>("user"));
    for (const auto& child : message->children) gather(child);
  };
  ASSERT_TRUE(Act("Attack", 0));
  gather(out);
  // Without a single shown player the comparisons below would pass for nothing.
  ASSERT_FALSE(shown.Empty());
  const List<uint64_t> seen = shown.Select([](const Ref<BattleUser>& player) { return DigestOf(*player); });
  EXPECT_EQ(shown.First()->currentHP, first->currentHP - 10) << "the player as the attack began";
  ASSERT_TRUE(Act("Attack", 1));
  EXPECT_EQ(shown.Select([](const Ref<BattleUser>& player) { return DigestOf(*player); }), seen);
  EXPECT_EQ(DigestOf(*first), firstSeen);
}

TEST_F(VerbsTest, ABoundCardNeitherAttacksNorLeaves) {
  // The value is the ID of the bound card. Cards 2 and 3 strike for 300 each, 1000 - 600 = 400,
  // while card 1 stays in the field.
  GiveBuff(BuffType::Binding, 1);
  ASSERT_TRUE(Act("Attack", 1));
  Expect("m0.CurrentHP=400 battle.field=[1,8,7] out.2.AttackerIDs=[2,3]");
}

TEST_F(VerbsTest, AnOfferOfCardsCanBeRedrawnAndPicked) {
  const auto offer = AddRule(ComponentType::CardCandidate, 1, 1);
  const int first = AddMasterCard()->ID;
  const int second = AddMasterCard()->ID;
  // The first three are offered at first and the last three after the one redraw, so a pick made
  // then has to be the second card.
  offer->IntParams = {first, first, first, second, second, second};
  offer->GetUpdateMessage(*engine);
  ASSERT_TRUE(Act("ExtraCardMulligan", 0, offer->IDInBattle));
  ExpectRefused("ExtraCardMulligan", 0, offer->IDInBattle);

  const auto picked = offer->OfferedCards()[1];
  ASSERT_TRUE(Act("PickExtraCard", 1, offer->IDInBattle));
  EXPECT_EQ(picked->MasterCardID, second);
  EXPECT_TRUE(battle->deck.Contains(picked->ID));
  // Card 8 is still at the end of the deck, now of four, so the picked card is not the next one
  // dealt.
  Expect("battle.deck.3=8 out.0.DroppedCardIDs.Count=2 dungeon.ExtraComponents.Count=0 draws=1");
}

TEST_F(VerbsTest, ABattleEndsOnceAndThenOnlyRecords) {
  ASSERT_TRUE(Act("ActBattleEnd", 1));
  ExpectRefused("ActBattleEnd", 0);
  // Accepted and logged but without effect: no message comes back and the monster keeps its 1000.
  ASSERT_TRUE(Act("Attack"));
  Expect("out= m0.CurrentHP=1000 battle.userActions.Count=2 battle.Clear=True");
}

// A set of inhibitors comes on offer at its begin date by the server's clock, wherever the device is.
TEST_F(VerbsTest, InhibitorsAreOfferedFromTheirBeginDateOnTheServersClock) {
  const DateTime now(2024, 6, 1, 12);
  const ScopeExit restore([] {
    Clock::SetSource({});
    Clock::SetZone(std::nullopt);
    Util::ResetServerClock();
  });
  Clock::SetSource([now] { return now; });
  for (const int hoursEast : {9, -5}) {
    Clock::SetZone(TimeSpan::FromHours(hoursEast));
    Util::SetTimeZoneOffset();
    Util::SetServerTime(now.AddSeconds(-1));
    const auto begun = New<MasterInhibitor>(), coming = New<MasterInhibitor>();
    // Two hours either way is less than both zone offsets, so dates compared with the device's
    // local time would give a wrong list: 9 hours east would let the coming set in, 5 hours west
    // would hold the begun one back.
    begun->BeginDate = ServerDateTime::FromServerTime(now.AddHours(-2));
    coming->BeginDate = ServerDateTime::FromServerTime(now.AddHours(2));
    coming->ID = 1;
    begun->ID = 2;
    MasterTable::Instance().MasterInhibitor = {coming, begun};
    EXPECT_EQ(engine->GetInhibitorList().Select(&MasterInhibitor::ID), List<int>{2}) << hoursEast;
  }
}

// Turns back time by Param1 turns when passing with a Param2.
struct TravellingEngine : GameMaster {
  Ref<GameMessage> PassMyTurn(const Ref<UserAction>& act) override {
    const auto root = GameMaster::PassMyTurn(act);
    if (act->Param2 != 0) root->Add(*this, MessageType::TimeTravel)->Numbers(act->Param1);
    root->Add(*this, MessageType::Wait);
    return root;
  }
};

class WholeBattleTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Takes the prepared battle back to before its start: -99 marks an empty place, all ten cards
    // lie in the used pile and no stage is entered, so GameStart has to shuffle and deal.
    Arrange("battle.Started=false battle.turn=-1 user.StartSwapChance=9");
    Arrange("battle.field=[-99,-99,-99] battle.hand=[-99,-99] battle.deck=[] battle.used=[1,2,3,4,5,6,7,8,9,10]");
    battle->DungeonInfo->currentStage = -1;
    MasterTable::Const()->StartTrickCnt = 5;
    Become<TravellingEngine>();
    ASSERT_TRUE(Act("GameStart"));
  }

  // Plays the log again in a fresh engine. State and actions are cloned, so that the replay cannot
  // write into the origin or into the log it is compared with.
  void ExpectReplayAgrees() {
    const auto replay = New<TravellingEngine>();
    replay->battleOrigin = engine->battleOrigin;
    replay->battleStatus = Clone(engine->battleOrigin);
    replay->HandleActions(battle->userActions.Select([](const auto& action) { return action->Clone(); }));
    EXPECT_EQ(replay->battleStatus->FirstDifference(battle), "");
  }
};

TEST_F(WholeBattleTest, IsPlayedToAWinAndReplaysAlike) {
  Expect("battle.turn=0 battle.deck.Count=5 user.CurrentSwapChance=5 draws=10");
  EXPECT_EQ(out->FindAll(MessageType::MonsterAppear).Count(), 3);
  // Four hits of 300 for each monster, three hits a turn; only the last lives to strike.
  for (int turn = 0; turn < 4; ++turn) {
    ExpectRefused("Attack", 7);
    ASSERT_TRUE(Act("Attack", turn % 3));
  }
  // The fourth attack ends the battle before its turn passes, so the count, begun at 0, stops at
  // 3.
  Expect("battle.Clear=True battle.turn=3 user.currentHP=900");
  EXPECT_EQ(out->Find(MessageType::BattleEnd)->Param2, 1);
  // Twelve hits of 300: the last hit on each monster counts in full, though only 100 health was
  // left.
  EXPECT_EQ(engine->GetTotalDamage(), 3600);
  ExpectReplayAgrees();
}

TEST_F(WholeBattleTest, TimeTravelRebuildsAnEarlierTurnAndKeepsTheLog) {
  ASSERT_TRUE(Act("Attack"));
  const auto atTurnOne = battle->PreviewCopy();
  ASSERT_TRUE(Act("Attack"));
  ASSERT_TRUE(Act("PassMyTurn", 1, 1));

  // The Wait that PassMyTurn adds is missing, as the answer stops at the travel. One turn back
  // counts from turn 2, where the pass was made, and the log keeps all four actions, GameStart
  // included.
  Expect("out=BlockUserAction,TurnPassed,TimeTravel out.2.World.turn=1 battle.userActions.Count=4");
  // The copy was taken two actions earlier; with the log made equal, everything else must match.
  atTurnOne->userActions = battle->userActions;
  EXPECT_EQ(battle->FirstDifference(atTurnOne), "");
  ASSERT_TRUE(Act("Discard"));
  ExpectReplayAgrees();
}

TEST_F(WholeBattleTest, ARelayFromTheOtherEngineIsRecordedButTravelsNoTime) {
  ASSERT_TRUE(Act("Attack"));
  ASSERT_TRUE(Act("Attack"));
  const auto state = engine->battleStatus;
  const auto relay = New<MiddleManAction>("PassMyTurn", 1, 1);
  // A relay runs the verb and returns its answer, travel message and all, but the travel is not
  // carried out: turn 3 is two attacks and the pass.
  const auto answer = engine->MiddleManAction(relay);
  ASSERT_TRUE(answer && answer->Find(MessageType::TimeTravel)) << "the verb asked for a travel";
  EXPECT_TRUE(engine->battleStatus == state) << "the battle is not rebuilt from its start";
  battle = engine->battleStatus;
  Expect("battle.turn=3 battle.userActions.Count=4");
  EXPECT_EQ(battle->userActions.Last(), relay);
  ExpectReplayAgrees();
}

// Back by -5 turns means ahead, from turn 0 to turn 5, and a replay aimed there runs into this
// same action again.
TEST_F(WholeBattleTest, ATravelThatReplaysItselfIsAnError) { EXPECT_THROW(Act("PassMyTurn", -5, 1), Error); }

}  // namespace
