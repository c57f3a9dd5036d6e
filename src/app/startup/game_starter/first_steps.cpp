/*
 * Carries the start from the creation of the scene to the login. OnCreate readies the services and
 * the server client and hides the hub; Start then lets the version check overlap the loading of
 * texts, asks for consent to the publisher's policy and goes on to the server login or the login
 * menu. The master data arrives beside this through its own chain of callbacks, which ends by
 * setting masterTableLoaded. Preferences carry the language, the store link and the consent from
 * one start to the next.
 */
#include "app/hub/main_menu.h"
#include "app/startup/application.h"
#include "app/startup/game_starter.h"
#include "app/startup/login/login_option.h"
#include "app/startup/login/publisher_policy.h"
#include "app/startup/my_version.h"
#include "app/startup/settings/option_panel.h"
#include "app/startup/title_scene.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/services/file_saver.h"
#include "core/services/localization_loader.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/ad_manager.h"
#include "data/client/outside/platform_manager.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/pending_answer.h"
#include "data/client/push_settings.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "platform/device/device_info.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "platform/device/screen_sleep.h"
#include "platform/net/http_client.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kStartSkin = 4;
constexpr float kVersionRetrySeconds = 0.1f;
constexpr double kScreenSleepSeconds = 60;
// The operator's id of this game at the push service; a build may set its own.
#ifdef VORENDAL_PUSH_APP_ID
constexpr const char* kPushAppId = VORENDAL_PUSH_APP_ID;
#else
constexpr const char* kPushAppId = "6b1f0c9e-4d2a-4f83-9a57-2e8c1d7b3f60";
#endif

// Its answer only tells the log how each of the networks fares.
void StartAdKit() {
  const std::shared_ptr<AdNetwork> ads = OutsideServices::Get().ads;
  if (!ads) return;
  ads->InitializeKit([](const std::vector<AdNetwork::AdapterState>& adapters) {
    for (const AdNetwork::AdapterState& adapter : adapters) {
      Log::Info("Ad adapter {0}: {1}, {2} ms{3}", adapter.name, adapter.ready ? "ready" : "not ready",
                adapter.latencyMillis, adapter.description.empty() ? "" : ", " + adapter.description);
    }
  });
}

void FollowSystemLanguage() {
  const std::string system = Device::SystemLanguage();
  // A system language that the texts do not have falls back to English, and the result is stored
  // as if it had been chosen.
  const std::string language = Localization::KnownLanguages().Contains(system) ? system : "English";
  Localization::SetLanguage(language);
  Preferences::SetString("Language", language);
}

// The player's choice holds until the device's own language changes, or the texts no longer have it.
void SettleLanguage() {
  const bool systemChanged = Preferences::GetString("LastSystemLanguage") != Device::SystemLanguage();
  // Stored before the early return, so that a change of the device's language overrides the
  // player's choice once. After a switch from English to French this start follows French; the
  // next compares French with French and keeps whatever the player has chosen since.
  Preferences::SetString("LastSystemLanguage", Device::SystemLanguage());
  const std::string chosen = Preferences::GetString("Language");
  if (systemChanged || !Localization::KnownLanguages().Contains(chosen)) return FollowSystemLanguage();
  Localization::SetLanguage(chosen);
}

}  // namespace

void GameStarter::OnCreate() {
  StartAdKit();
  InitPlugins();
  ClientUtil::InitSceneLoadedFunc();
  // Kept rather than acted on at once: the hub must still be hidden and the language set before
  // the message box at the end can be shown.
  std::string serverFailure;
  try {
    const LaunchOptions& launch = Application::Current().Options();
    GameServerClient::Instance().InitServerClient(
        ServerSettings::ForAddress(launch.serverUrl, launch.ownServerRunApart));
  } catch (const IoError& error) {
    serverFailure = error.what();
  }
  ScreenSleep::SetTimeout(kScreenSleepSeconds);
  CharacterManager::Instance()->Ready();
  titleScene->SetActive(true);
  titleScene->SetProgress(GetLocalStr("LOAD_LOCALIZATION"), true);
  if (const auto& push = OutsideServices::Get().push) push->Initialize(kPushAppId);
  // Without a server this chain does not begin, and masterTableLoaded stays false.
  if (serverFailure.empty()) {
    MasterTable::Instance().InitFromLocalData(BindWeak(&GameStarter::OnMasterDataLoaded));
  }
  HideHub();
  // A stored language is taken here as it stands; SettleLanguage checks it against the known
  // languages later, once the texts have been dealt with.
  if (Preferences::HasKey("Language")) {
    Localization::SetLanguage(Preferences::GetString("Language"));
  } else {
    FollowSystemLanguage();
  }
  if (serverFailure.empty()) return;
  Log::Error("The local server did not start: {0}", serverFailure);
  SetEnabled(false);
  ClientUtil::ShowPopupBox(GetLocalStr("UNABLE_TO_CONNECT_QUIT"), this, [] { Engine::Current().Quit(); });
}

