/*
 * Runs the entry screen of a rank event through its phases: waiting, running, counting and
 * claiming. Init picks the open event or the next one, fetches the ranking if the kept one is
 * stale, and starts two routines. UpdateViewer compares the server's time with the event each
 * second and moves the screen to a new phase through ChangeRankView, while OnFrame keeps the
 * buttons in step with the phase. The start buttons lead through StartBattle to one request that
 * opens the battle. The ranking in rankInfo is shared state that fetches, battles and claims all
 * write to.
 */
#include "features/modes/rank/rank_ready.h"

#include "battle/engine/game_master.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/client/outside/ad_manager.h"
#include "data/client/rankings/rank_event_cache.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/rank/rank_list_popup.h"
#include "features/modes/rank/rank_menu.h"
#include "features/modes/rank/rank_reward_popup.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "features/shop/purchase_popups.h"
#include "platform/scene/clock.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/parts/slide_panel.h"
#include "ui/framework/popup_controller.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr const char* kMode = "Rank";
// Taken from the menu cache's own interval, so the entry screen and that cache agree on when a
// ranking is old.
constexpr double kStaleSeconds = RankMenuCache::kRefreshSeconds;

DateTime Minutes(DateTime from, int minutes) { return from.AddMinutes(minutes); }

}  // namespace

// ---- The entry screen ----

ERankViewState RankReady::GetRankViewState(const MasterRank& event) const {
  return event.GetRankViewState(Util::GetServerTime());
}

void RankReady::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  battleSettingSelector->Apply(user, this, BattleSettingSelector::kCachedIndexKey, CardInfo::StatReviseType::None);
  // The selector's comfort level is hidden after Apply, so that nothing Apply does to it can bring
  // it back.
  if (battleSettingSelector->comfortLevel) battleSettingSelector->comfortLevel->SetActive(false);
  if (father) SendToFather(EPopupMsg::HideTargetNpc, {true});
  for (const Handle<UIListItemRank>& row : {rankBoxWinner->rank, rankBoxMine->rank, rankBoxTarget->rank,
                                            firstRankBoxMine->rank, firstRankBoxTarget->rank}) {
    row->user = user;
    row->mom = this;
  }
  const DateTime now = Util::GetServerTime();
  masterRank = MasterRank::FindOpen(now);
  if (masterRank) {
    const ERankViewState state = GetRankViewState(*masterRank);
    // The ranking is fetched again if there is none, if it belongs to another event, if it was
    // marked with a negative time stamp, or if it is older than the limit. Entering the claim
    // phase from another phase also asks again. This has to be worked out before ChangeRankView,
    // which overwrites rankViewState.
    const bool stale = !rankInfo || rankInfo->RankID != masterRank->ID || rankInfo->timeStamp < 0 ||
                       rankInfo->timeStamp + kStaleSeconds < FrameClock::UnscaledNow() ||
                       (state == ERankViewState::End && rankViewState != ERankViewState::End);
    const Handle<RankReady> self = this;
    if (stale) {
      FetchRankInfo(masterRank->ID, [self] {
        if (self) self->UpdateRankInfo();
      });
    } else {
      UpdateRankInfo();
    }
    // The boxes are filled above under the old phase or will be filled later by the fetch; this
    // call puts the right phase on them in either case.
    ChangeRankView(state);
  } else {
    masterRank = MasterRank::FindNext(now);
    ChangeRankView(ERankViewState::Ready);
    // With no event at all the routines are not started, as both would have nothing to count.
    if (!masterRank) return ShowNoEvent();
  }
  StartRoutines();
}

// No event runs or is to come: the screen says so over the first event's rules, and offers no way in nor a reward.
void RankReady::ShowNoEvent() {
  mainTimerDesc->SetText(GetLocalStr("UNDER_CONSTRUCTION"));
  mainTimerTime->SetText("");
  // OnFrame returns early without an event, so these buttons stay hidden once they are hidden
  // here.
  for (const Handle<Node>& button : {enterBtn->GetNode(), rewardClaimBtn->GetNode(), noRewardBtn}) {
    button->SetActive(false);
  }
  if (const Ref<MasterRank> first = MasterTable::Instance().MasterRank.GetOr(0)) ShowRules(first->Desc);
}

