/*
 * Runs the guild's weekly battle screen, from choosing a time through the match and the battle to
 * the result. Init checks the season and the guild and sets up the time items. UpdateState reads
 * the guild's state, shows the parts that belong to it and starts UpdateTimer, which counts down
 * and calls UpdateState again when the phase is over. Server replies that change the match also
 * end in UpdateState. The honour rank and the match records are kept for the whole process, so
 * they outlive the screen until InitCache clears them.
 */
#include "features/guild_battle/guild_battle_request_menu.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "features/guild/guild_rank_menu.h"
#include "features/guild/guild_row.h"
#include "features/guild_battle/guild_battle.h"
#include "features/guild_battle/guild_battle_records_popup.h"
#include "features/guild_battle/guild_battle_result.h"
#include "features/guild_battle/guild_battle_reward_popup.h"
#include "platform/device/preferences.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};

// The process keeps the honour rank of the guild it last asked for, and the records of the guild it last fetched.
std::string lastGuildID;
// Below 1 means unranked or not known.
int lastRank = -1;
// Set once a fetch has succeeded, so a guild with an empty list of records is not asked for again.
std::string matchRecordGuildID;
List<Ref<GuildBattleMatchRecord>> matchRecords;

std::string TimeLeft(DateTime until) {
  const TimeSpan span = until - Util::GetServerTime();
  // A time already past counts as zero, so a countdown does not turn negative.
  return ClientUtil::GetRemainTimeStr(span < TimeSpan() ? TimeSpan() : span);
}

}  // namespace

// Clears the ids together with the values: an id left behind would make UpdateRank or
// ShowGuildRecords take the emptied cache for an answer.
void GuildBattleRequestMenu::InitCache() {
  lastGuildID.clear();
  lastRank = -1;
  matchRecordGuildID.clear();
  matchRecords = {};
}

const std::string& GuildBattleRequestMenu::CachedRecordsGuildID() { return matchRecordGuildID; }
const List<Ref<GuildBattleMatchRecord>>& GuildBattleRequestMenu::CachedRecords() { return matchRecords; }

void GuildBattleRequestMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  seasonInfo = GuildInfo::GetGuildBattleSeasonInfo();
  // The screen needs both a season and a guild. Leaving here keeps initDone false, so OnEnable
  // starts no countdown.
  if (!seasonInfo || seasonInfo->Season < 0 || !user->GuildInfo) {
    Toast(ClientUtil::GetLocalStr("No_Current_GBSeason"));
    return Close();
  }
  seasonStartNoticePopup->SetActive(false);
  // Shows the notice once for each new season on this device. The default of -1 lets even season 0
  // count as new, and the season is stored when the notice appears, not when it is put away.
  if (Preferences::GetInt("LastGuildBattleSeason", -1) < seasonInfo->Season) {
    seasonStartNoticePopup->SetActive(true);
    newSeasonTitle->SetText(seasonInfo->GetSeasonTitle(0, "CODE_Label_Season"));
    const DateTime end = seasonInfo->SeasonEndDate;
    newSeasonEndDate->SetText(
        ClientUtil::GetLocalStr("CODE_Label_SeasonEnd", false, end.Year(), end.Month(), end.Day()));
    Preferences::SetInt("LastGuildBattleSeason", seasonInfo->Season);
  }
  // Read before the time items are set up, since they are given the permission.
  hasRequestPermission = GuildPermissionChecker::Check("GuildBattleRequest", user);
  initDone = true;
  UpdateState();

  const List<Ref<GuildBattleTime>>& rows = MasterTable::Instance().GuildBattleTime;
  const List<Ref<GuildBattleTime>> enabled =
      rows.Where([](const Ref<GuildBattleTime>& row) { return row && row->Enabled; });
  // The time the guild has already asked for, which the items mark as chosen.
  const int chosen = user->GuildInfo->GetBattleTimeID();
  // With exactly one enabled time the single item takes the place of the list. With none, the list
  // is shown with its items hidden.
  const bool single = enabled.Count() == 1;
  timesRoot->SetActive(!single);
  oneTimeItem->SetActive(single);
  if (single) {
    oneTimeItem->Init(enabled[0], hasRequestPermission);
    // UpdateState above passes over an item that has no info yet, so the state is handed over
    // here.
    oneTimeItem->SetState(user->GuildInfo->GetGuildBattleState());
    oneTimeItem->RequestUpdated(chosen);
  } else {
    for (int i = 0; i < times.Count(); ++i) {
      // Item i belongs to row i of the whole table, not of the enabled rows. With rows 0 and 2
      // enabled, items 0 and 2 are shown and item 1 stays hidden.
      const bool shown = rows.HasIndex(i) && rows[i] && rows[i]->Enabled;
      times[i]->SetActive(shown);
      if (!shown) continue;
      times[i]->Init(rows[i], hasRequestPermission);
      times[i]->RequestUpdated(chosen);
    }
  }
  // The key holds season and sub-season, so a choice saved for an earlier one does not count; -1
  // means that none is saved.
  UpdateGuildBattleNotiData(
      Preferences::GetInt(Format("GuildBattleBS_{0}_{1}", seasonInfo->Season, seasonInfo->SubSeason), -1));
}

