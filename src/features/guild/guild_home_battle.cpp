/*
 * Drives the battle widgets of the guild home from the season record, the server clock and the
 * guild's match record. ShowGuildBattleTimer picks the current phase and starts
 * UpdateGuildBattleTimer, which calls it again when the countdown runs out, so the balloon moves
 * from phase to phase by itself. The fields timerStrKey and timerEnd carry the phase between the
 * two. UpdateGuildBattleNotiData refreshes battleSettingIdx and actions, and UpdateGuildBattleNoti
 * turns them into the two marks on each step of the countdown.
 */
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/screen.h"

// The home's part of the week's guild battle: its button, the balloon that counts down to the battle's next moment,
// and the marks for a deck not yet registered and for the actions left. The battle itself is its own screens'.

void GuildHome::InitGuildBattle() {
  const bool open = GuildInfo::GetGuildBattleSeasonInfo() && GuildBattleNotice::IsOpenFor(*user);
  if (guildBattleBtn) guildBattleBtn->SetInteractable(open);
  if (maintenance) maintenance->SetActive(!open);
  UpdateDoubleMemberMark();
  // Passing -1 keeps the deck index as it is and only reads the match record again.
  UpdateGuildBattleNotiData(-1);
  RestartRoutine(RefreshMembershipMarks(), "RefreshMembershipMarks");
}

Routine GuildHome::RefreshMembershipMarks() {
  while (true) {
    co_await RealSeconds(1);
    if (user) UpdateDoubleMemberMark();
  }
}

void GuildHome::ShowGuildBattleTimer(const Ref<UserInfo>& player) {
  if (guildBattleInfoLabel) guildBattleInfoLabel->GetNode()->SetActive(false);
  if (setGBBattleSettingNoti) setGBBattleSettingNoti->SetActive(false);
  const DateTime now = Util::GetServerTime();
  // An end equal to now means no countdown: unless a phase sets a later one, the test at the
  // bottom starts nothing.
  timerEnd = now;
  if (!player || !GuildBattleNotice::IsOpenFor(*player)) return;
  const Ref<GuildBattleSeasonInfo> week = GuildInfo::GetGuildBattleSeasonInfo();
  if (!week) return;
  // The end is exclusive, so at EndDate itself no phase is looked up.
  if (week->BeginDate <= now && now < week->EndDate) {
    if (const std::optional<GuildBattleNotice::Phase> phase = GuildBattleNotice::PhaseAt(player, now, true)) {
      timerStrKey = phase->timerStrKey;
      timerEnd = phase->timerEnd;
      if (guildBattleInfoBackground) {
        using enum GuildBattleNotice::Tint;
        guildBattleInfoBackground->SetColor(phase->tint == White    ? Color{1, 1, 1, 1}
                                            : phase->tint == Normal ? balloonNormal
                                                                    : balloonWarning);
      }
    }
    // With no deck stored for this season and sub-season the default of -1 comes back, which
    // leaves battleSettingIdx unchanged.
    if (player->GuildInfo && player->GuildInfo->GetMatchRecord())
      UpdateGuildBattleNotiData(Preferences::GetInt(GuildBattleNotice::DeckKey(week->Season, week->SubSeason), -1));
  }
  // While the home is inactive only timerEnd is kept; OnEnable starts the routine from it.
  if (GetNode()->IsActiveInScene() && now < timerEnd) {
    RestartRoutine(UpdateGuildBattleTimer(), "UpdateGuildBattleTimer");
  }
}

Routine GuildHome::UpdateGuildBattleTimer() {
  if (!guildBattleInfoLabel || !GuildBattleNotice::Start(guildBattleInfoLabel, timerEnd)) co_return;
  const std::string format = ClientUtil::GetLocalStr(timerStrKey);
  while (GuildBattleNotice::Step(guildBattleInfoLabel, format, timerEnd)) {
    UpdateGuildBattleNoti();
    co_await RealSeconds(1);
  }
  // Keep this as the last step, since it may restart this very routine.
  ShowGuildBattleTimer(user);  // the next phase, if any
}

void GuildHome::UpdateGuildBattleNotiData(int bsIdx) {
  // A negative index means no news, so a registered deck cannot be cleared through here.
  if (bsIdx >= 0) battleSettingIdx = bsIdx;
  const Ref<GuildBattleMatchRecord> match = user && user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  if (match) actions.Read(*match);
  UpdateGuildBattleNoti();
}

// The home counts the battle as over once a winner is known.
void GuildHome::UpdateGuildBattleNoti() {
  if (!user || !user->GuildInfo) return;
  const bool running = user->GuildInfo->GetGuildBattleState() == EGuildBattleState::Battle;
  if (setGBBattleSettingNoti) setGBBattleSettingNoti->SetActive(running && battleSettingIdx < 0);
  if (!GBActionCountNoti) return;
  if (actions.dataStr.empty()) return GBActionCountNoti->SetActive(false);
  const int left = actions.ActionsLeft(Util::GetServerTime());
  // The deck mark needs an index below 0 and this one needs 0 or more, so they exclude each other.
  // The minimum is exclusive: if it were 2, 3 actions left would show the mark and 2 would hide
  // it.
  GBActionCountNoti->SetActive(battleSettingIdx >= 0 && running &&
                               left > MasterTable::Const()->GBNotiActionCountMinimum);
  if (LB_GBActionCountNoti) LB_GBActionCountNoti->SetText(ToText(left));
}

// The entry screen shows the opponents, so they are known first; the home steps aside while it is open.
void GuildHome::OpenGuildBattleRequestPopup() {
  SendToFather(EPopupMsg::WaitBoxOn);
  // The home may be gone by the time an answer comes, so each callback tests this handle before
  // using it.
  const Handle<GuildHome> self = this;
  const auto opened = [self] {
    if (!self) return;
    self->SendToFather(EPopupMsg::WaitBoxOff);
    ClientUtil::ScreenRequest request =
        ClientUtil::ScreenRequest::For<ScenePopupController>("GuildBattleRequestMenu", {}, self);
    request.fill = [self](Handle<ScenePopupController> screen) {
      if (!self) return;
      self->requestPop = screen;
      screen->GetNode()->CallByName("Init", {self->user});
      // Hidden only once the new screen exists and has its user, so the home stays visible during
      // the load.
      self->GetNode()->SetActive(false);
    };
    ClientUtil::OpenScreen(std::move(request));
  };
  FetchGuildBattleOpponentGuildInfo(user, opened, [self] {
    if (self) self->SendToFather(EPopupMsg::WaitBoxOff);
  });
}
