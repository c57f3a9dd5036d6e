/*
 * Opens the pop-up in which a player picks the next wave and checks what it shows and sends. Open
 * passes the fixture's box through the engine, and the view builds one group for each wave. A tap
 * leaves an action on the board, Answer gives it to the engine, and Play runs the reply's messages
 * on the view. Step moves time on, while Said and Heard each read and empty a log of their own,
 * the hub's and the board's.
 */
#include "battle/view/widgets/next_monster_popup.h"

#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/view/popup_fixture.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/widgets/monster_viewer.h"
#include "data/master/master_monster.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"

namespace {

class NextMonsterPopupTest : public PopupTest {
 protected:
  NextMonsterPopupTest() {
    state->User->Nickname = "Brisa#4471";
    state->DungeonInfo->MaxFieldScale = 0.8f;
    box = New<IGPB_NextMonsterPopup>();
    box->NextMonsterMulliganEach = true;
    box->maxMulligenCnt = 2;
    box->infos = {Wave("dusk", {0, 1, 1}), Wave("forest", {2, 0, 1, 2, 0})};
  }

  // The kinds are indexes into the current stage's monsters and wrap round: with two monsters on
  // the stage, kind 2 gives monster 0. The stage must hold at least one, or the modulo divides by
  // zero.
  Ref<NextMonsterPopupInfo> Wave(const std::string& map, const List<int>& kinds) {
    const List<Ref<MonsterInfo>> stage = state->DungeonInfo->GetCurrentStage()->Monsters;
    const auto wave = New<NextMonsterPopupInfo>();
    wave->map = map;
    for (const int kind : kinds) wave->monsterInfos.Add(Clone(stage[kind % stage.Count()]));
    return wave;
  }
  // Names the wave buttons Wave0, Wave1 and so on, so that the driver can tap one by name. Groups
  // that a later redraw builds do not get these names.
  void Open() {
    view = OpenBox<NextMonsterPopup>(box);
    for (int i = 0; i < view->createdItem.Count(); ++i)
      view->createdItem[i]->btn->GetNode()->SetName(Format("Wave{0}", i));
  }
  void Step(float seconds) {
    // Half a frame is added before the cut to an integer, so a product just under a whole number
    // loses no frame: 0.6 s gives 36 frames.
    for (int frames = static_cast<int>(seconds * 60 + 0.5f); frames > 0; --frames) engine->StepFor(1 / 60.f);
  }
  std::string Said() {
    const std::string said = Text::Join(hub->heard, ", ");
    hub->heard.Clear();
    return said;
  }

