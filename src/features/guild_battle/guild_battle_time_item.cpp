// The battle times of the week that the guild battle's request screen offers.
#include "base/culture_dates.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/master_guild_battle.h"
#include "data/player/guild_info.h"
#include "features/guild_battle/guild_battle_request_menu.h"
#include "platform/widgets/controls.h"

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kGreen{0, 1, 0, 1};

// "Saturday(May 11) 20:00 ~ 20:30": the end on the same day as the start.
std::string SpanText(DateTime start, DateTime end) {
  // SlotText shifts the start to local time itself, so only the end is shifted here; both
  // arguments must be server time.
  return GuildBattleTimeItem::SlotText(start) + " ~ " + (end - Util::TimeZoneOffset()).ToString("t");
}

}  // namespace

std::string GuildBattleTimeItem::SlotText(DateTime serverTime) {
  // Shifted before any formatting, so that day and clock agree: with an offset of 2 hours, Sunday
  // 01:00 on the server becomes Saturday 23:00, and the day's key is "LABEL_Saturday".
  const DateTime local = serverTime - Util::TimeZoneOffset();
  // The day in the month-day form of the language's culture; the clock in the game's own.
  return Format("{0}({1}) {2}", ClientUtil::GetLocalStr("LABEL_" + local.ToString("dddd")),
                MonthDayText(local, ClientUtil::GetLocalStr("CULTURE_CODE")), local.ToString("t"));
}

void GuildBattleTimeItem::Init(const Ref<GuildBattleTime>& row, bool hasPermission) {
  info = row;
  const DateTime start = row->GetBattleStartTime();
  time->SetText(SpanText(start, start.AddMinutes(row->Duration)));
  requestBtn->SetInteractable(hasPermission);
  changeBtn->SetInteractable(hasPermission);
}

// Needs Init first, as it reads info. An id of -1 means no time is chosen, and every row offers
// requestBtn; with 3 chosen, row 3 turns green and the others offer changeBtn.
void GuildBattleTimeItem::RequestUpdated(int selectedTimeId) {
  requestBtn->SetActive(selectedTimeId == -1);
  changeBtn->SetActive(selectedTimeId != -1 && selectedTimeId != info->ID);
  selected->SetActive(selectedTimeId == info->ID);
  time->SetColor(selectedTimeId == info->ID ? kGreen : kWhite);
}

int GuildBattleTimeItem::GetBattleTimeID() const { return info ? info->ID : -1; }

void GuildBattleTimeItem::OnRequest() {
  if (const Handle<GuildBattleRequestMenu> menu = GetNode()->GetInParents<GuildBattleRequestMenu>()) {
    menu->RequestGuildBattle(GetBattleTimeID());
  }
}

void GuildBattleTimeItem_Single::Init(const Ref<GuildBattleTime>& row, bool hasPermission) {
  info = row;
  const DateTime start = row->GetBattleStartTime();
  durationDesc->SetText(ClientUtil::GetLocalStr("CODE_GUILDBATTLE_DURATION_DESC", false, row->BattleDuration / 60));
  // The span covers the possible starts, not the whole slot: a Duration of 180 with a
  // BattleDuration of 60 ends it 120 minutes after the start, so that a battle begun last still
  // fits.
  startDesc->SetText(ClientUtil::GetLocalStr("CODE_GUILDBATTLE_STARTTIME_DESC", false,
                                             SpanText(start, start.AddMinutes(row->Duration - row->BattleDuration))));
  requestBtn->SetInteractable(hasPermission);
}

void GuildBattleTimeItem_Single::RequestUpdated(int selectedTimeId) {
  requestBtn->SetActive(selectedTimeId == -1);
  // Unlike the other item, this one may be updated before Init and then counts as not selected.
  selected->SetActive(info && selectedTimeId == info->ID);
}

void GuildBattleTimeItem_Single::SetState(EGuildBattleState state) {
  const bool open = state == EGuildBattleState::Request;
  // Only ever switches the button off, because the permission is not kept here. Call it after
  // Init, which sets the button by permission alone and would undo this.
  if (!open) requestBtn->SetInteractable(false);
  durationDesc->SetColor(open ? kWhite : kGrey);
  startDesc->SetColor(open ? kWhite : kGrey);
}

// The -1 of a row without data is the same value that RequestUpdated takes for no choice.
int GuildBattleTimeItem_Single::BattleTimeID() const { return info ? info->ID : -1; }

void GuildBattleTimeItem_Single::OnRequest() {
  if (const Handle<GuildBattleRequestMenu> menu = GetNode()->GetInParents<GuildBattleRequestMenu>()) {
    menu->RequestGuildBattle(BattleTimeID());
  }
}
