/*
 * Takes a training lesson from its entry screen through a battle to the result screen, then checks
 * the recruits that accompany a win. Server calls queue in offline->calls until a test passes a
 * reply to Answer, so a screen can be examined while its call is still waiting. Animated parts are
 * read after stepping the engine by set times, so a check depends on the sum of the steps before
 * it, and a step added in the middle shifts those that follow.
 */
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/monster_viewer_base.h"
#include "battle/view/widgets/win_lose.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/player/player_fixture.h"
#include "dev/bots.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/modes/story/training_ready.h"
#include "features/modes/story/training_result.h"
#include "features/modes/story/training_soldier_animation.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/characters/character_views.h"
#include "ui/framework/characters/sprite_animation.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/screen_fixture.h"

namespace {

// Used both as an index into MasterTrainingDungeon and as the DungeonID expected in the end call,
// so the row order and the IDs have to agree.
constexpr int kPairs = 0;  // open from the start, with two goals
constexpr int kWaves = 1;  // two stages, one of whose monsters stays out of the preview

class TrainingScreens : public ScreenTest {
 protected:
  Handle<TrainingDungeonReady> OpenReady(int lesson) {
    return Open<TrainingDungeonReady>("TrainingDungeonReady", [this, lesson](Handle<TrainingDungeonReady> ready) {
      ready->Open(user, MasterTable::Instance().MasterTrainingDungeon[lesson]);
    });
  }
  // Answers the call that waits, which must be `function`: with `error`, a failure.
  void Answer(const std::string& function, const Dict& reply, const std::string& error = {}) {
    // A failed ASSERT returns from this helper only; the calling test carries on, so its later
    // checks may fail as a consequence.
    ASSERT_FALSE(offline->calls.Empty());
    ASSERT_EQ(offline->calls.Last().function, function);
    // Taken off the list before it is finished, so that a call made in response to the reply
    // becomes the new last one.
    const auto call = offline->calls.RemoveAt(offline->calls.Count() - 1);
    Dict answered = reply;
    answered.Set("ErrNo", "0");
    // On failure the reply is dropped and only the error is delivered.
    call.finish(error.empty() ? CloudResult{.reply = answered} : CloudResult{.failed = true, .error = error});
  }
  static List<std::string> Goals(const List<Handle<TrainingDungeonGoal>>& rows) {
    return rows.Select([](const Handle<TrainingDungeonGoal>& row) { return row->desc->GetText(); });
  }
};

TEST_F(TrainingScreens, TheEntryShowsItsGoalsAndRewardsOpenUntilTheFirstClear) {
  Handle<TrainingDungeonReady> ready = OpenReady(kWaves);
  Shot("training-ready");
  EXPECT_EQ(Goals(ready->createdGoalItems),
            (List<std::string>{"[Goal] Clear both waves without falling",
                               "[Goal] Swap a card in your hand for a better one", "[Goal] Defeat every monster"}));
  ASSERT_EQ(ready->createdRewardItems.Count(), 2);
  EXPECT_FALSE(ready->createdRewardItems[0]->check->IsActive());
  // The second wave's two, once each; the first wave's hidden one is a surprise.
  List<int> shown;
  // Slots may be inactive, hold no monster or repeat one, so the IDs are gathered once each and
  // sorted below; the check then does not depend on slot order.
  for (const auto& slot : ready->dungeonPreviewPanel->monsters) {
    if (slot->IsActive() && slot->Monster() && !shown.Contains(slot->Monster()->MasterMonsterID)) {
      shown.Add(slot->Monster()->MasterMonsterID);
    }
  }
  shown.Sort();
  EXPECT_EQ(shown, (List<int>{1, 2}));

  ready->Close();
  Settle();
  // The value at index 1, which is kWaves, becomes 12, and the entry opened after this shows the
  // lesson as cleared: grey goals and ticked rewards.
  user->ModClearRecord->TrainingDungeon = {-1, 12};
  ready = OpenReady(kWaves);
  EXPECT_EQ(Goals(ready->createdGoalItems).First(), "[Clear] Clear both waves without falling");
  EXPECT_EQ(ready->createdGoalItems[0]->desc->GetColor(), (Color{0.5f, 0.5f, 0.5f}));
  for (const auto& reward : ready->createdRewardItems) {
    EXPECT_TRUE(reward->check->IsActive());
    EXPECT_TRUE(reward->item->acquiredImg->IsActive());
  }
  Shot("training-ready-cleared");
}

TEST_F(TrainingScreens, TheResultBringsItsGoalsInOneByOneAndReportsTheEndUntilItIsHeard) {
  OpenReady(kPairs);
  driver->Tap("start");
  // The tap only sends the request; the battle opens once the seed arrives. The objectId given
  // here is what BattleSeedID must hold afterwards.
  Answer("TrainingDungeonStart",
         {{"BattleSeed", Dict{{"objectId", "lesson"}, {"seed", 5}, {"Mod", "TrainingDungeon"}, {"ModID", "0"}}}});
  Settle();
  const Handle<GameView> view = Top<GameView>();
  ASSERT_TRUE(view && view->master);
  const Ref<GameMaster> battle = view->master;
  EXPECT_EQ(battle->battleStatus->BattleSeedID, "lesson");
  // The bot plays on the battle itself rather than through the view, so the view's closing routine
  // has to be started by hand below.
  ASSERT_TRUE(PlayOut(*battle, BestCombinationBot));
  ASSERT_TRUE(battle->battleStatus->Clear);
  view->StartRoutine(view->_BattleEnd(true, 1));
  engine->StepFor(0.2f);
  const Handle<TrainingDungeonResult> result = Scenes::Find<TrainingDungeonResult>();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->firstClear);
  ASSERT_EQ(offline->calls.Last().function, "TrainingDungeonEnd");
  EXPECT_EQ(offline->calls.Last().parameters["DungeonID"], kPairs);
  // The end call carries the whole list of player actions as JSON text, compared here with the
  // list the battle recorded.
  EXPECT_EQ(offline->calls.Last().parameters["UserActions"].AsText(), ToJson(battle->battleStatus->userActions));