void GameStarter::InitPlugins() {
  Util::SetTimeZoneOffset();
  GameSettings::Load();
  RememberedLogin::ProtectPlainPassword();
  UserActionAnalyzer::Instance().Initialize();
  PlatformManager::Instance()->Initialize();
}

void GameStarter::OnMasterDataLoaded() {
  mainMenu->ApplyUISkin(kStartSkin);
  // The local data alone does not count as loaded: the flag is set only in OnMasterDataUpdated,
  // after the server has been asked for newer tables.
  GameServerClient::Instance().FetchUpdatedMasterData(BindWeak(&GameStarter::OnMasterDataUpdated), mainMenu.Lock());
}

void GameStarter::OnMasterDataUpdated() {
  const MasterTable& table = MasterTable::Instance();
  const DateTime now = Util::GetServerTime();
  for (const auto& item : table.TimeLimitShop) {
    // Offers that are over need no picture, and one that ends at this very moment counts as over.
    if (DateTime(item->EndDate) > now) CacheIfOnCDN(item->Img);
  }
  // Stored because OfferUpdate takes the store link from the preferences, on this start or a later
  // one.
  Preferences::SetString("MarketUrl", table.GetMarketUrl());
  SoundManager::Instance()->ApplySoundHapticList(table.HapticTuples);
  AdManager::Instance().Init(table);
  // Set last, so that a version check waiting for the flag finds the table ready to give its store
  // link.
  masterTableLoaded = true;
}

void GameStarter::CacheIfOnCDN(const std::string& imgName) {
  if (imgName.starts_with("CDN-")) StartRoutine(CacheCDNData(imgName, false));
}

// The name is taken by value because the coroutine goes on after CacheIfOnCDN has returned; a
// reference to the caller's string could be gone by the time the error is logged.
Routine GameStarter::CacheCDNData(std::string imgName, bool force) {
  const std::string address = ClientUtil::ReplaceCDN(imgName);
  const std::optional<std::string> path = ClientUtil::TextureCachePath(address);
  // No path means no place to keep the picture, and a file already there is fetched again only
  // with `force`.
  if (!path || (File::Exists(*path) && !force)) co_return;
  // The cache path was made from the plain address; the random parameter belongs to the request
  // alone, so the same picture keeps the same file.
  const Ref<HttpCall> call = Http::Get(ClientUtil::RandomParamUrl(ClientUtil::EscapeUrl(address)));
  co_await Until([&] { return call->IsDone(); });
  if (call->Response().Ok()) {
    FileSaver::WriteBytesToFileAsync(call->Response().body, *path);
  } else {
    Log::Error("Data not found " + imgName);
  }
}

Routine GameStarter::Start() {
  SoundManager::Instance()->ApplySFXVolume();
  // Started before the texts and awaited only after them, so that the two overlap.
  const RoutineHandle versionCheck = StartRoutine(CheckVersion());
  LoadLocalization(GameServerClient::Instance().serverURL);
  PushSettings::InitPushMessageSettings();
  guestUsername = Device::UniqueId();
  const Ref<BackendClient> backend = GameServerClient::Instance().backendClient;
  // The state is noted before the wait for the version check, and the callback below decides by
  // this copy.
  const bool loggedIn = backend && backend->IsAuthenticated();
  co_await versionCheck;
  // A required update ends the start here, with the box from OfferUpdate still open and no login
  // behind it.
  if (needUpdateApp) co_return;
  CheckPublisherPolicy(BindWeak([loggedIn, this] {
    if (!loggedIn) return ShowLoginMenu(false);
    StartRoutine(OnServerLogin());
  }));
}

