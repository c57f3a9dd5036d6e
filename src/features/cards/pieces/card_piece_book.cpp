/*
 * Lists hero pieces as stacks and turns a full stack into a hero. CardPieceBook builds the list
 * from the player's stacks or from placeholder stacks with a count of -1, and its rows hold their
 * data until Activate draws them. A tap loads CardPieceMenu over the book, which shows the hero at
 * its best and asks the server for the summon. After the reward is shown, the menu refreshes
 * itself and sends SummonCardByPiece, which the book uses to redraw the matching row. The user
 * object is shared by both screens and their rows.
 */
#include "features/cards/pieces/card_piece_book.h"

#include "battle/model/card_info.h"
#include "core/enum_util.h"
#include "core/record_copy.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/tier_color.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/home_table_cover.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/label.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_base.h"
#include "ui/widgets/cards/menu_card_viewer.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr float kBackdropAlpha = 0.7f;
constexpr int kShownCardID = -99;

// Decides both the total in Init and the rows of AllStacks, so the number shown and the list
// agree.
bool InBook(const Ref<MasterCard>& card) { return card && card->isEnabled && card->ShowCardPieceBook; }

// Null when the player has no stack of that card, and each caller gives that its own meaning: a
// black picture, no menu to open, or a fresh stack after a summon.
Ref<UserCardPiece> StackOf(const UserInfo& user, int masterCardID) {
  return user.CardPieces.Find([&](const Ref<UserCardPiece>& stack) { return stack->MasterCardID == masterCardID; });
}

}  // namespace

// The piece view.

void UIListItemCardPiece::Apply(const Ref<UserCardPiece>& stack) {
  UIPopupListItem::Apply(stack);
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(stack->MasterCardID);
  if (!master) return;
  CardViewerBase::SetCardImage(master->Img, master->ImageScale, image, shadow);
  MenuCardViewer::SetColor(color, ParseEnum<CardAttribute>(master->Element));
  MenuCardViewer::SetJobIcon(jobIcon, ParseEnum<Job>(master->Job));
  WriteIfBound(cardName, master->GetName());
  if (countGauge) {
    // Both ends are clamped: the placeholder count of -1 draws as 0, and a card with a PieceCount
    // of 0 still gets a maximum of 1. A stack of 30 for a card that takes 50 reads 30 of 50.
    countGauge->SetGauge(std::max(stack->Count, 0), std::max(master->PieceCount, 1), true);
    // A count of -1 marks the placeholders from AllStacks, which have no holdings to show. A real
    // stack of 0 keeps its gauge.
    countGauge->GetNode()->SetActive(stack->Count != -1);
    if (countGauge->text) {
      // A stack that makes a hero blinks; the others read in their tier's colour.
      const Handle<ColorTweener> blink = countGauge->text->GetNode()->Get<ColorTweener>();
      // Without a tweener nothing can blink, so a full stack then takes the tier's colour like the
      // others.
      const bool blinks = blink && stack->Count >= master->PieceCount;
      if (blink) blink->SetEnabled(blinks);
      if (!blinks) countGauge->text->SetColor(GetTierColorGaugeText(master->Tier));
    }
  }
  if (countGaugeColor) countGaugeColor->SetColor(GetTierColor(master->Tier));
}

