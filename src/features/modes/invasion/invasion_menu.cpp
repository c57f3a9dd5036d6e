/*
 * Runs the invasion's menu: the map with its dungeon and boss tokens, the player's score and rank,
 * and the ways to the battle screens, rewards, rules and ranking. Init fills the screen from the
 * player's data and asks for the ranking, which lives in one shared object with a time stamp, so
 * it outlasts the menu and is reused for a while. OnMessage then steers: it hides and restores the
 * menu around its child screens, refreshes the ranking after a boss battle and moves on to the
 * next dungeon. Once the battles' end has passed, only the boss screen is offered.
 */
#include "features/modes/invasion/invasion_menu.h"

#include "battle/view/results/reward_list_tab_popup.h"
#include "core/server_clock.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/master_invasion.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/user_event_rank_info.h"
#include "data/player/user_info.h"
#include "features/modes/invasion/invasion_boss.h"
#include "features/modes/invasion/invasion_normal.h"
#include "features/modes/rank/user_event_rank_menu.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kMapStep = 0.00395f;  // of the map's drawing, for each cleared dungeon
constexpr double kRefetchSeconds = 300;

// Invasion battles come back to the invasion's menu, and from it to the dungeon's entry screen.
const bool kResumeEntries = [] {
  ModeBattle::SetResumeEntry("InvasionNormalBattle", [](const Handle<ScenePopupController>& menu, int modID,
                                                        std::function<void(Handle<ScenePopupController>)> onOpened) {
    const Handle<InvasionMenu> invasion = menu.As<InvasionMenu>();
    if (!invasion) return false;
    invasion->ShowNormalDungeonMenu(modID, std::move(onOpened));
    return true;
  });
  // The boss has no dungeon number, so the id is ignored.
  ModeBattle::SetResumeEntry("InvasionBossBattle", [](const Handle<ScenePopupController>& menu, int,
                                                      std::function<void(Handle<ScenePopupController>)> onOpened) {
    const Handle<InvasionMenu> invasion = menu.As<InvasionMenu>();
    if (!invasion) return false;
    invasion->ShowBossDungeonMenu(std::move(onOpened));
    return true;
  });
  return true;
}();

}  // namespace

// ---- The menu ----

float InvasionMenu::InvasionTopRankInfoTimeStamp = -1;

// Made on first use and shared by every caller, so a change made through one reference is seen by
// all. MasterID -1 marks a record not yet fetched: it is meant to match no invasion, and the menu
// shows dashes for it.
Ref<UserEventRankInfo> InvasionMenu::InvasionRankInfos() {
  static const Ref<UserEventRankInfo> ranking = [] {
    auto made = New<UserEventRankInfo>();
    made->myRecord->MasterID = -1;
    made->myRecord->UserTitleID = -1;
    made->myRecord->Rank = kUnranked;
    made->MyRank = kUnranked;
    made->TotalRecordCnt = kUnranked;
    return made;
  }();
  return ranking;
}

// Clearing the last dungeon counts for two steps, the second being the stretch to the boss. With 5
// dungeons, 3 cleared give 3 * 0.00395 = 0.01185, and 5 cleared give 6 * 0.00395 = 0.0237.
float InvasionMenu::MapProgress(int cleared, int dungeons) {
  return static_cast<float>(cleared >= dungeons ? cleared + 1 : cleared) * kMapStep;
}

List<Ref<MasterRewardsData>> InvasionMenu::ScoreRewardRows(const MasterInvasion& invasion, int64_t totalScore,
                                                           Ref<MasterRewardsData>& reached) {
  List<Ref<MasterInvasionScoreReward>> steps = invasion.GetScoreRewards();
  // With the highest step first, the first row the total covers is the best one reached. For steps
  // 1000, 500 and 100 and a total of 700, reached is the row of 500; below 100 it stays null.
  steps.SortByDescending([](const Ref<MasterInvasionScoreReward>& step) { return step->Score; });
  reached = nullptr;
  List<Ref<MasterRewardsData>> rows;
  for (const Ref<MasterInvasionScoreReward>& step : steps) {
    auto row = New<MasterRewardsData>();
    row->ID = step->ID;
    row->Desc = Format("{0}", step->Score);
    // The rewards are cloned, so the popup's rows do not share them with the master data.
    row->Rewards = step->Rewards.Select([](const Ref<GeneralReward>& reward) { return reward->Clone(); });
    if (!reached && step->Score <= totalScore) reached = row;
    rows.Add(row);
  }
  return rows;
}

