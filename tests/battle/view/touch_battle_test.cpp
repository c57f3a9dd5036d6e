#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/user_action.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/deck_card_list.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/json_binding.h"
#include "core/services/game_settings.h"
#include "data/master/master_outpost.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/scene/clock.h"

#include <chrono>
#include <thread>

// Whole battles played on the battle screen by the pointer and the back key alone, as a player plays them.
namespace {

// A skill row that only lets its card wait in the myth place.
int AddMythSkill() {
  List<Ref<MasterSkill>>& skills = MasterTable::Instance().MasterSkill;
  auto row = New<MasterSkill>();
  Util::ReadJson(R"({"CardMagic": "UseMythPlace", "MonMagic": "None", "UserMagic": "None", "DungeonMagic": "None",
      "CardTarget": "None", "MonTarget": "None", "ActivateTiming": "None", "ActivateCondition": "None",
      "Param1Mod": "None", "Param2Mod": "None", "Param1": [0], "Param2": [0], "MaxLv": 1})",
                 *row);
  row->ID = skills.Count();
  row->Enabled = true;
  skills.Add(row);
  return row->ID;
}

// A battle on the screen, touched as a player touches it.
class TouchPlay : public GameViewTest {
 protected:
  using GameViewTest::GameViewTest;
  ~TouchPlay() override {
    GameSettings::GameSpeed = speed;
    FrameClock::SetScale(1);
  }

  // A touch, what it set off played out, and the battle checked against its replay and the board against the engine.
  // Returns the actions that the touch added to the log.
  std::string Touch(const std::function<void()>& touch) {
    const int before = master->battleStatus->userActions.Count();
    touch();
    EXPECT_TRUE(PlayOut()) << "what the touch set off did not play out";
    ExpectReplayAgrees();
    ExpectBoardMatchesEngine();
    List<std::string> added;
    const auto& log = master->battleStatus->userActions;
    for (int index = before; index < log.Count(); ++index) {
      added.Add(Format("{0} {1} {2}", log[index]->Action, log[index]->Param1, log[index]->Param2));
    }
    return Text::Join(added, ", ");
  }
  std::string Drag(const std::string& from, const std::string& to) {
    return Touch([&] { driver->Drag(from, to); });
  }
  // A card held over a place until its trick fires, then let go.
  std::string HoldOver(const std::string& from, const std::string& to) {
    return Touch([&] {
      driver->Grab(from);
      driver->MoveTo(to, 2.1f);
      driver->LetGo();
    });
  }
  std::string Hold(const std::string& pile) {
    return Touch([&] { driver->Hold(pile, 1.6f); });
  }
  // Attacks until a swap chance is there for a trick.
  void GainASwapChance() {
    for (int turn = 0; turn < 10 && !master->battleStatus->CanUseSwapChance(); ++turn) {
      ASSERT_FALSE(master->battleStatus->IsOver) << "the battle ended before the tricks were done";
      EXPECT_EQ(Drag("field0", "attackArea"), "Attack 0 0");
    }
    ASSERT_TRUE(master->battleStatus->CanUseSwapChance());
  }
  // Attacks with the first field card until the battle ends or `turns` have passed.
  void AttackUntilOver(int turns) {
    for (int turn = 0; turn < turns && !master->battleStatus->IsOver; ++turn) {
      EXPECT_EQ(Drag("field0", "attackArea"), "Attack 0 0");
    }
  }

  float speed = GameSettings::GameSpeed;
};

// The first campaign battle with one myth card among the player's, the first that the start deals: the starter deck has
// none. Swap chances come as they do in play, from the mana that attacks build up.
class TouchBattle : public TouchPlay {
 protected:
  TouchBattle()
      : TouchPlay(7, 5, [](const Ref<BattleSnapShot>& dealt) {
          const auto probe = New<GameMaster>(dealt);
          probe->Action(New<UserAction>("GameStart"));
          dealt->GetBCB(probe->battleStatus->field[0])->GiveSKill(AddMythSkill(), 1);
        }) {}
};

