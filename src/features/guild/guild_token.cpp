/*
 * Keeps the world map's guild tokens in step with the player. UpdateUserData() hides the guild
 * token without a guild, else fills in the name and emblem and refreshes the notices and the
 * battle balloon. ShowGuildBattleTimer() finds the battle's phase and UpdateTimer() counts it
 * down, then calls it again for the next one. UpdateGuildNoti() chooses between the red dot and
 * the number of actions left, from the guild's data, `battleSettingIdx` and the `actions` cache.
 * `flyIntoMap` is set while there is no guild and makes OnEnable() play the flight once there is
 * one.
 */
#include "features/guild/guild_token.h"

#include "app/world_map/world_map.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/user_info.h"
#include "features/guild/guild_mark_viewer.h"
#include "features/guild/guild_permission.h"
#include "features/guild/guild_room_view.h"
#include "platform/device/preferences.h"
#include "platform/scene/tween.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"
#include "ui/framework/gestures/draggable_target.h"
#include "ui/framework/screen.h"

namespace {

// The flight's starting offset, which shrinks to zero: at a share of 0.5 the token stands at
// (-300, -150).
const Vec3 kOffMap{-600, -300, 0};

}  // namespace

// Measures by writing each try to the label, so the label's text changes along the way. "Dragons"
// is tried whole, then as "Dragon...", then "Drago...", until one fits; if even the bare dots are
// too wide, they are returned all the same.
std::string ShortenedName(const Handle<Label>& label, const std::string& name, float width) {
  label->SetText(name);
  if (label->PrintedSize().x <= width) return name;
  // Cutting by code points keeps a letter of several bytes from being split.
  std::u32string letters = Text::ToCodePoints(name);
  while (!letters.empty()) {
    letters.pop_back();
    const std::string shortened = Text::FromCodePoints(letters) + "...";
    label->SetText(shortened);
    if (label->PrintedSize().x <= width) return shortened;
  }
  return "...";
}

bool AttendedToday(const Ref<UserInfo>& user) {
  const Ref<GuildUser> member = user->GuildInfo ? user->GuildInfo->GetGuildUser(user->objectId) : nullptr;
  // Without a guild, or when the guild does not list the player, the answer is false.
  return member && member->LastAttendance.ToServerTime() >= Util::GetServerTime().Date();
}

void GuildToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  if (!user->HasGuild()) {
    isLocked = true;
    SetActive(false);
    // Remembered until a flight gets under way, so that joining a guild later brings the token in
    // from outside.
    flyIntoMap = true;
    return;
  }
  guildName->SetText(ShortenedName(guildName, user->GuildInfo->Name, kLongestName));
  guildMark->Apply(user->GuildInfo->Mark);
  UpdateGuildNoti();
  ShowGuildBattleTimer(user);
}

Ref<UserInfo> GuildToken::Player() const { return mom ? mom->user : AppServices::CurrentUser(); }

void GuildToken::UpdateGuildNoti() {
  const Ref<UserInfo> user = Player();
  if (!user || !user->HasGuild()) return;
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // The chat menu counts the lines after this as new: a player who never opened the guild starts with none.
  if (Preferences::GetString(GuildRoomView::kSeenLogKey).empty()) {
    // A guild without logs stores "0", which is no longer empty, so this start is made only once.
    int64_t newest = 0;
    for (const Ref<ChatInfo>& log : guild->Logs) newest = std::max(newest, log->TimeStamp);
    Preferences::SetString(GuildRoomView::kSeenLogKey, ToText(newest));
  }
  const bool requests =
      GuildPermissionChecker::Check("AcceptGuildJoinRequest", user) && !guild->GetTempMembers().Empty();
  // The same comparison by which the supply pop-up tells whether the package is claimed.
  const bool supplyWaits = guild->CurrentSupplySeed != user->LastGuildSupplySeed;
  // The token counts the battle as running until its end, whether or not a winner is known.
  const DateTime now = Util::GetServerTime();
  const Ref<GuildBattleMatchRecord> match = guild->GetMatchRecord();
  const bool battleRuns = match && match->StartDate <= now && now < match->EndDate;
  const bool deckWanted = battleRuns && battleSettingIdx < 0;
  guildNoti->SetActive(deckWanted || supplyWaits || !AttendedToday(user) || requests);
  if (!GBAcionCountNoti) return;
  // Hidden first, so that the early return for an empty cache leaves no old number on show.
  GBAcionCountNoti->SetActive(false);
  if (actions.dataStr.empty()) return;
  const int left = actions.ActionsLeft(now);
  if (RemainGBActionCount) RemainGBActionCount->SetText(ToText(left));
  // The count must exceed the minimum: with a minimum of 2, three actions left are shown and two
  // are not.
  const bool counted = battleSettingIdx >= 0 && battleRuns && left > MasterTable::Const()->GBNotiActionCountMinimum;
  GBAcionCountNoti->SetActive(counted);
  if (counted) guildNoti->SetActive(false);  // the number takes the red dot's place
}