void RankReady::ShowRules(const std::string& key) {
  ruleDesc->SetText(GetLocalStr(key));
  // The layout is brought up to date before the height is read, because the open position has to
  // match the new text and not the previous one. A height of 300 gives an open position of -300.
  ruleBg->UpdateLayout();
  slider->openPos = -ruleBg->Height();
}

Color RankReady::PhaseColor(ERankViewState state) const {
  const int index = static_cast<int>(state);
  // A phase without a colour in the list falls back to white.
  return colorRankViewLabel.HasIndex(index) ? colorRankViewLabel[index] : Color{1, 1, 1, 1};
}

List<Handle<RankBoxUser>> RankReady::UserBoxes() const {
  return {rankBoxMine, rankBoxTarget, firstRankBoxMine, firstRankBoxTarget};
}

void RankReady::StartRoutines() {
  // Both routines are restarted under their names, so this can be called again when the screen
  // comes back from a child screen.
  RestartRoutine(UpdateViewer(), "UpdateViewer");
  RestartRoutine(UpdateFreePlayTimer(), "UpdateFreePlayTimer");
}

// Sets up everything that depends on the phase. It can run without an event, but then only as
// Ready, where the preview uses default values and the title, prices and rules are left as they
// are.
void RankReady::ChangeRankView(ERankViewState state) {
  const bool ready = state == ERankViewState::Ready;
  const bool running = state == ERankViewState::Start;
  for (const Handle<Node>& shown : {topEffect, mainTitle, rankMenuTitleBg, rankMainView}) {
    if (shown) shown->SetActive(!ready);
  }
  rankReadyView->SetActive(ready);
  battleSettingSelector->SetActive(running);
  rankBoxTarget->SetActive(running);
  firstRankBoxTarget->SetActive(running);
  buttonTimer->SetActive(state == ERankViewState::Calc);
  if (rankListBtn) rankListBtn->SetActive(state != ERankViewState::Calc);
  rankBoxWinner->SetActive(!running);
  mainTimer->SetActive(!running);
  rankBoxWinner->ChangeViewState(state);
  // The boxes must take the new phase before UpdateRankBoxView runs, because IsEmpty reads the
  // look that they set for it.
  for (const Handle<RankBoxUser>& box : UserBoxes()) box->ChangeViewState(state);
  UpdateRankBoxView(state);
  mainTimerTime->SetColor(PhaseColor(state));
  mainTimerDesc->SetColor(PhaseColor(state));
  // The closing phases share the colour of the closed event.
  timer->SetColor(PhaseColor(ready ? ERankViewState::Ready : running ? ERankViewState::Start : ERankViewState::Calc));

  const auto& tables = MasterTable::Instance();
  if (ready) {
    // Before the opening the event's own image and monsters are not given away; the default
    // background and monster stand in, with the monster passed twice.
    const Ref<ConstValue> values = MasterTable::Const();
    dungeonPreviewPanel->SetBackground(values->RankDefaultImg);
    if (const Ref<MasterMonster> monster = tables.MasterMonster.GetOr(values->RankDefaultMonsterID)) {
      dungeonPreviewPanel->SetMonsters({monster, monster}, nullptr, true, true, "", false, "");
      dungeonPreviewPanel->SetMonsterOutlineColor({0, 0, 0, 1});
    }
    mainTimerDesc->SetText(GetLocalStr("TITLE_RANK_TIMER_READY"));
  } else if (masterRank) {
    dungeonPreviewPanel->SetBackground(masterRank->Img);
    dungeonPreviewPanel->SetMonsters(masterRank->GetMonsterList(), nullptr, true, false, "", false, "");
    rankMenuTitle->SetText(GetLocalStr(running                         ? "LABEL_RANK_NOW"
                                       : state == ERankViewState::Calc ? "TITLE_RANK_CALC"
                                                                       : "TITLE_RANK_RESULT"));
    winnerTitle->SetText(GetLocalStr(running ? "LABEL_RANK_WINNER_NOW" : "LABEL_RANK_WINNER"));
    if (state == ERankViewState::Calc) mainTimerDesc->SetText(GetLocalStr("TITLE_RANK_TIMER_CALC"));
    if (state == ERankViewState::End) mainTimerDesc->SetText(GetLocalStr("TITLE_RANK_TIMER_REWARD_END"));
  }
  if (masterRank) {
    const int number = masterRank->NumberInSeries();
    subTitle->SetText(FormatLocal("RANK_TITLE_NUM", number, Util::GetOrdinalSuffix(number)));
    title->SetText(masterRank->GetName());
    friendPointPrice->SetText(ToText(masterRank->EnterFriendPoint));
    cashPrice->SetText(ToText(masterRank->EnterCash));
    ShowRules(masterRank->Desc);
  }
  // Stored last. UpdateViewer compares it with the event's phase, and OnFrame sets the buttons by
  // it.
  rankViewState = state;
}

