/*
 * Lists a guild's past matches and shows the result of one of them on a second page of the same
 * pop-up. Init stores the player and guild and fills the list; each row reads both back through
 * `mom` and returns its record to ShowDetail. That record stays in selectedMatchRecord, from which
 * the score boards are opened. ReqClose leads from the result to the list, and from the list out
 * of the pop-up.
 */
#include "features/guild_battle/guild_battle_records_popup.h"

#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "data/master/master_guild_battle.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_battle_rewards.h"
#include "data/player/user_info.h"
#include "features/guild_battle/guild_battle_result.h"
#include "features/guild_battle/guild_battle_viewers.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/screen.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWin{0, 0.9f, 0, 1};
constexpr Color kLose{1, 0, 0, 1};

}  // namespace

std::string OtherGuildOf(const GuildBattleMatchRecord& record, const std::string& ownId) {
  // Where three guilds met this gives just one opponent: for A, B, C and own id A it is B.
  return record.GuildIDs.Find([&](const std::string& id) { return id != ownId; });
}

void OpenGuildBattleScoreBoard(const Handle<ScenePopupController>& listener, const std::string& guildId,
                               const Ref<GuildBattleMatchRecord>& record, bool myTeam) {
  if (!record) return;
  ClientUtil::LoadScene<GuildBattleScoreBoard>(
      "GuildBattleScoreBoard",
      [guildId, record, myTeam](Handle<GuildBattleScoreBoard> board) { board->Apply(guildId, record, myTeam); },
      listener);
}

// Fills the row in one of three ways: no opponent, no winner yet, or decided. The place number and
// the opponents are hidden up front, so ShowPlaces turns on just what the match needs.
void UIListItem_GuildBattleRecord::Apply(const Ref<GuildBattleMatchRecord>& record) {
  UIListItem::Apply(record);
  if (!mom) mom = GetInParents<GuildBattleRecordsPopup>();
  const std::string& guildId = mom->guildID;
  const bool even = idx % 2 == 0;
  background->SetActive(even);
  for (const Handle<Node>& node : activeWhenEven) node->SetActive(even);
  dateLabel->SetText((record->StartDate - Util::TimeZoneOffset()).ToString("g"));  // in the device's own time
  if (rankNumber) rankNumber->SetActive(false);
  for (const Handle<GBGuildViewer>& viewer : opponents) viewer->SetActive(false);

  const Ref<GuildBattleGuildInfo> target =
      record->GuildInfos.Find([&](const Ref<GuildBattleGuildInfo>& entry) { return entry->objectId == guildId; });
  // A record with no guild but the list's own is a week without an opponent.
  const bool met =
      record->GuildInfos.Any([&](const Ref<GuildBattleGuildInfo>& entry) { return entry->objectId != guildId; });
  if (!met) {
    opponentGrid->SetActive(false);
    resultLabel->SetActive(true);
    resultLabel->SetText(ClientUtil::GetLocalStr("BATTLE_BYE"));
    resultLabel->SetColor(kGrey);
    showDetailButton->SetActive(false);
    if (target) SetScoreLabel(target);
    return;
  }
  opponentGrid->SetActive(true);
  showDetailButton->SetActive(true);

  // Without a winner the row shows "-" until EndDate on the server's clock, and after that a draw
  // with the score from before the match. The change stays "(-)" in both cases.
  if (record->WinnerGuild.empty()) {
    const bool over = Util::GetServerTime() > record->EndDate;
    resultLabel->SetText(over ? ClientUtil::GetLocalStr("DRAW") : std::string("-"));
    resultLabel->SetColor(kGrey);
    scoreLabel->SetText(over && target ? ToText(target->OldBattleScore) : std::string("-"));
    diffScoreLabel->SetText("(-)");
    return;
  }
  const std::string word = GuildBattleRewards::ResultWord(record->WinnerGuild, guildId);
  resultLabel->SetText(ClientUtil::GetLocalStr(word == "Draw" ? "DRAW" : word == "Win" ? "WIN" : "LOSE"));
  resultLabel->SetColor(word == "Draw" ? kGrey : word == "Win" ? kWin : kLose);
  if (target) SetScoreLabel(target);
  if (record->BattleResult) ShowPlaces(*record, guildId);
  // Comes last, because ShowPlaces decides which viewers are there to be laid out.
  opponentGrid->Reposition();
}

