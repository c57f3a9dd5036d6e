/*
 * Sells an event's items for its tokens or for other currencies, in two forms: a page inside a
 * larger pop-up, which reports through its listener, and a shop that is a pop-up itself. Both list
 * one page's items and give each row its index in the event's whole Shop list, because the
 * purchase history and the server call go by that index. A purchase runs from the row to its page
 * or shop, through the payment check and a question, to the cloud function. The reply then marks
 * the row if it is sold out and shows the rewards, and NewUserInfoReceived is sent through the
 * reward pop-up's callback.
 */
#include "features/meta/events/dungeon_event_shop.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "data/master/dungeon_event_popup_info.h"
#include "data/master/event_shop_item.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/mode_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/shop/pack_man_shop.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/shop_box.h"
#include "features/shop/trade_shop.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kToken = "DungeonEventToken";
// The GachaTicket value that brings a second question when the player already owns every legend.
constexpr int kLegendTicket = 69;
// A page with more rows than this shows the scroll view's bottom area.
constexpr int kLongPage = 9;

// The history may be shorter than the shop: an index beyond its end counts as nothing bought. With
// the history [2, 0], item 5 gives 0.
int Bought(const List<int>& history, int index) { return history.GetOr(index, 0); }

const List<int>& HistoryOf(const Ref<DungeonEventInfo>& record) {
  // A static empty list lets a missing record return a reference too. Otherwise the reference
  // points into the record, so the record must outlive its use.
  static const List<int> kNone;
  return record ? record->ShopHistory : kNone;
}

int HighestPage(const MasterDungeonEvent& event) {
  // Starting from 0 means that an empty shop, or one with only negative pages, still gives 0.
  int highest = 0;
  for (const auto& item : event.Shop) highest = std::max(highest, item->ShopPage);
  return highest;
}

// The icon of a price: the event's own token, or the currency's.
std::string CurrencyIcon(const EventShopItemBase& item, int eventID) {
  // For event 7 the token's icon is "DungeonEventToken7"; another currency's icon has the
  // currency's own name.
  return item.CurrencyType == kToken ? Format("{0}{1}", kToken, eventID) : item.CurrencyType;
}

}  // namespace

// ---- A row ----

void UIListItem_EventShopItem::Apply(const Ref<EventShopItemBase>& shopItem) {
  // Only what depends on the item alone is set here. The stock, the lock and the player's count
  // wait for Init, which needs the history.
  UIListItem::Apply(shopItem);
  if (!data) return;
  price->SetText(ToText(data->CurrencyAmount));
  if (highlight) highlight->SetActive(data->Highlight);
}

// Fills the row for one player. `itemIndex` is the item's place in the event's whole Shop list,
// not its place on the page, and `history` is read by it. A locked row can't be bought but still
// shows its item and price.
void UIListItem_EventShopItem::Init(const Ref<UserInfo>& player, int event, int itemIndex, const List<int>& history,
                                    bool locked) {
  if (!data) return;
  const Ref<EventShopItemBase>& item = data;
  eventID = event;
  itemBox->SetBox(item->ProductType, item->ProductValue, -1);
  // A scale of zero or less in the table means normal size.
  itemBox->GetNode()->SetLocalScale(Vec3{1, 1, 1} * (item->ItemScale > 0 ? item->ItemScale : 1.0f));
  if (!GeneralReward(item->ProductType, item->ProductValue).IsAddableType() && itemBox->gemNum) {
    itemBox->gemNum->SetText({});
  }
  priceIcon->SetSprite(CurrencyIcon(*item, eventID));

  // A SellCount of zero or less means unlimited stock. With a SellCount of 3, the third purchase
  // sells the item out; with 0, no number of purchases does.
  const bool sold = Bought(history, itemIndex) >= item->SellCount && item->SellCount > 0;
  buyBtn->SetInteractable(!locked && !sold);
  if (lockedRoot) lockedRoot->SetActive(locked);
  soldOut->SetActive(sold);
  for (const Handle<Widget>& widget : disableWhenSoldOut) widget->SetColor(sold ? disabledColor : Color());

  // A row can be filled again while it is still dropping in. Stopping the old routine keeps it
  // from moving the widget after the new state is set.
  StopRoutine("DropIn");
  if (!sold && showAppearAni) {
    itemWidget->SetAlpha(0);
    // The random part of the offset and of the delay keeps the rows from landing in step.
    itemWidget->GetNode()->SetLocalPosition({0, static_cast<float>(40 + 10 * Util::RandomUnit()), 0});
    StartRoutine(DropIn(static_cast<float>(0.1 + 0.2 * Util::RandomUnit())), "DropIn");
  } else {
    itemWidget->SetAlpha(1);
    itemWidget->GetNode()->SetLocalPosition({});
  }
  // The remaining count is shown only for limited items still on sale. It must be switched before
  // UpdateUserInfo below, which writes the number only while the label is active.
  const bool counted = !sold && item->SellCount > 0;
  purchaseCnt->SetActive(counted);
  if (repositionPrice) PlacePrice(counted);
  UpdateUserInfo(player, itemIndex, history);
}