List<Ref<MasterRewardsData>> InvasionMenu::RankRewardRows(const MasterInvasion& invasion,
                                                          const Ref<UserEventRankInfo>& ranking,
                                                          Ref<MasterRewardsData>& mine) {
  // The brackets are deep copies because their Rewards are replaced below, and the master rows
  // must keep their own.
  List<Ref<MasterInvasionRankReward>> brackets =
      invasion.GetRankRewards().Select([](const Ref<MasterInvasionRankReward>& row) { return Util::DeepCopy(row); });
  SortBands(brackets);
  mine = nullptr;
  List<Ref<MasterRewardsData>> rows;
  for (const Ref<MasterInvasionRankReward>& bracket : brackets) {
    bracket->Rewards = bracket->PaidRewards();
    // The first bracket in sorted order that accepts the ranking wins; mine stays null if none
    // does. It is the same object as the row in the list, not another copy.
    if (!mine && bracket->IsTargetReward(ranking)) mine = bracket;
    rows.Add(bracket);
  }
  return rows;
}

void InvasionMenu::ShowRewardTables(const MasterInvasion& invasion, const Handle<ScenePopupController>& listener) {
  // The marked rows follow the shared ranking as it stands now; nothing is fetched here, so before
  // the first fetch they rest on the placeholder's values.
  const Ref<UserEventRankInfo> ranking = InvasionRankInfos();
  auto score = New<RewardListTabData>();
  score->tabName = "LABEL_INVASION_TOTALSCORE_REWARD_TAB";
  score->conditionKey = "LABEL_INVASION_TOTALSCORE_REWARD_CONDITION";
  score->rewardData = ScoreRewardRows(invasion, ranking->TotalScore, score->myReward);
  auto rank = New<RewardListTabData>();
  rank->tabName = "LABEL_RANK";
  rank->conditionKey = "LABEL_RANK";
  rank->rewardData = RankRewardRows(invasion, ranking, rank->myReward);
  // Read before the scene loads, so the popup is placed above what the listener had open at the
  // time of the call.
  const int sortOrder = listener->maxSortOrder + 10;
  ClientUtil::LoadScene<RewardListTabPopup>(
      "RewardListTabPopup",
      [score, rank, sortOrder](Handle<RewardListTabPopup> popup) {
        popup->SetSort(sortOrder);
        popup->Init("TITLE_REWARD_LIST", {score, rank}, 1);
      },
      listener);
}

void InvasionMenu::ShowRules(const Handle<ScenePopupController>& listener) {
  ClientUtil::ShowRulesBox(PvPPage::GetCombinedText("INVASION_RULE_DESC", 1), listener, true);
}

void InvasionMenu::Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) {
  // The base goes first, since user is read from the next line on.
  GameModMenu::Init(player, record, locked);
  mi = user->CurInvasionInfo->GetMasterInvasion();
  title->SetText(mi ? user->CurInvasionInfo->GetTitle() : "");
  if (mi) {
    if (buffIcon) ClientUtil::SetTexture(buffIcon, "SkillIcon", mi->BuffIcon);
    if (buffTooltipBtn) buffTooltipBtn->TOOLTIP_STRING = mi->BuffDesc;
  }
  // Dashes stand until UpdateRankUI has a record of this invasion, and they remain if the fetch
  // fails.
  LBMyScore->SetText("-");
  LBMyRank->SetText("-");
  UserInfoUpdated();
  FetchRankRecord();
  OpenGuidePopup();
  // A menu opened after the battles' end goes straight on to the boss screen.
  if (BattlesOver()) ShowBossDungeonMenu();
}

// Without an invasion this is false, and at the exact moment of the end the battles still count as
// running.
bool InvasionMenu::BattlesOver() const { return mi && mi->DungeonEndDate.ToServerTime() < Util::GetServerTime(); }

// The map is drawn in full until Init sets the player's real share through UserInfoUpdated.
void InvasionMenu::OnCreate() { ShowMapProgress(1); }

void InvasionMenu::ShowMapProgress(float share) {
  if (!map) return;
  Material& drawing = map->OwnMaterial();
  drawing.SetFloat("_Clip", share);
  drawing.SetFloat("_CurrentArea", share);
}

