/*
 * Builds the season's shop as a list of lines, each with a view per hero, and passes purchases on
 * to the screen. It works in two passes: Apply binds the table's rows and builds the views, then
 * ApplyUserInfo goes over those views with the player to set ownership marks, buy buttons and
 * timers. A press on a hero goes up to its line, which checks ownership and sends the purchase
 * message. The player is not changed here: a UserInfoUpdated message makes the screen run the
 * second pass again.
 */
#include "features/meta/quests/season_pass_shop.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/services/node_util.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/master_card.h"
#include "data/master/master_table.h"
#include "data/master/shop_banner.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"

namespace {

bool Owns(const UserInfo& user, int masterCardId) {
  return user.allCards.Any([&](const Ref<CardInfo>& card) { return card->MasterCardID == masterCardId; });
}

}  // namespace

// ---- one hero ----

void SeasonPassShopItem::Apply(const Ref<MasterSeasonPassShopItem>& item,
                               const Handle<UIListItem_SeasonPassShopLine>& owner) {
  data = item;
  line = owner;
  itemBox->SetBox("Card", item->MasterCardID, -1);
  const Ref<MasterCard> card = item->GetMasterCard();
  // A row whose card is not found gets an empty name, and its view is still shown.
  cardName->SetText(card ? ClientUtil::GetLocalStr(card->Name) : std::string());
  // The store's price, as the store tells it.
  const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
  // The price label is written only by the answer, so it keeps its former text until then, or for
  // good if there is no screen to ask.
  if (const Handle<ScenePopupController> screen = owner ? owner->Screen() : Handle<ScenePopupController>()) {
    screen->Send(EPopupMsg::GetIapPriceString, {item->MarketItemID, answer});
  }
  ClientUtil::ApplyUIInfos(this, item->UIInfos);
}

void SeasonPassShopItem::UserInfoUpdated(const Ref<UserInfo>& player) {
  if (!data) return;
  // One reading of the server's clock serves both the buy button and the timer, so they judge the
  // same moment.
  const DateTime now = Util::GetServerTime();
  const bool mine = Owns(*player, data->MasterCardID);
  buyBtn->SetActive(data->IsSellable(player, now));
  if (owned) owned->SetActive(mine);
  if (timer) {
    const DateTime end = data->EndDate.ToServerTime();
    // The timer shows only while the hero is still to be had: with end equal to now it is already
    // hidden. The text below is set even then, from a span of zero or less.
    timer->SetActive(!mine && now < end);
    timer->SetText(ClientUtil::GetRemainTimeStr(end - now, false, true));
  }
}

void SeasonPassShopItem::Buy() {
  if (line) line->BuyItem(this);
}

int SeasonPassShopItem::GetMasterCardID() const { return data ? data->MasterCardID : -1; }

std::string SeasonPassShopItem::GetMarketItemID() const { return data ? data->MarketItemID : std::string(); }

// ---- a line ----

Handle<ScenePopupController> UIListItem_SeasonPassShopLine::Screen() const { return father ? father : listener; }

void UIListItem_SeasonPassShopLine::Apply(const Ref<MasterSeasonPassShopLine>& line) {
  UIListItem::Apply(line);
  title->SetText(line->GetName());
  itemTemplate->SetActive(false);
  // A line can be applied again, so the views of the last time are hidden and destroyed, and both
  // lists emptied, before new ones are made. Otherwise its heroes would appear twice.
  for (const Handle<SeasonPassShopItem>& old : shopItems) {
    if (!old) continue;
    old->SetActive(false);
    Destroy(old->GetNode());
  }
  shopItems.Clear();
  cardInfos.Clear();
  for (const Ref<MasterSeasonPassShopItem>& item : line->GetItems()) {
    // A disabled card still gets its view but is left out of cardInfos. Three items with the
    // second disabled give three views and two cards, so an index into one list does not fit the
    // other.
    const Ref<MasterCard> card = item->GetMasterCard();
    // The hero at its highest grade and level, its skills raised.
    if (card && card->isEnabled) {
      cardInfos.Add(CardInfo::CreateMockCardInfo(-1, card->ID, -1, -1, true, false, 0, -1, true));
    }
    const Handle<SeasonPassShopItem> view = Instantiate(itemTemplate, shopItemRoot);
    view->GetNode()->SetLocalPosition({0, 0, 0});
    view->Apply(item, this);
    view->SetActive(true);
    shopItems.Add(view);
  }
  if (const Handle<LayoutContainer> row = shopItemRoot->Get<LayoutContainer>()) row->Reposition();
  ClientUtil::LoadTexture("Map/" + line->BGImg, background);
  ClientUtil::ApplyUIInfos(this, line->UIInfos);
}