TEST_F(TouchBattle, ABattleIsWonByTouchAlone) {
  // The speed switch, both ways.
  const float chosen = GameSettings::GameSpeed;
  Touch([&] { driver->Tap("speed"); });
  EXPECT_NE(GameSettings::GameSpeed, chosen);
  EXPECT_EQ(FrameClock::Scale(), GameSettings::GameSpeed);
  Touch([&] { driver->Tap("speed"); });
  EXPECT_EQ(GameSettings::GameSpeed, chosen);

  // The deck list opens on a tap and the back key closes it.
  Touch([&] { driver->Tap("deck"); });
  EXPECT_TRUE(view->deckCardList->IsOpen());
  Touch([&] { driver->Back(); });
  EXPECT_FALSE(view->deckCardList->IsOpen());

  // A first target, by tapping a monster.
  const std::string targeted = Touch([&] { driver->Tap("target"); });
  EXPECT_TRUE(targeted.starts_with("SetFirstTarget ")) << targeted;

  // The errand of spent swap chances hears the screen's "UseSwapChance": once for each trick, never for a plain swap or
  // discard, which cost none.
  struct SpentChances : Object, IEventListener {
    int heard = 0;
    void OnEvent(const std::string& evt, int64_t, int64_t, const std::string&) override {
      if (evt == "UseSwapChance") ++heard;
    }
  };
  const auto spent = New<SpentChances>();
  view->eventListeners.Add(spent);
  EXPECT_EQ(Drag("HandPlace0", "field0"), "SwapCard 0 0");
  EXPECT_EQ(Drag("field2", "discardArea"), "Discard 2 0");
  EXPECT_EQ(spent->heard, 0) << "a swap and a discard";
  GainASwapChance();
  EXPECT_EQ(Hold("deck"), "FlipTop 0 0");
  EXPECT_EQ(spent->heard, 1);
  GainASwapChance();
  EXPECT_EQ(Hold("used"), "ThreeDiscardTrick 0 0");
  EXPECT_EQ(spent->heard, 2);
  GainASwapChance();
  EXPECT_EQ(HoldOver("field1", "HandPlace0"), "SuperSwap 0 1");
  EXPECT_EQ(spent->heard, 3);
  GainASwapChance();
  EXPECT_EQ(HoldOver("field2", "discardArea"), "SuperDiscard 2 0");
  EXPECT_EQ(spent->heard, 4);
  ASSERT_NE(master->battleStatus->myth, EMPTY_ID) << "the myth card waits in its place";
  EXPECT_EQ(Drag("mythPlace", "field1"), "DropMythCardInField 1 0");

  AttackUntilOver(60);
  EXPECT_TRUE(master->battleStatus->IsOver);
  EXPECT_TRUE(master->battleStatus->Clear) << "won";
}

// The board rebuilt from its engine while the myth place still fades closed behind the card that left it (a live match
// catching up with an engine in which the next myth card already waits) shows the place open: the fade on its way would
// otherwise close it over the waiting card.
TEST_F(TouchBattle, ARebuildDuringTheMythPlacesFadeShowsThePlaceAsTheEngineHasIt) {
  for (int turn = 0; turn < 10 && master->battleStatus->myth == EMPTY_ID; ++turn) {
    EXPECT_EQ(Drag("field0", "attackArea"), "Attack 0 0");
  }
  ASSERT_NE(master->battleStatus->myth, EMPTY_ID) << "the myth card waits in its place";
  const Handle<MythCardPlace> place = view->mythPlace;
  ASSERT_EQ(place->closedImg->GetAlpha(), 0);
  driver->Drag("mythPlace", "field1");
  for (int frame = 0; frame < 120 && place->cardddd; ++frame) engine->Step();
  ASSERT_FALSE(place->cardddd) << "the myth card left for the field";
  const int left = master->battleStatus->myth;
  master->battleStatus->myth = master->battleStatus->deck.Last();
  view->ForceUpdateBattleScene();
  engine->StepFor(1);
  EXPECT_EQ(place->closedImg->GetAlpha(), 0) << "the place is open over the card that waits in it";
  master->battleStatus->myth = left;  // the engine as the battle has it, for the replay's check
  view->ForceUpdateBattleScene();
}

