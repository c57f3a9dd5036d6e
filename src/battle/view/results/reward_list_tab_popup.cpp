/*
 * Builds a tabbed table of rewards from ready-made data, one page and one tab button for each
 * entry. The popup clones both from hidden templates and stores them under the same index, which
 * is also what a button passes to ChangePage. Each page fills its own rows, merging arena boxes on
 * copies so that the shared reward data stays as it was.
 */
#include "battle/view/results/reward_list_tab_popup.h"

#include "data/master/general_reward.h"
#include "ui/framework/display/switches.h"
#include "ui/framework/screen.h"
#include "ui/widgets/results/rank_reward_list_item.h"

using ClientUtil::GetLocalStr;

std::string RewardListTabData::GetName() const { return GetLocalStr(tabName); }

void RewardListPage::OnCreate() { rowTemplate->SetActive(false); }

void RewardListPage::Init(const Ref<RewardListTabData>& data) {
  condition->SetText(GetLocalStr(data->conditionKey));
  for (int i = 0; i < data->rewardData.Count(); ++i) {
    const Ref<MasterRewardsData> row = data->rewardData[i];
    const Handle<RankRewardListItem> item = Instantiate(rowTemplate, grid);
    item->SetActive(true);
    item->Init(i, row->GetDesc(), GetMergeList(row->Rewards));
    // Compared by ID, so the player's row may be a different object from the one in the table.
    if (data->myReward && data->myReward->ID == row->ID) item->SetMine();
  }
  if (empty) empty->SetActive(data->rewardData.Empty());
  grid->SetActive(!data->rewardData.Empty());
  grid->Reposition();
}

List<Ref<GeneralReward>> RewardListPage::GetMergeList(const List<Ref<GeneralReward>>& rewards) {
  List<Ref<GeneralReward>> merged;
  for (const Ref<GeneralReward>& reward : rewards) {
    if (reward->RewardType == "PvPArenaBox") {
      // Boxes match when type and Extra agree: amounts of 2 and 3 with the same Extra become one
      // entry of 5, placed where the first stood. The sum goes into the copy, not into the given
      // reward.
      const Ref<GeneralReward> same = merged.Find([&](const Ref<GeneralReward>& other) {
        return other->RewardType == reward->RewardType && other->Extra == reward->Extra;
      });
      if (same) {
        same->RewardValue += reward->RewardValue;
        continue;
      }
    }
    merged.Add(GetNewRewardInfo(reward));
  }
  return merged;
}

Ref<GeneralReward> RewardListPage::GetNewRewardInfo(const Ref<GeneralReward>& reward) {
  // Fields are copied by hand, so a display override added to GeneralReward has to be added here
  // too or merged lists lose it.
  const Ref<GeneralReward> copy = New<GeneralReward>(reward->RewardType, reward->RewardValue, reward->Extra);
  copy->OverrideName = reward->OverrideName;
  copy->OverrideTex1 = reward->OverrideTex1;
  copy->OverrideTexSize = reward->OverrideTexSize;
  copy->OverrideTexScale = reward->OverrideTexScale;
  return copy;
}

void RewardListTabPopup::OnCreate() {
  pageTemplate->SetActive(false);
  tabTemplate->SetActive(false);
}

void RewardListTabPopup::Init(const std::string& titleKey, const List<Ref<RewardListTabData>>& tabs, int firstPage) {
  title->SetText(GetLocalStr(titleKey));
  int mostRows = 0;
  for (int i = 0; i < tabs.Count(); ++i) {
    const Handle<RewardListPage> page = Instantiate(pageTemplate, pageRoot);
    page->SetActive(true);
    page->Init(tabs[i]);
    createdPages.Add(page);
    const Handle<ToggleBtnBase> tab = Instantiate(tabTemplate, tabGrid);
    tab->SetLabelText(tabs[i]->GetName());
    tab->SetActive(true);
    tab->Idx = i;
    // The index is captured by value, because the loop variable is gone by the time the button is
    // pressed.
    if (const auto button = tab->Get<Button>()) button->onClick.Set([this, i] { ChangePage(i); });
    createdTabs.Add(tab);
    mostRows = std::max(mostRows, tabs[i]->rewardData.Count());
  }
  tabGrid->Reposition();
  ChangePage(firstPage);
  // The tab with the most rows sets one height for all, so the panel does not jump between tabs: 7
  // rows give 390, while 8 would give 440 and stop at 415.
  innerBG->SetHeight(std::min(kMaxInnerHeight, 50.0f * static_cast<float>(mostRows) + 40));
}

void RewardListTabPopup::ChangePage(int index) {
  // Pages and tabs are all updated on each change, so exactly the one at the index is on; an index
  // outside the list hides every page.
  for (int i = 0; i < createdPages.Count(); ++i) createdPages[i]->SetActive(i == index);
  for (int i = 0; i < createdTabs.Count(); ++i) createdTabs[i]->OnClicked(i == index);
}