Routine UIListItem_EventShopItem::DropIn(float delay) {
  co_await Seconds(delay);
  // The fade isn't awaited, so it runs together with the bounce and ends before it.
  Tween::Alpha(itemWidget, 1, 0.1f);
  co_await Tween::MoveY(itemWidget->GetNode(), 0, 0.4f).Eased(Ease::OutBounce);
}

// Moves only the price's height: 0 when the remaining count is shown, -4 when it isn't.
void UIListItem_EventShopItem::PlacePrice(bool underCount) {
  const Vec3 at = price->GetNode()->LocalPosition();
  price->GetNode()->SetLocalPosition({at.x, underCount ? 0.0f : -4.0f, at.z});
}

// Refreshes the title, tooltip and remaining count without replaying the drop-in or changing the
// sold-out and locked state. With a SellCount of 5 and 2 bought, the text gets 3.
void UIListItem_EventShopItem::UpdateUserInfo(const Ref<UserInfo>& player, int itemIndex, const List<int>& history) {
  if (!data) return;
  const Ref<EventShopItemBase>& item = data;
  UIListItemTradeShop::UpdateItem(item->ProductType, item->ProductValue, title, tooltip, player, origTooltip);
  if (purchaseCnt->IsActive()) {
    purchaseCnt->SetText(FormatLocal("CODE_REMAIN_COUNT", item->SellCount - Bought(history, itemIndex)));
  }
}

// Marks the row right after the purchase that used up its stock, without a full Init. The count
// goes and the price moves to its height for rows without one, as Init would leave them.
void UIListItem_EventShopItem::SoldOut() {
  ShowSoldOut(buyBtn, soldOut, disableWhenSoldOut, data ? data->ProductType : std::string(), tooltip, origTooltip);
  purchaseCnt->SetActive(false);
  if (repositionPrice) PlacePrice(false);
}

void UIListItem_EventShopItem::BuyItem() {
  // A callback set on the row comes before the parents, and a page comes before a shop. A row with
  // none of them does nothing.
  if (onBuy) return onBuy(this);
  if (const auto page = GetInParents<DungeonEventShopPage>()) return page->BuyItem(this);
  if (const auto shop = GetInParents<DungeonEventShop>()) shop->BuyItem(this);
}

void UIListItem_EventShopTab::Select() {
  if (const auto page = GetInParents<DungeonEventShopPage>()) page->OnTabSelected(data);
}

void EventDungeonShopPageBtn::SetLabelText(const std::string& text) {
  ToggleBtnBase::SetLabelText(text);
  for (const Handle<Label>& label : PageLabels) label->SetText(text);
}

void EventDungeonShopPageBtn::Select() {
  if (const auto shop = GetInParents<DungeonEventShop>()) shop->OnPageSelected(Idx);
}

// ---- The checks ----

int EventShopChecks::TokensOf(const Ref<DungeonEventInfo>& record) { return record ? record->Token : 0; }

