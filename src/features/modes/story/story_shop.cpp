/*
 * Sells a story book's goods and hands the collection state to the page. The page filters the
 * master data for the book's cards and builds the rows; each row shows its card as owned, for sale
 * or out of reach. A row and the detail screen opened from it share one purchase, run by the row,
 * with the calling screen passed in to carry the wait box, messages and reward. Apply fills in
 * what is fixed about a good and UpdateUserInfo what depends on the player, so Apply comes first
 * and UpdateUserInfo runs again after a purchase.
 */
#include "features/modes/story/story_shop.h"

#include "battle/model/card_info.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/shop/pack_man_shop.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"
#include "ui/widgets/cards/menu_card_viewer.h"

namespace {

constexpr int kScrollingItems = 6;
constexpr Color kNotOwned{0.63f, 0.63f, 0.63f, 1};

// Compares master IDs, so a copy of the card at any level or grade counts as owned.
bool Owns(const UserInfo& user, int masterCardID) {
  return user.allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

// What a purchase paid, shown over `screen`; then the player's news goes up from it and `bought` refreshes.
Routine ShowBought(Handle<ScenePopupController> screen, Value paid, Callback bought) {
  // An answer without a reward list skips the popup but still refreshes. The screen can close
  // while the popup is open, so it is tested again afterwards; `bought` runs either way and has to
  // test its own objects.
  if (paid.IsList()) co_await ClientUtil::ShowRewardPopup(screen, paid.AsList(), "LABEL_BUY_SUCCESS", "");
  if (screen) screen->SendToFather(EPopupMsg::NewUserInfoReceived, {});
  if (bought) bought();
}

}  // namespace

void StoryCollectionRewardBox::Apply(const Ref<MasterStoryDungeon>& book, const Ref<UserInfo>& player) {
  msd = book;
  user = player;
  rewardList->Apply(book->AllCollectRewards, player);
}

void UIListItemStoryCardCollection::Apply(const Ref<MasterStoryDungeonShopItem>& item) {
  UIListItem::Apply(item);
  msd = item->GetStoryDungeon();
  currencyIcon->SetSprite(item->CurrencyType);
  price->SetText(ToText(item->CurrencyAmount));
  // A stand-alone card built from the product's ID, since the player may not own one. The row's
  // picture, the info box, the purchase question and the detail screen all read it.
  ci = CardInfo::CreateMockCardInfo(-1, item->ProductValue, -1, -1, true, false, 0, -1, true);
  cv->Apply(ci);
}

void UIListItemStoryCardCollection::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  // The player is kept even when the row has no item yet; the drawing then waits for a later call.
  if (!user || !data) return;
  const bool owned = Owns(*user, data->ProductValue);
  // Exactly one of three states results: owned; not owned with a purchase left in the book, which
  // shows the buy button; or not owned with none left. An owned card never offers the button, even
  // if the book still has purchases.
  const bool purchasable = msd && msd->CanPurchase(user);
  collectGroup->SetActive(owned);
  notCollectGroup->SetActive(!owned);
  buyBtn->SetActive(!owned && purchasable);
  notHasRoot->SetActive(!owned && !purchasable);
  cv->SetColor(owned ? Color{} : kNotOwned);
}

// Rows that were not given their screen look for it among their parents, so a row must sit under a
// popup for its messages to get out.
Handle<ScenePopupController> UIListItemStoryCardCollection::Book() {
  return mom ? mom : GetInParents<ScenePopupController>();
}

void UIListItemStoryCardCollection::ShowCardInfo() {
  if (const Handle<ScenePopupController> book = Book()) {
    book->SendToFather(EPopupMsg::ShowCardInfoBox, {Value(Ref<Object>(ci)), cv->GetNode()->WorldPosition()});
  }
}

void UIListItemStoryCardCollection::HideCardInfo() {
  if (const Handle<ScenePopupController> book = Book()) book->SendToFather(EPopupMsg::HideCardInfoBox, {});
}

