// The PvP menu's ranked page: the season's ranking, the player's tier, the ban slots and the ranked match.
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/client/rooms/lobby_connection.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_pvp.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/battle_setting.h"
#include "data/player/guild_info.h"
#include "data/player/rank_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/decks/select_card_popup.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/online/pvp/pvp_popups.h"
#include "platform/scene/clock.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// Handed to battleSettingSelector as its cache key in Init. Renaming it would separate the
// selector from whatever is already stored under the old name.
constexpr const char* kDeckKey = "CACHED_BATTLE_SETTING_INDEX";
constexpr float kPenaltyToastY = 110;
constexpr float kPenaltyToastSeconds = 3.5f;

using State = PvPRankedPage::State;
using Season = PvPSeasonState;

// Penalties and countdowns are measured against the server's time, so the device's clock does not
// decide them.
DateTime Now() { return Util::GetServerTime(); }

// Gives null when no tier has that order. UpdatePvPRankInfo relies on this: it asks for the orders
// just below and just above the player's tier, and a null answer means there is no neighbour on
// that side.
Ref<MasterPvPRankTier> TierOfOrder(int order) {
  return MasterTable::Instance().MasterPvPRankTier.Find(
      [order](const Ref<MasterPvPRankTier>& tier) { return tier && tier->Order == order; });
}

// Compares the orders instead of asking for order 0, so it works whatever number the table starts
// at. The result is null only when the table holds no tier.
Ref<MasterPvPRankTier> LowestTier() {
  Ref<MasterPvPRankTier> lowest;
  for (const Ref<MasterPvPRankTier>& tier : MasterTable::Instance().MasterPvPRankTier) {
    if (tier && (!lowest || tier->Order < lowest->Order)) lowest = tier;
  }
  return lowest;
}

// A MinRank of -1 marks a tier that is reached by points alone. Any other value means that the
// tier is held by a place in the ranking, and the gauge then has to be measured against other
// rankers.
bool RankBound(const MasterPvPRankTier& tier) { return tier.MinRank != -1; }

}  // namespace

void PvPRankedPage::OnCreate() {
  if (battleSettingTitle) battleSettingTitle->SetTextKey("SELECT_PVP_BATTLESETTING_TITLE");
}

void PvPRankedPage::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& menu) {
  // A repeated call keeps the first player and menu and only refreshes the match button. Without
  // this return the reward rows below would be added to the map a second time.
  if (initialized) return UpdateMatchBtn();
  user = player;
  father = menu;
  initialized = true;
  // Groups the rows by the count they require: rows for 5, 5 and 10 give the keys {5, 10}, with
  // two rows under 5. The keys keep the table's order, which the tooltip uses to number its steps
  // and the view of a player without a record uses to pick the first goal.
  for (const Ref<MasterPvPInhibitorDestroyReward>& row : MasterTable::Instance().PvPInhibitorDestroyReward) {
    if (!destroyRewardMap.Contains(row->MinDestroyedInhibiCnt)) {
      destroyRewardMap.Set(row->MinDestroyedInhibiCnt, {});
      destroyRewardKeys.Add(row->MinDestroyedInhibiCnt);
    }
    destroyRewardMap[row->MinDestroyedInhibiCnt].Add(row);
  }
  // Has to be set before RecordIsOfSeason can answer true and before ChangeState, which
  // dereferences the season without a check.
  curSeasonInfo = PvPPage::GetCurPvPSeason();
  battleSettingSelector->SetUseTeamBonus(MasterTable::Const()->PvpUseTeamBonus);
  battleSettingSelector->Apply(user, PopupListener(this), kDeckKey, CardInfo::StatReviseType::Normal);
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->GetNode()->SetActive(false);
  // Comes before RefreshPlayer, which draws the tier and the gauge from this same record.
  if (RecordIsOfSeason()) PvPPage::ReCalcPvPRank(user);
  RefreshPlayer();
  // A search may already be running when the page is set up, so the state is taken from the
  // connection and not assumed to be idle.
  ChangeState(LobbyConnection::Searching() ? State::Searching : State::Idle);
}

