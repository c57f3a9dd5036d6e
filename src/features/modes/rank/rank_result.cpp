/*
 * Reports a finished rank battle to the server, then plays the reply out as a timed report. Init
 * hides the parts and sends the battle's end; a good reply runs OnBattleEndComplete, whose
 * ShowResultAll reveals the score, the ranking's rows and the reward in turn, with the buttons
 * last. rankInfo, filled from the reply, has to be set before DealRanks and ShowReward use it.
 */
#include "features/modes/rank/rank_result.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_seed.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/sequences/result_screens.h"
#include "core/json_binding.h"
#include "core/record_copy.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "data/client/game_server_client.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_event_records.h"
#include "data/player/reward_data.h"
#include "data/player/user_info.h"
#include "features/modes/mode_battle.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// The battle screen opens "RankResult" at the end of a rank event battle.
const bool kResultScreen = BattleResults::SetUpWithEngine<RankResult>("RankResult");

// A missing value, or text that is no integer, counts as 0.
int64_t NumberOf(const Value& value) { return value.IsNone() ? 0 : Text::TryParseInt64(value.ToString()).value_or(0); }

}  // namespace

void RankResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  _master = engine;
  _user = player;
  for (const Handle<Node>& part : {btns, winObj, rankPartObj, rewardPartObj}) part->SetActive(false);
  myRank->SetActive(false);
  myRank->user = _user;
  rankInfoTemplate->user = _user;
  SendBattleEnd();
}

// Also serves as the resend after a failure: everything is read again from _master, which must
// still hold the finished battle.
void RankResult::SendBattleEnd() {
  const BattleSnapShot& end = *_master->battleStatus;
  Dict params{{"Win", end.Clear},
              {"Quit", !end.Clear},
              {"UserActions", Util::SerializeJson(end.userActions)},
              {"MasterTableStamp", MasterTable::Instance().TimeStamp},
              {"GMVersion", GameMaster::GMVersion},
              {"PlayTime", _master->playTime},
              {"ClientLastStatus", Util::SerializeJson(Util::GetLastStatus(_master->battleStatus))}};
  SendToFather(EPopupMsg::WaitBoxOn, {});
  // The reply can arrive after the screen is gone; the handle then tests false, and the wait box
  // is closed through AppServices because no screen is left to send WaitBoxOff.
  const Handle<RankResult> self = this;
  _user->CallCloudFunction(
      end.Mod + "End", params,
      [self](const CloudResult& result) {
        if (!self) return AppServices::Get().WaitBoxOff();
        self->SendToFather(EPopupMsg::WaitBoxOff, {});
        self->SendToFather(EPopupMsg::OnBattleEndResult, {});
        if (!result.failed) {
          // Battle progress is dropped here only when the call succeeded.
          AppServices::Get().ClearBattleProgress();
          self->StartRoutine(self->OnBattleEndComplete(result.reply));
          return;
        }
        const std::string& error = result.error;
        // The two callbacks are the way out to the map and another send, each checking first that
        // the screen still exists.
        ModeBattle::EndFailed(
            self, error, ModeBattle::EndsTheBattle(error) || error == "BATTLE_ALREADY_FINISHED",
            [self] {
              if (self) self->GoMenu();
            },
            [self] {
              if (self) self->SendBattleEnd();
            });
      },
      ModeBattle::EndCallId(*_master));
}

std::string RankResult::RangeText(const MasterRank& event, int rank) {
  const Ref<RankReward> bracket = event.GetRewardInfo(rank);
  if (!bracket) return "";
  // A bracket's end is worked out from the start of the next one. With rows at 1, 2, 4 and 11,
  // rank 3 falls in bracket 2, the next starts at 4, and the range is "2 ~ 3". The rows must
  // ascend, since the first greater one is taken.
  const Ref<RankReward> later =
      event.RewardInfo.Find([&](const Ref<RankReward>& row) { return row->Rank > bracket->Rank; });
  if (!later) return Format("{0} ~", FormatLocal("CODE_RANK", bracket->Rank));
  const std::string range =
      later->Rank == bracket->Rank + 1 ? ToText(bracket->Rank) : Format("{0} ~ {1}", bracket->Rank, later->Rank - 1);
  return FormatLocal("CODE_RANK", range);
}

// The reply is taken by value because the routine outlives the callback that holds the result.
// NewUserInfoReceived goes out only after the report has played.
Routine RankResult::OnBattleEndComplete(Dict reply) {
  const auto rewards = New<RewardData>();
  rewards->Apply(reply, _user);
  co_await ShowResultAll(reply);
  SendToFather(EPopupMsg::NewUserInfoReceived, {_user});
}

