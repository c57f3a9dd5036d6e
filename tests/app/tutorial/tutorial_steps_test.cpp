/*
 * Plays lessons from step rows that the tests put into the shared master table, and checks what
 * the runner does to widgets, battle and preferences. A lesson is started by the tag of a row,
 * plays the rows of that row's group in turn, and may pass on to another group. One fixture sets
 * up a screen with two buttons, the other a battle whose view is handed to the runner. Time passes
 * only as the tests step the engine, so a check made after too few frames sees the state before a
 * step has taken hold. The step table, the preferences and the runner instance are shared state,
 * which the fixtures and tests reset around themselves.
 */
#include "app/tutorial/tutorial_blocker.h"
#include "app/tutorial/tutorial_combination_hint.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/outpost_list.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/stage_info.h"
#include "battle/model/user_action.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/view/game_view_fixture.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/card_controller.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/card_viewer.h"
#include "data/master/master_records.h"
#include "data/master/master_table.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/render/drawable.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/counters/count.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/boxes/talk_balloon.h"

namespace {

constexpr const char* kRunner = R"(<Scene name="Tutorial"><Use template="Tutorial/Runner"/></Scene>)";

// Adds an enabled row and returns the same object, so that a test can still set Text,
// HighlightObjects or BlockObjects on it before the lesson starts. Rows of a group play in the
// order they are added. A tag is needed only on the row a test starts by, so the later rows mostly
// leave it empty.
Ref<TutorialStep> AddStep(int group, const std::string& tag, const std::string& func, const std::string& param = {}) {
  const auto step = New<TutorialStep>();
  step->Enabled = true;
  step->GroupID = group;
  step->Tag = tag;
  step->Func = func;
  step->FuncParam = param;
  MasterTable::Instance().TutorialStep.Add(step);
  return step;
}

// Dereferences the instance without a check, which holds because both fixtures load kRunner before
// a test body runs.
TutorialSystem& Runner() { return *TutorialSystem::Instance; }

class TutorialStepsTest : public ScreenTest {
 protected:
  // The table is emptied first, so a tag or group number used by a test can only match its own
  // rows.
  TutorialStepsTest() {
    MasterTable::Instance().TutorialStep.Clear();
    // LeftBtn is declared before RightBtn, which is why the right button has sibling index 1 in
    // the row. They stand 240 apart and are 160 wide, so a tap on the middle of one cannot land on
    // the other.
    Scenes::LoadText(R"(<Scene name="Shop"><UIRoot>
        <Widget name="Row">
          <Button name="LeftBtn" pos="-120 0" size="160 56"/>
          <Button name="RightBtn" pos="120 0" size="160 56"/>
        </Widget>
      </UIRoot></Scene>)");
    Scenes::LoadText(kRunner);
    engine->Step();
    left = Scenes::FindNode("LeftBtn")->Get<Button>();
    right = Scenes::FindNode("RightBtn")->Get<Button>();
    // These handlers stand for the buttons' own work. They count apart from whatever a lesson adds
    // to the same onClick.
    left->onClick.Add([this] { ++leftClicks; });
    right->onClick.Add([this] { ++rightClicks; });
  }
  ~TutorialStepsTest() override { MasterTable::Instance().TutorialStep.Clear(); }

  // The screen point is worked out at each call, so the tap goes to where the button is now,
  // lifted or not. Press and release each get their own frame, and the 0.2 seconds after them let
  // the lesson act on the click.
  void Tap(const Handle<Button>& button) {
    const Vec3 at = Camera::Interface()->WorldToScreen(button->GetNode()->WorldPosition());
    for (const bool down : {true, false}) {
      Input::InjectPointer({at.x, at.y}, down);
      engine->Step();
    }
    engine->StepFor(0.2f);
  }

