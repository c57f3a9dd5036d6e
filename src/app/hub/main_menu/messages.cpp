/*
 * Takes in the messages sent to the hub and acts on them. OnMessage lets the base class handle a
 * message first, then builds a short-lived HubMessages for it, whose Dispatch offers it to one
 * family after another until one claims it. FollowUp then runs in either case, for effects that
 * hang on the sender's name, such as a battle scene opening or closing. The player may be null
 * before the login, so code shared with that phase checks for it. Replies from the cloud arrive
 * after the HubMessages object is gone and therefore capture only the hub.
 */
#include "app/hub/main_menu/messages.h"
#include "features/meta/quests/diary_menu.h"
#include "features/meta/quests/guide_quest.h"

#include "app/hub/game_manager.h"
#include "app/hub/home/my_home_menu_controller.h"
#include "app/hub/resume_battle.h"
#include "app/hub/top_bar.h"
#include "app/tutorial/tutorial_system.h"
#include "app/world_map/world_map.h"
#include "core/services/crash_notes.h"
#include "core/services/delayed_actions.h"
#include "core/services/object_pool.h"
#include "core/util.h"
#include "data/client/rankings/abyss_crack_season.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/online/friends/friend_manager.h"
#include "features/online/pvp/pvp_menu.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "platform/scene/tween.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/screen.h"

namespace {

// The duels' token, where the map has one.
Handle<PvPToken> PvPTokenOnMap() {
  if (!WorldMap::Instance) return {};
  const Handle<GameContentToken> token = WorldMap::Instance->FindToken(GameModType::PvP);
  return token.As<PvPToken>();
}

// The first token whose kind is spelled as given.
Handle<PvPToken> PvPTokenOfKind(const std::string& kind) {
  if (!WorldMap::Instance) return {};
  // Unlike PvPTokenOnMap, this goes by the spelled name of the kind, as senders pass it in a
  // message. Empty entries in the map's list are skipped.
  const Handle<GameContentToken> token = WorldMap::Instance->gameModTokens.Find(
      [&](const Handle<GameContentToken>& each) { return each && EnumName(each->modType) == kind; });
  return token.As<PvPToken>();
}

// Over the token, a little above it, as the map's camera shows it; on the button's own plane.
void PlaceOverToken(const Handle<Node>& button, const Handle<PvPToken>& token, const Handle<Camera>& hubCam) {
  const Handle<Camera> mapCam = WorldMap::Instance ? WorldMap::Instance->cam : Handle<Camera>();
  // If any of the pieces is missing the button stays where it is.
  if (!button || !token || !mapCam || !hubCam) return;
  const Vec3 above = token->GetNode()->WorldPosition() + Vec3{0, 0.35f, 0};
  button->SetWorldPosition(hubCam->Overlay(*mapCam, above, button->WorldPosition().z));
}

// A search left running when its menu closed goes on behind a small button, which rises out of the duels' token,
// follows it a moment while the map may still move, and then settles in its corner.
void FlyOutOfToken(const Handle<Node>& button, const Handle<PvPToken>& token, const Handle<Camera>& hubCam) {
  // A second call while the button is still flying starts the flight afresh instead of mixing two.
  Tween::CancelAll(button);
  // An empty tween serves as a 0.3 second delay. Because it belongs to the button, CancelAll stops
  // it along with the visible motion.
  Tween::Number(button, 0, 1, 0.3f, [](float) {}).OnComplete([button, token, hubCam] {
    if (!button) return;
    button->SetActive(true);
    PlaceOverToken(button, token, hubCam);
    button->SetLocalScale(0);
    Tween::Scale(button, 2, 0.2f).Eased(Ease::OutBack);
    // Runs beside the growth to double size, placing the button anew at each step. The whole
    // flight takes 0.3 + 0.35 + 0.5 = 1.15 seconds.
    Tween::Number(button, 0, 1, 0.35f, [button, token, hubCam](float) {
      PlaceOverToken(button, token, hubCam);
    }).OnComplete([button] {
      Tween::Move(button, {0, 0, 0}, 0.5f).Eased(Ease::OutCubic);
      Tween::Scale(button, 1, 0.5f).Eased(Ease::OutCubic);
    });
  });
}

}  // namespace

namespace {

// Compared with the sender's screen name; renaming that screen without this constant would silence
// the steps tied to battles opening and closing.
constexpr std::string_view kBattleScene = "Battle2";
constexpr Color kBehindBattle{0, 0, 0, 1};

}  // namespace

void MainMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // A message without a sender counts as the hub's own, so IsFrom can ask for the sender's name
  // without a null check.
  const Ref<IPopup> from = sender ? sender : Ref<IPopup>(this);
  ScenePopupController::OnMessage(from, msg, param);
  // The base class's handling may have brought the hub down, so this is asked before anything of
  // the hub is touched.
  if (IsDestroyed() || Engine::Current().IsQuitting()) return;
  try {
    // An Error ends the handling of this message only and does not reach the sender. If a family
    // throws, FollowUp is skipped for that message.
    HubMessages(*this, from, msg, param).Dispatch();
  } catch (const Error& error) {
    Log::Exception(error);
  }
}

void HubMessages::Dispatch() {
  // The first family to answer true ends the search. A new family must return false for messages
  // it doesn't own, or those after it would never hear them.
  for (const auto family :
       {&HubMessages::OnScreens, &HubMessages::OnBattle, &HubMessages::OnDuels, &HubMessages::OnRanks,
        &HubMessages::OnPlayerState, &HubMessages::OnSeenItem, &HubMessages::OnCamera, &HubMessages::OnFrame,
        &HubMessages::OnSideMenus, &HubMessages::OnHomeLook, &HubMessages::OnNotice, &HubMessages::OnCompany,
        &HubMessages::OnRoomReceivers, &HubMessages::OnRooms, &HubMessages::OnStore}) {
    if ((this->*family)()) break;
  }
  FollowUp();
}

bool HubMessages::OnScreens() {
  if (msg == EPopupMsg::Opened) {
    hub.worldMapDragger->SetEnabled(false);
    UpdateFrame();
  } else if (msg == EPopupMsg::Closed) {
    OnClosed();
  } else {
    return false;
  }
  return true;
}

void HubMessages::UpdateFrame() {
  hub.UpdateHomeBtn();
  hub.UpdateBackBtn();
  SlideTheShortcuts();
  hub.UpdateShopUI();
  hub.UpdateResumeBattle();
  // UpdateFrame also runs for screens opened before the login, when there is no player to guide.
  if (user) WorldMap::Instance->UpdateOutpostGuide();
}

void HubMessages::OnClosed() {
  hub.ReleaseRequests(sender);
  // Closing one of several screens leaves the map locked; only the last one frees it.
  if (hub.GetPopups().Empty()) hub.worldMapDragger->SetEnabled(true);
  if (IsFrom("MyHome")) hub.PlayWorldMapBGM();
  // Compares the collection with the last count noted. Going from 40 cards to 42 sends the offer
  // once and notes 42, so the next reward popup stays quiet. While GachaGetView is open the count
  // is not updated, and the gain is still noticed later.
  if (user && IsFrom("RewardPopup") && !hub.IsPopupOpen("GachaGetView") &&
      hub.oldAllCardCount < user->allCards.Count()) {
    hub.Send(EPopupMsg::ShowConditionalPackagePopup, {"GetNewCard", "AllPackage"});
    hub.oldAllCardCount = user->allCards.Count();
  }
  UpdateFrame();
  hub.showBackBtnUILayerScenes.Remove(sender);
  // A screen that was opened over another one, as a card's reveal over a battle's result, tells its own opener that it
  // closed and not the hub: once it is gone it holds the layer no longer.
  hub.showBackBtnUILayerScenes.RemoveAll([](const Handle<IPopup>& screen) { return !screen; });
  hub.leftPanelSimpleModeScenes.Remove(sender);
  hub.UpdateLeftSideButtonSimpleMode();
  // Decided after the removals above, so the button keeps its layer for as long as at least one
  // other screen still asks for it.
  hub.SetBackBtnUILayer(!hub.showBackBtnUILayerScenes.Empty());
}

// What depends on who spoke rather than on what was said.
void HubMessages::FollowUp() {
  const bool opened = msg == EPopupMsg::Opened;
  const bool closed = msg == EPopupMsg::Closed;
  // Both ways into a battle hide the hub's interface and blacken its background; LeaveBattleScene
  // undoes both.
  if (msg == EPopupMsg::PvPBattleStart || (opened && IsFrom(kBattleScene))) {
    hub.cam->background = kBehindBattle;
    hub.ui->SetActive(false);
  }
  // Before the login there is no player state to show, and only the crash notes follow the screens.
  if (user) {
    if (msg == EPopupMsg::PvPBattleEnd || (closed && IsFrom(kBattleScene))) LeaveBattleScene();
    if (msg == EPopupMsg::Retry) {
      PlayAgain("PvPResult", "PvPMenu", PvPMenu::PVP_PAGE_INDEX);
      PlayAgain("PvPArenaResult", "PvPArenaMenu", PvPMenu::PVP_ARENA_PAGE_INDEX);
    }
    if (msg == EPopupMsg::PvPBattleEnd) hub.UpdateNewFeedNoti();
    if (closed) FollowUpClosed();
  }
  // Names the front screen rather than the sender, because after a close the sender is no longer
  // what the player sees.
  if (opened || closed) CrashNotes::SetUserMetadata("CurrentScene", hub.GetTop()->GetName());
  if (!user) return;

  if (closed) FollowUpClosedShop();
  // Opening the menu with a full counter counts as having seen the notice. The flag keeps this
  // from running again while it is set.
  if (opened && IsFrom("MythGachaMenu") && !hub.disableMythSummonNoti && hub.IsMythCounterFull()) {
    hub.disableMythSummonNoti = true;
    hub.UpdateGachaNoti();
    hub.UpdateShopNoti();
  }
}

