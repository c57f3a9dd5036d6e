// What the battle screen offers the widgets and the in-battle pop-ups: the board as they see it.
#include "battle/engine/game_master.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/view_links.h"
#include "battle/view/widgets/swap_chance_view.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/sound_manager.h"
#include "platform/audio/audio_clip.h"
#include "ui/framework/app_services.h"

Ref<GameMaster> GameView::Master() { return master; }

bool GameView::IsLocalPlayer() { return isLocalPlayer; }

void GameView::EnqueueSinglePlayMessage(const Ref<GameMessage>& message) { singlePlayMsgQueue.Add(message); }

Handle<UserInfoViewer> GameView::GetUserInfo() { return userInfo; }

Ref<UserInfo> GameView::User() { return user; }

// Returned by reference, so whatever a widget adds or removes changes the screen's own map.
Map<int, Handle<CardViewer>>& GameView::CardMap() { return cardMap; }

Handle<Node> GameView::MonsterPrefab() { return monsterPrefab; }

List<Handle<MonsterViewer>> GameView::MonsterViews() { return monsterMap.Values(); }

Handle<Node> GameView::MonsterRow() { return monsterPos; }

void GameView::ShakeCamera(float intensity) { SendToFather(EPopupMsg::ShakeCamera, {intensity}); }

// The recovery runs as a routine of the user info widget and is not awaited, so this returns at
// once.
void GameView::ShowRecovery(int64_t amount) {
  if (userInfo) userInfo->StartRoutine(userInfo->OnRecover(amount));
}

void GameView::SetSwapChances(int count) {
  if (swapChanceView) swapChanceView->Set(count);
}

bool GameView::IsInputBlocked() { return ViewLinks::IsInputBlocked(ccc); }

// Goes through the overload below, so the same conditions apply to both forms.
void GameView::SendUserAction(const std::string& verb, int param1, int param2) {
  SendUserAction(New<UserAction>(verb, param1, param2));
}

void GameView::SendUserAction(const Ref<UserAction>& action) {
  // The opponent's screen of a live match and a watched battle only show what happens.
  if (!isLocalPlayer || !master || !action) return;
  // An action that the controller took ends here. Only a board without a controller plays it on
  // the engine directly and queues the answer itself.
  if (ViewLinks::SendUserAction(*this, action)) return;
  // An action without an answer queues nothing and saves nothing. During a replay the answer is
  // still queued to be shown, but the replayed battle is not saved as progress.
  if (const Ref<GameMessage> answer = master->Action(action)) {
    singlePlayMsgQueue.Add(answer);
    if (!master->Replaying) AppServices::Get().SaveBattleProgress(*master);
  }
}

void GameView::CountRaidDamage(int64_t damage) { ViewLinks::CountRaidDamage(*this, damage); }

void GameView::OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) {
  // The loop walks a copy of the list, so a listener may add or remove listeners while it is being
  // told. One that is removed midway still hears this event, and one that is added hears the next.
  for (const Ref<IEventListener> listener : List(eventListeners)) {
    if (listener) listener->OnEvent(evt, customValue, addCount, condition);
  }
}

void GameView::PlaySound(const std::string& field) {
  // The names are matched exactly, including case; any other name selects no clip.
  const Ref<AudioClip> clip = field == "soundCardPick"   ? soundCardPick
                              : field == "soundCardDrop" ? soundCardDrop
                              : field == "soundField"    ? soundField
                                                         : nullptr;
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(clip);
}
