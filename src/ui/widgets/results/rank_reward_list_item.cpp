/*
 * Fills one reward row and can then mark it as the player's own; Init must come first, since
 * SetMine colours the condition that Init stored.
 */
#include "ui/widgets/results/rank_reward_list_item.h"

#include "data/master/general_reward.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"

void RankRewardListItem::Init(int index, const std::string& conditionText, const List<Ref<GeneralReward>>& rewards) {
  condition = conditionText;
  if (BG) BG->SetActive(index % 2 == 0);
  if (isMine) isMine->SetActive(false);
  rankDesc->SetText(condition);
  rewardList->Apply(rewards);
}

void RankRewardListItem::SetMine() {
  // Built from the stored plain text, so repeated calls do not nest colour tags.
  rankDesc->SetText("[8CD045]" + condition + "[-]");
  if (isMine) isMine->SetActive(true);
}
