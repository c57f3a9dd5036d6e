#pragma once

#include "data/client/connected_game.h"
#include "data/player/user_info.h"
#include "platform/driver/driver.h"
#include "testing.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/boxes/wait_boxes.h"
#include "ui/framework/screen.h"

class TestPlayerHost;

// The least that screens need of a hub: toasts, wait boxes and the back key. It notes all that reaches it.
class StandInHub : public ScenePopupController {
 public:
  Handle<NotiPopupView> toast;
  Handle<PacketWaitBox> packetWaitBox;
  Handle<WaitBox> waitBox;

  List<std::string> heard;        // "Opened PopupBox", "RequireToastMsg Bag Sorted!"
  List<List<Value>> heardParams;  // what came with each of them
  List<std::string> toasts;
  List<Ref<RequestData>> requests;
  Map<std::string, std::string> storePrices;  // by product id
  // What a test makes of a message beside noting it, as the game's hub would do with it.
  std::function<void(EPopupMsg msg, const List<Value>& param)> onHeard;

  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  void StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) override { requests.Add(req); }

 private:
  void OnFrame() override;
};

// A screen that the screens named "Layered" cover, and that counts how often it came out from under one.
class StandInCoveredScreen : public ScenePopupController {
 public:
  int uncovered = 0;

 protected:
  bool CoveredBy(const std::string& sceneName) override { return sceneName == "Layered"; }
  void OnUncovered() override { ++uncovered; }
};

// Stands for the hub and the game manager, and shows the server client's boxes for real.
class StandInServices : public AppServices, public RecordingHost {  // [no-reflect]
 public:
  StandInServices() { AppServices::Install(this); }
  ~StandInServices() override { AppServices::Install(nullptr); }

  Handle<StandInHub> hub;
  bool battleLoadingShown = false;
  bool hasNotice = false;
  bool tutorialShowing = false;
  std::string tutorialStep;            // the tagged step that IsTutorialStepShowing finds, while tutorialShowing
  List<Ref<NoticeInGame>> notices;     // the full-screen ones that apply
  List<std::string> offeredTutorials;  // those offered once until the game is entered again

  Handle<ScenePopupController> Hub() override { return hub; }
  Handle<Camera> WorldCamera() override;
  void Toast(const std::string& text, float posY, float showTime) override;
  void WaitBoxOn() override { hub->packetWaitBox->Open(hub); }
  void WaitBoxOff() override { hub->packetWaitBox->Close(); }
  void InvisibleWaitBoxOn() override { hub->waitBox->Open(hub); }
  void InvisibleWaitBoxOff() override { hub->waitBox->Close(); }
  bool IsBattleLoadingShown() override { return battleLoadingShown; }
  void BattleLoadingFinished() override { battleLoadingShown = false; }
  void HideBattleLoading() override { battleLoadingShown = false; }
  void SaveBattleProgress(GameMaster&) override { events.Add("save battle"); }
  void ClearBattleProgress() override { events.Add("clear battle"); }
  void OpenReplay(List<Ref<UserAction>> actions, const Ref<BattleSnapShot>&,
                  const Handle<ScenePopupController>&) override {
    events.Add(Format("replay of {0} actions", actions.Count()));
  }
  bool IsTutorialShowing() override { return tutorialShowing; }
  bool IsTutorialStepShowing(const std::string& tag) override { return tutorialShowing && tag == tutorialStep; }
  void StartTutorial(const std::string& tag) override { events.Add("tutorial " + tag); }
  bool WasTutorialOffered(const std::string& tag) override { return offeredTutorials.Contains(tag); }
  void MarkTutorialOffered(const std::string& tag) override { offeredTutorials.Add(tag); }
  void InitBatchExtraction(const Handle<Component>& row) override { events.Add("extraction lesson row"); }
  bool holdsMail = false;  // a lesson that mails its own gift
  bool TutorialHoldsMailFetch() override { return holdsMail; }
  bool newsBadge = false;  // the hub's badge of the news feed
  bool IsNewsFeedBadgeShown() override { return newsBadge; }
  Ref<Object> battleTutorialEar;  // what a battle's tutorial hears through
  Ref<Object> StartBattleTutorial(const std::string& tag, const Handle<ScenePopupController>&) override {
    events.Add("battle tutorial " + tag);
    return battleTutorialEar;
  }
  void EndBattleTutorial() override { events.Add("end battle tutorial"); }
  void PlayWorldMapBGM() override { events.Add("map music"); }
  void SetLobbyBGM(const std::string& clipName) override { events.Add("music " + clipName); }
  bool HasFullScreenNotice(const Ref<UserInfo>&) override { return hasNotice || !notices.Empty(); }
  List<Ref<NoticeInGame>> GetFullScreenNotice(const Ref<UserInfo>&) override { return notices; }
  void ShowFullScreenNotice(const Handle<ScenePopupController>&) override { events.Add("notices"); }
  void OpenHomeSelector(bool cardBacks, int focusItemID) override {
    events.Add(Format("{0} selector {1}", cardBacks ? "card back" : "skin", focusItemID));
  }
  void HideBoardDiceBadge() override { events.Add("board-dice badge off"); }
  void HideSearchButton(bool arena) override { events.Add(arena ? "arena search button off" : "search button off"); }
  int knownHeroCount = 0;
  int KnownHeroCount() override { return knownHeroCount; }
  void SetKnownHeroCount(int count) override { knownHeroCount = count; }

