#include "features/modes/story/story_shop.h"

#include "battle/model/card_info.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_story_dungeon.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

constexpr int kScrollingItems = 6;
constexpr Color kNotOwned{0.63f, 0.63f, 0.63f, 1};

bool Owns(const UserInfo& user, int masterCardID) {
  return user.allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardID; });
}

Routine ShowBought(Handle<ScenePopupController> book, Value paid, Handle<UIListItemStoryCardCollection> row) {
  if (paid.IsList()) co_await ClientUtil::ShowRewardPopup(book, paid.AsList(), "LABEL_BUY_SUCCESS", "");
  if (book) book->SendToFather(EPopupMsg::NewUserInfoReceived, {});
  if (row) row->UpdateUserInfo(row->user);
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
  ci = CardInfo::CreateMockCardInfo(-1, item->ProductValue, -1, -1, true, false, 0, -1, true);
  cv->Apply(ci);
}

void UIListItemStoryCardCollection::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  if (!user || !data) return;
  const bool owned = Owns(*user, data->ProductValue);
  const bool purchasable = msd && msd->CanPurchase(user);
  collectGroup->SetActive(owned);
  notCollectGroup->SetActive(!owned);
  buyBtn->SetActive(!owned && purchasable);
  notHasRoot->SetActive(!owned && !purchasable);
  cv->SetColor(owned ? Color{} : kNotOwned);
}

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

void UIListItemStoryCardCollection::BuyItem() {
  if (!msd->CanPurchase(user) || msd->AllCollect(user)) return UpdateUserInfo(user);
  const Ref<MasterCard> card = ci->GetMasterCard();
  const std::string question =
      FormatLocal("FORM_COLLECT_CARD", card ? card->GetName() : "", msd->GetName(), msd->GetRemainPurchaseCnt(user));
  const Handle<UIListItemStoryCardCollection> self = this;
  ClientUtil::ShowYesNoPopupBox(question, Book(), [self] {
    if (self) self->Buy();
  });
}

void UIListItemStoryCardCollection::Buy() {
  const Handle<ScenePopupController> book = Book();
  if (!user->OnUsing(data->CurrencyType, data->CurrencyAmount, {.listener = Ref<Object>(book.Lock())})) return;
  book->SendToFather(EPopupMsg::WaitBoxOn, {});
  const Handle<UIListItemStoryCardCollection> self = this;
  user->CallCloudFunction("BuyStoryShopItem", {{"ShopItemID", data->ID}}, [self, book](const CloudResult& result) {
    if (!book || book->sceneClosed) return AppServices::Get().WaitBoxOff();
    book->SendToFather(EPopupMsg::WaitBoxOff, {});
    if (!result.Succeeded()) {
      book->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(result.ErrNo())});
      if (result.ErrNo() == "ALREADY_PURCHASED" && self) self->UpdateUserInfo(self->user);
      return;
    }
    const Value rewards = result.reply.GetOr("Rewards");
    book->StartRoutine(ShowBought(book, rewards, self));
  });
}

void StoryShopPage::Apply(const Ref<MasterStoryDungeon>& book, const Ref<UserInfo>& player) {
  msd = book;
  user = player;
  SetActive(true);
  cardList = MasterTable::Instance().MasterStoryDungeonShop.Where([&](const Ref<MasterStoryDungeonShopItem>& item) {
    return item && item->Enabled && item->DungeonID == book->ID && item->ProductType == "Card";
  });
  if (scroll) scroll->SetEnabled(cardList.Count() > kScrollingItems);
  collectionList->Apply(cardList, user);
  UpdateUserInfo();
}

void StoryShopPage::UpdateUserInfo() {
  if (!msd) return;
  const bool collected = msd->AllCollect(user);
  const bool taken = user->CheckStoryCollectRewardTakeHistory(msd->ID);
  purchaseLimitDesc->SetText(
      collected || !msd->CanPurchase(user) ? "" : FormatLocal("STORY_CARD_PURCHASE_CNT", msd->PurchaseLimit));
  for (const Handle<StoryCollectionRewardBox>& box : {beforeComplete, afterComplete, afterRewarded}) {
    box->Apply(msd, user);
  }
  afterComplete->SetActive(collected && !taken);
  afterRewarded->SetActive(collected && taken);
  // Everything collected: the offer gives way to the claim.
  beforeComplete->SetActive(!afterRewarded->IsActive() && !collected);
  for (const auto& row : collectionList->GetAllItems<UIListItemStoryCardCollection>()) row->UpdateUserInfo(user);
}
