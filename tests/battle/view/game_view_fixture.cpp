/*
 * Runs a battle screen on a real engine with a hand-driven clock and compares the two. Each
 * constructor ends in OpenOn, which opens the screen, sets the hook that runs after a tree and
 * sends the first action. Actions and hand-made trees are both played out by PlayOut, which counts
 * the trees that end and calls the hook. The replay check thus runs between trees and once more in
 * the destructor, so a test that changes the battle without an action must undo that before the
 * next check.
 */
#include "battle/view/game_view_fixture.h"

#include <chrono>

#include <thread>

#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "dev/campaign_trial.h"
#include "features/modes/mode_battle.h"

GameViewTest::GameViewTest(int dungeon, int seed, const std::function<void(const Ref<BattleSnapShot>& dealt)>& deal) {
  // The engine that a mode screen makes: the start state, and a clone of it to play on.
  const Ref<GameMaster> dealt =
      StartDungeon(MakeNewPlayer(), *MasterTable::Instance().MasterOutpostDungeon[dungeon], seed);
  // The change goes into the start state before the second engine is made from it, so the live
  // battle and its replays begin from the same deal.
  if (deal) deal(dealt->battleOrigin);
  OpenOn(New<GameMaster>(dealt->battleOrigin));
}

GameViewTest::GameViewTest(const std::function<Ref<GameMaster>()>& start) { OpenOn(start()); }

void GameViewTest::OpenOn(const Ref<GameMaster>& battle) {
  master = battle;
  view = Open<GameView>("Battle2", [&](Handle<GameView> screen) { screen->Init(master, true, false, false, false); });
  afterTree = [this] {
    ExpectReplayAgrees();
    if (checkEachTree) ExpectBoardMatchesEngine();
  };
  // Sent last, so that the tree it starts already meets the hook set above. Act reads the view, so
  // nothing is sent if the screen did not open.
  if (view) Act("GameStart");
}

GameViewTest::~GameViewTest() {
  if (view) ExpectReplayAgrees();
}

bool GameViewTest::PlayOut(float limit) {
  bool wasPlaying = view->waitingForProcess;
  for (float waited = 0; waited < limit; waited += FrameClock::kFixedStep) {
    // A tree that waits for nothing starts and ends within one step; one whose type is blocked has not started.
    const bool wasQueued = !view->singlePlayMsgQueue.Empty() && view->blockedMessages.Empty();
    engine->StepFor(FrameClock::kFixedStep);
    const bool playedAtOnce = wasQueued && view->singlePlayMsgQueue.Empty() && view->blockedMessages.Empty();
    if (!view->waitingForProcess && (wasPlaying || playedAtOnce)) {
      ++treesPlayed;
      if (afterTree) afterTree();
    }
    wasPlaying = view->waitingForProcess;
    // Asked only after a step, so the clock moves at least once even on an idle screen, and work
    // started just before the call gets its chance to begin.
    if (IsIdle()) return true;
  }
  return false;
}

void GameViewTest::Act(const std::string& verb, int param1, int param2) {
  // A failed ASSERT leaves the method, so no action reaches a busy screen.
  ASSERT_TRUE(PlayOut()) << "the screen was still busy before " << verb;
  view->SendUserAction(verb, param1, param2);
  EXPECT_TRUE(PlayOut()) << "the answer to " << verb << " did not play out";
}

void GameViewTest::PlayDirectly(const Ref<GameMessage>& tree) {
  // This goes past singlePlayMsgQueue, so PlayOut can see the tree only by waitingForProcess.
  view->StartRoutine(view->HandleMessage(tree));
  EXPECT_TRUE(PlayOut());
}

Ref<InGamePopupBox> GameViewTest::OpenPopupBox(int id, const std::string& type) {
  const auto box = New<InGamePopupBox>();
  box->ID = id;
  box->Type = type;
  PlayDirectly(New<GameMessage>(MessageType::OpenPopup)->Set("PopupBox", box));
  return box;
}

// Looks from the engine to the screen only: a view that the engine has no card or monster for is
// not noticed.
void GameViewTest::ExpectBoardMatchesEngine() {
  const Ref<BattleSnapShot> state = master->battleStatus;
  const Ref<BattleUser> player = master->User();
  for (const Ref<CardInfoInBattle> card : player->cardinfos) {
    EXPECT_TRUE(view->cardMap.GetOr(card->ID)) << "tree " << treesPlayed << ": no view of card " << card->ID;
  }
  // A card on the field stands on its slot once its tree has played.
  for (int slot = 0; slot < state->field.Count() && slot < view->fieldPlaces.Count(); ++slot) {
    const Handle<CardViewer> card = view->cardMap.GetOr(state->field[slot]);
    if (!card || !view->fieldPlaces[slot]) continue;
    EXPECT_TRUE(card->GetNode()->IsInside(view->fieldPlaces[slot]->GetNode()))
        << "tree " << treesPlayed << ": card " << state->field[slot] << " is not on field slot " << slot;
  }
  for (const Ref<MonsterInfo> monster : master->UntreatedMonsters()) {
    const Handle<MonsterViewer> shown = view->monsterMap.GetOr(monster->ID);
    EXPECT_TRUE(shown) << "tree " << treesPlayed << ": no view of monster " << monster->ID;
    if (shown) EXPECT_EQ(shown->currentHP, monster->CurrentHP) << "tree " << treesPlayed << ", monster " << monster->ID;
  }
  if (view->userInfo) EXPECT_EQ(view->userInfo->currentHP, player->currentHP) << "tree " << treesPlayed;
}

// Plays the logged actions on a new engine made from the start state. A change that no action made
// is absent there and shows up as a difference.
void GameViewTest::ExpectReplayAgrees() {
  const auto replay = New<GameMaster>(master->battleOrigin);
  replay->Replaying = true;
  replay->HandleActions(master->battleStatus->userActions);
  EXPECT_EQ(replay->battleStatus->Digest(), master->battleStatus->Digest())
      << "the battle on screen parted from its replay at "
      << replay->battleStatus->FirstDifference(master->battleStatus);
}

Ref<GameMaster> GameViewTest::StartCampaignOnServer() {
  Connect();
  const Dict params{{"DungeonID", MasterTable::Instance().MasterOutpost[0]->Dungeons[0]},
                    {"MasterTableStamp", MasterTable::Instance().TimeStamp},
                    {"BattleSettingIndex", 0},
                    {"HardLevel", 0},
                    {"StaminaBooster", false}};
  std::optional<Dict> seed;
  user->CallCloudFunction("OutpostStart", params, [&](const CloudResult& result) {
    if (result.failed) throw Error("OutpostStart: " + result.error);
    seed = result.reply.GetOr("BattleSeed").AsMap();
  });
  // The reply arrives in real time, so each try sleeps as well as steps: 3000 tries of 5 ms wait
  // at least 15 seconds before giving up.
  for (int tries = 0; tries < 3000 && !seed; ++tries) {
    engine->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!seed) throw Error("OutpostStart did not answer");
  return ModeBattle::MakeEngine(*seed);
}
