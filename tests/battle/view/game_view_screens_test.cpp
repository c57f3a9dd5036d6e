/*
 * Tests what surrounds the fight on the battle screen: pop-ups, music, help, quitting, closing,
 * the end's reply, watching, speed and defeat. Most tests call the view directly, let it settle,
 * and then read the top pop-up or the logs that the hub and the services keep. Those logs are
 * cleared first where an older entry could pass for the expected one. The fixture compares the
 * battle with its replay at the end, so a direct change to battleStatus is taken back before a
 * test returns. Tests that need another deal change it through the fixture's constructor instead,
 * where the replay gets it too.
 */
#include "app/hub/exit_option_popup.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_drop.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/help/combination_help.h"
#include "battle/view/message_ear.h"
#include "battle/view/message_makers.h"
#include "battle/view/routine_time.h"
#include "battle/view/widgets/card_animator.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/deck_card_list.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/speed_changer.h"
#include "core/services/game_settings.h"
#include "data/master/general_reward.h"
#include "data/player/owned_items.h"
#include "data/player/player_fixture.h"
#include "data/player/pvp_records.h"
#include "dev/bots.h"
#include "platform/scene/clock.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/display/small_widgets.h"
#include "ui/widgets/equipment/user_equip_viewer.h"

namespace {

// A screen over the battle that never reports that it has closed.
class Stubborn : public ScenePopupController {  // [no-reflect]
 public:
  // Counts the calls, so that the test can tell one request from several.
  int closes = 0;
  void Close() override { ++closes; }
};

}  // namespace

TEST_F(GameViewTest, PopUpsWithoutATemplateOrAnOpenViewChangeNothing) {
  // Only the rise of this count matters, so whatever was counted before the test has no effect.
  const int missing = NotYetReached();
  OpenPopupBox(100001, "NoSuchPopup");
  EXPECT_EQ(view->childPopups.Count(), 0);
  EXPECT_EQ(NotYetReached(), missing + 1) << "a box that the screen cannot show is not built yet";
  // No view was made for this box, so the message names an id that the screen does not hold.
  PlayDirectly(Message(MessageType::ClosePopup, 100001));
  EXPECT_EQ(view->childPopups.Count(), 0);
}

TEST_F(GameViewTest, TheMusicFallsBackToTheNormalClips) {
  EXPECT_EQ(view->GetBGMClipName("Outpost", true), "BGM_BOSS");
  EXPECT_EQ(view->GetBGMClipName("Outpost", false), "BGM_BATTLE");
  // The type is the mode's name with "Boss" behind it. With this entry in the list, a boss battle
  // of that mode takes its clip before the normal one.
  view->bgmInfos.Add(New<BGMInfo>());
  view->bgmInfos.Last()->type = "OutpostBoss";
  view->bgmInfos.Last()->clipName = "Boss of the outposts";
  EXPECT_EQ(view->GetBGMClipName("Outpost", true), "Boss of the outposts");
  // The normal clips come from this same list: once it is empty, there is nothing to fall back on
  // and the name is empty.
  view->bgmInfos.Clear();
  EXPECT_EQ(view->GetBGMClipName("Outpost", true), "");
}

// The help only reads the battle: it opens while the board plays a move, when the input waits.
TEST_F(GameViewTest, TheCombinationHelpOpensWhileTheInputWaitsWithTheBattlesEngine) {
  // Puts the input into its waiting state by hand. The Unblock at the end is its counterpart.
  view->ccc->Block(false);
  view->ShowCombinationInfo();
  Settle();
  const auto help = Scenes::Find<HelpWindow>();
  ASSERT_TRUE(help);
  // The help must read the very engine that the screen plays on, not a copy that would fall
  // behind.
  EXPECT_EQ(help->triple->master, master);
  help->Close();
  view->ccc->Unblock();
  Settle();
}

