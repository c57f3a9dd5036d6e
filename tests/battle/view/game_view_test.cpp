/*
 * Tests how the battle screen plays trees of messages: their order and waits, what blocks them,
 * what a failure does, and which types have a routine. A tree goes either onto singlePlayMsgQueue,
 * where the screen's loop takes one after another, or straight to HandleMessage. Ears hung on the
 * view's listener lists write down what played, and that list is then compared. The fixture checks
 * the battle against its replay after a tree and at the end, so tests that alter the engine by
 * hand drop the first check and undo the change before the second. Errors expected from a broken
 * tree are collected with TakeErrors.
 */
#include "app/hub/exit_option_popup.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/message_ear.h"
#include "battle/view/message_makers.h"
#include "battle/view/routine_time.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/deck_card_list.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/speed_changer.h"
#include "core/services/game_settings.h"
#include "data/master/general_reward.h"
#include "data/player/player_fixture.h"
#include "data/player/pvp_records.h"
#include "dev/bots.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/display/small_widgets.h"

TEST_F(GameViewTest, ABattlePlaysThroughTheScreenToItsEnd) {
  Shot("battle-start");
  // The bot chooses each move from the live state, and Act plays the answer out, with the replay
  // check after each tree. The limit of 60 turns keeps a battle that never ends from running on;
  // the check after the loop then fails.
  for (int turn = 0; turn < 60 && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
    EXPECT_TRUE(IsIdle());
  }
  EXPECT_TRUE(master->battleStatus->IsOver);
  // A battle could end in the engine with little shown on the screen; this makes sure that trees
  // were really played.
  EXPECT_GT(treesPlayed, 2);
}

TEST_F(GameViewTest, AShuffleWaitsAHundredthOfASecondAfterEachCardItGathers) {
  const List<int> deck = view->cardMap.Keys();
  // With this many cards the waits between them add up to far more than the tolerance of two
  // frames.
  ASSERT_GE(deck.Count(), 20);
  const Ref<GameMessage> shuffle = Message(MessageType::Shuffle)->Set("deck", deck);
  // 0.5 s, then a wait of 0.01 s after each card, which no frame cuts short, then 0.75 s.
  const float perCard = std::max(0.01f, Engine::kFrameSeconds);
  // With 20 cards and a frame no longer than 0.01 s, this would be 0.5 + 0.2 + 0.75 = 1.45 s. A
  // longer frame takes the place of the 0.01 s, because a wait cannot end between two frames.
  const float expected = 0.5f + perCard * static_cast<float>(deck.Count()) + 0.75f;
  EXPECT_NEAR(RoutineSeconds(*view, view->HandleMessage(shuffle), 30, [this] { engine->Step(); }), expected,
              2 * Engine::kFrameSeconds);
  engine->StepFor(1);
  // However they lay before, all the cards must end up under the deck's own node.
  for (const int id : deck) EXPECT_EQ(view->cardMap[id]->GetNode()->Parent(), view->deckPos) << id;
}

TEST_F(GameViewTest, ATreeThatWaitsForNothingIsCheckedAsWellButOneHeldBackIsNot) {
  int checked = 0;
  afterTree = [&] { ++checked; };
  // This message waits for nothing, so waitingForProcess is never seen true between two steps.
  // PlayOut can tell that it played only from the queue, which was filled before the step and is
  // empty after it.
  view->singlePlayMsgQueue.Add(Message(MessageType::General));
  EXPECT_TRUE(PlayOut(1));
  EXPECT_EQ(checked, 1) << "a tree that starts and ends within one step is a tree all the same";

  view->BlockMessage("General");
  view->singlePlayMsgQueue.Add(Message(MessageType::General));
  // The result is not checked. A root that is held back has left the queue but has not opened the
  // window, so the screen counts as idle all the same.
  PlayOut(0.2f);
  EXPECT_EQ(checked, 1) << "a tree that a blocked type holds back has not played";
  // Lets the held tree play before the test ends. The clock is stepped without PlayOut, so the
  // counter is not touched.
  view->UnblockMessage("General");
  engine->StepFor(0.1f);
}

