/*
 * Connects the lower layers to the running hub. The constructor installs this object as the answer
 * to three host interfaces, creates the live rooms and sets a few hooks, and the destructor undoes
 * it all in reverse. In between, nearly all the work is forwarding to the hub, the game manager or
 * the tutorial system, looked up anew at each call. Some calls fall back to a neutral answer when
 * their target is absent, while others need it to exist, so check which kind a method is before
 * calling it early or late.
 */
#include "app/hub/hub_hosts.h"

#include "app/hub/game_manager.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/live_rooms.h"
#include "app/hub/main_menu.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/scene/informal_start.h"
#include "core/services/app_util.h"
#include "core/util.h"
#include "data/client/outside/user_action_analyzer.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/dungeon_name.h"
#include "data/master/general_reward.h"
#include "features/cards/book/card_book.h"
#include "features/meta/events/event_buttons.h"
#include "features/online/friends/friend_manager.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "ui/framework/parts/content_blocker.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kHomeSelectorDelay = 0.175f;  // seconds, for the home to come up

// Pop-ups that come without a listener of their own report to the hub.
PopupListener ListenerOrHub(const Ref<Object>& listener) {
  return listener ? PopupListener(listener.Cast<IPopupMsgListener>()) : MainMenu::Instance;
}

}  // namespace

// The hooks set here look up their targets when they are called, so the hub need not exist yet.
HubHosts::HubHosts() {
  AppServices::Install(this);
  RulesHost::Install(this);
  ServerClientHost::Install(this);
  InformalBattle::Install(&StartInformalBattle);
  rooms_ = New<LiveHubRooms>();
  // Handed over as a plain pointer; rooms_ is what keeps the object alive, so the destructor has
  // to withdraw it before letting go.
  HubRooms::Install(rooms_.Get());
  PvPPage::goodFriends = [] { return FriendManager::Instance().goodFriends; };
  SetNotYetNotice([](std::string_view) {
    // The notice can be raised while no hub is up, and is then dropped.
    if (MainMenu::Instance) MainMenu::Instance->Toast(ClientUtil::GetLocalStr("HUB_NOT_YET"));
  });
}

HubHosts::~HubHosts() {
  SetNotYetNotice({});
  PvPPage::goodFriends = {};
  // Withdraws the rooms only if they are still the installed ones, so that a set installed later
  // by someone else stays in place.
  if (HubRooms::Get() == rooms_.Get()) HubRooms::Install(nullptr);
  // Giving up this reference lets the rooms be destroyed, and their destructor leaves whatever is
  // still joined. The three host interfaces are still installed at this point.
  rooms_ = nullptr;
  InformalBattle::Install({});
  ServerClientHost::Install(nullptr);
  RulesHost::Install(nullptr);
  AppServices::Install(nullptr);
}

Handle<ScenePopupController> HubHosts::Hub() { return MainMenu::Instance; }
// This and the toast, wait box and battle loading calls below use the hub unchecked, so they are
// valid only while one exists. Hub() itself may return an empty handle.
Handle<Camera> HubHosts::WorldCamera() { return MainMenu::Instance->worldCam; }
void HubHosts::Toast(const std::string& text, float posY, float showTime) {
  MainMenu::Instance->Toast(text, posY, showTime);
}
void HubHosts::WaitBoxOn() { MainMenu::Instance->WaitBoxOn(); }
void HubHosts::WaitBoxOff() { MainMenu::Instance->WaitBoxOff(); }
void HubHosts::InvisibleWaitBoxOn() { MainMenu::Instance->InvisibleWaitBoxOn(); }
void HubHosts::InvisibleWaitBoxOff() { MainMenu::Instance->InvisibleWaitBoxOff(); }
bool HubHosts::IsBattleLoadingShown() { return MainMenu::Instance->IsBattleLoadingShown(); }
void HubHosts::BattleLoadingFinished() { MainMenu::Instance->BattleLoadingFinished(); }
void HubHosts::HideBattleLoading() { MainMenu::Instance->HideBattleLoading(); }
void HubHosts::SaveBattleProgress(GameMaster& master) { GameManager::Instance()->SaveBattleProgress(master); }
void HubHosts::ClearBattleProgress() { GameManager::Instance()->ClearBattleProgress(); }
void HubHosts::OpenReplay(List<Ref<UserAction>> actions, const Ref<BattleSnapShot>& start,
                          const Handle<ScenePopupController>& father) {
  GameManager::OpenReplay(actions, start, father);
}
bool HubHosts::IsTutorialShowing() { return TutorialSystem::IsAnyShowing(); }
bool HubHosts::IsTutorialStepShowing(const std::string& tag) {
  return TutorialSystem::Instance && TutorialSystem::Instance->IsShowing(tag);
}
void HubHosts::StartTutorial(const std::string& tag) { TutorialSystem::Instance->StartTutorial(tag); }
bool HubHosts::WasTutorialOffered(const std::string& tag) {
  // OfferedOnce gives a pointer to the stored flag. Null, whether from an absent tutorial system
  // or from the lookup itself, reads as not offered.
  const bool* offered = TutorialSystem::Instance ? TutorialSystem::Instance->OfferedOnce(tag) : nullptr;
  return offered && *offered;
}
void HubHosts::MarkTutorialOffered(const std::string& tag) {
  // Writes straight through the pointer into the tutorial system's own flag; with no flag to write
  // to, the call does nothing.
  if (bool* offered = TutorialSystem::Instance ? TutorialSystem::Instance->OfferedOnce(tag) : nullptr) *offered = true;
}
void HubHosts::InitBatchExtraction(const Handle<Component>& row) {
  // Does nothing outside a running tutorial system, so a list row can call it unconditionally.
  if (TutorialSystem::Instance) TutorialSystem::Instance->InitBatchExtraction(row.As<UIListItemExtractCardBook>());
}
bool HubHosts::IsNewsFeedBadgeShown() {
  // Each link is tested before the next is used, so a hub without the badge reads as not shown.
  return MainMenu::Instance && MainMenu::Instance->newsFeedNoti && MainMenu::Instance->newsFeedNoti->IsActive();
}
bool HubHosts::TutorialHoldsMailFetch() { return TutorialSystem::Instance && TutorialSystem::Instance->waitMailFetch; }

