/*
 * Declares the one object that stands behind three host interfaces, so that lower layers can reach
 * the hub without including it. Its methods are grouped by the interface they answer; ShowWaitBox
 * is answered here by the wait box pair of another group.
 */
#pragma once

#include "data/client/server_client_host.h"
#include "data/master/rules_host.h"
#include "platform/scene/engine.h"
#include "ui/framework/app_services.h"

// Answers, through the hub and the game manager, what the layers below ask of the top. The hub installs it, and it
// lives as long as the engine.
class HubHosts final : public EngineSystem,
                       public AppServices,
                       public RulesHost,
                       public ServerClientHost {  // [no-reflect]
 public:
  // Constructing the object installs it and destroying it uninstalls it, so a second instance
  // would replace the first and then leave nothing installed.
  HubHosts();
  ~HubHosts() override;

  // AppServices
  Handle<ScenePopupController> Hub() override;
  Handle<Camera> WorldCamera() override;
  void Toast(const std::string& text, float posY, float showTime) override;
  void WaitBoxOn() override;
  void WaitBoxOff() override;
  void InvisibleWaitBoxOn() override;
  void InvisibleWaitBoxOff() override;
  bool IsBattleLoadingShown() override;
  void BattleLoadingFinished() override;
  void HideBattleLoading() override;
  void SaveBattleProgress(GameMaster& master) override;
  void ClearBattleProgress() override;
  void OpenReplay(List<Ref<UserAction>> actions, const Ref<BattleSnapShot>& start,
                  const Handle<ScenePopupController>& father) override;
  bool IsTutorialShowing() override;
  bool IsTutorialStepShowing(const std::string& tag) override;
  void StartTutorial(const std::string& tag) override;
  // False also when there is no tutorial system, so it does not prove that the tutorial is still
  // to be offered.
  bool WasTutorialOffered(const std::string& tag) override;
  void MarkTutorialOffered(const std::string& tag) override;
  void InitBatchExtraction(const Handle<Component>& row) override;
  bool TutorialHoldsMailFetch() override;
  bool IsNewsFeedBadgeShown() override;
  // The result listens to the battle's messages and events. It needs a running tutorial system.
  Ref<Object> StartBattleTutorial(const std::string& tag, const Handle<ScenePopupController>& battle) override;
  void EndBattleTutorial() override;
  void PlayWorldMapBGM() override;
  void SetLobbyBGM(const std::string& clipName) override;
  bool HasFullScreenNotice(const Ref<UserInfo>& user) override;
  List<Ref<NoticeInGame>> GetFullScreenNotice(const Ref<UserInfo>& user) override;
  void ShowFullScreenNotice(const Handle<ScenePopupController>& father) override;
  // Returns before the selector is open; that happens after a short delay.
  void OpenHomeSelector(bool cardBacks, int focusItemID) override;
  void HideBoardDiceBadge() override;
  void HideSearchButton(bool arena) override;
  // 0 when no hub is up.
  int KnownHeroCount() override;
  void SetKnownHeroCount(int count) override;

  // RulesHost
  Ref<UserInfo> CurrentUser() override;
  List<Ref<EnchantEvent>> GetCurrEvent() override;
  std::string GetDungeonName(const std::string& gameMod, const std::string& modID) override;
  int SelectedOutpostHardLevel() override;

  // ServerClientHost
  void ShowWaitBox(bool shown) override { shown ? WaitBoxOn() : WaitBoxOff(); }
  // An empty listener stands for the hub. The shortage and charging prompts follow the same rule.
  void ShowMessage(const std::string& text, Callback onOk, const Ref<Object>& listener) override;
  void ShowCriminalPopup() override;
  void ShowSpecialEventReward(const Dict& reward, const std::string& titleKey) override;
  void ShowShortage(const std::string& message, const ShortagePrompt& prompt) override;
  // The user is not consulted; the currency and the prompt decide what opens.
  void OfferCharging(const Ref<UserInfo>& user, const std::string& currency, const std::string& question,
                     const ShortagePrompt& prompt) override;
  void QuitApp() override;
  void ApplyMyFriendInfo(const Dict& values) override;
  void ApplyBlockedContents(const List<std::string>& tags) override;
  void NoteNewRune(const std::string& runeID) override;
  void LogAnalyticsEvent(const std::string& name, const Dict& parameters) override;

 private:
  // The sole lasting owner of the rooms. The type is only declared here, so code that creates or
  // destroys it belongs in the source file, where it is complete.
  Ref<class LiveHubRooms> rooms_;
};