// True also guarantees that the record and the season both exist. Callers dereference
// LastPvPSeasonRecord on the strength of it.
bool PvPRankedPage::RecordIsOfSeason() const {
  return user->LastPvPSeasonRecord && curSeasonInfo && user->LastPvPSeasonRecord->Season == curSeasonInfo->Season;
}

// Redraws what depends on the player's data: the ban slots, the reset button, the tier and the
// match button. Init and each UserInfoUpdated message come through here.
void PvPRankedPage::RefreshPlayer() {
  banCardMenu->Apply(user, PopupListener(this));
  const List<int>& bans = user->BannedCardList;
  // Only the first BanCardCnt slots count, and -1 stands for an empty one. With three slots, {-1,
  // 12, -1} enables the reset button and {-1, -1, -1} disables it; a shorter list is taken as it
  // is.
  const int shown = std::min(bans.Count(), MasterTable::Const()->BanCardCnt);
  if (resetBanCardsBtn) resetBanCardsBtn->SetInteractable(bans.Take(shown).Any([](int id) { return id != -1; }));
  UpdatePvPRankInfo();
  UpdateMatchBtn();
}

// Works out what is visible and what can be tapped from the page's state and the season's state
// together. Calling it again with the current state is meaningful: OnFrame does so when the season
// turns, to apply the new season state to an unchanged page.
void PvPRankedPage::ChangeState(State state) {
  // The entries are matched to states by the enum's number, so the order of stateUI must follow
  // the order of State.
  for (int i = 0; i < stateUI.Count(); ++i) {
    if (stateUI[i]) stateUI[i]->SetActive(i == static_cast<int>(state));
  }
  // Runs only on entering the ranking. curState still holds the old state here, which is why it is
  // assigned after this block; otherwise the list would never be filled.
  if (state == State::ShowTopRank && curState != State::ShowTopRank) {
    PvPPage::FetchPvPRankInfo(user);
    if (RecordIsOfSeason()) PvPPage::ReCalcPvPRank(user);
    ApplyTopRankers();
  }
  curState = state;
  const Season season = PvPPage::GetSeasonState(*curSeasonInfo);
  const bool during = season == Season::DuringSeason;
  // The deck and the bans are locked during a search, and outside the season too.
  battleSettingSelector->SetInteractable(during && state == State::Idle);
  banCardMenu->SetInteractable(during && state == State::Idle);
  // Outside the season the button may stay in view but cannot be tapped.
  enterBtnRoot->SetActive(state == State::Idle || state == State::ShowTopRank);
  enterBtn->SetInteractable(during);
  waitRealEnd->SetActive(season == Season::Calculating && state != State::ShowTopRank);
  waitNextSeasonRoot->SetActive(season == Season::WaitNextSeason && state != State::ShowTopRank);
  battleSettingSelector->GetNode()->SetActive(state != State::ShowTopRank);
  banCardMenu->GetNode()->SetActive(state != State::ShowTopRank);
  rankInfo->SetActive(state != State::ShowTopRank);
  // The father may be some other pop-up, and only a PvPMenu has tabs to hide. They go away during
  // a search so that the player stays on this page until it ends.
  if (const Handle<PvPMenu> menu = father.As<PvPMenu>(); menu && menu->tabButtonRoot) {
    menu->tabButtonRoot->SetActive(state != State::Searching);
  }
}

// The player's record and the first of the cached rankers, as the ranking last came.
void PvPRankedPage::ApplyTopRankers() {
  // Limited by both the cached list and the table's maximum: 30 cached rankers with a maximum of
  // 100 give 30 rows.
  const int count = std::min(PvPPage::PvPTopInfos.Count(), MasterTable::Const()->PvPTopRankerCount);
  rankerPopup->Apply(user->LastPvPSeasonRecord, PvPPage::PvPTopInfos.Take(count));
}

