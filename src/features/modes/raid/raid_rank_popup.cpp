/*
 * Drives the raid ranking screen: finds the running season, builds a tab and a first-place panel
 * for each of its bosses, and lists the records of the chosen boss. Init must run first, because
 * the other steps read the seasons it sets. Each change of season passes through SeasonChanged,
 * which redraws the frame and then gets the rankings, either from a process-wide store or by a
 * cloud call. Both ways end in ShowTarget, which redraws the panels and the list. Replies and
 * pop-up scenes arrive later, so their callbacks hold a handle to the screen and test it before
 * touching it.
 */
#include "features/modes/raid/raid_rank_popup.h"

#include "battle/model/battle_seed.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/master_card.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/cards/decks/deck_screens.h"
#include "features/guild/guild_mark_viewer.h"
#include "platform/scene/engine.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/lists/list_trackers.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/results/rank_reward_list_popup.h"

namespace {

// How long a fetched list of the current season is shown again before the server is asked anew.
constexpr float kFreshSeconds = 300;
constexpr int kRulesSortOrder = 100;
constexpr float kRulesFontSize = 14;
// A strip scrolls once it holds more than fit across the screen.
constexpr int kScrollingTabs = 5;
// The two strips have separate limits: with 4 bosses the first-place panels scroll while the tabs
// still stand.
constexpr int kScrollingFirsts = 4;

// The fetch stamp and its age check must both read this clock, or their difference means nothing.
float Unscaled() { return static_cast<float>(FrameClock::UnscaledNow()); }

std::string ShortDate(DateTime time) { return time.ToString("yyyy.MM.dd"); }

// A strip that does not scroll stands at its start and cannot be dragged; one that does is dragged from its start.
void LayOutStrip(const Handle<LayoutContainer>& grid, const Handle<ScrollView>& scroll, bool scrolls) {
  // The cells are placed first, so that the scroll view goes back to the start of a strip already
  // laid out.
  grid->Reposition();
  if (!scroll) return;
  scroll->draggable = scrolls;
  scroll->ResetPosition();
}

}  // namespace

// The base row is filled first, so that the score set here is the one that stays.
void UIListItem_RaidRankRecord::Apply(const Ref<UserEventRankRecord>& record) {
  UIListItem_UserEventRank::Apply(record);
  score->SetText(ToText(record->Score));  // a raid's score stands as a plain number
  bossLevel->SetText(ToText(record->Difficulty));
  // Difficulty 11 still gets the first icon, 12 and above the second.
  bossIcon->SetSprite(record->Difficulty < kHardDifficulty ? "icon_Boss_Devil01" : "icon_Boss_Devil02");
  // A row used again for a player without a guild must not keep the mark of the last one's.
  if (guildMark) guildMark->SetActive(!record->GuildUID.empty());
}

// Does nothing until the screen has set `mom` and the row holds a record; the same goes for
// ShowProfile.
void UIListItem_RaidRankRecord::ShowDetail() {
  if (mom && data) mom->ShowRecordDetail(data);
}

void UIListItem_RaidRankRecord::ShowProfile() {
  if (mom && data) mom->ShowProfile(data);
}

// ---- A boss's first place.

List<Ref<RaidRankFirstRecord::GradationColor>> RaidRankFirstRecord::DefaultColors() {
  // The key is compared as text with a monster's Element, so it must be spelled as the master
  // table spells it.
  const auto colors = [](std::string element, uint32_t top, uint32_t bottom) {
    const auto entry = New<GradationColor>();
    entry->key = std::move(element);
    entry->top = Color::Rgb(top);
    entry->bottom = Color::Rgb(bottom);
    return entry;
  };
  return {colors("Fire", 0x8A3B2A, 0x3A1712), colors("Water", 0x2C5C8A, 0x12243A), colors("Earth", 0x4F7A33, 0x1F3314),
          colors("Light", 0x8A7A3A, 0x3A3318), colors("Dark", 0x5A3A7A, 0x241733)};
}