void UIListItemStoryCardCollection::ShowCardMenu() {
  const Handle<ScenePopupController> book = Book();
  if (!book || !data) return;
  // The info box is taken down first, so that it doesn't linger over the detail screen. That
  // screen loads asynchronously, and the row is tested again before it is used.
  HideCardInfo();
  const Handle<UIListItemStoryCardCollection> self = this;
  ClientUtil::LoadScene<StoryCardMenu>(
      "StoryCardMenu",
      [self](Handle<StoryCardMenu> menu) {
        if (self) menu->Apply(self->user, self, self->cv->GetNode());
      },
      book);
}

// Both tests concern the book as a whole. Whether this very card is owned is shown by
// UpdateUserInfo, which hides the buy button for it.
bool UIListItemStoryCardCollection::CanBuy() const { return msd->CanPurchase(user) && !msd->AllCollect(user); }

std::string UIListItemStoryCardCollection::BuyQuestion() const {
  const Ref<MasterCard> card = ci->GetMasterCard();
  return FormatLocal("FORM_COLLECT_CARD", card ? card->GetName() : "", msd->GetName(), msd->GetRemainPurchaseCnt(user));
}

void UIListItemStoryCardCollection::BuyItem() {
  // The button may be older than the player's data; drawing the row again brings it up to date.
  if (!CanBuy()) return UpdateUserInfo(user);
  const Handle<UIListItemStoryCardCollection> self = this;
  ClientUtil::ShowYesNoPopupBox(BuyQuestion(), Book(), [self] {
    if (self)
      self->Buy(self->Book(), [self] {
        if (self) self->UpdateUserInfo(self->user);
      });
  });
}

// The check of the player's currency comes before the wait box, so a purchase that stops there
// leaves no wait box behind.
void UIListItemStoryCardCollection::Buy(const Handle<ScenePopupController>& screen, Callback bought) {
  if (!screen || !user->OnUsing(data->CurrencyType, data->CurrencyAmount, {.listener = Ref<Object>(screen.Lock())})) {
    return;
  }
  screen->SendToFather(EPopupMsg::WaitBoxOn, {});
  user->CallCloudFunction("BuyStoryShopItem", {{"ShopItemID", data->ID}}, [screen, bought](const CloudResult& result) {
    // A closed screen can no longer pass the message on, so the wait box is taken down through the
    // application services directly.
    if (!screen || screen->sceneClosed) return AppServices::Get().WaitBoxOff();
    screen->SendToFather(EPopupMsg::WaitBoxOff, {});
    if (!result.Succeeded()) {
      screen->SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
      // The card is already sold as far as the server knows, so the caller refreshes as after a
      // success. Other refusals leave the display as it was.
      if (result.ErrNo() == "ALREADY_PURCHASED" && bought) bought();
      return;
    }
    // The refresh is handed on to the routine, so it happens after the reward popup and not
    // before.
    screen->StartRoutine(ShowBought(screen, result.reply.GetOr("Rewards"), bought));
  });
}

// ---- A good that is not a hero ----

void UIListItemStoryDungeonShopBox::Apply(const Ref<MasterStoryDungeonShopItem>& item) {
  UIListItem::Apply(item);
  itemBox->SetBox(item->ProductType, item->ProductValue, 0);
  // Three to a line: the tooltips of the right-hand goods open leftwards.
  tooltip->GetNode()->SetActive(false);
  // The column decides the side: indexes 0, 1 and 2 give 2, 1 and 0, and index 3 starts the next
  // line with 2 again. The values must match the order of the horizon enum.
  tooltip->x = static_cast<TooltipBtn::horizon>(2 - GetIndex() % 3);
  priceIcon->SetSprite(item->CurrencyType);  // "None" for a free good, which shows no currency
  price->SetText(ToText(item->CurrencyAmount));
}

