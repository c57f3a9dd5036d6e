/*
 * Lets the player choose a fixed number of rewards from a box that came by mail, then claims them
 * from the server. Init wraps each reward in one shared BoxItemData, lists them all, and lays out
 * as many empty places as the box allows. A tap in either list travels through OnClickItem to
 * OnClickBoxItem, which fills or empties a place, and OnChangeSelectInfo then brings the button
 * and the rows into line. The places themselves are the record of the choice: the count, the
 * question and the claim all read them back. The claim runs from ReqClaimSelectRewards, once the
 * player agrees, to ClaimSelectRewards.
 */
#include "features/meta/social/mail/reward_select_box.h"

#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/tier_color.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

// A null entry makes this an empty place. The base call comes first because SetItemLabel and the
// pop-up read the row's data, which nothing else here sets.
void UIListItemRewardSelectBox::Apply(const Ref<BoxItemData>& entry) {
  UIListItem::Apply(entry);
  // Only a template without a notNoneRoot needs this: with one, SetBoxState hides the whole filled
  // look.
  if (!notNoneRoot) itembox->SetActive(entry != nullptr);
  if (!entry) return SetBoxState(BoxState::None);
  SetBoxState(BoxState::Clickable);
  // Clears the label only, not the entry's selectedCount, which the box's row and the places
  // share.
  SetSelectCount(0);
  itembox->SetBox(entry->reward);
  // The plain name stands for other kinds of reward, and when SetItemLabel finds no master row.
  if (itemTitle) itemTitle->SetText(entry->reward->GetName());
  SetItemLabel();
}

void UIListItemRewardSelectBox::SetBoxState(BoxState state) {
  boxState = state;
  // A disabled row keeps its collider, and OnClickItem turns its taps away.
  if (boxCollider) boxCollider->SetEnabled(state != BoxState::None);
  if (noneRoot) noneRoot->SetActive(state == BoxState::None);
  if (notNoneRoot) notNoneRoot->SetActive(state != BoxState::None);
  if (disableBlocker) disableBlocker->SetActive(state == BoxState::Disable);
}

void UIListItemRewardSelectBox::SetSelectCount(int count) {
  if (!selectCountLabel) return;
  selectCountLabel->SetText(Format("x{0}", count));
  selectCountLabel->SetActive(count > 0);
}

// A hero, an equipment or hero pieces are told by their tier and kind, in the tier's colour.
void UIListItemRewardSelectBox::SetItemLabel() {
  if (!itemTitle || !data || !data->reward) return;
  const GeneralReward& reward = *data->reward;
  const MasterTable& tables = MasterTable::Instance();
  const auto colored = [](const std::string& color, const std::string& text) {
    return "[" + color + "]" + text + "[-]";
  };
  // The ID sits in a different field by kind: RewardValue for a hero or an equipment, Extra for
  // hero pieces.
  if (reward.RewardType == "Card") {
    if (const Ref<MasterCard> card = tables.MasterCard.GetOr(reward.RewardValue)) {
      itemTitle->SetText(colored(GetTierColorHTML(card->Tier), GetLocalStr(Format("CARD_TIRE_{0}", card->Tier))));
    }
  } else if (reward.RewardType == "Equipment") {
    if (const Ref<MasterEquipment> equipment = FindByID(tables.MasterEquipment, reward.RewardValue)) {
      itemTitle->SetText(
          colored(equipment->GetTierColorHTML(), GetLocalStr(Format("EQUIPTYPE_{0}", equipment->EquipType))));
    }
  } else if (reward.RewardType == "HeroPiece") {
    if (const Ref<MasterCard> card = tables.MasterCard.GetOr(reward.Extra)) {
      itemTitle->SetText(colored(GetTierColorHTML(card->Tier), GetLocalStr("HeroPiece")));
      // The title now says only that these are pieces, so the hero's name goes to the item box's
      // own label.
      if (itembox->itemLabel) itembox->itemLabel->SetText(card->GetName());
    }
  }
}

void UIListItemRewardSelectBox::OnClickItem() {
  if (boxState != BoxState::Clickable || !onClickAction) return;
  onClickAction(Handle<UIListItemRewardSelectBox>(this));
}

