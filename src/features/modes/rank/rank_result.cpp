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
const bool kResultScreen = [] {
  BattleResults::SetUp("RankResult", [](GameView& view, Handle<ScenePopupController> screen, bool) {
    if (const Handle<RankResult> result = screen.As<RankResult>()) result->Init(view.master, view.user);
  });
  return true;
}();

int64_t NumberOf(const Value& value) { return value.IsNone() ? 0 : Text::TryParseInt64(value.ToString()).value_or(0); }

}  // namespace

void UIListItemRank::Apply(const Ref<FiddleRankUserInfo>& info) {
  UIListItem::Apply(info);
  if (!info) return;
  rank->Apply(info->Rank);
  level->SetText(FormatLocal("CODE_LV", info->Level));
  nickname->SetText(info->Nickname);
  score->SetText(Format("{0:#,##0}", static_cast<int64_t>(info->Score)));
  const Ref<UserInfo> owner = user ? user : _userInfo;
  if (mine) mine->SetActive(owner && info->GameUserObjectID == owner->objectId);
  const bool watchable = owner && info->HasRecord() && MayWatch(*info, *owner, Util::GetServerTime());
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(info->RankID);
  if (event && title) title->SetText(event->GetName());
  if (event && subTitle) {
    const int number = event->NumberInSeries();
    subTitle->SetText(FormatLocal("RANK_TITLE_NUM", number, Util::GetOrdinalSuffix(number)));
  }
  if (playCount) playCount->SetText(FormatLocal("CODE_NUM_OF_TIMES", info->PlayCount));
  if (event && endDate) endDate->SetText(event->CloseTime.date.ToString("MM/dd/yyyy"));
  if (replayBtn) {
    replayBtn->SetActive(!event || event->Type != "Old");
    replayBtn->SetInteractable(watchable);
  }
  if (replayOff) replayOff->SetActive(!watchable);
}

std::string UIListItemRank::GetUserObjectId() const { return data ? data->GameUserObjectID : ""; }

int UIListItemRank::GetRankId() const { return data ? data->RankID : -1; }

bool UIListItemRank::MayWatch(const FiddleRankUserInfo& record, const UserInfo& viewer, DateTime now) {
  if (record.GameUserObjectID == viewer.objectId) return true;
  const Ref<MasterRank> event = MasterTable::Instance().MasterRank.GetOr(record.RankID);
  if (!event) return false;
  const DateTime settled =
      event->CloseTime.ToServerTime().AddMinutes(MasterTable::Const()->RankClaimRewardWaitTimeMinute);
  if (now > settled) return true;
  if (!Text::Contains(event->ReplayTarget, "First")) return false;
  return Text::Contains(event->ReplayTarget, "Not") ? record.Rank != 1 : record.Rank == 1;
}

void UIListItemRank::OnPlayReplay() {
  if (!data || !data->HasRecord()) return;
  if (data->GMVersion.empty() || data->GMVersion == GameMaster::GMVersion) return FetchReplay();
  const Handle<UIListItemRank> self = this;
  ClientUtil::ShowPopupBox(GetLocalStr("WARNING_SHOW_REPLAY"), mom, [self] {
    if (self) self->FetchReplay();
  });
}

void UIListItemRank::FetchReplay() {
  const Handle<UIListItemRank> self = this;
  const auto received = [self](bool success, Dict& reply) {
    if (!self) return;
    const Value* record = success ? reply.Find("RankRecord") : nullptr;
    if (!record || !record->IsMap()) {
      if (const Value* error = reply.Find("ErrNo")) ClientUtil::ShowPopupBox(GetLocalStr(error->ToString()), self->mom);
      return;
    }
    const auto recorded = New<FiddleRankUserInfo>();
    Util::CopySameNameValues(record->AsMap(), recorded);
    List<Ref<UserAction>> log;
    if (!recorded->UserAction.empty()) log = Util::DeserializeJson<List<Ref<UserAction>>>(recorded->UserAction);
    const Ref<BattleSnapShot> start =
        log.Empty() ? nullptr : ModeBattle::RecordedStart(recorded->BattleSeed, recorded->OriginStatus);
    if (!start) {
      self->mom->SendToFather(EPopupMsg::ShowBattleLoading, {false});
      return ClientUtil::ShowPopupBox(GetLocalStr("ERR_INVALID_REPLAY"), self->mom);
    }
    AppServices::Get().OpenReplay(log, start, self->mom);
  };
  GameServerClient::Instance().CallCloudFunc("GetRankReplay", received, {{"RankRecordID", data->objectId}});
}

void RankResult::Init(const Ref<GameMaster>& engine, const Ref<UserInfo>& player) {
  master = engine;
  user = player;
  for (const Handle<Node>& part : {btns, winObj, rankPartObj, rewardPartObj}) part->SetActive(false);
  myRank->SetActive(false);
  myRank->user = user;
  rankInfoTemplate->user = user;
  SendBattleEnd();
}

