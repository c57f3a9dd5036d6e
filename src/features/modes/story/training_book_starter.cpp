#include "features/modes/story/training_book_starter.h"

#include "data/master/master_story_dungeon.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kShownSeconds = 3;

}  // namespace

void TrainingBookStarter::OnCreate() { root->SetActive(false); }

void TrainingBookStarter::Init(const Ref<MasterStoryDungeonDungeon>& stage) {
  title->SetText(stage->GetDungeonName());
  goal->SetText(Format(ClientUtil::GetLocalStr(stage->Goal), stage->GetTurnLimit(), stage->Monsters.Count()));
  StartRoutine(Show());
}

Routine TrainingBookStarter::Show() {
  while (AppServices::Get().IsBattleLoadingShown()) co_await NextFrame();
  root->SetActive(true);
  root->SetLocalScale(0.6f);
  Tween::Scale(root, 1, 0.3f).Eased(Ease::OutBack);
  co_await Seconds(kShownSeconds);
  Close();
}
