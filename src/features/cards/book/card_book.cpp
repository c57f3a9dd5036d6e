/*
 * Runs the card book: picks a set of cards, builds a row for each and shows the rows that pass the
 * filters. Each way in, the player's cards, all cards or one summon's, ends in UpdateCardList,
 * which rebuilds the state filter and the rows and then has UpdateCardVisible ask IsShowable about
 * every row. A tap goes from the row to ShowCardInfo, which loads a card menu; OnMessage hears of
 * its closing and of changed cards. Close stores the tier, element and job choices that InitBoxes
 * reads the next time.
 */
#include "features/cards/book/card_book.h"

#include "battle/model/card_info.h"
#include "core/text_util.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_shop_price.h"
#include "data/master/master_card.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/decks/select_card_popup.h"
#include "features/cards/home_table_cover.h"
#include "features/cards/myth/myth_card_menu.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/parts/combo_box.h"
#include "ui/framework/parts/search_input_field.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr int kMythTier = 4;
// The job box's entry that also admits wild cards, whatever their own Job is.
constexpr int kWildJobEntry = 9;

int ElementOf(const MasterCard& row) { return static_cast<int>(ParseEnum<CardAttribute>(row.Element)); }
int JobOf(const MasterCard& row) { return static_cast<int>(ParseEnum<Job>(row.Job)); }

// Makes a stand-alone card for a master row, so that heroes the player lacks can be listed too. A
// lacking one carries NOT_OWNED_ID, which the NotOwnedCard filter looks for. With trIfMyth, a myth
// card is built in its transcended form with each skill at its highest level, or 0 where it has no
// such skill.
Ref<CardInfo> DisplayCard(const Ref<MasterCard>& master, bool owned, bool trIfMyth) {
  const bool myth = trIfMyth && master->Tier == kMythTier;
  Ref<CardInfo> card =
      CardInfo::CreateMockCardInfo(owned ? -1 : CardInfo::NOT_OWNED_ID, master->ID, -1, -1, true, myth, 0, -1, true);
  if (myth) {
    const auto skillMax = [](int id) {
      const Ref<MasterSkill> skill = MasterTable::Instance().MasterSkill.GetOr(id);
      return skill && id > 0 ? skill->MaxLv : 0;
    };
    card->SkillLevel1 = skillMax(master->Skill1);
    card->SkillLevel2 = skillMax(master->Skill2);
    card->SkillLevel3 = skillMax(master->Skill3);
    card->SetSkills(0);
  }
  return card;
}

// A face of the player's own hero reads what the hero brings to a battle, its family's share counted, as the card
// menu and a deck's places read it: the records the book lists may carry the share or not, as the last count left them.
void ShowFace(const Handle<CardViewerSimple>& face, const Ref<CardInfo>& card, const Ref<UserInfo>& user) {
  // Cards are compared as objects, not by ID, so a card made by DisplayCard is drawn as it is,
  // even if the player owns that hero.
  if (user && user->allCards.Any([&](const Ref<CardInfo>& own) { return own.Get() == card.Get(); })) {
    card->CalcTeamBonus(user);
  }
  face->Apply(card);
}

}  // namespace

// Rows.

void UIListItemCardBook::Apply(const Ref<CardInfo>& card) {
  UIListItem::Apply(card);
  ci = card;
  // The localized name goes into the node's name because IsShowable matches the search text
  // against it.
  if (const Ref<MasterCard> master = card->GetMasterCard()) GetNode()->SetName(GetLocalStr(master->Name));
  // The row now stands for another card, so the next Activate has to draw the face again.
  setted = false;
}

// Gives the row its player, without whom Activate refuses to draw; the book therefore calls this
// for new rows before it updates their visibility.
void UIListItemCardBook::UpdateCardViewer(const Ref<UserInfo>& player, bool) {
  user = player;
  const bool fresh =
      user->NotiData && user->NotiData->NewCards.Any([&](const Ref<CardInfo>& card) { return card->ID == ci->ID; });
  ShowIfBound(newNoti, fresh);
}

// Draws the face at the first activation after Apply, not when the list is built, so rows that are
// never activated cost no drawing.
bool UIListItemCardBook::Activate() {
  if (!user) return false;
  if (mv && !setted) {
    ShowFace(mv, ci, user);
    setted = true;
  }
  UIListItem::Activate();
  return true;
}

