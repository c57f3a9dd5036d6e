#include "data/client/game_server_client.h"
#include "data/client/pending_answer.h"
#include "data/master/master_cache.h"
#include "data/player/user_info.h"
#include "platform/device/app_folders.h"
#include "platform/device/preferences.h"
#include "platform/scene/engine.h"
#include "platform/scene/main_queue.h"

namespace {

// Runs the job on a worker while frames go on, and leaves the message of what it threw in `error`.
Routine RunOnWorker(std::function<void()> job, Ref<std::optional<std::string>> error) {
  const Worker worker([&] {
    try {
      job();
    } catch (const std::exception& thrown) {
      *error = thrown.what();
    }
  });
  co_await Until([&] { return worker.IsDone(); });
}

Routine CachePackage(std::string encoded) {
  const MasterCache cache(AppFolders::Data());
  const auto error = New<std::optional<std::string>>();
  co_await RunOnWorker([&] { cache.Append(encoded); }, error);
  if (*error) Log::Error("The master data cannot be cached: {0}", **error);
}

// Counts were once kept under one key for the whole device. They belong to the player who played last, and to nobody
// else: laid over another player's quests they would be reported as theirs.
void AdoptUnkeyedProgress(const std::string& playerId) {
  const bool ownedByThisPlayer = Preferences::GetString("GameUserObjID") == playerId;
  for (const char* key : {LocalUserInfo::KEY_QUEST_PROGRESS, LocalUserInfo::KEY_ACHIEVEMENT_PROGRESS,
                          LocalUserInfo::KEY_SEASONPASS_QUEST_PROGRESS}) {
    if (!Preferences::HasKey(key)) continue;
    const std::string keyed = LocalUserInfo::PreferenceKey(key, playerId);
    if (ownedByThisPlayer && !Preferences::HasKey(keyed)) Preferences::SetString(keyed, Preferences::GetString(key));
    Preferences::DeleteKey(key);
  }
}

}  // namespace

// The store's start-up load (MasterTable::InitFromLocalData), installed by InitServerClient.
Routine GameServerClient::LoadCachedMasterData(Callback onFinish) {
  const MasterCache cache(AppFolders::Data());
  const std::string cachedBy = Preferences::GetString(MasterCache::kVersionPreference);
  const std::string appVersion = settings_.AppVersion();
  List<MasterPackage> packages;
  const auto error = New<std::optional<std::string>>();
  co_await RunOnWorker([&] { packages = cache.Load(cachedBy, appVersion); }, error);

  if (*error) Log::Error(**error);
  for (const MasterPackage& package : packages.Items()) package.ApplyTo(MasterTable::Instance());
  MainQueue::Post(std::move(onFinish));
}

void GameServerClient::FetchUpdatedMasterData(Callback onSuccess, const Ref<Object>& listener) {
  Engine::Current().Host().StartRoutine(DownloadMasterData(std::move(onSuccess), listener));
}

Routine GameServerClient::DownloadMasterData(Callback onSuccess, Ref<Object> listener) {
  MasterTable& store = MasterTable::Instance();
  for (int attempt = 0; attempt < kTryCount; ++attempt) {
    const PendingAnswer pending;
    backendClient->CallPublicFunction("FetchUpdatedMasterData3", store.getVersionData(), pending.Receiver());
    co_await pending.Arrival();

    const Value encoded = pending.Get().result;
    std::optional<MasterPackage> package;
    const auto error = New<std::optional<std::string>>();
    if (!pending.Get().failed) co_await RunOnWorker([&] { package = MasterPackage::Decode(encoded.AsText()); }, error);
    if (!package) {
      // A reply that does not decode is asked for again like a lost one; why it failed goes to the log.
      if (*error) Log::Error(**error);
      co_await OfferRetry("ERROR_DATA_DOWNLOAD_RETRY", attempt, listener);
      continue;
    }

    // The package is kept on a worker while the start goes on: the next start reads it.
    if (package->ApplyTo(store)) Engine::Current().Host().StartRoutine(CachePackage(encoded.AsText()));
    Preferences::SetString(MasterCache::kVersionPreference, settings_.AppVersion());
    store.DataCaching();
    onSuccess();
    co_return;
  }
  OfferQuit("UNABLE_TO_CONNECT_QUIT", listener);
}

void GameServerClient::LoadPlayer(const Dict& bootReply, std::function<void(const Ref<UserInfo>&)> onLoaded,
                                  FailCallback onFailure) {
  Engine::Current().Host().StartRoutine(FillPlayer(bootReply, std::move(onLoaded), std::move(onFailure)));
}

Routine GameServerClient::FillPlayer(Dict bootReply, std::function<void(const Ref<UserInfo>&)> onLoaded,
                                     FailCallback onFailure) {
  const auto user = New<UserInfo>();
  const auto error = New<std::optional<std::string>>();
  try {
    ApplyServerTime(bootReply["ServerTime"]);
    user->objectId = bootReply["GameUser"]["objectId"].AsText();
    AdoptUnkeyedProgress(user->objectId);
    user->InitLocalData();
  } catch (const Error& thrown) {
    *error = thrown.what();
  }
  if (!*error) co_await RunOnWorker([&] { user->Apply(bootReply); }, error);
  if (!*error && !GetCurrentUser()) *error = BackendProtocol::kSessionRequired;
  if (*error) {
    onFailure(**error);
    co_return;
  }
  user->backendUserObjectId = GetCurrentUser()->objectId;
  user->LoadNotiData();
  user->ClearOldNotiData();
  onLoaded(user);
}
