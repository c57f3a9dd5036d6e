#pragma once

#include "data/client/game_server_client.h"
#include "data/client/local_server.h"
#include "data/client/server_client_host.h"
#include "data/master/rules_host.h"
#include "platform/device/app_folders.h"
#include "platform/scene/engine.h"
#include "server/small_content.h"

// Stands for the screens and managers above the server client, and notes what it is asked.
class RecordingHost : public ServerClientHost, public RulesHost {  // [no-reflect]
 public:
  struct Box {
    std::string text;
    Callback onOk;
  };

  RecordingHost();
  ~RecordingHost() override;

  Ref<UserInfo> user;
  bool waitBoxShown = false;
  List<Box> boxes;
  List<std::string> events;  // everything else, a line each
  List<Ref<EnchantEvent>> running;

  void ShowWaitBox(bool shown) override { waitBoxShown = shown; }
  void ShowMessage(const std::string& text, Callback onOk, const Ref<Object>&) override { boxes.Add({text, onOk}); }
  void ShowCriminalPopup() override { events.Add("criminal"); }
  void ShowSpecialEventReward(const Dict&, const std::string& title) override { events.Add("reward " + title); }
  void ShowShortage(const std::string& message, const ShortagePrompt&) override { events.Add(message); }
  void OfferCharging(const Ref<UserInfo>&, const std::string& currency, const std::string&,
                     const ShortagePrompt&) override {
    events.Add("charge " + currency);
  }
  void QuitApp() override { events.Add("quit"); }
  void ApplyMyFriendInfo(const Dict&) override { events.Add("friend info"); }
  void ApplyBlockedContents(const List<std::string>& tags) override { events.Add("block " + Text::Join(tags, ",")); }
  void NoteNewRune(const std::string& runeID) override { events.Add("rune " + runeID); }
  void LogAnalyticsEvent(const std::string& name, const Dict& values) override { events.Add(name + ToJson(values)); }

  Ref<UserInfo> CurrentUser() override { return user; }
  List<Ref<EnchantEvent>> GetCurrEvent() override { return running; }
  std::string GetDungeonName(const std::string& gameMod, const std::string&) override { return gameMod; }
  int SelectedOutpostHardLevel() override { return 0; }
};

// A fresh install of the game without its screens, and a real server process on SmallContent.
class ConnectedGame {  // [no-reflect]
 public:
  ConnectedGame();
  ~ConnectedGame();

  static GameServerClient& Client() { return GameServerClient::Instance(); }

  // Both keep what is on disk; the server also keeps its port.
  void RestartGame();
  void RestartServer();
  std::string ServerFolder() const { return serverFolder_.Path(); }

  // Steps frames. Throws when the condition does not come true.
  void WaitFor(const std::function<bool()>& condition);
  // The way into the game: master data, the guest login unless a session was kept, and the player.
  void Enter();
  void LoadMasterData();
  Dict Boot();

  SmallContent content;
  RecordingHost host;
  std::optional<LocalServer> server;

 private:
  void LogInAsGuest();
  BackendAnswer CallDirectly(const std::string& function);

  AppFolders::Temporary install_;
  File::TemporaryFolder serverFolder_;
  std::optional<Engine> engine_;
};