void UIListItemCardBook::OnClick() {
  if (cardBook) cardBook->ShowCardInfo(this);
  // The badge is hidden after ShowCardInfo, which checks whether it is still lit before it reports
  // the new card as touched.
  ShowIfBound(newNoti, false);
}

// The book.

int CardBook::CalcOrder(const MasterCard& card) {
  // Packs four sort keys into one number, Sort first and job last: Sort 2, tier 3, element 1 and
  // job 4 give 23104. Tier, element and job must each stay below 10, or they spill over into the
  // key before them.
  return card.Sort * 10000 + card.Tier * 1000 + ElementOf(card) * 100 + JobOf(card);
}

List<CardBook::StateFilterEnum> CardBook::StateEntries(bool myCards) {
  List<StateFilterEnum> entries;
  for (int value = 0; value <= static_cast<int>(StateFilterEnum::NotOwnedCard); ++value) {
    const auto state = static_cast<StateFilterEnum>(value);
    // With myCards the test keeps the five growth states and drops NotOwnedCard; without it,
    // NotOwnedCard alone is kept.
    if ((state == StateFilterEnum::NotOwnedCard) != myCards) entries.Add(state);
  }
  return entries;
}

void CardBook::OnCreate() {
  ScenePopupController::OnCreate();
  lastFeedCardID = Preferences::GetInt("LastFeedCardID", -1);
  extractMenu->SetActive(false);
  usingStateFilterLabel->GetNode()->SetActive(false);
  stateEntryTemplate->SetActive(false);
  extractRowTemplate->GetNode()->SetActive(false);
  tierForExtract->GetNode()->SetActive(false);
  cardList->itemTemplate = plainRowTemplate;
}

// Runs before the list is built, because the first filtering already reads these boxes. The
// fallback of -1 applies when nothing has been stored yet.
void CardBook::InitBoxes() {
  tier->Init(Preferences::GetInt("CardBookTier", -1));
  element->Init(Preferences::GetInt("CardBookElement", -1));
  job->Init(Preferences::GetInt("CardBookJob", -1));
}

void CardBook::Init(const Ref<UserInfo>& player, Callback closed, bool showMyCards, bool showLastFeedCard) {
  user = player;
  onClose = std::move(closed);
  // Must be filled before ShowAllCards, which uses it to tell owned heroes from the others.
  hasCardMIDs.Clear();
  for (const Ref<CardInfo>& card : user->allCards) {
    if (!hasCardMIDs.Contains(card->MasterCardID)) hasCardMIDs.Add(card->MasterCardID);
  }
  InitBoxes();
  allCard->SetText(
      ToText(MasterTable::Instance().MasterCard.Count([](const auto& row) { return row && row->isEnabled; })));
  myCard->SetText(ToText(user->allCards.Count()));
  showMyCards ? ShowMyCards() : ShowAllCards();
  // Comes after the list is built: the rows do not exist before, and the build resets the scroll
  // position, which would undo the jump. -1 means that no card was stored.
  if (showLastFeedCard && lastFeedCardID != -1) {
    const Handle<UIListItemCardBook> row =
        allItems.Find([&](const auto& each) { return each->ci && each->ci->ID == lastFeedCardID; });
    if (row) {
      // The content moves up by the row's depth less 15, so the window's offset moves down.
      const float rise = -row->GetNode()->LocalPosition().y - 15;
      // A row at y -215 gives a rise of 200, so the offset's y drops by 200.
      scrollView->SetScroll(scrollView->Scroll() - Vec2{0, rise});
      ShowCardInfo(row);
    }
  }
}

void CardBook::Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& gachaShop, Callback closed) {
  user = player;
  onClose = std::move(closed);
  hasCardMIDs.Clear();
  // Duplicates are harmless here, as the list is just asked whether it contains an ID.
  for (const Ref<CardInfo>& card : user->allCards) hasCardMIDs.Add(card->MasterCardID);
  InitBoxes();
  bottomMenu->SetActive(false);
  // Set before UpdateCardList, which picks the state filter's entries by it.
  isMyCards = false;
  title->SetText(GetLocalStr(gachaShop->Name));
  List<Ref<CardInfo>> cards;
  for (const Ref<MasterCard>& master : gachaShop->GetGachableList(true)) {
    // Myth heroes of a summon are shown in their plain form, unlike in ShowAllCards.
    cards.Add(DisplayCard(master, hasCardMIDs.Contains(master->ID), false));
  }
  std::stable_sort(cards.Items().begin(), cards.Items().end(), [](const auto& x, const auto& y) {
    return CalcOrder(*x->GetMasterCard()) < CalcOrder(*y->GetMasterCard());
  });
  List<Ref<CardInfo>> eventCards;
  for (const Ref<EnchantEvent>& event : EnchantEvent::GetAddToGachaEvent(gachaShop)) {
    // An event without the parameter yields -1; an ID that has no master row is left out.
    const int id = event->Param.GetOr("MasterCardID", Value(-1)).As<int>();
    if (const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(id))
      eventCards.Add(DisplayCard(master, hasCardMIDs.Contains(id), false));
  }
  UpdateCardList(cards, eventCards.Empty() ? nullptr : &eventCards);
}