// Runs twice for a boss: with no record when the season changes, then with the leader once
// rankings are there. The boss id is kept because UpdateFirstRecords reads it back to find the
// boss's ranking.
void RaidRankFirstRecord::Apply(int boss, const Ref<UserEventRankRecord>& record) {
  bossID = boss;
  // Panels are used again for other seasons, and the path without a leader returns early, so the
  // last name is wiped here.
  nickname->SetText("");
  const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, boss);
  bossName->SetText(monster ? monster->GetName() : "");
  if (monster) {
    if (const Ref<GradationColor> colors =
            bgColors.Find([&](const Ref<GradationColor>& entry) { return entry->key == monster->Element; })) {
      for (const Handle<Plate>& plate : {bg, offBg}) {
        if (plate) plate->fill = Paint{colors->top, colors->bottom};
      }
    }
  }
  // A record of season -1 stands for no record; season 0 would count as a real one.
  const bool ranked = record && record->MasterID >= 0;
  recordRoot->SetActive(ranked);
  noRecordRoot->SetActive(!ranked);
  if (!ranked) return;
  nickname->SetText(record->Nickname);
  const Ref<MasterCard> card = FindByID(Tables().MasterCard, record->RepresentCardID);
  // The name is already set by now, so a missing card or picture costs only the portrait.
  if (!card || !character) return;
  CardCharacterImageHelper::ApplyCardImage(
      character, CardInfo::GetCardImageString(card, record->RepresentCardIsTr, record->RepresentCardSkinID), true);
  // The card's scale goes on the picture's parent; a picture without a parent is simply not
  // scaled.
  if (const Handle<Node> holder = character->GetNode()->Parent()) holder->SetLocalScale(card->ImageScale);
  character->GetNode()->SetActive(true);
}

// ---- The screen.

void RaidRankPopup::Init(const Ref<UserInfo>& player) {
  userInfo = player;
  // The three templates are only copied, and each copy is switched on where it is filled. The
  // player's own row is no template: it stays hidden until UpdateUI finds a place for it.
  tabTemplate->GetNode()->SetActive(false);
  firstTemplate->GetNode()->SetActive(false);
  rowTemplate->GetNode()->SetActive(false);
  myRankRow->GetNode()->SetActive(false);
  const DateTime now = Util::GetServerTime();
  // Both bounds are exclusive: at the very second of opening or closing, the season does not count
  // as running.
  curSeason = FindRow(Tables().MasterRaidSeason, [&](const MasterRaidSeason& row) {
    return row.OpenTime.ToServerTime() < now && now < row.CloseTime.ToServerTime();
  });
  // Leaving here keeps SeasonChanged from running without a current season, which it reads
  // unchecked.
  if (!curSeason || curSeason->HideSeasonInLeaderBoard) return Close();
  showSeason = curSeason;
  // Ends as the id of the last hidden row in table order, or -1 if none is hidden. With season 3
  // hidden, the back arrow is disabled at season 4.
  for (const Ref<MasterRaidSeason>& row : Tables().MasterRaidSeason) {
    if (row && row->HideSeasonInLeaderBoard) lasthideSeason = row->ID;
  }
  SeasonChanged();
}