// Calls onFetched only after a usable answer. On a failure, or a reply without the ranking, the
// kept rankInfo stays as it was and the callback is dropped.
void RankReady::FetchRankInfo(int rankID, std::function<void()> onFetched) {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<RankReady> self = this;
  user->CallCloudFunction("FetchRankInfo", {{"RankID", rankID}}, [self, onFetched](const CloudResult& result) {
    // A screen that has gone cannot pass the message on, so the wait box is lowered directly.
    if (!self) return AppServices::Get().WaitBoxOff();
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    const Value* info = result.failed ? nullptr : result.reply.Find("RankInfo");
    if (!info || !info->IsMap()) return;
    const auto fetched = New<FiddleRankInfo>();
    Util::CopySameNameValues(info->AsMap(), fetched);
    fetched->timeStamp = static_cast<float>(FrameClock::UnscaledNow());
    ReRankByScore(fetched->TopRanks, 1);
    // This lambda does not capture `this`, so rankInfo cannot be a field of one screen. It is
    // shared, which is why a newly opened screen can find a ranking already there and has to check
    // its age and event.
    rankInfo = fetched;
    RankMenuCache::Remember(fetched->MyRank);
    if (onFetched) onFetched();
  });
}

void RankReady::UpdateRankInfo() {
  if (!rankInfo) return;
  rankBoxWinner->Apply(rankInfo->TopRanks);
  firstRankBoxMine->Apply(rankInfo->MyRank);
  rankBoxMine->Apply(rankInfo->MyRank);
  firstRankBoxTarget->Apply(rankInfo->TargetRank);
  rankBoxTarget->Apply(rankInfo->TargetRank);
  // Each box draws by its own phase, so the current one is pushed to all of them after the data.
  // Only then can UpdateRankBoxView trust IsEmpty.
  rankBoxWinner->ChangeViewState(rankViewState);
  for (const Handle<RankBoxUser>& box : UserBoxes()) box->ChangeViewState(rankViewState);
  UpdateRankBoxView(rankViewState);
}

void RankReady::UpdateRankBoxView(ERankViewState state) {
  const bool running = state == ERankViewState::Start;
  // A player with no record in a running event sees only the invitation in place of both record
  // views.
  if (running && (rankBoxMine->IsEmpty() || firstRankBoxMine->IsEmpty())) {
    rankBoxEmpty->SetActive(true);
    rankBoxView->SetActive(false);
    firstRankBoxView->SetActive(false);
    return;
  }
  rankBoxEmpty->SetActive(false);
  // First place in a running event has its own layout; in the other phases the common view is used
  // whatever the rank.
  const bool leading = running && rankInfo && rankInfo->MyRank && rankInfo->MyRank->Rank == 1;
  firstRankBoxView->SetActive(leading);
  rankBoxView->SetActive(!leading);
}

void RankReady::OnFrame() {
  if (!masterRank) return;
  const bool running = rankViewState == ERankViewState::Start;
  // Set each frame because the phase and the ranking change at different moments, such as when a
  // fetch ends or a reward is claimed.
  enterBtn->SetActive(running);
  enterBtn->SetInteractable(running);
  const bool settled = rankViewState == ERankViewState::Calc || rankViewState == ERankViewState::End;
  // The reward button and the no-reward notice exclude each other. With a score of 1200 the claim
  // button already shows during the count but cannot be pressed; it opens in the claim phase and
  // closes once the reward is taken. A score below 0 shows the notice.
  const bool noRecord = !rankInfo || !rankInfo->MyRank || rankInfo->MyRank->Score < 0;
  noRewardBtn->SetActive(settled && noRecord);
  rewardClaimBtn->SetActive(settled && !noRecord);
  rewardClaimBtn->SetInteractable(rankViewState == ERankViewState::End && rankInfo && !rankInfo->MyRank->RewardTaken);
}

