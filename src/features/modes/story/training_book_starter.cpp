/*
 * Fills a stage banner with the stage's name and goal, keeps it hidden while the battle's loading
 * cover is up, then shows it for three seconds and closes it.
 */
#include "features/modes/story/training_book_starter.h"

#include "data/master/master_story_dungeon.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kShownSeconds = 3;

}  // namespace

void TrainingBookStarter::OnCreate() { root->SetActive(false); }

void TrainingBookStarter::Init(const Ref<MasterStoryDungeonDungeon>& stage) {
  title->SetText(stage->GetDungeonName());
  goal->SetText(Format(ClientUtil::GetLocalStr(stage->Goal), stage->GetTurnLimit(), stage->Monsters.Count()));
}

void TrainingBookStarter::OnFirstFrame() { StartRoutine(Show()); }

Routine TrainingBookStarter::Show() {
  while (AppServices::Get().IsBattleLoadingShown()) co_await NextFrame();
  root->SetActive(true);
  // Replayed once the root is active, so the entrance starts from its beginning as the banner
  // appears.
  for (const Handle<Tweener>& tween : GetNode()->GetAllInChildren<Tweener>(Search::WithInactive)) tween->Replay();
  co_await Seconds(kShownSeconds);
  Close();
}
