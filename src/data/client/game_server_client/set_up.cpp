/*
 * Builds the client, starts the child server for a local game and works out the addresses.
 * Instance gets the one client from an engine system, which shuts it down with the engine.
 * InitServerClient must run before any call is made: it stores the settings, from which Address
 * picks the server, and makes `backendClient` and the player host. The URLs are all built by Below
 * from an address and a mount.
 */
#include "core/services/cdn.h"
#include "data/client/client_player_host.h"
#include "data/client/game_server_client.h"
#include "data/client/local_server.h"
#include "data/master/master_table.h"
#include "platform/device/app_folders.h"
#include "platform/device/device_info.h"
#include "platform/scene/engine.h"

namespace {

// Nothing listens there, so a game whose server did not start meets the usual boxes about the connection.
constexpr const char* kDeadAddress = "http://127.0.0.1:0";

// Calls ShutDown itself instead of relying on the client's destructor, since a Ref held elsewhere
// could keep the client, and with it the child server, alive.
struct ServerClientSystem final : EngineSystem {
  Ref<GameServerClient> client = New<GameServerClient>();

  ~ServerClientSystem() override { client->ShutDown(); }
};

std::string Below(std::string address, std::string_view mount) {
  if (address.empty()) return address;
  while (address.ends_with('/')) address.pop_back();
  return Format("{0}/{1}/", address, mount);
}

// Looks at the second part of the version: "1.3.0" is odd, "1.4.0" is even. A missing or
// unreadable part counts as 0, so it is even.
bool HasOddMinorNumber(const std::string& version) {
  return Text::TryParseInt(Text::Split(version, '.').GetOr(1)).value_or(0) % 2 != 0;
}

}  // namespace

GameServerClient& GameServerClient::Instance() { return *Engine::Current().Use<ServerClientSystem>().client; }

// Starting with the device's id lets Register sign up a guest before any login has been made.
GameServerClient::GameServerClient() : userID(Device::UniqueId()) {}
GameServerClient::~GameServerClient() = default;

// The host goes first, while the server it may be talking to still exists. Resetting an empty
// pointer does nothing, so this also works without a set-up or a second time. `backendClient`
// stays, so InitServerClient does nothing afterwards.
void GameServerClient::ShutDown() {
  playerHost_.reset();
  localServer_.reset();
}

void GameServerClient::InitServerClient(const ServerSettings& settings) {
  if (initialized()) return;
  // The order below matters: Address reads these settings and asks the child server for its
  // address, so both must be in place before `serverURL` is built.
  settings_ = settings;
  // The store's start-up load reads the device's cache, which is ours to read; it goes to the engine's own client.
  MasterTable::InstallCacheLoad([](Callback onFinish) {
    GameServerClient& client = Instance();
    Engine::Current().Host().StartRoutine(client.LoadCachedMasterData(std::move(onFinish)));
  });
  const bool isLocal = settings_.type == ServerType::Local;
  if (isLocal) {
    try {
      // A player alone still meets others in the rankings.
      localServer_ = std::make_unique<LocalServer>(
          LocalServer::Options{.dataFolder = AppFolders::Data() + "/server", .bots = settings_.localBots});
    } catch (const IoError& error) {
      // The set-up goes on without a server: `localServer_` stays empty and Address then gives
      // `kDeadAddress`.
      Log::Error(error.what());
    }
  }
  appID = GetAppID(settings_.type);
  serverURL = GetServerURL(settings_.type);
  // The child has another port at every start, and is the same server all the same.
  backendClient =
      New<BackendClient>(appID, serverURL, isLocal || settings_.ownServerRunApart ? "local" : settings_.address);
  ClientUtil::SetCdnUrl(CDN_URL());
  // Made last, when the client it refers to already has its backend.
  playerHost_ = std::make_unique<ClientPlayerHost>(*this);
}

std::string GameServerClient::GetAppID(ServerType type) {
  // The enum's value is the index into the table, so the order of ServerType and of
  // `kApplicationIds` must agree. Custom has no entry and returns before the lookup.
  return type == ServerType::Custom ? "" : std::string(BackendProtocol::kApplicationIds.at(static_cast<size_t>(type)));
}

std::string GameServerClient::Address(ServerType type) const {
  // Only the type in the settings has an address; another type gives "", which GetServerURL passes
  // on as "".
  if (type != settings_.type) return "";
  if (type == ServerType::Local) return localServer_ ? localServer_->Address() : kDeadAddress;
  // With a second live address set, version "1.4.0" goes to the second server and "1.5.0" to the
  // first. Without one, every live version uses the first.
  const bool takesSecond =
      type == ServerType::Live && !settings_.secondLiveAddress.empty() && !HasOddMinorNumber(settings_.AppVersion());
  return takesSecond ? settings_.secondLiveAddress : settings_.address;
}

std::string GameServerClient::GetServerURL(ServerType type) const {
  return Below(Address(type), BackendProtocol::kBackendMount);
}

std::string GameServerClient::ServerUrlLive1() const {
  // `address` belongs to whatever type is set, so it is the live server's only when that type is
  // Live. The second address has a field of its own and needs no such check.
  return settings_.type == ServerType::Live ? Below(settings_.address, BackendProtocol::kBackendMount) : "";
}

std::string GameServerClient::ServerUrlLive2() const {
  return Below(settings_.secondLiveAddress, BackendProtocol::kBackendMount);
}

std::string GameServerClient::CDN_URL() {
  const GameServerClient& client = Instance();
  return Below(client.Address(client.GetServerType()), BackendProtocol::kContentMount);
}