Routine RankReady::UpdateViewer() {
  const Ref<ConstValue> values = MasterTable::Const();
  while (masterRank) {
    const DateTime now = Util::GetServerTime();
    const ERankViewState state = GetRankViewState(*masterRank);
    const DateTime close = masterRank->CloseTime.ToServerTime();
    // The opening time is the target unless a phase below replaces it.
    DateTime target = masterRank->OpenTime.ToServerTime();
    switch (state) {
      case ERankViewState::Ready: break;
      case ERankViewState::Start:
        target = close;
        timer->SetText(FormatLocal("TIMER_FIDDLESTICK_RANK_PLAY", ClientUtil::GetRemainTimeStr(target - now)));
        break;
      case ERankViewState::Calc:
        // Counted from the close: an event that closes at 12:00 with a wait of 30 minutes shows
        // the time left to 12:30.
        target = Minutes(close, values->RankClaimRewardWaitTimeMinute);
        timer->SetText(GetLocalStr("RAID_FINISHED"));
        buttonTimer->SetText(ClientUtil::GetRemainTimeStr(target - now));
        break;
      case ERankViewState::End:
        // The end of the claims is also measured from the close, not from the end of the count, so
        // the two intervals overlap and must not be added up.
        target = Minutes(close, values->RankClaimRewardEndTimeMinute);
        timer->SetText(GetLocalStr("RAID_FINISHED"));
        break;
    }
    if (state != rankViewState) {
      // When the claims run out, the finished event gives way to the next one, and the screen goes
      // back to waiting.
      if (rankViewState == ERankViewState::End && state == ERankViewState::Ready) {
        masterRank = MasterRank::FindNext(now);
        ChangeRankView(ERankViewState::Ready);
        if (!masterRank) {  // the claims are over, and no event is to come
          ShowNoEvent();
          co_return;
        }
        // The target worked out above belonged to the finished event, so it is replaced before the
        // timer is written.
        target = masterRank->OpenTime.ToServerTime();
      } else if (rankViewState == ERankViewState::Calc && state == ERankViewState::End) {
        const Handle<RankReady> self = this;
        // The ranking kept from before the end of the count may not be final, so it is fetched
        // again, and the claim view is built from the answer.
        FetchRankInfo(masterRank->ID, [self] {
          if (!self || !self->IsActive()) return;
          self->UpdateRankInfo();
          self->ChangeRankView(ERankViewState::End);
        });
        // Set at once, without waiting for the answer; otherwise the next pass would still find a
        // change of phase and send another request.
        rankViewState = ERankViewState::End;
      } else {
        ChangeRankView(state);
      }
    }
    // The main timer is hidden while the event runs; the time left is then told by the other timer
    // label.
    if (mainTimer->IsActive()) mainTimerTime->SetText(ClientUtil::GetRemainTimeStr(target - now));
    // Each pass reads the server's time again, so a late tick does not add up to a drifting
    // countdown.
    co_await RealSeconds(1);
  }
}

Routine RankReady::UpdateFreePlayTimer() {
  while (!rankInfo) co_await NextFrame();
  freePlayTimer->SetActive(true);
  freePlayLabel->SetActive(false);
  freePlayBtn->SetActive(true);
  // The button starts locked and is released in the loop, on the first pass if the last free play
  // was on another day.
  freePlayBtn->SetInteractable(false);
  while (true) {
    const DateTime now = Util::GetServerTime();
    const DateTime played = rankInfo->MyRank->FreePlayedDate.ToLocalTime();
    // Calendar days are compared, not a span of 24 hours: a play at 23:00 frees the next one at
    // midnight, an hour later. Until then the label counts down to the start of the day after the
    // play.
    if (now.Date() != played.Date()) {
      freePlayTimer->SetActive(false);
      freePlayLabel->SetActive(true);
      freePlayBtn->SetInteractable(true);
      co_return;
    }
    freePlayTimer->SetText(ClientUtil::GetRemainTimeStr(played.Date().AddDays(1) - now));
    co_await RealSeconds(1);
  }
}