namespace {

// Hands a battle's messages and events on to the tutorial that the battle started.
struct TutorialEar final : Object, IGameMessageListener, IEventListener {
  // The tutorial system is looked up for each message, so an ear that outlives it simply goes
  // quiet.
  void ListenMessage(const Ref<GameMessage>& message) override {
    if (TutorialSystem::Instance) TutorialSystem::Instance->ListenMessage(message);
  }
  void OnEvent(const std::string& evt, int64_t customValue, int64_t addCount, const std::string& condition) override {
    if (TutorialSystem::Instance) TutorialSystem::Instance->OnEvent(evt, customValue, addCount, condition);
  }
};

}  // namespace

// The ear keeps no link to the tag or the battle: it passes on whatever it hears to the current
// tutorial system. The caller gets it as a plain Object and has to register it as a listener for
// anything to reach the tutorial.
Ref<Object> HubHosts::StartBattleTutorial(const std::string& tag, const Handle<ScenePopupController>& battle) {
  TutorialSystem::Instance->StartTutorial(tag, battle);
  return New<TutorialEar>();
}

void HubHosts::EndBattleTutorial() {
  // A tutorial without stopWhenBattleEnd carries on after the battle.
  if (TutorialSystem::Instance && TutorialSystem::Instance->stopWhenBattleEnd) TutorialSystem::Instance->StopTutorial();
}
void HubHosts::PlayWorldMapBGM() { MainMenu::Instance->PlayWorldMapBGM(); }
void HubHosts::SetLobbyBGM(const std::string& clipName) { MainMenu::Instance->SetLobbyBGM(clipName); }

bool HubHosts::HasFullScreenNotice(const Ref<UserInfo>& user) {
  return !GameManager::Instance()->GetFullScreenNotice(user).Empty();
}

List<Ref<NoticeInGame>> HubHosts::GetFullScreenNotice(const Ref<UserInfo>& user) {
  return GameManager::Instance()->GetFullScreenNotice(user);
}

void HubHosts::ShowFullScreenNotice(const Handle<ScenePopupController>& father) {
  const Handle<GameManager> manager = GameManager::Instance();
  // The routine is started on the manager, not on the father, so it is the manager that runs it.
  // The user is the manager's current one, whereas the two queries above take theirs from the
  // caller.
  manager->StartRoutine(manager->ShowFullScreenNotice(father, manager->user_deprecated));
}

// The home's own badge buttons are where the selector grows from.
void HubHosts::HideBoardDiceBadge() {
  const Handle<MainMenu> hub = MainMenu::Instance;
  if (hub && hub->zuduZoredeEvent && hub->zuduZoredeEvent->noti) hub->zuduZoredeEvent->noti->SetActive(false);
}

void HubHosts::HideSearchButton(bool arena) {
  const Handle<MainMenu> hub = MainMenu::Instance;
  // With no hub the handle stays empty and the check below skips it.
  const Handle<Node> button = !hub ? Handle<Node>() : arena ? hub->pvpArenaBtn : hub->pvpBtn;
  if (button) button->SetActive(false);
}

// Reads as 0 without a hub, and the setter then drops its value, so a count set too early is not
// remembered.
int HubHosts::KnownHeroCount() { return MainMenu::Instance ? MainMenu::Instance->oldAllCardCount : 0; }

void HubHosts::SetKnownHeroCount(int count) {
  if (MainMenu::Instance) MainMenu::Instance->oldAllCardCount = count;
}