// Sets the screen up again for `showSeason`, which the caller must have set. The choice of boss
// falls back to the first one.
void RaidRankPopup::SeasonChanged() {
  period->SetText(ShortDate(showSeason->OpenTime.ToServerTime()) + " ~ " +
                  ShortDate(showSeason->CloseTime.ToServerTime()) + "(UTC)");
  curTypeStr = showSeason->BossMonsters.Empty() ? "" : RankType(showSeason->BossMonsters[0]);
  prevBtn->SetInteractable(showSeason->ID != lasthideSeason + 1);
  nextBtn->SetInteractable(showSeason->ID < curSeason->ID);
  for (const Handle<ToggleBtnBase>& tab : tabs) {
    // Tabs left over from a season with more bosses are kept but hidden; -1 keeps them from
    // matching a boss id in ToggleTab.
    tab->Idx = -1;
    tab->GetNode()->SetActive(false);
  }
  // Hiding also matters to UpdateFirstRecords, which skips the inactive panels and their old boss
  // ids.
  for (const Handle<RaidRankFirstRecord>& first : firsts) first->GetNode()->SetActive(false);
  const int bosses = showSeason->BossMonsters.Count();
  for (int index = 0; index < bosses; ++index) {
    // Copies are made only when the pool is short: going from 3 bosses to 5 adds two, and going
    // back hides two.
    if (tabs.Count() <= index) tabs.Add(Instantiate(tabTemplate, tabGrid));
    if (firsts.Count() <= index) firsts.Add(Instantiate(firstTemplate, firstGrid));
    const int boss = showSeason->BossMonsters[index];
    const Handle<ToggleBtnBase> tab = tabs[index];
    tab->GetNode()->SetActive(true);
    tab->OnClicked(index == 0);
    const Ref<MasterMonster> monster = FindByID(Tables().MasterMonster, boss);
    tab->SetLabelText(monster ? monster->GetName() : "");
    tab->Idx = boss;
    tab->GetNode()->SetName(ToText(boss));
    if (const Handle<Button> button = tab->GetNode()->Get<Button>()) {
      const Handle<RaidRankPopup> self = this;
      // A tab used again still carries the handler of its former boss, which would switch to the
      // wrong ranking.
      button->onClick.Clear();
      button->onClick.Add([self, boss] {
        if (self) self->ToggleTab(boss);
      });
    }
    firsts[index]->GetNode()->SetActive(true);
    // With no record the panel shows the boss's name and its empty state while the rankings are on
    // their way.
    firsts[index]->Apply(boss, nullptr);
  }
  LayOutStrip(tabGrid, tabScroll, bosses >= kScrollingTabs);
  LayOutStrip(firstGrid, firstScroll, bosses >= kScrollingFirsts);
  GetTargetSeasonRankData();
}

void RaidRankPopup::GetTargetSeasonRankData() {
  if (showSeason->ID == curSeason->ID) return FetchRankRecord();
  if (raidRankInfos.Contains(showSeason->ID)) return ShowTarget(showSeason->ID);
  FetchOldRankRecord();
}

void RaidRankPopup::FetchRankRecord() {
  if (showSeason->ID != curSeason->ID) return;
  const int season = showSeason->ID;
  // One empty ranking for each boss is made beforehand, because the reply only fills rank types
  // that the entry already holds. A stamp of -1 means not fetched, and forces the call below.
  if (!raidRankInfos.Contains(season)) {
    Map<std::string, Ref<UserEventRankInfo>> entry;
    for (const int boss : showSeason->BossMonsters) entry.Set(RankType(boss), New<UserEventRankInfo>());
    raidRankInfos.Set(season, entry);
    raidTopRankInfoTimeStamp = -1;
  }
  // Lists that hold a record of another season are stale: they are emptied and fetched again.
  const auto ofAnotherSeason = [season](const Ref<UserEventRankRecord>& record) { return record->MasterID != season; };
  if (raidRankInfos[season].Values().Any(
          [&](const Ref<UserEventRankInfo>& ranking) { return ranking->TopInfos.Any(ofAnotherSeason); })) {
    raidTopRankInfoTimeStamp = -1;
    // One stamp covers the whole season, so the lists of all its bosses are emptied together.
    for (const auto& [type, ranking] : raidRankInfos[season]) ranking->TopInfos.Clear();
  }
  const DateTime now = Util::GetServerTime();
  // Held lists are shown again if they were stamped and are either fresh or of a season that is no
  // longer running. Stamped at 1000, they serve up to 1300 and are asked for again after that;
  // once the season has closed, their age no longer counts.
  if (raidTopRankInfoTimeStamp != -1 &&
      (showSeason->OpenTime.ToServerTime() > now || showSeason->CloseTime.ToServerTime() <= now ||
       raidTopRankInfoTimeStamp + kFreshSeconds >= Unscaled())) {
    return ShowTarget(season);
  }
  AskRankInfo(true);
}

void RaidRankPopup::FetchOldRankRecord() {
  const int season = showSeason->ID;
  if (season == curSeason->ID) return;
  if (raidRankInfos.Contains(season)) return ShowTarget(season);
  Map<std::string, Ref<UserEventRankInfo>> entry;
  for (const int boss : showSeason->BossMonsters) entry.Set(RankType(boss), New<UserEventRankInfo>());
  // Stored before the call goes out, so that coming back to this season while it is pending sends
  // no second request.
  raidRankInfos.Set(season, entry);
  AskRankInfo(false);
}

