#include "features/guild_battle/guild_battle_request_menu.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rules.h"
#include "data/player/user_info.h"
#include "features/guild/guild_permission.h"
#include "features/guild_battle/guild_battle.h"
#include "platform/device/preferences.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kGreen{0, 1, 0, 1};

// The process keeps the honour rank of the guild it last asked for.
std::string lastGuildID;
int lastRank = -1;

// "Saturday (5/11) 20:00", in the device's time.
std::string SlotText(DateTime serverTime) {
  const DateTime local = serverTime - Util::TimeZoneOffset();
  return Format("{0} ({1}) {2}", ClientUtil::GetLocalStr("LABEL_" + local.ToString("dddd")), local.ToString("M/d"),
                local.ToString("HH:mm"));
}

}  // namespace

void GuildBattleTimeItem::Init(const Ref<GuildBattleTime>& row, bool hasPermission) {
  info = row;
  const DateTime start = row->GetBattleStartTime();
  time->SetText(SlotText(start) + " ~ " + (start.AddMinutes(row->Duration) - Util::TimeZoneOffset()).ToString("HH:mm"));
  requestBtn->SetInteractable(hasPermission);
  changeBtn->SetInteractable(hasPermission);
}

void GuildBattleTimeItem::RequestUpdated(int selectedTimeId) {
  requestBtn->SetActive(selectedTimeId == -1);
  changeBtn->SetActive(selectedTimeId != -1 && selectedTimeId != info->ID);
  selected->SetActive(selectedTimeId == info->ID);
  time->SetColor(selectedTimeId == info->ID ? kGreen : kWhite);
}

void GuildBattleTimeItem::OnRequest() {
  if (const Handle<GuildBattleRequestMenu> menu = GetNode()->GetInParents<GuildBattleRequestMenu>()) {
    menu->RequestGuildBattle(info->ID);
  }
}

void GuildBattleRequestMenu::InitCache() {
  lastGuildID.clear();
  lastRank = -1;
}

void GuildBattleRequestMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  seasonInfo = GuildInfo::GetGuildBattleSeasonInfo();
  if (!seasonInfo || seasonInfo->Season < 0 || !user->GuildInfo) {
    Toast(ClientUtil::GetLocalStr("No_Current_GBSeason"));
    return Close();
  }
  hasRequestPermission = GuildPermissionChecker::Check("GuildBattleRequest", user);
  const List<Ref<GuildBattleTime>>& rows = MasterTable::Instance().GuildBattleTime;
  for (int i = 0; i < times.Count(); ++i) {
    const bool shown = i < rows.Count() && rows[i] && rows[i]->Enabled;
    times[i]->SetActive(shown);
    if (!shown) continue;
    times[i]->Init(rows[i], hasRequestPermission);
    times[i]->RequestUpdated(user->GuildInfo->GetBattleTimeID());
  }
  initDone = true;
  UpdateState();
  UpdateGuildBattleNotiData(
      Preferences::GetInt(Format("GuildBattleBS_{0}_{1}", seasonInfo->Season, seasonInfo->SubSeason), -1));
}

void GuildBattleRequestMenu::OnEnable() {
  if (initDone) UpdateState();
}

