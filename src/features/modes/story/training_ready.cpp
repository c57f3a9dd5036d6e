/*
 * Builds the entry screen of a training lesson and starts its battle. Open takes the player and
 * the lesson's row, fills the preview panel and makes one row for each reward and goal from hidden
 * templates. OnGameStart then asks for the battle with the same user and dungeon, so Open has to
 * come first. When the battle's messages come back through OnMessage, the ones that end the visit
 * close this screen.
 */
#include "features/modes/story/training_ready.h"

#include "battle/engine/game_master.h"
#include "battle/view/scene/game_view.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "data/master/tutorial_step.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/stages/dungeon_detail_info.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kMode = "TrainingDungeon";
constexpr Color kDone{0.5f, 0.5f, 0.5f};

}  // namespace

// A met goal reads "[Clear]", an open one "[Goal]".
void TrainingDungeonGoal::Init(const std::string& goalKey, bool cleared) {
  const std::string title = ClientUtil::GetLocalStr(cleared ? "CODE_CLEAR" : "TITLE_TRAINING_GOAL");
  desc->SetText(Format("[{0}] {1}", title, ClientUtil::GetLocalStr(goalKey)));
  desc->SetColor(cleared ? kDone : Color{});
}

void TrainingDungeonReward::Init(const Ref<GeneralReward>& reward) { item->SetBox(reward); }

// Can be called again on the same row: the acquired mark, the number's colour and the tick are set
// both ways.
void TrainingDungeonReward::UpdateUI(bool cleared) {
  item->Acquired(cleared);
  item->gemNum->SetColor(cleared ? kDone : Color{});
  check->SetActive(cleared);
}

void TrainingDungeonReady::OnCreate() {
  // The templates stay hidden and serve only to be copied, so each copy has to be switched on by
  // itself.
  goalTemplate->SetActive(false);
  rewardTemplate->SetActive(false);
}

void TrainingDungeonReady::Open(const Ref<UserInfo>& player, const Ref<MasterTrainingDungeon>& row) {
  user = player;
  dungeon = row;
  SetActive(true);

  dungeonPreviewPanel->SetDungeonName(dungeon->GetName(), ClientUtil::GetLocalStr("TITLE_TRAININGDUNGEON"));
  dungeonPreviewPanel->SetBackground(dungeon->Img);
  dungeonPreviewPanel->SetMonsters(dungeon->GetMonsterList(), nullptr, true, true, "", false, "");

  // A clear record below zero means the lesson has not been cleared; zero already counts as
  // cleared. This one flag marks both the rewards and the goals.
  const bool cleared = user->GetModClearRecord(kMode, dungeon->ID) >= 0;
  // Rows of an earlier Open are destroyed before the lists are emptied, since the lists hold the
  // handles needed to find them.
  for (const Handle<TrainingDungeonReward>& made : createdRewardItems) Destroy(made->GetNode());
  for (const Handle<TrainingDungeonGoal>& made : createdGoalItems) Destroy(made->GetNode());
  createdRewardItems.Clear();
  createdGoalItems.Clear();
  for (const Ref<GeneralReward>& reward : dungeon->FirstClearRewards) {
    if (!reward) continue;
    // Inside the loop, row is the new list item and hides the parameter of that name; the lesson
    // is read through dungeon.
    const Handle<TrainingDungeonReward> row = Instantiate(rewardTemplate, rewardGrid);
    row->SetActive(true);
    row->Init(reward);
    row->UpdateUI(cleared);
    createdRewardItems.Add(row);
  }
  for (const std::string& goal : dungeon->Goals) {
    const Handle<TrainingDungeonGoal> row = Instantiate(goalTemplate, goalGrid);
    row->SetActive(true);
    row->Init(goal, cleared);
    createdGoalItems.Add(row);
  }
  rewardGrid->Reposition();
  goalGrid->Reposition();
  // Once more a frame later, when the rows have measured their texts.
  AfterFrames(1, [this] { goalGrid->Reposition(); });
}

void TrainingDungeonReady::OnGameStart() {
  // The loading cover is asked for before the battle is requested, so it can stand while the
  // answer is on its way.
  if (father) SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode, dungeon->ID});
  const Dict params{{"DungeonID", dungeon->ID}, {"MasterTableStamp", MasterTable::Instance().TimeStamp}};
  const Handle<TrainingDungeonReady> self = this;
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& engine, const Dict&) {
    // Lesson 12 gives the tag "TrainingDungeon12". The guided lesson starts only if at least one
    // tutorial step carries exactly this tag; otherwise the battle opens without it.
    const std::string tag = Format("TrainingDungeon{0}", self->dungeon->ID);
    const bool taught =
        MasterTable::Instance().TutorialStep.Any([&](const Ref<TutorialStep>& step) { return step->Tag == tag; });
    ModeBattle::OpenBattle(engine, self, false, [tag, taught](const Handle<GameView>& view) {
      if (taught) view->StartLesson(tag);
    });
  });
}

bool TrainingDungeonReady::CoveredBy(const std::string& sceneName) { return IsFullScreen(sceneName); }

void TrainingDungeonReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  switch (msg) {
    using enum EPopupMsg;
    case GoNext:
    case Retry:
    case GoToWorldMap:
    case DungeonCleared: Close(); break;
    default: break;
  }
}

void TrainingDungeonReady::ReqClose() {
  const Handle<DungeonDetailInfo> details = dungeonPreviewPanel->dungeonDetailInfo;
  // With the detail panel slid out, a close request only folds that panel; the next request closes
  // the screen.
  if (details && details->slidePanel && details->slidePanel->IsActive()) return details->slidePanel->SetActive(false);
  Close();
}