  Handle<Button> left, right;
  int leftClicks = 0;
  int rightClicks = 0;
};

TEST_F(TutorialStepsTest, OnlyTheLiftedButtonTakesATouchAndEverythingGoesBackAfterwards) {
  // Parent and place are noted before the lift, to compare them once the button has been put back.
  const Handle<Node> row = right->GetNode()->Parent();
  const Vec3 place = right->GetNode()->LocalPosition();
  // By its screen's name, also once it is lifted out of its screen.
  AddStep(1, "Lift", "WaitButtonClick", "Shop/RightBtn")->HighlightObjects = {"Shop/RightBtn"};
  // The second lesson runs in free play and waits for the right button while the left one is
  // blocked.
  AddStep(2, "Block", "FreePlay", "true");
  AddStep(2, "", "WaitButtonClick", "RightBtn")->BlockObjects = {"LeftBtn"};

  Runner().StartTutorial("Lift");
  engine->StepFor(0.5f);
  EXPECT_NE(right->GetNode()->Parent(), row) << "lifted above the overlay";
  EXPECT_NEAR(Runner().black->GetAlpha(), Runner().blackAlphaWhenWaitButtonClick, 0.01) << "the rest is dimmed";
  // The left button was not lifted, so it lies under the blocker, and the tap neither clicks it
  // nor ends the step.
  Tap(left);
  EXPECT_EQ(leftClicks, 0) << "the blocker takes it";
  EXPECT_TRUE(Runner().IsShowing("Lift"));
  Tap(right);
  EXPECT_EQ(rightClicks, 1) << "the button does its own work first";
  EXPECT_FALSE(Runner().IsShowing());
  EXPECT_EQ(right->GetNode()->Parent(), row);
  EXPECT_EQ(right->GetNode()->SiblingIndex(), 1);
  EXPECT_EQ(right->GetNode()->LocalPosition(), place);

  // The runner's three own panels: the words', the pointing hand's and the dragging finger's.
  struct Sorting {
    std::string layer;
    int order, depth, nodeLayer;
    // The defaulted comparison takes in all four fields, so a panel counts as given back only when
    // its layer name, order, depth and node layer all match.
    bool operator==(const Sorting&) const = default;
  };
  // Copies the values out of the panel, so a noted state does not change with the panel
  // afterwards.
  const auto sortingOf = [](const Handle<Panel>& panel) {
    return Sorting{panel->sortingLayer, panel->sortingOrder, panel->depth, panel->GetNode()->Layer()};
  };
  const List<Handle<Panel>> own = {Runner().mainPanel->panel, Runner().touchGuidePanel->panel,
                                   Runner().fingerGuidePanel->panel};
  // Ties the three handles to the nodes they are meant to be. Without this the comparisons below
  // could pass on panels that have nothing to do with the words and guides.
  ASSERT_TRUE(own[0] == Runner().text->GetNode()->Parent()->Get<Panel>() &&
              own[1]->GetNode() == Runner().guideRoot->Find("TouchGuide") &&
              own[2]->GetNode() == Runner().guideRoot->Find("Finger"));
  // Noted between the two lessons, when the first has ended and the second has not yet changed the
  // sorting.
  List<Sorting> before;
  for (const Handle<Panel>& panel : own) before.Add(sortingOf(panel));
  Runner().StartTutorial("Block");
  engine->Step();
  // In free play the words and guides stand among the effects: in front of the board's cards, behind the pop-ups.
  for (const Handle<Panel>& panel : own) {
    // The order is filled in from the panel itself, so it is left open here. Sorting layer, depth
    // 1 and node layer are what is checked.
    EXPECT_EQ(sortingOf(panel), (Sorting{"Effect", sortingOf(panel).order, 1, Layers::Find("temp")}))
        << panel->GetNode()->Name();
  }
  // The node layer has to reach the guide's sprite too, not just the node that carries the panel.
  // The search includes inactive nodes because a guide may be switched off at this point.
  EXPECT_EQ(Runner().guideRoot->GetInChildren<Sprite>(Search::WithInactive)->GetNode()->Layer(), Layers::Find("temp"));
  EXPECT_LT(SortingLayerRank("Card"), SortingLayerRank("Effect"));
  EXPECT_LT(SortingLayerRank("Effect"), SortingLayerRank("Top"));
  Tap(left);
  EXPECT_EQ(leftClicks, 0) << "free play lets taps through, but not to a blocked button";
  Tap(right);
  // One click came from the first lesson, so this tap makes two. It is also the click the step
  // waited for, which ends the lesson.
  EXPECT_EQ(rightClicks, 2);
  EXPECT_FALSE(Runner().IsShowing());
  for (int i = 0; i < own.Count(); ++i) {
    EXPECT_EQ(sortingOf(own[i]), before[i]) << "the stop gives " << own[i]->GetNode()->Name() << " back as it was";
  }
  Tap(left);
  EXPECT_EQ(leftClicks, 1) << "the block is lifted with its step";
  Tap(right);
  EXPECT_EQ(rightClicks, 3) << "and the step's own handler went with it";
}

// Free play is turned on by "true" in any letter case and by nothing else, not even "true" with a space before it.
TEST_F(TutorialStepsTest, FreePlayIsOnOnlyForTheWordTrue) {
  // The step's parameter as written in the row, and whether free play is expected from it.
  struct Case {
    const char* param;
    bool on;
  };
  for (const Case& c : {Case{"TRUE", true}, Case{"true", true}, Case{" true", false}, Case{"true ", false},
                        Case{"false", false}, Case{"no", false}, Case{"", false}}) {
    // The quotes make a leading or trailing space visible in a failure, so that " true" and "true
    // " can be told apart.
    SCOPED_TRACE(Format("\"{0}\"", c.param));
    // Each round reuses tag and group, so the rows of the round before must go, or the lesson
    // would hold them as well.
    MasterTable::Instance().TutorialStep.Clear();
    AddStep(1, "Free", "FreePlay", c.param);
    AddStep(1, "", "WaitEvent", "NeverSent");  // keeps the lesson going
    Runner().StartTutorial("Free");
    engine->StepFor(0.5f);
    // Free play leaves the blocker off and the screen undimmed. Otherwise the blocker is on and
    // the overlay settles at an alpha of 0.5, which is why half a second passes first.
    EXPECT_EQ(Runner().blocker->IsActive(), !c.on);
    EXPECT_NEAR(Runner().black->GetAlpha(), c.on ? 0 : 0.5, 0.01);
    // The awaited event does not come, so the round has to end the lesson itself before the next
    // one starts.
    Runner().StopTutorial();
    engine->Step();
  }
}

// A block switches off what takes touches in the object, and its step's end gives each back the setting it had: a
// plate that swallows touches swallows them again, and a button left to its own rule keeps to it.
TEST_F(TutorialStepsTest, ABlockGivesEveryTouchItTookTheSettingItHad) {
  // The setting has three states: true, false, and unset, where the widget follows its own rule.
  // The plate is given true and the button is left unset, so that the test covers giving back both
  // kinds.
  const Handle<Widget> plate = Scenes::FindNode("Row")->Get<Widget>();
  const Handle<Widget> button = left->GetNode()->Get<Widget>();
  plate->touchable = true;
  // Only the row is named, yet the button inside it is switched off too, so a block reaches down
  // into the object's children.
  AddStep(1, "Cover", "WaitForSeconds", "0.2")->BlockObjects = {"Row"};
  Runner().StartTutorial("Cover");
  engine->Step();
  EXPECT_EQ(plate->touchable, std::optional<bool>(false));
  EXPECT_EQ(button->touchable, std::optional<bool>(false));
  // One frame and 0.5 seconds are well past the 0.2 seconds of the step, whose end lifts the
  // block.
  engine->StepFor(0.5f);
  ASSERT_FALSE(Runner().IsShowing());
  EXPECT_EQ(plate->touchable, std::optional<bool>(true));
  EXPECT_EQ(button->touchable, std::nullopt);
  Tap(left);
  EXPECT_EQ(leftClicks, 1);
}

TEST_F(TutorialStepsTest, BookkeepingCountsPreferencesAndLinksGroupsAndAWrongRowOnlyLogs) {
  // Preferences are shared beyond this test, and the step counts up from what is stored, so a
  // value left behind would spoil the expected 2.
  Preferences::DeleteKey("TutorialDone_Lift");
  AddStep(1, "Lift", "SaveLocalPrefs", "TutorialDone_Lift");
  // No such function exists, so the row is logged and passed over. The next row's "soon" is no
  // number, so it is logged as well and does not wait.
  AddStep(1, "", "Dance");
  AddStep(1, "", "WaitForSeconds", "soon");
  // The link leaves the rest of group 1 unplayed, so NeverReached is not written. The count goes
  // to 1 in the first row and to 2 in the first row of group 2, where the lesson then waits for
  // the right button.
  AddStep(1, "", "LinkTutorialGroup", "2");
  AddStep(1, "", "SaveLocalPrefs", "NeverReached");
  AddStep(2, "", "SaveLocalPrefs", "TutorialDone_Lift");
  AddStep(2, "", "WaitButtonClick", "RightBtn")->HighlightObjects = {"RightBtn"};

  Runner().StartTutorial("Lift");
  engine->StepFor(0.2f);
  EXPECT_EQ(TakeErrors(),
            (List<std::string>{"Can not found Func (Dance)", "Invalid parameter (WaitForSeconds - soon)"}));
  EXPECT_EQ(Preferences::GetInt("TutorialDone_Lift"), 2) << "one count for each group that reached it";
  EXPECT_FALSE(Preferences::HasKey("NeverReached"));
  EXPECT_TRUE(Runner().IsShowing());
  Tap(right);
  EXPECT_FALSE(Runner().IsShowing());
  Preferences::DeleteKey("TutorialDone_Lift");
}

// The steps that bring things into view read their parameters and log what they cannot read; a clone is a picture
// that a touch passes by, and "None" takes it away.
TEST_F(TutorialStepsTest, ViewStepsReadTheirParametersAndACloneIsOnlyAPicture) {
  Scenes::LoadText(R"(<Scene name="Rows"><UIRoot>
        <ScrollView name="List" size="300 200"><Column><Widget size="300 600"/></Column></ScrollView>
      </UIRoot></Scene>)");
  engine->Step();
  const Handle<ScrollView> list = Scenes::FindNode("List")->Get<ScrollView>();
  // The selected outpost is static and outlives the scene, so it is reset here and again at the
  // end.
  OutpostList::SetLastSelectedOutpostID(-1);
  // This row has three values where MoveScroll wants four, so it is logged and the list stays put.
  // The later row with four moves it by 150, well within the 400 that a 600 high content can
  // travel in a 200 high window.
  AddStep(1, "View", "MoveScroll", "List,0,40");
  AddStep(1, "", "SetLastSelectedOutpostID", "12");
  // None of the loaded scenes holds a card menu, so the step finds no object, logs that and lets
  // the lesson go on.
  AddStep(1, "", "CardMenuHead", "Show");
  AddStep(1, "", "MoveScroll", "List,0,150,0");
  AddStep(1, "", "HighlightClone", "LeftBtn");
  AddStep(1, "", "WaitButtonClick", "RightBtn")->HighlightObjects = {"RightBtn"};
  AddStep(1, "", "HighlightClone", "None");
  // Keeps the lesson running after the clone is removed. If it ended here, the empty highlight
  // root could be the work of the stop and not of "None".
  AddStep(1, "", "WaitTouch");

  Runner().StartTutorial("View");
  // Leaves time for the scroll to come to rest, and brings the lesson to the wait for the right
  // button.
  engine->StepFor(3);
  EXPECT_EQ(TakeErrors(),
            (List<std::string>{"Invalid parameter (MoveScroll - List,0,40)", "Can not found Object (CardMenuHead)"}));
  EXPECT_EQ(OutpostList::lastSelectedOutpostID, 1) << "its first digit";
  EXPECT_NEAR(list->Scroll().y, -150, 1) << "the list's window went down to the row";
  const int lifted = Runner().highlightRoot->GetNode()->Children().Count();
  EXPECT_EQ(lifted, 2) << "the clone's holder and the lifted button";
  Tap(left);
  EXPECT_EQ(leftClicks, 0) << "the clone takes no touch, and the blocker takes it";
  Tap(right);
  EXPECT_EQ(rightClicks, 1);
  engine->StepFor(0.2f);
  EXPECT_EQ(Runner().highlightRoot->GetNode()->Children().Count(), 0) << "None takes the picture away";
  Runner().StopTutorial();
  OutpostList::SetLastSelectedOutpostID(-1);
}

// A spring to a row brings the list's window to the row's own place under its parent, a little below it, also for a
// row that stands inside another.
TEST_F(TutorialStepsTest, ASpringToARowReadsTheRowsOwnPlaceUnderItsParent) {
  // The two rows make 900 of content in a 200 high window, which leaves the list enough room to
  // reach the target without being held back at its end.
  Scenes::LoadText(R"(<Scene name="Rows"><UIRoot>
        <ScrollView name="List" size="300 200"><Column><Widget name="Box" size="300 600">
          <Widget name="Deep" size="40 40" pos="0 -200"/>
        </Widget><Widget size="300 300"/></Column></ScrollView>
      </UIRoot></Scene>)");
  engine->Step();
  const Handle<ScrollView> list = Scenes::FindNode("List")->Get<ScrollView>();
  const Vec3 deep = Scenes::FindNode("Deep")->LocalPosition();
  // Were the box at 0, a place measured under the parent and one measured from the list would be
  // the same, and the check below could not tell them apart.
  ASSERT_NE(Scenes::FindNode("Box")->LocalPosition().y, 0) << "the row's parent stands away from the list's top";
  AddStep(1, "Spring", "SpringScroll", "Deep");
  AddStep(1, "", "WaitTouch");
  Runner().StartTutorial("Spring");
  engine->StepFor(3);
  // The place used is the one under Box. With a local y of -200 the list comes to rest at -205,
  // whatever the offset of Box itself.
  EXPECT_NEAR(list->Scroll().y, deep.y - 5, 1);
  Runner().StopTutorial();
}

// A press held on the cover types fast; letting go gives the text the speed it had when the cover was made, also when
// a lesson started at another speed.
TEST_F(TutorialStepsTest, APressHeldOnTheCoverTypesFastUntilLetGo) {
  AddStep(1, "Read", "WaitTouch")->Text = "TUTORIAL_INTRO_WELCOME";
  // Read before the lesson starts. The speed is then set to 7, so the release can be seen to bring
  // back the noted value and not the one in force at the press.
  const float first = Runner().typeEff->charsPerSecond;
  Runner().StartTutorial("Read");
  Runner().typeEff->charsPerSecond = 7;
  engine->Step();
  const Vec3 at = Camera::Interface()->WorldToScreen(Runner().blocker->WorldPosition());
  // The press is held over a frame, since the speed is raised by the press itself and not by a
  // finished tap. The point lies 200 off the middle of the cover, and the release uses the same
  // one.
  Input::InjectPointer({at.x, at.y - 200}, true);
  engine->Step();
  EXPECT_EQ(Runner().typeEff->charsPerSecond, TutorialBlocker::kPressedSpeed);
  Input::InjectPointer({at.x, at.y - 200}, false);
  engine->Step();
  EXPECT_EQ(Runner().typeEff->charsPerSecond, first);
  Runner().StopTutorial();
}

// The battle's own log is what the server replays, so a scripted play must never reach a checked battle.
class TutorialBattleTest : public GameViewTest {
 protected:
  // The battle, its view and its master come from the base fixture. A lesson sees them only when a
  // test passes the view to StartTutorial.
  TutorialBattleTest() {
    MasterTable::Instance().TutorialStep.Clear();
    Scenes::LoadText(kRunner);
    engine->Step();
  }
  ~TutorialBattleTest() override { MasterTable::Instance().TutorialStep.Clear(); }