// A result's "again" opens the duels' menu on that match's tab, a frame later, unless the menu is still open under it.
void HubMessages::PlayAgain(std::string_view result, const std::string& menu, int tab) {
  if (!IsFrom(result) || hub.IsPopupOpen(menu)) return;
  hub.StartRoutine(ClientUtil::DelayAction(1, [tab] {
    // The click takes no tab, so the choice travels through the preferences and has to be stored
    // first. The token is looked up only when the delay is over, as the map may have changed by
    // then.
    Preferences::SetInt("SelectedPvPTab", tab);
    if (const Handle<PvPToken> token = PvPTokenOnMap()) token->OnClick();
  }));
}

void HubMessages::FollowUpClosed() {
  // The guide's panel may slide in again only once a battle scene has closed.
  if (hub.guideQuestViewer) {
    hub.guideQuestViewer->UserinfoUpdated(user);
    // Written on each close, so closing any other screen sets it back to false.
    hub.guideQuestViewer->canShow = IsFrom(kBattleScene);
  }
  hub.OfferFollowUpTutorial();
  if (IsFrom(kBattleScene) || IsFrom("SocialMenu")) hub.UpdateNewFeedNoti();
}

void HubMessages::FollowUpClosedShop() {
  const auto isIdle = [this] { return hub.ready && !TutorialSystem::IsAnyShowing(); };
  // Closing the gacha menu while the pickup badge is visible counts as having seen it.
  if (IsFrom("GachaMenu") && hub.pickupGachaNoti->IsActiveInScene()) {
    hub.pickupGachaNotiClicked = true;
    hub.pickupGachaNoti->SetActive(false);
  }
  if (IsFrom("LevelUpPackagePopup") || IsFrom("ShopMenu") || IsFrom("GachaMenu") || IsFrom(kBattleScene)) {
    hub.UpdateShopNoti();
    hub.UpdateGachaNoti();
    hub.UpdateLeftTopBtns();
  }
  // Attendance waits until the hub is ready, no screen is left open and no tutorial shows.
  if (hub.showDailyAttendance && hub.GetPopups().Empty() && isIdle())
    GameManager::Instance()->ShowDailyAttendance(&hub);
}

void HubMessages::LeaveBattleScene() {
  // Removes the black set for the battle, so the camera has no background colour of its own again.
  hub.cam->background.reset();
  hub.ui->SetActive(true);
  hub.myHome->UpdateUserInfo(user);
  RefreshHomeNoti();
  // The diary's guide row shows where the guide stands.
  if (const Handle<DiaryMenu> diary = hub.diaryMenu.As<DiaryMenu>()) diary->UpdateUserInfo(user);
  hub.topbar->Apply(user, &hub);

  // An open home takes precedence; otherwise a stored hard level of 1 or more picks the hard map's
  // clip, and the map's usual choice comes last.
  if (hub.IsHomeOpen()) {
    hub.PlayLobbyBGM();
  } else if (Preferences::GetInt("OutpostHardLevel") >= 1) {
    SoundManager::Instance()->PlayMusic("BGM_NEW_WORLDMAP_HARD");
  } else {
    hub.PlayWorldMapBGM();
  }
  PoolManager::Instance()->ClearPool();
  user->ReportLocalDataToServer();
  FriendManager::Instance().FetchRecommendedFriendsInfo();
}

bool HubMessages::OnBattle() {
  switch (msg) {
    using enum EPopupMsg;
    case ShowBattleLoading:
      // A message without parameters counts as the end of loading.
      if (param.GetOr(0, false).As<bool>()) {
        hub.ShowBattleLoading(param.GetOr(1, 0).As<int>(), param.GetOr(2).ToString(), param.GetOr(3, -1).As<int>());
      } else {
        hub.BattleLoadingFinished();
      }
      break;
    case FFMode:
      hub.FFMode = param[0].As<bool>();
      // Switching on takes the speed from the second parameter or keeps the current one; switching
      // off returns to 1.
      hub.DefaultTimeScale = hub.FFMode ? param.GetOr(1, hub.DefaultTimeScale).As<float>() : 1;
      // If the screen is still pressed when the mode ends, the clock would stay fast, because
      // OnFrame no longer touches it once FFMode is false.
      if (!hub.FFMode) FrameClock::SetScale(1);
      break;
    default: return false;
  }
  return true;
}

