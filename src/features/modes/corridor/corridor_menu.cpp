/*
 * Shows the player's walk through the corridor: the distance reached with its monsters and
 * rewards, the deck, the countdowns and the ranking. Init finds the season, UserInfoUpdated copies
 * the walk's state into the menu, and UpdateUI draws from that copy; Prev and Next move the
 * distance shown and draw again. The ranking and the distance records come from the server into
 * caches shared between menus, so replies may arrive after the menu that asked has gone.
 * EnterDungeon checks the clocks once more before it starts the battle, and OnUncovered reloads
 * the state afterwards.
 */
#include "features/modes/corridor/corridor_menu.h"

#include "battle/model/card_info.h"
#include "battle/view/results/reward_list_tab_popup.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/master_corridor.h"
#include "data/master/rank_reward_data.h"
#include "data/master/record_helpers.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/modes/corridor/corridor_deck_popup.h"
#include "features/modes/mode_battle.h"
#include "features/modes/mode_entry.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "features/modes/stages/dungeon_preview_panel.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"

namespace {

// Marks an empty place in the deck. A real card must not carry this ID, or IsCorridorPlaceholder
// would take it for a gap.
constexpr int kPlaceholderID = -99;
// How far past the walk's own distance the player may look: from 12km, Next stops at 22km.
constexpr int kDistancesAhead = 10;
// Upper limit of rows in the distance reward list: from 12km it runs through 61km at most.
constexpr int kDistancesListed = 50;

}  // namespace

std::string CorridorDungeonReward::GetName() const { return Format("{0}km", Distance); }

// With no clears the average is 0 instead of a division by zero. The casts keep the fraction: a
// total of 7 over 2 clears gives 3.5.
double CorridorDungeonRecord::GetAvgLv() const {
  return ClearCnt <= 0 ? 0 : static_cast<double>(TotalLevel) / static_cast<double>(ClearCnt);
}

Ref<CardInfo> CorridorPlaceholder(int tier) {
  const auto card = New<CardInfo>();
  card->ID = kPlaceholderID;
  card->MasterCardID = -1;
  card->cardTier = tier;
  return card;
}

// A null card counts as an empty place too, so a caller may use the card without a further null
// test once this returns false.
bool IsCorridorPlaceholder(const Ref<CardInfo>& card) { return !card || card->ID == kPlaceholderID; }

// Gives null when there is no user or no walk, so callers must test the result before reading
// dates or rewards from it.
Ref<MasterCorridor> CorridorSeasonOf(const Ref<UserInfo>& user) {
  return user && user->CurCorridorDungeonInfo ? user->CurCorridorDungeonInfo->GetMasterData() : nullptr;
}

// ---- The menu ----

Ref<UserEventRankInfo>& CorridorDungeonMenu::CorridorDungeonRankInfos() {
  // Created at the first call and kept for the rest of the program, which lets a newly opened menu
  // show standings an earlier one fetched.
  static Ref<UserEventRankInfo> infos = New<UserEventRankInfo>();
  return infos;
}

// UpdateUI starts the countdown only while the node is active in the scene; a menu drawn while
// hidden gets its countdown here. Before Init there is no season to count down to.
void CorridorDungeonMenu::OnEnable() {
  if (!mcd) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void CorridorDungeonMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  GameModMenu::Init(player, record, locked);
  mcd = CorridorSeasonOf(user);
  if (!mcd || mcd->EndDate.ToServerTime() < Util::GetServerTime()) return Close();
  dungeonPreviewPanel->SetBackground("star_027");
  score->SetText("-");
  rank->SetText("-");
  enterTimer->SetText("");
  // Must come before FetchRankRecord, which reads firstDist and passes it on to the fetch of the
  // distance records.
  UserInfoUpdated();
  FetchRankRecord();
  OpenGuidePopup();
}

// Takes the walk's state afresh. The distance shown returns to the walk's own, so a look ahead
// with Next is dropped whenever this runs.
void CorridorDungeonMenu::UserInfoUpdated() {
  const Ref<CorridorDungeonInfo> state = user->CurCorridorDungeonInfo;
  if (!mcd || !state) return;
  battleSettingIdx = state->bsIdx;
  additionalCardIDs = state->AdditionalCards;
  firstDist = curDist = state->Distance;
  List<Ref<CardInfo>> deck = state->GetDeckList(user, true);
  int places = 0;
  // A negative count adds nothing instead of cancelling another tier's places: counts of 2, -1 and
  // 1 make 3 places, and with one card chosen two placeholders follow.
  for (const int count : mcd->AdditionalCardCnt) places += std::max(count, 0);
  // An empty place for each additional card still to be chosen.
  for (int i = additionalCardIDs.Count(); i < places; ++i) deck.Add(CorridorPlaceholder(-1));
  cardList->Apply(deck, user, this);
  // A fetch draws the menu again when its reply comes, but a cache hit returns without drawing, so
  // UpdateUI is called here in either case.
  FetchDungeonRecord();
  UpdateUI();
}

