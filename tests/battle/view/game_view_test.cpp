#include "app/hub/exit_option_popup.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/message_ear.h"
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

Ref<GameMessage> Message(MessageType type, int param1 = 0) {
  const auto message = New<GameMessage>(type);
  message->Param1 = param1;
  return message;
}

// A screen over the battle that never reports that it has closed.
class Stubborn : public ScenePopupController {  // [no-reflect]
 public:
  int closes = 0;
  void Close() override { ++closes; }
};

// An in-battle pop-up that notes the time limits it is given.
class Timed : public InGamePopupView {  // [no-reflect]
 public:
  List<float> limits;
  void SetTimeLimit(float seconds) override { limits.Add(seconds); }
};

Ref<GameMessage> Wait(float seconds, int param1 = 0) {
  return Message(MessageType::Wait, param1)->Set("Time", seconds);
}

}  // namespace

TEST_F(GameViewTest, ABattlePlaysThroughTheScreenToItsEnd) {
  Shot("battle-start");
  for (int turn = 0; turn < 60 && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
    EXPECT_TRUE(IsIdle());
  }
  EXPECT_TRUE(master->battleStatus->IsOver);
  EXPECT_GT(treesPlayed, 2);
}

TEST_F(GameViewTest, AShuffleGathersTheDeckAtItsOwnPaceWhateverTheFrameRate) {
  const List<int> deck = view->cardMap.Keys();
  ASSERT_GE(deck.Count(), 20);
  const Ref<GameMessage> shuffle = Message(MessageType::Shuffle)->Set("deck", deck);
  // 0.5 s, then a card every 0.01 s, then 0.75 s: at 60 frames a second, not a frame for each card.
  const float expected = 0.5f + 0.01f * static_cast<float>(deck.Count()) + 0.75f;
  EXPECT_NEAR(RoutineSeconds(*view, view->HandleMessage(shuffle), 30, [this] { engine->Step(); }), expected,
              2 * Engine::kFrameSeconds);
  engine->StepFor(1);
  for (const int id : deck) EXPECT_EQ(view->cardMap[id]->GetNode()->Parent(), view->deckPos) << id;
}

TEST_F(GameViewTest, ATreeThatWaitsForNothingIsCheckedAsWellButOneHeldBackIsNot) {
  int checked = 0;
  afterTree = [&] { ++checked; };
  view->singlePlayMsgQueue.Add(Message(MessageType::General));
  EXPECT_TRUE(PlayOut(1));
  EXPECT_EQ(checked, 1) << "a tree that starts and ends within one step is a tree all the same";

  view->BlockMessage("General");
  view->singlePlayMsgQueue.Add(Message(MessageType::General));
  PlayOut(0.2f);
  EXPECT_EQ(checked, 1) << "a tree that a blocked type holds back has not played";
  view->UnblockMessage("General");
  engine->StepFor(0.1f);
}

TEST_F(GameViewTest, TheScreenAndTheInputShareOneMythPlaceThatStartsClosed) {
  ASSERT_TRUE(view->mythPlace);
  EXPECT_EQ(view->mythPlace, view->ccc->myth);
  EXPECT_FALSE(view->mythPlace->IsActive()) << "hidden until a myth card is picked";
  EXPECT_EQ(view->mythPlace->closedImg->GetAlpha(), 1);
}

TEST_F(GameViewTest, EachMessageIsHeardBeforeAndAfterItsChildren) {
  List<std::string> heard;
  const auto before = New<Ear>();
  before->side = "pre";
  before->heard = &heard;
  const auto after = New<Ear>();
  after->side = "post";
  after->heard = &heard;
  view->preMessageListeners.Add(before);
  view->messageListeners.Add(after);

  const Ref<GameMessage> root = Message(MessageType::General, 1);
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
  view->activatedWaitSkillList = {7, 8};

  const Ref<GameMessage> first = Wait(0.3f, 1);
  first->Add(Wait(0.3f, 2));
  view->singlePlayMsgQueue.Add(first);
  view->singlePlayMsgQueue.Add(Wait(0.1f, 3));
  engine->StepFor(0.4f);
  EXPECT_TRUE(view->waitingForProcess) << "the child of the first tree still plays";
  EXPECT_EQ(heard, List<std::string>{});
  engine->StepFor(0.3f);
  EXPECT_EQ(heard, (List<std::string>{"done Wait2", "done Wait1"})) << "the second tree waits for the first";
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(heard.Last(), "done Wait3");
  EXPECT_FALSE(view->waitingForProcess);
  EXPECT_EQ(view->activatedWaitSkillList, List<int>{}) << "skills not shown again in a tree are forgotten";
}