// A check that fails gives no verdict: the start goes on, and another follows.
Routine GameStarter::CheckVersion() {
  const PendingAnswer config;
  GameServerClient::Instance().backendClient->FetchConfig(config.Receiver());
  co_await config.Arrival();
  std::string newer;
  bool required = false;
  try {
    // A failed fetch is thrown so that it shares one handler with version texts that cannot be
    // parsed.
    if (config.Get().failed) throw IoError(config.Get().error);
    const std::string minimum = config.Get().result["MinClientVersion"].ToString();
    const std::string recommended = config.Get().result["RecommendClientVersion"].ToString();
    // The recommended version is weighed first and the minimum overrides it. For an app at 1.4
    // with 1.6 recommended, a minimum of 1.5 makes the offer name 1.5 and required; a minimum of
    // 1.3 leaves it at 1.6 and optional.
    if (Version::Parse(recommended) > MyVersion::GetVersion()) newer = recommended;
    required = Version::Parse(minimum) > MyVersion::GetVersion();
    if (required) newer = minimum;
  } catch (const Error&) {
    co_return RetryVersionCheck();
  }
  if (newer.empty()) co_return;
  // A link kept from an earlier start serves at once; only without one does the check wait for the
  // master data.
  if (Preferences::GetString("MarketUrl").empty()) {
    co_await Until([this] { return masterTableLoaded; });
    Preferences::SetString("MarketUrl", MasterTable::Instance().GetMarketUrl());
  }
  try {
    OfferUpdate(newer, required);
    // Reached only when the box could be opened, so a failed offer does not stop the start. A
    // value already true stays true, whatever a later check finds.
    needUpdateApp = needUpdateApp || required;
  } catch (const Error& error) {
    Log::Warning("The offer of a newer version cannot be shown: {0}", error.what());
    RetryVersionCheck();
  }
}

// A tenth of a second of real time after a failure the check runs afresh, and a further failure
// comes back here, so the attempts go on until one gives a verdict.
void GameStarter::RetryVersionCheck() { AfterRealSeconds(kVersionRetrySeconds, &GameStarter::CheckVersion); }

void GameStarter::OfferUpdate(const std::string& version, bool required) {
  // The link is copied into the callback when the box is made, so a later change of the preference
  // does not reach a box already open.
  const Callback openStore = [link = Preferences::GetString("MarketUrl")] { OptionPanel::OpenPage(link); };
  const std::string helpCaption = GetLocalStr("LABEL_CANT_FIND_CLIENT_VERSION");
  const std::string help = GetLocalStr("POPUP_RECOMMEND_CLIENT_VERSION3");
  if (required) {
    ClientUtil::ShowPopupBox(GetLocalStr("POPUP_MIN_CLIENT_VERSION", false, version), helpCaption, help, this,
                             openStore, true, TextAlignment::Automatic, TextAlignment::Left);
  } else {
    ClientUtil::ShowYesNoPopupBox(GetLocalStr("POPUP_RECOMMEND_CLIENT_VERSION", false, version), helpCaption, help,
                                  this, openStore, {}, 1, TextAlignment::Automatic, TextAlignment::Left);
  }
}

std::string GameStarter::LocalizationSuffix(std::string_view serverURL, std::string_view appVersion) {
  if (Text::Contains(serverURL, "live1")) return "Live1";
  if (Text::Contains(serverURL, "live2")) return "Live2";
  // A demo server goes by the minor number of the app's version: 1.3 is odd and gives "Live1", 1.4
  // gives "Live2". The tests run in order, so an address that also contains "live1" has already
  // been answered above.
  if (Text::Contains(serverURL, "demo")) return Version::Parse(appVersion).Minor() % 2 == 1 ? "Live1" : "Live2";
  return "";
}

void GameStarter::LoadLocalization(const std::string& serverURL) {
  // SettleLanguage goes along as the callback because it asks which languages the texts have.
  LocalizationLoader::LoadFromCacheOrDownload(SettleLanguage, LocalizationSuffix(serverURL, MyVersion::version()));
}

void GameStarter::CheckPublisherPolicy(Callback onAgree) {
  // With consent on record `onAgree` runs at once, within this call; otherwise it is handed to the
  // policy screen, and the login waits for that screen to call it.
  if (Preferences::GetInt("AgreePublisherPolicy") != 0) return onAgree();
  ClientUtil::LoadScene<PublisherPolicy>("PublisherPolicy", [onAgree](auto policy) { policy->Init(onAgree); }, this);
}

void GameStarter::ShowLoginMenu(bool lastAutoLogin) {
  titleScene->SetProgress("", false);
  const auto init = BindWeak([lastAutoLogin, this](Handle<LoginOption> login) {
    // Read before it is switched off: with `lastAutoLogin` this menu still gets the old setting,
    // while the next one finds 0.
    const bool autoLogin = Preferences::GetInt("AutoLogin", 1) != 0;
    if (lastAutoLogin) Preferences::SetInt("AutoLogin", 0);
    login->Init(guestUsername, titleScene, autoLogin);
    titleScene->SetProgress("", false);
  });
  ClientUtil::LoadScene<LoginOption>("LoginMenu", init, this);
}

void GameStarter::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A login reported by a screen starts the server login here first, and the message still goes on
  // to the hub.
  if (msg == EPopupMsg::ServerUserLoggedIn) StartRoutine(OnServerLogin());
  mainMenu->OnMessage(sender, msg, param);
}

void GameStarter::StackingRequest(const Ref<IPopup>&, const Ref<RequestData>&) {
  throw Error("The start-up has no world that a screen could ask for");
}