  Ref<IGPB_NextMonsterPopup> box;
  Handle<NextMonsterPopup> view;
};

TEST_F(NextMonsterPopupTest, OpensWithAGroupForEachWaveAtItsFieldScale) {
  Open();
  ASSERT_EQ(view->createdItem.Count(), 2);
  EXPECT_EQ(view->createdItem[0]->monList.Count(), 3);
  EXPECT_EQ(view->createdItem[1]->monList.Count(), 5);
  EXPECT_FLOAT_EQ(view->createdItem[0]->monsterRoot->LocalScale().x, 0.8f) << "never above the dungeon's";
  // Five monsters still reach the cap of 0.8; the six in the redraw test bring the scale down to
  // 0.7.
  EXPECT_FLOAT_EQ(view->createdItem[1]->monsterRoot->LocalScale().x, 0.8f);
  EXPECT_EQ(view->createdItem[1]->monList[4]->GetNode()->LocalPosition().x, BattleBoard::GetMonsterPos(4, 5).x);
  EXPECT_EQ(view->title->GetText(), "Brisa, choose the wave that comes next");
  EXPECT_EQ(view->mulliganCnt->GetText(), "2 / 2");
  EXPECT_TRUE(view->mulliganBtn->IsInteractable());
  EXPECT_EQ(view->remainTimeText->GetText(), "");
  Step(0.6f);
  EXPECT_TRUE(view->createdItem[0]->btn->IsInteractable());
  Shot("next-monster-popup");
}

// However small a wave is drawn, its numbers can be read on a phone: 14 of the pop-up's units at the least. A wave of
// seven is drawn at half the size of one of three.
// The end of a match takes the open choice from sight without closing it; that is no mistake of the screen's.
TEST_F(NextMonsterPopupTest, TheEndOfAMatchHidesTheOpenChoiceAndTheLogSaysSo) {
  Open();
  // Switches the view off without Close, so it is inactive but still counts as open. Of the one
  // error logged, only the start up to the line break is compared.
  ViewLinks::HidePopupView(view);
  EXPECT_FALSE(view->IsActive());
  EXPECT_TRUE(view->IsOpen());
  EXPECT_THAT(TakeErrors(),
              testing::ElementsAre(testing::StartsWith("PopupContorller를 닫을 떄 Close 함수를 사용하시오\n")))
      << "hidden other than by Close";
}

TEST_F(NextMonsterPopupTest, AWavesNumbersStayReadableAtEveryFieldScale) {
  state->DungeonInfo->MaxFieldScale = 1;
  box->infos = {Wave("dusk", {0, 1, 1}), Wave("forest", {2, 0, 1, 2, 0, 1, 2})};
  Open();
  Step(0.6f);
  const float unit = view->GetNode()->WorldScale().x;
  for (const Handle<NextMonsterGroup>& group : view->createdItem) {
    int numbers = 0;
    for (const Handle<MonsterViewer>& monster : group->monList) {
      for (const Handle<Label>& label : monster->GetAllInChildren<Label>()) {
        if (label->ShownText().empty()) continue;
        ++numbers;
        // Dividing by the pop-up's world scale gives the size in the pop-up's own units: a font of
        // 28 at half the pop-up's scale comes to 14.
        const float drawn = label->fontSize * label->GetNode()->WorldScale().y / unit;
        EXPECT_GE(drawn, 14 - 1e-3f) << "\"" << label->ShownText() << "\" in a wave of " << group->monList.Count();
      }
    }
    // Without this count the loop would pass when no label shows any text; a wave of seven needs
    // 14.
    EXPECT_GE(numbers, 2 * group->monList.Count()) << "hit points and attack at least";
  }
  Shot("next-monster-popup-long-wave");
}

TEST_F(NextMonsterPopupTest, TheScouterNamesEachKindOnceAndGreysTheBoard) {
  Open();
  const auto& group = view->createdItem[0];
  const List<Ref<MonsterInfo>> stage = state->DungeonInfo->GetCurrentStage()->Monsters;
  List<std::string> entries;
  // The wave holds kinds 0, 1 and 1, yet one entry is expected for each kind. The index does not
  // wrap here, so the stage needs two monsters.
  for (const int kind : {0, 1}) {
    const Ref<MasterMonster> row = MasterTable::Instance().MasterMonster[stage[kind]->MasterMonsterID];
    const std::string skills = row->GetAllSkillDesc();
    entries.Add("[" + GetTierColorHTML(row->Tier) + "]" + row->GetName() + "[-]\n" +
                (skills.empty() ? "[999999]No skills[-]" : skills));
  }
  if (stage[0]->MasterMonsterID == stage[1]->MasterMonsterID) entries.RemoveAt(1);
  EXPECT_EQ(group->monsterInfos->GetText(), Text::Join(entries, "\n\n"));
  Said();
  view->ShowScouter();
  EXPECT_TRUE(group->extraInfoRoot->IsActive());
  Shot("next-monster-scouter");
  view->HideScouter();
  EXPECT_FALSE(group->extraInfoRoot->IsActive());
  EXPECT_EQ(Said(),
            "NonGrayscaleCameraOn NextMonsterPopup, GrayscaleFadeIn NextMonsterPopup 0, "
            "NonGrayscaleCameraOff NextMonsterPopup, GrayscaleFadeOut NextMonsterPopup 0");
  // Hiding the pop-up gives the board its colours back even with the scouter shut.
  view->Close();
  Settle();
  EXPECT_EQ(Said(),
            "NonGrayscaleCameraOff NextMonsterPopup, GrayscaleFadeOut NextMonsterPopup 0, Closed NextMonsterPopup");
}

TEST_F(NextMonsterPopupTest, ALongScouterTextScrollsEndlesslyWhileShown) {
  Open();
  const auto& group = view->createdItem[1];
  // Thirty lines make the text taller than its window. It is put in directly, so the test also
  // sets the outOfArea flag before ShowExtraInfo starts the scroll.
  group->monsterInfos->SetText(Text::Join(List<std::string>::Filled(30, "A skill that reads long"), "\n"));
  group->outOfArea = true;
  group->ShowExtraInfo();
  const float h = group->monsterInfos->Size().y - group->extraInfoBound->Size().y;
  const auto y = [&] { return group->monsterInfos->GetNode()->LocalPosition().y; };
  EXPECT_FLOAT_EQ(y(), -h);
  Step(0.4f);
  EXPECT_FLOAT_EQ(y(), -h) << "it waits before it starts";
  Step(2.6f);
  EXPECT_NEAR(y(), 0, h * 0.05f);
  // In all 5.6 s have passed: the text has reached its end near 0 and gone back to about -h.
  Step(2.6f);
  EXPECT_LT(y(), -h * 0.9f) << "back at its start for the next round";
  group->HideExtraInfo();
  const float stopped = y();
  Step(1);
  EXPECT_EQ(y(), stopped);
}

TEST_F(NextMonsterPopupTest, AChosenWaveFliesToTheMonsterRowAndTheOthersFade) {
  Open();
  Step(0.6f);
  driver->Tap("Wave1");
  EXPECT_EQ(Heard(), Format("NextMonsterSelect 1 {0} 0", shown->ID));
  const Ref<GameMessage> answer = Answer();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->Find(MessageType::ClosePopup));
  // Play leaves out the ClosePopup message, so the view is still there to be checked after the
  // flight.
  Play(view, answer);
  EXPECT_FALSE(view->createdItem[0]->IsActive());
  EXPECT_FALSE(view->createdItem[1]->monsterRoot->IsActive()) << "the board's own monsters take their place";
  EXPECT_LT((view->createdItem[1]->GetNode()->WorldPosition() - board->MonsterRow()->WorldPosition()).Length(), 300);
  EXPECT_FALSE(view->mulliganBtn->IsActive());
  EXPECT_FALSE(view->scouter->IsActive());
  EXPECT_FALSE(state->currentPopupBox);
}