// Back on screen, the countdown runs again.
void GuildBattleRequestMenu::OnEnable() {
  // The node can be enabled before Init has run, when there is no season or guild to count for.
  if (!initDone || !user || !user->GuildInfo || sceneClosed) return;
  // Stopped first, so that two countdowns do not run side by side.
  timer.Stop();
  timer = StartRoutine(UpdateTimer(), "UpdateTimer");
}

// Brings the whole screen in line with the guild's present state. It can be called at any time
// after Init, and does nothing once the player has no guild or the scene is closed.
void GuildBattleRequestMenu::UpdateState() {
  if (!user || !user->GuildInfo || sceneClosed) return;
  const Ref<GuildInfo>& guild = user->GuildInfo;
  const EGuildBattleState s = guild->GetGuildBattleState();
  // Renewed before ShowPhase, which reads its end to decide whether the battle can be entered.
  matchRecord = guild->GetMatchRecord();
  ShowPhase(s);
  score->SetText(ToText(guild->BattleScore));
  UpdateRank();
  if (oneTimeItem->GetNode()->IsActive() && oneTimeItem->info) oneTimeItem->SetState(s);
  // The state matches at most one of these three, and each of them relies on matchRecord being
  // there.
  if (matchRecord && s == EGuildBattleState::Result) ShowMatchResult();
  if (matchRecord && s == EGuildBattleState::Battle) ShowBattleGuilds();
  if (matchRecord && s == EGuildBattleState::Ready) ShowReadyMatch();
  // UpdateTimer settles on one state when it starts, so a change of state needs a new run. An
  // inactive screen gets its run from OnEnable instead.
  timer.Stop();
  if (GetNode()->IsActiveInScene()) timer = StartRoutine(UpdateTimer(), "UpdateTimer");
}

// The marks of the week's phases, and the part of the screen that the phase shows.
void GuildBattleRequestMenu::ShowPhase(EGuildBattleState s) {
  using enum EGuildBattleState;
  stateRequest->SetColor(s == Request ? kWhite : kGrey);
  stateMatch->SetColor(s == Ready ? kWhite : kGrey);
  stateBattle->SetColor(s == Battle ? kWhite : kGrey);
  // In Result and WaitNext the three marks are hidden and the wait for the next season takes their
  // place.
  const bool phased = s == Request || s == Ready || s == Battle;
  for (const Handle<Sprite>& mark : {stateRequest, stateMatch, stateBattle}) mark->SetActive(phased);
  nextSeason->SetActive(s == Result || s == WaitNext);
  // WaitNext uses the request page as well, but faded, blocked and with the text for a guild
  // without a match.
  requestRoot->SetActive(s == Request || s == WaitNext);
  readyRoot->SetActive(s == Ready);
  battleRoot->SetActive(s == Battle);
  resultRoot->SetActive(s == Result);
  notMatchingDesc->SetActive(s == WaitNext);
  timeSelectorBlocker->SetActive(s == WaitNext);
  requestDesc->SetActive(s != WaitNext);
  timeSelectorWidget->SetAlpha(s == WaitNext ? 0.5f : 1);
  // The state can still be Battle after EndDate while the winner is not known; the way in is
  // closed from EndDate on.
  const bool open = s == Battle && matchRecord && Util::GetServerTime() < matchRecord->EndDate;
  enterBtn->SetActive(open);
  enterBtnDisabled->SetActive(!open);
  // Hidden for each phase; in a battle UpdateTimer calls UpdateGuildBattleNoti, which shows it
  // again if it is due.
  if (setBattleSettingNoti) setBattleSettingNoti->SetActive(false);
}

