#include "app/hub/main_menu.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/world_map.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "data/master/master_table.h"
#include "data/master/master_training_dungeon.h"
#include "ui/framework/app_services.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"

// A new player's first battle is played before they own a deck: the first training dungeon, built here without the
// server and never saved, so nothing of it is checked or resumed. The tutorial hears every message and event of it.
namespace {

constexpr float kFadeSeconds = 0.33f;

struct IntroBattleEar final : Object, IGameMessageListener, IEventListener {
  void ListenMessage(const Ref<GameMessage>& message) override {
    if (TutorialSystem::Instance) TutorialSystem::Instance->ListenMessage(message);
  }
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override {
    if (TutorialSystem::Instance) TutorialSystem::Instance->OnEvent(evt, customValue, addCount, condition);
  }
};

Ref<GameMaster> MakeIntroBattle(const Ref<MasterTrainingDungeon>& dungeon) {
  const Ref<BattleSnapShot> start = GameMaster::GenerateTrainingDungeonBattleStatus(dungeon);
  start->Mod = "IntroBattle";
  start->ModID = std::to_string(dungeon->ID);
  const auto engine = New<GameMaster>(start);
  engine->InformalBattle = true;
  return engine;
}

}  // namespace

Routine TutorialSystem::StartIntroBattle(std::string) {
  TweenBlackAlpha(0, kFadeSeconds, 0);
  const auto& dungeons = MasterTable::Instance().MasterTrainingDungeon;
  if (dungeons.Empty() || !dungeons[0]) co_return Log::Error("StartIntroBattle has no training dungeon");
  const Ref<MasterTrainingDungeon> dungeon = dungeons[0];
  const Ref<GameMaster> engine = MakeIntroBattle(dungeon);
  const Handle<TutorialSystem> self = this;
  const auto opened = [self, engine, dungeon](Handle<GameView> view) {
    view->Init(engine, true, false, false, false);
    const auto ear = New<IntroBattleEar>();
    view->preMessageListeners.Add(ear);
    view->eventListeners.Add(ear);
    const auto start = New<UserAction>();
    start->Action = "GameStart";
    engine->Action(start);  // its messages are not played: the scene is drawn from the state below
    if (!dungeon->OverrideStatus.Empty()) engine->ApplyOverrideStatus(dungeon->OverrideStatus);
    view->ForceUpdateBattleScene();
    SoundManager::Instance()->PlayMusic(view->GetBGMClipName(dungeon->BGM, false));
    for (const Handle<Node>& button : {view->speedBtn, view->quitBtn, view->helpBtn}) {
      if (button) button->SetActive(false);
    }
    if (self) self->gameView = view;
  };
  // The world map hears the battle's screen messages and passes them on to the hub.
  const PopupListener listener =
      WorldMap::Instance ? PopupListener(WorldMap::Instance) : PopupListener(AppServices::Get().Hub());
  ClientUtil::OpenScreen(ClientUtil::ScreenRequest::For<GameView>("Battle2", opened, listener));
  co_await Until([this] { return static_cast<bool>(Battle()); });
}

Routine TutorialSystem::ShowBattleLoading(std::string mode) {
  TweenBlackAlpha(0, kFadeSeconds, 0);
  if (mainMenu) mainMenu->Send(EPopupMsg::ShowBattleLoading, {true, 0, mode});
  co_await Seconds(1);
}

Routine TutorialSystem::WaitBattleLoadingOff(std::string) {
  TweenBlackAlpha(0, kFadeSeconds, 0);
  co_await Until([] { return !AppServices::Get().IsBattleLoadingShown(); });
}

Routine TutorialSystem::BattleLoadingFinished(std::string) {
  TweenBlackAlpha(0, kFadeSeconds, 0);
  AppServices::Get().BattleLoadingFinished();
  co_return;
}

Routine TutorialSystem::EndIntroBattle(std::string) {
  TweenBlackAlpha(0, kFadeSeconds, 0);
  if (const Handle<GameView> view = Battle()) view->Close();
  co_return;
}