TEST_F(GameViewTest, TheScreenAndTheInputShareOneMythPlaceThatStartsClosed) {
  ASSERT_TRUE(view->mythPlace);
  // Both must point to one object, or the input would open a place that the screen does not show.
  EXPECT_EQ(view->mythPlace, view->ccc->myth);
  EXPECT_FALSE(view->mythPlace->IsActive()) << "hidden until a myth card is picked";
  // The closed picture is already opaque, though the whole place is still hidden.
  EXPECT_EQ(view->mythPlace->closedImg->GetAlpha(), 1);
}

TEST_F(GameViewTest, EachMessageIsHeardBeforeAndAfterItsChildren) {
  List<std::string> heard;
  // An ear puts its side before the type and number of each message that it hears, which gives
  // entries such as "pre General1".
  const auto before = New<Ear>();
  before->side = "pre";
  before->heard = &heard;
  const auto after = New<Ear>();
  after->side = "post";
  after->heard = &heard;
  view->preMessageListeners.Add(before);
  view->messageListeners.Add(after);

  const Ref<GameMessage> root = Message(MessageType::General, 1);
  // Add returns the child that it was given, so the second call hangs message 3 below message 2.
  // Message 4 is added to the root and is a sibling of 2.
  root->Add(Wait(0.1f, 2))->Add(Wait(0.1f, 3));
  root->Add(Wait(0.1f, 4));
  PlayDirectly(root);
  EXPECT_EQ(heard, (List<std::string>{"pre General1", "pre Wait2", "pre Wait3", "post Wait3", "post Wait2", "pre Wait4",
                                      "post Wait4", "post General1"}));
}

TEST_F(GameViewTest, TreesPlayOneAfterAnotherAndOnlyTheOuterRunOwnsTheWindow) {
  List<std::string> heard;
  const auto ear = New<Ear>();
  ear->side = "done";
  ear->heard = &heard;
  view->messageListeners.Add(ear);
  // Filled by hand with two ids that no message below shows again, so they must be gone once the
  // trees have played.
  view->activatedWaitSkillList = {7, 8};

  const Ref<GameMessage> first = Wait(0.3f, 1);
  first->Add(Wait(0.3f, 2));
  view->singlePlayMsgQueue.Add(first);
  view->singlePlayMsgQueue.Add(Wait(0.1f, 3));
  // At 0.4 s the root's own wait of 0.3 s is over and its child runs until 0.6 s. A message is
  // reported only after its children, so nothing has been heard yet.
  engine->StepFor(0.4f);
  EXPECT_TRUE(view->waitingForProcess) << "the child of the first tree still plays";
  EXPECT_EQ(heard, List<std::string>{});
  // At 0.7 s the first tree has ended, child before root. The second began only after that and is
  // still in its wait of 0.1 s.
  engine->StepFor(0.3f);
  EXPECT_EQ(heard, (List<std::string>{"done Wait2", "done Wait1"})) << "the second tree waits for the first";
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(heard.Last(), "done Wait3");
  EXPECT_FALSE(view->waitingForProcess);
  EXPECT_EQ(view->activatedWaitSkillList, List<int>{}) << "skills not shown again in a tree are forgotten";
}

TEST_F(GameViewTest, ABlockedTypeStallsTheLoopUntilEachBlockIsLifted) {
  // Blocks of one type are counted, so two of them need two lifts.
  view->BlockMessage("Wait");
  view->BlockMessage("Wait");
  // A name that is no message type is accepted too, and it holds nothing back: the trees below
  // play out although it is never lifted.
  view->BlockMessage("NoSuchType");
  view->singlePlayMsgQueue.Add(Wait(0));
  view->singlePlayMsgQueue.Add(Message(MessageType::General));
  engine->StepFor(1);
  // Two trees were queued and one is left, so the loop has already taken the blocked root and
  // waits with it in hand.
  EXPECT_EQ(view->singlePlayMsgQueue.Count(), 1) << "the blocked root holds back the tree behind it";
  EXPECT_FALSE(view->waitingForProcess) << "a root opens the window only once it may play";

  view->UnblockMessage("Wait");
  engine->StepFor(1);
  EXPECT_EQ(view->singlePlayMsgQueue.Count(), 1) << "blocked twice, unblocked once";
  view->UnblockMessage("Wait");
  EXPECT_TRUE(PlayOut());
}