void UIListItem_SeasonPassShopLine::ApplyUserInfo(const Ref<UserInfo>& player) {
  userInfo = player;
  // A line without data counts as not complete, and just one of the two roots is active at a time.
  const bool all = data && data->AllCollect(player);
  allCollectRoot->SetActive(all);
  beforeAllCollectRoot->SetActive(!all);
  for (const Handle<SeasonPassShopItem>& item : shopItems) {
    if (item) item->UserInfoUpdated(player);
  }
}

// A hero the player has already is never sold again: the line is only drawn anew.
void UIListItem_SeasonPassShopLine::BuyItem(const Handle<SeasonPassShopItem>& item) {
  if (!item || !userInfo) return;
  if (Owns(*userInfo, item->GetMasterCardID())) return ApplyUserInfo(userInfo);
  if (const Handle<ScenePopupController> screen = Screen()) {
    screen->Send(EPopupMsg::PurchaseProduct, {item->GetMarketItemID()});
  }
}

void UIListItem_SeasonPassShopLine::ShowCardInfos() {
  const Handle<ScenePopupController> screen = Screen();
  if (!screen || cardInfos.Empty()) return;
  // The card screen opens later, so its callback gets copies of what it needs and does not touch
  // this line, which may have been rebuilt or removed by then.
  const Ref<UserInfo> player = userInfo;
  const List<Ref<CardInfo>> cards = cardInfos;
  const Handle<Node> origin = cardPopPos;
  const int layer = GetNode()->Layer();
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [player, cards, origin, screen, layer](Handle<CardMenu> menu) {
        if (!screen) return;
        screen->Send(EPopupMsg::ShowBackBtnUILayer, {Ref<IPopup>(menu.Lock())});
        // Over the shop that lists the line, in its layer.
        ClientUtil::SetLayerRecursive(menu, layer, true);
        menu->SetSort(screen->maxSortOrder + 50);
        menu->SetDepth(screen->maxDepth + 1);
        menu->Open(player, cards, origin, std::make_shared<Dict>(), {}, 0.01f);
      },
      screen);
}

// ---- the screen ----

List<Ref<MasterSeasonPassShopLine>> SeasonPassShop::Lines() {
  return MasterTable::Instance().MasterSeasonPassShopLine.Where(
      [](const Ref<MasterSeasonPassShopLine>& line) { return line && line->IsEnabled(); });
}

void SeasonPassShop::Init(const Ref<UserInfo>& player) {
  user = player;
  lineList->Apply(Lines(), user, this);
  // The lines exist only once the list has been applied, so the player's state is laid over them
  // afterwards.
  for (const Handle<UIListItem_SeasonPassShopLine>& line : lineList->GetAllItems<UIListItem_SeasonPassShopLine>()) {
    line->ApplyUserInfo(user);
  }
}

void SeasonPassShop::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The lines are redrawn from the UserInfo held since Init, not from the message's parameters.
  // Before Init there is nothing to redraw.
  if (msg != EPopupMsg::UserInfoUpdated || !user) return;
  for (const Handle<UIListItem_SeasonPassShopLine>& line : lineList->GetAllItems<UIListItem_SeasonPassShopLine>()) {
    line->ApplyUserInfo(user);
  }
}