// Tells whether the player can pay for one of the item. Currencies other than the token are left
// to the player's own OnUsing, with the listener passed along.
bool EventShopChecks::CanPay(const Ref<UserInfo>& user, const MasterDungeonEvent& event, const EventShopItemBase& item,
                             const Handle<ScenePopupController>& listener) {
  if (item.CurrencyType != kToken) {
    return user->OnUsing(item.CurrencyType, item.CurrencyAmount, {.listener = listener.Lock()});
  }
  const int have = TokensOf(event.GetEventInfo(user));
  // Having exactly the price is enough. With 30 tokens and a price of 50, the pop-up names the 20
  // that are missing.
  if (have >= item.CurrencyAmount) return true;
  const std::string tokenName = GetLocalStr(Format("{0}{1}", item.CurrencyType, event.ID));
  ClientUtil::ShowPopupBox(FormatLocal("SHORTAGE_EVENTTOKEN", item.CurrencyAmount - have, tokenName), listener);
  return false;
}

// ---- The page ----

void DungeonEventShopPage::Apply(const Ref<UserInfo>& user, const Ref<MasterDungeonEvent>& event) {
  userInfo = user;
  eventInfo = event;
  // The record may be null for a player who has none yet; the history then reads as empty and the
  // tokens as 0.
  userEventInfo = event->GetEventInfo(user);
  const int highest = HighestPage(*event);
  List<int> pages;
  // Pages count from 0 and the highest is included, so a highest page of 2 gives three tabs.
  for (int page = 0; page <= highest; ++page) pages.Add(page);
  // A shop whose items are all off the pages shows no tab.
  if (!event->Shop.Any([](const auto& item) { return item->ShopPage >= 0; })) pages.Clear();
  tabList->Apply(pages, user, listener);
  const Dict& names = event->DungeonPopupInfo->ShopTabNames;
  const List<int>& history = HistoryOf(userEventInfo);
  for (const auto& tab : tabList->GetAllItems<UIListItemToggleBtn>()) {
    // A page's name may be written as a number in the table: it is read as its text.
    const Value* name = names.Find(ToText(tab->data));
    tab->SetTabLabel(name ? GetLocalStr(name->ToString()) : "CODE_STEP");
    if (tab->highlightRewrad) tab->highlightRewrad->SetActive(false);
    // The tab shows the first highlighted item of its page that still has stock; without one, its
    // highlight stays off. The loop runs over the whole shop because the history needs the item's
    // index there.
    for (int index = 0; index < event->Shop.Count(); ++index) {
      const EventShopItemBase& item = *event->Shop[index];
      const bool left = item.SellCount <= 0 || Bought(history, index) < item.SellCount;
      if (item.ShopPage != tab->data || !item.Highlight || !left) continue;
      tab->SetHighlightReward(item.ProductType, item.ProductValue);
      break;
    }
  }
  // Opens on the first page that still has something to sell: if page 0 is sold out and page 1
  // isn't, page 1 is chosen.
  for (const int page : pages) {
    if (!event->PageSoldOut(userEventInfo, page)) {
      OnTabSelected(page);
      break;
    }
  }
  if (scrollView) scrollView->ResetPosition();
}

void DungeonEventShopPage::OnTabSelected(int page) {
  curPage = page;
  for (const auto& tab : tabList->GetAllItems<UIListItemToggleBtn>()) tab->OnClick(page);
  // The rows must be filled before they are counted below for the bottom area.
  FillRows();
  // A page stays under the lock until the page before it is sold out; page 0 has none before it
  // and is never covered. For page 2, only page 1 is checked.
  lockRoot->SetActive(page >= 1 && !eventInfo->PageSoldOut(userEventInfo, page - 1));
  if (scrollViewBottomArea)
    scrollViewBottomArea->SetActive(shopItemList->GetAllItems<UIListItem_EventShopItem>().Count() > kLongPage);
  if (scrollView) scrollView->ResetPosition();
}