Routine RankResult::ShowResultAll(Dict reply) {
  const Value* info = reply.Find("RankInfo");
  // Without a ranking there is nothing to play, so the buttons come on at once and the player can
  // leave.
  if (!info || !info->IsMap()) {
    btns->SetActive(true);
    co_return;
  }
  rankInfo = New<FiddleRankInfo>();
  Util::CopySameNameValues(info->AsMap(), rankInfo);
  const int64_t score = NumberOf(reply.GetOr("Score"));
  const int64_t oldScore = NumberOf(reply.GetOr("OldScore"));
  scoreText->SetText(ToText(score));
  rankText->SetText(ToText(rankInfo->Rank));
  updateScore->SetActive(score > 0);
  // An equal score is no improvement: 1500 after 1200 shows success in green, 1500 after 1500
  // failure in red.
  updateScore->SetText(GetLocalStr(oldScore < score ? "LABEL_UPDATE_SCORE_SUCCESS" : "LABEL_UPDATE_SCORE_FAIL"));
  updateScore->SetColor(oldScore < score ? Color{0, 0.8f, 0, 1} : Color{1, 0, 0, 1});
  const int rankID = static_cast<int>(NumberOf(reply.GetOr("RankID")));
  co_await Seconds(0.25f);
  winObj->SetActive(true);
  co_await Seconds(0.5f);
  rankPartObj->SetActive(true);
  scrollView->SetEnabled(false);
  co_await Seconds(0.5f);

  // DealRanks also fills myRank, so that row is shown only afterwards.
  co_await DealRanks();
  co_await Seconds(0.5f);
  myRank->SetActive(true);
  rewardPartObj->SetActive(true);
  co_await Seconds(0.5f);

  ShowReward(rankID);
  co_await Seconds(0.5f);
  scrollView->SetEnabled(true);
  btns->SetActive(true);
}

// The ranking's rows one by one, quicker as they go, the view following down to the player's row.
Routine RankResult::DealRanks() {
  ReRankByScore(rankInfo->Ranks, rankInfo->StartRank);
  rankInfo->MyRank->Rank = rankInfo->Rank;
  myRank->Apply(rankInfo->MyRank);
  rankList->Apply(rankInfo->Ranks, _user, this);
  // The template and items with an index beyond the ranking are left out, so the loop below never
  // switches them on.
  const List<Handle<UIListItemBase>> rows =
      rankList->GetNode()->GetAllInChildren<UIListItemBase>(Search::WithInactive).Where([&](const auto& row) {
        return row != rankInfoTemplate && row->GetIndex() < rankInfo->Ranks.Count();
      });
  for (const Handle<UIListItemBase>& row : rows) row->SetActive(false);
  // The view moves by whole cells of the list's grid, gaps and all.
  const Handle<Grid> cells = rankList->grid.As<Grid>();
  const float cell = cells ? std::abs(cells->cellHeight) : 0;
  int mark = 0;
  int moves = 0;
  const int count = rows.Count();
  for (int index = 0; index < count; ++index) {
    // A row without a title keeps its name table laid out; with one, the title's line holds the name in place.
    if (const Handle<UIListItemRank> row = rows[index].As<UIListItemRank>(); row && row->nameTable) {
      row->nameTable->SetEnabled(!row->userTitle || row->userTitle->GetText().empty());
    }
    rows[index]->SetActive(true);
    rankList->RePositionGrid();
    // With 10 rows the first waits 0.3 s, the sixth 0.175 s and the last 0.075 s.
    co_await Seconds(0.3f - 0.25f * static_cast<float>(index) / static_cast<float>(count));
    // mark limits how many moves are made. A player at index 4 sets it to 1, so indexes 5 and 6
    // move the view to one and two cells, and at index 7 moves is 2 and the view rests. A player
    // in the first three rows makes mark negative, and the view stays put.
    if (index > 4 && mark >= moves) {
      scrollView->SpringTo({0, static_cast<float>(index - 4) * cell}, 5);
      ++moves;
    }
    const Handle<UIListItemRank> row = rows[index].As<UIListItemRank>();
    if (row && row->GetUserObjectId() == _user->objectId) mark = index - 3;
  }
}

// The cash that the player's place pays, and the places that pay it.
void RankResult::ShowReward(int rankID) {
  _masterRank = MasterTable::Instance().MasterRank.GetOr(rankID);
  if (_masterRank) {
    if (const Ref<RankReward> bracket = _masterRank->GetRewardInfo(rankInfo->Rank)) {
      for (const Ref<GeneralReward>& reward : bracket->Reward) {
        // If a bracket holds several Cash rewards, the last one's value stays.
        if (reward->RewardType != "Cash") continue;
        rewardType->SetSprite("Cash");
        rewardValue->SetText(ToText(reward->RewardValue));
      }
    }
    rewardRankRange->SetText(RangeText(*_masterRank, rankInfo->Rank));
  }
}

// Frames run before the reply arrives, hence the checks for the ranking and the shown row.
void RankResult::OnLateFrame() {
  if (rankInfo && rankInfo->MyRank && myRank->IsActive()) myRank->UpdateScrollPos();
}

void RankResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void RankResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}