void GuildBattleRequestMenu::UpdateState() {
  if (!user || !user->GuildInfo || sceneClosed) return;
  using enum EGuildBattleState;
  const Ref<GuildInfo>& guild = user->GuildInfo;
  const EGuildBattleState s = guild->GetGuildBattleState();
  const Ref<GuildBattleMatchRecord> match = guild->GetMatchRecord();
  stateRequest->SetColor(s == Request ? kWhite : kGrey);
  stateMatch->SetColor(s == Ready ? kWhite : kGrey);
  stateBattle->SetColor(s == Battle ? kWhite : kGrey);
  for (const Handle<Sprite>& mark : {stateRequest, stateMatch, stateBattle}) {
    mark->SetActive(s == Request || s == Ready || s == Battle);
  }
  nextSeason->SetActive(s == Result || s == WaitNext);
  requestRoot->SetActive(s == Request || s == WaitNext);
  readyRoot->SetActive(s == Ready);
  battleRoot->SetActive(s == Battle);
  resultRoot->SetActive(s == Result);
  notMatchingDesc->SetActive(s == WaitNext);
  timeSelectorBlocker->SetActive(s == WaitNext);
  requestDesc->SetActive(s != WaitNext);
  timeSelectorWidget->SetAlpha(s == WaitNext ? 0.5f : 1);
  const bool open = s == Battle && match && Util::GetServerTime() < match->EndDate;
  enterBtn->SetActive(open);
  enterBtnDisabled->SetActive(!open);
  score->SetText(ToText(guild->BattleScore));
  UpdateRank();
  for (const Handle<GuildBattleTimeItem>& item : times) {
    if (item->info) item->RequestUpdated(guild->GetBattleTimeID());
  }

  const auto guildNames = [&](const Ref<GuildBattleMatchRecord>& record) {
    List<std::string> names;
    for (const Ref<GuildBattleGuildInfo>& entry : record->GuildInfos) {
      names.Add(Format("{0} (Lv.{1})", entry->Name, entry->Level));
    }
    return Text::Join(names, "  vs  ");
  };
  if (match && s == Ready) {
    matchedTime->SetText(SlotText(match->StartDate) + " ~ " +
                         (match->EndDate - Util::TimeZoneOffset()).ToString("HH:mm"));
    matchedGuilds->SetText(guildNames(match));
  }
  if (match && s == Battle) battleGuilds->SetText(guildNames(match));
  if (match && s == Result) {
    const bool met = match->GuildIDs.Count() > 1;
    matchFailedRoot->SetActive(!met);
    resultText->SetActive(met);
    const std::string& winner = match->WinnerGuild;
    const std::string word = winner.empty() || Text::Contains(winner, ",") ? "GB_RESULT_DRAW"
                             : winner == guild->objectId                   ? "GB_RESULT_WIN"
                                                                           : "GB_RESULT_LOSE";
    resultText->SetText(ClientUtil::GetLocalStr(word) + "\n" + guildNames(match));
    if (met && winner.empty()) {
      user->CallCloudFunction(
          "GetGuildBattleRecord", {{"MatchRecordID", match->objectId}}, BindWeak([this](const CloudResult& result) {
            if (sceneClosed || !result.Succeeded() || !user->GuildInfo) return;
            const auto fresh = Util::RecordFrom<GuildBattleMatchRecord>(result.reply.GetOr("MatchRecord"));
            const Ref<GuildBattleMatchRecord> current = user->GuildInfo->MatchRecord;
            if (current && current->objectId == fresh->objectId && !fresh->WinnerGuild.empty()) {
              user->GuildInfo->MatchRecord = fresh;
              UpdateState();
            }
          }));
    }
  }
  timer.Stop();
  if (GetNode()->IsActiveInScene()) timer = StartRoutine(UpdateTimer(), "UpdateTimer");
}

void GuildBattleRequestMenu::UpdateRank() {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  if (lastGuildID == guild->objectId) {
    rank->SetText(guild->BattleScore < 1 || lastRank < 1 ? "-" : ToText(lastRank));
    return;
  }
  rank->SetText("-");
  user->CallCloudFunction("GetGuildRankHonor", {{"BattleScore", guild->BattleScore}},
                          BindWeak([this, id = guild->objectId](const CloudResult& result) {
                            if (!result.Succeeded()) return;
                            lastGuildID = id;
                            lastRank = Text::TryParseInt(result.reply.GetOr("rank").ToString()).value_or(-1);
                            if (!sceneClosed && user->GuildInfo) UpdateRank();
                          }));
}

Routine GuildBattleRequestMenu::UpdateTimer() {
  using enum EGuildBattleState;
  const Ref<GuildInfo> guild = user->GuildInfo;
  const EGuildBattleState s = guild->GetGuildBattleState();
  stateRequestTimer->SetActive(s == Request);
  stateMatchTimer->SetActive(s == Ready);
  stateBattleTimer->SetActive(s == Battle);
  const auto left = [](DateTime until) {
    const TimeSpan span = until - Util::GetServerTime();
    return ClientUtil::GetRemainTimeStr(span < TimeSpan() ? TimeSpan() : span);
  };
  while (true) {
    const DateTime now = Util::GetServerTime();
    const Ref<GuildBattleMatchRecord> match = guild->GetMatchRecord();
    if (s == Request) {
      const DateTime until = seasonInfo->CalcReqEndDate();
      if (now >= until) break;
      stateRequestTimer->SetText(left(until));
    } else if (s == Ready) {
      if (!match || now >= match->StartDate) break;
      stateMatchTimer->SetText(left(match->StartDate));
    } else if (s == Battle) {
      if (!match || (now >= match->EndDate && !match->WinnerGuild.empty())) break;
      stateBattleTimer->SetText(left(match->EndDate));
      UpdateGuildBattleNotiData(-1);
    } else {
      if (now >= seasonInfo->EndDate) {
        seasonInfo = GuildInfo::GetGuildBattleSeasonInfo();
        if (!seasonInfo) {
          Toast(ClientUtil::GetLocalStr("No_Current_GBSeason"));
          Close();
          co_return;
        }
        break;
      }
      nextSeason->SetText(Format(ClientUtil::GetLocalStr("WAIT_NEXT_SEASON_TIMER"), left(seasonInfo->EndDate)));
    }
    co_await RealSeconds(1);
  }
  UpdateState();
}