void CardBook::ShowMyCards() {
  if (myCardsTab) myCardsTab->SetOn(true, false);
  isMyCards = true;
  // Hands over the player's own records, in their stored order and not sorted by CalcOrder, so
  // ShowFace recognises them as owned.
  UpdateCardList(user->allCards, nullptr);
  title->SetText(GetLocalStr("LABEL_MY_CARD_CNT"));
}

void CardBook::ShowAllCards() {
  if (allCardsTab) allCardsTab->SetOn(true, false);
  title->SetText(GetLocalStr("LABEL_TOTAL_CARD_CNT"));
  isMyCards = false;
  List<Ref<CardInfo>> cards;
  for (const Ref<MasterCard>& master : MasterTable::Instance().MasterCard) {
    // Rows that are null or not enabled are skipped, by the same rule that Init uses for the total
    // it displays.
    if (master && master->isEnabled) cards.Add(DisplayCard(master, hasCardMIDs.Contains(master->ID), true));
  }
  // A stable sort keeps cards with equal order in the sequence of the master table.
  std::stable_sort(cards.Items().begin(), cards.Items().end(), [](const auto& x, const auto& y) {
    return CalcOrder(*x->GetMasterCard()) < CalcOrder(*y->GetMasterCard());
  });
  UpdateCardList(cards, nullptr);
}

void CardBook::InitStateFilter() {
  // Callers set isMyCards first. The options created below follow the order of this list, which
  // lets GetStateEnumByIndex turn an option's index back into a state.
  createdStateFilterList = StateEntries(isMyCards);
  for (const Handle<Node>& option : stateFilter->grid->GetNode()->Children()) {
    option->SetActive(false);  // gone from the layout now, though destroyed only at the frame's end
    Destroy(option);
  }
  for (const StateFilterEnum state : createdStateFilterList) {
    const Handle<Node> option = Instantiate(stateEntryTemplate, stateFilter->grid);
    option->SetActive(true);
    option->GetInChildren<Label>(Search::WithInactive)->SetText(GetLocalStr("Filter_" + EnumName(state), true));
  }
  stateFilter->grid->Reposition();
  if (listBuilt_) stateFilter->OnClick(stateFilter->all);
}

// The same index means different states in different books: index 0 is CanLevelUp for the player's
// own cards and NotOwnedCard for the others. An index outside the list gives None, which filters
// nothing.
CardBook::StateFilterEnum CardBook::GetStateEnumByIndex(int index) const {
  return createdStateFilterList.HasIndex(index) ? createdStateFilterList[index] : StateFilterEnum::None;
}

void CardBook::UpdateCardList(const List<Ref<CardInfo>>& cards, const List<Ref<CardInfo>>* gachaEventCards) {
  InitStateFilter();
  // The last filtering may have left rows inactive. They all start the rebuild active, and
  // UpdateCardVisible at the end decides anew.
  for (const auto& row : allItems) row->GetNode()->SetActive(true);
  cardList->Apply(cards, {}, this);
  allItems = cardList->GetAllItems<UIListItemCardBook>();
  listBuilt_ = true;
  for (const auto& row : allItems) {
    row->cardBook = this;
    row->UpdateCardViewer(user, isMyCards);
  }
  // A null pointer means that there is no event section. Event rows get the same link to the book
  // and the same player, so taps, badges and filters work on them as on the main list.
  if (gachaEventCards) {
    gachaEventCardList->Apply(*gachaEventCards, {}, this);
    gacheEventCardItems = gachaEventCardList->GetAllItems<UIListItemCardBook>();
    for (const auto& row : gacheEventCardItems) {
      row->cardBook = this;
      row->UpdateCardViewer(user, isMyCards);
    }
    gachaEventRoot->SetActive(!gachaEventCards->Empty());
  } else {
    gachaEventRoot->SetActive(false);
  }
  UpdateFilterComboBoxItem(cards);
  UpdateCardVisible(true);
}