// The box is the one that the mail's only reward names.
void RewardSelectBoxPopup::Init(const Ref<UserInfo>& player, const Ref<UserMail>& boxMail) {
  user = player;
  mail = boxMail;
  masterBox = mail->Rewards.Empty() ? nullptr
                                    : FindByID(MasterTable::Instance().MasterRewardSelectBox, mail->Rewards[0]->Extra);
  // masterBox stays null on this path, and ReqClose tests for that before it counts anything.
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
    // ClaimSelectRewards sends this index to the server, so it must match the order of
    // masterBox->Rewards.
    entry->ID = place;
    entry->reward = masterBox->Rewards[place];
    itemDataList.Add(entry);
  }
  allItemUIList->Apply(itemDataList);
  // The number of places is fixed here, and later steps change only what they hold. A
  // RewardSelectCount of 3 gives three null entries, so three empty places.
  selectedItemUIList->Apply(List<Ref<BoxItemData>>::Filled(masterBox->RewardSelectCount, nullptr));
  // Rows are fetched from the lists, so this follows both Apply calls. Both lists share one
  // handler, which tells them apart itself.
  for (const List<Handle<UIListItemRewardSelectBox>>& rows : {allItemList(), selectedItemList()}) {
    for (const Handle<UIListItemRewardSelectBox>& row : rows) {
      row->onClickAction = BindWeak(&RewardSelectBoxPopup::OnClickBoxItem);
    }
  }
  claimButton->SetInteractable(false);
  // Until this has run, scrollViewLimitX is still 0 on a new pop-up, and GetSpringPos would answer
  // 0 for any place.
  AfterFrames(1, [this] {
    if (allItemScrollView) allItemScrollView->ResetPosition();
    selectedScrollView->ResetPosition();
    const List<Handle<UIListItemRewardSelectBox>> slots = selectedItemList();
    float cell = 0;
    if (slots.Count() > 1) {
      // The distance between the centres of two neighbours includes any gap between them. A single
      // place has no neighbour, so its own width serves instead.
      cell = std::abs(selectedScrollView->ScrollToCenter(slots[1]).x - selectedScrollView->ScrollToCenter(slots[0]).x);
    } else if (!slots.Empty()) {
      cell = slots[0]->GetNode()->Get<Widget>()->Width();
    }
    // A view 600 wide with cells of 100 may move 600 / 2 - 100 = 200 to either side.
    scrollViewLimitX = selectedScrollView->Width() / 2 - cell;
  });
}

float RewardSelectBoxPopup::GetSpringPos(float current, float placeX, float limit) {
  constexpr float kInView = 130;
  // From 0, a place at 200 gives the range 70 to 330, so the view moves to 70. From 100 it stays
  // where it is.
  const float near = std::clamp(current, placeX - kInView, placeX + kInView);
  // The absolute value keeps the lower bound below the upper one, which std::clamp requires, even
  // when a narrow view makes the limit negative.
  return std::clamp(near, -std::abs(limit), std::abs(limit));
}

List<Handle<UIListItemRewardSelectBox>> RewardSelectBoxPopup::allItemList() const {
  return allItemUIList->GetAllItems<UIListItemRewardSelectBox>();
}

List<Handle<UIListItemRewardSelectBox>> RewardSelectBoxPopup::selectedItemList() const {
  return selectedItemUIList->GetAllItems<UIListItemRewardSelectBox>();
}

int RewardSelectBoxPopup::SelectedCount() const {
  return selectedItemList().Count([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data != nullptr; });
}

void RewardSelectBoxPopup::SetClaimBtnLabel(int selected) {
  claimBtnLabel->SetText(Format("{0}/{1} {2}", selected, masterBox->RewardSelectCount, GetLocalStr("LABEL_CONFIRM")));
}

// An empty place never gets this far, because its state is None and OnClickItem drops the tap.
void RewardSelectBoxPopup::OnClickBoxItem(const Handle<UIListItemRewardSelectBox>& item) {
  if (selectedItemList().Contains(item)) return UnSelectItem(item);
  SelectItem(item);
}

