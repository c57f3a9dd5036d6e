// How the battle screen ends a battle: it stops the input and the music and opens the result screen of the mode, or
// hands the end to a screen that took it over.
#include "base/not_yet.h"
#include "battle/engine/game_master.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/sequences/result_screens.h"
#include "core/services/sound_manager.h"
#include "data/client/outside/user_action_analyzer.h"
#include "ui/framework/load_scene.h"

namespace {

const RoutineRows rows{
    {MessageType::BattleEnd, &GameView::BattleEnd},
};

Map<std::string, BattleResults::SetUpFunction>& SetUps() {
  static Map<std::string, BattleResults::SetUpFunction> setUps;
  return setUps;
}

// The modes whose scene is not named after the mode, and those that have no result screen.
const Map<std::string, std::string>& SceneExceptions() {
  static const Map<std::string, std::string> exceptions{
      {"LegendArena", "ArenaResult"}, {"PvP", ""},         {"PvPArena", ""}, {"GuildBattlePvP", ""},
      {"GuildBattleBossPvP", ""},     {"IntroBattle", ""}, {"Mine", ""},
  };
  return exceptions;
}

// The modes with a result screen of their own; any other mode gets the generic screen of its scene.
const List<std::string>& OwnScreens() {
  static const List<std::string> modes{"Outpost",
                                       "MonsterDungeon",
                                       "Rank",
                                       "Raid",
                                       "RedDragon",
                                       "Arena",
                                       "LegendArena",
                                       "TrainingDungeon",
                                       "StoryDungeon",
                                       "MastersLab",
                                       "TrialTower",
                                       "AbyssCrackDungeon",
                                       "AbyssCrackBossDungeon",
                                       "CorridorDungeon",
                                       "InvasionNormalBattle",
                                       "InvasionBossBattle",
                                       "DungeonEventDungeon"};
  return modes;
}

}  // namespace

namespace BattleResults {

void SetUp(const std::string& sceneName, SetUpFunction setUp) {
  SetUps().Remove(sceneName);
  SetUps().Set(sceneName, std::move(setUp));
}

std::string SceneOf(const std::string& mod) {
  if (SceneExceptions().Contains(mod)) return SceneExceptions()[mod];
  return mod + "Result";
}

bool IsGeneric(const std::string& mod) { return !OwnScreens().Contains(mod) && !SceneOf(mod).empty(); }

}  // namespace BattleResults

Routine GameView::BattleEnd(Ref<GameMessage> message) {
  ViewLinks::BlockInput(ccc, false);
  SoundManager::Instance()->BGMFadeOut(33, {});
  co_await _BattleEnd(message->Param1 == 1, message->Param2);
}

Routine GameView::_BattleEnd(bool win, int clearStages) {
  if (overrideBattleEnd) {
    overrideBattleEnd(win, false);
    co_return;
  }
  const Ref<BattleSnapShot> state = master->battleStatus;
  if (win) {
    OnEvent("WinHP", master->User()->currentHP, 0, "");
  } else {
    OffAllCombinationEffect();
  }
  UserActionAnalyzer::Instance().OnDungeonEvent(state, win ? "Clear" : "Fail", user);

  const std::string mod = state->Mod;
  const std::string scene = BattleResults::SceneOf(mod);
  if (scene.empty()) co_return;
  const bool generic = BattleResults::IsGeneric(mod);
  const Handle<GameView> self(this);
  ClientUtil::LoadScene<ScenePopupController>(
      scene,
      [self, scene, generic, win, clearStages](Handle<ScenePopupController> screen) {
        // Closing the battle screen closes the screens over it; one that was still loading then arrives too late for
        // that and goes now, before it is set up with a battle screen that is gone.
        if (!self || self->startClose) {
          if (screen) screen->Close();
          return;
        }
        GameView& view = *self;
        view.myResultPopup = screen.As<IPopup>();
        if (generic) {
          view.SendBattleEnd(win, clearStages);
        } else if (const BattleResults::SetUpFunction* setUp = SetUps().Find(scene)) {
          (*setUp)(view, screen, win);
        } else {
          NotYet(Format("the result screen {0}", scene), Asked::InBackground);
        }
      },
      this, {}, true);
}
