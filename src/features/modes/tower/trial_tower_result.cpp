/*
 * Reports a finished tower climb to the server and plays the answer as a timed sequence of score
 * lines, then rewards or ranking rows. Init copies the player and the battle status before
 * SendBattleEnd sends the report. The reply is kept in dataDic and handed to ShowResultAll, which
 * writes the new season record into the live player and goes on to OpenRewards or ShowRank.
 * ShowAgain repeats the sequence from dataDic and the copies without asking the server again, so
 * the copies have to exist before the first reply is applied.
 */
#include "features/modes/tower/trial_tower_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "battle/view/widgets/win_lose.h"
#include "core/record_copy.h"
#include "data/client/rankings/trial_tower_season.h"
#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_trial_tower.h"
#include "data/master/rank_reward_data.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "features/modes/tower/trial_tower_menu.h"
#include "features/modes/tower/trial_tower_ranks.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/user_level_up.h"

namespace {

// The battle screen opens "TrialTowerResult" at the end of a climb; the screen takes the battle from it.
const bool kResultScreen = BattleResults::SetUpWithEngine<TrialTowerResult>("TrialTowerResult");

std::string TextOr(const Dict& reply, const std::string& key, const std::string& absent) {
  const Value value = reply.GetOr(key);
  return value.IsNone() ? absent : value.ToString();
}

}  // namespace

const List<std::string> TrialTowerResult::ErrNoList = {"INVALID_BATTLE_INFO", "POST_ERROR",
                                                       "TRIAL_TOWER_SEASON_ALREADY_FINISHED"};

void TrialTowerResult::HideAll() {
  // Everything that the sequence reveals step by step is put away here, the buttons included, so a
  // replay starts from the same bare screen as the first showing.
  for (const Handle<Node>& part : {btns, scoreRenewRoot, score->GetNode(), stageScoreRoot, turnScoreRoot,
                                   scoreRatioRoot, resultRoot, rewardRoot, myRank->GetNode(), myOldRank->GetNode()}) {
    part->SetActive(false);
  }
}

void TrialTowerResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  userInfo = player;
  clonedUser = New<UserInfo>();
  Util::Copy(player, clonedUser);
  clonedBattleStatus = Util::DeepCopy(engine->battleStatus);
  info = MasterTable::Instance().MasterTrialTower.GetOr(engine->battleStatus->GetIntModID());
  score->SetGauge(0, std::numeric_limits<double>::max(), true);
  HideAll();
  userNameExpBar->Init(player, this);
  winlose->Init(engine->battleStatus->Clear);
  SendBattleEnd();
}

void TrialTowerResult::SendBattleEnd() {
  SendToFather(EPopupMsg::WaitBoxOn, {});
  Dict params = ModeBattle::EndParams(*master, {});
  for (const char* pickKey : {"FreeMulligan", "Rejected", "ByAd"}) params.Remove(pickKey);
  // The server scores the climb by how far the replay went: every climb is reported as a finished one.
  params.Set("Win", true);
  params.Set("Quit", false);
  params.Set("ClearedStage", 0);
  // The answer may come after the screen is gone, so the callbacks hold a handle that can be
  // tested.
  const Handle<TrialTowerResult> self = this;
  userInfo->CallCloudFunction(
      master->battleStatus->Mod + "End", params,
      [self](const CloudResult& result) {
        if (!ModeBattle::EndAnswered(self)) return;
        if (!result.Succeeded()) {
          const std::string error = result.ErrNo();
          // Two ways on are handed over: leaving for the main menu, or sending the report again.
          // The second also tests sceneClosed, so a closed screen does not report once more.
          return ModeBattle::EndFailed(
              self, error, ErrNoList.Contains(error),
              [self] {
                if (self) self->GoToMainMenu();
              },
              [self] {
                if (self && !self->sceneClosed) self->SendBattleEnd();
              });
        }
        // Reached on success alone: a refused report returns above without clearing the stored
        // battle progress.
        AppServices::Get().ClearBattleProgress();
        self->dataDic = result.reply;
        self->StartRoutine(self->ShowResultAll(result.reply, self->userInfo), "ShowResultAll");
      },
      ModeBattle::EndCallId(*master));
}