void DungeonEventShopPage::FillRows() {
  List<Ref<EventShopItemBase>> items;
  for (const Ref<EventShopItemBase>& item : eventInfo->Shop) {
    if (item->ShopPage == curPage) items.Add(item);
  }
  shopItemList->Apply(items, userInfo, listener);
  for (const auto& row : shopItemList->GetAllItems<UIListItem_EventShopItem>()) {
    // The index is looked up from the row's item. If the shop's pages are [0, 0, 1, 1], the first
    // row of page 1 has index 2, and its history is read there.
    row->Init(userInfo, eventInfo->ID, eventInfo->Shop.IndexOf(row->data), HistoryOf(userEventInfo),
              eventInfo->IsLockedItem(userEventInfo, row->data));
  }
}

void DungeonEventShopPage::BuyItem(const Handle<UIListItem_EventShopItem>& row) {
  // The record is fetched again so that the token count below isn't taken from an earlier state.
  userEventInfo = eventInfo->GetEventInfo(userInfo);
  const EventShopItemBase& item = *row->data;
  if (!EventShopChecks::CanPay(userInfo, *eventInfo, item, listener)) return;
  // The callbacks below run after the player has answered, when the page or the row may be gone.
  // They hold handles and check them before buying.
  const Handle<DungeonEventShopPage> self = this;
  const auto buyOne = [self, row] {
    if (self && row) self->Buy(row, 1);
  };
  // The back button's layer goes once the question stands open, whichever form it takes.
  const auto asked = [self] {
    if (self) self->listener->Send(EPopupMsg::HideBackBtnUILayer, {});
  };
  // An item with a single copy, or a random card, is bought one at a time after a yes or no.
  // Others open the pop-up that asks for a count.
  if (item.SellCount == 1 || item.ProductType == "RandomCard") {
    const auto yes = [self, row, buyOne] {
      if (!self || !row) return;
      const EventShopItemBase& chosen = *row->data;
      // The legend ticket asks once more if the player owns every legend; only the second yes then
      // buys.
      if (chosen.ProductType == "GachaTicket" && chosen.ProductValue == kLegendTicket &&
          OwnsEveryLegend(*self->userInfo)) {
        return ClientUtil::ShowYesNoPopupBox(GetLocalStr("buy_item_HasAllLegendCards"), self->listener, buyOne);
      }
      buyOne();
    };
    const std::string question = FormatLocal("BUY_CONFIRM", row->title->GetText());
    ClientUtil::LoadScene<YesNoPopupBox>(
        "YesNoPopupBox",
        [question, yes, asked](Handle<YesNoPopupBox> box) {
          box->SetSort(1);
          box->Apply(question, yes, {});
          asked();
        },
        listener);
    return;
  }
  const int have =
      item.CurrencyType == kToken ? EventShopChecks::TokensOf(userEventInfo) : userInfo->GetCurrency(item.CurrencyType);
  // The largest count the player can afford, rounded down: 250 tokens at a price of 60 give 4. A
  // free item takes the pop-up's own limit, which also avoids dividing by zero.
  const int most = item.CurrencyAmount > 0 ? have / item.CurrencyAmount : ReqBuyItemPopup::kLargestCount;
  ClientUtil::LoadScene<ReqBuyItemPopup>(
      "ReqBuyItemPopup",
      [self, row, most, asked, player = userInfo, event = eventInfo](Handle<ReqBuyItemPopup> popup) {
        const EventShopItemBase& chosen = *row->data;
        popup->Init(player, New<GeneralReward>(chosen.ProductType, chosen.ProductValue),
                    CurrencyIcon(chosen, event->ID), chosen.CurrencyAmount, most, [self, row](int count) {
                      if (self && row) self->Buy(row, count);
                    });
        asked();
      },
      listener);
}

