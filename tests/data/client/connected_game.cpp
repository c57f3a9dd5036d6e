/*
 * Runs the game's client against a local server process for tests, without screens. RecordingHost
 * puts itself in the place of the client's and the rules' hosts, while ConnectedGame starts and
 * restarts the two programs and steps frames until an answer has come. The server has to run
 * before the game starts, as the client is given its address.
 */
#include "data/client/connected_game.h"

#include "core/server_clock.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/net/http_client.h"

RecordingHost::RecordingHost() {
  ServerClientHost::Install(this);
  RulesHost::Install(this);
}

// The hosts are reached through global pointers, which must not outlive this object.
RecordingHost::~RecordingHost() {
  ServerClientHost::Install(nullptr);
  RulesHost::Install(nullptr);
}

ConnectedGame::ConnectedGame() {
  RestartServer();
  RestartGame();
}

ConnectedGame::~ConnectedGame() {
  // The engine goes first, before the tables and the clock are reset under it.
  engine_.reset();
  MasterTable::Instance().Reset();
  Util::ResetServerClock();
}

void ConnectedGame::RestartGame() {
  // Ends the old run completely before the new engine starts. What is held in memory is dropped
  // and the preferences are read again, so the new run knows only what was stored.
  engine_.reset();
  host.user = nullptr;
  MasterTable::Instance().Reset();
  Preferences::Reload();
  engine_.emplace();
  Http::SetLockstep(true);
  Client().InitServerClient(ServerSettings::ForAddress(server->Address()));
}

void ConnectedGame::RestartServer() {
  // Port 0 lets the system choose at the first start. Later starts ask for the same port, so an
  // address already given to the client stays good.
  const int port = server ? server->Port() : 0;
  server.emplace(LocalServer::Options{serverFolder_.Path(), content.Path(), port});
}

void ConnectedGame::WaitFor(const std::function<bool()>& condition) {
  // By the wall clock, since workers do not keep pace with stepped frames.
  const double deadline = Clock::MonotonicSeconds() + 30;
  while (!condition()) {
    if (Clock::MonotonicSeconds() > deadline) throw Error("waited in vain");
    engine_->Step();
  }
}

void ConnectedGame::LoadMasterData() {
  bool done = false;
  // The fetch starts only after the local data has been taken in, since it is sent from that
  // callback.
  MasterTable::Instance().InitFromLocalData([&] { Client().FetchUpdatedMasterData([&] { done = true; }); });
  WaitFor([&] { return done; });
}

void ConnectedGame::Enter() {
  LoadMasterData();
  if (!Client().GetCurrentUser()) LogInAsGuest();
  if (Client().GetCurrentUser()->GameUser.empty()) CallDirectly("CreateUser");
  // Cleared so that the wait below ends with the newly loaded player and not with the one from an
  // earlier Enter.
  host.user = nullptr;
  Client().LoadPlayer(
      Boot(), [this](const Ref<UserInfo>& user) { host.user = user; },
      [](const std::string& message) { throw Error(message); });
  WaitFor([this] { return host.user != nullptr; });
  Preferences::SetString("GameUserObjID", host.user->objectId);
}

Dict ConnectedGame::Boot() { return CallDirectly("GameBoot").result.AsMap(); }

void ConnectedGame::LogInAsGuest() {
  const std::string name = Client().userID;
  Client().LogIn(name, GameServerClient::GetGuestPassword(name), [](bool, const std::string& message) {
    // A name that the server does not know yet is registered. Either way the wait below ends once
    // there is a current user.
    if (message == "Invalid username/password.") Client().Register([](bool, const std::string&) {});
  });
  WaitFor([] { return Client().GetCurrentUser() != nullptr; });
}

BackendAnswer ConnectedGame::CallDirectly(const std::string& function) {
  std::optional<BackendAnswer> answer;
  Client().backendClient->CallFunction(function, {}, [&](const BackendAnswer& received) { answer = received; });
  WaitFor([&] { return answer.has_value(); });
  if (answer->failed) throw Error(function + ": " + answer->error);
  return *answer;
}