void CorridorDungeonMenu::UpdateUI() {
  const Ref<CorridorDungeonInfo> state = user->CurCorridorDungeonInfo;
  if (!mcd || !state) return;
  const DateTime now = Util::GetServerTime();
  prevBtn->SetActive(firstDist < curDist);
  nextBtn->SetActive(curDist < firstDist + kDistancesAhead);
  const bool open = mcd->DungeonEndDate.ToServerTime() > now;
  // Entry needs three things at once: the walk's own distance on show, the waiting time over and
  // the dungeon still open. Looking ahead with Next therefore disables the button.
  if (const Handle<Button> button = enterBtn->Get<Button>()) {
    button->SetInteractable(curDist == firstDist && state->DungeonEnterableDate <= now && open);
  }
  // The deck may be edited while waiting or looking ahead; only the dungeon's end stops it.
  if (const Handle<Button> button = editDeckBtn->Get<Button>()) button->SetInteractable(open);
  distance->SetText(Format("{0}km", curDist));
  const int levels = state->GetTotalLevel(user);
  totalLevel->SetText(FormatLocal("CODE_CORRIDOR_BUFF_LV", levels));
  if (levelBuffTooltip) {
    levelBuffTooltip->SetDesc(FormatLocal("CODE_TOOLTIP_CORRIDORDUNGEON_LEVELBUFF", mcd->BuffRatio * levels));
  }
  // UpdateUI also runs after timers and server replies, so the monsters are set up again only when
  // the distance has really changed.
  if (curDist != oldCurDist) {
    oldCurDist = curDist;
    ShowMonsters(*state);
  }
  ShowRewards();
  ShowMarkedReward();
  if (GetNode()->IsActiveInScene()) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
    // UpdateEnterTimer ends by calling UpdateUI. Without this test the two would keep starting
    // each other after the wait is over.
    if (state->DungeonEnterableDate > now) {
      RestartRoutine(UpdateEnterTimer(), "UpdateEnterTimer");
    }
  }
}

// The monsters of the distance's last stage: a lone one stands in the middle.
void CorridorDungeonMenu::ShowMonsters(const CorridorDungeonInfo& state) {
  List<Ref<MonsterInfo>> monsters = state.GetLastStageMonsterList(curDist);
  Ref<MonsterInfo> centre;
  if (monsters.Count() == 1) {
    // Taken out before the list is cleared, so the lone monster is passed as the centre and not a
    // second time in the list.
    centre = monsters.First();
    monsters.Clear();
  }
  dungeonPreviewPanel->SetMonsters(monsters, centre, true, false, "", true, "Card");
}

// The rewards of the distance shown, by the season's pattern, up to its last rewarded distance.
void CorridorDungeonMenu::ShowRewards() {
  const int patterns = mcd->RewardPattern.Count();
  // The pattern repeats along the corridor: with 5 entries, 12km uses entry 2. The count is tested
  // first, since an empty pattern would make the remainder a division by zero.
  const List<Ref<GeneralReward>> shown = patterns > 0 && mcd->LastRewardFloor >= 0 && curDist <= mcd->LastRewardFloor
                                             ? mcd->RewardPattern[curDist % patterns]
                                             : List<Ref<GeneralReward>>();
  for (int i = 0; i < rewards.Count(); ++i) {
    // The boxes are fixed in number: spare ones are hidden, and rewards beyond the last box are
    // not shown.
    rewards[i]->SetActive(i < shown.Count());
    if (i < shown.Count()) rewards[i]->SetBox(shown[i]);
  }
  if (rewardGrid) rewardGrid->Reposition();
}