// Needs data to be set first, by SetData or Apply. Only the presence of a stack is tested, not its
// count, so a stack of 0 still shows in full colour and a card without any stack is a black shape.
void UIListItemCardPiece::UpdateUserInfo(const Ref<UserInfo>& user) {
  if (!data) return;
  const bool held = StackOf(*user, data->MasterCardID) != nullptr;
  image->SetColor(held ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
}

void UIListItemCardPiece::SetSortingOrder(int order) {
  if (panel) panel->depth = order;
}

// The book's row.

void UIListItemCardPieceBook::Apply(const Ref<UserCardPiece>& stack) {
  UIListItem::Apply(stack);
  cp = stack;
  if (const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(stack->MasterCardID))
    GetNode()->SetName(GetLocalStr(master->Name));
  // The row may be reused for another stack, so it is marked undrawn and the next Activate draws
  // it again.
  setted = false;
}

// Hands over the data without drawing the whole view, which is left to Activate. SetData comes
// first because UpdateUserInfo looks up the card in that data.
void UIListItemCardPieceBook::UpdateCardPieceViewer(const Ref<UserInfo>& player, bool) {
  user = player;
  mv->SetData(cp);
  mv->UpdateUserInfo(user);
}

// Draws late and once: the view is filled on the first activation after an Apply, and later
// activations skip it. Until the book has passed a user the row refuses to activate, since the
// picture's colour depends on what that user holds.
bool UIListItemCardPieceBook::Activate() {
  if (!user) return false;
  if (mv && !setted) {
    mv->Apply(cp);
    mv->UpdateUserInfo(user);
    setted = true;
  }
  UIListItem::Activate();
  return true;
}

void UIListItemCardPieceBook::OnClick() {
  if (cardPieceBook) cardPieceBook->ShowCardPieceInfo(this);
}

// The book.

int CardPieceBook::CalcOrder(const MasterCard& card) {
  // Packs three keys into one number, the tier weighing most: tier 5, element 2 and job 3 give
  // 5203. The keys stay apart while the element is below 10 and the job below 100.
  return card.Tier * 1000 + static_cast<int>(ParseEnum<CardAttribute>(card.Element)) * 100 +
         static_cast<int>(ParseEnum<Job>(card.Job));
}

List<Ref<UserCardPiece>> CardPieceBook::MyStacks(const UserInfo& user) {
  // Drops stacks without a card and those whose card is not in the master table. The sort below
  // relies on this, as it reads the master entry without a test.
  List<Ref<UserCardPiece>> stacks = user.CardPieces.Where([](const Ref<UserCardPiece>& stack) {
    return stack->MasterCardID != -1 && MasterTable::Instance().MasterCard.GetOr(stack->MasterCardID);
  });
  const auto ratio = [](const Ref<UserCardPiece>& stack) {
    const int needed = MasterTable::Instance().MasterCard[stack->MasterCardID]->PieceCount;
    // Divides as double, since whole numbers would turn every unfinished stack into 0. 45 pieces
    // of 30 give 1.5 and come before 30 of 50 at 0.6; a card with no piece count goes in as 0.
    return needed > 0 ? static_cast<double>(stack->Count) / needed : 0.0;
  };
  std::stable_sort(stacks.Items().begin(), stacks.Items().end(),
                   [&](const auto& x, const auto& y) { return ratio(x) > ratio(y); });
  return stacks;
}

List<Ref<UserCardPiece>> CardPieceBook::AllStacks() {
  List<Ref<MasterCard>> cards = MasterTable::Instance().MasterCard.Where(InBook);
  std::stable_sort(cards.Items().begin(), cards.Items().end(),
                   [](const auto& x, const auto& y) { return CalcOrder(*x) < CalcOrder(*y); });
  return cards.Select([](const Ref<MasterCard>& card) {
    const auto stack = New<UserCardPiece>();
    stack->MasterCardID = card->ID;
    stack->Count = -1;
    return stack;
  });
}

void CardPieceBook::Init(const Ref<UserInfo>& player, Callback closed) {
  // Set before the list is built, because MyStacks and the rows read it.
  user = player;
  onClose = std::move(closed);
  isMyCardPieces = true;
  allCardPiece->SetText(ToText(MasterTable::Instance().MasterCard.Count(InBook)));
  myCardPiece->SetText(ToText(user->CardPieces.Count()));
  ShowMyCardPieces();
  Request(New<CameraBlurRequest>(true));
}

void CardPieceBook::ShowMyCardPieces() {
  isMyCardPieces = true;
  UpdateCardPieceList(MyStacks(*user));
  title->SetText(GetLocalStr("LABEL_MY_CARD_PIECE_CNT"));
}

void CardPieceBook::ShowAllCardPieces() {
  title->SetText(GetLocalStr("LABEL_TOTAL_CARD_PIECE_CNT"));
  isMyCardPieces = false;
  UpdateCardPieceList(AllStacks());
}

void CardPieceBook::UpdateCardPieceList(const List<Ref<UserCardPiece>>& stacks) {
  for (const auto& row : allItems) row->GetNode()->SetActive(true);
  cardPieceList->Apply(stacks, {}, this);
  allItems = cardPieceList->GetAllItems<UIListItemCardPieceBook>();
  // The list's Apply creates or refills the rows but knows nothing of the book or the user. Until
  // this loop has run, a tap on a row does nothing and Activate returns false, so it must come
  // before UpdateCardPieceVisible.
  for (const auto& row : allItems) {
    row->cardPieceBook = this;
    row->UpdateCardPieceViewer(user, isMyCardPieces);
  }
  UpdateCardPieceVisible();
}

void CardPieceBook::UpdateCardPieceVisible() {
  for (const auto& row : allItems) row->GetNode()->SetActive(true);
  cardPieceList->RePositionGrid();
  cardPieceList->UpdateVisible(true);
  scrollView->ResetPosition();
  empty->SetActive(allItems.Empty());
}

void CardPieceBook::ShowCardPieceInfo(const Handle<UIListItemCardPieceBook>& row) {
  selectedICB = row;
  // In the player's view the stack is looked up afresh, so the menu opens with the current count
  // and not with the one the row was built from. If that stack is gone, nothing opens. In the full
  // view the row's placeholder is passed on.
  const Ref<UserCardPiece> stack = isMyCardPieces ? StackOf(*user, row->cp->MasterCardID) : row->cp;
  if (!stack) return;
  // Copied for the callback, so that switching the view while the scene loads doesn't change how
  // the menu opens.
  const bool mine = isMyCardPieces;
  const Handle<Node> target = row->mv->GetNode();
  ClientUtil::LoadScene<CardPieceMenu>(
      "CardPieceMenu",
      BindWeak([this, mine, stack, target](Handle<CardPieceMenu> menu) { menu->Apply(mine, user, stack, target); }),
      this);
}

void CardPieceBook::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  CoverHomeTable(*this);
}