void RankReady::OpenRankEnterPopup() { rankEnterPopup->Open(this); }

void RankReady::OpenRewardPopup() {
  // The same test by which the boxes tell a record; without one the popup gets -1 in place of a
  // rank.
  const bool ranked =
      rankInfo && rankInfo->MyRank && !rankInfo->MyRank->objectId.empty() && rankInfo->MyRank->Score >= 0;
  const int myRank = ranked ? rankInfo->MyRank->Rank : -1;
  ClientUtil::LoadScene<RankRewardPopup>(
      "RankRewardPopup",
      [event = masterRank, myRank, state = rankViewState](Handle<RankRewardPopup> popup) {
        popup->Init(event, myRank, state);
      },
      this);
}

void RankReady::ShowTopRankViewPopup() {
  ClientUtil::LoadScene<RankListPopup>(
      "RankListPopup",
      [info = rankInfo, event = masterRank, player = user](Handle<RankListPopup> popup) {
        popup->Apply(info, event, player);
      },
      this);
}

void RankReady::ShowPreSeason() {
  ClientUtil::LoadScene<RankMenu>("Rank", [player = user](Handle<RankMenu> menu) { menu->Init(player); }, this);
}

void RankReady::StartBattleByAd() {
  // An empty currency leaves the "Currency" entry out of the start request. It must be cleared
  // because an earlier paid attempt may have left its value behind.
  currency.clear();
  // A double member goes straight to the battle and gets a toast in place of the ad.
  if (user->IsDoubleMember()) {
    StartBattle();
    return SendToFather(EPopupMsg::ShowAdRemovedToast, {"RankEnter"});
  }
  const Handle<RankReady> self = this;
  const auto start = [self] {
    if (self && !self->sceneClosed) self->StartBattle();
  };
  // Both callbacks are the same, so the battle starts whichever of them is called, provided the
  // screen is still open.
  AdManager::Instance().ShowAd("RankEnter", start, start);
}

void RankReady::StartBattleFriendPoint() {
  // The currency is kept in the field before OnUsing is asked, because the start request is built
  // later, after the deck checks, and reads it from there.
  currency = "FriendPoint";
  const Ref<Object> listener = Handle<RankReady>(this).Lock();
  if (user->OnUsing(currency, masterRank->EnterFriendPoint, {.listener = listener})) StartBattle();
}

void RankReady::StartBattleCash() {
  currency = "Cash";
  const Ref<Object> listener = Handle<RankReady>(this).Lock();
  if (user->OnUsing(currency, masterRank->EnterCash, {.listener = listener})) StartBattle();
}

void RankReady::StartBattle() {
  // The deck's cost is checked first, and the confirmation follows only if it fits; the request is
  // sent from the confirmation's callback.
  if (!ModeEntry::DeckCostFits(*this, *battleSettingSelector)) return;
  const Handle<RankReady> self = this;
  ModeEntry::ConfirmStaffOrBook(*this, *battleSettingSelector, [self] { self->SendBattleStartPacket(); });
}

void RankReady::SendBattleStartPacket() {
  rankEnterPopup->Close();
  if (father) SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, kMode, masterRank->ID});
  // The master table's stamp goes along, so the request states which tables the client is using,
  // together with the chosen deck setting.
  Dict params{{"RankID", masterRank->ID},
              {"MasterTableStamp", MasterTable::Instance().TimeStamp},
              {"BattleSettingIndex", battleSettingSelector->battleSettingIndex}};
  if (!currency.empty()) params.Set("Currency", currency);
  const Handle<RankReady> self = this;
  ModeBattle::Start(user, kMode, params, this, [self](const Ref<GameMaster>& engine, const Dict&) {
    // Noted in the shared ranking without a new fetch. The free play timer reads this date when
    // its routine is restarted after the battle. It is stored in universal time because the timer
    // converts it back to local time.
    if (rankInfo) rankInfo->MyRank->FreePlayedDate = Util::GetServerTime().ToUniversalTime();
    ModeBattle::OpenBattle(engine, self);
  });
}