void CardBook::UpdateFilterComboBoxItem(const List<Ref<CardInfo>>& cards) {
  const List<Handle<Label>> entries = tier->grid->GetAllInChildren<Label>(Search::WithInactive);
  for (int entry = 0; entry < entries.Count(); ++entry) {
    const bool held = cards.Any([&](const Ref<CardInfo>& card) {
      // The same test as in IsShowable, so a tier entry gets the gradient when choosing it would
      // match none of the cards in the main list.
      return SelectCardPopup::TierEntryAdmits(entry, card->tier(), card->subTier());
    });
    entries[entry]->applyGradient = !held;
  }
}

void CardBook::OnChangeFilter() {
  const StateFilterEnum state = GetStateEnumByIndex(stateFilter->GetSelectedIndex());
  usingStateFilterLabel->GetNode()->SetActive(state != StateFilterEnum::None);
  if (state != StateFilterEnum::None) {
    usingStateFilterLabel->SetText("[" + GetLocalStr("LABEL_USING_FILTER") + "]" +
                                   GetLocalStr("Filter_" + EnumName(state)));
  }
  UpdateCardVisible(true);
}

// A row has to pass every filter; the first that fails hides it. A box on its all entry is
// skipped.
bool CardBook::IsShowable(const Handle<UIListItemCardBook>& row) const {
  if (row->hide || !row->ci) return false;
  const Ref<CardInfo>& card = row->ci;
  const Ref<MasterCard> master = card->GetMasterCard();
  if (!master) return false;
  switch (GetStateEnumByIndex(stateFilter->GetSelectedIndex())) {
    case StateFilterEnum::CanLevelUp:
      if (!card->MaxUpgrade() && MenuCardViewer::IsRed(card)) return false;
      break;
    case StateFilterEnum::CanEvolve:
      if (!card->MaxUpgrade() && !MenuCardViewer::IsRed(card)) return false;
      break;
    case StateFilterEnum::CanBTUpgrade:
      if (!card->CanBTUpgrade(user)) return false;
      break;
    case StateFilterEnum::CanBTLevelUp:
      if (!card->CanBTAddLevelUp()) return false;
      break;
    case StateFilterEnum::CanBTSkillUp:
      if (!card->CanAnyBTSkillLevelUp()) return false;
      break;
    case StateFilterEnum::NotOwnedCard:
      if (card->ID != CardInfo::NOT_OWNED_ID) return false;
      break;
    case StateFilterEnum::None: break;
  }
  const int tierEntry = tier->GetSelectedIndex();
  if (tierEntry != ComboBox::kAll && !SelectCardPopup::TierEntryAdmits(tierEntry, master->Tier, master->SubTier))
    return false;
  // Element and job entries are compared directly with the enum values, so the options in those
  // boxes must stand in the order of CardAttribute and Job. The tier box goes through
  // TierEntryAdmits instead, which also weighs the SubTier.
  const int elementEntry = element->GetSelectedIndex();
  if (elementEntry != ComboBox::kAll && ElementOf(*master) != elementEntry) return false;
  const int jobEntry = job->GetSelectedIndex();
  if (jobEntry != ComboBox::kAll && JobOf(*master) != jobEntry && !(jobEntry == kWildJobEntry && master->IsWildCard()))
    return false;
  return searchCard->IsSearched(Util::ToForSearchString(row->GetNode()->Name()));
}

// Filters the main and the event rows together. Callers pass false to leave the player's place in
// the list alone, as after a card update.
void CardBook::UpdateCardVisible(bool resetScrollViewPosition) {
  int shown = 0;
  for (const auto* rows : {&allItems, &gacheEventCardItems}) {
    for (const auto& row : *rows) {
      const bool visible = IsShowable(row);
      row->GetNode()->SetActive(visible);
      shown += visible ? 1 : 0;
    }
  }
  // The grids are laid out after the rows have been switched on or off, and visibility is updated
  // last, from the new positions.
  gachaEventCardList->RePositionGrid();
  gachaEventCardList->UpdateVisible(true);
  cardList->RePositionGrid();
  cardList->UpdateVisible(true);
  if (resetScrollViewPosition) scrollView->ResetPosition();
  // The empty notice needs both lists to show nothing: a single event row that passes keeps it
  // hidden.
  empty->SetActive(shown == 0);
}