void CardPieceBook::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
  UncoverHomeTable(*this);
}

// Picks up the stack that CardPieceMenu sends after a summon and redraws its row alone, leaving
// the list's order as it is.
void CardPieceBook::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  if (sceneClosed || msg != EPopupMsg::SummonCardByPiece) return;
  const auto stack = param.GetOr(0).As<Ref<UserCardPiece>>();
  if (!stack) return;
  // The tapped row is tried first, but it may show another card by now, so its card is compared
  // and all rows are searched if it doesn't match. No match means the card isn't listed, and
  // nothing is done.
  Handle<UIListItemCardPieceBook> row =
      selectedICB && selectedICB->cp->MasterCardID == stack->MasterCardID
          ? selectedICB
          : allItems.Find([&](const auto& each) { return each->cp->MasterCardID == stack->MasterCardID; });
  if (!row) return;
  row->cp = stack;
  row->UpdateCardPieceViewer(user, isMyCardPieces);
  // Drawn directly, because a row that is already marked as drawn would skip this in Activate.
  row->mv->Apply(stack);
}

// The summon.

int CardPieceMenu::SummonCount(const UserCardPiece& stack) {
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(stack.MasterCardID);
  // Whole division, the rest being left over: 130 pieces at 50 each make 2. A placeholder's -1
  // counts as 0, and a card without a piece count makes none.
  return master && master->PieceCount > 0 ? std::max(stack.Count, 0) / master->PieceCount : 0;
}

void CardPieceMenu::Apply(bool myPieces, const Ref<UserInfo>& player, const Ref<UserCardPiece>& stack,
                          const NodeLike& target, const Handle<Camera>& targetCam) {
  user = player;
  isMyCardPieces = myPieces;
  // Set before the list receives its centre callback, since that callback leads to
  // ShowSummonCount, which formats with this text.
  summonCountFormat = GetLocalStr("CODE_SUMMON_COUNT_BY_CARDPIECE");
  // The box stays invisible until a row is centred and UpdateSelectedPieceInfo has filled it.
  infoBox->SetAlpha(0);
  if (bgTween) bgTween->to = kBackdropAlpha;
  cardPiecePopList->Apply(List<Ref<UserCardPiece>>{stack}, 0, BindWeak(&CardPieceMenu::OnCenterChanged), {},
                          BindWeak([this] { infoBox->GetNode()->SetActive(false); }), target, targetCam);
  for (const auto& row : cardPiecePopList->GetAllItems<UIListItemCardPiece>()) row->UpdateUserInfo(user);
}

void CardPieceMenu::OnCenterChanged(Handle<UIListItemBase>, Handle<UIListItemBase> newRow) {
  if (const auto row = newRow.As<UIListItemCardPiece>()) UpdateSelectedPieceInfo(row);
}

// Runs when a row is centred and again after a summon, so everything that depends on the count is
// worked out here. selectedItem has to be set first, because ShowSummonCount reads the stack
// through it.
void CardPieceMenu::UpdateSelectedPieceInfo(const Handle<UIListItemCardPiece>& row) {
  selectedItem = row;
  const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(row->data->MasterCardID);
  if (!master) return;
  infoBox->SetAlpha(1);
  WriteIfBound(cardName, master->GetName());
  cost->SetText(GetLocalStr("COST_IN_CARDINFO", false, master->Cost));
  summonBtn->GetNode()->SetActive(isMyCardPieces);
  summonDesc->SetActive(!isMyCardPieces);
  if (isMyCardPieces) {
    ShowSummonCount();
    // Uses the true count, unlike the label: 20 pieces of 50 read as one summon but leave the
    // button disabled.
    summonBtn->SetInteractable(SummonCount(*row->data) > 0);
  }
  // A made-up card at the highest level and grade, so the stats and skills show what the hero can
  // become and not what the player owns.
  const Ref<CardInfo> best = CardInfo::CreateMockCardInfo(kShownCardID, master->ID, master->MaxLv,
                                                          master->LvLimit.Count(), true, false, 0, -1, true);
  for (int i = 0; i < cardDetailStat.Count() && i < 3; ++i) cardDetailStat[i]->Apply(best->cardStat, i);
  skillMenu->UpdateSelectedCardInfo(best, 0, false);
}