// The player's own profile with the guild; another's from the cache while fresh, else from the server.
void PvPRankedPage::ShowProfile(const Ref<PvPRankRecord>& ranker) {
  // Two guards keep a second profile from opening: profileAsked covers the time from the tap until
  // the pop-up arrives, and curProfilePop covers the time it is up.
  if (curProfilePop || profileAsked || !ranker || ranker->Owner.empty()) return;
  const auto opened = BindWeak([this](Handle<UserProfilePopup> popup) {
    profileAsked = false;
    curProfilePop = popup;
  });
  profileAsked = true;
  if (ranker->Owner == user->objectId) {
    return ClientUtil::LoadScene<UserProfilePopup>(
        "UserProfilePopup",
        [player = user, opened](Handle<UserProfilePopup> popup) {
          popup->OnInit(player, player, player->GuildInfo);
          opened(popup);
        },
        father);
  }
  UserProfilePopup::Show(user, ranker->Owner, userProfileInfos, father,
                         BindWeak([this](EPopupMsg msg, List<Value> param) {
                           // The flag is cleared so that the player can tap again, and the message
                           // still goes on to the menu, which shows the toast.
                           if (msg == EPopupMsg::RequireToastMsg)
                             profileAsked = false;  // the call failed: no pop-up comes
                           if (father) father->OnMessage(nullptr, msg, param);
                         }),
                         opened, true);
}

// Once a frame while shown: the season's turns, and the clocks once a second of the server's time.
void PvPRankedPage::OnFrame() {
  if (!initialized || !curSeasonInfo) return;
  // Season events are fired on the change between the last frame's state and this one's, so each
  // turn is acted on once and not on every frame that the state lasts.
  const Season previous = curSeasonState;
  curSeasonState = PvPPage::GetSeasonState(*curSeasonInfo);
  // Before the first season the placeholder stays invalid: it is replaced once, not without end.
  if (curSeasonState == Season::Invalid) {
    const Ref<PvPSeasonInfo> next = PvPPage::GetCurPvPSeason();
    if (next->Season != curSeasonInfo->Season) {
      curSeasonInfo = next;
      ChangeState(State::Idle);
      // The state read above belonged to the season just replaced, so it is read again before the
      // turns below are judged.
      curSeasonState = PvPPage::GetSeasonState(*curSeasonInfo);
    }
  }
  // Taken after a possible change of season, so the record is compared with the season now in
  // force.
  const bool record = RecordIsOfSeason();
  // Covers turns from any state but a running season. Its start refreshes the ranking and greets a
  // player without a record; the move from calculating to waiting opens the result, provided the
  // record is of this season and its reward is still unclaimed.
  if (previous != Season::DuringSeason) {
    if (curSeasonState == Season::DuringSeason) {
      PvPPage::FetchPvPRankInfo(user);
      if (!record) OpenSeasonPopup("PvPNewSeasonPopup");
    } else if (previous != Season::WaitNextSeason && curSeasonState == Season::WaitNextSeason && record &&
               !user->LastPvPSeasonRecord->RewardTaken) {
      OpenSeasonPopup("PvPSeasonResultPopup");
    }
  } else if (curSeasonState != Season::DuringSeason) {
    // A search does not outlast the season. Cancel only sends the request; the page leaves the
    // searching state when LobbyDisconnected arrives.
    if (LobbyConnection::Searching()) Cancel();
    // The calculating phase can pass between two frames, for instance while the app is suspended.
    // The season then jumps straight from running to waiting, and the result must be opened here
    // as well.
    if (curSeasonState == Season::WaitNextSeason && record && !user->LastPvPSeasonRecord->RewardTaken) {
      OpenSeasonPopup("PvPSeasonResultPopup");
    }
  }
  // A searching page is left alone, because the ChangeState that follows LobbyDisconnected applies
  // the new season state.
  if (previous != curSeasonState && curState != State::Searching) ChangeState(curState);

  const DateTime at = Now();
  // Only the labels below are held to one update a second; the season's turns above are checked on
  // every frame.
  if (at < lastLabelUpdate_.AddSeconds(1)) return;
  lastLabelUpdate_ = at;
  seasonTimer->SetText(
      curSeasonState == Season::DuringSeason
          ? FormatLocal("Season_Timer_Prefix", ClientUtil::GetRemainTimeStr(curSeasonInfo->EndDate - at))
          : ClientUtil::GetLocalStr("Prepare_Season_Label"));
  if (curSeasonState == Season::WaitNextSeason) {
    waitNextSeasonTimer->SetText(
        FormatLocal("CODE_REMAIN_TIME", ClientUtil::GetRemainTimeStr(curSeasonInfo->GetNextSeasonStartDate() - at)));
  }
  if (curSeasonState == Season::Calculating) {
    waitRealEndTimer->SetText(
        FormatLocal("CODE_REMAIN_TIME", ClientUtil::GetRemainTimeStr(curSeasonInfo->GetRealEndDate() - at)));
  }
}