void InvasionMenu::UserInfoUpdated() {
  const Ref<InvasionInfo> info = user->CurInvasionInfo;
  // The share goes to the map as it is, while the bar below needs it as 0 to 1. With 5 dungeons
  // the bar divides by 6 steps: 3 cleared fill 0.5, 4 fill about 0.67, and 5 count as 6 and fill
  // it. The cap matters if the history holds more entries than there are dungeons.
  const float share = MapProgress(info->NormalBattleClearHistory.Count(), info->NormalDungeonIDs.Count());
  ShowMapProgress(share);
  if (progress) {
    // The map's road is drawn up to the boss in as many steps as there are dungeons, and one more.
    progress->fillAmount = std::min(share / (kMapStep * (info->NormalDungeonIDs.Count() + 1)), 1.0f);
  }
  if (boss) boss->Init(user, this);
  for (const Handle<InvasionNormalDungeonToken>& token : normalTokens) {
    if (token) token->Init(user, this);
  }
}

void InvasionMenu::FetchRankRecord() {
  const Ref<InvasionInfo> info = user->CurInvasionInfo;
  if (!info || !mi) return;
  const Ref<UserEventRankInfo> ranking = InvasionRankInfos();
  // Leaders of another invasion make the whole cache stale, so the list is emptied and the stamp
  // is set to -1, which forces a fetch below.
  if (ranking->TopInfos.Any([&](const Ref<UserEventRankRecord>& record) { return record->MasterID != mi->ID; })) {
    ranking->TopInfos.Clear();
    InvasionTopRankInfoTimeStamp = -1;
  }
  // A fetch within five minutes of the last one is not repeated; the stamp is kept for each success.
  if (InvasionTopRankInfoTimeStamp >= 0 && FrameClock::RealNow() < InvasionTopRankInfoTimeStamp + kRefetchSeconds &&
      ranking->myRecord->MasterID == mi->ID) {
    // Cached data counts as loaded too; without this, ShowRank in a newly opened menu would only
    // say that the ranking is not loaded.
    firstFetch = true;
    return UpdateRankUI();
  }
  const Handle<InvasionMenu> self = this;
  // Copied by value, because the answer is stored even if the menu has been closed meanwhile.
  const int invasionID = mi->ID;
  user->CallCloudFunction("GetInvasionRankInfo", {}, [self, invasionID](const CloudResult& result) {
    // A failure leaves the stamp and firstFetch as they were, so the next call can try again at
    // once.
    if (!result.Succeeded()) return;
    InvasionRankInfos()->SetData(invasionID, result.reply);
    InvasionTopRankInfoTimeStamp = static_cast<float>(FrameClock::RealNow());
    // The shared ranking above is updated in any case; only the work on the screen needs the menu
    // to be still open.
    if (!self || self->sceneClosed) return;
    self->UpdateRankUI();
    self->TellChildren(EPopupMsg::InvasionRankInfoFetched);
    self->firstFetch = true;
  });
}

void InvasionMenu::UpdateRankUI() {
  const Ref<UserEventRankInfo> ranking = InvasionRankInfos();
  // A record of another invasion, or the placeholder, must not be shown as the player's standing
  // here.
  if (ranking->myRecord->MasterID != user->CurInvasionInfo->MasterID) {
    LBMyScore->SetText("-");
    LBMyRank->SetText("-");
    return;
  }
  LBMyScore->SetText(Format("{0}", ranking->myRecord->Score));
  LBMyRank->SetText(Format("{0}", ranking->myRecord->Rank));
}

void InvasionMenu::ShowNormalDungeonMenu(int modID, std::function<void(Handle<ScenePopupController>)> onOpened) {
  // Kept for GoNext, which opens the dungeon after this one.
  lastOpenedDungeonIdx = modID;
  ClientUtil::LoadScene<InvasionNormalBattleReady>(
      "InvasionNormalBattleReady",
      [self = Handle<InvasionMenu>(this), modID, onOpened](Handle<InvasionNormalBattleReady> ready) {
        if (!self) return;
        ready->Open(self->user, modID);
        // The callback runs only after Open, so whoever resumes a battle gets a screen that
        // already has its player and dungeon.
        if (onOpened) onOpened(ready);
      },
      this);
}

void InvasionMenu::ShowBossDungeonMenu(std::function<void(Handle<ScenePopupController>)> onOpened) {
  // A negative index marks the boss, after which GoNext has nowhere to go.
  lastOpenedDungeonIdx = -1;
  ClientUtil::LoadScene<InvasionBossBattleReady>(
      "InvasionBossBattleReady",
      [self = Handle<InvasionMenu>(this), onOpened](Handle<InvasionBossBattleReady> ready) {
        if (!self) return;
        ready->Open(self->user);
        if (onOpened) onOpened(ready);
      },
      this);
}