void CardBook::ShowCardInfo(const Handle<UIListItemCardBook>& row) {
  if (cardMenuShowing || !row->ci) return;
  selectedICB = row;
  // Set before the menu scene starts loading, so a second tap in the meantime opens nothing.
  // OnMessage clears it when either menu closes.
  cardMenuShowing = true;
  Ref<CardInfo> card = row->ci;
  const Handle<Node> target = row->mv ? row->mv->GetNode() : row->GetNode();
  bool breakThrough = false;
  if (isMyCards) {
    const int state = stateFilter->GetSelectedIndex();
    // These indexes equal the values of CanBTUpgrade, CanBTLevelUp and CanBTSkillUp, because the
    // list for the player's own cards starts at CanLevelUp with index 0. Under these filters the
    // menu goes straight on to BreakThrow.
    breakThrough = state == 2 || state == 3 || state == 4;
    if (row->newNoti && row->newNoti->IsActive()) {
      row->newNoti->SetActive(false);
      SendToFather(EPopupMsg::NewCardTouched, {card->objectId});
    }
    // The menu should work on the player's current record; the row's card is kept if no record has
    // that ID.
    if (const Ref<CardInfo> own = user->GetCardInfo(card->ID)) card = own;
  }
  if (card->tier() >= kMythTier) {
    ClientUtil::LoadScene<MythCardMenu>("MythCardMenu",
                                        BindWeak([this, card, target, breakThrough](Handle<MythCardMenu> menu) {
                                          if (isMyCards) {
                                            // An own card opens with the player; another hero
                                            // opens as a list of just that one card.
                                            menu->Open(user, card, target);
                                          } else {
                                            menu->Open(List<Ref<CardInfo>>{card}, card, target);
                                          }
                                          menu->ShowBackground();
                                          if (breakThrough) menu->BreakThrow();
                                        }),
                                        this);
    return;
  }
  // Taken at the tap, so a change of tab while the scene loads does not alter how this menu opens.
  const bool mine = isMyCards;
  ClientUtil::LoadScene<CardMenu>("CardMenu", BindWeak([this, card, target, breakThrough, mine](Handle<CardMenu> menu) {
                                    menu->Open(user, card, target, mine ? card->GetCurTrSkillIdx() : 0);
                                    if (!mine) menu->SetShowTRPreviewBtn(true);  // a shown hero may be seen transcended
                                    if (breakThrough) menu->BreakThrow();
                                  }),
                                  this);
}

void CardBook::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  Request(New<CameraBlurRequest>(true));
  Request(New<HighlightCameraRequest>(false, "CardOnTable"));
  // Paired with UncoverHomeTable in Close.
  CoverHomeTable(*this);
}

void CardBook::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
  // Stored under the keys that InitBoxes reads. The state filter is not kept.
  Preferences::SetInt("CardBookTier", tier->GetSelectedIndex());
  Preferences::SetInt("CardBookElement", element->GetSelectedIndex());
  Preferences::SetInt("CardBookJob", job->GetSelectedIndex());
  SendToFather(EPopupMsg::HideCardInfoBox);
  UncoverHomeTable(*this);
}

void CardBook::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The base class handles the message first; once the scene has closed, the rows must not be
  // touched.
  if (sceneClosed) return;
  if (msg == EPopupMsg::Closed && sender && (sender->GetName() == "CardMenu" || sender->GetName() == "MythCardMenu")) {
    cardMenuShowing = false;
  } else if (msg == EPopupMsg::CardInfoUpdated) {
    const auto card = param.GetOr(0).As<Ref<CardInfo>>();
    if (!card) return;
    // The tapped row is tried first, because DisplayCard passes the same -1 for every owned hero
    // and a search by ID could stop at another row.
    Handle<UIListItemCardBook> row =
        selectedICB && selectedICB->ci && selectedICB->ci->ID == card->ID
            ? selectedICB
            : allItems.Find([&](const auto& each) { return each->ci && each->ci->ID == card->ID; });
    if (row) {
      row->ci = card;
      row->UpdateCardViewer(user, isMyCards);
      // The face is drawn here directly: setted is still true for a row already drawn, so Activate
      // would keep the old picture.
      if (row->mv) ShowFace(row->mv, card, user);
    }
    // The changed card may no longer fit the chosen filter, so all rows are tested again, without
    // moving the scroll position.
    UpdateCardVisible(false);
  }
}