// The week's result; a match not yet decided in the guild's copy is asked for again.
void GuildBattleRequestMenu::ShowMatchResult() {
  // A record with just one guild id means that no opponent was found.
  const bool met = matchRecord->GuildIDs.Count() > 1;
  result->SetActive(met);
  matchFailedRoot->SetActive(!met);
  if (!met) return;
  // Shown as it is now, so the page is not empty while the server is asked for the winner.
  result->Init(user, matchRecord, true, "Default");
  if (!matchRecord->WinnerGuild.empty()) return;
  user->CallCloudFunction(
      "GetGuildBattleRecord", {{"MatchRecordID", matchRecord->objectId}}, BindWeak([this](const CloudResult& reply) {
        if (!reply.Succeeded() || !user->GuildInfo) return;
        const auto fresh = Util::RecordFrom<GuildBattleMatchRecord>(reply.reply.GetOr("MatchRecord"));
        const Ref<GuildBattleMatchRecord> current = user->GuildInfo->MatchRecord;
        // Only a decided copy of the same match is taken over. UpdateState comes back to
        // ShowMatchResult, so accepting an undecided copy would send one request after another.
        if (current && current->objectId == fresh->objectId && !fresh->WinnerGuild.empty()) {
          user->GuildInfo->MatchRecord = fresh;
          UpdateState();
        }
      }));
}

// The guilds of the running battle: the opposing one first, the player's own second.
void GuildBattleRequestMenu::ShowBattleGuilds() {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // Hidden first, so a guild that is missing below does not leave an earlier one on show.
  for (const Handle<UIListItemGuild>& viewer : matchedGuildViewers) viewer->SetActive(false);
  for (const Ref<GuildBattleGuildInfo>& entry : matchRecord->GuildInfos) {
    const bool mine = entry->objectId == guild->objectId;
    // Several opponents would share slot 0, and the last of them would stay.
    const int index = mine ? 1 : 0;
    if (!matchedGuildViewers.HasIndex(index)) continue;
    // The own guild is shown from the player's live data, the other one from the match's list of
    // opponents.
    const Ref<GuildInfo> shown = mine ? guild : matchRecord->OpponentGuildInfos.Find([&](const Ref<GuildInfo>& other) {
      return other && other->objectId == entry->objectId;
    });
    if (!shown) continue;
    matchedGuildViewers[index]->SetActive(true);
    matchedGuildViewers[index]->Apply(shown);
  }
  matchedGuildViewerGrid->Reposition();
}

// The matched time and the guilds the player's guild will meet.
void GuildBattleRequestMenu::ShowReadyMatch() {
  matchedTime->SetText(GuildBattleTimeItem::SlotText(matchRecord->StartDate) + " ~ " +
                       GuildBattleTimeItem::SlotText(matchRecord->EndDate));
  for (int i = 0; i < matchedGuilds.Count(); ++i) {
    // Gives nothing when there are fewer opponents than places, and the place is then hidden.
    const Ref<GuildInfo> other = matchRecord->OpponentGuildInfos.GetOr(i);
    matchedGuilds[i]->SetActive(bool(other));
    if (!other) continue;
    matchedGuilds[i]->Apply(other);
    matchedGuilds[i]->UpdateUserInfo(user);
  }
  matchedGuildsGrid->Reposition();
}

// Shows the rank from the process cache, or asks the server and runs again when the answer is in.
// The cache is used when it belongs to this guild and is not stale.
void GuildBattleRequestMenu::UpdateRank() {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // A guild known unranked that has since scored is asked for again: its first battle has just ranked it.
  const bool stale = lastRank < 1 && guild->BattleScore >= 1;
  if (lastGuildID == guild->objectId && !stale) {
    rank->SetText(guild->BattleScore < 1 || lastRank < 1 ? std::string("-") : ToText(lastRank));
    rankBtn->SetInteractable(true);
    return;
  }
  rank->SetText("-");
  // The button stays off while the answer is pending. If the request fails it stays off until a
  // later UpdateRank finds a rank.
  rankBtn->SetInteractable(false);
  user->CallCloudFunction("GetGuildRankHonor", {{"BattleScore", guild->BattleScore}},
                          BindWeak([this, id = guild->objectId](const CloudResult& reply) {
                            if (!reply.Succeeded()) return;
                            // Stored under the guild that was asked about, which need not be the
                            // player's guild any more by the time of the reply.
                            lastGuildID = id;
                            // An answer that is no number counts as unranked.
                            lastRank = Text::TryParseInt(reply.reply.GetOr("rank").ToString()).value_or(-1);
                            if (!sceneClosed && user->GuildInfo && user->GuildInfo->objectId == id) UpdateRank();
                          }));
}