void UIListItemStoryDungeonShopBox::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  if (!user || !data) return;
  // Looked up by the shop item's ID in the purchase history, not by what the player owns, since
  // these goods needn't be cards.
  const bool purchased = user->StoryShopPurchaseHistory.Contains(data->ID);
  if (!IsNullOrEmptyOrNone(data->Name)) {
    // A caption of its own, and the rest as the row last showed it.
    title->SetText(ClientUtil::GetLocalStr(data->Name));
    return;
  }
  DescribeTokenShopProduct(data->ProductType, data->ProductValue, data->CurrencyType == "None", title, tooltip, user,
                           origTooltip);
  buyBtn->SetInteractable(!purchased);
  soldOut->SetActive(purchased);
  for (const Handle<Widget>& widget : disableWhenSoldOut) widget->SetColor(purchased ? disabledColor : Color());
  if (purchased) {
    // Bought before: in place at once, whether or not it has slid in.
    Tween::CancelMoves(itemWidget);
    descWidget->SetAlpha(1);
    itemWidget->SetLocalPosition({});
  }
}

void UIListItemStoryDungeonShopBox::SoldOut() {
  ShowSoldOut(buyBtn, soldOut, disableWhenSoldOut, data->ProductType, tooltip, origTooltip);
}

// The start is a world position but the target is the local origin, so the item's resting place is
// wherever its parent sits. Slot 0 lands after 0.4 + 1 × 0.05 = 0.45 seconds and slot 5 after 0.7;
// the description fades in during the 0.1 seconds after landing.
void UIListItemStoryDungeonShopBox::ShowAppearAnim(Vec3 startPos) {
  descWidget->SetAlpha(0);
  itemWidget->SetWorldPosition(startPos);
  const float seconds = AppearSeconds(data->Slot);
  Tween::Move(itemWidget, {}, seconds).Eased(Ease::OutSine);
  const Handle<Widget> desc = descWidget;
  Tween::Number(descWidget, 0, 1, kFadeSeconds, [desc](float alpha) {
    if (desc) desc->SetAlpha(alpha);
  }).Delay(seconds);
}

// ---- The card detail screen ----

void UIListItemStoryCardMenuItem::Apply(const Ref<CardInfo>& card) {
  UIPopupListItem::Apply(card);
  cardViewer->Apply(card, 0);
}

void UIListItemStoryCardMenuItem::OnStart() {
  cardViewer->PlayAnimation("stand");
  cardViewer->ResumeAnimation();
}

void UIListItemStoryCardMenuItem::SetSortingOrder(int order) { cardViewer->SetSortingOrder(order); }

void StoryCardMenu::Apply(const Ref<UserInfo>& player, const Handle<UIListItemStoryCardCollection>& row,
                          const NodeLike& anchor, Callback) {
  user = player;
  item = row;
  // The list holds a single card, so there is nothing to scroll to.
  if (scroll) scroll->SetEnabled(false);
  const Ref<MasterStoryDungeonShopItem> shopItem = row->data;
  msd = MasterTable::Instance().MasterStoryDungeon.Find(
      [&](const Ref<MasterStoryDungeon>& book) { return book && book->ID == shopItem->DungeonID; });
  // The card on show is the row's stand-alone one, not a card from the player's collection, so
  // neither action has anything to work on.
  enchant->SetInteractable(false);
  evolve->SetInteractable(false);
  price->SetText(ToText(shopItem->CurrencyAmount));
  currencyIcon->SetSprite(shopItem->CurrencyType);
  cards = {row->ci};
  civ->Apply(row->ci, 0);
  csm->UpdateSelectedCardInfo(row->ci, 0, false);
  // The anchor is the node the card flies out from; ShowCardMenu passes the row's own card viewer.
  cardList->Apply(cards, 0, {}, {}, {}, anchor);
  UpdateUI();
}

void StoryCardMenu::UpdateUI() {
  // The row belongs to the screen underneath and can disappear while this one is open.
  if (!item || !item->data || !msd) return;
  const bool owned = Owns(*user, item->data->ProductValue);
  const bool purchasable = msd->CanPurchase(user);
  purchaseRoot->SetActive(!owned && purchasable);
  notHasRoot->SetActive(!owned && !purchasable);
  hasRoot->SetActive(owned);
}

