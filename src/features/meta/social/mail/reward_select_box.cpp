#include "features/meta/social/mail/reward_select_box.h"

#include "data/master/general_reward.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/reward_text.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

void UIListItemRewardSelectBox::Apply(const Ref<BoxItemData>& entry) {
  UIListItem::Apply(entry);
  itemBox->SetActive(entry != nullptr);
  if (emptyMark) emptyMark->SetActive(entry == nullptr);
  if (entry) itemBox->SetBox(entry->reward);
  SetSelectCount(entry && countLabel ? entry->selectedCount : 0);
  SetState(entry ? State::Clickable : State::None);
}

void UIListItemRewardSelectBox::SetState(State value) {
  state = value;
  if (blocker) blocker->SetActive(value == State::Disable);
}

void UIListItemRewardSelectBox::SetSelectCount(int count) {
  if (!countLabel) return;
  countLabel->SetText(Format("x{0}", count));
  countLabel->SetActive(count > 0);
}

void UIListItemRewardSelectBox::OnTapped() {
  if (state != State::Clickable) return;
  if (const Handle<RewardSelectBoxPopup> popup = GetInParents<RewardSelectBoxPopup>()) popup->OnClickBoxItem(this);
}

// The box is the one that the mail's only reward names.
void RewardSelectBoxPopup::Init(const Ref<UserInfo>& player, const Ref<UserMail>& boxMail) {
  user = player;
  mail = boxMail;
  masterBox = mail->Rewards.Empty() ? nullptr
                                    : FindByID(MasterTable::Instance().MasterRewardSelectBox, mail->Rewards[0]->Extra);
  if (!masterBox) {
    Toast(GetLocalStr("NOT_A_REWARD_MAIL"));
    return Close();
  }
  title->SetText(masterBox->GetName());
  desc->SetText(GetLocalStr(masterBox->PopupDesc));
  SetClaimBtnLabel(0);
  itemDataList.Clear();
  for (int place = 0; place < masterBox->Rewards.Count(); ++place) {
    const auto entry = New<BoxItemData>();
    entry->ID = place;
    entry->reward = masterBox->Rewards[place];
    itemDataList.Add(entry);
  }
  allItemUIList->Apply(itemDataList);
  selectedItemUIList->Apply(List<Ref<BoxItemData>>::Filled(masterBox->RewardSelectCount, nullptr));
  claimButton->SetInteractable(false);
  AfterFrames(1, [this] {
    if (allItemScrollView) allItemScrollView->ResetPosition();
    selectedScrollView->ResetPosition();
    const List<Handle<UIListItemRewardSelectBox>> slots = Slots();
    float cell = 0;
    if (slots.Count() > 1) {
      cell = std::abs(selectedScrollView->ScrollToCenter(slots[1]).x - selectedScrollView->ScrollToCenter(slots[0]).x);
    } else if (!slots.Empty()) {
      cell = slots[0]->GetNode()->Get<Widget>()->Width();
    }
    scrollViewLimitX = selectedScrollView->Width() / 2 - cell;
  });
}

float RewardSelectBoxPopup::GetSpringPos(float current, float placeX, float limit) {
  constexpr float kInView = 130;
  const float near = std::clamp(current, placeX - kInView, placeX + kInView);
  return std::clamp(near, -std::abs(limit), std::abs(limit));
}

List<Handle<UIListItemRewardSelectBox>> RewardSelectBoxPopup::Rows() const {
  return allItemUIList->GetAllItems<UIListItemRewardSelectBox>();
}

List<Handle<UIListItemRewardSelectBox>> RewardSelectBoxPopup::Slots() const {
  return selectedItemUIList->GetAllItems<UIListItemRewardSelectBox>();
}

int RewardSelectBoxPopup::SelectedCount() const {
  return Slots().Count([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data != nullptr; });
}

void RewardSelectBoxPopup::SetClaimBtnLabel(int selected) {
  claimBtnLabel->SetText(Format("{0}/{1} {2}", selected, masterBox->RewardSelectCount, GetLocalStr("LABEL_CONFIRM")));
}

void RewardSelectBoxPopup::OnClickBoxItem(const Handle<UIListItemRewardSelectBox>& item) {
  if (Slots().Contains(item)) return UnSelectItem(item);
  SelectItem(item);
}