// The next marked prize, at or after the distance shown.
void CorridorDungeonMenu::ShowMarkedReward() {
  const int patterns = mcd->RewardPattern.Count();
  // Gives the first highlighted reward of a pattern entry, or null if it has none, so it serves
  // both as the test and as the source of the prize.
  const auto marked = [&](int index) {
    return mcd->RewardPattern[index].Find([](const Ref<GeneralReward>& reward) { return reward && reward->Highlight; });
  };
  const int h = patterns > 0 ? curDist % patterns : 0;
  int candidate = -1;
  // Looks from the current place in the pattern to its end; the loop after it starts again from
  // the beginning. A candidate below h thus belongs to the next round of the pattern.
  for (int i = h; i < patterns && candidate < 0; ++i) {
    if (marked(i)) candidate = i;
  }
  for (int i = 0; i < patterns && candidate < 0; ++i) {
    if (marked(i)) candidate = i;
  }
  if (candidate < 0) {
    highlightRewardRoot->SetActive(false);
  } else {
    highlightReward->SetBox(marked(candidate));
    // Turns the pattern index back into a distance. With 5 entries at 13km, h is 3: a prize in
    // entry 4 lies at 4 + 10 = 14km, one in entry 1 at 1 + 10 + 5 = 16km.
    int at = candidate + (curDist - h) + (candidate < h ? patterns : 0);
    if (mcd->LastRewardFloor >= 0 && mcd->LastRewardFloor < at && curDist <= mcd->LastRewardFloor) {
      at = mcd->LastRewardFloor;
    }
    highlightDist->SetText(Format("{0}km", at));
    highlightRewardRoot->SetActive(mcd->LastRewardFloor < 0 || at <= mcd->LastRewardFloor);
  }
}

// Keeps to the same upper limit that hides the button in UpdateUI, so a call at the limit changes
// nothing.
void CorridorDungeonMenu::Next() {
  curDist = std::min(curDist + 1, firstDist + kDistancesAhead);
  UpdateUI();
}

void CorridorDungeonMenu::Prev() {
  curDist = std::max(curDist - 1, firstDist);
  UpdateUI();
}

// Counts down once a second in two stages: to the dungeon's end, then to the season's end, at
// which the menu closes itself and the routine stops.
Routine CorridorDungeonMenu::UpdateTimer() {
  while (mcd) {
    const DateTime now = Util::GetServerTime();
    if (now > mcd->EndDate.ToServerTime()) {
      // What the menu opened goes first, the newest first.
      const List<Handle<IPopup>> open = GetPopups();
      for (int index = open.Count() - 1; index >= 0; --index) {
        // Closing one popup may take another with it, so each handle is tested when its turn
        // comes.
        if (open[index]) open[index]->Close();
      }
      ReqClose();
      co_return;
    }
    if (mcd->DungeonEndDate.ToServerTime() < now) {
      // Time alone does not call UpdateUI, so the buttons are locked here as the dungeon ends. The
      // menu stays open until the season does.
      for (const Handle<Node>& button : {editDeckBtn, enterBtn}) {
        if (const Handle<Button> control = button->Get<Button>()) control->SetInteractable(false);
      }
      timer->SetText(ClientUtil::GetRemainTimeStr(mcd->EndDate.ToServerTime() - now));
    } else {
      const TimeSpan left = mcd->DungeonEndDate.ToServerTime() - now;
      timer->SetText(
          FormatLocal("CODE_DUNGEON_REMAIN_TIME", ClientUtil::GetRemainTimeStr(left, false, left.Days() > 2)));
    }
    co_await RealSeconds(1);
  }
}

Routine CorridorDungeonMenu::UpdateEnterTimer() {
  const Ref<CorridorDungeonInfo> state = user->CurCorridorDungeonInfo;
  // The loop reads the clock it took on its last turn: the entry opens one second after the label has gone.
  DateTime now = Util::GetServerTime();
  while (state->DungeonEnterableDate > now) {
    now = Util::GetServerTime();
    enterTimer->SetText(ClientUtil::GetRemainTimeStr(state->DungeonEnterableDate - now));
    enterTimer->SetActive(state->DungeonEnterableDate > now);
    co_await RealSeconds(1);
  }
  enterTimer->SetText("");
  // Works out the buttons again now that the wait is over, which is what opens the entry.
  UpdateUI();
}