// Letting go of the striking card hands the turn to the engine, which plays it out at once, to the next turn's field
// and its combinations; the screen still shows the strike's start, and its titles stay those of the multiplier it
// shows until the turn's own messages bring the new ones.
TEST_F(TouchBattle, ReleasingTheStrikingCardKeepsTheTitlesOfTheFieldItStrikesWith) {
  int ahead = 0;  // turns whose engine held other combinations than the screen's at the release
  for (int turn = 0; turn < 10 && !master->battleStatus->IsOver; ++turn) {
    const std::string titles = view->combinationText->GetText();
    driver->Drag("field0", "attackArea");
    if (GameView::MakeComboStr(master->battleStatus->combos) != GameView::MakeComboStr(view->GetCurrentCombo())) {
      ++ahead;
      EXPECT_EQ(view->combinationText->GetText(), titles) << "turn " << turn;
    }
    ASSERT_TRUE(PlayOut());
  }
  EXPECT_GT(ahead, 0) << "no turn showed the engine ahead of the screen";
}

// The first battle of the campaign as the local server starts it, and which it sells a continue for.
class TouchDefeat : public TouchPlay {
 protected:
  // The start runs while the fixture is still being made, so it is the fixture's own.
  TouchDefeat() : TouchPlay([this] { return static_cast<GameViewTest*>(this)->StartCampaignOnServer(); }) {}

  // Frames go on while the server works beside the clock, which they outrun: it is waited for by the wall clock.
  void WaitForServer(const std::function<bool()>& done, const std::string& what) {
    for (int tries = 0; tries < 3000 && !done(); ++tries) {
      driver->Wait(0.05f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done()) << "the server did not answer " << what;
  }
};

TEST_F(TouchDefeat, ADefeatIsContinuedAndThenQuitByTouchAlone) {
  for (int turn = 0; turn < 400 && master->IsUserAlive(); ++turn) {
    ASSERT_FALSE(master->battleStatus->IsOver);
    EXPECT_EQ(Drag("field0", "discardArea"), "Discard 0 0");  // no harm done, while the monsters strike
  }
  ASSERT_FALSE(master->IsUserAlive());
  driver->WaitFor("cashBtn");
  Shot("touch-defeat");

  const int cash = user->Cash;
  const std::string paid = Touch([&] {
    driver->Tap("cashBtn");
    WaitForServer([&] { return !master->battleStatus->currentPopupBox; }, "the continue");
  });
  EXPECT_TRUE(paid.starts_with("Resurrect ")) << paid;
  EXPECT_LT(user->Cash, cash) << "the continue was paid for";
  EXPECT_TRUE(master->IsUserAlive());
  EXPECT_GT(view->userInfo->currentHP, 0);

  // Played on after the continue, and left.
  EXPECT_EQ(Drag("field0", "attackArea"), "Attack 0 0");
  // The quit is a defeat that the server takes, and then the screen closes.
  services.events.Clear();
  driver->Tap("quitBtn");
  driver->WaitFor("ExitOptionPopup/quit");
  driver->Tap("ExitOptionPopup/quit");
  driver->Tap("YesNoPopupBox/yes");
  WaitForServer([&] { return services.events.Contains("clear battle"); }, "the quit");
  driver->WaitUntil([&] { return !view || view->sceneClosed; }, "the battle screen to close");
  ExpectReplayAgrees();
}

}  // namespace