// The season must already have its entry in the store. The panels and the list read only
// `targetRankData`, so fetched data of another season does not show until this runs.
void RaidRankPopup::ShowTarget(int season) {
  targetRankData = raidRankInfos[season];
  UpdateFirstRecords();
  UpdateUI();
}

void RaidRankPopup::AskRankInfo(bool current) {
  // Kept for the callback, since the player may step to another season before the reply comes.
  const int season = showSeason->ID;
  Send(EPopupMsg::WaitBoxOn);
  const Handle<RaidRankPopup> self = this;
  userInfo->CallCloudFunction("GetRaidRankInfo", {{"Season", season}},
                              [self, season, current](const CloudResult& result) {
                                // Comes before the success test, so that a failed call also takes
                                // the wait box down.
                                if (self) self->Send(EPopupMsg::WaitBoxOff);
                                if (!result.Succeeded()) return;
                                // The store is static, so the reply is kept even if this screen is
                                // gone, and the next one to open can use it. A rank type absent
                                // from the reply keeps what it had.
                                Map<std::string, Ref<UserEventRankInfo>>& entry = raidRankInfos[season];
                                for (const auto& [type, ranking] : entry) {
                                  if (const Value* part = result.reply.Find(type); part && part->IsMap())
                                    ranking->SetData(season, part->AsMap());
                                }
                                if (current) raidTopRankInfoTimeStamp = Unscaled();
                                // If the player moved from season 5 to 4 meanwhile, the reply for
                                // 5 is stored but not drawn over 4.
                                if (!self || self->sceneClosed || self->showSeason->ID != season) return;
                                self->ShowTarget(season);
                              });
}

// Draws the list of the chosen boss from `targetRankData`. With no ranking the list is empty, so
// every row is hidden and the no-rank sign shows.
void RaidRankPopup::UpdateUI() {
  const Ref<UserEventRankInfo> ranking = targetRankData.GetOr(curTypeStr);
  const List<Ref<UserEventRankRecord>> top = ranking ? ranking->TopInfos : List<Ref<UserEventRankRecord>>();
  for (int index = 0; index < top.Count(); ++index) {
    if (rows.Count() <= index) rows.Add(Instantiate(rowTemplate, grid));
    rows[index]->GetNode()->SetActive(true);
    rows[index]->mom = this;
    rows[index]->Apply(top[index]);
  }
  // Rows are kept for later lists: after 100 records, a list of 30 hides rows 30 to 99.
  for (int index = top.Count(); index < rows.Count(); ++index) rows[index]->GetNode()->SetActive(false);
  grid->Reposition();
  // A record of another season does not count as a place in the shown one.
  const bool placed = ranking && ranking->myRecord && ranking->myRecord->MasterID == showSeason->ID;
  myRankRow->GetNode()->SetActive(placed);
  noRank->SetActive(!placed);
  if (placed) {
    myRankRow->mom = this;
    myRankRow->Apply(ranking->myRecord);
  }
  // The player's own row stands over their row of the list, and waits at the list's edge while that is out of sight.
  if (myRankTracker) {
    const std::string mine = placed ? ranking->myRecord->objectId : std::string();
    // Hidden rows still hold records of an earlier list, so only active ones may match. A player
    // ranked below the listed places has no match, and the tracker gets no target.
    const Handle<UIListItem_RaidRankRecord> listed = rows.Find([&](const Handle<UIListItem_RaidRankRecord>& row) {
      return !mine.empty() && row->GetNode()->IsActive() && row->data->objectId == mine;
    });
    myRankTracker->targetObj = listed ? listed->GetNode() : nullptr;
  }
}

void RaidRankPopup::UpdateFirstRecords() {
  for (const Handle<RaidRankFirstRecord>& first : firsts) {
    if (!first->GetNode()->IsActive()) continue;
    const Ref<UserEventRankInfo> ranking = targetRankData.GetOr(RankType(first->bossID));
    // The first entry is taken as the leader, which relies on the list coming best first.
    first->Apply(first->bossID, ranking && !ranking->TopInfos.Empty() ? ranking->TopInfos[0] : nullptr);
  }
}

