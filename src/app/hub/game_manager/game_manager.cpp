/*
 * Holds the manager's life cycle, its event lists and the regular fetch of the operators' data.
 * InitAdminDataTime starts the fetch, ApplyAdminData turns each successful reply into notices and
 * adminEvents, and GetCurrEvent merges those events with the master table's and the player's own.
 * Pausing or quitting reserves the device's reminders and coming back cancels them.
 * DeleteLocalData wipes the preferences except for a fixed set of keys.
 */
#include "app/hub/game_manager.h"

#include "core/json_binding.h"
#include "core/services/app_util.h"
#include "core/services/game_settings.h"
#include "core/services/singleton.h"
#include "core/util.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/platform_manager.h"
#include "data/master/enchant_event.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "platform/device/outside_services.h"
#include "platform/device/preferences.h"
#include "platform/scene/resources.h"
#include "ui/framework/app_services.h"

namespace {

// These belong to the device, so they outlast a change of player. The e-mail password is in the protected store.
const List<std::string> kKeptNumbers{"AgreePublisherPolicy", "CanIntroBattleSkip"};
const List<std::string> kKeptTexts{"LastSystemLanguage", "Language", "LastSteamID", "LastEmail"};

}  // namespace

Handle<GameManager> GameManager::Instance() { return Singleton<GameManager>(); }

void GameManager::OnCreate() {
  ClearAllLocalPush();
  GameSettings::Load();
}

// The reminders are computed from the player and the master constants, so both must be there;
// before the login there is nothing to reserve.
bool GameManager::CanRemind() const { return user_deprecated && !MasterTable::Instance().ConstValue.Empty(); }

void GameManager::OnAppPause(bool paused) {
  if (paused) {
    if (CanRemind()) ReserveLocalPushs();
    return;
  }
  ClearAllLocalPush();
  // The repeat exists only once InitAdminDataTime has started it. It is set again by real time:
  // 250 s after the last fetch the next comes in 50 s, and after 400 s the difference is -100,
  // which the lower bound turns into almost at once.
  if (HasCall("FetchAdminData")) {
    const double left = lastFetchAdminData + FETCH_ADMIN_DATA_RATE - FrameClock::RealNow();
    ScheduleAdminFetch(std::max(0.01f, static_cast<float>(left)));
  }
}

void GameManager::OnAppQuit() {
  if (!CanRemind()) return;
  // An earlier pause may have reserved already, so the old reminders go before new ones are made.
  ClearAllLocalPush();
  ReserveLocalPushs();
}

List<Ref<EnchantEvent>> GameManager::AllEvents() const {
  // A copy, so that adding to it leaves the master table alone.
  List<Ref<EnchantEvent>> events = MasterTable::Instance().EnchantEvent;
  if (user_deprecated) events.AddRange(user_deprecated->OwnEvent);
  events.AddRange(adminEvents);
  return events;
}

const List<Ref<EnchantEvent>>& GameManager::GetCurrEvent() {
  // The work is done once a frame, however many callers ask. Operators' events that arrive later
  // in the same frame show up from the next one.
  if (lastCurEventsFrameCount == FrameClock::Frame()) return curEvents;
  lastCurEventsFrameCount = FrameClock::Frame();
  const DateTime now = Util::GetServerTime();
  curEvents = AllEvents().Where([&](const Ref<EnchantEvent>& event) { return event->IsOpen(now); });
  curEvents.SortByDescending([](const Ref<EnchantEvent>& event) { return event->EndDate; });
  return curEvents;
}

void GameManager::DeleteLocalData() {
  List<std::string> numberKeys = kKeptNumbers;
  numberKeys.AddRange(EnumValues<PushMessageType>().Select(PushMessageKey));
  Map<std::string, int> numbers;
  Map<std::string, std::string> texts;
  // The kept values must be read before DeleteAll. Keys that were not set are left out, so they
  // stay unset afterwards instead of being written back with a default.
  for (const std::string& key : numberKeys.Where(Preferences::HasKey)) numbers.Set(key, Preferences::GetInt(key));
  for (const std::string& key : kKeptTexts.Where(Preferences::HasKey)) texts.Set(key, Preferences::GetString(key));

  Preferences::DeleteAll();
  for (const auto& [key, number] : numbers) Preferences::SetInt(key, number);
  for (const auto& [key, text] : texts) Preferences::SetString(key, text);
  Preferences::Save();
  ClearBattleProgress();
}