// Counts down once a second to the end of the phase it was started in. Guild and state are read
// once at the start; leaving the loop means that the phase is over, and UpdateState then finds the
// new one.
Routine GuildBattleRequestMenu::UpdateTimer() {
  using enum EGuildBattleState;
  const Ref<GuildInfo> guild = user->GuildInfo;
  const EGuildBattleState s = guild->GetGuildBattleState();
  stateRequestTimer->SetActive(s == Request);
  stateMatchTimer->SetActive(s == Ready);
  stateBattleTimer->SetActive(s == Battle);
  while (true) {
    // Each round takes the time left from the server's clock, so late rounds do not add up to an
    // error.
    const DateTime now = Util::GetServerTime();
    const Ref<GuildBattleMatchRecord> match = guild->GetMatchRecord();
    if (s == Request) {
      const DateTime until = seasonInfo->CalcReqEndDate();
      if (now >= until) break;
      stateRequestTimer->SetText(TimeLeft(until));
    } else if (s == Ready) {
      // A match that is gone ends the phase just as its start does.
      if (!match || now >= match->StartDate) break;
      stateMatchTimer->SetText(TimeLeft(match->StartDate));
    } else if (s == Battle) {
      // Past the end the count stays at zero until the winner is known.
      if (!match || (now >= match->EndDate && !match->WinnerGuild.empty())) break;
      stateBattleTimer->SetText(TimeLeft(match->EndDate));
      // Action points come back with time, so their mark is worked out again along with the
      // countdown.
      UpdateGuildBattleNoti();
    } else {
      if (now >= seasonInfo->EndDate) {
        // The season held here has run out, so the next one is fetched before the screen is built
        // anew. Without one there is nothing to show, and the screen closes.
        seasonInfo = GuildInfo::GetGuildBattleSeasonInfo();
        if (!seasonInfo) {
          Toast(ClientUtil::GetLocalStr("No_Current_GBSeason"));
          Close();
          co_return;
        }
        break;
      }
      nextSeason->SetText(ClientUtil::GetLocalStr("WAIT_NEXT_SEASON_TIMER", false, TimeLeft(seasonInfo->EndDate)));
    }
    co_await RealSeconds(1);
  }
  // Must stay last: UpdateState stops the routine held in `timer`, which is this one, and starts
  // another.
  UpdateState();
}

void GuildBattleRequestMenu::UpdateGuildBattleNotiData(int battleSettingIndex) {
  // A negative index means no news and keeps the choice already known.
  if (battleSettingIndex >= 0) battleSettingIdx = battleSettingIndex;
  if (!user || !user->GuildInfo) return;
  if (const Ref<GuildBattleMatchRecord> match = user->GuildInfo->GetMatchRecord()) {
    dataStr = Preferences::GetString(Format("GuildBattleAC_{0}_{1}", match->Season, match->SubSeason));
    // With nothing saved for this match the numbers keep their old values, but
    // UpdateGuildBattleNoti hides the count as long as dataStr is empty.
    if (!dataStr.empty()) {
      const Value parsed = ParseJson(dataStr);
      // Saved text that is not a map is read as one without entries.
      const Dict points = parsed.IsMap() ? parsed.AsMap() : Dict();
      const auto number = [&](const char* key) { return Util::ConvertToInt(points.GetOr(key)); };
      usedActionCount = number("UsedActionCount");
      maxActionCount = number("MaxActionCount");
      discardedActionCount = number("DiscardedActionCount");
      startActionCount = number("StartActionCount");
      recoverActionCountSec = number("RecoverActionCountSec");
      startDate = GuildBattleRules::ParseDate(points.GetOr("StartDate").ToString());
      // Action points stop coming back this many minutes before the end. With an end at 21:00 and
      // a value of 10, staminaEndDate is 20:50; a value that is no number takes nothing off.
      const Value stop = MasterTable::Instance().GetGBConstValue("StopRegenACBeforeEndM");
      staminaEndDate = GuildBattleRules::ParseDate(points.GetOr("EndDate").ToString())
                           .AddMinutes(stop.IsNumber() ? -stop.To<double>() : 0);
    }
  }
  UpdateGuildBattleNoti();
}

