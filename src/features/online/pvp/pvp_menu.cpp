/*
 * Drives the duels' menu, the token that opens it, and the dragging of the world behind. The
 * chosen tab lives in the preferences under one key: the token may write it before the menu opens,
 * and the menu's Init reads it back unless a finished season's reward calls for the ranked tab.
 * SelectTab sets up the page it shows, so a page the player has not visited stays uninitialised
 * and is passed over on closing. Messages reach the shown page before the base menu.
 */
#include "features/online/pvp/pvp_menu.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "features/online/pvp/sparring/pvp_training_page.h"
#include "platform/device/preferences.h"
#include "platform/render/camera.h"
#include "ui/framework/app_services.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kTabKey = "SelectedPvPTab";

DateTime Now() { return Util::GetServerTime(); }

}  // namespace

// ---- The menu ----

void PvPMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  int index = Preferences::GetInt(kTabKey, PVP_ARENA_PAGE_INDEX);
  const Ref<PvPSeasonInfo> season = PvPPage::GetCurPvPSeason();
  const Ref<PvPRankRecord>& own = user->LastPvPSeasonRecord;
  // All of these must hold to override the stored tab: no search is running, the player's record
  // belongs to this season, its real end has passed, and the reward is still unclaimed. A running
  // search keeps the stored tab.
  if (!LobbyConnection::Searching() && own && own->Season == season->Season && season->GetRealEndDate() <= Now() &&
      !own->RewardTaken) {
    index = PVP_PAGE_INDEX;  // a finished season's reward waits
  }
  SelectTab(index);
  UpdateUserInfo();
}

void PvPMenu::SelectTab(int index) {
  Preferences::SetInt(kTabKey, index);
  shownTab = index;
  // The pages set the length of the loop and the button lists may be shorter, hence the index
  // checks. An index that matches no page hides them all.
  for (int i = 0; i < tabPage.Count(); ++i) {
    if (i < tabButtonOn.Count() && tabButtonOn[i]) tabButtonOn[i]->SetActive(i == index);
    if (i < tabButtonOff.Count() && tabButtonOff[i]) tabButtonOff[i]->SetActive(i != index);
    if (tabPage[i]) tabPage[i]->SetActive(i == index);
  }
  // Returns before LeaveRoom below, which would otherwise take the player out of the sparring
  // lobby this page needs.
  if (index == PVP_TRAINING_PAGE_INDEX) return pvpTrainingPage->Init(user, this);
  if (index == PVP_PAGE_INDEX) pvpPage->Init(user, this);
  if (index == PVP_ARENA_PAGE_INDEX) pvpArenaPage->Init(user, this);
  // Only the training tab keeps the sparring lobby: every other, a stored index of no tab too, leaves it.
  if (pvpTrainingPage) pvpTrainingPage->LeaveRoom(false);
}

void PvPMenu::UpdateUserInfo() {
  if (!pvpArenaNoti || !user) return;
  // A free start to take, for a player without a run under way.
  const int free = PvPArenaPage::GetFreeStartCount(*user);
  pvpArenaNoti->SetActive(!user->PvPArenaDeckInfo && free > 0);
  if (pvpArenaNotiNum) pvpArenaNotiNum->SetText(ToText(free));
}

void PvPMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Retry ends here: neither the pages nor the base menu hear of it.
  if (msg == EPopupMsg::Retry) return;
  // The arena's draft takes the menu's place while it is open.
  if (sender && sender->GetName() == "PvPArenaDeckMaker" && (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed)) {
    const bool shown = msg == EPopupMsg::Closed;
    if (pageRoot) pageRoot->SetActive(shown);
    if (tabButtonRoot) tabButtonRoot->SetActive(shown);
  }
  if (msg == EPopupMsg::GoToWorldMap) Close();
  // The arena's result changes the run the arena page shows.
  if (pvpArenaPage && sender && sender->GetName() == "PvPArenaResult" && msg == EPopupMsg::Closed) {
    // Sent whichever tab is shown, since the run has changed even if the arena page is hidden. The
    // Closed message itself then goes on below as usual.
    pvpArenaPage->ProcessMessage(sender, EPopupMsg::UserInfoUpdated, param);
  }
  if (msg == EPopupMsg::NewUserInfoReceived) UpdateUserInfo();
  if (pvpPage && shownTab == PVP_PAGE_INDEX) pvpPage->ProcessMessage(sender, msg, param);
  if (pvpArenaPage && shownTab == PVP_ARENA_PAGE_INDEX && pvpArenaPage->ProcessMessage(sender, msg, param)) return;
  if (pvpTrainingPage && shownTab == PVP_TRAINING_PAGE_INDEX && pvpTrainingPage->ProcessMessage(sender, msg, param))
    return;
  GameModMenu::OnMessage(sender, msg, param);
}

void PvPMenu::Close() {
  if (sceneClosed) return;
  // Pages are set up one by one as their tabs are chosen, so each is told to close only if its
  // Init has run. The training page is judged by its user.
  if (pvpPage && pvpPage->initialized) pvpPage->OnClose();
  if (pvpArenaPage && pvpArenaPage->initialized) pvpArenaPage->OnClose();
  if (pvpTrainingPage && pvpTrainingPage->user) pvpTrainingPage->OnClose();
  GameModMenu::Close();
}