// The guilds by their places: the opponents in their viewers, and the guild's own place by its number where three
// guilds met, or by the result's word where two did.
void UIListItem_GuildBattleRecord::ShowPlaces(const GuildBattleMatchRecord& record, const std::string& guildId) {
  // Counts the viewers in use, apart from the loop, because the own guild and scores without a
  // guild entry take none.
  int filled = 0;
  const Ref<MasterGuildBattleSeason> season = record.GetSeasonData();
  for (const GuildBattleRewards::Placed& placed : GuildBattleRewards::Places(record.BattleResult->GBTileScores)) {
    const Ref<GuildBattleGuildInfo> guild = record.GuildInfos.Find(
        [&](const Ref<GuildBattleGuildInfo>& entry) { return entry->objectId == placed.score->Key; });
    if (!guild) continue;
    if (guild->objectId != guildId) {
      // Opponents beyond the number of viewers are left out.
      if (filled < opponents.Count()) {
        opponents[filled]->SetActive(true);
        opponents[filled]->Apply(mom->GetUserInfo(), guild, placed.place);
        ++filled;
      }
    } else if (season) {
      if (rankNumber && season->BattleGuildCnt == 3) {
        rankNumber->SetActive(true);
        rankNumber->Apply(placed.place);
      } else if (season->BattleGuildCnt == 2) {
        resultLabel->SetActive(true);
      }
    }
  }
}

void UIListItem_GuildBattleRecord::SetScoreLabel(const Ref<GuildBattleGuildInfo>& target) {
  scoreLabel->SetText(ToText(target->BattleScore));
  const int diff = target->BattleScore - target->OldBattleScore;
  // A score going from 1230 to 1250 reads "(+20)". A fall needs no sign added, as the number
  // brings its own minus.
  diffScoreLabel->SetText(diff == 0 ? std::string("(-)") : "(" + std::string(diff > 0 ? "+" : "") + ToText(diff) + ")");
}

void UIListItem_GuildBattleRecord::ShowDetail() { mom->ShowDetail(data); }

void GuildBattleRecordsPopup::OnCreate() {
  recordListPage->SetActive(true);
  recordUIList->SetActive(true);
  detailPage->SetActive(false);
}

void GuildBattleRecordsPopup::Init(const Ref<UserInfo>& player, const std::string& guildId,
                                   const List<Ref<GuildBattleMatchRecord>>& records) {
  user = player;
  // Set before the list is filled, since the rows read the guild and the player from here.
  guildID = guildId;
  recordUIList->Apply(records, user, this);
}

void GuildBattleRecordsPopup::ShowDetail(const Ref<GuildBattleMatchRecord>& record) {
  selectedMatchRecord = record;
  // Checked before the pages change, so a match without a result leaves the list on screen.
  if (!record->BattleResult || record->BattleResult->Winner.empty()) {
    return Toast(ClientUtil::GetLocalStr("Toast_Alert_GB_No_BattleResult"));
  }
  recordListPage->SetActive(false);
  detailPage->SetActive(true);
  result->Init(user, record, true, "Default");
}

void GuildBattleRecordsPopup::ShowScoreBoard(const std::string& guildId) {
  // The player's present guild comes first; the listed guild stands in when the player has none.
  const std::string own = user && user->GuildInfo ? user->GuildInfo->objectId : guildID;
  OpenGuildBattleScoreBoard(this, guildId.empty() ? own : guildId, selectedMatchRecord, true);
}

void GuildBattleRecordsPopup::ShowScoreBoard_Other() {
  // Needed here because the record is read for its other guild; ShowScoreBoard can leave an empty
  // one to OpenGuildBattleScoreBoard.
  if (!selectedMatchRecord) return;
  const std::string own = user && user->GuildInfo ? user->GuildInfo->objectId : guildID;
  OpenGuildBattleScoreBoard(this, OtherGuildOf(*selectedMatchRecord, own), selectedMatchRecord, false);
}

void GuildBattleRecordsPopup::ReqClose() {
  // Back on the result page returns to the list, and the pop-up stays open.
  if (detailPage->IsActive()) {
    detailPage->SetActive(false);
    recordListPage->SetActive(true);
    return;
  }
  ScenePopupController::ReqClose();
}
