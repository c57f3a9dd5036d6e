/*
 * Fills one row of a ranking's reward table with its cash, its range of ranks and the mark for the
 * player's own band.
 */
#include "ui/framework/display/rank_reward_row.h"

#include "data/master/master_rank.h"
#include "data/master/record_helpers.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"

void ListItemRankReward::Apply(const Ref<RankReward>& band) {
  UIListItem::Apply(band);
  for (Ref<GeneralReward> reward : band->Reward) {
    if (reward->RewardType == "Cash") cashValue->SetText(ToText(reward->RewardValue));
  }
}

void ListItemRankReward::UpdateRankInfo(const Ref<MasterRank>& table, int myRank, ERankViewState viewState) {
  const List<Ref<RankReward>>& bands = table->RewardInfo;
  const int first = data->Rank;
  // Needs the bands in ascending order, since each ends just before the next begins: with bands at
  // 1, 4 and 11, the second reads "4 ~ 10". The last one has no end.
  const int next = bands.FindIndex([first](const Ref<RankReward>& band) { return band->Rank > first; });
  const int last = next < 0 ? std::numeric_limits<int>::max() : bands[next]->Rank - 1;
  const std::string text =
      next < 0 ? FormatLocal("CODE_RANK", bands.Last()->Rank) + " ~"
               : FormatLocal("CODE_RANK", last > first ? Format("{0} ~ {1}", first, last) : ToText(first));
  const bool mine = first <= myRank && myRank <= last && viewState != ERankViewState::Calc;
  rank->SetText(mine ? "[8CD045]" + text : text);
  // The next band's index is this row's index plus one, so the first, third and fifth rows are
  // striped.
  background->SetActive((next < 0 ? bands.Count() : next) % 2 == 1);
  box->SetActive(mine);
}
