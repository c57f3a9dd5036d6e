/*
 * Builds the bracket table by cloning a hidden row template once for each bracket, then fits the
 * background and the dialog box to the number of rows. Each row gets a merged copy of its rewards,
 * so that adding amounts up never changes the master data.
 */
#include "ui/widgets/results/rank_reward_list_popup.h"

#include "core/local_text.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/widget.h"
#include "ui/widgets/results/rank_reward_list_item.h"

void RankRewardListPopup::OnCreate() { itemTemplate->GetNode()->SetActive(false); }

void RankRewardListPopup::Init(const std::string& titleKey, const std::string& conditionKey,
                               const List<Ref<MasterRewardsData>>& rows, const Ref<MasterRewardsData>& mine) {
  title->SetText(ClientUtil::GetLocalStr(titleKey));
  condition->SetText(ClientUtil::GetLocalStr(conditionKey));
  for (int index = 0; index < rows.Count(); ++index) {
    const Handle<RankRewardListItem> row = Instantiate(itemTemplate, grid->GetNode());
    row->GetNode()->SetActive(true);
    row->Init(index, rows[index]->GetDesc(), GetMergeList(rows[index]->Rewards));
    if (mine && rows[index] == mine) row->SetMine();
  }
  grid->Reposition();
  if (innerBG) {
    // Five rows give 50 * 5 + 40 = 290 and a box of 435; eight would give 440, so the list stops
    // at 415 and the box at 560.
    innerBG->SetHeight(std::min(kTallest, kRowHeight * static_cast<float>(rows.Count()) + kPadding));
    // The box ends a margin below the list's background, whose height follows the rows: a short table leaves no empty
    // band under its last bracket.
    if (Widget* box = Widget::On(*GetNode()->FindDeep("dialog"))) box->SetHeight(innerBG->Height() + kFrame);
  }
}

List<Ref<GeneralReward>> RankRewardListPopup::GetMergeList(const List<Ref<GeneralReward>>& rewards) {
  List<Ref<GeneralReward>> merged;
  for (const Ref<GeneralReward>& reward : rewards) {
    if (reward->RewardType == "PvPArenaBox") {
      // Looks among the copies already kept, so the sum stays at the place of the first box of its
      // kind. Boxes of 2 and 3 with the same Extra become one of 5; a different Extra starts an
      // entry of its own.
      const Ref<GeneralReward> same = merged.Find([&](const Ref<GeneralReward>& kept) {
        return kept->RewardType == reward->RewardType && kept->Extra == reward->Extra;
      });
      if (same) {
        same->RewardValue += reward->RewardValue;
        continue;
      }
    }
    merged.Add(GetNewRewardInfo(*reward));
  }
  return merged;
}

Ref<GeneralReward> RankRewardListPopup::GetNewRewardInfo(const GeneralReward& reward) {
  const auto copy = New<GeneralReward>(reward.RewardType, reward.RewardValue, reward.Extra);
  copy->OverrideName = reward.OverrideName;
  copy->OverrideTex1 = reward.OverrideTex1;
  copy->OverrideTexSize = reward.OverrideTexSize;
  copy->OverrideTexScale = reward.OverrideTexScale;
  return copy;
}