TEST_F(GameViewTest, TheExitQuestionWarnsOfItemsThatWouldBeLost) {
  view->OnQuit();
  Settle();
  ASSERT_TRUE(Top<YesNoPopupBox>());
  EXPECT_EQ(Top<YesNoPopupBox>()->desc->GetText(), ClientUtil::GetLocalStr("POPUP_EXIT"));
  Top<YesNoPopupBox>()->Close();
  Settle();

  // One taken item is enough to change the question from POPUP_EXIT to POPUP_EXIT2, even with a
  // reward that has nothing filled in.
  const auto item = New<DroppedItem>();
  item->Reward = New<GeneralReward>();
  master->battleStatus->takenItems.Add(item);
  view->OnQuit();
  Settle();
  EXPECT_EQ(Top<YesNoPopupBox>()->desc->GetText(), ClientUtil::GetLocalStr("POPUP_EXIT2"));
  Top<YesNoPopupBox>()->Close();
  // No action took the item, so the replay has none. It must be gone before the fixture compares
  // the two.
  master->battleStatus->takenItems.Clear();
}

// The pause menu's quit asks over the menu, which stays open: a no goes back to it.
TEST_F(GameViewTest, ThePauseMenuStaysUnderTheExitQuestion) {
  view->OnOption();
  Settle();
  ASSERT_TRUE(Scenes::Find<ExitOptionPopup>());
  driver->Tap("ExitOptionPopup/quit");
  Settle();
  ASSERT_TRUE(Top<YesNoPopupBox>());
  EXPECT_TRUE(Scenes::Find<ExitOptionPopup>()) << "the menu does not close itself";
  driver->Tap("YesNoPopupBox/no");
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>());
  EXPECT_TRUE(Scenes::Find<ExitOptionPopup>()) << "a no goes back to the menu";
  // Asking alone must not end the battle; only a yes may.
  EXPECT_FALSE(master->battleStatus->IsOver);
}

TEST_F(GameViewTest, AQuitIsALossThatForgetsTheSavedBattleEvenWhenTheServerRefusesIt) {
  Connect();
  services.events.Clear();
  view->Quit();
  // Waits for the server's answer, but at most 200 steps of 0.05 s, which is 10 seconds on the
  // engine's clock.
  for (int frame = 0; frame < 200 && !services.events.Contains("clear battle"); ++frame) engine->StepFor(0.05f);
  EXPECT_TRUE(services.events.Contains("clear battle"));
  EXPECT_FALSE(view->sceneClosed) << "the battle stays open when the server did not take the end";
}

TEST_F(GameViewTest, ClosingAsksEachScreenOverTheBattleOnceEvenOneThatStaysOpen) {
  const Handle<Stubborn> stubborn = Show("<Widget/>")->GetNode()->Add<Stubborn>();
  stubborn->Open(view);
  // Makes sure that the battle holds the screen as one of its pop-ups; otherwise the count below
  // would prove nothing.
  ASSERT_EQ(view->GetPopups().Count(), 1);
  view->Close();
  // The screen stays open after being asked, so a close that kept asking until none was left would
  // count past one or never return.
  EXPECT_EQ(stubborn->closes, 1);
  EXPECT_TRUE(view->startClose);
  EXPECT_TRUE(hub->heard.Contains("ShowLeftSideButton Battle2 True"));
}

TEST_F(GameViewTest, InALiveMatchTheBackKeyIsTheMatchsToAnswer) {
  // Only the live state is changed, which is enough to make ReqClose hand the question to the hub
  // instead of opening the exit box.
  master->battleStatus->Mod = "PvP";
  hub->heard.Clear();
  view->ReqClose();
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>());
  EXPECT_TRUE(hub->heard.Contains("OnQuit Battle2"));
  // The start state still has the real mode, and the replay is made from it, so the live one is
  // set back to match.
  master->battleStatus->Mod = master->battleOrigin->Mod;
}