TEST_F(GameViewTest, AfterATreeThatFailedTheBoardShowsTheBattleAsTheEngineHasIt) {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const int left = state->field[0];
  const int middle = state->field[1];
  // The engine has exchanged the two (no action of its replay did); the message that shows it lies behind one that
  // fails.
  std::swap(state->field[0], state->field[1]);
  // The exchange is in no action log, so the replay check after the tree would fail.
  afterTree = nullptr;
  const Ref<GameMessage> tree = Message(MessageType::General);
  tree->Add(Message(MessageType::Wait));  // without its "Time"
  // Never played, because the message before it fails. If the views stand right in the end, they
  // were set from the engine's state and not by this message.
  tree->Add(Message(MessageType::SwapCardInField)->Numbers(1, 0)->Set("FieldCardID", left)->Set("HandCardID", middle));
  view->singlePlayMsgQueue.Add(tree);
  ASSERT_TRUE(PlayOut(5));
  // Taking the error out also shows that there was just one: the rebuild after it went through.
  EXPECT_EQ(TakeErrors().Count(), 1);
  engine->StepFor(1);
  // Slot 0 must now show the card that began on slot 1, and the other way round.
  EXPECT_EQ(view->fieldPlaces[0]->realCard, view->cardMap[middle]);
  EXPECT_EQ(view->fieldPlaces[1]->realCard, view->cardMap[left]);
  // The fixture still compares with the replay when it is destroyed, so the exchange is undone
  // here.
  std::swap(state->field[0], state->field[1]);
}

// A pick of cards with no offer cannot be shown, so the rebuild after a broken tree fails as well.
TEST_F(GameViewTest, ABoardThatCannotBeRebuiltAfterAFailureStillLetsTheNextTreePlay) {
  const auto box = New<IGPB_BigCardSelector>();
  box->Type = "BigCardSelector";
  box->ID = 424242;
  master->battleStatus->currentPopupBox = box;
  // No action opened the box, so no replay holds it until it is taken away again at the end.
  afterTree = nullptr;
  List<std::string> heard;
  const auto ear = New<Ear>();
  ear->side = "played";
  ear->heard = &heard;
  view->messageListeners.Add(ear);
  view->singlePlayMsgQueue.Add(Message(MessageType::Wait));  // without its "Time"
  // The tree that must still play after both the message before it and the rebuild have failed.
  view->singlePlayMsgQueue.Add(Wait(0, 1));

  EXPECT_TRUE(PlayOut(5)) << "the screen hung after a rebuild that failed";
  EXPECT_TRUE(heard.Contains("played Wait1"));
  // One error from the message without its time, and at least one more from the rebuild.
  EXPECT_GE(TakeErrors().Count(), 2);
  master->battleStatus->currentPopupBox = nullptr;
}