// The balloon never shows the request phase here: that is for the home, to those who may request.
void GuildToken::ShowGuildBattleTimer(const Ref<UserInfo>& user) {
  if (guildBattleInfoLabel) guildBattleInfoLabel->GetNode()->SetActive(false);
  // An end equal to now means no countdown: unless a phase moves it ahead, the test at the bottom
  // starts no routine.
  timerEnd = Util::GetServerTime();
  if (!user || !GuildBattleNotice::IsOpenFor(*user)) return;
  const Ref<GuildBattleSeasonInfo> week = GuildInfo::GetGuildBattleSeasonInfo();
  if (!week) {
    // An empty cache keeps the action count hidden in UpdateGuildNoti().
    actions.dataStr.clear();
    return UpdateGuildNoti();
  }
  const DateTime now = timerEnd;
  if (week->BeginDate <= now && now < week->EndDate) {
    if (const std::optional<GuildBattleNotice::Phase> phase = GuildBattleNotice::PhaseAt(user, now, false)) {
      timerStrKey = phase->timerStrKey;
      timerEnd = phase->timerEnd;
      if (guildBattleInfoBackground)
        guildBattleInfoBackground->SetColor(phase->tint == GuildBattleNotice::Tint::Warning ? balloonWarning
                                                                                            : balloonNormal);
    }
    UpdateGuildBattleNotiData(Preferences::GetInt(GuildBattleNotice::DeckKey(week->Season, week->SubSeason), -1));
  }
  // A token that is not showing starts no routine here; OnEnable() picks the countdown up from
  // `timerEnd`.
  if (GetNode()->IsActiveInScene() && now < timerEnd) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void GuildToken::UpdateGuildBattleNotiData(int bsIdx) {
  // A negative index, as read when no deck is stored, leaves the known one in place.
  if (bsIdx >= 0) battleSettingIdx = bsIdx;
  const Ref<UserInfo> user = Player();
  const Ref<GuildBattleMatchRecord> match = user && user->GuildInfo ? user->GuildInfo->GetMatchRecord() : nullptr;
  // Without a match record the cache keeps what it last read.
  if (match) actions.Read(*match);
  UpdateGuildNoti();
}

Routine GuildToken::UpdateTimer() {
  if (!guildBattleInfoLabel || !GuildBattleNotice::Start(guildBattleInfoLabel, timerEnd)) co_return;
  const std::string format = ClientUtil::GetLocalStr(timerStrKey);
  while (GuildBattleNotice::Step(guildBattleInfoLabel, format, timerEnd)) co_await RealSeconds(1);
  ShowGuildBattleTimer(Player());  // the next phase, if any
}

void GuildToken::OnEnable() {
  GameContentToken::OnEnable();
  const Ref<UserInfo> user = mom ? mom->user : nullptr;
  if (user && user->HasGuild() && flyIntoMap) FlyIntoMap(0);
  // Covers a phase found while the token was hidden as well as one whose end still lies ahead.
  if (Util::GetServerTime() < timerEnd) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void GuildToken::FlyIntoMap(float delay) {
  // The old flight and its tweens must stop before the positions are reset, or they would go on
  // moving the token.
  StopRoutine("FlyIn");
  Tween::CancelAll(move);
  Tween::CancelAll(ui);
  ui->SetActive(false);
  ui->SetAlpha(0);
  if (focused) focused->SetLocalPosition(kOffMap);
  move->SetLocalPosition(kOffMap);
  StartRoutine(FlyIn(delay), "FlyIn");
}

Routine GuildToken::FlyIn(float delay) {
  if (!worldMapDragger && mom) worldMapDragger = mom->cameraDraggableTarget;
  // Holds the flight back while a screen covers the map; without a dragger it starts at once.
  co_await Until([this] { return !worldMapDragger || worldMapDragger->IsEnabled(); });
  // Cleared only after the wait, so a flight stopped before this point is played at the next
  // enable.
  flyIntoMap = false;
  // The marker of focus travels with the token.
  co_await Tween::Number(move, 0, 1, 2,
                         [this](float share) {
                           const Vec3 at = kOffMap * (1 - share);
                           move->SetLocalPosition(at);
                           if (focused) focused->SetLocalPosition(at);
                         })
      .Delay(delay)
      .Eased(Ease::OutQuad);
  // The labels stay hidden during the flight and fade in over half a second after landing.
  ui->SetActive(true);
  co_await Tween::Alpha(ui, 1, 0.5f).Eased(Ease::OutSine);
}

// A member reaches the hall's rankings and search by it as well; its name is for who has no guild yet.
void GuildMenuToken::UpdateUserData(const Ref<UserInfo>& user) {
  GameContentToken::UpdateUserData(user);
  if (titleRoot) titleRoot->SetActive(!user->HasGuild());
}