// A live match's boards stand open while they wait for the room, before any battle is handed to them.
TEST_F(ScreenTest, ABoardThatWaitsForItsBattleTakesTheBackKeyCalmlyAndCloses) {
  const Handle<GameView> board = Open<GameView>("Battle2");
  ASSERT_TRUE(board);
  ASSERT_FALSE(board->master);
  board->ReqClose();
  Settle();
  EXPECT_FALSE(Top<YesNoPopupBox>()) << "there is no battle to quit yet";
  board->Quit();  // a yes that came after all
  EXPECT_FALSE(board->sceneClosed);

  int asked = 0;
  // Once this is set, ReqClose calls it at once, with no Settle between, and the board asks
  // nothing itself.
  board->overridOnQuit = [&asked] { ++asked; };
  board->ReqClose();
  EXPECT_EQ(asked, 1) << "the screen that holds the board answers for it";

  // Both the message and the close must get by without a master, as none was ever set on this
  // board.
  board->OnMessage(board.Lock(), EPopupMsg::ScouterCameraOn, {});
  board->Close();
  Settle();
  EXPECT_FALSE(Scenes::Find<GameView>()) << "the board closed whole";
  EXPECT_FALSE(Top<GameView>());
}

TEST_F(GameViewTest, AWonEndIsJudgedByItsReply) {
  // The flag goes into OnBattleEnd beside the reply. The last two fields are what must follow:
  // whether the saved battle is forgotten, and which toast the hub hears, with an empty text for
  // none.
  struct Case {
    Dict reply;
    bool success;
    bool cleared;
    std::string toast;
  };
  // In each row the saved battle is forgotten exactly when the flag is true. The two empty replies
  // show that the flag decides this, and the first row shows that a validation error does not keep
  // the battle. An error code gives a toast only where it is one the screen has a text for: the
  // fourth row's unknown kind, SOMETHING_ELSE, stays silent.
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
    // With no toast expected, the line looked for ends after the space, and it must not be there
    // either.
    EXPECT_EQ(hub->heard.Contains("RequireToastMsg Battle2 " + c.toast), !c.toast.empty()) << ToJson(Value(c.reply));
    // Not each reply opens a box. One that does is closed here, so that it cannot be taken for the
    // next case's.
    if (const Handle<OkPopupBox> box = Top<OkPopupBox>()) {
      EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr("RAID_RESULT_ERROR"));
      box->Close();
      Settle();
    }
  }
  services.events.Clear();
  // The same reply left the saved battle in place when it came to OnBattleEnd above.
  view->OnBattleEndLose(false, false, {{"ErrNo", "SOMETHING_ELSE"}});
  EXPECT_TRUE(services.events.Contains("clear battle")) << "a lost end forgets the battle whatever the reply";
}

TEST_F(GameViewTest, AWatchedBattleShowsItsBannerAndNoControlsOfSpeed) {
  // An engine of its own from the same start, so that the banned card below does not get into the
  // player's battle.
  const auto watchedBattle = New<GameMaster>(master->battleOrigin);
  watchedBattle->battleStatus->BannedCardList = {0};
  // The first and last flags are the other way round from the fixture's call, which opens the
  // screen for the player.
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
  EXPECT_TRUE(watched->BannedCardsList->GetNode()->IsActive());
  // Inactive rows are left out of the count: one banned card must give one visible row.
  EXPECT_EQ(
      watched->BannedCardsList->GetNode()->Children().Count([](const Handle<Node>& row) { return row->IsActive(); }),
      1);
  EXPECT_FALSE(view->BannedCardsList->GetNode()->IsActive()) << "nothing is banned in the player's battle";

  watched->SendUserAction("GameStart", 0, 0);
  EXPECT_TRUE(watched->singlePlayMsgQueue.Empty()) << "a watched battle sends no actions";
  // The player's own screen, still open beside the watched one, must keep its controls and show no
  // banner.
  EXPECT_FALSE(view->observingUI->IsActive());
  EXPECT_TRUE(view->speedBtn->IsActive());
}