// Sets two marks that exclude each other: the first asks for a battle setting while none is
// chosen, the second shows the action points once one is. It works from the numbers
// UpdateGuildBattleNotiData has stored, so it can run each second without reading the preferences.
void GuildBattleRequestMenu::UpdateGuildBattleNoti() {
  if (!user || !user->GuildInfo) return;
  const bool battle = user->GuildInfo->GetGuildBattleState() == EGuildBattleState::Battle;
  if (setBattleSettingNoti) setBattleSettingNoti->SetActive(battle && battleSettingIdx < 0);
  if (!guildBattleACNoti || !LBGuildBattleACNoti) return;
  if (dataStr.empty()) return guildBattleACNoti->SetActive(false);
  const int left =
      GuildBattleRules::GetActionCount(startDate, staminaEndDate, startActionCount, maxActionCount, usedActionCount,
                                       discardedActionCount, recoverActionCountSec, Util::GetServerTime());
  LBGuildBattleACNoti->SetText(ToText(left));
  // The minimum itself does not count: at a minimum of 5 the mark is hidden with 5 points and
  // shown with 6.
  guildBattleACNoti->SetActive(battleSettingIdx >= 0 && battle &&
                               left > MasterTable::Const()->GBNotiActionCountMinimum);
}

void GuildBattleRequestMenu::RequestGuildBattle(int timeId) {
  if (!hasRequestPermission) {
    return SendToFather(EPopupMsg::RequireToastMsg,
                        {GuildPermissionChecker::NeedPermissionToast("GuildBattleRequest")});
  }
  // Asked for again, as the season may have ended while the screen was open.
  if (!GuildInfo::GetGuildBattleSeasonInfo()) {
    Toast(ClientUtil::GetLocalStr("No_Current_GBSeason"));
    return Close();
  }
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // A guild that already carries this season and sub-season is only changing its time, so the
  // member minimum is not applied again.
  const bool change = guild->Season == seasonInfo->Season && guild->SubSeason == seasonInfo->SubSeason;
  const int needed = MasterTable::Const()->GBMinGuildMemberCnt;
  if (!change && guild->GetMembers().Count() < needed) {
    return SendToFather(EPopupMsg::RequireToastMsg,
                        {ClientUtil::GetLocalStr("Toast_ReqMoreGuildMembers", false, needed)});
  }
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("GuildBattleRequest", {{"GuildID", guild->objectId}, {"TimeID", timeId}},
                          BindWeak([this](const CloudResult& reply) {
                            // Taken away before the reply is looked at, so a refused request does
                            // not leave the wait box up.
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!reply.Succeeded()) {
                              return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(reply.ErrNo())});
                            }
                            // The player may have closed the screen or left the guild while the
                            // request was under way.
                            if (sceneClosed || !user->GuildInfo) return;
                            RequestUpdatedEverywhere();
                            // The reply brings the match the request has made at once: the screen shows it.
                            UpdateState();
                          }));
}

// Marks the newly chosen time on whichever of the list or the single item is on screen. Items
// without info were not set up by Init and are passed over.
void GuildBattleRequestMenu::RequestUpdatedEverywhere() {
  const int chosen = user->GuildInfo->GetBattleTimeID();
  if (timesRoot->IsActive()) {
    for (const Handle<GuildBattleTimeItem>& item : times) {
      if (item->info) item->RequestUpdated(chosen);
    }
  }
  if (oneTimeItem->GetNode()->IsActive() && oneTimeItem->info) oneTimeItem->RequestUpdated(chosen);
}

void GuildBattleRequestMenu::EnterBattle() { Enter(false); }
void GuildBattleRequestMenu::EnterPreview() { Enter(true); }