// The button may have been drawn some time ago, so the dates are tested again against the server's
// clock. An ended season or dungeon closes the menu; an unfinished wait only redraws it.
void CorridorDungeonMenu::EnterDungeon() {
  const DateTime now = Util::GetServerTime();
  const Ref<CorridorDungeonInfo> state = user->CurCorridorDungeonInfo;
  if (!mcd || mcd->EndDate.ToServerTime() < now) {
    Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("Already_End_Event")});
    return ReqClose();
  }
  if (mcd->DungeonEndDate.ToServerTime() < now) {
    Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("Toast_DungeonClosed")});
    return ReqClose();
  }
  if (state->DungeonEnterableDate > now) {
    Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("DungeonNotOpended_ByCoolTime")});
    return UpdateUI();
  }
  int places = 0;
  for (const int count : mcd->AdditionalCardCnt) places += std::max(count, 0);
  // A full set of companions starts at once. With 3 places and 2 chosen, the player is asked
  // first.
  if (additionalCardIDs.Count() >= places) return StartBattle();
  const Handle<CorridorDungeonMenu> self = this;
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("LABEL_WARN_CORRIDORDUNGEON_ADDITIONALCARD_NOT_FULL"), this,
                                [self] {
                                  // The answer can come after the menu has closed, when no battle
                                  // should be started from it.
                                  if (self && !self->sceneClosed) self->StartBattle();
                                });
}

void CorridorDungeonMenu::StartBattle() {
  SendToFather(EPopupMsg::ShowBattleLoading, {true, user->Level, "CorridorDungeon"});
  List<Value> cards;
  for (const int id : additionalCardIDs) cards.Add(id);
  const Dict params{{"AdditionalCardIDs", cards}, {"BattleSettingIndex", battleSettingIdx}};
  const Handle<CorridorDungeonMenu> self = this;
  // A refused walk is told in passing: the menu stays as it was, ready for another try.
  ModeBattle::Start(
      user, "CorridorDungeon", params, this,
      [self](const Ref<GameMaster>& engine, const Dict& reply) {
        if (!self) return;
        ModeEntry::OpenStarted(engine, reply, self);
      },
      ModeBattle::Refusal::Toast);
}

// Uses the cached standings where it can and otherwise asks the server; the reply also leads to
// the fetch of the distance records.
void CorridorDungeonMenu::FetchRankRecord() {
  if (!mcd) return;
  const Ref<UserEventRankInfo> infos = CorridorDungeonRankInfos();
  // One record of another season is enough to drop the cached standings, and the stamp of -1
  // forces a new fetch below.
  if (infos->TopInfos.Any([&](const auto& record) { return record->MasterID != mcd->ID; })) {
    CorridorDungeonTopRankInfoTimeStamp = -1;
    infos->TopInfos.Clear();
  }
  const DateTime now = Util::GetServerTime();
  // Cached standings are asked for again only while the season runs and more than 300 seconds have
  // passed: fetched at 1000, they are reused at 1200 and renewed at 1301. Outside the season they
  // are kept.
  if (CorridorDungeonTopRankInfoTimeStamp != -1 &&
      !(IsWithinWindow(mcd->BeginDate, mcd->EndDate, now) &&
        CorridorDungeonTopRankInfoTimeStamp + 300 < FrameClock::UnscaledNow())) {
    firstFetch = true;  // the standings fetched a moment ago are this season's
    return UpdateRankUI();
  }
  const Handle<CorridorDungeonMenu> self = this;
  // Copied for the callback, which must not read the menu's own fields because the menu may be
  // gone by then.
  const int season = mcd->ID;
  const Ref<UserInfo> player = user;
  const Ref<MasterCorridor> row = mcd;
  const int distance = firstDist;
  user->CallCloudFunction("GetCorridorDungeonRankInfo", {},
                          [self, season, player, row, distance](const CloudResult& result) {
                            // A failure leaves the stamp and firstFetch as they were, so after a
                            // failed first fetch ShowRank reports that nothing is loaded and a
                            // later call tries again.
                            if (!result.Succeeded()) return;
                            CorridorDungeonRankInfos()->SetData(season, result.reply);
                            CorridorDungeonTopRankInfoTimeStamp = FrameClock::UnscaledNow();
                            // The records are fetched for the cache whether the menu is still open or not.
                            FetchDungeonRecord(player, row, distance, self);
                            if (!self) return;
                            self->UpdateRankUI();
                            self->firstFetch = true;
                          });
}

void CorridorDungeonMenu::FetchDungeonRecord() {
  if (mcd) FetchDungeonRecord(user, mcd, firstDist, this);
}