  // Looks through the actions recorded in the battle's status for one with exactly this verb.
  bool LogHas(const std::string& verb) const {
    return master->battleStatus->userActions.Any([&](const Ref<UserAction>& act) { return act->Action == verb; });
  }
};

TEST_F(TutorialBattleTest, ScriptedPlaysStayOutOfACheckedBattleAndPlayInTheIntroBattle) {
  AddStep(1, "Fight", "UseCard", "0");
  AddStep(1, "", "AddHand");
  Runner().StartTutorial("Fight", view);
  ASSERT_TRUE(PlayOut());
  EXPECT_EQ(TakeErrors(),
            (List<std::string>{"UseCard is only for the intro battle", "AddHand is only for the intro battle"}));
  // The UseCard step is recorded under the verb CheatUseCard, so that is the name to look for,
  // while AddHand keeps its own.
  EXPECT_FALSE(LogHas("CheatUseCard"));
  EXPECT_FALSE(LogHas("AddHand"));

  // The same two rows are played again, and this flag is the one thing the test changes between
  // the rounds. It decides whether scripted plays are carried out or refused with an error.
  master->InformalBattle = true;
  const int hand = master->battleStatus->hand.Count();
  Runner().StartTutorial("Fight", view);
  ASSERT_TRUE(PlayOut());
  engine->StepFor(1);
  EXPECT_TRUE(LogHas("CheatUseCard"));
  // Over both steps the hand grows by one: AddHand brings a card, and the scripted play takes none
  // from the count.
  EXPECT_EQ(master->battleStatus->hand.Count(), hand + 1);
  EXPECT_FALSE(Runner().IsShowing());
}

// Switches of a battle's controls, and a monster that speaks until its balloon is tapped away.
TEST_F(TutorialBattleTest, TheDiscardAreaIsSwitchedAndAMonsterSpeaksUntilTapped) {
  // The search includes inactive nodes, so the area is found even while it is switched off.
  const Handle<DiscardArea> area = view->discardAreaPos->GetInChildren<DiscardArea>(Search::WithInactive);
  ASSERT_TRUE(area);
  // MonsterTalk names the monster by its master ID, not by its position, so the ID is read from
  // the first monster of the current stage.
  const int monster = master->battleStatus->DungeonInfo->GetCurrentStage()->Monsters[0]->MasterMonsterID;
  AddStep(1, "Talk", "SetDiscardAreaDropable", "false");
  AddStep(1, "", "MonsterTalk", Format("{0},TUTORIAL_INTRO_WELCOME", monster));
  // This row comes after the talk, so the area stays closed for as long as the monster speaks.
  // That it is open at the end shows that the talk was waited for.
  AddStep(1, "", "SetDiscardAreaDropable", "TRUE");
  Runner().StartTutorial("Talk", view);
  engine->StepFor(0.5f);
  EXPECT_FALSE(area->dropable);
  ASSERT_TRUE(Scenes::Find<TalkBalloon>()) << "over the monster";
  EXPECT_TRUE(Runner().IsShowing());
  engine->StepFor(8);  // typed out, then a tap closes it
  for (const bool down : {true, false}) {
    Input::InjectPointer({200, 200}, down);
    engine->Step();
  }
  engine->StepFor(0.5f);
  EXPECT_FALSE(Scenes::Find<TalkBalloon>());
  EXPECT_TRUE(area->dropable);
  EXPECT_FALSE(Runner().IsShowing());
}

// A step names the battle's monsters by their order, the second and third falling back on the last there is, and the
// values and job icons of the field's cards by their slot; without the battle these names find nothing.
TEST_F(TutorialBattleTest, BattleNamesFindTheMonstersAndTheFieldsCardsInTheirOrder) {
  ASSERT_TRUE(PlayOut());
  // The wait keeps the lesson, and with it the battle's view, attached to the runner while the
  // names are looked up.
  AddStep(1, "Look", "WaitTouch");
  Runner().StartTutorial("Look", view);
  engine->Step();
  const auto found = [](const std::string& path) { return Runner().FindObject(path); };
  const List<Handle<Node>> monsters = found("AllMonsters");
  ASSERT_FALSE(monsters.Empty());
  const int count = monsters.Count();
  // Monster names count from 0, and each gives a list with just that one node.
  for (int i = 0; i < count; ++i) EXPECT_EQ(found(Format("Monster{0}", i)), List<Handle<Node>>{monsters[i]}) << i;
  EXPECT_TRUE(found(Format("Monster{0}", count)).Empty()) << "beyond the monsters there are";
  // The index is capped at the last monster. With a single monster both names give index 0; with
  // two, the second gives 1 and the third falls back to 1 as well.
  EXPECT_EQ(found("SecondMonster"), List<Handle<Node>>{monsters[std::min(1, count - 1)]});
  EXPECT_EQ(found("ThirdMonster"), List<Handle<Node>>{monsters[std::min(2, count - 1)]});

  const List<Handle<Node>> attacks = found("AttackValue");
  // Has to hold before the loop, which uses one index for both the found nodes and the field's
  // places.
  ASSERT_EQ(attacks.Count(), view->fieldPlaces.Count());
  for (int slot = 0; slot < attacks.Count(); ++slot) {
    EXPECT_EQ(attacks[slot], view->fieldPlaces[slot]->realCard->attack->GetNode()) << slot;
    EXPECT_EQ(found(Format("FieldCard{0}JobIcon", slot)),
              List<Handle<Node>>{view->fieldPlaces[slot]->realCard->jobIcon->GetNode()});
  }
  EXPECT_EQ(found("RecoverValue|2"), found("RecoverValue")) << "these two take no index";
  EXPECT_TRUE(found("AttackReadyCard_Attack").Empty()) << "an index is wanted";
  // A list of paths gives the results of each path joined in the order of the list, without
  // sorting them by kind.
  const List<Handle<Node>> both = Runner().FindObject(List<std::string>{"Monster0", "FieldCard0JobIcon"});
  EXPECT_EQ(both, (List<Handle<Node>>{monsters[0], found("FieldCard0JobIcon")[0]})) << "each path's, in order";

  // Starting again without a view drops the battle of the lesson before, so the names that worked
  // above now give empty lists.
  Runner().StartTutorial("Look");
  engine->Step();
  EXPECT_TRUE(found("AllMonsters").Empty()) << "a lesson without the battle";
  EXPECT_TRUE(found("AttackValue").Empty());
  Runner().StopTutorial();
}

// A lesson marks the battle's cards of one kind after a delay, in the colour of the kind; a clear during the delay
// leaves none, and the stop takes them all away.
TEST_F(TutorialBattleTest, CardsOfAKindAreMarkedAfterTheDelayAndAClearOrTheStopTakesTheMarksAway) {
  ASSERT_TRUE(PlayOut());
  List<Handle<CardViewer>> shown;
  for (const Handle<FieldCardPlace>& place : view->fieldPlaces) shown.Add(place->realCard);
  for (const Handle<HandCardPlace>& place : view->handPlaces) shown.Add(place->realCard);
  // A place may hold no card, or a card without its data. The handle is tested first, because
  // cib() is called through it.
  shown = shown.Where([](const Handle<CardViewer>& card) { return card && card->cib(); });
  ASSERT_FALSE(shown.Empty());
  const auto element = [&](const Handle<CardViewer>& card) {
    return std::string(EnumName(card->cib()->GetAtb(master->battleStatus)));
  };
  // Taken from a card on show, so at least one card must get a mark. The same word is the step's
  // parameter and the name of the coloured node inside the mark.
  const std::string kind = element(shown[0]);
  const auto marked = [](const Handle<CardViewer>& card) { return bool(card->frontSide->Find("CardHighlight")); };
  AddStep(1, "Mark", "AddCardHighlight", "0.5," + kind);
  AddStep(1, "", "WaitTouch");
  // The step does not hold the lesson up during its delay, so the clear in the next row comes
  // while the mark is still pending.
  AddStep(2, "Cleared", "AddCardHighlight", "1," + kind);
  AddStep(2, "", "ClearCardHighlight");
  AddStep(2, "", "WaitTouch");

  Runner().StartTutorial("Mark", view);
  // The checks stand on both sides of the 0.5 second delay: at 0.3 no card is marked, at 0.7 the
  // marks are there.
  engine->StepFor(0.3f);
  EXPECT_FALSE(shown.Any(marked)) << "not before its delay";
  engine->StepFor(0.4f);
  for (const Handle<CardViewer>& card : shown) {
    // Compared in both directions, so a mark on a card of another kind fails just as a missing one
    // does.
    EXPECT_EQ(marked(card), element(card) == kind) << card->cib()->ID << " " << element(card);
  }
  EXPECT_TRUE(shown[0]->frontSide->Find("CardHighlight")->Find(kind)->IsActive()) << "in the kind's colour";
  Runner().StopTutorial();
  engine->Step();
  EXPECT_FALSE(shown.Any(marked)) << "the stop takes them away";

  Runner().StartTutorial("Cleared", view);
  // Goes past the one second delay, so a mark that had survived the clear would be on the cards by
  // now.
  engine->StepFor(1.5f);
  EXPECT_FALSE(shown.Any(marked)) << "cleared before they came";
  EXPECT_TRUE(Runner().IsShowing());
  Runner().StopTutorial();
}

// The combination checklist ticks what the field holds at each new combination and lights a group up once all of its
// items are ticked; other messages change nothing.
TEST_F(TutorialBattleTest, TheCombinationChecklistTicksWhatTheFieldHoldsAndLightsACompleteGroup) {
  ASSERT_TRUE(PlayOut());
  // The jobs are kept one for each place, but the elements without repeats, because every entry
  // there becomes a checklist item of its own.
  List<std::string> jobs, elements;
  for (const Handle<FieldCardPlace>& place : view->fieldPlaces) {
    jobs.Add(std::string(EnumName(place->realCard->cib()->job)));
    const std::string element(EnumName(place->realCard->cib()->GetAtb(master->battleStatus)));
    if (!elements.Contains(element)) elements.Add(element);
  }
  // Picks the first of the four jobs that the field lacks. With a Knight and a Thief on the field
  // it is Warrior. Its item must stay unticked, which keeps the job group incomplete.
  const std::string missing = List<std::string>{"Knight", "Warrior", "Thief", "Shaman"}.Find(
      [&](const std::string& job) { return !jobs.Contains(job); });
  std::string atbItems, atbIds;
  // Builds one item for each element and the list of their ids. Two elements give " #atb0 #atb1",
  // and the leading space is trimmed off when the list goes into the scene.
  for (int i = 0; i < elements.Count(); ++i) {
    atbItems += Format(R"(<Widget id="atb{0}" component="TutorialCombinationHintItem" type="{1}" check="#atbCheck{0}">
        <Node id="atbCheck{0}" active="false"/></Widget>)",
                       i, elements[i]);
    atbIds += Format(" #atb{0}", i);
  }
  // The job group gets one item the field fulfils and one it lacks, while the element group is
  // made wholly of what is there. One message thus shows an incomplete and a complete group side
  // by side.
  Scenes::LoadText(Format(R"(<Scene name="Hint"><UIRoot>
      <Widget component="TutorialCombinationHint" jobName="#jobName" atbName="#atbName" jobItems="#job0 #job1"
              atbItems="{0}" jobEffect="#jobEffect" atbEffect="#atbEffect">
        <Label id="jobName" text="Jobs"/><Label id="atbName" text="Elements"/>
        <Node id="jobEffect" active="false"/><Node id="atbEffect" active="false"/>
        <Widget id="job0" component="TutorialCombinationHintItem" type="{1}" check="#jobCheck0" sprites="#jobIcon0">
          <Sprite id="jobIcon0" sprite="icon_down"/><Node id="jobCheck0" active="false"/></Widget>
        <Widget id="job1" component="TutorialCombinationHintItem" type="{2}" check="#jobCheck1">
          <Node id="jobCheck1" active="false"/></Widget>
        {3}
      </Widget></UIRoot></Scene>)",
                          Text::Trim(atbIds), jobs[0], missing, atbItems));
  engine->Step();
  const Handle<TutorialCombinationHint> hint = Scenes::Find<TutorialCombinationHint>();
  ASSERT_TRUE(hint);

  // The messages are handed straight to the checklist, so no card has to be played. What gets
  // ticked is read from the field through the view.
  hint->ListenMessage(master->NewMessage(MessageType::GameStart), *view);
  EXPECT_FALSE(hint->jobItems[0]->IsChecked()) << "only a new combination ticks";
  hint->ListenMessage(master->NewMessage(MessageType::NewCombination), *view);
  engine->StepFor(0.3f);
  EXPECT_TRUE(hint->jobItems[0]->IsChecked());
  EXPECT_FALSE(hint->jobItems[1]->IsChecked()) << missing << " is not on the field";
  // A ticked item shrinks to 0.67 and its sprites turn grey. The 0.3 seconds above let the
  // shrinking finish.
  EXPECT_NEAR(hint->jobItems[0]->GetNode()->LocalScale().x, 0.67f, 0.01f);
  EXPECT_EQ(hint->jobItems[0]->sprites[0]->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_FALSE(hint->jobEffect->IsActive()) << "one job is missing";
  // The heading stays grey while an item of its group is missing, and turns green once the group
  // is complete.
  EXPECT_EQ(hint->jobName->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(hint->atbItems.All([](const auto& item) { return item->IsChecked(); }));
  EXPECT_TRUE(hint->atbEffect->IsActive()) << "every element is on the field";
  EXPECT_EQ(hint->atbName->GetColor(), (Color{0, 1, 0, 1}));
}

}  // namespace