// One season pop-up at a time: busy is set before the scene loads, and a request made meanwhile is
// dropped. ProcessMessage clears it on the Closed message of either pop-up, recognised by name.
// Any scene name but "PvPNewSeasonPopup" is loaded as the result pop-up.
void PvPRankedPage::OpenSeasonPopup(const std::string& scene) {
  if (busy || !father) return;
  busy = true;
  const Ref<UserInfo> player = user;
  const Ref<PvPSeasonInfo> season = curSeasonInfo;
  if (scene == "PvPNewSeasonPopup") {
    // Only a GameModMenu knows the world map. Under any other father the pop-up gets null, which
    // it accepts.
    const Handle<GameModMenu> menu = father.As<GameModMenu>();
    const Handle<WorldMap> map = menu ? menu->worldMap : nullptr;
    ClientUtil::LoadScene<PvPNewSeasonPopup>(
        scene, [player, map](Handle<PvPNewSeasonPopup> popup) { popup->Init(player, map); }, father);
  } else {
    // The page may be gone by the time the scene has loaded, so the handle is tested before use.
    // The pop-up is still initialised, from the player and season captured by value.
    const Handle<PvPRankedPage> self = this;
    ClientUtil::LoadScene<PvPSeasonResultPopup>(
        scene,
        [self, player, season](Handle<PvPSeasonResultPopup> popup) {
          if (self) self->seasonResultPop = popup;
          popup->Init(player, season);
        },
        father);
  }
}