  void ShowWaitBox(bool shown) override { shown ? WaitBoxOn() : WaitBoxOff(); }
  void ShowMessage(const std::string& text, Callback onOk, const Ref<Object>& listener) override;
};

// The game's own assets, texts and master data, a new player, a stand-in hub and a driver. An error in the log fails
// the test unless TakeErrors claims it.
//
//   TEST_F(ScreenTest, BagSorts) {
//     Open<Bag>("Bag", [&](Handle<Bag> bag) { bag->Apply(user); });
//     driver->Tap("sort");
//     Shot("bag");  // with VORENDAL_SHOTS=DIR: DIR/bag.png, and DIR/bag-tall.png at 1080 x 2340
//   }
class ScreenTest : public testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  // Starts a real server and makes `user` a new player of it. Until then cloud calls wait in `offline->calls`
  // (data/player/player_fixture.h).
  void Connect();

  // Opens a screen over the hub and lets it settle.
  template <class T = ScenePopupController>
  Handle<T> Open(const std::string& scene, std::type_identity_t<ClientUtil::ScreenCallback<T>> fill = {}) {
    const auto opened = New<Handle<T>>();
    const auto keepAndFill = [opened, fill](Handle<T> screen) {
      *opened = screen;
      if (fill) fill(screen);
    };
    ClientUtil::LoadScene<T>(scene, keepAndFill, hub);
    Settle();
    return *opened;
  }
  // Shows widgets or templates in a screen of their own, and gives the first T among them.
  template <class T = Widget>
  Handle<T> Show(const std::string& xml) {
    return ShowText(xml)->GetInChildren<T>(Search::WithInactive);
  }
  template <class T = ScenePopupController>
  Handle<T> Top() {
    return hub->GetTop().As<T>();
  }

  void Settle() { engine->StepFor(0.5f); }
  // Steps frames until the condition holds, by the wall clock: for an answer of the real server, whose workers do not
  // keep pace with stepped frames.
  void WaitFor(const std::function<bool()>& condition);
  void Shot(const std::string& name);
  List<std::string> TakeErrors();

  AppFolders::Temporary install;
  Log::Capture log;
  StandInServices services;
  std::unique_ptr<TestPlayerHost> offline;
  std::optional<Engine> engine;
  std::unique_ptr<FrontEnd> frontEnd;
  std::optional<Driver> driver;
  Handle<StandInHub> hub;
  Ref<UserInfo> user;

 private:
  Handle<Node> ShowText(const std::string& xml);
  BackendAnswer CallDirectly(const std::string& function);
};
