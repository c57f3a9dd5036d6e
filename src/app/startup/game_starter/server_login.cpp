/*
 * Takes a player from a finished server login to the start of the game. OnServerLogin leads: it
 * fetches the player, waits for the admin data, the tutorial system and the characters, and then
 * starts OnEnterGame. FetchUserinfo reports through a shared Fetched, which receives either the
 * user or a failure text, and OnLoginFailed picks its reaction by that text. Preferences carry
 * what has to outlast a run, such as the player's id and the position in the rotation of title
 * layouts.
 */
#include "app/hub/game_manager.h"
#include "app/hub/main_menu.h"
#include "app/startup/game_starter.h"
#include "app/startup/my_version.h"
#include "app/startup/replace_data.h"
#include "app/startup/settings/option_panel.h"
#include "app/startup/title_scene.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/model/card_info.h"
#include "core/services/app_util.h"
#include "core/services/crash_notes.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/pending_answer.h"
#include "data/master/const_value.h"
#include "data/master/illustration_info.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_menu.h"
#include "features/shop/card_skin_set_page.h"
#include "platform/device/device_info.h"
#include "platform/device/preferences.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/characters/character_manager.h"
#include "ui/framework/screen.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr const char* kLoginAgain = "LoginAgain";
constexpr const char* kCriminal = "Criminal!";
constexpr double kAdminDataPatience = 10;  // seconds

Dict DeviceRecord() {
  return {{"DeviceUID", Device::UniqueId()},       {"DeviceName", Device::Name()},
          {"DeviceType", Device::kType},           {"DeviceModelName", Device::Model()},
          {"OS", Device::OperatingSystem()},       {"Language", Localization::Language()},
          {"ClientVersion", MyVersion::version()}, {"BundleID", ReplaceData::GetCurrent(ReplaceData::Type::BundleID)},
          {"Platform", Device::kPlatform}};
}

// Reduces a server message to a code that OnLoginFailed can tell apart. The criminal text passes
// through unchanged, an expired login becomes kLoginAgain, and whatever is left becomes
// GameBootFail.
std::string BootFailure(const std::string& message) {
  Log::Error("The game could not be booted: {0}", message);
  if (message == kCriminal) return kCriminal;
  return BackendAnswer::ShowsExpiredLogin(message) ? kLoginAgain : "GameBootFail";
}

}  // namespace

Routine GameStarter::OnServerLogin() {
  titleScene->SetProgress(GetLocalStr("GETTING_USER_DATA"), true);
  const auto fetched = New<Fetched>();
  co_await FetchUserinfo(fetched);
  const Ref<UserInfo> user = fetched->user;
  // A null user is what marks the failure; the text beside it only selects the reaction.
  if (!user) {
    co_await OnLoginFailed(fetched->failure);
    co_return;
  }
  co_await WaitForAdminData();
  // Figures that could not be prepared are no reason to keep the player out.
  co_await Until([] {
    const auto characters = CharacterManager::Instance();
    return TutorialSystem::Instance && (characters->IsReady() || characters->HasFailed());
  });
  // Tested after the waits, so a flag raised while they run still keeps the player from entering.
  if (needUpdateApp) co_return;
  // The badges of new goods are worked out once for each login, before any screen asks for them.
  ShopPageBase::InitNewNotiData(user);
  GachaMenu::InitNewNotiData();
  UpdateTitleSceneInfo(user);
  // Not awaited: the push settings are reported without waiting for this routine to finish.
  StartRoutine(OnEnterGame(user));
  user->ReportPushSettings();
}

Routine GameStarter::FetchUserinfo(Ref<Fetched> result) {
  GameServerClient& client = GameServerClient::Instance();
  const auto hasPlayer = [&] { return client.GetCurrentUser() && !client.GetCurrentUser()->GameUser.empty(); };
  // An account that shows no GameUser is refreshed before anything is created, and hasPlayer is
  // evaluated again afterwards. CreateUser is therefore called only if the refreshed account still
  // has no player.
  if (!hasPlayer()) {
    const PendingAnswer account;
    client.backendClient->RefreshUser(account.Receiver());
    co_await account.Arrival();
    if (account.Get().failed) {
      // Only an expired login is translated here. Other errors go on in their raw wording, and
      // OnLoginFailed logs those it does not know before it offers a retry.
      result->failure = account.Get().IsLoginExpired() ? kLoginAgain : account.Get().error;
      co_return;
    }
  }

  Dict device = DeviceRecord();
  if (!hasPlayer()) {
    const PendingAnswer creation;
    client.backendClient->CallFunction("CreateUser", device, creation.Receiver());
    co_await creation.Arrival();
    if (creation.Get().failed) {
      Log::Error("The player could not be created: {0}", creation.Get().error);
      result->failure = "CreateUserFail";
      co_return;
    }
    UserActionAnalyzer::Instance().OnCustomEvent("CreateUser");
  }

  const auto& push = OutsideServices::Get().push;
  // Added after the creation step, so the push id goes out with GameBoot but not with CreateUser.
  if (push && push->SubscriptionID()) device.Set("PushPlayerID", *push->SubscriptionID());
  const PendingAnswer boot;
  client.backendClient->CallFunction("GameBoot", device, boot.Receiver());
  co_await boot.Arrival();
  // A reply that is not a map counts as a failure too, because LoadPlayer is handed the result as
  // one.
  if (boot.Get().failed || !boot.Get().result.IsMap()) {
    result->failure = BootFailure(boot.Get().error);
    co_return;
  }

  // The player's cards are read against the master data, which must not change under them.
  co_await Until([this] { return masterTableLoaded; });
  client.LoadPlayer(
      boot.Get().result.AsMap(), [result](const Ref<UserInfo>& user) { result->user = user; },
      [result](const std::string& message) { result->failure = BootFailure(message); });
  // One of the two callbacks has to end this wait. An empty failure text would not, which is why
  // the message goes through BootFailure, whose result is never empty.
  co_await Until([&] { return result->user || !result->failure.empty(); });
  // Done before OnServerLogin resumes, so its later steps already find local data that belongs to
  // this player.
  if (result->user) AdoptUser(result->user);
}

