#pragma once

#include "data/client/server_client_host.h"
#include "data/master/rules_host.h"
#include "platform/scene/engine.h"
#include "ui/framework/app_services.h"
#include "ui/framework/screen.h"

class OkPopupBox;

// The root of the chain of screens. It takes the requests to hide the map and the main table, which are not there.
class SoakHub : public ScenePopupController {  // [no-reflect]
 public:
  void StackingRequest(const Ref<IPopup>&, const Ref<RequestData>&) override {}
};

// What the battle screen and the result screens need of the hub, the game manager and the screens above the server
// client, with the local server behind them as the game has it. A battle's end goes to that server, and a box that
// the server client shows is acknowledged the way a player taps it away.
class SoakHost : public AppServices, public RulesHost, public ServerClientHost {  // [no-reflect]
 public:
  SoakHost();
  ~SoakHost() override;

  // Starts the local server and makes a new player of it. Throws when the server does not answer.
  void Connect(Engine& engine);

  // Taps away the boxes that the server client showed since the last call. Gives how many there were.
  int TapAwayBoxes();

  Handle<ScenePopupController> hub;
  Ref<UserInfo> user;  // the player of the battle under way, as its seed has them
  Ref<UserInfo> serverPlayer;
  Map<std::string, int> boxesShown;  // by their text
  int progressCleared = 0;

  // AppServices
  Handle<ScenePopupController> Hub() override { return hub; }
  Handle<Camera> WorldCamera() override;
  void Toast(const std::string&, float, float) override {}
  void WaitBoxOn() override {}
  void WaitBoxOff() override {}
  void InvisibleWaitBoxOn() override {}
  void InvisibleWaitBoxOff() override {}
  bool IsBattleLoadingShown() override { return false; }
  void BattleLoadingFinished() override {}
  void HideBattleLoading() override {}
  void SaveBattleProgress(GameMaster&) override {}
  void ClearBattleProgress() override { ++progressCleared; }
  bool IsTutorialShowing() override { return false; }
  bool IsTutorialStepShowing(const std::string&) override { return false; }
  void StartTutorial(const std::string&) override {}
  bool WasTutorialOffered(const std::string&) override { return true; }  // a soak plays no lessons
  void MarkTutorialOffered(const std::string&) override {}
  void InitBatchExtraction(const Handle<Component>&) override {}
  Ref<Object> StartBattleTutorial(const std::string&, const Handle<ScenePopupController>&) override { return {}; }
  void EndBattleTutorial() override {}
  void PlayWorldMapBGM() override {}
  void SetLobbyBGM(const std::string&) override {}
  bool HasFullScreenNotice(const Ref<UserInfo>&) override { return false; }
  List<Ref<NoticeInGame>> GetFullScreenNotice(const Ref<UserInfo>&) override { return {}; }
  void ShowFullScreenNotice(const Handle<ScenePopupController>&) override {}
  void OpenHomeSelector(bool, int) override {}

  // RulesHost
  Ref<UserInfo> CurrentUser() override { return user; }
  List<Ref<EnchantEvent>> GetCurrEvent() override { return {}; }
  std::string GetDungeonName(const std::string& gameMod, const std::string&) override { return gameMod; }
  int SelectedOutpostHardLevel() override { return 0; }

  // ServerClientHost
  void ShowWaitBox(bool) override {}
  void ShowMessage(const std::string& text, Callback onOk, const Ref<Object>& listener) override;
  void ShowCriminalPopup() override {}
  void ShowSpecialEventReward(const Dict&, const std::string&) override {}
  void ShowShortage(const std::string& message, const ShortagePrompt&) override;
  void OfferCharging(const Ref<UserInfo>&, const std::string& currency, const std::string&,
                     const ShortagePrompt&) override;
  void QuitApp() override {}
  void ApplyMyFriendInfo(const Dict&) override {}
  void ApplyBlockedContents(const List<std::string>&) override {}
  void NoteNewRune(const std::string&) override {}
  void LogAnalyticsEvent(const std::string&, const Dict&) override {}

 private:
  // Steps frames until the condition holds, by the wall clock, since the server does not keep pace with them.
  static void WaitFor(Engine& engine, const std::function<bool()>& condition, const std::string& what);

  List<Callback> taps_;
  List<Handle<OkPopupBox>> tapped_;
};
