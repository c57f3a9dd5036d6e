/*
 * Lets the player browse the free expedition rewards by chapter count and pick the battle setting
 * to save. Init starts from the player's own progress; the minus and plus handlers then move
 * showTargetChapterCount, and UpdateShowTargetChapter clamps it and refreshes the label and both
 * reward grids. Saving hands the chosen index to expeditionMenu, while UpdateTimer rechecks once a
 * second whether saving is allowed yet.
 */
#include "features/modes/expedition/expedition_menu.h"

#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/master/rank_reward_data.h"
#include "data/player/user_info.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/decks/battle_setting_selector.h"

void ExpeditionSettingPopup::Init(const Ref<UserInfo>& player, const Handle<ExpeditionMenu>& menu) {
  user = player;
  expeditionMenu = menu;
  const auto& rows = MasterTable::Instance().MasterFreeExpeditionReward;
  // The first row seeds the minimum, so this 0 survives only when the table is empty.
  minChapter = 0;
  for (int i = 0; i < rows.Count(); ++i)
    minChapter = i == 0 ? rows[i]->ChapterCount : std::min(minChapter, rows[i]->ChapterCount);
  battleSettingSelector->Apply(user, this, user->FreeExpeditionInfo->BattleSettingIndex);
  showTargetChapterCount = std::max(minChapter, user->GetClearChapterCount());
  UpdateShowTargetChapter();
  const TimeSpan out = Util::GetServerTime() - user->FreeExpeditionInfo->StartTime;
  saveButton->SetInteractable(out.TotalMinutes() >= MasterTable::Const()->FreeExpeditionData->MinRewardMinutes);
  SendToFather(EPopupMsg::ShowBackBtnUILayer, {Value(Ref<Object>(this))});
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void ExpeditionSettingPopup::UpdateShowTargetChapter() {
  showTargetChapterCount = std::max(showTargetChapterCount, minChapter);
  chapterLabel->SetText(ClientUtil::GetLocalStr("CODE_CHAPTER_SIMPLE", false, showTargetChapterCount));
  UpdateRewards();
}

void ExpeditionSettingPopup::SubChapterCount() {
  --showTargetChapterCount;
  UpdateShowTargetChapter();
}

void ExpeditionSettingPopup::AddChapterCount() {
  ++showTargetChapterCount;
  UpdateShowTargetChapter();
}

void ExpeditionSettingPopup::UpdateRewards() {
  itemBoxTemplate->SetActive(false);
  targetRewardInfo = MasterFreeExpeditionReward::GetTargetExpeditionReward(showTargetChapterCount);
  if (!targetRewardInfo) return;
  // An amount of 1 or more is a count and anything below is a probability; a missing ItemAmount
  // reads as 0 and lands among the chances.
  const List<Dict> guaranteed =
      targetRewardInfo->Items.Where([](const Dict& item) { return item.GetOr("ItemAmount", 0).To<double>() >= 1; });
  const List<Dict> chances =
      targetRewardInfo->Items.Where([](const Dict& item) { return item.GetOr("ItemAmount", 0).To<double>() < 1; });
  SetItemGrid(guaranteeRewardGrid, createdGuaranteeItems, guaranteed);
  SetItemGrid(chanceRewardGrid, createdChanceItems, chances);
  // The chances scroll once their boxes, the hidden ones kept for a longer row too, fill three lines.
  if (const Handle<Grid> grid = chanceRewardGrid.As<Grid>(); grid && chanceItemScrollView && grid->maxPerLine > 0) {
    // With five per line, ten children give 9 / 5 = 1 and stay fixed, while eleven give 10 / 5 = 2
    // and can be dragged.
    chanceItemScrollView->draggable = (grid->GetNode()->Children().Count() - 1) / grid->maxPerLine > 1;
    chanceItemScrollView->ResetPosition();
  }
}

void ExpeditionSettingPopup::SetItemGrid(const Handle<LayoutContainer>& grid, List<Handle<ItemBox>>& boxes,
                                         const List<Dict>& items) {
  // Running to the longer of the two lists also reaches boxes left from an earlier, longer row,
  // which are hidden and kept for reuse.
  for (int i = 0; i < std::max(items.Count(), boxes.Count()); ++i) {
    const Handle<ItemBox> box = ExpeditionBoxes::BoxAt(boxes, i, itemBoxTemplate, grid);
    box->SetActive(i < items.Count());
    if (i < items.Count()) SetItemBox(box, items[i]);
  }
  grid->Reposition();
}

void ExpeditionSettingPopup::SetItemBox(const Handle<ItemBox>& box, const Dict& item) {
  const std::string type = item.GetOr("ItemType").ToString();
  box->SetBox(type, 0, -1);
  box->gemNum->SetText(GetItemAmountText(item.GetOr("ItemAmount", 0).To<double>()));
  if (type == "RandomRune" && box->tooltip) {
    // A LevelStandard of 10 with a MaxRuneLevel of 12 shows 12, not 13. UpdateRewards has already
    // ruled out a null targetRewardInfo.
    box->tooltip->SetDesc(
        ClientUtil::GetLocalStr("LABEL_ACQUIRABLE_RUNE_LEVEL", false,
                                std::min(targetRewardInfo->LevelStandard + 3, targetRewardInfo->MaxRuneLevel)));
    box->tooltip->SetEnabled(true);
  }
}

// From 1 upwards the fraction is dropped, so 2.7 reads 2. Below 1 the loop counts the tens needed
// to reach 1, so that small chances keep a visible digit: 0.005 gets there at step 2, which allows
// two decimals and gives 0.5%. 0.25 stops at step 0 and still gets one decimal, as does zero,
// which never gets there.
std::string ExpeditionSettingPopup::GetItemAmountText(double amount) {
  if (amount >= 1) return ToText(static_cast<int64_t>(amount));
  int digits = 1;
  double scaled = amount;
  for (int step = 0; step < 9; ++step) {
    scaled *= 10;
    if (scaled >= 1) {
      digits = std::max(step, 1);
      break;
    }
  }
  return Format("{0:0." + std::string(digits, '#') + "%}", amount);
}

void ExpeditionSettingPopup::SaveExpeditionSetting() {
  // Read before Close, so that the choice does not depend on the selector outliving the popup.
  const int chosen = battleSettingSelector->battleSettingIndex;
  Close();
  if (expeditionMenu) expeditionMenu->OnSaveExpeditionSetting(chosen);
}

Routine ExpeditionSettingPopup::UpdateTimer() {
  while (true) {
    // StartTime is read anew on each pass, so the countdown follows a changed start without a
    // restart of the routine.
    const TimeSpan remaining =
        user->FreeExpeditionInfo->StartTime.AddMinutes(MasterTable::Const()->FreeExpeditionData->MinRewardMinutes) -
        Util::GetServerTime();
    remainMinTimeLabel->SetText(ClientUtil::GetRemainTimeStr(remaining));
    saveButton->SetInteractable(remaining.ticks <= 0);
    remainMinTimeLabel->SetActive(remaining.ticks > 0);
    co_await RealSeconds(1);
  }
}
