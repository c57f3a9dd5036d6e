/*
 * Runs a carousel of decks. Choose stores the listener, the decks and a starting index; Fill then
 * builds the rows from them, so it has to come second. Afterwards OnRowChanged keeps
 * battleSettingIndex in step with the list, refreshes the selected row and the arrows, and passes
 * the index to father. The selector with a player adds cost checks, team bonus and a pop-up list
 * of the decks.
 */
#include "ui/widgets/decks/battle_setting_selector.h"

#include "data/player/user_info.h"
#include "platform/device/preferences.h"
#include "platform/scene/tweener.h"
#include "ui/framework/lists/centered_lists.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/decks/battle_setting_picker.h"
#include "ui/widgets/decks/ui_list_item_deck.h"
#include "ui/widgets/decks/user_stat_viewer.h"
#include "ui/widgets/optional_widgets.h"

void DeckCarousel::Choose(const PopupListener& listener, const List<Ref<BattleSetting>>& decks, int index) {
  father = listener;
  decks_ = decks;
  // Both indexes start equal, so IsChanged is false until another row is selected. With 5 decks, 7
  // and -1 both become 0, and the label reads 1.
  battleSettingIndex = oriBSIdx = index >= 0 && index < decks.Count() ? index : 0;
  WriteIfBound(deckNum, ToText(battleSettingIndex + 1));
}

void DeckCarousel::Fill(const Ref<UserInfo>& owner) {
  UpdateSkinColor(SelectedDeck());
  // Done on the first filling only: a later one could find the view held open and take that height
  // for the closed one, and would add the handler twice.
  if (!closedHeight_) {
    closedHeight_ = v->Height();
    centerer->onCenter.Add(BindWeak(&DeckCarousel::OnRowCentered));
  }
  deckList->Apply(decks_, battleSettingIndex, BindWeak(&DeckCarousel::OnRowChanged), owner);
  created = deckList->GetAllItems<UIListItemDeck>();
  UpdateArrow();
}

// Either row may be null. Without a new row the index stays as it was; otherwise it is set before
// the two updates, which both read it.
void DeckCarousel::OnRowChanged(Handle<UIListItemBase> oldRow, Handle<UIListItemBase> newRow) {
  if (oldRow) ShowIfBound(oldRow.As<UIListItemDeck>()->selected, false);
  if (!newRow) return;
  ShowIfBound(newRow.As<UIListItemDeck>()->selected, true);
  battleSettingIndex = newRow->idx;
  UpdateSelectedViewer();
  UpdateArrow();
  if (father) {
    father->OnMessage(GetInParents<ScenePopupController>().Lock(), EPopupMsg::BattleSettingSelected,
                      {battleSettingIndex});
  }
}

void DeckCarousel::OnRowCentered(Handle<Node> row) {
  const Handle<Node> mark = row->Get<UIListItemDeck>()->selected;
  if (!mark) return;
  for (const Handle<Tweener>& tweener : mark->GetAll<Tweener>()) tweener->Replay();
}

bool DeckCarousel::IsStaffOrBookUnequiped() const { return SelectedDeck()->IsEmptyStaffOrBook(); }

void DeckCarousel::SetExtraCards(const List<Ref<CardInfo>>& cards) {
  extraCards = cards;
  // Needs filled rows, as it goes to created[battleSettingIndex]. OnRowChanged gives the same
  // cards to the next row selected.
  UpdateSelectedViewer();
}

void DeckCarousel::UpdateSelectedViewer() { currentStatViewer()->PreviewWithFriendCard(extraCards); }

void DeckCarousel::UpdateComfortLevel(const Handle<Label>& label, float level) {
  ShowIfBound(label, level > 1);
  WriteIfBound(label, Format("{0}\n({1})", ClientUtil::GetLocalStr("LABEL_COMFORT"), level));
}

void DeckCarousel::UpdateSkinColor(const Ref<BattleSetting>& deck) { ApplyDeckSkin(*this, *deck); }

void DeckCarousel::UpdateArrow() {
  arrowPrev->SetAlpha(battleSettingIndex < 1 ? 0 : 1);
  arrowNext->SetAlpha(battleSettingIndex < created.Count() - 1 ? 1 : 0);
}

void DeckCarousel::SetInteractable(bool interactable) {
  for (const auto& row : created) row->Get<Widget>()->touchable = interactable;
  v->draggable = interactable;
  arrowRoot->SetActive(interactable);
}

// Moves the view only and leaves battleSettingIndex to OnRowChanged. A step past either end does
// nothing.
void DeckCarousel::Step(int direction) {
  const int index = battleSettingIndex + direction;
  if (index >= 0 && index < created.Count()) centerer->CenterOn(created[index]);
}

void DeckCarousel::Resize(float height, float seconds, float arrowAlpha) {
  // A release can come before the opening has finished; without this, two tweens would set the
  // height at once.
  Tween::CancelAll(v);
  Tween::Number(v, v->Height(), height, seconds, [view = v](float value) { view->SetHeight(value); });
  Tween::Alpha(arrowRoot, arrowAlpha, 0.1f);
}