TEST_F(GameViewTest, ABlockedTypeStallsTheLoopUntilEachBlockIsLifted) {
  view->BlockMessage("Wait");
  view->BlockMessage("Wait");
  view->BlockMessage("NoSuchType");
  view->singlePlayMsgQueue.Add(Wait(0));
  view->singlePlayMsgQueue.Add(Message(MessageType::General));
  engine->StepFor(1);
  EXPECT_EQ(view->singlePlayMsgQueue.Count(), 1) << "the blocked root holds back the tree behind it";
  EXPECT_FALSE(view->waitingForProcess) << "a root opens the window only once it may play";

  view->UnblockMessage("Wait");
  engine->StepFor(1);
  EXPECT_EQ(view->singlePlayMsgQueue.Count(), 1) << "blocked twice, unblocked once";
  view->UnblockMessage("Wait");
  EXPECT_TRUE(PlayOut());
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
  view->singlePlayMsgQueue.Add(Wait(0, 1));

  EXPECT_TRUE(PlayOut(5)) << "the screen hung after a rebuild that failed";
  EXPECT_TRUE(heard.Contains("played Wait1"));
  EXPECT_GE(TakeErrors().Count(), 2);
  master->battleStatus->currentPopupBox = nullptr;
}

TEST_F(GameViewTest, AMessageThatFailsIsReportedOnceAndTheNextTreePlays) {
  offline->calls.Clear();
  List<std::string> heard;
  const auto ear = New<Ear>();
  ear->side = "played";
  ear->heard = &heard;
  view->messageListeners.Add(ear);
  const Ref<GameMessage> broken = Message(MessageType::General);
  broken->Add(Message(MessageType::Wait))->Add(Wait(0, 8));  // without its "Time"
  broken->Add(Wait(0, 9));
  view->singlePlayMsgQueue.Add(broken);
  view->singlePlayMsgQueue.Add(Message(MessageType::Wait)->Set("Time", 0.1f));
  view->singlePlayMsgQueue.Add(Message(MessageType::Wait));  // fails again

  EXPECT_TRUE(PlayOut(5)) << "the window closed although a message failed";
  EXPECT_FALSE(heard.Contains("played Wait8")) << "nothing below a message that fails is played";
  EXPECT_FALSE(heard.Contains("played Wait9")) << "the rest of a broken tree is dropped";
  EXPECT_TRUE(heard.Contains("played Wait0")) << "the next tree plays";
  EXPECT_EQ(TakeErrors().Count(), 2);
  EXPECT_TRUE(view->crashed);
  engine->Step();
  const List<std::string> reports =
      offline->calls.Select([](const TestPlayerHost::Call& call) { return call.function; });
  EXPECT_EQ(reports.Count([](const std::string& function) { return function == "BattleCrashed"; }), 1);
  const auto report =
      offline->calls.Find([](const TestPlayerHost::Call& call) { return call.function == "BattleCrashed"; });
  EXPECT_EQ(report.parameters["battleSeedId"].AsText(), master->battleStatus->BattleSeedID);
  EXPECT_FALSE(report.parameters["stackTrace"].AsText().empty());
}

TEST_F(GameViewTest, AnExceptionDuringAReplaySendsNoReport) {
  offline->calls.Clear();
  master->Replaying = true;
  PlayDirectly(Message(MessageType::Wait));
  EXPECT_EQ(TakeErrors().Count(), 1);
  EXPECT_FALSE(view->crashed);
  master->Replaying = false;
}

