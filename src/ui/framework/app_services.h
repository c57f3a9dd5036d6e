#pragma once

#include "platform/scene/handle.h"

class Camera;
class Component;
class ScenePopupController;
struct BattleSnapShot;
struct GameMaster;
struct UserAction;
struct NoticeInGame;
struct UserInfo;

// All that lower screens may ask of the hub and the game manager, which know every feature and so stand above them.
// The game installs one at start-up. What a screen can say over the bus is not repeated here.
//
// Elsewhere: GameSettings (battle speed, colour-blind mode), RulesHost (running events), tier_color.h, and
// Camera::Interface().
class AppServices {
 public:
  static constexpr float kToastHeight = 110;
  static constexpr float kToastSeconds = 1.5f;

  virtual ~AppServices() = default;

  static AppServices& Get();                   // throws when none is installed
  static void Install(AppServices* services);  // not owned; null removes it

  static Ref<UserInfo> CurrentUser();  // empty before the login

  // The root of every chain of screens: the listener for whatever has no screen of its own.
  virtual Handle<ScenePopupController> Hub() = 0;
  virtual Handle<Camera> WorldCamera() = 0;

  virtual void Toast(const std::string& text, float posY = kToastHeight, float showTime = kToastSeconds) = 0;
  // Both boxes block all input. They are not counted: the first Off ends the wait.
  virtual void WaitBoxOn() = 0;
  virtual void WaitBoxOff() = 0;
  virtual void InvisibleWaitBoxOn() = 0;
  virtual void InvisibleWaitBoxOff() = 0;

  // The cover that EPopupMsg::ShowBattleLoading puts up.
  virtual bool IsBattleLoadingShown() = 0;
  virtual void BattleLoadingFinished() = 0;  // lets it finish and fade
  virtual void HideBattleLoading() = 0;      // fades it at once

  // The action log from which an interrupted battle is resumed.
  virtual void SaveBattleProgress(GameMaster& master) = 0;
  virtual void ClearBattleProgress() = 0;
  // Plays a recorded battle back on the battle screen under the replay's controls, over `father`. A closing
  // "ActBattleEnd" is taken off `actions`.
  virtual void OpenReplay(List<Ref<UserAction>> actions, const Ref<BattleSnapShot>& start,
                          const Handle<ScenePopupController>& father) {}

  virtual bool IsTutorialShowing() = 0;
  virtual bool IsTutorialStepShowing(const std::string& tag) = 0;  // the step so tagged, of the group showing
  virtual void StartTutorial(const std::string& tag) = 0;
  // The lessons that the card menu offers at most once until the game is entered again: "EvolveCard" and
  // "EnchantCardSkill".
  virtual bool WasTutorialOffered(const std::string& tag) = 0;
  virtual void MarkTutorialOffered(const std::string& tag) = 0;
  // The row of the card book's batch extraction that the extraction's lesson points at.
  virtual void InitBatchExtraction(const Handle<Component>& row) = 0;
  virtual bool TutorialHoldsMailFetch() { return false; }  // a lesson that mails its own gift fetches it itself
  virtual bool IsNewsFeedBadgeShown() { return false; }    // the hub's own badge of the news feed
  // A tutorial that a battle screen starts: it hears the battle through what this returns, which the screen adds to
  // its message and event listeners, and it stops when that battle closes (EndBattleTutorial).
  virtual Ref<Object> StartBattleTutorial(const std::string& tag, const Handle<ScenePopupController>& battle) = 0;
  virtual void EndBattleTutorial() = 0;  // stops the tutorial only when a battle started it

  virtual void PlayWorldMapBGM() = 0;
  virtual void SetLobbyBGM(const std::string& clipName) = 0;
  virtual bool HasFullScreenNotice(const Ref<UserInfo>& user) = 0;
  virtual List<Ref<NoticeInGame>> GetFullScreenNotice(const Ref<UserInfo>& user) = 0;
  // The notices that are due, one after another, and then the daily attendance.
  virtual void ShowFullScreenNotice(const Handle<ScenePopupController>& father) = 0;
  // Goes to the home, which opens its skin (or card back) selector on the item a moment later; -1 for none.
  virtual void OpenHomeSelector(bool cardBacks, int focusItemID) = 0;
  // The red dot of the hub's board-dice button, once its board was opened. A host without a hub has no such dot.
  virtual void HideBoardDiceBadge() {}
  // The hub's button of a running search for an opponent (the arena's, or the ranked one's). A host without a hub has
  // no such button.
  virtual void HideSearchButton(bool arena) {}
  // The heroes that the hub counted when it last offered the packages of a new hero. A screen that may have brought
  // heroes compares the player's count with it and, when it asks for the offer, counts again.
  virtual int KnownHeroCount() { return 0; }
  virtual void SetKnownHeroCount(int count) {}
};