void PvPRankedPage::UpdatePvPRankInfo() {
  const Ref<PvPRankRecord> r = user->LastPvPSeasonRecord;
  // A record whose season is -99 is treated like no record: the two lowest tiers, an empty gauge
  // and the first inhibitor goal are shown.
  if (!r || r->Season == -99) {
    const Ref<MasterPvPRankTier> lowest = TierOfOrder(0);
    myRankIcon->Apply(lowest);
    curTier->Apply(lowest);
    nextTier->Apply(TierOfOrder(1));
    pointGauge->SetGauge(0, 1, true);
    ShowInhibitors(0, 0, destroyRewardKeys.Empty() ? 0 : destroyRewardKeys.First());
    return;
  }
  myRankIcon->Apply(r);
  const Ref<MasterPvPRankTier> cur = r->GetPvPTier();
  // Without a tier there is nothing to measure from, so the rest of the display keeps what it last
  // showed.
  if (!cur) return;
  const Ref<MasterPvPRankTier> prev = TierOfOrder(cur->Order - 1);
  const Ref<MasterPvPRankTier> next = TierOfOrder(cur->Order + 1);
  curTier->Apply(cur);
  // The next tier is reached by points: the gauge runs from this tier's floor to the next one's.
  // With floors of 1000 and 1200, a player at 1050 points fills 50 of 200.
  if (next && !RankBound(*next)) {
    nextTier->Apply(next);
    pointGauge->SetGauge(r->PvPPoint - cur->MinPvPPoint, next->MinPvPPoint - cur->MinPvPPoint, true);
  } else if (next) {
    ShowClimbToRanked(r, cur, next);
  } else {
    // There is no tier above, so the player's own record takes the upper place and the gauge is
    // full. The lower place goes to the first listed ranker of the tier below, or to that tier
    // itself when no such ranker is cached.
    nextTier->Apply(r);
    const List<Ref<PvPRankRecord>>& top = PvPPage::PvPTopInfos;
    const Ref<PvPRankRecord> below =
        prev ? top.Find([&](const Ref<PvPRankRecord>& ranker) { return ranker->GetPvPTier() == prev; }) : nullptr;
    if (below) {
      curTier->Apply(below);
    } else if (prev) {
      curTier->Apply(prev);
    }
    pointGauge->SetGauge(1, 1, true);
  }
  const Ref<MasterPvPInhibitorDestroyReward> goal = r->GetCurInhibiDestroyReward();
  const int goalCount = goal ? goal->MinDestroyedInhibiCnt : 0;
  // The level is the number of goals up to and including the current one: with keys {5, 10, 20}
  // and a goal of 10 it is 2. Without a goal the count is 0.
  const int level = destroyRewardKeys.Where([goalCount](int key) { return key <= goalCount; }).Count();
  ShowInhibitors(level, r->InhibitorDestroyCount, goalCount);
}

// The next tier is held by rank: the gauge runs to the last ranker at or above it, from the player's tier's floor
// or, in a tier held by rank too, from the last ranker of that tier.
void PvPRankedPage::ShowClimbToRanked(const Ref<PvPRankRecord>& r, const Ref<MasterPvPRankTier>& cur,
                                      const Ref<MasterPvPRankTier>& next) {
  const List<Ref<PvPRankRecord>>& top = PvPPage::PvPTopInfos;
  Ref<PvPRankRecord> target;
  // Each match overwrites the last, so the final one in list order stays. With tier orders 7, 6,
  // 6, 5 and a next tier of order 6, the third ranker is the target, the one to overtake. It stays
  // null when nobody listed stands that high.
  for (const Ref<PvPRankRecord>& ranker : top) {
    const Ref<MasterPvPRankTier> tier = ranker->GetPvPTier();
    if (tier && tier->Order >= next->Order) target = ranker;
  }
  double value = 0;
  double most = next->MinPvPPoint;
  if (!RankBound(*cur)) {
    value = r->PvPPoint - cur->MinPvPPoint;
    if (target) most = target->PvPPoint;
  } else {
    // Starts as the player's own record, so the value is 0 when no listed ranker shares the tier.
    // Otherwise the last listed one is the base: with the base at 3000 points, the player at 3100
    // and the target at 3400, the gauge shows 100 of 400.
    Ref<PvPRankRecord> base = r;
    for (const Ref<PvPRankRecord>& ranker : top) {
      if (ranker->GetPvPTier() == cur) base = ranker;
    }
    value = r->PvPPoint - base->PvPPoint;
    if (target) most = target->PvPPoint - base->PvPPoint;
    // The base ranker is shown in place of the tier only when the tier is full, that is, when that
    // ranker holds the last rank it allows.
    if (cur->MaxRank != -1 && base->Rank == cur->MaxRank) curTier->Apply(base);
  }
  if (target) {
    nextTier->Apply(target);
  } else {
    nextTier->Apply(next);
  }
  // The range is 0 when, for example, target and base have equal points. A full gauge is shown
  // then, which avoids a range of nothing.
  if (most == 0) {
    pointGauge->SetGauge(1, 1, true);
  } else {
    pointGauge->SetGauge(value, most, true);
  }
}