TEST_F(GameViewTest, OnlyTreesFreeOfTheNineTypesArePlayedSideBySide) {
  const auto tree = [](MessageType root, std::initializer_list<MessageType> below) {
    const Ref<GameMessage> message = Message(root);
    Ref<GameMessage> parent = message;
    for (const MessageType type : below) parent = parent->Add(Message(type));
    return message;
  };
  EXPECT_TRUE(view->IsParallelizable(tree(MessageType::CardAttackReady, {MessageType::SingleAttack})));
  EXPECT_FALSE(
      view->IsParallelizable(tree(MessageType::CardAttackReady, {MessageType::SingleAttack, MessageType::MakeCard})));
  EXPECT_FALSE(view->IsParallelizable(tree(MessageType::Shuffle, {})));
  EXPECT_FALSE(view->IsParallelizable(tree(MessageType::General, {MessageType::RepeatSkillReady})));
  EXPECT_EQ(view->nonParallelizableType.Count(), 9);
}

// With the types that have none (below), this accounts for every type and kind: none is left without its show.
TEST(GameViewRoutines, EveryOtherMessageTypeAndRuleKindHasItsRoutine) {
  int messageRoutines = 0;
  for (const MessageType type : EnumValues<MessageType>()) messageRoutines += GameView::FindRoutine(type) != nullptr;
  int ruleRoutines = 0;
  for (const ComponentType kind : EnumValues<ComponentType>()) ruleRoutines += GameView::FindRoutine(kind) != nullptr;
  EXPECT_EQ(EnumValues<MessageType>().Count(), 188);
  EXPECT_EQ(messageRoutines, 138);
  EXPECT_EQ(EnumValues<ComponentType>().Count(), 46);
  EXPECT_EQ(ruleRoutines, 40);
}

TEST_F(GameViewTest, EveryRoutineClaimedByAFileIsTheRoutineOfItsType) {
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
    const std::optional<MessageType> type = TryParseEnum<MessageType>(std::string(name));
    ASSERT_TRUE(type) << name;
    EXPECT_EQ(GameView::FindRoutine(*type), nullptr) << name;
  }
  for (const std::string_view name :
       {"Null", "CardCandidate", "MoonShadow", "SnowmanLeader", "PotionBox", "PvPNextMonsterMulligan"}) {
    const std::optional<ComponentType> kind = TryParseEnum<ComponentType>(std::string(name));
    ASSERT_TRUE(kind) << name;
    EXPECT_EQ(GameView::FindRoutine(*kind), nullptr) << name;
  }

  const Ref<GameMessage> waitTime = Message(MessageType::WaitTime)->Set("Time", 0.5f);
  view->singlePlayMsgQueue.Add(waitTime);
  engine->StepFor(0.3f);
  EXPECT_TRUE(view->waitingForProcess);
  EXPECT_TRUE(PlayOut(1));
}

TEST_F(GameViewTest, PopUpsWithoutATemplateOrAnOpenViewChangeNothing) {
  const int missing = NotYetReached();
  OpenPopupBox(100001, "NoSuchPopup");
  EXPECT_EQ(view->childPopups.Count(), 0);
  EXPECT_EQ(NotYetReached(), missing + 1) << "a box that the screen cannot show is not built yet";
  PlayDirectly(Message(MessageType::ClosePopup, 100001));
  EXPECT_EQ(view->childPopups.Count(), 0);
}

TEST_F(GameViewTest, TheMusicFallsBackToTheNormalClips) {
  EXPECT_EQ(view->GetBGMClipName("Outpost", true), "BGM_BOSS");
  EXPECT_EQ(view->GetBGMClipName("Outpost", false), "BGM_BATTLE");
  view->bgmInfos.Add(New<BGMInfo>());
  view->bgmInfos.Last()->type = "OutpostBoss";
  view->bgmInfos.Last()->clipName = "Boss of the outposts";
  EXPECT_EQ(view->GetBGMClipName("Outpost", true), "Boss of the outposts");
  view->bgmInfos.Clear();
  EXPECT_EQ(view->GetBGMClipName("Outpost", true), "");
}

TEST_F(GameViewTest, TheExitQuestionWarnsOfItemsThatWouldBeLost) {
  view->OnQuit();
  Settle();
  ASSERT_TRUE(Top<YesNoPopupBox>());
  EXPECT_EQ(Top<YesNoPopupBox>()->desc->GetText(), ClientUtil::GetLocalStr("POPUP_EXIT"));
  Top<YesNoPopupBox>()->Close();
  Settle();

  const auto item = New<DroppedItem>();
  item->Reward = New<GeneralReward>();
  master->battleStatus->takenItems.Add(item);
  view->OnQuit();
  Settle();
  EXPECT_EQ(Top<YesNoPopupBox>()->desc->GetText(), ClientUtil::GetLocalStr("POPUP_EXIT2"));
  Top<YesNoPopupBox>()->Close();
  master->battleStatus->takenItems.Clear();
}

