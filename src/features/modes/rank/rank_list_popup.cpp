#include "features/modes/rank/rank_list_popup.h"

#include "core/colors.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/master/master_rank.h"
#include "data/master/master_table.h"
#include "data/master/presentation_records.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_event_records.h"
#include "data/player/user_info.h"
#include "features/modes/rank/rank_rows.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/screen.h"

namespace {
constexpr int kSpacerFromRank = 101;  // the own row is not among the leaders and needs room below them
}  // namespace

void RankListPopup::Apply(const Ref<FiddleRankInfo>& ranking, const Ref<MasterRank>& event,
                          const Ref<UserInfo>& player) {
  rankInfo = ranking;
  masterRank = event;
  user = player;
  myRank->user = user;
  myRank->mom = this;
  rankInfoTemplate->user = user;
  rankInfoTemplate->mom = this;
  if (!rankInfo) {
    myRank->SetActive(false);
    empty->SetActive(true);
    return;
  }
  ShowTopRank();
  labelShowRank->SetText(GetLocalStr("LABEL_SHOW_MY_RANK"));
  const bool hasOwn = rankInfo->MyRank && rankInfo->MyRank->HasRecord();
  myRank->SetActive(hasOwn);
  // Only the leaders' list says that it has no rows: the player's own stretch is shown from the leaders.
  empty->SetActive(rankInfo->TopRanks.Empty());
  if (hasOwn) myRank->Apply(rankInfo->MyRank);
  const bool spacer = FarBelowTheLeaders();
  rankListSpacer->SetActive(spacer);
  if (spacer) rankListSpacer->MoveToLast();
  rankList->RePositionGrid();
  // An event without its colours is shown without its title and timer.
  const Ref<RankColorInfo> colour =
      masterRank ? FindByID(MasterTable::Instance().RankColorInfo, masterRank->RankColorInfoID) : nullptr;
  if (colour) {
    if (background) background->SetColor(ClientUtil::ParseHexColor(colour->BackgroundColor + "FF"));
    title->SetText(masterRank->GetName());
    const int number = masterRank->NumberInSeries();
    subTitle->SetText(FormatLocal("RANK_TITLE_NUM", number, Util::GetOrdinalSuffix(number)));
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

// Room under the leaders for a rank far below them, as the rank stands.
bool RankListPopup::FarBelowTheLeaders() const { return rankInfo->MyRank && rankInfo->MyRank->Rank >= kSpacerFromRank; }

void RankListPopup::FillRows(const List<Ref<FiddleRankUserInfo>>& entries, bool spacer) {
  rankList->Apply(entries, user, this);
  for (const Handle<UIListItemRank>& row : rankList->GetNode()->GetAllInChildren<UIListItemRank>()) {
    row->user = user;
    row->mom = this;
    if (row->data) row->Apply(row->data);
  }
  rankListSpacer->SetActive(spacer);
  if (spacer) rankListSpacer->MoveToLast();
  rankList->RePositionGrid();  // the spacer takes its place, and a row about to be revealed stands where it will be
}

void RankListPopup::ShowTopRank() {
  FillRows(rankInfo->TopRanks, FarBelowTheLeaders());
  scrollView->SpringTo({0, 0});  // the leaders spring back into view from wherever the list stood
  showTopRank = true;
}

void RankListPopup::ShowMyRank() {
  FillRows(rankInfo->Ranks, false);
  const List<Handle<UIListItemRank>> rows = rankList->GetNode()->GetAllInChildren<UIListItemRank>();
  const Handle<UIListItemRank> own =
      rows.Find([&](const Handle<UIListItemRank>& row) { return row->GetUserObjectId() == user->objectId; });
  // The list springs to have the row in the middle, past its ends if need be, and once there is held inside at once.
  if (own) {
    const Handle<ScrollView> view = scrollView;
    scrollView->UpdateLayout();
    scrollView->SpringTo(scrollView->ScrollToCenter(own->GetNode()), 8, [view] {
      if (view) view->RestrictWithinBounds(true);
    });
  }
  showTopRank = false;
}

void RankListPopup::OnChangeRankView() {
  if (!rankInfo) return;
  if (showTopRank) {
    ShowMyRank();
    labelShowRank->SetText(GetLocalStr("LABEL_SHOW_TOP_RANK"));
  } else {
    ShowTopRank();
    labelShowRank->SetText(GetLocalStr("LABEL_SHOW_MY_RANK"));
  }
}

Routine RankListPopup::UpdateTimer() {
  while (masterRank) {
    const DateTime now = Util::GetServerTime();
    const DateTime close = masterRank->CloseTime.ToServerTime();
    if (now < close) {
      timer->SetColor(TimerColor(1));
      timer->SetText(FormatLocal("TIMER_FIDDLESTICK_RANK_PLAY", ClientUtil::GetRemainTimeStr(close - now)));
    } else {
      timer->SetColor(TimerColor(2));
      timer->SetText(GetLocalStr("RAID_FINISHED"));
    }
    co_await Seconds(1);
  }
}

Color RankListPopup::TimerColor(int index) const {
  return colorRankViewLabel.HasIndex(index) ? colorRankViewLabel[index] : Color{1, 1, 1, 1};
}

void RankListPopup::OnLateFrame() {
  if (rankInfo && rankInfo->MyRank && rankInfo->MyRank->HasRecord()) myRank->UpdateScrollPos();
}

void RankListPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  const std::string senderName = sender ? sender->GetName() : "";
  if (msg == EPopupMsg::Opened && senderName == "Battle2") GetNode()->SetActive(false);
  if (msg == EPopupMsg::Closed && senderName == "Battle2" && !sceneClosed) GetNode()->SetActive(true);
}