TEST_F(GameViewTest, AMessageThatFailsIsReportedOnceAndTheNextTreePlays) {
  // Forgets the calls made while the battle was opened, so that only those of this test are
  // counted.
  offline->calls.Clear();
  List<std::string> heard;
  const auto ear = New<Ear>();
  ear->side = "played";
  ear->heard = &heard;
  view->messageListeners.Add(ear);
  const Ref<GameMessage> broken = Message(MessageType::General);
  // The failing message has a child of its own, 8, and a later sibling, 9. Neither may play, one
  // being below the failure and the other behind it.
  broken->Add(Message(MessageType::Wait))->Add(Wait(0, 8));  // without its "Time"
  broken->Add(Wait(0, 9));
  view->singlePlayMsgQueue.Add(broken);
  // Between the two broken trees stands a whole one. It has no number of its own and is heard as
  // "Wait0".
  view->singlePlayMsgQueue.Add(Message(MessageType::Wait)->Set("Time", 0.1f));
  view->singlePlayMsgQueue.Add(Message(MessageType::Wait));  // fails again

  EXPECT_TRUE(PlayOut(5)) << "the window closed although a message failed";
  EXPECT_FALSE(heard.Contains("played Wait8")) << "nothing below a message that fails is played";
  EXPECT_FALSE(heard.Contains("played Wait9")) << "the rest of a broken tree is dropped";
  EXPECT_TRUE(heard.Contains("played Wait0")) << "the next tree plays";
  // Each failure is an error of its own, yet only one report of them goes out, as counted below.
  EXPECT_EQ(TakeErrors().Count(), 2);
  EXPECT_TRUE(view->crashed);
  // One more step gives the report time to reach the host.
  engine->Step();
  const List<std::string> reports =
      offline->calls.Select([](const TestPlayerHost::Call& call) { return call.function; });
  EXPECT_EQ(reports.Count([](const std::string& function) { return function == "BattleCrashed"; }), 1);
  const auto report =
      offline->calls.Find([](const TestPlayerHost::Call& call) { return call.function == "BattleCrashed"; });
  // The report must name the battle's seed and say where the failure was, or it could not be
  // traced to its battle.
  EXPECT_EQ(report.parameters["battleSeedId"].AsText(), master->battleStatus->BattleSeedID);
  EXPECT_FALSE(report.parameters["stackTrace"].AsText().empty());
}

TEST_F(GameViewTest, AnExceptionDuringAReplaySendsNoReport) {
  offline->calls.Clear();
  // Marks the live engine as replaying by hand. The same broken message sets the crashed flag in
  // an ordinary battle, but here it must only give the error.
  master->Replaying = true;
  PlayDirectly(Message(MessageType::Wait));
  EXPECT_EQ(TakeErrors().Count(), 1);
  EXPECT_FALSE(view->crashed);
  // Set back, so that the engine is an ordinary one again when the fixture ends.
  master->Replaying = false;
}

TEST_F(GameViewTest, OnlyTreesFreeOfTheNineTypesArePlayedSideBySide) {
  // Hangs each type below the one before it, so the last of them lies deepest in the tree.
  const auto tree = [](MessageType root, std::initializer_list<MessageType> below) {
    const Ref<GameMessage> message = Message(root);
    Ref<GameMessage> parent = message;
    for (const MessageType type : below) parent = parent->Add(Message(type));
    return message;
  };
  EXPECT_TRUE(view->IsParallelizable(tree(MessageType::CardAttackReady, {MessageType::SingleAttack})));
  // MakeCard lies two levels below the root, so the whole tree has to be searched and not just its
  // first children.
  EXPECT_FALSE(
      view->IsParallelizable(tree(MessageType::CardAttackReady, {MessageType::SingleAttack, MessageType::MakeCard})));
  // The root counts as well, even with nothing below it.
  EXPECT_FALSE(view->IsParallelizable(tree(MessageType::Shuffle, {})));
  EXPECT_FALSE(view->IsParallelizable(tree(MessageType::General, {MessageType::RepeatSkillReady})));
  EXPECT_EQ(view->nonParallelizableType.Count(), 9);
}

// With the types that have none (below), this accounts for every type and kind: none is left without its show.
TEST(GameViewRoutines, EveryOtherMessageTypeAndRuleKindHasItsRoutine) {
  int messageRoutines = 0;
  // The comparison adds 1 for a type that has a routine and 0 for one that has none.
  for (const MessageType type : EnumValues<MessageType>()) messageRoutines += GameView::FindRoutine(type) != nullptr;
  int ruleRoutines = 0;
  for (const ComponentType kind : EnumValues<ComponentType>()) ruleRoutines += GameView::FindRoutine(kind) != nullptr;
  // The numbers fit the lists in the next test: 188 types less 138 routines leaves the 50 types
  // named there, and 46 kinds less 40 leaves the 6 kinds. A new type or kind changes a total here,
  // and whoever adds it must either give it a routine or add it to the list.
  EXPECT_EQ(EnumValues<MessageType>().Count(), 188);
  EXPECT_EQ(messageRoutines, 138);
  EXPECT_EQ(EnumValues<ComponentType>().Count(), 46);
  EXPECT_EQ(ruleRoutines, 40);
}