// From one row to the next, or a row's own width when it stands alone.
float TrialTowerResult::RewardCellWidth(const List<Handle<UIListItemTrialTowerReward>>& rows) {
  if (rows.Empty()) return 0;
  // Neighbouring rows at x 0 and 120 give 120, which takes in the gap between them. A lone row has
  // no neighbour to measure against, so its bare width stands in, or 0 without a widget.
  if (rows.Count() >= 2) return rows[1]->GetNode()->LocalPosition().x - rows[0]->GetNode()->LocalPosition().x;
  const Handle<Widget> row = Widget::On(*rows[0]->GetNode());
  return row ? row->Width() : 0;
}

// A row about to open that reaches past the view's right edge brings the view one cell along.
void TrialTowerResult::FollowReward(const Node& row, float cell) {
  // The rows stand still in the view's space, and its window moves over them.
  const float middle = scrollView->GetNode()->ToLocal(row.WorldPosition()).x;
  // With a cell of 100 and a right edge at 300, a row centred at 260 would end at 310, so the view
  // moves on by 100. One call moves one cell at most, which suits OpenRewards calling it for the
  // rows in turn.
  if (middle + cell / 2 > scrollView->LocalRect().Right()) {
    scrollView->SetScroll(scrollView->Scroll() + Vec2{cell, 0});
  }
}

Routine TrialTowerResult::ShowResultAll(Dict reply, Ref<UserInfo> player) {
  // A reply that fails this check skips the whole presentation, yet the buttons at the end still
  // appear, so the player can go on from here.
  if (!GameView::CheckValidateFail(reply)) {
    stageScore->SetText(TextOr(reply, "StageScore", "0"));
    turnScore->SetText("-" + TextOr(reply, "TurnScore", "0"));
    scoreRatio->SetText("x" + TextOr(reply, "ScoreRatio", "1"));
    score->SetSound(pointUpSound, false);
    const int total = reply["Score"].To<int>();
    const int oldScore = reply["OldScore"].To<int>();
    const List<Value> earned = reply["RewardInfos"].AsList();
    const List<Value> real = reply["Rewards"].AsList();
    // The reply's values are copied by name into an existing record, so a player without one gets
    // an empty one first.
    if (!player->LastTrialTowerSeasonRecord) player->LastTrialTowerSeasonRecord = New<TrialTowerRankRecord>();
    Util::CopySameNameValues(reply["NewTrialTowerRecord"].AsMap(), player->LastTrialTowerSeasonRecord);
    TrialTowerRanks::MyTowerRank = reply["NewRank"].To<int>();
    SendToFather(EPopupMsg::ReCalcTrialTowerRank, {});
    co_await userNameExpBar->ShowUserExpGauge(player);

    co_await Seconds(1);
    resultRoot->SetActive(true);
    co_await Seconds(0.2f);
    score->GetNode()->SetActive(true);
    score->SetGauge(total, std::numeric_limits<double>::max());
    co_await Seconds(0.55f);
    // A strictly higher total is needed: 500 after an old score of 500 shows no renewal mark.
    scoreRenewRoot->SetActive(oldScore < total);
    for (const Handle<Node>& line : {stageScoreRoot, turnScoreRoot, scoreRatioRoot}) line->SetActive(true);
    co_await Seconds(0.75f);

    if (!earned.Empty() && !real.Empty()) {
      co_await OpenRewards(earned, real, player);
    } else {
      co_await ShowRank(player);
    }
    SendToFather(EPopupMsg::NewUserInfoReceived, {});
  }
  btns->SetActive(true);
  SendToFather(EPopupMsg::FFMode, {false});
}

