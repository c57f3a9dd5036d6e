/*
 * Edits a working list of card IDs, one for each place of a deck, where a place is a pair of
 * element and job. Rows in both lists find the builder among their parents and hand their taps to
 * it; it changes the list, applies the places again and then updates the buttons and marks. A wild
 * card first goes through the job selector, whose callback brings back the chosen place. The
 * builder needs its player before the lists are applied, because the rows read it from there. Save
 * sends the full list to the listener and leaves the preset alone.
 */
#include "features/cards/decks/deck_builder.h"

#include "features/cards/decks/card_filter.h"

#include "battle/model/card_info.h"
#include "core/colors.h"
#include "data/player/battle_setting.h"
#include "data/player/user_info.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/parts/radio_buttons.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

using ClientUtil::GetLocalStr;

namespace {

// Jobs count fastest: with 9 jobs, job 4 of element 2 belongs in place 4 + 2 * 9 = 22.
int OwnSlot(const CardInfo& card) { return static_cast<int>(card.job) + static_cast<int>(card.atb) * JOB_COUNT; }

List<int> Range(int from, int count) {
  List<int> values;
  for (int i = 0; i < count; ++i) values.Add(from + i);
  return values;
}

}  // namespace

// Each hero reads what it brings to a battle, its share counted, as the card menu and the deck's places read it: the
// records may carry the share or not, as the last count left them.
void UIListItemCardInven::Apply(const Ref<CardInfo>& card) {
  UIListItem::Apply(card);
  if (const Handle<DeckBuilder> builder = GetInParents<DeckBuilder>(); builder && builder->user) {
    card->CalcTeamBonus(builder->user);
  }
  cardViewer->Apply(card);
}

void UIListItemCardInven::OnClicked() {
  const Handle<DeckBuilder> builder = GetInParents<DeckBuilder>();
  builder->cardList.Contains(data->ID) ? builder->RemoveCard(data->ID) : builder->AddCard(data);
}

void UIListItemCardInven::UpdateState(const List<int>& startingCards) {
  const int slot = OwnSlot(*data);
  // The job and element of a wild card need not give a real place, hence the HasIndex test; the
  // search by ID marks such a card wherever it was put.
  selectedMark->SetActive((startingCards.HasIndex(slot) && startingCards[slot] >= 0) ||
                          startingCards.Contains(data->ID));
}

void UIListItemStartingCard::Apply(const int& cardID) {
  UIListItem::Apply(cardID);
  // Undoes the count of OwnSlot: place 22 gives element 22 / 9 = 2 and job 22 % 9 = 4. Icon names
  // start from 1, so that job shows JobIconEff_5.
  const auto atb = static_cast<CardAttribute>(idx / JOB_COUNT);
  if (slotSprite) slotSprite->SetColor(ClientUtil::GetAttributeColor(atb));
  if (jobIcon) {
    jobIcon->SetColor(ClientUtil::GetAttributeColor(atb));
    jobIcon->SetSprite(Format("JobIconEff_{0}", idx % JOB_COUNT + 1));
  }
  const Handle<DeckBuilder> builder = GetInParents<DeckBuilder>();
  const Ref<CardInfo> card = cardID < 0 ? nullptr : builder->user->GetCardInfo(cardID);
  emptySlot->SetActive(!card);
  cardViewer->SetActive(card != nullptr);
  if (!card) return;
  card->CalcTeamBonus(builder->user);
  cardViewer->Apply(card, builder->cardList);
}

void UIListItemStartingCard::OnCardClick() { GetInParents<DeckBuilder>()->RemoveCard(data); }

void UIListItemStartingCard::OnClicked() {
  const Handle<DeckBuilder> builder = GetInParents<DeckBuilder>();
  // A card the player no longer holds shows as an empty place, and a tap treats it as one.
  emptySlot->IsActive() ? builder->FilterInven(idx) : builder->RemoveCard(data);
}

void DeckBuilderJobSelector::Open(const Ref<CardInfo>& card, std::function<void(int)> action) {
  onSelect = std::move(action);
  SetActive(true);
  const List<int> atbs = card->IsAtbWildCard() ? Range(0, 3) : List<int>{static_cast<int>(card->atb)};
  List<int> jobChoices;
  // Sword, Magic and Faith each stand for three neighbouring jobs here, so Magic offers 3, 4 and
  // 5. Wild offers every job, and any other value only itself.
  switch (card->job) {
    case Job::Sword: jobChoices = Range(0, 3); break;
    case Job::Magic: jobChoices = Range(3, 3); break;
    case Job::Faith: jobChoices = Range(6, 3); break;
    case Job::Wild: jobChoices = Range(0, JOB_COUNT); break;
    default: jobChoices = {static_cast<int>(card->job)};
  }
  for (const auto& [group, choices] : {std::pair{elements, atbs}, {jobs, jobChoices}}) {
    group->SetEnable(choices);
    // A lone choice is made for the player. Among several none is preselected, so that the player
    // has to decide before the button comes on.
    choices.Count() == 1 ? group->Select(choices[0]) : group->DeselectAll();
  }
  selectBtn->SetInteractable(false);
}