void GuildBattleRequestMenu::UpdateGuildBattleNotiData(int battleSettingIndex) {
  if (battleSettingIndex >= 0) battleSettingIdx = battleSettingIndex;
  if (!guildBattleACNoti || !LBGuildBattleACNoti || !user->GuildInfo) return;
  const Ref<GuildBattleMatchRecord> match = user->GuildInfo->GetMatchRecord();
  const std::string noted =
      match ? Preferences::GetString(Format("GuildBattleAC_{0}_{1}", match->Season, match->SubSeason)) : "";
  const bool battle = user->GuildInfo->GetGuildBattleState() == EGuildBattleState::Battle;
  if (noted.empty() || battleSettingIdx < 0 || !battle) return guildBattleACNoti->SetActive(false);
  const Dict points = ParseJson(noted).AsMap();
  const auto number = [&](const char* key) { return points.GetOr(key).To<int>(); };
  const Value stop = MasterTable::Instance().GetGBConstValue("StopRegenACBeforeEndM");
  const DateTime start = GuildBattleRules::ParseDate(points.GetOr("StartDate").ToString());
  const DateTime regenEnd = GuildBattleRules::ParseDate(points.GetOr("EndDate").ToString())
                                .AddMinutes(stop.IsNumber() ? -stop.To<double>() : 0);
  const int left = GuildBattleRules::ActionCount(start, regenEnd, number("StartActionCount"), number("MaxActionCount"),
                                                 number("UsedActionCount"), number("DiscardedActionCount"),
                                                 number("RecoverActionCountSec"), Util::GetServerTime());
  LBGuildBattleACNoti->SetText(ToText(left));
  guildBattleACNoti->SetActive(left > MasterTable::Const()->GBNotiActionCountMinimum);
}

void GuildBattleRequestMenu::RequestGuildBattle(int timeId) {
  if (!hasRequestPermission) {
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("NEED_PERMISSION")});
  }
  if (!GuildInfo::GetGuildBattleSeasonInfo()) {
    Toast(ClientUtil::GetLocalStr("No_Current_GBSeason"));
    return Close();
  }
  const Ref<GuildInfo>& guild = user->GuildInfo;
  const bool change = guild->Season == seasonInfo->Season && guild->SubSeason == seasonInfo->SubSeason;
  const int needed = MasterTable::Const()->GBMinGuildMemberCnt;
  if (!change && guild->GetMembers().Count() < needed) {
    return SendToFather(EPopupMsg::RequireToastMsg,
                        {Format(ClientUtil::GetLocalStr("Toast_ReqMoreGuildMembers"), needed)});
  }
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("GuildBattleRequest", {{"GuildID", guild->objectId}, {"TimeID", timeId}},
                          BindWeak([this](const CloudResult& result) {
                            SendToFather(EPopupMsg::WaitBoxOff);
                            if (!result.Succeeded()) {
                              return SendToFather(EPopupMsg::RequireToastMsg,
                                                  {ClientUtil::GetLocalStr(result.ErrNo())});
                            }
                            if (!sceneClosed) UpdateState();
                          }));
}

void GuildBattleRequestMenu::EnterBattle() { Enter(false); }
void GuildBattleRequestMenu::EnterPreview() { Enter(true); }

void GuildBattleRequestMenu::Enter(bool preview) {
  const Ref<GuildInfo>& guild = user->GuildInfo;
  const List<std::string> parts = Text::Split(guild->GuildBattleRoomURI, '/');
  if (parts.Count() < 2 || !guild->GetMatchRecord()) return;
  const std::string roomId = parts[1];
  SendToFather(EPopupMsg::ReqLeaveLobby, {"", false});
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction(
      "GetPvPBattleAddress", {}, BindWeak([this, roomId, preview](const CloudResult& result) {
        SendToFather(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) {
          return Toast(ClientUtil::GetLocalStr("SERVER_COMM_FAIL") + "\n(" + ClientUtil::GetLocalStr(result.ErrNo()) +
                       ")");
        }
        GuildBattle::Entry entry{.endPoint = ClientUtil::GetEndPoint(result.reply.GetOr("address").ToString(),
                                                                     result.reply.GetOr("scheme", "wss").ToString()),
                                 .roomId = roomId,
                                 .ticket = result.reply.GetOr("ticket").ToString(),
                                 .preview = preview};
        ClientUtil::LoadScene<GuildBattle>(
            "GuildBattle", [player = user, entry](Handle<GuildBattle> battle) { battle->Init(player, entry); }, this);
      }));
}

void GuildBattleRequestMenu::ShowGameRule() {
  ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("GUILD_BATTLE_RULE_DESC_TITLE") + "\n" +
                               ClientUtil::GetLocalStr("GUILD_BATTLE_RULE_DESC"),
                           this);
}

void GuildBattleRequestMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string name = sender ? sender->GetName() : "";
  if (name == "GuildBattle" && msg == EPopupMsg::Opened) {
    SetActive(false);
  } else if (name == "GuildBattle" && msg == EPopupMsg::Closed && !sceneClosed) {
    SetActive(true);
    UpdateState();
  } else if (msg == EPopupMsg::UpdateGBNotiData) {
    UpdateGuildBattleNotiData(param.Empty() ? -1 : param[0].To<int>());
  }
}