void GameManager::LogoutAndQuit() {
  PlatformManager::Instance()->LogoutAll([] {
    if (const auto& push = OutsideServices::Get().push) push->SetExternalUserID("");
    GameServerClient& client = GameServerClient::Instance();
    // Nobody to log out of the backend: a user without a session has none to end.
    if (!client.initialized() || !client.GetCurrentUser() || !client.IsAuthenticated()) return ClientUtil::AppQuit();
    AppServices::Get().WaitBoxOn();
    // The game quits from the callback, after the backend's logout; quitting right here would cut
    // that request short.
    client.Logout(ClientUtil::AppQuit);
  });
}

void GameManager::ReadMasterFile(const std::string& name, const TypeInfo& listType, void* rows) {
  const std::optional<std::string> text = Resources::ReadFile(name + ".json");
  if (!text) throw ArgumentError(Format("There is no master data file {0}", name));
  Util::ReadJson(*text, listType, rows);
}

void GameManager::AddNewRune(const std::string& runeID) {
  // A rune that some deck already holds is not new to the player.
  const auto holdsIt = [&](const Ref<BattleSetting>& deck) { return deck->RuneSetting.Contains(runeID); };
  if (!user_deprecated->BattleSetting.Any(holdsIt)) newRuneList.Add(runeID);
}

void GameManager::DeleteRune(const std::string& runeID) {
  List<Ref<RuneInfo>>& runes = user_deprecated->allRunes;
  const int index = runes.FindIndex([&](const Ref<RuneInfo>& rune) { return rune->objectId == runeID; });
  if (index >= 0) runes.RemoveAt(index);
}

void GameManager::InitAdminDataTime() {
  const DateTime longAgo(1999, 1, 1);
  // Set before the first fetch, which sends these times along. Nothing has been received yet, so
  // both start long in the past; ApplyAdminData moves on only the kinds that a reply contains.
  adminDataTimes = {{"NoticeInGame", longAgo}, {"AdminEvent", longAgo}};
  FetchAdminData();
  ScheduleAdminFetch(FETCH_ADMIN_DATA_RATE);
}

void GameManager::ScheduleAdminFetch(float firstAfter) {
  // Without this, another call would leave two repeats running side by side.
  CancelCalls("FetchAdminData");
  Every(firstAfter, FETCH_ADMIN_DATA_RATE, &GameManager::FetchAdminData).Named("FetchAdminData");
}

void GameManager::FetchAdminData() {
  // The time of asking, not of the answer: OnAppPause counts from it even when the request fails.
  lastFetchAdminData = FrameClock::RealNow();
  const auto onReply = [this](bool success, Dict& reply) {
    if (success) ApplyAdminData(reply);
  };
  GameServerClient::Instance().CallCloudFuncNonBlock("FetchAdminDataV2", BindWeak(onReply),
                                                     {{"DataTime", adminDataTimes}});
}

void GameManager::ApplyAdminData(const Dict& reply) {
  // A kind that the reply leaves out keeps its list and its time, while an empty list clears what
  // was there. Either way adminDataFetched is set at the end, which lets a waiting
  // ShowFullScreenNotice go on.
  if (const Value* list = reply.Find("NoticeInGame")) {
    adminDataTimes.Set("NoticeInGame", Util::GetServerTime());
    notices = list->AsList().Select(Util::RecordFrom<NoticeInGame>);
  }
  if (const Value* list = reply.Find("AdminEvent")) {
    adminDataTimes.Set("AdminEvent", Util::GetServerTime());
    adminEvents.Clear();
    for (const Ref<AdminEvent>& eventSwitch : list->AsList().Select(Util::RecordFrom<AdminEvent>)) {
      if (eventSwitch->Activatable()) SwitchOn(*eventSwitch);
    }
  }
  adminDataFetched = true;
}

void GameManager::SwitchOn(const AdminEvent& eventSwitch) {
  for (const Ref<EnchantEvent>& row : MasterTable::Instance().EnchantEvent) {
    if (row->SetID != eventSwitch.SetID) continue;
    // The dates and the parameter are changed on a copy, as the row belongs to the master table.
    // Several rows may share a SetID, and each of them is switched on.
    const Ref<EnchantEvent> event = New<EnchantEvent>(*row);
    event->BeginDate = eventSwitch.StartDate;
    event->EndDate = eventSwitch.EndDate;
    event->Param2 = eventSwitch.Param;
    adminEvents.Add(event);
  }
}