// A stack short of one hero still reads one.
void CardPieceMenu::ShowSummonCount() {
  summonCountLabel->SetText(Format(summonCountFormat, std::max(SummonCount(*selectedItem->data), 1)));
}

void CardPieceMenu::OnLocalize() {
  summonCountFormat = GetLocalStr("CODE_SUMMON_COUNT_BY_CARDPIECE");
  if (!selectedItem || !selectedItem->data) return;
  if (const Ref<MasterCard> master = MasterTable::Instance().MasterCard.GetOr(selectedItem->data->MasterCardID))
    cost->SetText(GetLocalStr("COST_IN_CARDINFO", false, master->Cost));
  ShowSummonCount();
}

void CardPieceMenu::OnLateFrame() {
  if (language_.Changed()) OnLocalize();
}

void CardPieceMenu::SummonByPiece() {
  if (!selectedItem) return;
  // Kept apart from selectedItem, which may have changed by the time the reply arrives.
  const int masterID = selectedItem->data->MasterCardID;
  SendToFather(EPopupMsg::WaitBoxOn);
  // The pieces that the player saw: the server refuses a count that has moved on since.
  user->CallCloudFunction(
      "SummonCardByPiece", {{"MasterCardID", masterID}, {"Count", selectedItem->data->Count}},
      BindWeak([this, masterID](const CloudResult& result) {
        SendToFather(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        // A call that succeeds can still carry a refusal in its reply, so both are checked before
        // anything is shown as won.
        if (result.reply.Contains("Error")) {
          return SendToFather(EPopupMsg::RequireToastMsg, {GetLocalStr(result.reply["Error"].AsText())});
        }
        const Value card = result.reply.GetOr("UserCardInfo");
        // The screen and the user's cards are updated in the callback given to the reward pop-up,
        // not as soon as the reply arrives.
        StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply.GetOr("Rewards").As<List<Value>>(), {}, {},
                                                 BindWeak([this, masterID, card] {
                                                   Ref<UserCardPiece> stack = StackOf(*user, masterID);
                                                   // The summon may have used up the stack. A new one
                                                   // for the same card takes its place, so that this
                                                   // menu and the book still have something to draw.
                                                   if (!stack) {
                                                     stack = New<UserCardPiece>();
                                                     stack->MasterCardID = masterID;
                                                   }
                                                   if (selectedItem) {
                                                     selectedItem->Apply(stack);
                                                     selectedItem->UpdateUserInfo(user);
                                                     UpdateSelectedPieceInfo(selectedItem);
                                                   }
                                                   if (card.IsMap()) {
                                                     const Ref<CardInfo> summoned = Util::RecordFrom<CardInfo>(card);
                                                     summoned->UpdateBasicInfo(0, false);
                                                     user->ApplyUpdatedCard(summoned);
                                                     SendToFather(EPopupMsg::CardInfoUpdated, {summoned});
                                                   }
                                                   // Sent last, when this menu is already up to date;
                                                   // CardPieceBook::OnMessage finds its row by the
                                                   // stack's card.
                                                   SendToFather(EPopupMsg::SummonCardByPiece, {stack});
                                                 })));
      }));
}

void CardPieceMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
}

void CardPieceMenu::ReqClose() {
  if (cardPiecePopList->IsClosing()) return;
  ScenePopupController::ReqClose();
}

// The list may need time to close. If it is closing after the call, the backdrop fades back and
// the callback finishes the job later; if not, the same closing steps run here at once. The first
// test keeps a second call from starting over.
void CardPieceMenu::Close() {
  if (sceneClosed || cardPiecePopList->IsClosing()) return;
  cardPiecePopList->Close({}, BindWeak([this] {
                            ScenePopupController::Close();
                            SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
                            SendToFather(EPopupMsg::ShowMyHomeUI, {true});
                          }),
                          16.5f);
  if (cardPiecePopList->IsClosing()) {
    if (bgTween) bgTween->PlayReverse();
  } else {
    ScenePopupController::Close();
    SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
    SendToFather(EPopupMsg::ShowMyHomeUI, {true});
  }
}