void StoryCardMenu::BuyItem() {
  if (!item || !item->CanBuy()) return;
  const Handle<StoryCardMenu> self = this;
  ClientUtil::ShowYesNoPopupBox(item->BuyQuestion(), this, [self] {
    if (!self || !self->item) return;
    // Passes this screen rather than the book's, so the wait box, refusals and reward appear over
    // the detail view. Afterwards both are redrawn, because the row underneath shows the same
    // card.
    self->item->Buy(self, [self] {
      if (!self) return;
      if (self->item) self->item->UpdateUserInfo(self->user);
      self->UpdateUI();
    });
  });
}

// Not while the cards fly out or back.
bool StoryCardMenu::CanClose() { return !cardList->IsOpening() && !cardList->IsClosing(); }

// A request during the flight is dropped, not remembered: the player has to ask again.
void StoryCardMenu::ReqClose() {
  if (CanClose()) ScenePopupController::ReqClose();
}

void StoryCardMenu::Close() {
  // A second call while the cards fly back is ignored, so the closing runs once.
  if (sceneClosed || cardList->IsClosing()) return;
  for (const Handle<Node>& part : {civ->GetNode(), hasRoot, notHasRoot, purchaseRoot}) part->SetActive(false);
  // Stops an opening that is still running, which would otherwise work against the flight back.
  cardList->StopAllRoutines();
  const Handle<StoryCardMenu> self = this;
  // The real closing waits for the cards to be back. The base class is named explicitly, as a
  // plain Close would enter this override again.
  cardList->Close({}, [self] {
    if (self) self->ScenePopupController::Close();
  });
  // If the list started no flight, there is nothing to wait for and the screen closes at once;
  // otherwise the background fades back alongside the cards.
  if (cardList->IsClosing()) {
    if (bgTween) bgTween->PlayReverse();
  } else {
    ScenePopupController::Close();
  }
}

void StoryShopPage::Apply(const Ref<MasterStoryDungeon>& book, const Ref<UserInfo>& player) {
  msd = book;
  user = player;
  SetActive(true);
  cardList = MasterTable::Instance().MasterStoryDungeonShop.Where([&](const Ref<MasterStoryDungeonShopItem>& item) {
    return item && item->DungeonID == book->ID && item->ProductType == "Card";
  });
  // Six cards stay still; a seventh turns scrolling on.
  if (scroll) scroll->SetEnabled(cardList.Count() > kScrollingItems);
  collectionList->Apply(cardList, user);
  UpdateUserInfo();
}

// With the collection incomplete, only the offer shows. Complete but unclaimed, the claim shows
// while the offer shrinks away. Once claimed, only the rewarded box is left.
void StoryShopPage::UpdateUserInfo() {
  if (!msd) return;
  const bool collected = msd->AllCollect(user);
  const bool taken = user->CheckStoryCollectRewardTakeHistory(msd->ID);
  // The limit is left blank when it no longer matters: everything is collected or no purchase
  // remains.
  purchaseLimitDesc->SetText(
      collected || !msd->CanPurchase(user) ? "" : FormatLocal("STORY_CARD_PURCHASE_CNT", msd->PurchaseLimit));
  for (const Handle<StoryCollectionRewardBox>& box : {beforeComplete, afterComplete, afterRewarded}) {
    box->Apply(msd, user);
  }
  afterComplete->SetActive(collected && !taken);
  afterRewarded->SetActive(collected && taken);
  // Everything collected: the offer shrinks away under the claim.
  beforeComplete->SetActive(!afterRewarded->IsActive());
  if (hideBeforeComplete) {
    // Rewound before it is enabled, so that the shrinking plays from the start. With the
    // collection incomplete it is switched off and set to its first position, which gives the
    // offer its full look again. Without this tweener the offer is simply hidden once all is
    // collected.
    if (afterComplete->IsActive()) hideBeforeComplete->ResetToBeginning();
    hideBeforeComplete->SetEnabled(collected);
    if (!collected) hideBeforeComplete->Sample(0);
  } else {
    beforeComplete->SetActive(beforeComplete->IsActive() && !collected);
  }
  // All rows are redrawn, since one purchase uses up the book's shared allowance and can take the
  // buy button from the others.
  for (const auto& row : collectionList->GetAllItems<UIListItemStoryCardCollection>()) row->UpdateUserInfo(user);
}
