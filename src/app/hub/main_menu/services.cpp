#include "app/hub/game_manager.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/main_menu.h"
#include "app/startup/settings/option_panel.h"
#include "app/tutorial/tutorial_system.h"
#include "battle/model/card_info.h"
#include "data/master/master_quest.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/meta/events/event_buttons.h"
#include "platform/device/preferences.h"
#include "ui/framework/boxes/noti_popup_view.h"
#include "ui/framework/boxes/wait_boxes.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kDeckSize = 27;
constexpr int kMythTier = 4;
constexpr int kMythCardQuest = 561;

bool IsUntouched(const Ref<BattleSetting>& deck) {
  int slot = 0;
  return deck->CardList.Count() == kDeckSize && deck->CardList.All([&](int cardID) { return cardID == slot++; });
}

}  // namespace

void MainMenu::WaitBoxOn() { waitBox->Open(this); }
void MainMenu::WaitBoxOff() { waitBox->Close(); }
void MainMenu::InvisibleWaitBoxOn() { waitBox_invisible->Open(this); }
void MainMenu::InvisibleWaitBoxOff() { waitBox_invisible->Close(); }

void MainMenu::Toast(const std::string& str, float posY, float showTime) { toast->ShowToast(str, posY, showTime); }

void MainMenu::ShowAdRemovedToast() {
  SoundManager::Instance()->PlaySfx(adRemovedToast->openSound);
  adRemovedToast->SetData(std::nullopt);
  adRemoveMembershipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
}

void MainMenu::ShowBattleLoading(int userLevel, const std::string& mod, int dungeonId) {
  if (!mod.empty()) SoundManager::Instance()->PlaySfx(battleEntranceClip);
  battleLoading->Apply(userLevel, mod, dungeonId);
  battleLoading.As<Component>()->SetActive(true);
  battleLoading.As<Component>()->Get<BlackBlocker>()->On();
}

bool MainMenu::IsBattleLoadingShown() const { return battleLoading && battleLoading.As<Component>()->IsActive(); }

void MainMenu::BattleLoadingFinished() {
  if (IsBattleLoadingShown()) battleLoading->OnLoadingFinished();
}

void MainMenu::HideBattleLoading() {
  if (IsBattleLoadingShown()) battleLoading.As<Component>()->Get<BlackBlocker>()->Off();
}

void MainMenu::ShowCriminalPopup() {
  showCriminalPopup = true;
  ClientUtil::ShowYesNoPopupBox(
      ClientUtil::GetLocalStr("BANNED_USER_INFORM"), this,
      [player = user] { OptionPanel::OpenSendMailWithParam(player, "BannedUser"); },
      [] { GameManager::Instance()->LogoutAndQuit(); });
}

bool MainMenu::IsPopupOpen(const std::string& popupName) {
  return GetPopups().Any([&](const Handle<IPopup>& popup) { return popup->GetName() == popupName; });
}

void MainMenu::ClosePopupsByName(const std::string& popupName) {
  CloseNewestFirst(GetPopups().Where([&](const Handle<IPopup>& popup) { return popup->GetName() == popupName; }));
}

void MainMenu::CloseNewestFirst(List<Handle<IPopup>> screens) {
  screens.Reverse();
  for (const Handle<IPopup>& screen : screens) {
    if (GetPopups().Contains(screen)) screen->Close();  // one may take others with it
  }
}

void MainMenu::ShowOption() {
  ClientUtil::LoadScene<OptionPanel>("OptionPopup", [player = user](auto panel) { panel->Init(player); }, this);
}

void MainMenu::OpenSocialMenu(int idx) {
  if (socialMenuIsOpening) return;
  socialMenuIsOpening = true;
  // A player without any deck has the plain skin.
  const auto& decks = user->BattleSetting;
  const int skin =
      decks.Empty() ? BattleSetting{}.UISkinID : decks.GetOr(myHome->curBattleSettingIndex, decks.First())->UISkinID;
  const auto opened = [this, skin](const Handle<ScenePopupController>& menu) {
    socialMenuIsOpening = false;
    menu->ApplyUISkin(skin);
  };
  // A menu that never comes must not block the next tap for the rest of the run.
  OpenByName("SocialMenu", "Init", {user, idx, Handle<MainMenu>(this)}, opened,
             [this] { socialMenuIsOpening = false; });
}