// The pause menu's quit leaves the question alone over the battle, and a no goes back to the battle.
TEST_F(GameViewTest, ThePauseMenuGivesWayToTheExitQuestion) {
  view->OnOption();
  Settle();
  ASSERT_TRUE(Scenes::Find<ExitOptionPopup>());
  driver->Tap("ExitOptionPopup/quit");
  Settle();
  ASSERT_TRUE(Top<YesNoPopupBox>());
  EXPECT_FALSE(Scenes::Find<ExitOptionPopup>()) << "the menu gave way to the question";
  driver->Tap("YesNoPopupBox/no");
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>());
  EXPECT_FALSE(Scenes::Find<ExitOptionPopup>()) << "a no goes back to the battle";
  EXPECT_FALSE(master->battleStatus->IsOver);
}

TEST_F(GameViewTest, AQuitIsALossThatForgetsTheSavedBattleEvenWhenTheServerRefusesIt) {
  Connect();
  services.events.Clear();
  view->Quit();
  for (int frame = 0; frame < 200 && !services.events.Contains("clear battle"); ++frame) engine->StepFor(0.05f);
  EXPECT_TRUE(services.events.Contains("clear battle"));
  EXPECT_FALSE(view->sceneClosed) << "the battle stays open when the server did not take the end";
}

TEST_F(GameViewTest, ClosingAsksEachScreenOverTheBattleOnceEvenOneThatStaysOpen) {
  const Handle<Stubborn> stubborn = Show("<Widget/>")->GetNode()->Add<Stubborn>();
  stubborn->Open(view);
  ASSERT_EQ(view->GetPopups().Count(), 1);
  view->Close();
  EXPECT_EQ(stubborn->closes, 1);
  EXPECT_TRUE(view->startClose);
  EXPECT_TRUE(hub->heard.Contains("ShowLeftSideButton Battle2 True"));
}

TEST_F(GameViewTest, InALiveMatchTheBackKeyIsTheMatchsToAnswer) {
  master->battleStatus->Mod = "PvP";
  hub->heard.Clear();
  view->ReqClose();
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>());
  EXPECT_TRUE(hub->heard.Contains("OnQuit Battle2"));
  master->battleStatus->Mod = master->battleOrigin->Mod;
}

TEST_F(GameViewTest, AWonEndIsJudgedByItsReply) {
  struct Case {
    Dict reply;
    bool success;
    bool cleared;
    std::string toast;
  };
  const List<Case> cases{
      {{{"ValidateResult", "ERROR"}}, true, true, ""},
      {{{"ErrNo", "NOT_DOUBLE_MEMBERSHIP"}}, false, false, ClientUtil::GetLocalStr("NOT_DOUBLE_MEMBERSHIP")},
      {{{"ErrNo", "SOMETHING_ELSE"}}, false, false, ""},
      {{}, false, false, ""},
      {{}, true, true, ""},
  };
  for (const Case& c : cases) {
    services.events.Clear();
    hub->heard.Clear();
    view->OnBattleEnd(c.success, c.reply);
    Settle();
    EXPECT_EQ(services.events.Contains("clear battle"), c.cleared) << ToJson(Value(c.reply));
    EXPECT_EQ(hub->heard.Contains("RequireToastMsg Battle2 " + c.toast), !c.toast.empty()) << ToJson(Value(c.reply));
    if (const Handle<OkPopupBox> box = Top<OkPopupBox>()) {
      EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr("RAID_RESULT_ERROR"));
      box->Close();
      Settle();
    }
  }
  services.events.Clear();
  view->OnBattleEndLose(false, false, {{"ErrNo", "SOMETHING_ELSE"}});
  EXPECT_TRUE(services.events.Contains("clear battle")) << "a lost end forgets the battle whatever the reply";
}