void RankReady::ClaimReward() {
  // A ranking whose reward is already marked as taken sends no second request.
  if (!rankInfo || rankInfo->MyRank->RewardTaken) return;
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<RankReady> self = this;
  // The answer marks the very ranking that was claimed, even if a fetch has put another object
  // into rankInfo in the meantime.
  const Ref<FiddleRankInfo> claimed = rankInfo;
  user->CallCloudFunction("ClaimRankReward", {{"RankID", masterRank->ID}}, [self, claimed](const CloudResult& result) {
    if (!self) return AppServices::Get().WaitBoxOff();
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    // A failure shows the server's error and leaves the reward unmarked, so the player can claim
    // again.
    if (result.failed) return ClientUtil::ShowPopupBox(GetLocalStr(result.error), self);
    const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
    claimed->MyRank->RewardTaken = true;
    self->StartRoutine(self->ShowClaimed(rewards));
  });
}

Routine RankReady::ShowClaimed(List<Value> rewards) {
  co_await ClientUtil::ShowRewardPopup(this, rewards, GetLocalStr("LABEL_RANK_REWARD"), "");
  // Sent only after the reward popup has been awaited, so the refreshed player data does not
  // arrive under it.
  SendToFather(EPopupMsg::NewUserInfoReceived, {});
  // A rank whose bracket carries a gift offers to tell the player's friends about it (the shop's brag screen).
  const Ref<RankReward> bracket = masterRank && rankInfo ? masterRank->GetRewardInfo(rankInfo->MyRank->Rank) : nullptr;
  if (!bracket || !bracket->Gift) co_return;
  // The rank is copied now, so the brag screen does not depend on rankInfo staying the same while
  // it loads.
  const int rank = rankInfo->MyRank->Rank;
  ClientUtil::LoadScene<HighRankBragPopup>(
      "HighRankBragPopup", [player = user, rank](Handle<HighRankBragPopup> brag) { brag->Apply(player, rank); }, this);
}

void RankReady::ReqClose() {
  // The first request to close only folds the open rules panel; the next one leaves the screen.
  if (slider->IsOpen()) return slider->Close();
  GameModMenu::ReqClose();
}

void RankReady::Close() {
  GameModMenu::Close();
  if (father) SendToFather(EPopupMsg::HideTargetNpc, {false});
}

void RankReady::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  // Messages that the shared entry handling does not pass on stop here, before the screen's own
  // cases.
  if (!ModeEntry::Receive<GameModMenu>(*this, sender, msg, param)) return;
  const std::string senderName = sender ? sender->GetName() : "";
  // These child screens hide the entry screen while they are open, and it returns only when none
  // of them is left. If a battle closes while "RankListPopup" is still open, the entry screen
  // stays hidden.
  const auto covers = [](const std::string& name) {
    return name == "Battle2" || name == "Rank" || name == "RankListPopup";
  };
  const bool child = covers(senderName);
  switch (msg) {
    using enum EPopupMsg;
    case Opened:
      if (child) SetActive(false);
      break;
    case Closed:
      // A replay watched from the ranking gives the screen back to the ranking, not to the entry screen under it.
      if (child && !sceneClosed &&
          !GetPopups().Any([&](const Handle<IPopup>& open) { return covers(open->GetName()); })) {
        SetActive(true);
        // The routines are started afresh, which also lets the free play timer see a play made in
        // the meantime.
        if (masterRank) StartRoutines();
      }
      break;
    case Retry:
      if (masterRank) {
        const Handle<RankReady> self = this;
        // Another try may change the standing, so the ranking is fetched again whatever its age.
        FetchRankInfo(masterRank->ID, [self] {
          if (self) self->UpdateRankInfo();
        });
      }
      break;
    case GoToWorldMap:
      // A negative stamp marks the shared ranking as stale, so the next Init fetches it even
      // within the usual interval.
      if (rankInfo) rankInfo->timeStamp = -1;
      Close();
      break;
    default: break;
  }
}