// Takes all it needs as arguments because the ranking's callback may call it without a menu; self
// may be empty and is then left alone.
void CorridorDungeonMenu::FetchDungeonRecord(const Ref<UserInfo>& user, const Ref<MasterCorridor>& mcd, int firstDist,
                                             const Handle<CorridorDungeonMenu>& self) {
  if (CorridorDungeonRecords.Any([&](const auto& record) { return record->MasterID != mcd->ID; })) {
    CorridorDungeonRecords.Clear();
  }
  // The records are kept sorted by distance, so the first tells where the cached range starts. If
  // that is the walk's distance, the cache still fits.
  if (!CorridorDungeonRecords.Empty() && CorridorDungeonRecords.First()->Distance == firstDist) return;
  if (!IsWithinWindow(mcd->BeginDate, mcd->EndDate, Util::GetServerTime())) return;
  const int season = mcd->ID;
  user->CallCloudFunction(
      "GetCorridorDungeonRecord", {{"Distance", firstDist}}, [self, season](const CloudResult& result) {
        if (result.Succeeded()) {
          if (const Value records = result.reply.GetOr("Records"); records.IsList()) {
            CorridorDungeonRecords.Clear();
            for (const Value& entry : records.AsList()) {
              if (!entry.IsMap()) continue;
              const auto record = Util::RecordFrom<CorridorDungeonRecord>(entry);
              // A record of another season would make the check above clear the whole cache at the
              // next call.
              if (record->MasterID == season) CorridorDungeonRecords.Add(record);
            }
            CorridorDungeonRecords.Sort([](const auto& a, const auto& b) { return a->Distance < b->Distance; });
          }
        }
        // Runs after a failed fetch too, drawing with whatever records are cached.
        if (self) self->UpdateUI();
      });
}

void CorridorDungeonMenu::UpdateRankUI() {
  const Ref<UserEventRankInfo> infos = CorridorDungeonRankInfos();
  // The shared cache may hold a record of another season; dashes are shown until the player's
  // record matches the current walk.
  if (!user->CurCorridorDungeonInfo || infos->myRecord->MasterID != user->CurCorridorDungeonInfo->MasterID) {
    score->SetText("-");
    rank->SetText("-");
    return;
  }
  score->SetText(Format("{0}", infos->myRecord->Score));
  rank->SetText(Format("{0}", infos->myRecord->Rank));
}

void CorridorDungeonMenu::ShowRank() {
  // Set once standings have arrived or were found in the cache; before that the ranking scene
  // would have nothing to show.
  if (!firstFetch) {
    return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("LABEL_USER_EVENT_RANK_NOT_LOADED")});
  }
  const Ref<MasterCorridor> season = mcd;
  const int sortOrder = maxSortOrder + 10;
  ClientUtil::LoadScene<UserEventRankMenu>(
      "UserEventRankMenu",
      [season, sortOrder](Handle<UserEventRankMenu> menu) {
        menu->SetSort(sortOrder);
        menu->SetSortingLayer("Top");
        menu->Init("TITLE_CORRIDOR_DUNGEON", FormatLocal("Form_SeasonPass_SubTitle", season->Season),
                   season->EndDate.ToServerTime(), season->ID, CorridorDungeonRankInfos());
      },
      this);
}

void CorridorDungeonMenu::ShowRankRewards() {
  const int patterns = mcd->RewardPattern.Count();
  const auto byDistance = New<RewardListTabData>();
  byDistance->tabName = "LABEL_CORRIDOR_DISTANCE_REWARD_TAB";
  byDistance->conditionKey = "LABEL_CORRIDOR_DISTANCE_REWARD_CONDITION";
  for (int d = firstDist; d < firstDist + kDistancesListed && patterns > 0; ++d) {
    // Stops the list at the last rewarded distance: from 12km with a last one of 30km, the rows
    // run from 12 to 30.
    if (mcd->LastRewardFloor >= 1 && d > mcd->LastRewardFloor) break;
    const auto entry = New<MasterRewardsData>();
    entry->Desc = Format("{0}km", d);
    entry->Rewards = Util::DeepCopy(mcd->RewardPattern[d % patterns]);
    byDistance->rewardData.Add(entry);
  }
  // The rows are copied because the loop below writes their Rewards, which would otherwise change
  // the shared master table.
  List<Ref<MasterCorridorRankReward>> rows = MasterTable::Instance().MasterCorridorRankReward.Select(
      [](const Ref<MasterCorridorRankReward>& row) { return Util::DeepCopy(row); });
  SortBands(rows);
  const auto byRank = New<RewardListTabData>();
  byRank->tabName = "LABEL_RANK";
  byRank->conditionKey = "LABEL_RANK";
  for (const auto& row : rows) {
    row->Rewards = row->PaidRewards();
    // The first band in sorted order that fits the player's standing is taken as their own; later
    // matches are ignored.
    if (!byRank->myReward && row->IsTargetReward(CorridorDungeonRankInfos())) byRank->myReward = row;
    byRank->rewardData.Add(row);
  }
  // Past the last rewarded distance the list opens on the rank tab, as there are no distance
  // rewards left to look forward to.
  const int first = mcd->LastRewardFloor < curDist ? 1 : 0;
  const int sortOrder = maxSortOrder + 10;
  ClientUtil::LoadScene<RewardListTabPopup>(
      "RewardListTabPopup",
      [byDistance, byRank, first, sortOrder](Handle<RewardListTabPopup> list) {
        list->SetSort(sortOrder);
        list->Init("TITLE_REWARD_LIST", {byDistance, byRank}, first);
      },
      this);
}