TEST_F(GameViewTest, AWatchedBattleShowsItsBannerAndNoControlsOfSpeed) {
  const auto watchedBattle = New<GameMaster>(master->battleOrigin);
  watchedBattle->battleStatus->BannedCardList = {0};
  const Handle<GameView> watched = Open<GameView>(
      "Battle2", [&](Handle<GameView> screen) { screen->Init(watchedBattle, false, false, false, true); });
  ASSERT_TRUE(watched);
  Shot("battle-watched");
  EXPECT_TRUE(watched->observingUI->IsActive());
  EXPECT_FALSE(watched->speedBtn->IsActive());
  EXPECT_FALSE(watched->helpBtn->IsActive());
  EXPECT_FALSE(watched->opponentHider->IsActive());
  EXPECT_FALSE(watched->comfortRatio->GetNode()->IsActive()) << "a comfort ratio of 1 shows no label";
  EXPECT_FALSE(watched->overCostStatRatio->GetNode()->IsActive());
  EXPECT_TRUE(watched->BannedCardsList->GetNode()->Parent()->IsActive());
  EXPECT_EQ(
      watched->BannedCardsList->GetNode()->Children().Count([](const Handle<Node>& row) { return row->IsActive(); }),
      1);
  EXPECT_FALSE(view->BannedCardsList->GetNode()->Parent()->IsActive()) << "nothing is banned in the player's battle";

  watched->SendUserAction("GameStart", 0, 0);
  EXPECT_TRUE(watched->singlePlayMsgQueue.Empty()) << "a watched battle sends no actions";
  EXPECT_FALSE(view->observingUI->IsActive());
  EXPECT_TRUE(view->speedBtn->IsActive());
}

namespace {

struct EventLog : Object, IEventListener {
  List<std::string> heard;
  void OnEvent(const std::string& evt, int64_t value, int64_t count, const std::string& condition) override {
    heard.Add(Format("{0} {1} {2} {3}", evt, value, count, condition));
  }
};

}  // namespace

TEST_F(GameViewTest, AnAttackAnnouncesItsMultiplierAndCombinationsAndClearsAMissingTarget) {
  const auto events = New<EventLog>();
  view->eventListeners.Add(events);
  view->firstTargetMark->SetActive(true);
  const Ref<GameMessage> ready = Message(MessageType::AttackReady);
  ready->Param2 = GameView::kNoTarget;
  ready->Set("AttackerIDs", List<int>{})->Set("AtkMultiplier", "3")->Set("ComboHistory", List<Value>{List<Value>{}});
  PlayDirectly(ready);
  EXPECT_FALSE(view->firstTargetMark->IsActive());
  EXPECT_EQ(events->heard, (List<std::string>{"AtkMultiplier 3 1 3", "Attack 1 1 "}));
}

TEST_F(GameViewTest, ThePlayersDeathIsLeftToTheHookOrToTheChoiceThatTheModeOffers) {
  int calls = 0;
  view->onUserDead = [&] { ++calls; };
  const int logged = master->battleStatus->userActions.Count();
  PlayDirectly(Message(MessageType::UserDie));
  EXPECT_EQ(calls, 1);
  view->onUserDead = nullptr;
  PlayDirectly(Message(MessageType::UserDie));
  EXPECT_EQ(master->battleStatus->userActions.Count(), logged) << "an outpost offers a continue instead";
}

TEST_F(GameViewTest, AScreenOverTheBattleThatEndsGivesBackTheChosenSpeed) {
  const float chosen = GameSettings::GameSpeed;
  GameSettings::GameSpeed = 1.3f;
  view->speedChanger->on->SetActive(true);
  FrameClock::SetScale(1);
  view->OnMessage(view.Lock(), EPopupMsg::FFMode, {true});
  EXPECT_EQ(FrameClock::Scale(), 1);
  view->OnMessage(view.Lock(), EPopupMsg::FFMode, {false});
  EXPECT_EQ(FrameClock::Scale(), 1.3f);
  FrameClock::SetScale(1);
  view->speedChanger->on->SetActive(false);
  view->OnMessage(view.Lock(), EPopupMsg::FFMode, {false});
  EXPECT_EQ(FrameClock::Scale(), 1) << "the switch is off";
  GameSettings::GameSpeed = chosen;
}

TEST_F(GameViewTest, ANewPlayerIsOfferedTheFastSpeedInTheirFirstBattles) {
  EXPECT_TRUE(services.events.Contains("battle tutorial BattleSpeed"));
}