void PvPMenu::ReqClose() {
  // A page that answers true has dealt with the request itself, and the menu stays open. The base
  // menu is asked once no page has taken it.
  if (pvpPage && pvpPage->ReqClose()) return;
  if (pvpArenaPage && pvpArenaPage->initialized && pvpArenaPage->ReqClose()) return;
  if (pvpTrainingPage && pvpTrainingPage->user && pvpTrainingPage->ReqClose()) return;
  GameModMenu::ReqClose();
}

void PvPMenu::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  // A request for the camera's position is dropped here and does not reach the base menu; other
  // requests pass through.
  if (req && req->req == EStackingRequest::CameraPosition) return;
  GameModMenu::StackingRequest(popup, req);
}

// ---- The token ----

void PvpBackground::OnDrag(Vec2 delta) {
  const Handle<Camera> camera = AppServices::Get().WorldCamera();
  if (!camera) return;
  const Handle<Node> holder = camera->GetNode()->Parent();
  if (!holder) return;
  // The holder goes against the finger, so the world seems to follow it: with the holder at 100, a
  // drag of 10 to the right leaves it at 90.
  holder->SetLocalX(holder->LocalPosition().x - delta.x);
}

void PvPToken::OnCreate() {
  GameContentToken::OnCreate();
  // The token starts without a glow and on the plain map layer, whatever its scene was saved with.
  HideSearchingEff();
}

void PvPToken::UpdateUserData(const Ref<UserInfo>& player) {
  GameContentToken::UpdateUserData(player);
  userInfo = player;
  const Ref<PvPSeasonInfo> season = PvPPage::GetCurPvPSeason();
  const DateTime now = Now();
  const Ref<PvPRankRecord>& own = player->LastPvPSeasonRecord;
  const bool ofSeason = own && own->Season == season->Season;
  if (remainRewardNoti) {
    // The season counts as running from its first moment up to, but not including, its real end.
    // Outside that span the countdown runs, and the reward badge shows if the player's record is
    // of this season and unclaimed.
    if (season->BeginDate <= now && now < season->GetRealEndDate()) {
      remainRewardNoti->SetActive(false);
    } else {
      if (GetNode()->IsActiveInScene()) RestartRoutine(UpdateTimer(season), "Timer");
      remainRewardNoti->SetActive(!isLocked && ofSeason && !own->RewardTaken);
    }
  }
  if (newSeasonNoti) newSeasonNoti->SetActive(!isLocked && season->IsDuaringSeason() && !ofSeason);
  // Something waits in the arena: a run under way, a ticket, or a free start; a touch on the token quiets it.
  const int free = isLocked ? 0 : PvPArenaPage::GetFreeStartCount(*player);
  if (notiIcon)
    notiIcon->SetActive(!isLocked && !clicked && (player->PvPArenaDeckInfo || player->PvPArenaTicket > 0 || free > 0));
}

Routine PvPToken::UpdateTimer(Ref<PvPSeasonInfo> season) {
  if (modType != GameModType::PvP) {
    if (notiLabel) notiLabel->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC"));
    co_return;
  }
  const DateTime target = season->GetNextSeasonStartDate();
  // The time left is worked out from the server's clock on each turn, so uneven waits do not add
  // up to an error. The loop ends once the next season's start is reached.
  while (Now() < target) {
    if (notiLabel) {
      notiLabel->SetText(ClientUtil::GetLocalStr("PVP_PORTAL_NOTI_DESC") + "\n" +
                         ClientUtil::GetRemainTimeStr(target - Now()));
    }
    co_await RealSeconds(1);
  }
}

void PvPToken::OnClick() {
  // The menu opens on the running search's tab, which shows the search itself: its button on the hub goes.
  if (LobbyConnection::Searching()) {
    const bool arena = LobbyConnection::IsArena();
    Preferences::SetInt(kTabKey, arena ? PvPMenu::PVP_ARENA_PAGE_INDEX : PvPMenu::PVP_PAGE_INDEX);
    AppServices::Get().HideSearchButton(arena);
  }
  if (newSeasonNoti && newSeasonNoti->IsActive() && !LobbyConnection::Searching()) {
    Preferences::SetInt(kTabKey, PvPMenu::PVP_PAGE_INDEX);
  } else if (notiIcon && notiIcon->IsActive()) {
    Preferences::SetInt(kTabKey, PvPMenu::PVP_ARENA_PAGE_INDEX);
  }
  // UpdateUserData reads this, so the arena badge goes out at its next call and not at the touch
  // itself.
  clicked = true;
  GameContentToken::OnClick();
}

void PvPToken::ShowSearchingEff(const std::string& mode) {
  // A mode that is neither of these leaves both glows off, yet the token still moves to the
  // highlight layer until HideSearchingEff puts it back.
  if (pvpSearchingEff) pvpSearchingEff->SetActive(mode == "PvP");
  if (pvpArenaSearchingEff) pvpArenaSearchingEff->SetActive(mode == "PvPArena");
  ChangeFocusedLayer("WorldMapHighlight");
}

void PvPToken::HideSearchingEff() {
  if (pvpSearchingEff) pvpSearchingEff->SetActive(false);
  if (pvpArenaSearchingEff) pvpArenaSearchingEff->SetActive(false);
  ChangeFocusedLayer("WorldMap");
}