namespace {

struct EventLog : Object, IEventListener {
  List<std::string> heard;
  void OnEvent(const std::string& evt, int64_t value, int64_t count, const std::string& condition) override {
    // All four parts are written with a space between, so an event without a condition ends in a
    // space, as "Attack 1 1 " does below.
    heard.Add(Format("{0} {1} {2} {3}", evt, value, count, condition));
  }
};

}  // namespace

TEST_F(GameViewTest, AnAttackAnnouncesItsMultiplierAndCombinationsAndClearsAMissingTarget) {
  const auto events = New<EventLog>();
  view->eventListeners.Add(events);
  // Switched on by hand first, so that finding it off afterwards can only be the work of the
  // message.
  view->firstTargetMark->SetActive(true);
  const Ref<GameMessage> ready = Message(MessageType::AttackReady);
  ready->Param2 = GameView::kNoTarget;
  ready->Set("AttackerIDs", List<int>{})->Set("AtkMultiplier", "3")->Set("ComboHistory", List<Value>{List<Value>{}});
  PlayDirectly(ready);
  EXPECT_FALSE(view->firstTargetMark->IsActive());
  // The multiplier's text "3" comes out as the value 3, the count 1 and the condition "3". The
  // attack itself is announced after it.
  EXPECT_EQ(events->heard, (List<std::string>{"AtkMultiplier 3 1 3", "Attack 1 1 "}));
}

TEST_F(GameViewTest, ThePlayersDeathIsLeftToTheHookOrToTheChoiceThatTheModeOffers) {
  int calls = 0;
  view->onUserDead = [&] { ++calls; };
  // Read before both deaths: with the hook or without it, the screen must add no action of its own
  // to the log.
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
  // Starts from 1, so that the 1.3 after the second message can only come from the setting.
  FrameClock::SetScale(1);
  view->OnMessage(view.Lock(), EPopupMsg::FFMode, {true});
  // The message with true leaves the speed as it is; the one with false brings back the chosen
  // speed, and only while the switch is on.
  EXPECT_EQ(FrameClock::Scale(), 1);
  view->OnMessage(view.Lock(), EPopupMsg::FFMode, {false});
  EXPECT_EQ(FrameClock::Scale(), 1.3f);
  FrameClock::SetScale(1);
  view->speedChanger->on->SetActive(false);
  view->OnMessage(view.Lock(), EPopupMsg::FFMode, {false});
  EXPECT_EQ(FrameClock::Scale(), 1) << "the switch is off";
  // The setting is static and outlives the test, so the old value is put back for those that
  // follow.
  GameSettings::GameSpeed = chosen;
}

// The battle's speed goes with it, shown switch or none, even when it is left in the moment after a critical hit.
class LeftAfterACriticalHit : public GameViewTest {
 protected:
  // The speed that the clock is left at.
  float Leave(bool switchShown) {
    // Sets the fast speed and keeps the player's own to put back at the end.
    const float chosen = std::exchange(GameSettings::GameSpeed, SpeedChanger::kFastSpeed);
    // Off first, so that showing it below is a real change and the switch applies the speed just
    // set. When it stays hidden, the clock runs at 1.
    view->speedChanger->GetNode()->SetActive(false);
    view->speedChanger->GetNode()->SetActive(switchShown);
    EXPECT_EQ(FrameClock::Scale(), switchShown ? SpeedChanger::kFastSpeed : 1);
    // The animator is given its board, its target and the critical flag by hand, so that the hit
    // comes without a whole attack being played.
    const Handle<CardAnimator> animator = view->CardMap().Values().First()->Get<CardAnimator>();
    animator->gv = view.As<BattleBoard>();
    animator->targetMonster = view->MonsterViews().First();
    animator->crit = true;
    animator->OnHit();
    EXPECT_LT(FrameClock::Scale(), 1) << "a critical hit slows the clock";
    // Closed while the clock is still slowed. The two frames let the close run through before the
    // speed is read.
    view->Close();
    engine->StepFrames(2);
    GameSettings::GameSpeed = chosen;
    return FrameClock::Scale();
  }
};