TEST_F(NextMonsterPopupTest, TheCountdownShowsWholeSecondsAndChoosesOnceAtZero) {
  Open();
  // After 0.5 s, 1.7 s are left and the text is still empty; at 1.4 s it reads 1. A new limit
  // replaces the rest of the old: 3.2 less 0.8 leaves 2.4, shown as 2. At 0.4 s the text is empty
  // and nothing is chosen yet; 0.5 s later the time is up and wave 0 is sent.
  view->SetTimeLimit(2.2f);
  Step(0.5f);
  EXPECT_EQ(view->remainTimeText->GetText(), "") << "it switches at the half second";
  Step(0.3f);
  EXPECT_EQ(view->remainTimeText->GetText(), "1");
  view->SetTimeLimit(3.2f);
  Step(0.8f);
  EXPECT_EQ(view->remainTimeText->GetText(), "2");
  Step(2);
  EXPECT_EQ(view->remainTimeText->GetText(), "");
  EXPECT_EQ(Heard(), "");
  Step(0.5f);
  EXPECT_EQ(Heard(), Format("NextMonsterSelect 0 {0} 0", shown->ID));
  Step(2);
  EXPECT_EQ(Heard(), "");
}

TEST_F(NextMonsterPopupTest, TheOtherPlayersScreenOnlyWatches) {
  board->localPlayer = false;
  state->User->Nickname = "Maximiliana of the Long Winter Road#0042";
  box->infos.Add(Wave("snow", {0, 1, 2, 0, 1, 2, 0}));
  Open();
  Step(0.6f);
  EXPECT_EQ(view->title->GetText(), "Maximiliana of the Long Winter Road is choosing the wave that comes next");
  Shot("next-monster-popup-watching");
  EXPECT_FALSE(view->mulliganBtn->IsInteractable());
  EXPECT_FALSE(view->createdItem[0]->btn->IsInteractable());
}

TEST_F(NextMonsterPopupTest, ARedrawReplacesTheWavesAndKeepsTheScouterOpen) {
  box->maxMulligenCnt = 1;
  Open();
  view->ShowScouter();
  // The actor is the box's ID because Play runs just the messages addressed to the box. The number
  // 0 is the count of redraws left, shown as 0 / 1.
  const auto redraw = New<GameMessage>(MessageType::OnMulliganNextMonster)->Actor(shown->ID)->Numbers(0);
  redraw->Set("NewInfos", List<Ref<NextMonsterPopupInfo>>{Wave("snow", {1, 1, 1, 1, 1, 1})});
  Play(view, redraw);
  ASSERT_EQ(view->createdItem.Count(), 1);
  EXPECT_FLOAT_EQ(view->createdItem[0]->monsterRoot->LocalScale().x, 0.7f);
  EXPECT_TRUE(view->createdItem[0]->extraInfoRoot->IsActive());
  EXPECT_EQ(view->mulliganCnt->GetText(), "0 / 1");
  // With its redraws used up the button stays in sight but locked; it is hidden when the box
  // allows none at all, as with the maximum of 0 below.
  EXPECT_FALSE(view->mulliganBtn->IsInteractable());
  EXPECT_TRUE(view->mulliganBtn->IsActive());
  view->data()->maxMulligenCnt = 0;
  view->UpdateMulliganCnt();
  EXPECT_FALSE(view->mulliganBtn->IsActive());
}

TEST_F(NextMonsterPopupTest, ARebuildWithoutTheBoxEmptiesTheWaves) {
  box->infos.Add(Wave("snow", {0, 1}));
  Open();
  ASSERT_FALSE(view->createdItem.Empty());
  view->Apply({});
  EXPECT_FALSE(view->data());
  EXPECT_TRUE(view->createdItem.Empty());
}

}  // namespace
