/*
 * Starts, drives and tears down the hub's main screen. OnCreate sets up what needs no player, Init
 * takes the player and passes it to the bars, menus and listeners, and OnEnterGame shows the hub
 * and starts its timed updates; since OnEnterGame reads user, Init has to come first. Afterwards
 * OnFrame turns input into back presses and fast-forward, while OnLateFrame keeps the back button
 * in step with the front screen. The bars' visibility rests on a shared counter,
 * emersiveModeCount, so requests to hide them can overlap.
 */
#include "app/hub/game_manager.h"
#include "app/hub/home/main_card_table.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/hub_hosts.h"
#include "app/hub/main_menu.h"
#include "app/hub/resume_battle.h"
#include "app/hub/top_bar.h"
#include "app/startup/title_scene.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/shortcuts.h"
#include "app/world_map/world_map.h"
#include "battle/view/results/skip_result.h"
#include "core/services/app_util.h"
#include "core/util.h"
#include "data/master/enchant_event.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/meta/achievement_manager.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/quests/guide_quest.h"
#include "features/online/friends/friend_manager.h"
#include "features/shop/banners.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/spring.h"
#include "platform/scene/tweener.h"
#include "ui/framework/boxes/wait_boxes.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/motion/motion_effects.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/ui_skin.h"

namespace {

constexpr float kMailSeconds = 100;
// Multiplies DefaultTimeScale rather than replacing it: a default of 1.5 gives 4.5 while the
// screen is pressed.
constexpr float kFastForward = 3;
constexpr float kImmersionSlide = 150;

}  // namespace

void MainMenu::OnCreate() {
  Instance = this;
  Engine::Current().Use<HubHosts>();
  cam = Camera::Interface();
  shaker = cam->GetOrAdd<Shaker>();
  grayScale = cam->GetOrAdd<Grayscale>();
  grayScale->Stop();
  worldMapDragger->afterDragCallback = BindWeak(&MainMenu::OnWorldMapDrag);
  // The map can't be dragged until OnEnterGame enables it; after that, an opening screen disables
  // it and the close of the last one enables it again.
  worldMapDragger->SetEnabled(false);
  backBtnFrameAnchors = backBtn->Get<Widget>()->anchors;
  SetBackBtnUILayer(false);
  // The buttons stay invisible until FetchUserMail gets its first reply and fades them in.
  socialBtns->SetAlpha(0);
  LinkWorldMap();
}

void MainMenu::OnDestroy() {
  // Dropped before the rooms are left, so that nothing the leaving sets off can call back into a
  // hub that is going away.
  chatRoomCallback = nullptr;
  guildRoomCallback = nullptr;
  if (HubRooms* rooms = HubRooms::Get()) {
    rooms->LeaveGuildLobbyRoom();
    rooms->LeaveGuildRoom();
    rooms->LeaveAll();
  }
  // Another hub may already have put itself here in its own OnCreate; clearing without the check
  // would wipe out that newer pointer.
  if (Instance == this) Instance = nullptr;
  ClientUtil::ClearSceneLoadedFunc();
}

void MainMenu::OnAppPause(bool paused) {
  if (HubRooms* rooms = HubRooms::Get(); rooms && rooms->IsLobbyJoined()) {
    const char* message = paused ? "Pause" : "Resume";
    rooms->SendToLobby(message);
    Log::Info("lobbyRoom {0}", message);
  }
  // A popup that is due waits for the return to the app, since it would go unseen while the app is
  // paused.
  if (!paused && showCriminalPopup) ShowCriminalPopup();
}

void MainMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  if (gachaBroadcaster) gachaBroadcaster->Apply(user);
  topbar->Apply(user, this);
  if (guideQuestViewer) guideQuestViewer->father = this;
  AchievementManager::Instance().SetUserInfo(user, this);
  // Made once and kept: a repeated Init binds the same listener to the new player.
  if (!seasonPassQuestListener) seasonPassQuestListener = New<SeasonPassQuestListener>();
  seasonPassQuestListener->Init(user, this);
  for (const Handle<SlidePanelMenu>& menu : SideMenus()) {
    menu->SetActive(true);
    menu->Init(user, this);
  }
  // The strip of toasts holds back the passes' toasts while their menu is open, and every toast while the hub waits
  // (its wait box, a battle's loading).
  if (const Handle<DiaryMenu> diary = diaryMenu.As<DiaryMenu>(); diary && diary->toast) {
    diary->toast->passMenu = passMenu;
    // The toast can outlive the hub, so the test holds a weak handle instead of this. Once the hub
    // is gone it answers false and the toasts are no longer held back.
    diary->toast->isHeld = [hub = Handle<MainMenu>(this)] {
      return hub && ((hub->waitBox && hub->waitBox->IsOpen()) || hub->IsBattleLoadingShown());
    };
  }
  UpdateBackBtn();
  // The table's skin may change the home's music.
  if (const auto music = MainCardTable::Instance ? MainCardTable::Instance->Get<UISkinBGM>() : nullptr) {
    music->SetMainMenuBGMCallback(BindWeak(&MainMenu::SetLobbyBGM));
  }
  // Comes after the music callback is set, so that a skin with its own music can report it to
  // SetLobbyBGM while it is being applied.
  ApplyHomeSkin();
  UpdateOptionNoti();
  UpdateUserInfoNoti();
  UpdateNewFeedNoti();
  FetchFriends();
  ConnectRooms();
  if (worldMapShortcut) worldMapShortcut->Init(user, WorldMap::Instance);

  // The badge stays off until a fetch has shown whether there is mail to announce.
  mailNoti->SetActive(false);
  tweenMailBtn->from = mailBtnBack->GetColor();
  Every(0.5f, kMailSeconds, &MainMenu::FetchUserMail);
  Send(EPopupMsg::ShowSocialBtns, {false});
  UpdateMailButtonColor();
}

void MainMenu::LinkWorldMap() {
  // The map gets callbacks instead of the hub itself. Those without a result are bound weakly and
  // simply do nothing once the hub is gone; the two music ones must return something, so they hold
  // a handle and fall back to an empty name. The search includes inactive nodes because the map
  // may not be switched on yet.
  GetInChildren<WorldMap>(Search::WithInactive)->hubLink = {
      .isBusy = [] { return TutorialSystem::IsAnyShowing() || Instance->GetPopupCount() > 0; },
      .showBackButton = BindWeak([this](bool show) { backBtn->SetActive(show); }),
      .worldMapMusic = [self = Handle<MainMenu>(this)] { return self ? self->GetWorldMapBGMClipName() : ""; },
      .defaultWorldMapMusic = [self = Handle<MainMenu>(this)] { return self ? self->worldMapBgmClipName : ""; },
      .tellHome = BindWeak([this](const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
        myHome->OnMessage(sender, msg, param);
      }),
  };
}

// Needs the player from Init, and an index from the home menu that lies within BattleSetting.
void MainMenu::ApplyHomeSkin() { ApplyUISkin(user->BattleSetting[myHome->curBattleSettingIndex]->UISkinID); }

void MainMenu::FetchFriends() {
  user->CallCloudFunction("FetchMyFriends", {}, BindWeak([this](const CloudResult& result) {
                            // A failed call or a reply without the list leaves the friends known
                            // so far untouched.
                            if (result.failed || !result.reply.Contains("FriendList")) return;
                            user->FriendInfos = result.reply["FriendList"].AsList().Select(FriendManager::ReadPlayer);
                            // An empty list is stored, but achievements hear only of a count of
                            // one or more.
                            if (user->FriendInfos.Empty()) return;
                            AchievementManager::Instance().OnEvent("FriendCount", user->FriendInfos.Count());
                            if (const Handle<DiaryMenu> diary = diaryMenu.As<DiaryMenu>()) diary->UpdateAchieveList();
                          }));
}