void RaidRankPopup::Next() {
  if (showSeason->ID >= curSeason->ID) return;
  // Seasons are stepped by id, so if the next number is not in the table the screen stays where it
  // is.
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

// Needs no fetch, since one reply brings the rankings of all the season's bosses. The first-place
// panels do not depend on the chosen tab, so only the list is redrawn.
void RaidRankPopup::ToggleTab(int bossID) {
  const std::string type = RankType(bossID);
  if (type == curTypeStr) return;
  curTypeStr = type;
  for (const Handle<ToggleBtnBase>& tab : tabs) tab->OnClicked(tab->Idx == bossID);
  UpdateUI();
}

void RaidRankPopup::ShowGameRule() {
  if (startShowRulePop || rulePop) return;
  startShowRulePop = true;
  const Handle<RaidRankPopup> self = this;
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<OkPopupBox>(
      "PopupBox",
      [self](Handle<OkPopupBox> box) {
        if (!self) return;
        self->rulePop = box.As<ScenePopupController>();
        // Lowered only once `rulePop` is set, so that there is no gap in which a second tap could
        // open another box.
        self->startShowRulePop = false;
        box->ApplySceneSortAndDepth("Top", kRulesSortOrder, ScenePopupController::kUnchanged, Layers::Find("UI"));
        box->SetAlignment(TextAlignment::Left);
        box->label->fontSize = kRulesFontSize;
        box->label->SetText(PvPPage::GetCombinedText("RAID_RANK_RULE_DESC", 1));
      },
      this);
  // Without this, one failed load would leave the flag up and block the rules for as long as the
  // screen lives.
  request.failCallback = [self] {
    if (self) self->startShowRulePop = false;
  };
  ClientUtil::OpenScreen(std::move(request));
}

void RaidRankPopup::ShowRecordDetail(const Ref<UserEventRankRecord>& record) {
  if (onLoadData || openedDetailPop) return;
  // Only past seasons' settings are ever put here, so a record of the current season goes to the
  // server each time.
  if (const Ref<BattleSeed> kept = CachedSeedList.GetOr(record->objectId)) return ShowSeed(kept);
  onLoadData = true;
  Send(EPopupMsg::WaitBoxOn);
  const Handle<RaidRankPopup> self = this;
  const bool past = record->MasterID != curSeason->ID;
  userInfo->CallCloudFunction("GetUserEventRankRecordExtraParams", {{"RecordID", record->objectId}},
                              [self, record, past](const CloudResult& result) {
                                if (!self) return;
                                self->Send(EPopupMsg::WaitBoxOff);
                                // Each failing exit must lower `onLoadData`, or no further detail
                                // could be opened. On success it stays up until the pop-up of
                                // ShowSeed has loaded.
                                if (!result.Succeeded()) {
                                  self->onLoadData = false;
                                  return self->Toast(RefusalText(result));
                                }
                                const Value seed = result.reply.GetOr("ExtraParams").Get("BattleSeed");
                                if (!seed.IsMap()) {
                                  self->onLoadData = false;
                                  return self->Toast(GetLocalStr("NO_USER_EVENT_RANK_EXTRAPARAMS"));
                                }
                                const Ref<BattleSeed> battle = Util::RecordFrom<BattleSeed>(seed);
                                // A current record may still be replaced by a better hit, so its
                                // setting is not kept.
                                if (past) CachedSeedList.Set(record->objectId, battle);
                                self->ShowSeed(battle);
                              });
}

void RaidRankPopup::ShowSeed(const Ref<BattleSeed>& seed) {
  // Raised again here because a setting from the cache arrives without passing through the fetch.
  onLoadData = true;
  const Handle<RaidRankPopup> self = this;
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<UserBattleSettingPopup>(
      "UserBattleSettingPopup",
      [self, seed](Handle<UserBattleSettingPopup> popup) {
        if (self) {
          self->openedDetailPop = popup.As<ScenePopupController>();
          self->onLoadData = false;
          // One above the deepest part of this screen, so that the pop-up is drawn over it.
          popup->SetDepth(self->GetMaxDepth() + 1);
        }
        popup->SetSortingLayer("Top");
        popup->Apply(seed);
      },
      this);
  request.failCallback = [self] {
    if (self) self->onLoadData = false;
  };
  ClientUtil::OpenScreen(std::move(request));
}

void RaidRankPopup::ShowProfile(const Ref<UserEventRankRecord>& record) {
  if (onLoadProfilePop || openedProfilePop) return;
  onLoadProfilePop = true;
  const Handle<RaidRankPopup> self = this;
  const UserProfilePopup::Opened opened = [self](Handle<UserProfilePopup> popup) {
    if (!self) return;
    self->openedProfilePop = popup.As<ScenePopupController>();
    self->onLoadProfilePop = false;
  };
  // The player's own profile comes with the guild the player is known to be in.
  if (record->OwnerID == userInfo->objectId) {
    return UserProfilePopup::Open(userInfo, userInfo, false, this, opened, userInfo->GuildInfo);
  }
  UserProfilePopup::Show(userInfo, record->OwnerID, userProfileInfos, this,
                         BindWeak([this](EPopupMsg msg, List<Value> param) {
                           if (msg == EPopupMsg::RequireToastMsg) onLoadProfilePop = false;  // the fetch failed
                           // Messages are passed on in either case, so the failure toast still
                           // goes out through the screen.
                           Send(msg, param);
                         }),
                         opened);
}

List<Ref<MasterRaidRankReward>> RaidRankPopup::OrderedRewards() {
  // A deep copy is needed because titles are added to the rewards below; on the shared table, each
  // opening would add them once more.
  List<Ref<MasterRaidRankReward>> rows = Util::DeepCopy(Tables().MasterRaidRankReward);
  // Rows of rank -1 are placed by share, so they sort after all fixed ranks. Best ranks 11, -1
  // with ratio 10, 1 and -1 with ratio 5 come out as 1, 11, ratio 5, ratio 10.
  const auto best = [](const MasterRaidRankReward& row) {
    return row.MinRank == -1 ? std::numeric_limits<int>::max() : row.MinRank;
  };
  rows.Sort([&](const Ref<MasterRaidRankReward>& x, const Ref<MasterRaidRankReward>& y) {
    if (best(*x) != best(*y)) return best(*x) < best(*y);
    return x->MinRankRatio < y->MinRankRatio;
  });
  for (const Ref<MasterRaidRankReward>& row : rows) {
    // Title 0 is a real title; only a negative number means none.
    if (row->Title >= 0) row->Rewards.Add(New<GeneralReward>("UserTitle", row->Title));
  }
  return rows;
}

// The highest sorting order of the screen's own panels.
int RaidRankPopup::FrontSortOrder() const {
  // Starting from 0 means that a screen with no panels, or only negative orders, gives 0.
  int top = 0;
  for (const Handle<Panel>& panel : GetPanels()) {
    if (panel) top = std::max(top, panel->sortingOrder);
  }
  return top;
}

void RaidRankPopup::ShowRankReward() {
  if (startShowRewardInfoPop || rewardInfoPop) return;
  const List<Ref<MasterRaidRankReward>> rows = OrderedRewards();
  Ref<MasterRaidRankReward> mine;
  const Ref<UserEventRankInfo> ranking = targetRankData.GetOr(curTypeStr);
  // The player's row is marked only for the running season and a record made in it; for past
  // seasons the table opens without a mark.
  if (showSeason->ID == curSeason->ID && ranking && ranking->myRecord && ranking->myRecord->MasterID == curSeason->ID) {
    // The first match in sorted order wins, so the better row is taken if several fit.
    mine = rows.Find([&](const Ref<MasterRaidRankReward>& row) { return row->IsTargetReward(ranking); });
  }
  startShowRewardInfoPop = true;
  const Handle<RaidRankPopup> self = this;
  ClientUtil::ScreenRequest request = ClientUtil::ScreenRequest::For<RankRewardListPopup>(
      "RankRewardListPopup",
      [self, rows, mine](Handle<RankRewardListPopup> popup) {
        if (self) {
          self->startShowRewardInfoPop = false;
          self->rewardInfoPop = popup.As<ScenePopupController>();
          // With the screen's highest panel at 25, the pop-up sorts at 35.
          popup->SetSort(self->FrontSortOrder() + 10);
        }
        popup->Init("LABEL_RANK_REWARD", "LABEL_RANK", rows, mine);
      },
      this);
  request.failCallback = [self] {
    if (self) self->startShowRewardInfoPop = false;
  };
  ClientUtil::OpenScreen(std::move(request));
}