// The goal serves twice: as the number to reach in the text, and as the step that the tooltip
// highlights.
void PvPRankedPage::ShowInhibitors(int level, int count, int goal) {
  inhibiDestroyLevel->SetText(FormatLocal("Inhibi_Destroy_LV_Format", level));
  inhibiDestroyCntDescOff->SetText(FormatLocal("Inhibi_Reward_Format", count, goal));
  if (inhibiRewardTooltip) inhibiRewardTooltip->TOOLTIP_STRING = GetInhibiTooltip(goal);
}

std::string PvPRankedPage::GetInhibiTooltip(int count) const {
  std::string text = ClientUtil::GetLocalStr("TOOLTIP_INHIBITOR_REWARD") + "\n\n";
  for (int n = 0; n < destroyRewardKeys.Count(); ++n) {
    const int key = destroyRewardKeys[n];
    // Three colours tell the steps apart: below the current goal, the goal itself, and those still
    // ahead. With keys {5, 10, 20} and a goal of 10, each step gets a different one.
    const std::string colour = key < count ? "B4B4B4" : key == count ? "74D419" : "FFFFFF";
    List<std::string> rewards;
    for (const Ref<MasterPvPInhibitorDestroyReward>& row : destroyRewardMap[key]) {
      rewards.Add(Format("{0} {1}", row->RewardValue, ClientUtil::GetLocalStr(row->RewardType)));
    }
    text += "[" + colour + "]" + FormatLocal("TOOLTIP_INHIBITOR_REWARD_STEP", n + 1, key, Text::Join(rewards, ", ")) +
            "[-]\n";
  }
  return text + "\n" + ClientUtil::GetLocalStr("TOOLTIP_INHIBITOR_REWARD_TAIL");
}

// Sets the plain label first, then lets the countdown take over if a penalty is running. This is
// called on every refresh, so the routine is restarted under one name and not started beside an
// earlier one.
void PvPRankedPage::UpdateMatchBtn() {
  LBStartMatchBtn->SetText(ClientUtil::GetLocalStr("LABEL_REQ_PVP"));
  if (user->GetPvPMatchPenaltyEndDate() > Now()) {
    RestartRoutine(UpdatePenaltyText(), "Penalty");
  }
}

Routine PvPRankedPage::UpdatePenaltyText() {
  // The end date is read again on each pass, so a penalty that changes in the player's data
  // lengthens or ends the countdown without a restart.
  while (user->GetPvPMatchPenaltyEndDate() > Now()) {
    LBStartMatchBtn->SetText(ClientUtil::GetRemainTimeStr(user->GetPvPMatchPenaltyEndDate() - Now(), false, true));
    co_await RealSeconds(1);
  }
  LBStartMatchBtn->SetText(ClientUtil::GetLocalStr("LABEL_REQ_PVP"));
}

// The checks go from season to penalty to deck cost, and the first that fails tells the player why
// and stops. The season is checked again here although the button is disabled outside it, since it
// may end between a frame and a tap.
void PvPRankedPage::Join() {
  if (!curSeasonInfo->IsDuaringSeason()) {
    ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("PvPStart_Out_Of_Season"), father);
    return;
  }
  if (user->GetPvPMatchPenaltyEndDate() > Now()) {
    if (father) {
      father->Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("Toast_Alert_PvPMatchIgnorePenalty"),
                                                kPenaltyToastY, kPenaltyToastSeconds});
    }
    return;
  }
  if (battleSettingSelector->GetOverCostStatRatio() <= 0) {
    if (father) father->Toast(ClientUtil::GetLocalStr("WARNING_COST_EXCEEDED"));
    return;
  }
  const Ref<BattleSetting> deck = user->BattleSetting.GetOr(battleSettingSelector->GetSelectedIndex());
  // The first two equipment slots hold the staff and the book; a stored deck may list fewer slots.
  const bool unarmed = deck && (deck->EquippedItems.GetOr(0, "").empty() || deck->EquippedItems.GetOr(1, "").empty());
  if (unarmed) {
    // A missing staff or book is a warning, not a refusal: the join is sent if the player agrees.
    ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("Warning_StartBattle_Without_StaffORBook"), father,
                                  BindWeak([this] { SendJoin(); }));
    return;
  }
  SendJoin();
}