void MainMenu::ShowChargingStation(const std::string& ct) { OpenByName("ChargingStationPopup", "Apply", {ct, user}); }
void MainMenu::ShowStaminaChargingStation() { OpenByName("StaminaChargingStation", "Apply", {"Stamina", user}); }
void MainMenu::OpenCashChargingStation(bool hideGoToShop) {
  OpenByName("CashChargingStation", "Init", {user, hideGoToShop});
}
// The bar's shop and summon buttons rise onto the home while it shows, and are then the home's own: the home opens
// their screens and hears them first.
void MainMenu::OpenShopMenu() {
  if (IsHomeOpen() && myHome) return myHome->OpenShopMenu();
  OpenByName("ShopMenu", "Init", {user}, {}, {}, false);
}

// The station where `currency` is bought.
void MainMenu::OpenChargingStationFor(const std::string& currency, bool fromGacha,
                                      std::function<void(const Handle<ScenePopupController>&)> arrange) {
  const bool cash = currency == "Cash";
  const std::string scene = cash                    ? "CashChargingStation"
                            : currency == "Stamina" ? "StaminaChargingStation"
                                                    : "ChargingStationPopup";
  const List<Value> arguments = cash ? List<Value>{user, !fromGacha} : List<Value>{currency, user};
  ClientUtil::ScreenRequest request =
      ClientUtil::ScreenRequest::For<ScenePopupController>(scene, {}, Handle<MainMenu>(this));
  request.fill = [scene, cash, arguments, arrange](Handle<ScenePopupController> station) {
    if (arrange) arrange(station);
    if (!station->GetNode()->CallByName(cash ? "Init" : "Apply", arguments)) {
      Log::Error("The screen {0} has no {1} for what the hub gives it", scene, cash ? "Init" : "Apply");
    }
  };
  request.multiOpen = true;
  ClientUtil::OpenScreen(std::move(request));
}
void MainMenu::OnPvPBtn() { OpenByName("PvPMatchingPopup", "Init", {pvpBtn, "PvP"}); }
void MainMenu::OnPvPArenaBtn() { OpenByName("PvPMatchingPopup", "Init", {pvpArenaBtn, "PvPArena"}); }
void MainMenu::OpenSeasonPass() { OpenByName("SeasonPassPopup", "Init", {user, Value(), Value()}); }

// The step is the one of the moment of the tap.
void MainMenu::OpenLevelUpPack() { OpenByName("LevelUpPackagePopup", "Apply", {user->GetOldLevelUpPackStep(), user}); }

void MainMenu::OpenFirstPurchaseRewardPopup() { OpenByName("FirstPurchaseEventPopup", "Apply", {user}); }
void MainMenu::OpenNewUserPresent() { OpenByName("NewUserPresentPopup", "Init", {user}); }
void MainMenu::OpenCardCollectEventPopup() { OpenByName("CardCollectEventPopup", "Apply", {user}); }
void MainMenu::OpenEventGachaPopup() { OpenByName("EventGachaMenu", "Init", {user}); }
void MainMenu::OpenGachaMenu() {
  if (IsHomeOpen() && myHome) return myHome->OpenGachaMenu();
  OpenByName("GachaMenu", "Init", {user}, {}, {}, false);
}
void MainMenu::OpenPremiumBenefitPopup() { OpenByName("PremiumBenefitMenu", "Init", {user}); }

void MainMenu::OpenJumpingQuest() {
  const Ref<MasterDayProgressEvent> event = user->JumpingQuest ? user->JumpingQuest->GetMasterEvent() : nullptr;
  if (!event) return Log::Error("The player has no jumping quest to open");
  OpenByName("DayProgressQuestPopup", "Init", {user, event->Type});
}

void MainMenu::OpenZuduZorede() {
  OpenByName("ZuduZoredeEventPopup", "Apply", {user}, [this](const Handle<ScenePopupController>&) {
    if (zuduZoredeEvent->noti) zuduZoredeEvent->noti->SetActive(false);
  });
}

void MainMenu::OpenTripleMembershipPackage() { OpenByName("DoubleMemberSuggest", "Init", {user}); }

void MainMenu::OpenEventAttendance(const Ref<EventAttendanceInfo>& attendance) {
  OpenByName("EventAttendancePopup", "Init", {user, attendance});
}