void DeckBuilderJobSelector::OnFrame() {
  // Looked up on every frame, so the button follows both groups without having to listen to
  // either.
  if (selectBtn) selectBtn->SetInteractable(elements->GetSelectedIdx() >= 0 && jobs->GetSelectedIdx() >= 0);
}

void DeckBuilderJobSelector::OnSelect() {
  // Tested here as well, because an index of -1 would spoil the sum below: job 4 with element -1
  // would give -5.
  if (elements->GetSelectedIdx() < 0 || jobs->GetSelectedIdx() < 0) return;
  const int slot = jobs->GetSelectedIdx() + elements->GetSelectedIdx() * JOB_COUNT;
  SetActive(false);
  if (onSelect) onSelect(slot);
}

void DeckBuilderJobSelector::OnCancle() { SetActive(false); }

void DeckBuilder::Apply(const Ref<UserInfo>& player, int presetIndex) {
  user = player;
  cardList = user->BattleSetting[presetIndex]->CardList;
  while (cardList.Count() < DECK_SLOT_COUNT) cardList.Add(BattleSetting::kEmptySlot);
  sortedAllCards = user->allCards;
  // A stable sort: by element, job and tier, the higher level first.
  std::stable_sort(
      sortedAllCards.Items().begin(), sortedAllCards.Items().end(), [](const Ref<CardInfo>& a, const Ref<CardInfo>& b) {
        // The level is negated because tuples compare upwards: level 5 becomes -5 and so comes
        // before level 3.
        return std::tuple(a->atb, a->job, a->tier(), -a->Level) < std::tuple(b->atb, b->job, b->tier(), -b->Level);
      });
  jobSelector->SetActive(false);
  startingCards->Apply(cardList, user, this);
  ShowInventory(sortedAllCards);
  UpdateUI();
  // Has to come last: Init reports the present choice at once, and OnFilterChanged then shows the
  // inventory again from the sorted cards.
  if (cardFilter) cardFilter->Init(BindWeak(&DeckBuilder::OnFilterChanged));
}

// The chosen tier, element and job; a wild card passes the element or job that it may take.
void DeckBuilder::OnFilterChanged(int tier, int atb, int job) {
  ShowInventory(sortedAllCards.Where([&](const Ref<CardInfo>& card) {
    return (tier < 0 || card->tier() == tier) &&
           (atb < 0 || static_cast<int>(card->atb) == atb || card->IsAtbWildCard()) &&
           (job < 0 || static_cast<int>(card->job) == job || card->IsJobWildCard());
  }));
  UpdateUI();
}

void DeckBuilder::ShowInventory(const List<Ref<CardInfo>>& cards) { cardInvenList->Apply(cards, user, this); }

void DeckBuilder::AddCard(const Ref<CardInfo>& card) {
  // A card that is in the deck already stays where it is, so its ID isn't added a second time. A
  // wild card changes nothing until the selector reports a place, and nothing at all if that is
  // cancelled.
  if (cardList.Contains(card->ID)) return;
  if (card->IsWildCard()) return jobSelector->Open(card, BindWeak([this, card](int slot) { PutCard(card, slot); }));
  PutCard(card, OwnSlot(*card));
}

void DeckBuilder::PutCard(const Ref<CardInfo>& card, int slot) {
  if (!cardList.HasIndex(slot)) return;
  // Replaces whatever card held the place, without asking. The replaced card's row stays marked if
  // this is its own place, because that place is still taken.
  cardList[slot] = card->ID;
  Refill();
}

void DeckBuilder::RemoveCard(int cardID) {
  for (int& id : cardList.Items()) {
    if (id == cardID) id = BattleSetting::kEmptySlot;
  }
  Refill();
}

void DeckBuilder::Refill() {
  startingCards->Apply(cardList, user, this);
  UpdateUI();
}

void DeckBuilder::Clear() {
  cardList = List<int>::Filled(cardList.Count(), BattleSetting::kEmptySlot);
  Refill();
}

void DeckBuilder::Save() {
  // Only a full deck is handed over, the same condition that enables the save button in UpdateUI.
  if (cardList.Contains(BattleSetting::kEmptySlot)) return;
  Send(EPopupMsg::CardListUpdated, {cardList, -1});
  Close();
}

void DeckBuilder::FilterInven(int slot) {
  // A second tap on the same empty place lifts the filter and shows all cards again.
  if (slot == selectedCardIndex) {
    selectedCardIndex = -1;
    ShowInventory(sortedAllCards);
  } else {
    selectedCardIndex = slot;
    ShowInventory(user->GetCardsByIndex(slot, cardList));
  }
  UpdateUI();
  if (scrollArea) scrollArea->ResetPosition();
}

// Must follow every change of the deck and every ShowInventory: the rows get their marks here, not
// in their own Apply.
void DeckBuilder::UpdateUI() {
  clear->SetInteractable(cardList.Any([](int id) { return id != BattleSetting::kEmptySlot; }));
  save->SetInteractable(!cardList.Contains(BattleSetting::kEmptySlot));
  for (const auto& row : cardInvenList->GetAllItems<UIListItemCardInven>()) row->UpdateState(cardList);
}