void RankResult::SendBattleEnd() {
  const BattleSnapShot& end = *master->battleStatus;
  Dict params{{"Win", end.Clear},
              {"Quit", !end.Clear},
              {"UserActions", Util::SerializeJson(end.userActions)},
              {"MasterTableStamp", MasterTable::Instance().TimeStamp},
              {"GMVersion", GameMaster::GMVersion},
              {"PlayTime", master->playTime},
              {"ClientLastStatus", Util::SerializeJson(Util::GetLastStatus(master->battleStatus))}};
  SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<RankResult> self = this;
  user->CallCloudFunction(end.Mod + "End", params, [self](const CloudResult& result) {
    if (!self) return AppServices::Get().WaitBoxOff();
    self->SendToFather(EPopupMsg::WaitBoxOff, {});
    self->SendToFather(EPopupMsg::OnBattleEndResult, {});
    if (!result.failed) {
      AppServices::Get().ClearBattleProgress();
      Dict reply = result.reply;
      const auto rewards = New<RewardData>();
      rewards->Apply(reply, self->user);
      self->StartRoutine(self->OnBattleEndComplete(reply));
      return;
    }
    const std::string& error = result.error;
    if (error == "INVALID_BATTLE_INFO" || error == "POST_ERROR" || error == "BATTLE_ALREADY_FINISHED") {
      AppServices::Get().ClearBattleProgress();
      return ClientUtil::ShowPopupBox(GetLocalStr(error), self, [self] {
        if (self) self->GoMenu();
      });
    }
    ClientUtil::ShowPopupBox(GetLocalStr("UNABLE_TO_CONNECT_CHECK_RETRY"), self, [self] {
      if (self) self->SendBattleEnd();
    });
  });
}

std::string RankResult::RangeText(const MasterRank& event, int rank) {
  const Ref<RankReward> bracket = event.GetRewardInfo(rank);
  if (!bracket) return "";
  const Ref<RankReward> later =
      event.RewardInfo.Find([&](const Ref<RankReward>& row) { return row->Rank > bracket->Rank; });
  if (!later) return Format("{0} ~", FormatLocal("CODE_RANK", bracket->Rank));
  const std::string range =
      later->Rank == bracket->Rank + 1 ? ToText(bracket->Rank) : Format("{0} ~ {1}", bracket->Rank, later->Rank - 1);
  return FormatLocal("CODE_RANK", range);
}

Routine RankResult::OnBattleEndComplete(Dict reply) {
  co_await ShowResultAll(reply);
  SendToFather(EPopupMsg::NewUserInfoReceived, {user});
}

Routine RankResult::ShowResultAll(Dict reply) {
  const Value* info = reply.Find("RankInfo");
  if (!info || !info->IsMap()) {
    btns->SetActive(true);
    co_return;
  }
  rankInfo = New<FiddleRankInfo>();
  Util::CopySameNameValues(info->AsMap(), rankInfo);
  const int64_t score = NumberOf(reply.GetOr("Score"));
  const int64_t oldScore = NumberOf(reply.GetOr("OldScore"));
  scoreText->SetText(Format("{0:#,##0}", score));
  rankText->SetText(FormatLocal("CODE_RANK", rankInfo->Rank));
  updateScore->SetActive(score > 0);
  updateScore->SetText(GetLocalStr(oldScore < score ? "LABEL_UPDATE_SCORE_SUCCESS" : "LABEL_UPDATE_SCORE_FAIL"));
  updateScore->SetColor(oldScore < score ? Color{0, 0.8f, 0, 1} : Color{1, 0, 0, 1});
  const int rankID = static_cast<int>(NumberOf(reply.GetOr("RankID")));
  co_await Seconds(0.25f);
  winObj->SetActive(true);
  co_await Seconds(0.5f);
  rankPartObj->SetActive(true);
  scrollView->SetEnabled(false);
  co_await Seconds(0.5f);

  ReRankByScore(rankInfo->Ranks, rankInfo->StartRank);
  rankInfo->MyRank->Rank = rankInfo->Rank;
  myRank->Apply(rankInfo->MyRank);
  rankList->Apply(rankInfo->Ranks, user, this);
  const List<Handle<UIListItemBase>> rows =
      rankList->GetNode()->GetAllInChildren<UIListItemBase>(Search::WithInactive).Where([&](const auto& row) {
        return row != rankInfoTemplate && row->GetIndex() < rankInfo->Ranks.Count();
      });
  for (const Handle<UIListItemBase>& row : rows) row->SetActive(false);
  const float cell =
      rankInfoTemplate->GetNode()->Get<Widget>() ? rankInfoTemplate->GetNode()->Get<Widget>()->Height() : 0;
  int mark = 0;
  int moves = 0;
  const int count = rows.Count();
  for (int index = 0; index < count; ++index) {
    rows[index]->SetActive(true);
    co_await Seconds(0.3f - 0.25f * static_cast<float>(index) / static_cast<float>(count));
    if (index > 4 && mark >= moves) {
      scrollView->SpringTo({0, static_cast<float>(index - 4) * cell}, 5);
      ++moves;
    }
    const Handle<UIListItemRank> row = rows[index].As<UIListItemRank>();
    if (row && row->GetUserObjectId() == user->objectId) mark = index - 3;
  }
  co_await Seconds(0.5f);
  myRank->SetActive(true);
  rewardPartObj->SetActive(true);
  co_await Seconds(0.5f);

  masterRank = MasterTable::Instance().MasterRank.GetOr(rankID);
  if (masterRank) {
    if (const Ref<RankReward> bracket = masterRank->GetRewardInfo(rankInfo->Rank)) {
      for (const Ref<GeneralReward>& reward : bracket->Reward) {
        if (reward->RewardType != "Cash") continue;
        rewardType->SetSprite("Cash");
        rewardValue->SetText(Format("{0:#,##0}", reward->RewardValue));
      }
    }
    rewardRankRange->SetText(RangeText(*masterRank, rankInfo->Rank));
  }
  co_await Seconds(0.5f);
  scrollView->SetEnabled(true);
  btns->SetActive(true);
}

void RankResult::GoMenu() {
  SendToFather(EPopupMsg::GoToWorldMap, {});
  Close();
}

void RankResult::Retry() {
  SendToFather(EPopupMsg::Retry, {});
  Close();
}