void GuildBattleRequestMenu::Enter(bool preview) {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // The room id is the second part of the address: "battle/42" gives "42". With fewer than two
  // parts, or without a match, the call ends with nothing changed.
  const List<std::string> parts = Text::Split(guild->GuildBattleRoomURI, '/');
  if (parts.Count() < 2 || !guild->GetMatchRecord()) return;
  const std::string roomId = parts[1];
  SendToFather(EPopupMsg::ReqLeaveLobby, {"", false});
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "GetPvPBattleAddress", {}, BindWeak([this, roomId, preview](const CloudResult& reply) {
        SendToFather(EPopupMsg::WaitBoxOff);
        if (!reply.Succeeded()) {
          return Toast(ClientUtil::GetLocalStr("SERVER_COMM_FAIL") + "\n(" + reply.ErrNo() + ")");
        }
        // Address and ticket come from this reply, so each entry asks for them anew; without a
        // scheme in the reply, "wss" is used.
        GuildBattle::Entry entry{.endPoint = ClientUtil::GetEndPoint(reply.reply.GetOr("address").ToString(),
                                                                     reply.reply.GetOr("scheme", "wss").ToString()),
                                 .roomId = roomId,
                                 .ticket = reply.reply.GetOr("ticket").ToString(),
                                 .preview = preview};
        // Read again, since the match may have been replaced while the request was under way.
        const Ref<GuildBattleMatchRecord> match = user->GuildInfo->GetMatchRecord();
        // The first opponent is passed on, or none when the match lists no opponents.
        const Ref<GuildInfo> opponent =
            match && match->OpponentGuildInfos.Count() > 0 ? match->OpponentGuildInfos[0] : nullptr;
        ClientUtil::LoadScene<GuildBattle>("GuildBattle", BindWeak([this, opponent, entry](Handle<GuildBattle> battle) {
                                             battle->Init(user, opponent, entry);
                                             SendToFather(EPopupMsg::UpdateBackBtn);
                                           }),
                                           this);
      }));
}

void GuildBattleRequestMenu::ShowGuildRecords() {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  // Records fetched earlier for this guild are reused. OpenRecords adds what has become known
  // about the current match since then.
  if (matchRecordGuildID == guild->objectId) return OpenRecords();
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "GetGuildBattleRecords", {{"GuildID", guild->objectId}},
      BindWeak([this, id = guild->objectId](const CloudResult& reply) {
        SendToFather(EPopupMsg::WaitBoxOff);
        if (!reply.Succeeded())
          return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(reply.ErrNo())});
        // Set after the check for success, so a failed request is repeated at the next try.
        matchRecordGuildID = id;
        matchRecords = {};
        const Value list = reply.reply.GetOr("GuildBattleMatchRecord");
        for (const Value& item : list.IsList() ? list.AsList() : List<Value>()) {
          // The record rows look through GuildInfos, so an entry without it is left out.
          if (item.IsMap() && item.AsMap().Contains("GuildInfos")) {
            matchRecords.Add(Util::RecordFrom<GuildBattleMatchRecord>(item));
          }
        }
        // The fetched copy of this week's match may know more than the guild's own.
        if (matchRecord && !sceneClosed && user->GuildInfo) {
          const Ref<GuildBattleMatchRecord> fetched = matchRecords.Find(
              [&](const Ref<GuildBattleMatchRecord>& record) { return record->objectId == matchRecord->objectId; });
          const Ref<GuildBattleMatchRecord> own = user->GuildInfo->MatchRecord;
          // Taken over only if it is the guild's present match, is no older than the copy on
          // screen, and brings a winner where the guild's own has none.
          if (fetched && fetched->updatedAt >= matchRecord->updatedAt && own && own->objectId == fetched->objectId &&
              own->WinnerGuild.empty() && !fetched->WinnerGuild.empty()) {
            user->GuildInfo->MatchRecord = fetched;
            // Runs before OpenRecords, which then works with the renewed matchRecord.
            UpdateState();
          }
        }
        if (!sceneClosed) OpenRecords();
      }));
}

void GuildBattleRequestMenu::OpenRecords() {
  // This week's match: a newer copy replaces the cached one, and a decided one the list lacks comes first.
  if (matchRecord) {
    const int found = matchRecords.FindIndex(
        [&](const Ref<GuildBattleMatchRecord>& record) { return record->objectId == matchRecord->objectId; });
    // The change is made in the process cache itself, so the next opening has it too. A match that
    // is neither listed nor decided is left out.
    if (found >= 0) {
      if (matchRecords[found]->updatedAt < matchRecord->updatedAt) matchRecords[found] = matchRecord;
    } else if (!matchRecord->WinnerGuild.empty()) {
      matchRecords.Insert(0, matchRecord);
    }
  }
  ClientUtil::LoadScene<GuildBattleRecordsPopup>(
      "GuildBattleRecordsPopup",
      [player = user, id = matchRecordGuildID, records = matchRecords](Handle<GuildBattleRecordsPopup> popup) {
        popup->Init(player, id, records);
      },
      this);
}