// The clock must come back to 1, not to the fast speed that it had before the hit.
TEST_F(LeftAfterACriticalHit, WithTheSpeedSwitchShown) { EXPECT_EQ(Leave(true), 1); }

TEST_F(LeftAfterACriticalHit, WithoutASpeedSwitch) { EXPECT_EQ(Leave(false), 1); }

TEST_F(GameViewTest, ANewPlayerIsOfferedTheFastSpeedInTheirFirstBattles) {
  // The offer is made while the fixture opens the battle, so there is nothing left to do but read
  // the log.
  EXPECT_TRUE(services.events.Contains("battle tutorial BattleSpeed"));
}

namespace {

// The first campaign battle, dealt to a deck with this many equipment slots, none of them worn.
class UnwornSlots : public GameViewTest, public testing::WithParamInterface<int> {
 protected:
  UnwornSlots()
      : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) {
          // This runs while the base class is still being made. GetParam is static, so it can be
          // called before the fixture is complete. The list gets as many entries as the parameter
          // says, with no equipment put into them.
          dealt->User->EquipInfos = List<Ref<EquipmentInfo>>::Filled(GetParam());
        }) {}
};

}  // namespace

// The equipment row stands for the deck's slots: it shows them also where nothing is worn, and goes only with no slots.
TEST_P(UnwornSlots, TheEquipmentRowShowsWhereTheDeckHasSlots) {
  ASSERT_TRUE(view->equipViewer);
  // The row is the node around the viewer, and it is the row that has to vanish.
  const Handle<Node> row = view->equipViewer->GetNode()->Parent();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->IsActive(), GetParam() > 0);
  if (GetParam() > 0) Shot("battle-unworn-slots");
}

// Seven slots must show the row, and none must hide it.
INSTANTIATE_TEST_SUITE_P(Slots, UnwornSlots, testing::Values(7, 0));

namespace {

// The first campaign battle, dealt to a player with one hit point left.
class FallingBoard : public GameViewTest {
 protected:
  // Set in the start state, so the replay also begins with one hit point and the battle falls the
  // same way there.
  FallingBoard() : GameViewTest(7, 5, [](const Ref<BattleSnapShot>& dealt) { dealt->User->currentHP = 1; }) {}
};

}  // namespace

// The board still hands on what is dropped on it while the defeat box waits. The battle refuses all but the box's
// own answers, as the replay that pays for the battle does: an attack then brought the player back with no continue.
TEST_F(FallingBoard, AnAttackWhileTheDefeatBoxWaitsIsRefused) {
  // Discards until the monsters bring the player down, for at most 20 turns. The two checks below
  // stop the test if that did not happen or if no defeat box waits.
  for (int turn = 0; turn < 20 && master->IsUserAlive(); ++turn) Act("Discard", 0);
  ASSERT_FALSE(master->IsUserAlive());
  ASSERT_TRUE(master->battleStatus->currentPopupBox.Is<IGPB_DefeatPopup>());
  // Counted after the defeat, so that the refused attack is the only thing that could make the log
  // longer.
  const int logged = master->battleStatus->userActions.Count();

  Act("Attack", 1);
  EXPECT_FALSE(master->IsUserAlive()) << "no continue was bought";
  // The attack must neither revive the player nor pass for a continue.
  EXPECT_EQ(master->battleStatus->continueCnt, 0);
  EXPECT_EQ(master->battleStatus->userActions.Count(), logged);
  EXPECT_TRUE(master->battleStatus->currentPopupBox.Is<IGPB_DefeatPopup>());
  // And at the end, as after every test here, the battle must equal its replay.
}