namespace {

struct TutorialEar : Object, IGameMessageListener, IEventListener {
  List<std::string> heard;
  void ListenMessage(const Ref<GameMessage>& message) override { heard.Add(std::string(EnumName(message->Type))); }
  void OnEvent(const std::string& evt, int64_t, int64_t, const std::string&) override { heard.Add(evt); }
};

}  // namespace

TEST_F(GameViewTest, ATutorialOfTheBattleHearsItBeforeEachMessageAndEndsWithIt) {
  const auto ear = New<TutorialEar>();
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

  services.events.Clear();
  screen->Close();
  Settle();
  EXPECT_TRUE(services.events.Contains("end battle tutorial"));
}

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
  root->children.Add(nullptr);
  view->StartRoutine(view->HandleMessage(root));
  root->Add(Wait(0.1f, 3));
  EXPECT_TRUE(PlayOut());
  EXPECT_EQ(heard, (List<std::string>{"heard Wait2", "heard Wait3", "heard General1"}));
}

TEST_F(GameViewTest, ATimeTravelThatBringsNoStateLeavesTheBoardAndFreesTheInput) {
  // A live match relays the other side's actions, whose answers the engine does not travel back for.
  const Ref<GameMessage> tree = Message(MessageType::General);
  tree->Add(Message(MessageType::BlockUserAction));
  tree->Add(Message(MessageType::TimeTravel))->Card(master->battleStatus->field[0])->Numbers(3);
  PlayDirectly(tree);
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_FALSE(view->IsInputBlocked());
  ExpectBoardMatchesEngine();
}

TEST_F(GameViewTest, WhatAMonsterDoesBeforeItsEntryLeavesItToTheEntryToShow) {
  // A monster's rules may act at the start of the battle, before its stage has brought it in.
  const Ref<MonsterInfo> newcomer = Clone(master->UntreatedMonsters().First());
  newcomer->ID = 424242;
  List<std::string> heard;
  const auto ear = New<Ear>();
  ear->side = "played";
  ear->heard = &heard;
  view->messageListeners.Add(ear);
  const Ref<GameMessage> tree = Message(MessageType::General);
  tree->Add(Message(MessageType::MonsterStatChanged))->Target(newcomer->ID)->Set("Attack", 5)->Add(Wait(0, 7));
  tree->Add(Message(MessageType::MonsterAttack))->Set(RuleValue::MonID, newcomer->ID)->Set("Attack", 9);
  tree->Add(Message(MessageType::Regen))->Set("MonsterInfo", Clone(newcomer));  // named by its record alone
  tree->Add(Message(MessageType::MonsterAppear))->Set("MonsterInfo", newcomer)->Set("Index", 0);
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
  const auto summon = [&](int by, int id, const List<int>& order) {
    return Message(MessageType::SummonByMonster)
        ->Set("Summoner", by)
        ->Set("SummonType", GameMaster::SummonType::Call)
        ->Set("Summoned", List<Ref<MonsterInfo>>{newcomer(id)})
        ->Set("Order", order);
  };
  const List<int> row{515152, 515151, summoner->ID};
  const Ref<GameMessage> outer = summon(summoner->ID, 515151, row);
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
  PlayDirectly(Message(MessageType::RetreatMonster, 626262)->Set("Order", List<int>{626263}));
  EXPECT_TRUE(TakeErrors().Empty());
  EXPECT_EQ(view->monsterMap.Count(), before);
}

TEST_F(GameViewTest, ACardTakenFromTheInsertionPointWhileTheDeckTakesItsTurnStaysWhereItWent) {
  // The pop-ups add cards to the deck and let the deck take them while the play goes on, which may draw one at once.
  const int id = master->battleStatus->deck.Last();
  const Handle<CardViewer> drawn = view->cardMap[id];
  drawn->GetNode()->SetParent(view->deckInsertPos);
  const RoutineHandle inserting = view->StartRoutine(view->InsertToDeck());
  engine->StepFor(0.1f);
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
  for (const Case& c : List<Case>{{1.0f, 1.3f, 1}, {2.2f, 1.175f, 1}, {6.0f, 0.675f, 1}, {12.0f, 0.675f, 0}}) {
    view->ccc->SetRemainTime(c.seconds);
    engine->Step();  // the board counts down as the frame passes
    EXPECT_EQ(view->remainTimeText->GetText(), Format("{0:0.00}", view->ccc->remainTime - 0.5f)) << c.seconds;
    EXPECT_FLOAT_EQ(view->remainTimeText->GetNode()->LocalScale().x, c.scale) << c.seconds;
    EXPECT_FLOAT_EQ(view->remainTimeText->color.r, c.red) << c.seconds;
  }
  view->ccc->SetRemainTime(0.5f);
  engine->Step();
  EXPECT_EQ(view->remainTimeText->GetText(), "") << "the last half second shows nothing";
}