  // The goals come in from 1.5 s on, half a second apart; the buttons no earlier than 3 s, and not before the server
  // has heard the end, which is asked again until it is.
  const auto grown = [&] {
    // A row counts once it has grown past half its size, so one that has just begun to appear is
    // not yet included.
    return result->createdGoalItems.Count([](const auto& row) { return row->GetNode()->LocalScale().x > 0.5f; });
  };
  EXPECT_EQ(grown(), 0);
  // Up to 2.0 s have now passed on the result screen: the goal due at 1.5 s has grown, while the
  // one due at 2.0 s is at most starting.
  engine->StepFor(1.8f);
  EXPECT_EQ(grown(), 1);
  // The failure raises a popup, and its ok button sends TrainingDungeonEnd again; the second
  // Answer below relies on that new call being the last in the queue.
  Answer("TrainingDungeonEnd", {}, "UNABLE_TO_CONNECT_CHECK_NETWORK");
  driver->WaitFor("PopupBox/ok");
  driver->Tap("PopupBox/ok");
  engine->StepFor(0.7f);
  EXPECT_EQ(grown(), 2);
  EXPECT_FALSE(result->btnGrid->IsActive());
  Answer("TrainingDungeonEnd", {{"Rewards", List<Value>{Dict{{"Name", "FirstClearReward"}, {"Gold", 500}}}}});
  driver->WaitFor("RewardPopup/button");
  EXPECT_TRUE(result->btnGrid->IsActive()) << "the buttons wait under the rewards, not for them";
  driver->Tap("RewardPopup/button");
  driver->WaitFor("btnNext");
  EXPECT_FALSE(result->btnRetry->IsActive());
  Shot("training-result");
  // The recruits who came with the victory stand between the goals and the buttons at every size.
  const Handle<TrainingSoldierAnimation> drill = result->GetNode()->GetInChildren<TrainingSoldierAnimation>();
  ASSERT_TRUE(drill);
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{540, 1260}}) {
    Screen::SetSize(width, height);
    engine->StepFrames(3);
    // Declared inside the loop so that each size starts with empty places: a widget that is not
    // visible then fails the assertion below instead of being judged by its place at the previous
    // size.
    Rect goals, buttons;
    const List<SeenWidget> shown = frontEnd->VisibleWidgets();
    for (const SeenWidget& seen : shown.Items()) {
      if (seen.node->Name() == "goals") goals = seen.place;
      if (seen.node == result->btnGrid->GetNode()) buttons = seen.place;
    }
    const std::optional<Vec2> feet = frontEnd->PointOf(*drill->GetNode());
    ASSERT_TRUE(feet && !goals.IsEmpty() && !buttons.IsEmpty()) << width << "x" << height;
    // Screen points count up from the bottom edge.
    EXPECT_LT(feet->y, goals.Bottom() - 100) << width << "x" << height << ": room for the figures below the goals";
    EXPECT_GT(feet->y, buttons.Top()) << width << "x" << height;
  }
  driver->Tap("btnNext");
  Settle();
  EXPECT_TRUE(hub->heard.Any([](const std::string& heard) { return heard.starts_with("DungeonCleared"); }));
}