// Goes to the home first and opens the selector after a short delay, because the selector is
// opened from the home's own controls. The invisible wait box covers the gap, and the delayed call
// takes it off before opening anything.
void HubHosts::OpenHomeSelector(bool cardBacks, int focusItemID) {
  const Handle<MainMenu> hub = MainMenu::Instance;
  hub->InvisibleWaitBoxOn();
  hub->OnHomeBtn();
  hub->After(kHomeSelectorDelay, [hub, cardBacks, focusItemID] {
    hub->InvisibleWaitBoxOff();
    // Read after the delay rather than captured before it, when the home might not have come up.
    const Handle<MyHomeMenuController> home = hub->myHome;
    if (cardBacks) return home->OpenCardBackSelectorWithFocusItem(home->cardBackNoti->Parent(), focusItemID);
    home->OpenUISkinSelectorWithFocusItem(home->uiSkinNoti->Parent(), focusItemID);
  });
}

Ref<UserInfo> HubHosts::CurrentUser() {
  const Handle<GameManager> manager = GameManager::Instance();
  // No manager means no user, so callers must accept null.
  return manager ? manager->user_deprecated : nullptr;
}

List<Ref<EnchantEvent>> HubHosts::GetCurrEvent() { return GameManager::Instance()->GetCurrEvent(); }

std::string HubHosts::GetDungeonName(const std::string& gameMod, const std::string& modID) {
  // The leading :: picks the free function; without it the method would call itself.
  return ::GetDungeonName(gameMod, modID);
}

int HubHosts::SelectedOutpostHardLevel() { return Preferences::GetInt("OutpostHardLevel"); }

void HubHosts::ShowMessage(const std::string& text, Callback onOk, const Ref<Object>& listener) {
  ClientUtil::ShowPopupBox(text, ListenerOrHub(listener), std::move(onOk));
}

void HubHosts::ShowCriminalPopup() { MainMenu::Instance->Send(EPopupMsg::ShowCriminalPopup); }

void HubHosts::ShowSpecialEventReward(const Dict& reward, const std::string& titleKey) {
  // The entry goes as it came, with its reward keys, and the pop-up looks its title up.
  MainMenu::Instance->StartRoutine(
      ClientUtil::ShowRewardPopup(MainMenu::Instance, List<Value>{Value(reward)}, titleKey));
}

void HubHosts::ShowShortage(const std::string& message, const ShortagePrompt& prompt) {
  // A shortage is only announced: there is no callback for OK, and of the prompt only the listener
  // is used.
  ShowMessage(message, {}, prompt.listener);
}

// Asks first, and opens the charging station only on a yes; a no does nothing.
void HubHosts::OfferCharging(const Ref<UserInfo>&, const std::string& currency, const std::string& question,
                             const ShortagePrompt& prompt) {
  constexpr int kBoxSortOrder = 1;
  // Only the question box gets the default order. A prompt without an order shows the box at 1,
  // while the station below receives the prompt's value as it is, kUnset included.
  const int sortOrder = prompt.sortingOrder == ShortagePrompt::kUnset ? kBoxSortOrder : prompt.sortingOrder;
  // Takes the prompt by copy, since the station opens long after this call has returned.
  const auto arrange = [prompt](const Handle<ScenePopupController>& station) {
    station->ApplySceneSortAndDepth(prompt.sortingLayer, prompt.sortingOrder, prompt.depth, prompt.layer);
  };
  ClientUtil::ShowYesNoPopupBox(
      question, ListenerOrHub(prompt.listener),
      [currency, fromGacha = prompt.fromGacha, arrange] {
        MainMenu::Instance->OpenChargingStationFor(currency, fromGacha, arrange);
      },
      {}, sortOrder, TextAlignment::Automatic, prompt.sortingLayer);
}

void HubHosts::QuitApp() { ClientUtil::AppQuit(); }

void HubHosts::ApplyMyFriendInfo(const Dict& values) {
  // Copies into the existing friend record, so whoever holds that record sees the new values.
  Util::CopySameNameValues(values, *FriendManager::Instance().friendInfo);
}

void HubHosts::ApplyBlockedContents(const List<std::string>& tags) {
  // Has to come first, as the haptic check below asks about the list just applied. Haptics are
  // only ever switched off here; a later list without the block does not turn them on again.
  ContentBlocker::Apply(tags);
  // A block of all contents stops the haptics too.
  if (ContentBlocker::CheckBlocking("Haptic") && SoundManager::UseHaptic()) SoundManager::BlockHaptic();
}

void HubHosts::NoteNewRune(const std::string& runeID) { GameManager::Instance()->AddNewRune(runeID); }

void HubHosts::LogAnalyticsEvent(const std::string& name, const Dict& parameters) {
  UserActionAnalyzer::Instance().AnalyticsLogEvent(name, parameters);
}