void MainMenu::OnEnterGame() {
  ui->SetActive(true);
  ui2->SetActive(true);
  if (const Handle<WorldMapSkyDive> dive = WorldMap::Instance ? WorldMap::Instance->skyDive : nullptr) {
    dive->SetActive(true);
    dive->DiveNow();
  }
  // Raises the counter to 1 and puts the bars away at once. The delayed call below is its
  // counterpart: after a second it brings the counter back to 0 and slides the bars in, so neither
  // may be dropped without the other.
  SetEmersiveMode(true, 0);
  Send(EPopupMsg::ShowLeftSideButton, {true});
  // The map starts its move to the first position at 0.7 seconds, before the bars begin to return
  // at 1 second.
  firstCamPosRoutine = After(0.7f, [this] {
    worldMapDragger->SetEnabled(true);
    Spring::Move(worldMapDragger, kFirstMapPosition, 1.5f);
  });
  After(1, &MainMenu::SetEmersiveMode, false, 0.1f);

  // The ticker starts asking for other players' summons only once the game shows.
  if (gachaBroadcaster) gachaBroadcaster->SetActive(true);
  if (banner) banner->Init(user, this);
  UpdateLeftTopBtns();
  UpdateShopNoti();
  UpdateGachaNoti();
  if (guideQuestViewer) guideQuestViewer->UserinfoUpdated(user);
  OfferUnfinishedBattle();
  if (user->SkipInfo && !user->SkipInfo->Mod.empty()) ResumeSkip();
  Every(0.01f, 1, &MainMenu::UpdateByTime);
  PlayWorldMapBGM();
  // A deep copy, so that later changes to the player's packages don't alter this snapshot as well.
  oldConditionalPackageInfos = Util::DeepCopy(user->CurConditionalPackages);
  // The baseline for spotting new cards: HubMessages::OnClosed compares the player's count with it
  // when a reward popup closes.
  oldAllCardCount = user->allCards.Count();
}

// A skip whose end was never answered: its pick is dealt again.
void MainMenu::ResumeSkip() {
  // The scene loads later, so the callback keeps its own reference to the player instead of
  // reading the hub's.
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<SkipResult>("SkipResult", [player](Handle<SkipResult> result) { result->Init(player); }, this);
}

void MainMenu::OfferUnfinishedBattle() {
  // A seed that isn't empty marks a battle that can be resumed. Without one, the offer closes and
  // the stored battle progress is cleared too, so nothing stale is left behind.
  if (!user->LastBattleSeed.empty()) return resumeBattle->Open(user, this);
  resumeBattle->Close();
  GameManager::Instance()->ClearBattleProgress();
}

void MainMenu::UpdateResumeBattle() { resumeBattle->ui->SetActive(GetPopups().Empty()); }

void MainMenu::FetchUserMail() {
  // Skipping a turn loses nothing, because the repeating timer asks again after kMailSeconds.
  if (TutorialSystem::Instance && TutorialSystem::Instance->waitMailFetch) return;
  user->FetchMails(BindWeak([this](const List<Ref<UserMail>>&) {
    Tween::Alpha(socialBtns, 1, 0.1f).Eased(Ease::OutSine);
    UpdateMailNoti();
    TellOpenScreens(EPopupMsg::UserMailFetched, {});
  }));
}

void MainMenu::TellOpenScreens(EPopupMsg msg, const List<Value>& param) {
  // A copy: a screen may close or open others as it listens.
  for (const Handle<IPopup>& popup : List(GetPopups())) {
    if (const auto listener = popup.As<IPopupMsgListener>()) listener->OnMessage(this, msg, param);
  }
}

void MainMenu::OnFrame() {
  if (eventButtonArea && leftTopBtnGrid && eventButtonArea->Height() != eventColumnFittedHeight) FitEventColumn();
  // A tutorial stops the back button only while its blocker is active; one that shows without it
  // lets the press through.
  if (Input::BackPressed() && !(TutorialSystem::IsAnyShowing() && TutorialSystem::Instance->blocker->IsActive())) {
    OnBack();
  }
  if (!FFMode) return;
  const float fast = kFastForward * DefaultTimeScale;
  // Pressing raises the clock to the fast speed and releasing lowers it to the default. The
  // comparisons avoid needless writes, and on release a clock already slower than the default is
  // left alone.
  if (Input::IsDown() && FrameClock::Scale() < fast) FrameClock::SetScale(fast);
  if (!Input::IsDown() && FrameClock::Scale() > DefaultTimeScale) FrameClock::SetScale(DefaultTimeScale);
}