// Only asks the menu to join. The page turns to Searching when LobbyConnected comes back, so a
// failed request leaves it as it was. The deck index is read at this moment, after any question
// has been answered.
void PvPRankedPage::SendJoin() {
  if (!father) return;
  father->Send(EPopupMsg::ReqJoinLobby,
               {"PvPLobby", 0.0f, battleSettingSelector->GetSelectedIndex(), Dict{{"objectId", user->objectId}}});
}

void PvPRankedPage::Cancel() {
  if (father) father->Send(EPopupMsg::ReqLeaveLobby, {"PvP", false});
}

void PvPRankedPage::OnClose() {
  // Closing the page during a search does not cancel it; the menu is asked to minimise it instead.
  if (curState == State::Searching && father) father->Send(EPopupMsg::PvPMenuMinify, {"PvP"});
}

// True means that the request was used up by going back from the ranking to the idle page. On
// false, or while the page is hidden, nothing has changed and the caller decides.
bool PvPRankedPage::ReqClose() {
  if (GetNode()->IsActiveInScene() && curState == State::ShowTopRank) {
    ChangeState(State::Idle);
    return true;
  }
  return false;
}

// Returns false in every case, so the page reacts to a message without claiming it.
bool PvPRankedPage::ProcessMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
      if (RecordIsOfSeason()) PvPPage::ReCalcPvPRank(user);
      RefreshPlayer();
      break;
    case EPopupMsg::LobbyConnected:
      if (father) father->Send(EPopupMsg::PvPSearchOpponentStart, {"PvP"});
      ChangeState(State::Searching);
      break;
    case EPopupMsg::LobbyDisconnected: ChangeState(State::Idle); break;
    case EPopupMsg::Closed:
      // The guards are released by the sender's name, so these strings must match the scene names
      // used to open the pop-ups. A mismatch would leave busy set and block later season pop-ups.
      if (sender && (sender->GetName() == "PvPNewSeasonPopup" || sender->GetName() == "PvPSeasonResultPopup")) {
        busy = false;
      }
      if (sender && sender->GetName() == "SelectCardPopup") selectorOpen = false;
      break;
    case EPopupMsg::ShowBanCardSelector:
      if (!param.Empty()) ShowBanCardSelector(param[0].As<int>());
      break;
    default: break;
  }
  return false;
}

// The ban slots speak to the page, which speaks to the menu.
void PvPRankedPage::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Handled here and not passed on to the menu. Without a parameter the first slot is meant.
  if (msg == EPopupMsg::ShowBanCardSelector) return ShowBanCardSelector(param.GetOr(0, 0).As<int>());
  if (father) father->OnMessage(sender, msg, param);
}

void PvPRankedPage::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);
}