void RewardSelectBoxPopup::SelectItem(const Handle<UIListItemRewardSelectBox>& row) {
  const Handle<UIListItemRewardSelectBox> free =
      selectedItemList().Find([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data == nullptr; });
  // Rows already chosen stay clickable when every place is taken, so a further tap on one ends
  // here.
  if (!free) return Toast(GetLocalStr("Toast_Already_Selected_All"));
  // The same reward may be taken more than once: two taps fill two places with the same entry and
  // the row shows x2.
  row->data->selectedCount += 1;
  free->Apply(row->data);
  row->SetSelectCount(row->data->selectedCount);
  // Has to follow free->Apply, since the count is taken from the places.
  OnChangeSelectInfo();
  const float to =
      GetSpringPos(selectedScrollView->Scroll().x, selectedScrollView->ScrollToCenter(free).x, scrollViewLimitX);
  selectedScrollView->SpringTo({to, selectedScrollView->Scroll().y}, 5,
                               BindWeak([this] { selectedScrollView->RestrictWithinBounds(false); }));
}

// An emptied place in the middle is the next to be filled.
void RewardSelectBoxPopup::UnSelectItem(const Handle<UIListItemRewardSelectBox>& slot) {
  // Compares the shared entry itself, not the reward, so two equal rewards in one box are still
  // told apart. The row must be found before slot->Apply(nullptr) empties the place.
  const Handle<UIListItemRewardSelectBox> row = allItemList().Find(
      [&](const Handle<UIListItemRewardSelectBox>& candidate) { return candidate->data == slot->data; });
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
  for (const Handle<UIListItemRewardSelectBox>& row : allItemList()) {
    if (!row->data) continue;
    const bool unchosen = row->data->selectedCount < 1;
    // Also undoes the blocking: once a place is emptied, full is false and every row with data is
    // clickable again.
    row->SetBoxState(full && unchosen ? UIListItemRewardSelectBox::BoxState::Disable
                                      : UIListItemRewardSelectBox::BoxState::Clickable);
  }
}

void RewardSelectBoxPopup::ReqClaimSelectRewards() {
  const List<Ref<GeneralReward>> chosen =
      selectedItemList()
          .Where([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data != nullptr; })
          .Select([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data->reward; });
  if (chosen.Count() < masterBox->RewardSelectCount) return;
  const std::string question = GetLocalStr("LABEL_SELECTED_REWARD") + "\n" + GetRewardsInfoStr(chosen, true) + "\n\n" +
                               GetLocalStr("Confirm_Claim_RewardSelectBox");
  ShowYesNoPopupBox(question, this, BindWeak([this] { ClaimSelectRewards(); }));
}

void RewardSelectBoxPopup::ClaimSelectRewards() {
  // Checked again because the answer comes later than the question. It also guarantees that no
  // place is null when the IDs are read below.
  if (SelectedCount() != masterBox->RewardSelectCount) return;
  // Indices in the order of the places, with repeats: the first reward twice and then the third
  // gives 0, 0, 2.
  const List<int> choice =
      selectedItemList().Select([](const Handle<UIListItemRewardSelectBox>& slot) { return slot->data->ID; });
  SendToFather(WaitBoxOn);
  user->CallCloudFunction(
      "ClaimRewardSelectBox", {{"BoxID", masterBox->ID}, {"MailID", mail->objectId}, {"SelectList", choice}},
      Bind([this](const CloudResult& result) {
        // Comes before the result is tested, so that a refusal lifts the wait box too.
        SendToFather(WaitBoxOff);
        // The refusal's message goes to the player as the server gave it.
        if (!result.Succeeded()) return SendToFather(RequireToastMsg, {result.ErrNo()});
        // The user's list is searched by ID, as it may hold another object for this mail by now,
        // or none. Both are marked when they differ.
        const Ref<UserMail> held =
            user->mails.Find([&](const Ref<UserMail>& entry) { return entry->objectId == mail->objectId; });
        if (held) held->Claimed = true;
        mail->Claimed = true;
        // A claim as the mail box's own: the social menu's and the hub's mail badges count the box no more.
        SendToFather(MailRewardClaimed);
        // The pop-up may be gone by the time the rewards have been shown, so the callback tests
        // this handle before using it.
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