// A page that hid itself under a screen it opened shows again only once the hub has heard that screen close: the back
// button follows the screen in front as it shows or hides, whenever that happens in the frame. Such a page may hand
// its closing back to the hub only as it shows again, after the hub heard the close, so the button is asked for anew.
void MainMenu::OnLateFrame() {
  const List<Handle<IPopup>> screens = GetPopups();
  const Handle<IPopup> top = screens.Empty() ? Handle<IPopup>() : screens.Last();
  const Handle<ScenePopupController> page = top.As<ScenePopupController>();
  // With no screen open, or a front one that is not a ScenePopupController, this is false.
  const bool shown = page && page->GetNode()->IsActive();
  if (top != backBtnTopSeen || shown != backBtnTopShown) UpdateBackBtn();
  if (BareDrawerOut() != backBtnDrawerSeen) UpdateBackBtn();
  FitBackBtnToBox();  // the box is laid out anew as the screen's size changes
}

void MainMenu::OnBack() {
  if (TitleScene::IsOn() || IsBattleLoadingShown()) return;
  // One press does one thing, in this order: close an open side menu, close the profile, then deal
  // with the front screen or offer to quit. A side menu with a popup of its own is passed over, so
  // the press goes on to the later steps.
  for (const Handle<SlidePanelMenu>& menu : SideMenus()) {
    if (menu->slider->IsOpen() && !menu->ExistPopup()) return menu->slider->Close();
  }
  if (topbar->CloseProfile()) return;
  if (GetPopups().Empty()) {
    ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("QUIT_CONFIRM"), this, ClientUtil::AppQuit);
  } else if (GetTop()->CanClose()) {
    GetTop()->ReqClose();
  }
}

void MainMenu::SetEmersiveMode(bool emersiveMode, float tweenTime) {
  // Requests are counted, so each true needs a matching false. After two calls with true and one
  // with false the count is 1 and the bars stay away.
  emersiveModeCount += emersiveMode ? 1 : -1;
  const bool away = emersiveModeCount > 0;
  for (const auto& [group, offset] :
       {std::pair{emersiveMoveTop, kImmersionSlide}, {emersiveMoveBottom, -kImmersionSlide}}) {
    // A slide still running the other way would fight the new one over the same position.
    Tween::CancelAll(group);
    Tween::MoveY(group, away ? offset : 0, tweenTime).Eased(Ease::OutQuad);
  }
  // The offer of a battle cut off fades with the bars.
  if (resumeBattle && resumeBattle->widget) {
    Tween::CancelAll(resumeBattle->widget);
    Tween::Alpha(resumeBattle->widget, away ? 0 : 1, tweenTime).Eased(Ease::OutQuad);
  }
  UpdateLeftSideButtons();
}

bool MainMenu::BarsInPlace() const {
  // The counter drops as soon as the bars start back, so the position is checked as well: a bar
  // still sliding is not in place, while a missing bar counts as resting.
  const auto rests = [](const Handle<Node>& bar) { return !bar || bar->LocalPosition().y == 0; };
  return emersiveModeCount <= 0 && rests(emersiveMoveTop) && rests(emersiveMoveBottom);
}

List<Handle<SlidePanelMenu>> MainMenu::SideMenus() const {
  // Menus that don't exist are left out, so callers can use the entries unchecked. The order
  // decides which open menu OnBack closes first.
  return List{diaryMenu, chatMenu, passMenu}.Where([](const auto& menu) { return static_cast<bool>(menu); });
}

std::string MainMenu::GetWorldMapBGMClipName() const {
  // The first matching event wins; without one the map keeps its default clip.
  const Ref<EnchantEvent> change = GameManager::Instance()->GetCurrEvent().Find(
      [](const auto& event) { return event->Atb == "WorldMap" && event->Action == "ChangeWorldMapBGM"; });
  return change ? change->Param1 : worldMapBgmClipName;
}

void MainMenu::PlayWorldMapBGM() { SoundManager::Instance()->PlayMusic(GetWorldMapBGMClipName()); }

void MainMenu::SetLobbyBGM(const std::string& clipName) {
  // Remembered even while the home is closed, so that the next PlayLobbyBGM uses the new clip.
  lobbyBgmClipName = clipName;
  if (IsHomeOpen()) PlayLobbyBGM();
}

void MainMenu::PlayLobbyBGM() { SoundManager::Instance()->PlayMusic(lobbyBgmClipName); }