TEST_F(GameViewTest, EveryRoutineClaimedByAFileIsTheRoutineOfItsType) {
  // Comparing the member pointers shows that the type leads to this very routine and not just to
  // some routine.
  EXPECT_EQ(GameView::FindRoutine(MessageType::WaitTime), &GameView::WaitTime);
  EXPECT_EQ(GameView::FindRoutine(MessageType::OpenPopup), &GameView::OpenPopup);
  // The types that the loop plays inline, and those that only their children and pop-ups show, have no routine: one
  // that a file claimed would be played twice, or on the screen instead of in its pop-up.
  for (const std::string_view name : {"GameStart",
                                      "Recycle",
                                      "Stay",
                                      "PickOne",
                                      "Shuffle",
                                      "TurnPassed",
                                      "FlipTop",
                                      "SuperSwapCard",
                                      "SwapCardInField",
                                      "SwapCardInHand",
                                      "SwapCard",
                                      "AttackReady",
                                      "MonsterAttack",
                                      "MonsterNoAttack",
                                      "MonsterTurnPass",
                                      "UpdateSwapChance",
                                      "BlockUserAction",
                                      "UnBlockUserAction",
                                      "UpdateUserInfo",
                                      "UseSwapChance",
                                      "TimeTravel",
                                      "UpdateCardSkill",
                                      "UserDie",
                                      "Wait",
                                      "ExtraComponent",
                                      "UpdateSwapView",
                                      "General",
                                      "CorridorStart",
                                      "BigCardSelectorUpdated",
                                      "Mulliganed",
                                      "CardSelected",
                                      "CardUnselected",
                                      "CardAdded",
                                      "BigCardSelectorConfirmed",
                                      "MassAttackBlocked",
                                      "DamageBlocked",
                                      "Refreshed",
                                      "OnSelectNextMonster",
                                      "OnMulliganNextMonster",
                                      "RepeatSkillReady",
                                      "CheatClearDungeon",
                                      "CheatClearStage",
                                      "PvPMonLifeOver",
                                      "PvPTurnPassed",
                                      "PvPWin",
                                      "OnSelectArtifact",
                                      "ArtifactStart",
                                      "DebuffBlocked",
                                      "PreEff",
                                      "PostEff"}) {
    // Looked up by name while the test runs. A name that is no longer in the enum stops the test
    // here instead of being passed over.
    const std::optional<MessageType> type = TryParseEnum<MessageType>(std::string(name));
    ASSERT_TRUE(type) << name;
    EXPECT_EQ(GameView::FindRoutine(*type), nullptr) << name;
  }
  for (const std::string_view name :
       {"Null", "CardCandidate", "MoonShadow", "SnowmanLeader", "PotionBox", "PvPNextMonsterMulligan"}) {
    // Rule kinds are looked up in the same way, through the overload of FindRoutine that takes a
    // ComponentType.
    const std::optional<ComponentType> kind = TryParseEnum<ComponentType>(std::string(name));
    ASSERT_TRUE(kind) << name;
    EXPECT_EQ(GameView::FindRoutine(*kind), nullptr) << name;
  }

  const Ref<GameMessage> waitTime = Message(MessageType::WaitTime)->Set("Time", 0.5f);
  view->singlePlayMsgQueue.Add(waitTime);
  // At 0.3 s a wait of 0.5 s must still hold the window open, which shows that the routine found
  // for the type is really run by the loop. It then ends well within the second allowed.
  engine->StepFor(0.3f);
  EXPECT_TRUE(view->waitingForProcess);
  EXPECT_TRUE(PlayOut(1));
}