void InvasionMenu::ShowRewards() {
  if (mi) ShowRewardTables(*mi, this);
}

void InvasionMenu::ShowGameRule() { ShowRules(this); }

void InvasionMenu::ShowRank() {
  // firstFetch is set by a successful fetch or by a cache still fresh; until then the player gets
  // a notice instead of an empty ranking.
  if (!firstFetch || !mi) return Toast(ClientUtil::GetLocalStr("LABEL_USER_EVENT_RANK_NOT_LOADED"));
  const Ref<MasterMonster> bossMonster = MasterTable::Instance().MasterMonster.GetOr(mi->BossID);
  const std::string titleKey = bossMonster ? bossMonster->Name : "";
  const int sortOrder = maxSortOrder + 10;
  ClientUtil::LoadScene<UserEventRankMenu>(
      "UserEventRankMenu",
      [invasion = mi, titleKey, sortOrder](Handle<UserEventRankMenu> menu) {
        menu->SetSort(sortOrder);
        menu->SetSortingLayer("Top");
        menu->Init(titleKey, ClientUtil::GetLocalStr("TITLE_INVASION"), invasion->EndDate.ToServerTime(), invasion->ID,
                   InvasionRankInfos());
      },
      this);
}

void InvasionMenu::TellChildren(EPopupMsg msg) {
  // The loop runs over its own copy of the list, since a screen may open or close popups while it
  // handles the message. The screens get an empty sender.
  for (const Handle<IPopup>& popup : List<Handle<IPopup>>(GetPopups())) {
    if (const Handle<ScenePopupController> screen = popup.As<ScenePopupController>()) screen->OnMessage({}, msg, {});
  }
}

void InvasionMenu::ShowRoots(bool shown) {
  for (const Handle<Node>& root : {uiRoot, topUIRoot, bottomUIRoot}) {
    if (root) root->SetActive(shown);
  }
}

void InvasionMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // A message without a sender gets an empty name, which matches none of the screens below.
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    using enum EPopupMsg;
    // The using enum hides the method of the same name inside the switch, so this-> is needed to
    // call it.
    case UserInfoUpdated: this->UserInfoUpdated(); break;
    case Opened:
      if (senderName == "InvasionNormalBattleReady" || senderName == "InvasionBossBattleReady") ShowRoots(false);
      break;
    case Closed:
      // When the menu itself is closing, its children's Closed messages must not bring back the
      // roots or open the boss screen.
      if (sceneClosed) break;
      if (senderName == "InvasionNormalBattleReady") {
        ShowRoots(true);
        // The battles may have ended while the dungeon's screen was open; the boss screen then
        // takes over, as in Init.
        if (BattlesOver()) ShowBossDungeonMenu();
      } else if (senderName == "InvasionBossBattleReady") {
        // With the battles over the boss screen is all there was to see, so leaving it leaves the
        // menu too.
        if (BattlesOver()) return ReqClose();
        ShowRoots(true);
      } else if (senderName == "Battle2" && GetPopups().Any([](const Handle<IPopup>& open) {
                   return open && open->GetName() == "InvasionBossBattleReady";
                 })) {
        // Until the event's end the ranking is fetched again, and the reset stamp gets past the
        // five minutes' cache. After it nothing is fetched, and the menu and its children redraw
        // from the shared ranking.
        if (mi && Util::GetServerTime() < mi->EndDate.ToServerTime()) {
          InvasionTopRankInfoTimeStamp = -1;  // a boss battle has changed the ranking
          FetchRankRecord();
        } else {
          UpdateRankUI();
          TellChildren(InvasionRankInfoFetched);
        }
      }
      break;
    case GoNext:
      // Indexes start at 0, so with 5 tokens index 3 leads to 4, and index 4, the last, leads to
      // the boss.
      if (lastOpenedDungeonIdx < 0) break;
      if (lastOpenedDungeonIdx + 1 >= normalTokens.Count()) {
        ShowBossDungeonMenu();
      } else {
        ShowNormalDungeonMenu(lastOpenedDungeonIdx + 1);
      }
      break;
    case GoToWorldMap: Close(); break;
    default: break;
  }
}