void GameStarter::AdoptUser(const Ref<UserInfo>& user) {
  GameManager::Instance()->user_deprecated = user;
  // A device with no stored id counts as a change of player as well. The new id is written after
  // DeleteLocalData, so that the clean-up cannot take it away again.
  if (Preferences::GetString("GameUserObjID") != user->objectId) {
    GameManager::Instance()->DeleteLocalData();
    Preferences::SetString("GameUserObjID", user->objectId);
    user->LoadNotiData();  // those that came with the player were the previous one's
  }
  // The saved index may not fit this player's list: with three settings 0 to 2 are kept, while 3
  // falls back to 0.
  if (!user->BattleSetting.HasIndex(Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX"))) {
    Preferences::SetInt("CACHED_BATTLE_SETTING_INDEX", 0);
  }
  CrashNotes::SetUserMetadata("Nickname", user->Nickname);
  CrashNotes::SetUserMetadata("Language", Localization::Language());
  if (const auto& push = OutsideServices::Get().push) push->SetExternalUserID(user->objectId);
}

Routine GameStarter::OnLoginFailed(std::string failure) {
  if (failure == kLoginAgain) {
    mainMenu->Toast(GetLocalStr("SESSION_EXPIRED_LOGIN_AGAIN"));
    ShowLoginMenu(true);
  } else if (failure == "NoMorePremiumNewUser") {
    ShowSimplePremiumEndNoti(true);
  } else if (failure == kCriminal) {
    mainMenu->OnMessage({}, EPopupMsg::ShowCriminalPopup, {});
  } else {
    // These two codes were logged with the server's message where they were set, so they are not
    // logged twice.
    if (failure != "CreateUserFail" && failure != "GameBootFail") Log::Error("The login failed: {0}", failure);
    co_await ShowRetryBox();
    // Runs the whole login again, not just the step that failed; FetchUserinfo then decides afresh
    // whether a refresh or a creation is needed.
    AfterRealSeconds(1, &GameStarter::OnServerLogin);
  }
}

Routine GameStarter::ShowRetryBox() {
  return ClientUtil::LoadSceneAndWait<OkPopupBox>(
      "PopupBox", [](auto box) { box->SetText(GetLocalStr("UNABLE_TO_CONNECT_CHECK_RETRY")); }, this);
}

// The manager fails in silence and asks again only after minutes, which would look like a frozen title.
Routine GameStarter::WaitForAdminData() {
  const Handle<GameManager> manager = GameManager::Instance();
  while (true) {
    manager->InitAdminDataTime();
    // Each round has its own deadline in real time. A request made at 100 seconds is given up once
    // the clock passes 110, and after the box a new request starts a new deadline.
    const double deadline = FrameClock::RealNow() + kAdminDataPatience;
    co_await Until([&] { return manager->adminDataFetched || FrameClock::RealNow() > deadline; });
    if (manager->adminDataFetched) co_return;
    co_await ShowRetryBox();
  }
}

void GameStarter::ShowSimplePremiumEndNoti(bool withLogout) {
  ClientUtil::ShowPopupBox(GetLocalStr("LABEL_NOTI_PREMIUM_END"), this, [withLogout] {
    OptionPanel::OpenPage(MasterTable::Const()->AndroidMarketURL);
    if (!withLogout) return ClientUtil::AppQuit();
    Preferences::SetInt("AutoLogin", 0);
    GameManager::Instance()->LogoutAndQuit();
  });
}

void GameStarter::UpdateTitleSceneInfo(const Ref<UserInfo>& user) {
  if (user->RepresentCard) Preferences::SetString("TitleRepCard", user->RepresentCard->GetMasterCard()->Img);
  const std::string family = MasterTable::Const()->CurTitleSceneType;
  const auto layouts =
      MasterTable::Const()->TitleSceneInfos.Where([&](const Ref<TitleSceneInfo>& row) { return row->Type == family; });
  if (layouts.Empty()) {
    // With no layout for the current type, the stored one must not linger. The type and index keys
    // stay, so the rotation resumes if the same type gets layouts again.
    for (const char* key : {"TitleSceneInfo", "CollaboTitle", "CollaboTitleX"}) Preferences::DeleteKey(key);
    return;
  }
  const bool sameFamily = Preferences::GetString("TitleSceneType") == family;
  // Moves on by one layout for each login. With three layouts a stored 1 gives 2, and 2 wraps to
  // 0; after a change of type the count starts from 0 and gives 1. The clamp keeps the remainder
  // from going negative and the addition from overflowing.
  const int last = sameFamily ? std::clamp(Preferences::GetInt("TitleSceneInfoIndex"), 0, 1 << 30) : 0;
  const int index = (last + 1) % layouts.Count();
  Preferences::SetString("TitleSceneType", family);
  Preferences::SetInt("TitleSceneInfoIndex", index);
  Preferences::SetString("TitleSceneInfo", ToJson(layouts[index]));
  Preferences::SetString("CollaboTitle", layouts[index]->CollaboTitle);
  Preferences::SetString("CollaboTitleX", layouts[index]->CollaboTitleX);
}