TEST_F(GameViewTest, ALiveMatchsDeadlinesBecomeTheTurnTimerAndThePopUpsCountdown) {
  const Handle<Node> node = Show("<Widget/>")->GetNode();
  node->SetActive(false);  // a pop-up comes alive by its Open
  const Handle<Timed> popup = node->Add<Timed>();
  popup->Open(view);
  view->childPopups.Set(7, popup);
  const auto player = New<PlayerState>();
  player->actionTimeLimit = 50'000;
  player->popupTimeLimit = 46'500;
  view->OnPlayerStateUpdate(player, nullptr, 40'000);
  EXPECT_FLOAT_EQ(view->ccc->remainTime, 10);
  EXPECT_EQ(popup->limits, List<float>{6.5f});

  view->ccc->SetRemainTime(3);  // as the frames count it down
  player->popupTimeLimit = 0;
  view->OnPlayerStateUpdate(player, nullptr, 47'000);
  EXPECT_FLOAT_EQ(view->ccc->remainTime, 3) << "an unchanged deadline leaves the running countdown alone";
  EXPECT_EQ(popup->limits, (List<float>{6.5f, -47}));

  player->actionTimeLimit = 62'000;
  Destroy(popup->GetNode());
  engine->Step();
  view->OnPlayerStateUpdate(player, nullptr, 47'000);
  EXPECT_FLOAT_EQ(view->ccc->remainTime, 15) << "a new turn's deadline restarts it; a vanished pop-up is passed over";
}

TEST_F(GameViewTest, TheEngineBlocksTheBoardsInputAndTheDeckListsItsCards) {
  PlayDirectly(Message(MessageType::BlockUserAction));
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
  PlayDirectly(Message(MessageType::OpenPopup)->Set("PopupBox", box));
  EXPECT_EQ(view->GetNode()->Children().Count(
                [](const Handle<Node>& child) { return child->Name().starts_with("DefeatPopup"); }),
            1);

  const Ref<GameMessage> addressed = Message(MessageType::WaitTime)->Set("Time", 5.0f);
  addressed->ActorID = 100007;
  view->StartRoutine(view->HandleMessage(addressed));
  EXPECT_TRUE(PlayOut(1)) << "the pop-up, not the screen's WaitTime, plays it";

  PlayDirectly(Message(MessageType::ClosePopup, 100007));
  EXPECT_FALSE(view->childPopups.Contains(100007));
  engine->Step();
  EXPECT_FALSE(popup);

  box->ID = 100008;
  PlayDirectly(Message(MessageType::OpenPopup)->Set("PopupBox", box));
  Destroy(view->childPopups[100008]->GetNode());  // gone with no ClosePopup
  engine->Step();
  addressed->ActorID = 100008;
  addressed->Set("Time", 0.5f);
  view->StartRoutine(view->HandleMessage(addressed));
  engine->StepFor(0.3f);
  EXPECT_TRUE(view->waitingForProcess) << "the screen plays what a vanished pop-up was sent";
  EXPECT_TRUE(PlayOut(1));
}

// Other dungeons of the campaign, played by the same bot, each tree held to the replay.
class GameViewCampaignTest : public GameViewTest, public testing::WithParamInterface<int> {
 protected:
  GameViewCampaignTest() : GameViewTest(GetParam(), GetParam() * 7) {}
};

TEST_P(GameViewCampaignTest, ABattleNeverHangsTheScreen) {
  for (int turn = 0; turn < 60 && !master->battleStatus->IsOver; ++turn) {
    const Ref<UserAction> move = BestCombinationBot(*master->battleStatus);
    ASSERT_TRUE(move);
    Act(move->Action, move->Param1, move->Param2);
    ASSERT_TRUE(IsIdle()) << "turn " << turn;
  }
}

INSTANTIATE_TEST_SUITE_P(Dungeons, GameViewCampaignTest, testing::Values(1, 4, 9, 11));