void DeckCarousel::Relay(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(sender, msg, param);
  // The message carries the index, then the new name. Only a rename of the selected deck changes a
  // row here.
  if (msg == EPopupMsg::DeckName && deckList && param[0].As<int>() == battleSettingIndex) {
    currentStatViewer()->deckName->SetText(BattleSetting::GetDeckName(param[1].As<std::string>()));
  }
}

void BattleSettingSelector::Apply(const Ref<UserInfo>& player, const PopupListener& listener, int defaultSettingIndex,
                                  CardInfo::StatReviseType reviseType) {
  const bool revised = reviseType != CardInfo::StatReviseType::None;
  // Revising resets card stats, so it works on a clone, and the decks are taken from that clone
  // too.
  user = revised ? Clone(player) : player;
  // Has to precede the loop, which asks the selected deck for each card's skill index.
  Choose(listener, user->BattleSetting, defaultSettingIndex);
  for (const Ref<CardInfo>& card : user->allCards) {
    if (revised) card->ResetStat();
    card->SetReviseType(reviseType);
    card->UpdateBasicInfo(SelectedDeck()->GetCardTrSkillIdx(card->ID));
  }
  UpdateComfortLevel();
  Fill(user);
}

void BattleSettingSelector::Apply(const Ref<UserInfo>& player, const PopupListener& listener,
                                  const std::string& indexKey, CardInfo::StatReviseType reviseType) {
  cachedIndexKey = indexKey;
  // The general key's value is the default for the given key. A stored index that no longer fits
  // the list becomes 0 in Choose.
  Apply(player, listener, Preferences::GetInt(indexKey, Preferences::GetInt(kCachedIndexKey)), reviseType);
}

bool BattleSettingSelector::IsOverCost() {
  const Ref<BattleSetting> deck = SelectedDeck();
  // Totals are worked out on first use and stay on the deck. With a totalCost of 100, a cost of
  // 100 still fits and 101 is over.
  if (!deck->totalUserStat) deck->CalcTotalUserStat(user);
  return deck->totalUserStat->totalCost < deck->totalUserStat->cost;
}

double BattleSettingSelector::GetOverCostStatRatio() {
  if (!IsOverCost()) return 1;
  const Ref<TotalUserStat> stat = SelectedDeck()->totalUserStat;
  return UserInfo::GetOverCostStatRatio(stat->cost, stat->totalCost);
}

void BattleSettingSelector::UpdateComfortLevel() {
  UpdateComfortLevel(comfortLevel, static_cast<float>(user->ComfortLevel));
}

void BattleSettingSelector::SetUseTeamBonus(bool use) {
  // The template gets the flag too, so that rows made from it later agree with those refreshed
  // here.
  prefab->userStat->useTeamBonus = use;
  for (const Handle<UIListItemDeck>& row : created) {
    row->userStat->useTeamBonus = use;
    row->SetUserStat(user);
  }
}

void BattleSettingSelector::UpdateDeckStat(const Ref<BattleSetting>& targetBS, int bsIndex) {
  created[bsIndex]->Apply(targetBS, user);
}

void BattleSettingSelector::SelectImmediately(int index) {
  v->SetScroll(v->ScrollToCenter(created[index]));
  deckList->SetCenter(created[index]);
}

void BattleSettingSelector::ShowBattleSettingList() {
  const auto fill = [this](Handle<SimpleBattleSettingSelector> picker) {
    const auto chosen = [this](const Ref<BattleSetting>& deck, const Handle<ScenePopupController>& popup) {
      OnSelectBattleSetting(deck, Ref<IPopup>(popup.Lock()));
    };
    // Runs once the pop-up has loaded, so the index is that of the deck selected by then.
    picker->Apply(user, BindWeak(chosen), battleSettingIndex, "SELECT_BATTLESETTING_TITLE");
    picker->ShowDeckCodeButton(false);
  };
  ClientUtil::LoadScene<SimpleBattleSettingSelector>("SimpleBattleSettingSelectPop", BindWeak(fill), this);
}

void BattleSettingSelector::OnSelectBattleSetting(const Ref<BattleSetting>& deck, const Ref<IPopup>& popup) {
  popup->Close();
  // The picker was filled from the same user, so its deck is looked up in that user's list. One
  // that is missing or already selected moves nothing.
  const int index = user->BattleSetting.IndexOf(deck);
  if (index >= 0 && index != battleSettingIndex) SelectImmediately(index);
}

void BattleSettingSelector::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  Relay(sender, msg, param);
}

void BattleSettingSelector::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);
}

void BattleSettingSelectorNoUserStat::Apply(const PopupListener& listener, const List<Ref<BattleSetting>>& decks,
                                            int index, float comfort) {
  userBattleSetting = decks;
  Choose(listener, decks, index);
  UpdateComfortLevel(comfortLevel, comfort);
  Fill(nullptr);
}

void BattleSettingSelectorNoUserStat::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);
}
