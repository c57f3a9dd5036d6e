/*
 * Feeds hand-built message trees to the battle screen and checks what they leave behind: the
 * viewers on the board, the input block, the open pop-ups, the turn timer and the error log. A
 * tree enters through the screen's queue, as a HandleMessage routine started directly, or by
 * PlayDirectly, and the test then steps the engine's clock or calls PlayOut. Trees started without
 * waiting let a test act while they are still running, which is how the overlaps are made. The
 * parameterized suite at the end lets a bot choose the moves instead and asks only that the screen
 * comes to rest after each one.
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

namespace {

// An in-battle pop-up that notes the time limits it is given.
class Timed : public InGamePopupView {  // [no-reflect]
 public:
  // Kept in call order, so a test sees both the values and how often the screen set a limit.
  List<float> limits;
  void SetTimeLimit(float seconds) override { limits.Add(seconds); }
};

}  // namespace

namespace {

// Puts messages and events into one list, so their order relative to each other can be compared: a
// message by the name of its type, an event by its own name.
struct TutorialEar : Object, IGameMessageListener, IEventListener {
  List<std::string> heard;
  void ListenMessage(const Ref<GameMessage>& message) override { heard.Add(std::string(EnumName(message->Type))); }
  void OnEvent(const std::string& evt, int64_t, int64_t, const std::string&) override { heard.Add(evt); }
};

}  // namespace

TEST_F(GameViewTest, ATutorialOfTheBattleHearsItBeforeEachMessageAndEndsWithIt) {
  const auto ear = New<TutorialEar>();
  // Set before the screen opens and taken back right after. The ear still hears the wait and the
  // event below, so the screen must have picked it up while opening.
  services.battleTutorialEar = ear;
  const auto battle = New<GameMaster>(master->battleOrigin);
  const Handle<GameView> screen =
      Open<GameView>("Battle2", [&](Handle<GameView> opened) { opened->Init(battle, true, false, false, false); });
  ASSERT_TRUE(screen);
  services.battleTutorialEar = nullptr;
  screen->StartRoutine(screen->HandleMessage(Wait(0.1f)));
  screen->OnEvent("UseSwapChance", 1, 1, "");
  engine->StepFor(0.3f);
  EXPECT_EQ(ear->heard, (List<std::string>{"Wait", "UseSwapChance"}));
  EXPECT_TRUE(screen->messageListeners.Empty()) << "it hears each message before it is played, not after";

  // Emptied first, so the event looked for below can only come from the close and the frames after
  // it.
  services.events.Clear();
  screen->Close();
  Settle();
  EXPECT_TRUE(services.events.Contains("end battle tutorial"));
}

// Two runs overlap here. The direct one lasts 0.1 s and the queued one 0.5 s; after 0.1 + 0.2 =
// 0.3 s the direct one is over and about 0.2 s of the queued one remain. If the end of a direct
// run cleared waitingForProcess without regard to the queue, the second check would fail.
TEST_F(GameViewTest, ARunStartedBesideAQueuedTreeLeavesTheWindowToIt) {
  view->singlePlayMsgQueue.Add(Wait(0.5f));
  engine->StepFor(0.1f);
  ASSERT_TRUE(view->waitingForProcess);
  view->StartRoutine(view->HandleMessage(Wait(0.1f)));
  engine->StepFor(0.2f);
  EXPECT_TRUE(view->waitingForProcess) << "the direct run ended, the queued tree goes on";
  ASSERT_TRUE(PlayOut());

  view->StartRoutine(view->HandleMessage(Wait(0.2f)));
  EXPECT_TRUE(view->waitingForProcess) << "alone, a direct run opens the window itself";
  EXPECT_TRUE(PlayOut());
}

TEST_F(GameViewTest, ChildrenAddedWhileTheirListPlaysArePlayedToo) {
  List<std::string> heard;
  const auto ear = New<Ear>();
  ear->side = "heard";
  ear->heard = &heard;
  view->messageListeners.Add(ear);
  const Ref<GameMessage> root = Message(MessageType::General, 1);
  root->Add(Wait(0.1f, 2));
  // A null child must be passed over without stopping the children after it.
  root->children.Add(nullptr);
  view->StartRoutine(view->HandleMessage(root));
  // Added once the routine is already running and the first wait is still playing, so the loop has
  // to look at the list as it now is, not at a length taken at the start. The root is heard last,
  // because these listeners are told of a message after its children have played.
  root->Add(Wait(0.1f, 3));
  EXPECT_TRUE(PlayOut());
  EXPECT_EQ(heard, (List<std::string>{"heard Wait2", "heard Wait3", "heard General1"}));
}

TEST_F(GameViewTest, ATimeTravelThatBringsNoStateLeavesTheBoardAndFreesTheInput) {
  // A live match relays the other side's actions, whose answers the engine does not travel back for.
  const Ref<GameMessage> tree = Message(MessageType::General);
  tree->Add(Message(MessageType::BlockUserAction));
  // This time travel carries no state, and the tree holds no UnBlockUserAction, so the block set
  // by the message before it has to end without one.
  tree->Add(Message(MessageType::TimeTravel))->Card(master->battleStatus->field[0])->Numbers(3);
  PlayDirectly(tree);
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_FALSE(view->IsInputBlocked());
  ExpectBoardMatchesEngine();
}

TEST_F(GameViewTest, WhatAMonsterDoesBeforeItsEntryLeavesItToTheEntryToShow) {
  // A monster's rules may act at the start of the battle, before its stage has brought it in.
  const Ref<MonsterInfo> newcomer = Clone(master->UntreatedMonsters().First());
  // Changed on a clone, so the engine's own monster keeps its ID and the board has no viewer under
  // this one yet.
  newcomer->ID = 424242;
  List<std::string> heard;
  const auto ear = New<Ear>();
  ear->side = "played";
  ear->heard = &heard;
  view->messageListeners.Add(ear);
  const Ref<GameMessage> tree = Message(MessageType::General);
  // Add returns the child it was given, so this chain hangs the wait below the stat change and not
  // below the tree. The wait's number 7 is what the ear later reports as Wait7.
  tree->Add(Message(MessageType::MonsterStatChanged))->Target(newcomer->ID)->Set("Attack", 5)->Add(Wait(0, 7));
  tree->Add(Message(MessageType::MonsterAttack))->Set(RuleValue::MonID, newcomer->ID)->Set("Attack", 9);
  tree->Add(Message(MessageType::Regen))->Set("MonsterInfo", Clone(newcomer));  // named by its record alone
  tree->Add(Message(MessageType::MonsterAppear))->Set("MonsterInfo", newcomer)->Set("Index", 0);
  // The one change that follows the appearance. Its 6 differs from the 5 and 9 sent earlier, so
  // the viewer's final attack tells which message reached it.
  tree->Add(Message(MessageType::MonsterStatChanged))->Target(newcomer->ID)->Set("Attack", 6);
  view->singlePlayMsgQueue.Add(tree);

  EXPECT_TRUE(PlayOut(10));
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_TRUE(heard.Contains("played Wait7")) << "what lies below such a message is played all the same";
  const Handle<MonsterViewer> shown = view->monsterMap.GetOr(newcomer->ID);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Monster()->attack, 6) << "once the monster is in, what it does shows";
}

TEST_F(GameViewTest, AMonsterThatFellEarlierInTheTurnStillTakesItsTurnAndItsBlowLands) {
  // The engine lets a monster that fell earlier in the turn act all the same. Its death takes its view off the board:
  // at once here, or a moment later, while its turn or its blow may still be playing.
  const Ref<MonsterInfo> fallen = master->UntreatedMonsters().First();
  ASSERT_TRUE(view->monsterMap.GetOr(fallen->ID));
  const int64_t hp = master->User()->currentHP;
  const auto acting = [&](MessageType type) { return Message(type)->Set(RuleValue::MonID, fallen->ID); };
  const Ref<GameMessage> tree = Message(MessageType::General);
  // Comes first in the tree, so the attack, the turn pass and the missed attack after it all name
  // a monster that has no viewer any more.
  tree->Add(Message(MessageType::MonsterDead))->Target(fallen->ID)->Set("Immediately", true);
  tree->Add(acting(MessageType::MonsterAttack))
      ->Set("Attack", int64_t{7})
      ->Set(RuleValue::RealDamage, int64_t{7})
      ->Set("NewHP", hp - 7)
      ->Set("NewMaxHP", master->User()->maxHP)
      ->Set("NewShield", int64_t{0})
      ->Set(RuleValue::Atb, 0);
  tree->Add(acting(MessageType::MonsterTurnPass))->Set("TTA", 1);
  tree->Add(acting(MessageType::MonsterNoAttack));
  // Notes the value of each AccUserDamaged event and ignores other events, so a single entry means
  // the blow landed exactly once.
  struct Damage : Object, IEventListener {
    List<int64_t> taken;
    void OnEvent(const std::string& evt, int64_t value, int64_t, const std::string&) override {
      if (evt == "AccUserDamaged") taken.Add(value);
    }
  };
  const auto damage = New<Damage>();
  view->eventListeners.Add(damage);
  PlayDirectly(tree);
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_FALSE(view->monsterMap.GetOr(fallen->ID));
  EXPECT_EQ(damage->taken.Count(), 1) << "the blow of a fallen monster still lands";

  // A monster that splits later in the turn lays out a row that still names the fallen one.
  const Ref<MonsterInfo> splitter = master->UntreatedMonsters().Last();
  ASSERT_NE(splitter->ID, fallen->ID);
  // The row still counts the fallen monster, so the splitter belongs in the second of two slots,
  // at x = 60.5, and not at 0 as it would if it stood alone.
  const Vec3 slot = view->GetMonsterPos(1, 2);
  PlayDirectly(Message(MessageType::MonsterSplit)
                   ->Set("Summoner", splitter->ID)
                   ->Set("Summoned", List<Ref<MonsterInfo>>{})
                   ->Set("Order", List<int>{fallen->ID, splitter->ID}));
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_EQ(view->monsterMap[splitter->ID]->GetNode()->LocalPosition(), slot);
  view->ForceUpdateBattleScene();
  engine->StepFor(1);
}

TEST_F(GameViewTest, ASummonLaysOutARowThatNamesTheNewcomersOfASummonNestedInItsAppearance) {
  // The row of a summon is taken after its newcomers' appearances, whose own summons come as its children.
  const Ref<MonsterInfo> summoner = master->UntreatedMonsters().First();
  const auto newcomer = [&](int id) {
    const Ref<MonsterInfo> monster = Clone(summoner);
    monster->ID = id;
    return monster;
  };
  // Builds a summon of one newcomer. The order is passed in, because it may name monsters that
  // this message does not bring in itself.
  const auto summon = [&](int by, int id, const List<int>& order) {
    return Message(MessageType::SummonByMonster)
        ->Set("Summoner", by)
        ->Set("SummonType", GameMaster::SummonType::Call)
        ->Set("Summoned", List<Ref<MonsterInfo>>{newcomer(id)})
        ->Set("Order", order);
  };
  // Both summons carry this same final row. With three monsters the slots lie at x = -126.5, 0 and
  // 126.5, so 515152 belongs on the far left although it comes by the nested summon.
  const List<int> row{515152, 515151, summoner->ID};
  const Ref<GameMessage> outer = summon(summoner->ID, 515151, row);
  // The summoner of this child is 515151, which arrives only with the outer message, while its
  // newcomer 515152 is already named in the outer row.
  outer->Add(summon(515151, 515152, row));
  PlayDirectly(outer);
  engine->StepFor(3);
  EXPECT_TRUE(TakeErrors().Empty());
  for (int i = 0; i < row.Count(); ++i) {
    const Handle<MonsterViewer> shown = view->monsterMap.GetOr(row[i]);
    ASSERT_TRUE(shown) << row[i];
    EXPECT_LT((shown->GetNode()->LocalPosition() - view->GetMonsterPos(i, 3)).Length(), 1.0f) << row[i];
  }
}

TEST_F(GameViewTest, ARetreatBeforeTheStageBringsItsMonsterInIsLeftToTheEntry) {
  // A rule at the very start of the battle may send a monster off before the board has shown any.
  view->ForceUpdateBattleScene();
  const int before = view->monsterMap.Count();
  // Both IDs are made up and have no viewer, so neither the retreat nor the new row has anything
  // to move. The number of viewers must stay the same.
  PlayDirectly(Message(MessageType::RetreatMonster, 626262)->Set("Order", List<int>{626263}));
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_EQ(view->monsterMap.Count(), before);
}

TEST_F(GameViewTest, ACardTakenFromTheInsertionPointWhileTheDeckTakesItsTurnStaysWhereItWent) {
  // The pop-ups add cards to the deck and let the deck take them while the play goes on, which may draw one at once.
  const int id = master->battleStatus->deck.Last();
  const Handle<CardViewer> drawn = view->cardMap[id];
  // Puts the card where a pop-up would leave it: under deckInsertPos, from which InsertToDeck
  // takes its cards.
  drawn->GetNode()->SetParent(view->deckInsertPos);
  const RoutineHandle inserting = view->StartRoutine(view->InsertToDeck());
  engine->StepFor(0.1f);
  // Sends the card to the second field place after the insertion has started. Whatever that
  // routine still has to do, it must not pull the card back, which the parent check below shows
  // once the routine has ended.
  view->GoToField(id, 1, false);
  engine->StepFor(2);
  EXPECT_FALSE(inserting.IsRunning());
  EXPECT_TRUE(drawn->GetNode()->IsInside(view->fieldPlaces[1]->GetNode()))
      << "under " << drawn->GetNode()->Parent()->Name();
  view->ForceUpdateBattleScene();
}

TEST_F(GameViewTest, TheTurnTimerGrowsAndReddensOverItsLastSeconds) {
  struct Case {
    float seconds;
    float scale;
    float red;
  };
  // The red comes before the growth. At 12 s the text has scale 0.675 and no red, at 6 s it is
  // fully red at the same scale, and then it grows to 1.175 at 2.2 s and 1.3 at 1 s.
  for (const Case& c : List<Case>{{1.0f, 1.3f, 1}, {2.2f, 1.175f, 1}, {6.0f, 0.675f, 1}, {12.0f, 0.675f, 0}}) {
    view->ccc->SetRemainTime(c.seconds);
    engine->Step();  // the board counts down as the frame passes
    // The text runs half a second ahead of remainTime, which is read after the step so that the
    // frame's countdown is included: 6 s set shows just under 5.50.
    EXPECT_EQ(view->remainTimeText->GetText(), Format("{0:0.00}", view->ccc->remainTime - 0.5f)) << c.seconds;
    EXPECT_FLOAT_EQ(view->remainTimeText->GetNode()->LocalScale().x, c.scale) << c.seconds;
    EXPECT_FLOAT_EQ(view->remainTimeText->color.r, c.red) << c.seconds;
  }
  // Less the half second, nothing is left to show, so the text must be empty and not a zero or a
  // negative number.
  view->ccc->SetRemainTime(0.5f);
  engine->Step();
  EXPECT_EQ(view->remainTimeText->GetText(), "") << "the last half second shows nothing";
}

TEST_F(GameViewTest, ALiveMatchsDeadlinesBecomeTheTurnTimerAndThePopUpsCountdown) {
  const Handle<Node> node = Show("<Widget/>")->GetNode();
  node->SetActive(false);  // a pop-up comes alive by its Open
  const Handle<Timed> popup = node->Add<Timed>();
  popup->Open(view);
  // No OpenPopup message brought this pop-up in, so it is entered into childPopups by hand.
  view->childPopups.Set(7, popup);
  const auto player = New<PlayerState>();
  // Deadlines and the current time are milliseconds on one clock, and the countdowns are their
  // difference in seconds: (50,000 - 40,000) / 1000 = 10 for the turn and (46,500 - 40,000) / 1000
  // = 6.5 for the pop-up.
  player->actionTimeLimit = 50'000;
  player->popupTimeLimit = 46'500;
  view->OnPlayerStateUpdate(player, nullptr, 40'000);
  EXPECT_FLOAT_EQ(view->ccc->remainTime, 10);
  EXPECT_EQ(popup->limits, List<float>{6.5f});

  view->ccc->SetRemainTime(3);  // as the frames count it down
  // A deadline of 0 is not treated as a special case for the pop-up; it is still told the plain
  // difference, (0 - 47,000) / 1000 = -47.
  player->popupTimeLimit = 0;
  view->OnPlayerStateUpdate(player, nullptr, 47'000);
  EXPECT_FLOAT_EQ(view->ccc->remainTime, 3) << "an unchanged deadline leaves the running countdown alone";
  EXPECT_EQ(popup->limits, (List<float>{6.5f, -47}));

  // Later than the old deadline of 50,000, so the timer is set anew: (62,000 - 47,000) / 1000 =
  // 15.
  player->actionTimeLimit = 62'000;
  // Destroyed without being closed, and the test does not take its entry out of childPopups, so
  // the next update has to cope with a pop-up that is gone.
  Destroy(popup->GetNode());
  engine->Step();
  view->OnPlayerStateUpdate(player, nullptr, 47'000);
  EXPECT_FLOAT_EQ(view->ccc->remainTime, 15) << "a new turn's deadline restarts it; a vanished pop-up is passed over";
  // A pop-up still open when its screen goes says so in the log.
  EXPECT_THAT(TakeErrors(), testing::Each(testing::StartsWith("PopupContorller를 닫을 떄 Close 함수를 사용하시오\n")));
}

TEST_F(GameViewTest, TheEngineBlocksTheBoardsInputAndTheDeckListsItsCards) {
  PlayDirectly(Message(MessageType::BlockUserAction));
  // The tree that set the block has finished by now, so the block outlasts it and holds until the
  // separate unblock message is played.
  EXPECT_TRUE(view->IsInputBlocked());
  PlayDirectly(Message(MessageType::UnBlockUserAction));
  EXPECT_FALSE(view->IsInputBlocked());

  view->ShowDeckList();
  Settle();
  EXPECT_TRUE(view->deckCardList->IsOpen());
  PlayDirectly(Message(MessageType::BlockUserAction));
  EXPECT_FALSE(view->deckCardList->IsOpen()) << "a block closes the list";
  PlayDirectly(Message(MessageType::UnBlockUserAction));
}

TEST_F(GameViewTest, AnOpenPopUpPlaysTheMessagesAddressedToItUntilItCloses) {
  const Ref<InGamePopupBox> box = OpenPopupBox(100007, "DefeatPopup");
  ASSERT_TRUE(view->childPopups.Contains(100007));
  const Handle<InGamePopupView> popup = view->childPopups[100007];
  // Sends the same box again while its pop-up is open under ID 100007. The count below must stay
  // at one: no second pop-up is built for an ID already shown.
  PlayDirectly(Message(MessageType::OpenPopup)->Set("PopupBox", box));
  EXPECT_EQ(view->GetNode()->Children().Count(
                [](const Handle<Node>& child) { return child->Name().starts_with("DefeatPopup"); }),
            1);

  const Ref<GameMessage> addressed = Message(MessageType::WaitTime)->Set("Time", 5.0f);
  // The ActorID decides who plays the message. The 5 s wait set against PlayOut(1) makes the
  // difference visible, as the screen's own wait could not end in that time.
  addressed->ActorID = 100007;
  view->StartRoutine(view->HandleMessage(addressed));
  EXPECT_TRUE(PlayOut(1)) << "the pop-up, not the screen's WaitTime, plays it";

  PlayDirectly(Message(MessageType::ClosePopup, 100007));
  EXPECT_FALSE(view->childPopups.Contains(100007));
  // The entry has already left childPopups; the handle is tested a frame later, when the
  // destruction has gone through.
  engine->Step();
  EXPECT_FALSE(popup);

  box->ID = 100008;
  PlayDirectly(Message(MessageType::OpenPopup)->Set("PopupBox", box));
  Destroy(view->childPopups[100008]->GetNode());  // gone with no ClosePopup
  engine->Step();
  addressed->ActorID = 100008;
  // Shortened so the screen's own wait can be caught at work: still running after 0.3 s, and over
  // within the PlayOut(1) that follows.
  addressed->Set("Time", 0.5f);
  view->StartRoutine(view->HandleMessage(addressed));
  engine->StepFor(0.3f);
  EXPECT_TRUE(view->waitingForProcess) << "the screen plays what a vanished pop-up was sent";
  EXPECT_TRUE(PlayOut(1));
  // A pop-up still open when its screen goes says so in the log.
  EXPECT_THAT(TakeErrors(), testing::Each(testing::StartsWith("PopupContorller를 닫을 떄 Close 함수를 사용하시오\n")));
}

// Other dungeons of the campaign, played by the same bot, each tree held to the replay.
class GameViewCampaignTest : public GameViewTest, public testing::WithParamInterface<int> {
 protected:
  // The one parameter fixes both fixture arguments, so 4 gives (4, 28) and a failing case can be
  // run again from its parameter alone.
  GameViewCampaignTest() : GameViewTest(GetParam(), GetParam() * 7) {}
};

TEST_P(GameViewCampaignTest, ABattleNeverHangsTheScreen) {
  // Stops at the end of the battle or after 60 turns, whichever comes first. A long battle is no
  // failure; a screen that is not idle after a move is.
  for (int turn = 0; turn < 60 && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    // Ends the test before the move is read if the bot finds none while the battle is still on.
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
    ASSERT_TRUE(IsIdle()) << "turn " << turn;
  }
}

// Each value becomes a test of its own, so a failed assertion in one dungeon leaves the others to
// run.
INSTANTIATE_TEST_SUITE_P(Dungeons, GameViewCampaignTest, testing::Values(1, 4, 9, 11));