// The rewards the climb earned, each a box that opens on what the server drew for it.
Routine TrialTowerResult::OpenRewards(List<Value> earned, List<Value> real, Ref<UserInfo> player) {
  rewardRoot->SetActive(true);
  myRank->GetNode()->SetActive(false);
  rewardList->Apply(earned.Select([](const Value& row) { return Util::RecordFrom<MasterTrialTowerReward>(row); }),
                    player, this);
  // The rows are measured by their positions below, so the list gets a frame to place them first.
  co_await NextFrame();
  const List<Handle<UIListItemTrialTowerReward>> rows = rewardList->GetAllItems<UIListItemTrialTowerReward>();
  // Rows wider than the view start at its left edge and it follows them as they open, out of the player's hands;
  // fewer stand in its middle.
  const float cell = RewardCellWidth(rows);
  // The total has to pass the view's width by more than 5: four cells of 100 in a view of 400 give
  // 395 and stay centred, five give 495 and scroll.
  const bool wide = cell * static_cast<float>(rows.Count()) - 5 > scrollView->Width();
  scrollView->contentPivot = wide ? Pivot::Left : Pivot::Center;
  scrollView->ResetPosition();
  if (wide) scrollView->draggable = false;
  float delay = 0.4f;
  // The shorter list sets the end, so a row without a drawn reward stays unopened. The delay
  // shrinks before each use: 0.36, 0.324, 0.2916 and so on.
  for (int i = 0; i < rows.Count() && i < real.Count(); ++i) {
    delay *= 0.9f;
    if (wide) FollowReward(*rows[i]->GetNode(), cell);
    co_await rows[i]->OpenRandomBox(Util::RecordFrom<GeneralReward>(real[i]), delay);
  }
  scrollView->draggable = true;
  co_await Seconds(0.1f);
}

// The season's ranking row, sliding in under the old one when the climb changed the best score or the place.
Routine TrialTowerResult::ShowRank(Ref<UserInfo> player) {
  rewardRoot->SetActive(false);
  myRank->Apply(player->LastTrialTowerSeasonRecord);
  const Ref<TrialTowerRankRecord> previous = clonedUser->LastTrialTowerSeasonRecord;
  const Ref<TrialTowerRankRecord> now = player->LastTrialTowerSeasonRecord;
  // Two rows are shown if the earlier record belongs to this same season and its score or rank
  // differs. A first climb of a season, or one that changed neither, shows a single row.
  if (previous && info && previous->Season == info->ID &&
      (previous->HighestScore != now->HighestScore || previous->Rank != now->Rank)) {
    myRank->GetNode()->SetLocalPosition({0, -oldRankMove->to.y, 0});
    myOldRank->Apply(previous);
    // The tween is rewound before the old row becomes visible, so a replay does not show it for a
    // moment at the end of its path.
    oldRankMove->ResetToBeginning();
    myOldRank->GetNode()->SetActive(true);
    oldRankMove->PlayForward();
    co_await Seconds(0.5f);
    myRank->GetNode()->SetActive(true);
    co_await Seconds(0.3f);
  } else {
    myRank->GetNode()->SetLocalPosition({0, 0, 0});
    myRank->GetNode()->SetActive(true);
    co_await Seconds(0.3f);
  }
  co_await Seconds(0.1f);
}

void TrialTowerResult::ShowAgain() {
  // The sequence is stopped before its rows are destroyed, as OpenRewards holds handles to them
  // across its waits.
  StopRoutine("ShowResultAll");
  rewardList->DestroyAllItems();
  score->SetGauge(0, std::numeric_limits<double>::max(), true);
  scrollView->ResetPosition();
  HideAll();
  // The bar starts from the copied player, while ShowResultAll below is given the live one for the
  // gauge to run to.
  userNameExpBar->Init(clonedUser, this);
  winlose->Init(clonedBattleStatus->Clear);
  StartRoutine(ShowResultAll(dataDic, userInfo), "ShowResultAll");
}

void TrialTowerResult::GoToMainMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void TrialTowerResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}