void MainMenu::OpenConditionalPackShop() { OpenByName("ConditionalPackageList", "Init", {user}); }

void MainMenu::OpenByName(const std::string& scene, const std::string& method, List<Value> arguments,
                          std::function<void(const Handle<ScenePopupController>&)> opened, Callback failed,
                          bool multiOpen) {
  ClientUtil::ScreenRequest request =
      ClientUtil::ScreenRequest::For<ScenePopupController>(scene, {}, Handle<MainMenu>(this));
  request.fill = [scene, method, arguments, opened](Handle<ScenePopupController> screen) {
    if (!screen->GetNode()->CallByName(method, arguments)) {
      Log::Error("The screen {0} has no {1} for what the hub gives it", scene, method);
    }
    if (opened) opened(screen);
  };
  request.failCallback = std::move(failed);
  request.multiOpen = multiOpen;
  ClientUtil::OpenScreen(std::move(request));
}

// A screen open or still loading over the hub covers the buttons a lesson points at, and the lesson's cover takes every
// touch, that screen's own too: the lesson waits for it to close. Any screen still loading, even when another that was
// asked for with it has come. So too while the hub's buttons, or the home's that
// its lessons point at, are hidden: the home shows its own again after the screen that hid them, and offers it then.
void MainMenu::OfferFollowUpTutorial() {
  if (!ready || TutorialSystem::IsAnyShowing() || ClientUtil::IsAnySceneLoading() || !ui->IsActiveInScene()) return;
  if (GetPopups().Empty() || (CheckTopPopupName("MyHome") && myHome->myHomeUI->IsActiveInScene())) {
    StartFollowUpTutorial();
  }
}

void MainMenu::StartFollowUpTutorial() {
  if (CheckGacha9Tutorial()) return StartGacha9Tutorial();
  if (CheckUseCardTutorial()) return StartUseCardTutorial();
  if (CheckSelectionGachaTutorial()) return StartSelectionGachaTutorial();
  if (CheckMythCardTutorial()) StartMythCardTutorial();
}

bool MainMenu::CheckGacha9Tutorial() const {
  return user->allCards.Count() <= 35 && !user->EasterEggRewardHistory.Contains("Tutorial_Gacha9");
}

bool MainMenu::CheckUseCardTutorial() const {
  return !Preferences::HasKey("TutorialDone_UseCard") &&
         user->allCards.Count([](const Ref<CardInfo>& card) { return card->tier() < kMythTier; }) > kDeckSize &&
         Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX") == 0 && user->BattleSetting.All(IsUntouched);
}

bool MainMenu::CheckSelectionGachaTutorial() const {
  return !user->SelectionGachaList.Empty() && !user->EasterEggRewardHistory.Contains("Tutorial_SelectionGacha");
}

// The lesson leads to the myth hero on the throne of the deck that the table shows. Without one there it would wait
// for a touch on a card that is not there, under a cover that holds every other touch: it waits for the hero instead.
bool MainMenu::CheckMythCardTutorial() const {
  if (!MasterTable::Instance().MasterQuest[kMythCardQuest]->IsFinished(user) ||
      user->EasterEggRewardHistory.Contains("MythCardTutorial")) {
    return false;
  }
  const Ref<BattleSetting> deck = user->BattleSetting.GetOr(Preferences::GetInt("CACHED_BATTLE_SETTING_INDEX"));
  const Ref<CardInfo> myth = deck && deck->MythCard > 0 ? user->GetCardInfo(deck->MythCard) : nullptr;
  return myth && myth->tier() == kMythTier;
}

void MainMenu::StartGacha9Tutorial() { TutorialSystem::Instance->StartTutorial("Gacha9"); }
void MainMenu::StartSelectionGachaTutorial() { TutorialSystem::Instance->StartTutorial("SelectionGacha"); }

void MainMenu::StartUseCardTutorial() {
  TutorialSystem::Instance->StartTutorial(CheckTopPopupName("MyHome") ? "UseCard_Home" : "UseCard");
}

void MainMenu::StartMythCardTutorial() {
  TutorialSystem::Instance->StartTutorial(CheckTopPopupName("MyHome") ? "MythCard_Home" : "MythCard");
}