void PvPRankedPage::ShowBanCardSelector(int slot) {
  if (selectorOpen || !father) return;
  const List<int> bans = user->BannedCardList;
  const MasterTable& tables = MasterTable::Instance();
  // Collects the heroes that share pieces with a banned one, as they count as banned too. Empty
  // slots hold -1, match no card and add nothing.
  List<int> shared;
  for (const int id : bans) {
    if (const Ref<MasterCard> card = FindByID(tables.MasterCard, id)) shared.Add(card->HeroPieceShareCardID);
  }
  const int inSlot = bans.GetOr(slot, -1);
  List<Ref<CardInfo>> candidates;
  for (const Ref<MasterCard>& card : tables.MasterCard) {
    if (!card || !card->isEnabled) continue;
    // The hero already in this slot stays listed so that it can be shown as chosen. With bans {12,
    // 30} and 45 sharing with 12, opening slot 0 offers 12 but neither 30 nor 45.
    if (card->ID != inSlot && (bans.Contains(card->ID) || shared.Contains(card->ID))) continue;
    // The candidates come from the card table and not from the player's collection, so heroes the
    // player does not own can be banned as well.
    candidates.Add(CardInfo::CreateMockCardInfo(0, card->ID, -1, -1, true, false, 0, -1, true));
  }
  // Set before the load begins, so that a second tap while the scene is loading does not open
  // another selector.
  selectorOpen = true;
  // A ban is changed, never taken back: the hero chosen stays chosen when it is tapped again.
  ClientUtil::LoadScene<SelectCardPopup>("SelectCardPopup",
                                         BindWeak([this, candidates, inSlot, slot](Handle<SelectCardPopup> popup) {
                                           popup->Init("Title_Select_BanCard", candidates, inSlot, {},
                                                       BindWeak([this, slot](int chosen) { OnConfirm(slot, chosen); }),
                                                       false, false, false, "BanCardSelector");
                                         }),
                                         father, BindWeak([this] { selectorOpen = false; }));
}

void PvPRankedPage::OnConfirm(int slot, int masterCardID) {
  if (father) father->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("SaveBannedCard", {{"BanIndex", slot}, {"BanCardMID", masterCardID}},
                          BindWeak([this, masterCardID](const CloudResult& result) {
                            if (father) father->Send(EPopupMsg::WaitBoxOff);
                            // The page does not edit its own ban list. It has the menu fetch the
                            // player's data anew, and the slots are redrawn when UserInfoUpdated
                            // arrives.
                            if (result.Succeeded() && father) father->Send(EPopupMsg::NewUserInfoReceived);
                            const Ref<MasterCard> card = FindByID(MasterTable::Instance().MasterCard, masterCardID);
                            if (const Ref<MasterCard> share = card ? card->GetShareCard() : nullptr; share && father) {
                              father->Toast(FormatLocal("Toast_ShareCard_Banned", share->GetName()));
                            }
                            selectorOpen = false;
                          }));
}

void PvPRankedPage::ResetBanCardList() {
  // Disabled at once so that the request cannot be sent twice. A refusal enables it again; after a
  // success RefreshPlayer sets it from the new, empty bans.
  if (resetBanCardsBtn) resetBanCardsBtn->SetInteractable(false);
  if (father) father->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ResetBannedCard", {}, BindWeak([this](const CloudResult& result) {
                            if (father) father->Send(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              if (resetBanCardsBtn) resetBanCardsBtn->SetInteractable(true);
                              if (father) father->Toast(RefusalText(result));
                              return;
                            }
                            if (father) {
                              father->Send(EPopupMsg::NewUserInfoReceived);
                              father->Toast(ClientUtil::GetLocalStr("Reset_BanCardList"));
                            }
                          }));
}

void PvPRankedPage::ShowTopRanker() { ChangeState(State::ShowTopRank); }

void PvPRankedPage::ShowGameRule() { ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("PVP_RULE_DESC", 1), father); }

void PvPRankedPage::ShowAllRankInfos() {
  // A player without a record of this season has no tier to open on, so the list starts at the
  // lowest one.
  const Ref<MasterPvPRankTier> start = RecordIsOfSeason() ? user->LastPvPSeasonRecord->GetPvPTier() : LowestTier();
  ClientUtil::LoadScene<PvPRankInfoPopup>(
      "PvPRankInfoPopup", [start](Handle<PvPRankInfoPopup> popup) { popup->Init(start); }, father);
}

void PvPRankedPage::OpenMonsterInfoBox() {
  ClientUtil::LoadScene<PvPMonsterInfoPopup>(
      "PvPMonsterInfoPopup", [](Handle<PvPMonsterInfoPopup> popup) { popup->OnOpen(); }, father);
}