void CorridorDungeonMenu::ShowGameRule() {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("CORRIDOR_DUNGEON_RULE_DESC", 1), this, true);
}

void CorridorDungeonMenu::ShowTargetCardList() {
  // The flag is set before the scene loads, so a second tap cannot open another card menu.
  // OnMessage clears it when the menu closes.
  if (cardShowStart || !mcd) return;
  cardShowStart = true;
  List<Ref<CardInfo>> cards;
  for (int i = 0; i < mcd->TargetCards.Count(); ++i) {
    // These cards are not the player's own, so they get negative IDs that differ from one another:
    // -1, -2, -3 and so on.
    cards.Add(CardInfo::CreateMockCardInfo(-(i + 1), mcd->TargetCards[i], -1, -1, true, false, 0, -1, true));
  }
  const Ref<UserInfo> player = user;
  const Handle<Node> anchor = cardPopPos ? cardPopPos : GetNode();
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, cards, anchor](Handle<CardMenu> menu) {
        menu->SetSortingLayer("Top");
        menu->Open(player, cards, anchor, std::make_shared<Dict>(), {}, 0.01f);
        menu->SetShowTRPreviewBtn(true);  // the season's heroes may be seen transcended
      },
      this);
}

void CorridorDungeonMenu::ShowDeckBuilding() {
  // Two guards cover two stages: loadingBuildingPop while the scene loads, curPop while the popup
  // is open. Without the first, a quick second tap would load it twice.
  if (loadingBuildingPop || curPop) return;
  loadingBuildingPop = true;
  const Handle<CorridorDungeonMenu> self = this;
  ClientUtil::LoadScene<CorridorDungeonDeckBuildingPopup>(
      "CorridorDungeonDeckBuildingPopup",
      [self](Handle<CorridorDungeonDeckBuildingPopup> popup) {
        if (!self) return;
        self->curPop = popup;
        self->loadingBuildingPop = false;
        popup->Init(self->user);
        popup->SetSortingLayer("Top");
      },
      this);
}

void CorridorDungeonMenu::ShowCardInfo(const Handle<UIListItem_CorridorCard>& row) {
  // An empty place has no card to describe, so tapping it does nothing.
  if (!row || IsCorridorPlaceholder(row->data)) return;
  Send(EPopupMsg::ShowCardInfoBox, {row->data, row->GetNode()->WorldPosition()});
}

void CorridorDungeonMenu::HideCardInfo() { Send(EPopupMsg::HideCardInfoBox); }

// A card's box left open would outlive the menu.
void CorridorDungeonMenu::Close() {
  HideCardInfo();
  GameModMenu::Close();
}

bool CorridorDungeonMenu::CoveredBy(const std::string& sceneName) { return sceneName == "Battle2"; }

// Back from a walk's battle, the walk and the ranking are read again.
void CorridorDungeonMenu::OnUncovered() {
  this->UserInfoUpdated();
  UpdateRankUI();
}

void CorridorDungeonMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  GameModMenu::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    case UserInfoUpdated:
      // The explicit this is needed: the using enum above brings in an enumerator of the same
      // name, which hides the method. An inactive menu skips the reload, but its ranking labels
      // are still refreshed.
      if (GetNode()->IsActive()) this->UserInfoUpdated();
      UpdateRankUI();
      break;
    case Closed:
      // Frees the guard in ShowDeckBuilding, so the deck popup can be opened again.
      if (senderName == "CorridorDungeonDeckBuildingPopup") curPop = {};
      // Waits until no popup is left, so the card list stays blocked while another one is still
      // open over the menu.
      if (senderName == "CardMenu" && GetPopups().Empty()) cardShowStart = false;
      break;
    default: break;
  }
}