void RewardSelectBoxPopup::SelectItem(const Handle<UIListItemRewardSelectBox>& row) {
  const Handle<UIListItemRewardSelectBox> free =
      Slots().Find([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data == nullptr; });
  if (!free) return Toast(GetLocalStr("Toast_Already_Selected_All"));
  row->data->selectedCount += 1;
  free->Apply(row->data);
  row->SetSelectCount(row->data->selectedCount);
  OnChangeSelectInfo();
  const float to =
      GetSpringPos(selectedScrollView->Scroll().x, selectedScrollView->ScrollToCenter(free).x, scrollViewLimitX);
  selectedScrollView->SpringTo({to, selectedScrollView->Scroll().y}, 5,
                               BindWeak([this] { selectedScrollView->RestrictWithinBounds(false); }));
}

// An emptied place in the middle is the next to be filled.
void RewardSelectBoxPopup::UnSelectItem(const Handle<UIListItemRewardSelectBox>& slot) {
  const Handle<UIListItemRewardSelectBox> row =
      Rows().Find([&](const Handle<UIListItemRewardSelectBox>& candidate) { return candidate->data == slot->data; });
  if (!row) return;
  row->data->selectedCount -= 1;
  row->SetSelectCount(row->data->selectedCount);
  slot->Apply(nullptr);
  OnChangeSelectInfo();
}

// Once every place is taken only the rewards already chosen stay clickable, and they say so.
void RewardSelectBoxPopup::OnChangeSelectInfo() {
  const int selected = SelectedCount();
  const bool full = selected == masterBox->RewardSelectCount;
  SetClaimBtnLabel(selected);
  claimButton->SetInteractable(full);
  for (const Handle<UIListItemRewardSelectBox>& row : Rows()) {
    if (!row->data) continue;
    const bool unchosen = row->data->selectedCount < 1;
    row->SetState(full && unchosen ? UIListItemRewardSelectBox::State::Disable
                                   : UIListItemRewardSelectBox::State::Clickable);
  }
}

void RewardSelectBoxPopup::ReqClaimSelectRewards() {
  const List<Ref<GeneralReward>> chosen =
      Slots()
          .Where([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data != nullptr; })
          .Select([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data->reward; });
  if (chosen.Count() < masterBox->RewardSelectCount) return;
  const std::string question = GetLocalStr("LABEL_SELECTED_REWARD") + "\n" + GetRewardsInfoStr(chosen, true) + "\n\n" +
                               GetLocalStr("Confirm_Claim_RewardSelectBox");
  ShowYesNoPopupBox(question, this, BindWeak([this] { ClaimSelectRewards(); }));
}

void RewardSelectBoxPopup::ClaimSelectRewards() {
  if (SelectedCount() != masterBox->RewardSelectCount) return;
  const List<int> choice = Slots().Select([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data->ID; });
  SendToFather(WaitBoxOn);
  user->CallCloudFunction(
      "ClaimRewardSelectBox", {{"BoxID", masterBox->ID}, {"MailID", mail->objectId}, {"SelectList", choice}},
      Bind([this](const CloudResult& result) {
        SendToFather(WaitBoxOff);
        if (!result.Succeeded()) return SendToFather(RequireToastMsg, {result.ErrNo()});
        const Ref<UserMail> held =
            user->mails.Find([&](const Ref<UserMail>& entry) { return entry->objectId == mail->objectId; });
        if (held) held->Claimed = true;
        mail->Claimed = true;
        const Handle<RewardSelectBoxPopup> self = this;
        Engine::Current().Host().StartRoutine(ShowRewardPopup(
            this, result.reply.GetOr("Rewards", List<Value>()).AsList(), masterBox->GetName(), {}, [self] {
              if (!self) return;
              self->SendToFather(UserMailFetched);
              self->Close();
            }));
      }));
}

void RewardSelectBoxPopup::ReqClose() {
  if (!masterBox || SelectedCount() == 0) return Close();
  ShowYesNoPopupBox(GetLocalStr("Confirm_Close_RewardSelectBox"), this, BindWeak([this] { Close(); }));
}