// The recruits stand with the victory of a won lesson: they march in from the right, halt on their places and cheer
// one after another; shown again, they march in anew. A defeat shows none.
TEST_F(TrainingScreens, TheRecruitsOfAWinMarchInHaltAndCheer) {
  const Handle<TrainingDungeonResult> result = Open<TrainingDungeonResult>("TrainingDungeonResult");
  ASSERT_TRUE(result);
  // The search has to include inactive nodes, because the recruits stay switched off until a win
  // is shown.
  const Handle<TrainingSoldierAnimation> drill =
      result->GetNode()->GetInChildren<TrainingSoldierAnimation>(Search::WithInactive);
  ASSERT_TRUE(drill);
  EXPECT_FALSE(drill->IsActiveInScene()) << "until a win shows them";
  result->winLose->Init(false);
  engine->StepFor(0.5f);
  EXPECT_FALSE(drill->IsActiveInScene()) << "a defeat has no recruits";
  result->winLose->Init(true);
  ASSERT_TRUE(drill->IsActiveInScene());
  ASSERT_EQ(drill->actorMap.Count(), 4);
  // Looked up by numbered key, from 1 to 4, so that the actors line up with the places listed
  // below, left to right.
  const List<Handle<SimpleCharAnimator>> actors =
      List<int>{1, 2, 3, 4}.Select([&](int soldier) { return drill->actorMap.GetOr(Format("병사{0}", soldier)); });
  ASSERT_TRUE(actors.All([](const Handle<SimpleCharAnimator>& actor) { return actor && actor->charAni; }));
  const List<float> places = {-174, -58, 58, 174};  // as the scene places them
  const auto moves = [&] { return actors.Select([](const auto& actor) { return actor->charAni->GetCurAnimName(); }); };
  // Distance of each actor from its place, positive to the right: the second one at x = 42 gives
  // 42 - (-58) = 100, still on its way in.
  const auto offsets = [&] {
    List<float> off;
    for (int i = 0; i < actors.Count(); ++i) off.Add(actors[i]->GetNode()->LocalPosition().x - places[i]);
    return off;
  };

  // The first showing was started by Init(true) above; the second starts from SetActive(true),
  // after the loop's end has switched the recruits off. The same timings must hold for both, which
  // proves that positions and moves start over.
  for (int showing = 0; showing < 2; ++showing) {
    if (showing > 0) drill->SetActive(true);
    engine->StepFor(0.8f);
    EXPECT_EQ(moves(), List<std::string>::Filled(4, "walk"));
    EXPECT_TRUE(offsets().All([](float off) { return off > 50; })) << "still on their way in";
    engine->StepFor(1.5f);
    EXPECT_EQ(moves(), List<std::string>::Filled(4, "stand"));
    EXPECT_TRUE(offsets().All([](float off) { return std::abs(off) < 0.5f; })) << "in line on their places";
    // 2.5 s into the showing only the first actor has begun to cheer; by 3.0 s the other three
    // have followed.
    engine->StepFor(0.2f);
    EXPECT_EQ(moves(), (List<std::string>{"win", "stand", "stand", "stand"})) << "the first cheers first";
    engine->StepFor(0.5f);
    EXPECT_EQ(moves(), List<std::string>::Filled(4, "win"));
    if (showing == 0) Shot("training-recruits");
    drill->SetActive(false);
  }
}

}  // namespace