// The duels: the search for an opponent, the match's start and end, and the lobby.
bool HubMessages::OnDuels() {
  switch (msg) {
    using enum EPopupMsg;
    case PvPMenuMinify: {
      if (hub.IsPopupOpen("PvPScene")) break;
      const Handle<PvPToken> token = PvPTokenOnMap();
      const std::string mode = param[0].ToString();
      const Handle<Node> button = mode == "PvP" ? hub.pvpBtn : mode == "PvPArena" ? hub.pvpArenaBtn : Handle<Node>();
      // A mode other than the two duels has no button, and the message is dropped.
      if (!button) break;
      if (token) {
        FlyOutOfToken(button, token, hub.cam);
      } else {
        button->SetActive(true);
      }
      break;
    }
    case PvPSearchOpponentCancel:
      // Both buttons are hidden, whichever search was cancelled.
      hub.pvpBtn->SetActive(false);
      hub.pvpArenaBtn->SetActive(false);
      if (const Handle<PvPToken> token = PvPTokenOfKind(param[0].ToString())) token->HideSearchingEff();
      break;
    case PvPSearchOpponentStart:
      if (const Handle<PvPToken> token = PvPTokenOnMap()) token->ShowSearchingEff(param[0].ToString());
      break;
    case ReqPvPStart:
      // Closes the other screens and spares the one that asked.
      hub.CloseNewestFirst(hub.GetPopups().Where([&](const Handle<IPopup>& popup) { return popup != sender.Get(); }));
      break;
    case ReqPvPArenaInfo:
      // The callback captures the hub and not this object, which is gone when the reply comes; the
      // weak binding covers the hub's own end. A reply without Data keeps the old deck, yet the
      // screens are still told to refresh.
      user->CallCloudFunction("FetchPvPArenaInfo", {}, hub.BindWeak([&hub = hub](const CloudResult& result) {
        if (const Value* deck = result.reply.Find("Data"))
          hub.user->PvPArenaDeckInfo = Util::RecordFrom<PvPArenaDeckInfo>(*deck);
        hub.Send(NewUserInfoReceived);
      }));
      break;
    case PvPBattleEnd:
      if (!hub.resumeBattle->IsOpen() && !user->LastBattleSeed.empty()) hub.resumeBattle->Open(user, &hub);
      break;
    case ReqJoinLobby: {
      // The parameters are read by position, so the sender must pass four; only the options may be
      // None.
      const std::string room = param[0].ToString();
      const float requestKey = param[1].As<float>();
      const int deck = param[2].As<int>();
      const Dict options = param[3].IsNone() ? Dict{} : param[3].AsMap();
      if (HubRooms* rooms = HubRooms::Get()) rooms->JoinLobby(room, requestKey, deck, options);
      break;
    }
    case ReqLeaveLobby: LeaveLobby(); break;
    default: return false;
  }
  return true;
}

// The rankings worked out again, or a duelist's place in them.
bool HubMessages::OnRanks() {
  switch (msg) {
    using enum EPopupMsg;
    case ReCalcPvPRank: PvPPage::ReCalcPvPRank(user); break;
    case ReqPvPRank:
      if (param.Count() > 1 && !param[1].IsNone()) {
        const Ref<PvPRankRecord> asked = param[0].IsNone() ? nullptr : param[0].As<Ref<PvPRankRecord>>();
        // Records are matched by owner, so one from an earlier ranking still finds its place.
        // Without a record nothing matches, and the callback gets the result for not found.
        param[1].As<CallbackObject<int>>()(PvPPage::PvPTopInfos.FindIndex(
            [&](const Ref<PvPRankRecord>& record) { return asked && record->Owner == asked->Owner; }));
      }
      break;
    case ReCalcTrialTowerRank: TrialTowerRanks::ReCalcTrialTowerRank(user); break;
    case ReCalcAbyssCrackRank: AbyssCrackRanks::ReCalcAbyssCrackRank(user); break;
    default: return false;
  }
  return true;
}

void HubMessages::LeaveLobby() {
  if (HubRooms* rooms = HubRooms::Get()) rooms->LeaveLobbyRoom(PopupListener(&hub));
  const bool cancelMatching = param.GetOr(1, false).As<bool>();
  if (!cancelMatching) return;
  // The wait box goes up before the call and comes down in the reply whatever its result, so a
  // refusal doesn't leave the hub blocked.
  hub.Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("IgnorePvPMatching", {}, hub.BindWeak([&hub = hub](const CloudResult&) {
    hub.Send(EPopupMsg::WaitBoxOff);
    hub.Send(EPopupMsg::NewUserInfoReceived);
  }));
}