void GuildBattleRequestMenu::ShowRewards() {
  ClientUtil::LoadScene<GuildBattleRewardPopup>(
      "GuildBattleRewardPopup", [](Handle<GuildBattleRewardPopup> popup) { popup->Init(0, -1); }, this);
}

void GuildBattleRequestMenu::ShowRank() {
  ClientUtil::LoadScene<GuildRankMenu>(
      "GuildRankMenu",
      [player = user](Handle<GuildRankMenu> menu) { menu->Init(player, GuildRankMenu::RankType::Honor); }, this);
}

void GuildBattleRequestMenu::ShowScoreBoard(const std::string& guildId) {
  // An empty id stands for the player's own guild; a missing match is turned away in
  // OpenGuildBattleScoreBoard.
  OpenGuildBattleScoreBoard(this, guildId.empty() ? user->GuildInfo->objectId : guildId, matchRecord, true);
}

void GuildBattleRequestMenu::ShowScoreBoard_Other() {
  // Checked here because OtherGuildOf reads the record.
  if (!matchRecord) return;
  OpenGuildBattleScoreBoard(this, OtherGuildOf(*matchRecord, user->GuildInfo->objectId), matchRecord, false);
}

void GuildBattleRequestMenu::ShowGameRule() {
  const auto title = [](const char* key) { return ClientUtil::GetLocalStr(key) + "\n"; };
  const std::string text =
      title("GUILD_BATTLE_RULE_DESC_TITLE") + PvPPage::GetCombinedText("GUILD_BATTLE_RULE_DESC", 1) + "\n\n" +
      title("GUILD_BATTLE_BATTLE_RULE_DESC_TITLE") + PvPPage::GetCombinedText("GUILD_BATTLE_BATTLE_RULE_DESC", 1);
  ClientUtil::LoadScene<OkPopupBox>(
      "PopupBox",
      [text](Handle<OkPopupBox> box) {
        box->SetText(text);
        box->SetAlignment(TextAlignment::Left);
        box->label->fontSize = 14;  // the least a text is drawn at
      },
      this);
}

void GuildBattleRequestMenu::HideSeasonNotice() { seasonStartNoticePopup->SetActive(false); }

void GuildBattleRequestMenu::ReqClose() {
  // The first step back only puts the season notice away; the next one closes the screen.
  if (seasonStartNoticePopup->IsActive()) return HideSeasonNotice();
  ScenePopupController::ReqClose();
}

// Follows the scenes opened from here and the news sent by others. Scenes are told apart by the
// sender's name, so a renamed scene would no longer hide or bring back this screen.
void GuildBattleRequestMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string name = sender ? sender->GetName() : "";
  if (name == "GuildBattle" && msg == EPopupMsg::Opened) {
    // The screen is hidden under the battle, and customClose stays set until the battle closes.
    SetActive(false);
    customClose = true;
  } else if (name == "GuildBattle" && msg == EPopupMsg::Closed && !sceneClosed) {
    SetActive(true);
    customClose = false;
    // The match may have moved on during the battle. Showing the screen may already have started
    // the countdown through OnEnable; UpdateState stops that run before starting its own.
    UpdateState();
  } else if (name == "GuildRankMenu" && (msg == EPopupMsg::Opened || msg == EPopupMsg::Closed) && !sceneClosed) {
    // Hidden while the ranking is open; on its return OnEnable starts the countdown again.
    SetActive(msg == EPopupMsg::Closed);
  } else if (msg == EPopupMsg::UpdateGBNotiData) {
    // Without a parameter the chosen setting is kept and just the saved action points are read
    // again.
    UpdateGuildBattleNotiData(param.Empty() ? -1 : Util::ConvertToInt(param[0]));
  } else if (msg == EPopupMsg::GuildRankHonorChanged && param.Count() >= 2) {
    // The cache is filled even when the scene is closed, so the next screen starts with the new
    // rank; only the display needs an open scene.
    lastGuildID = param[0].ToString();
    lastRank = Util::ConvertToInt(param[1]);
    if (!sceneClosed && user && user->GuildInfo) UpdateRank();
  }
}