void DungeonEventShopPage::Buy(const Handle<UIListItem_EventShopItem>& row, int count) {
  // The index and the item are taken before the call, so the reply can still be judged if the row
  // is gone by then.
  const int index = eventInfo->Shop.IndexOf(row->data);
  const Ref<EventShopItemBase> item = row->data;
  listener->Send(EPopupMsg::WaitBoxOn, {});
  const Handle<DungeonEventShopPage> self = this;
  userInfo->CallCloudFunction(
      "BuyDungeonEventShopItem", {{"DungeonEventID", eventInfo->ID}, {"ItemIdx", index}, {"BuyCount", count}},
      [self, row, index, item](const CloudResult& result) {
        if (!self || !self->listener) return;
        const Handle<ScenePopupController> listener = self->listener;
        // The wait box goes before the outcome is read, so a refusal, a sold-out answer and a
        // success all release the screen.
        listener->Send(EPopupMsg::WaitBoxOff, {});
        if (!result.Succeeded()) return listener->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        // A call can succeed and still report that the stock is gone. Applying the page again then
        // rebuilds its tabs and highlights.
        if (result.reply.GetOr("Result").ToString() == "KINGDOM_SHOP_SOLDOUT") {
          listener->Send(EPopupMsg::RequireToastMsg, {GetLocalStr("KINGDOM_SHOP_SOLDOUT")});
          return self->Apply(self->userInfo, self->eventInfo);
        }
        self->userEventInfo = self->eventInfo->GetEventInfo(self->userInfo);
        // The check on SellCount is needed because an unlimited item, with a SellCount of 0, would
        // pass the first comparison after any purchase.
        if (row && Bought(HistoryOf(self->userEventInfo), index) >= item->SellCount && item->SellCount > 0) {
          row->SoldOut();
        }
        listener->Send(EPopupMsg::HideBackBtnUILayer, {});
        const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
        // The routine runs on the listener, and its callback holds only the listener, so neither
        // needs the page to remain.
        listener->StartRoutine(ClientUtil::ShowRewardPopup(listener, rewards, {}, {}, [listener] {
          if (listener) listener->Send(EPopupMsg::NewUserInfoReceived, {});
        }));
      });
}

// ---- The shop on its own ----

void DungeonEventShop::Init(int eventID) { Init(MasterTable::Instance().MasterDungeonEvent[eventID], user); }

void DungeonEventShop::Init(const Ref<MasterDungeonEvent>& event, const Ref<UserInfo>& player) {
  info = event;
  user = player;
  userEventInfo = event->GetEventInfo(user);
  tokenImg->SetSprite(event->GetTokenNameKey());
  if (tokenTooltip) tokenTooltip->TOOLTIP_STRING = event->GetTokenTooltipKey();
  // One item on page -1 turns paging off for the whole shop: every item is listed at once and the
  // page buttons are hidden.
  if (event->Shop.Any([](const auto& item) { return item->ShopPage == -1; })) {
    toggleBtnRoot->SetActive(false);
    selectedPage = -1;
    shopItemList->Apply(event->Shop, user, this);
    FillRows();
    return UpdateUserInfo(user);
  }
  const int highest = HighestPage(*event);
  // Stays one past the last page if every page is sold out. No item has that page, so the list is
  // then empty.
  int first = highest + 1;
  for (int page = 0; page <= highest; ++page) {
    if (!event->PageSoldOut(userEventInfo, page)) {
      first = page;
      break;
    }
  }
  toggleBtnRoot->SetActive(highest > 1);
  for (const Handle<EventDungeonShopPageBtn>& button : pageBtns) {
    // The buttons count from 0 but their labels from 1, so button 0 reads "1". Buttons beyond the
    // highest page are hidden.
    button->SetActive(button->Idx <= highest);
    button->SetLabelText(std::to_string(button->Idx + 1));
  }
  OnPageSelected(first);
  UpdateUserInfo(user);
}

void DungeonEventShop::OnPageSelected(int page) {
  // Choosing the page already shown does nothing, so its rows don't drop in again.
  if (page == selectedPage) return;
  selectedPage = page;
  for (const Handle<EventDungeonShopPageBtn>& button : pageBtns) button->OnClicked(button->Idx == page);
  List<Ref<EventShopItemBase>> items;
  for (const Ref<EventShopItemBase>& item : info->Shop) {
    if (item->ShopPage == page) items.Add(item);
  }
  shopItemList->Apply(items, user, this);
  FillRows();
}