namespace {

// The intro battle is built on the device from the first training grounds, and a skip leaves it to the group that ends
// it.
TEST_F(TutorialStepsTest, TheIntroBattleIsPlayedInformallyAndASkipHandsItToTheGroupThatEndsIt) {
  // The skip button is offered only when the device holds this preference, so it is set before the
  // ShowSkipButton step runs.
  Preferences::SetInt("CanIntroBattleSkip", 1);
  AddStep(1, "Intro", "StartIntroBattle");
  AddStep(1, "", "ShowSkipButton");
  // Holds the first group inside the battle, so the skip is what leads out of it.
  AddStep(1, "", "WaitMessage", "BattleEnd");
  AddStep(2, "IntroEnd", "EndIntroBattle");
  // Stands after the step that closes the battle, so a count of 1 shows that the skip started this
  // group and that it was played to its end.
  AddStep(2, "", "SaveLocalPrefs", "IntroSkipped");
  Preferences::DeleteKey("IntroSkipped");

  Runner().StartTutorial("Intro");
  engine->StepFor(2);
  const Handle<GameView> battle = Scenes::Find<GameView>();
  ASSERT_TRUE(battle);
  EXPECT_TRUE(battle->master->InformalBattle);
  EXPECT_EQ(battle->master->battleOrigin->Mod, "IntroBattle");
  EXPECT_EQ(battle->master->battleOrigin->ModID, "0");
  EXPECT_FALSE(battle->helpBtn->IsActive()) << "nothing leads out of the lesson";
  ASSERT_TRUE(Runner().introSkip->IsActiveInScene());

  // Calls the button's handler directly, so the result does not depend on where the button lies or
  // what covers it.
  Runner().introSkip->Get<Button>()->onClick();
  Settle();
  EXPECT_FALSE(Scenes::Find<GameView>()) << "the group of the skip closed the battle";
  EXPECT_EQ(Preferences::GetInt("IntroSkipped"), 1);
  EXPECT_FALSE(Runner().IsShowing());
  Preferences::DeleteKey("IntroSkipped");
  Preferences::DeleteKey("CanIntroBattleSkip");
}

TEST_F(TutorialStepsTest, WithoutTheDevicesLeaveTheIntroBattleOffersNoSkip) {
  // With the key missing, ShowSkipButton leaves the button hidden and the lesson goes on to the
  // wait. The button is therefore checked while the lesson still runs.
  Preferences::DeleteKey("CanIntroBattleSkip");
  AddStep(1, "Intro", "ShowSkipButton");
  AddStep(1, "", "WaitTouch");
  Runner().StartTutorial("Intro");
  engine->Step();
  EXPECT_FALSE(Runner().introSkip->IsActiveInScene());
}

}  // namespace
