/*
 * Drives two boxes of the rank entry screen, one for a single player's record and one for the
 * leader. Each keeps its last data and its view state, and a change of state simply applies the
 * kept data again, so data and state may arrive in either order.
 */
#include "features/modes/rank/rank_boxes.h"

#include "core/text_util.h"
#include "data/master/record_helpers.h"
#include "data/player/rank_event_records.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"

namespace {

// A negative score counts as no record, while a score of 0 is a real one.
bool Recorded(const Ref<FiddleRankUserInfo>& info) { return info && !info->objectId.empty() && info->Score >= 0; }

}  // namespace

void RankBoxUser::Apply(const Ref<FiddleRankUserInfo>& info) {
  rankInfo = info;
  const bool counting = viewState == ERankViewState::Calc;
  history->SetActive(counting);
  main->SetActive(!counting);
  if (title) title->SetActive(viewState != ERankViewState::Start);
  if (!Recorded(info)) {
    empty->SetActive(true);
    // While the ranks are counted, a player without a record reads as nought points in nought plays.
    if (counting) {
      if (score) score->SetText(FormatLocal("CODE_SCORE", 0));
      if (rank->playCount) rank->playCount->SetText(FormatLocal("CODE_NUM_OF_TIMES", 0));
      // This hides the empty look during the count, so IsEmpty answers false then even for a
      // player without a record.
      empty->SetActive(false);
    }
    main->SetActive(false);
    return;
  }
  empty->SetActive(false);
  rank->Apply(info);
  if (score) score->SetText(FormatLocal("CODE_SCORE", Format("{0:#,##0}", info->Score)));
}

void RankBoxUser::ChangeViewState(ERankViewState state) {
  viewState = state;
  Apply(rankInfo);
}

bool RankBoxUser::IsEmpty() const { return empty->IsActive(); }

void RankBoxWinner::Apply(const List<Ref<FiddleRankUserInfo>>& topRanks) {
  _topRanks = topRanks;
  const bool counting = viewState == ERankViewState::Calc;
  calcNickName->SetActive(counting);
  main->SetActive(!counting);
  if (_topRanks.Empty()) {
    empty->SetActive(!counting);
    main->SetActive(false);
    return;
  }
  empty->SetActive(false);
  rank->Apply(_topRanks[0]);
}

void RankBoxWinner::ChangeViewState(ERankViewState state) {
  viewState = state;
  Apply(_topRanks);
}