void DungeonEventShop::FillRows() {
  // Serves both the paged and the unpaged list, and fetches the record itself so that a page
  // change shows the current history.
  userEventInfo = info->GetEventInfo(user);
  for (const auto& row : shopItemList->GetAllItems<UIListItem_EventShopItem>()) {
    row->Init(user, info->ID, info->Shop.IndexOf(row->data), HistoryOf(userEventInfo),
              info->IsLockedItem(userEventInfo, row->data));
  }
}

void DungeonEventShop::UpdateUserInfo(const Ref<UserInfo>& player) {
  userEventInfo = info->GetEventInfo(player);
  tokenCount->SetText(std::to_string(EventShopChecks::TokensOf(userEventInfo)));
}

void DungeonEventShop::BuyItem(const Handle<UIListItem_EventShopItem>& row) {
  const EventShopItemBase& item = *row->data;
  // Full stamina is refused before the price is looked at, so the player learns that first even
  // when short of tokens.
  if (item.ProductType == "Stamina" && user->CurStamina() >= user->CurMaxStamina()) {
    return ClientUtil::ShowPopupBox(GetLocalStr("LABEL_SHOP_FULL_STAMINA"), this);
  }
  if (!EventShopChecks::CanPay(user, *info, item, this)) return;
  const Handle<DungeonEventShop> self = this;
  ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", row->title->GetText()), this, [self, row] {
    // The shop or the row may have gone while the question stood open. The item is read from the
    // row again here, and the ticket's second question can follow before the purchase.
    if (!self || !row) return;
    const EventShopItemBase& chosen = *row->data;
    const auto buy = [self, row] {
      if (self && row) self->Buy(row);
    };
    if (chosen.ProductType == "GachaTicket" && chosen.ProductValue == kLegendTicket && OwnsEveryLegend(*self->user)) {
      return ClientUtil::ShowYesNoPopupBox(GetLocalStr("buy_item_HasAllLegendCards"), self, buy);
    }
    buy();
  });
}

void DungeonEventShop::Buy(const Handle<UIListItem_EventShopItem>& row) {
  const int index = info->Shop.IndexOf(row->data);
  const Ref<EventShopItemBase> item = row->data;
  Send(EPopupMsg::WaitBoxOn, {});
  const Handle<DungeonEventShop> self = this;
  // No count is sent here, unlike in the page's call: this shop asks only for a yes or no.
  user->CallCloudFunction(
      "BuyDungeonEventShopItem", {{"DungeonEventID", info->ID}, {"ItemIdx", index}},
      [self, row, index, item](const CloudResult& result) {
        if (!self) return;
        self->Send(EPopupMsg::WaitBoxOff, {});
        if (!result.Succeeded()) return self->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
        if (result.reply.GetOr("Result").ToString() == "KINGDOM_SHOP_SOLDOUT") {
          return self->Send(EPopupMsg::RequireToastMsg, {GetLocalStr("KINGDOM_SHOP_SOLDOUT")});
        }
        self->userEventInfo = self->info->GetEventInfo(self->user);
        if (row && Bought(HistoryOf(self->userEventInfo), index) >= item->SellCount && item->SellCount > 0) {
          row->SoldOut();
        }
        const List<Value> rewards = result.reply.GetOr("Rewards", List<Value>()).AsList();
        self->StartRoutine(ClientUtil::ShowRewardPopup(self, rewards, {}, {}, [self] {
          if (self) self->Send(EPopupMsg::NewUserInfoReceived, {});
        }));
      });
}

void DungeonEventShop::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  NpcFuncPopup::OnMessage(sender, msg, param);
  if (msg != EPopupMsg::UserInfoUpdated) return;
  // Updates the token count and fetches the record that the rows' history is then read from, so it
  // must come before the loop. The rows are refreshed without Init, which would make them drop in
  // again.
  UpdateUserInfo(user);
  for (const auto& row : shopItemList->GetAllItems<UIListItem_EventShopItem>()) {
    row->UpdateUserInfo(user, info->Shop.IndexOf(row->data), HistoryOf(userEventInfo));
  }
}
