#include "features/modes/raid/raid_rank_popup.h"

#include "battle/model/battle_seed.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/cards/decks/deck_screens.h"
#include "platform/scene/engine.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"

namespace {

constexpr float kFreshSeconds = 300;

float Unscaled() { return static_cast<float>(FrameClock::UnscaledNow()); }

std::string ShortDate(DateTime time) { return time.ToString("yyyy.MM.dd"); }

}  // namespace

void RaidRankRow::Apply(const Ref<UserEventRankRecord>& shown, bool own) {
  record = shown;
  rank->SetText(ToText(shown->Rank));
  nickname->SetText(shown->Nickname);
  score->SetText(Format("{0:#,##0}", shown->Score));
  if (mine) mine->SetActive(own);
}

void RaidRankRow::ShowDetail() {
  if (mom && record) mom->ShowRecordDetail(record);
}

void RaidRankPopup::Init(const Ref<UserInfo>& player) {
  userInfo = player;
  tabTemplate->GetNode()->SetActive(false);
  rowTemplate->GetNode()->SetActive(false);
  const DateTime now = Util::GetServerTime();
  curSeason = FindRow(Tables().MasterRaidSeason, [&](const MasterRaidSeason& row) {
    return row.OpenTime.ToServerTime() < now && now < row.CloseTime.ToServerTime();
  });
  if (!curSeason || curSeason->HideSeasonInLeaderBoard) return Close();
  showSeason = curSeason;
  for (const Ref<MasterRaidSeason>& row : Tables().MasterRaidSeason) {
    if (row && row->HideSeasonInLeaderBoard) lasthideSeason = row->ID;
  }
  SeasonChanged();
}

void RaidRankPopup::SeasonChanged() {
  period->SetText(ShortDate(showSeason->OpenTime.ToServerTime()) + " ~ " +
                  ShortDate(showSeason->CloseTime.ToServerTime()) + "(UTC)");
  curTypeStr = showSeason->BossMonsters.Empty() ? "" : RankType(showSeason->BossMonsters[0]);
  prevBtn->SetEnabled(showSeason->ID != lasthideSeason + 1 && FindByID(Tables().MasterRaidSeason, showSeason->ID - 1));
  nextBtn->SetEnabled(showSeason->ID < curSeason->ID);
  for (const Handle<Button>& tab : tabs) tab->GetNode()->SetActive(false);
  for (int index = 0; index < showSeason->BossMonsters.Count(); ++index) {
    if (tabs.Count() <= index) tabs.Add(Instantiate(tabTemplate, tabGrid));
    const int boss = showSeason->BossMonsters[index];
    const Handle<Button> tab = tabs[index];
    tab->GetNode()->SetActive(true);
    const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, boss);
    if (const Handle<Label> label = tab->GetNode()->GetInChildren<Label>())
      label->SetText(monster ? monster->GetName() : "");
    tab->GetNode()->SetName(ToText(boss));
    const Handle<RaidRankPopup> self = this;
    tab->onClick.Clear();
    tab->onClick.Add([self, boss] {
      if (self) self->ToggleTab(boss);
    });
  }
  tabGrid->Reposition();
  Fetch(showSeason->ID == curSeason->ID);
}

void RaidRankPopup::Fetch(bool current) {
  const int season = showSeason->ID;
  const bool cached = raidRankInfos.Contains(season);
  if (!cached) {
    Map<std::string, Ref<UserEventRankInfo>> entry;
    for (const int boss : showSeason->BossMonsters) entry.Set(RankType(boss), New<UserEventRankInfo>());
    raidRankInfos.Set(season, entry);
    if (current) raidTopRankInfoTimeStamp = -1;
  }
  const DateTime now = Util::GetServerTime();
  const bool fresh = current
                         ? raidTopRankInfoTimeStamp != -1 && (showSeason->OpenTime.ToServerTime() > now ||
                                                              showSeason->CloseTime.ToServerTime() <= now ||
                                                              raidTopRankInfoTimeStamp + kFreshSeconds >= Unscaled())
                         : cached;
  if (fresh) {
    targetRankData = raidRankInfos[season];
    return UpdateUI();
  }
  Send(EPopupMsg::WaitBoxOn);
  const Handle<RaidRankPopup> self = this;
  userInfo->CallCloudFunction("GetRaidRankInfo", {{"Season", season}},
                              [self, season, current](const CloudResult& result) {
                                if (self) self->Send(EPopupMsg::WaitBoxOff);
                                if (!result.Succeeded()) return;
                                Map<std::string, Ref<UserEventRankInfo>>& entry = raidRankInfos[season];
                                for (const auto& [type, ranking] : entry) {
                                  if (const Value* part = result.reply.Find(type); part && part->IsMap())
                                    ranking->SetData(season, part->AsMap());
                                }
                                if (current) raidTopRankInfoTimeStamp = Unscaled();
                                if (!self || self->sceneClosed || self->showSeason->ID != season) return;
                                self->targetRankData = entry;
                                self->UpdateUI();
                              });
}

void RaidRankPopup::UpdateUI() {
  const Ref<UserEventRankInfo> ranking = targetRankData.GetOr(curTypeStr);
  const List<Ref<UserEventRankRecord>> top = ranking ? ranking->TopInfos : List<Ref<UserEventRankRecord>>();
  for (int index = 0; index < top.Count(); ++index) {
    if (rows.Count() <= index) rows.Add(Instantiate(rowTemplate, grid));
    rows[index]->GetNode()->SetActive(true);
    rows[index]->mom = this;
    rows[index]->Apply(top[index], top[index]->OwnerID == userInfo->objectId);
  }
  for (int index = top.Count(); index < rows.Count(); ++index) rows[index]->GetNode()->SetActive(false);
  grid->Reposition();
  firstRecord->SetText(top.Empty() ? "-" : Format("{0}  {1:#,##0}", top[0]->Nickname, top[0]->Score));
  const bool placed = ranking && ranking->myRecord && ranking->myRecord->MasterID == showSeason->ID;
  myRankRow->GetNode()->SetActive(placed);
  noRank->SetActive(!placed);
  if (placed) {
    myRankRow->mom = this;
    myRankRow->Apply(ranking->myRecord, true);
  }
}

void RaidRankPopup::Next() {
  if (showSeason->ID >= curSeason->ID) return;
  if (const Ref<MasterRaidSeason> next = FindByID(Tables().MasterRaidSeason, showSeason->ID + 1)) {
    showSeason = next;
    SeasonChanged();
  }
}

void RaidRankPopup::Prev() {
  if (showSeason->ID <= lasthideSeason) return;
  if (const Ref<MasterRaidSeason> previous = FindByID(Tables().MasterRaidSeason, showSeason->ID - 1)) {
    showSeason = previous;
    SeasonChanged();
  }
}

void RaidRankPopup::ToggleTab(int bossID) {
  const std::string type = RankType(bossID);
  if (type == curTypeStr) return;
  curTypeStr = type;
  UpdateUI();
}

void RaidRankPopup::ShowGameRule() {
  List<std::string> parts;
  for (int number = 1;; ++number) {
    const std::string text = GetLocalStr("RAID_RANK_RULE_DESC" + std::to_string(number), true);
    if (text.empty()) break;
    parts.Add(text);
  }
  ClientUtil::ShowPopupBox(Text::Join(parts, "\n\n").substr(0, 1500), this);
}

void RaidRankPopup::ShowRecordDetail(const Ref<UserEventRankRecord>& record) {
  if (busy_) return;
  busy_ = true;
  Send(EPopupMsg::WaitBoxOn);
  const Handle<RaidRankPopup> self = this;
  userInfo->CallCloudFunction(
      "GetUserEventRankRecordExtraParams", {{"RecordID", record->objectId}}, [self](const CloudResult& result) {
        if (!self) return;
        self->Send(EPopupMsg::WaitBoxOff);
        self->busy_ = false;
        if (!result.Succeeded()) return self->Toast(GetLocalStr(result.ErrNo()));
        const Value seed = result.reply.GetOr("ExtraParams").Get("BattleSeed");
        if (!seed.IsMap()) return self->Toast(GetLocalStr("NO_USER_EVENT_RANK_EXTRAPARAMS"));
        const Ref<BattleSeed> battle = Util::RecordFrom<BattleSeed>(seed);
        ClientUtil::LoadScene<UserBattleSettingPopup>(
            "UserBattleSettingPopup", [battle](Handle<UserBattleSettingPopup> popup) { popup->Apply(battle); }, self);
      });
}
