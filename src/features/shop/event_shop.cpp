/*
 * Shows the goods of the player's running event shop, keeps them current and sells them. The panel
 * makes its places once, then hands them the player's `CurEventShop` record on enabling and
 * whenever user data is updated; a place redraws when the record's refresh count has changed. A
 * tap on a place fills the purchase box, which sends the order and tells the place to look sold.
 * The timed and paid refreshes do not read goods from the server's reply: new goods reach the
 * screen through the user data event.
 */
#include "features/shop/event_shop.h"

#include "core/colors.h"
#include "core/math_util.h"
#include "core/radio_station.h"
#include "core/server_clock.h"
#include "core/services/node_util.h"
#include "core/time_text.h"
#include "data/client/game_server_client.h"
#include "data/master/general_reward.h"
#include "data/master/master_token_shop.h"
#include "data/master/record_helpers.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/pack_man_shop.h"
#include "features/shop/shop_box.h"
#include "platform/device/preferences.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/popup_controller.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr const char* kShopIconAtlas = "ShopIcon";

// Records leave a value out in two ways, as an empty text or as the word "None".
bool IsSet(const std::string& text) { return !text.empty() && text != "None"; }
// The missing currency makes a good free, not its amount: 0 of a real currency still counts as a
// price.
bool IsFree(const EventShopItemInfo& item) { return item.CurrencyType == "None"; }

// The records give six digits alone: "FFCC00" is parsed as "#FFCC00FF", fully opaque.
Color HtmlColor(const std::string& sixDigits) { return ClientUtil::ParseColor("#" + sixDigits + "FF"); }

// The item box of a good: its reward, or the shop's own icon of it where the good names one.
void ShowGood(const Handle<ItemBox>& box, const EventShopItemInfo& item) {
  box->SetBox(New<GeneralReward>(item.ProductType, item.ProductValue));
  if (IsSet(item.Icon)) box->SetTexture(kShopIconAtlas, item.Icon);
}

Handle<ScenePopupController> ScreenAbove(const Component& component) {
  return component.GetInParents<ScenePopupController>();
}

}  // namespace

// ---- a place ----

void EventShopItem::Apply(const Ref<EventShopInfo>& shop, int index) {
  // User data updates also reach places whose goods have not turned. Returning early spares them
  // another drop-in and keeps the look that `SoldOut` gave them.
  if (eShopInfo && itemInfo && idx == index && eShopInfo->TotalRefreshCount == shop->TotalRefreshCount) return;
  eShopInfo = shop;
  idx = index;
  // The index is not checked here; `UpdateItems_` passes values below the number of goods.
  itemInfo = shop->SellList[index];
  Apply_();
}

void EventShopItem::Apply_() {
  const EventShopItemInfo& item = *itemInfo;
  const Ref<MasterEventShop> master = eShopInfo->GetMasterEventShop();
  const Ref<UserInfo> user = AppServices::CurrentUser();
  ShowGood(itemBox, item);
  // Places are reused, so the last good's tooltip goes first; a good with its own name leaves it
  // hidden.
  tooltip->GetNode()->SetActive(false);
  // Three places make a row, and columns 0, 1, 2 become 2, 1, 0: place 5 is in column 2 and gets
  // 0.
  tooltip->x = static_cast<TooltipBtn::horizon>(2 - idx % 3);

  // The story shop's captions: heroes and runes by name with their tooltips, anything else by its amount, which a
  // free good shows multiplied, in green, to a player of two memberships, as the server pays it to them.
  if (IsSet(item.Name)) {
    title->SetText(ClientUtil::GetLocalStr(item.Name));
  } else {
    DescribeTokenShopProduct(item.ProductType, item.ProductValue, IsFree(item), title, tooltip, user, origTooltip);
  }

  // Event tokens take the event's own picture. Any other currency's type doubles as its sprite
  // name, and so does "EventToken" when the master record is missing.
  priceIcon->SetSprite(item.CurrencyType == "EventToken" && master ? master->TokenImg : item.CurrencyType);
  const bool free = IsFree(item);
  price->SetActive(!free);
  freeLabel->SetActive(free);
  freeIcon->SetActive(free && !item.SoldOut);
  if (memberShipIcon) {
    const bool member = free && user && user->GetMembershipCount() > 1;
    memberShipIcon->SetActive(member);
    if (member) memberShipIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_13"));
  }
  if (!free) price->SetText(ToText(item.CurrencyAmount));

  buyBtn->SetInteractable(!item.SoldOut);
  soldOut->SetActive(item.SoldOut);
  for (const Handle<Widget>& widget : disableWhenSoldOut) widget->SetColor(item.SoldOut ? disabledColor : Color());

  // A drop-in still waiting out its delay for the former good would otherwise start on this one.
  StopRoutine("DropIn");
  if (item.SoldOut) {
    // An interrupted drop-in may have left the place faded or raised, so a sold good is put at
    // rest explicitly.
    itemWidget->SetAlpha(1);
    itemWidget->GetNode()->SetLocalPosition({});
    return;
  }
  // Random height and delay keep the places from falling in step: a draw of 0.5 gives a height of
  // 45, and one of 0.5 for the delay gives 0.125 seconds.
  const float height = static_cast<float>(40 + 10 * Util::RandomUnit());
  itemWidget->SetAlpha(0);
  itemWidget->GetNode()->SetLocalPosition({0, height, 0});
  StartRoutine(DropIn(static_cast<float>(0.25 * Util::RandomUnit())), "DropIn");
}

Routine EventShopItem::DropIn(float delay) {
  co_await Seconds(delay);
  // The fade is not awaited, so it runs during the first 0.1 of the fall's 0.4 seconds.
  Tween::Alpha(itemWidget, 1, 0.1f);
  co_await Tween::MoveY(itemWidget->GetNode(), 0, 0.4f).Eased(Ease::OutBounce);
}

void EventShopItem::BuyItem() {
  if (!itemInfo || IsFree(*itemInfo) || !esBuyPopup) return;
  // The place passes itself along: the box copies its caption and tooltip and later reports the
  // sale to it.
  esBuyPopup->Apply(eShopInfo, idx, Handle<EventShopItem>(this));
}

// Changes the look alone and leaves the record's `SoldOut` flag as it is. The box calls it after a
// purchase and after a sold-out refusal.
void EventShopItem::SoldOut() {
  ShowSoldOut(buyBtn, soldOut, disableWhenSoldOut, itemInfo ? itemInfo->ProductType : std::string(), tooltip,
              origTooltip);
  freeIcon->SetActive(false);
}

// ---- the purchase box ----

void EventShopBuy::Apply(const Ref<EventShopInfo>& shop, int index, const Handle<EventShopItem>& slot) {
  // Kept for later: `Buy` runs on a separate tap and `OnBought` on the server's reply, and both
  // read these fields.
  shopInfo = shop;
  idx = index;
  owner = slot;
  const EventShopItemInfo& item = *shop->SellList[index];
  if (IsFree(item)) return Buy();
  ShowGood(itemBox, item);
  // Captions may break over two lines, but here they stand inside a sentence, so "Rune\nx5"
  // becomes "Rune x5".
  product->SetText(FormatLocal("KINGDOM_SHOP_PRODUCT", Text::Replace(slot->title->GetText(), "\n", " ")));
  const Ref<MasterEventShop> master = shop->GetMasterEventShop();
  price->SetText(
      FormatLocal("KINGDOM_SHOP_PRICE", master ? master->GetTokenName() : std::string(), item.CurrencyAmount));
  if (tooltip) {
    // The place has already worked out whether its good has a tooltip and what it says, so both
    // are copied.
    const bool shown = slot->tooltip->GetNode()->IsActive();
    tooltip->GetNode()->SetActive(shown);
    tooltip->SetDesc(slot->tooltip->desc);
  }
  GetNode()->SetActive(true);
}

void EventShopBuy::Cancel() { GetNode()->SetActive(false); }

void EventShopBuy::Buy() {
  const EventShopItemInfo& item = *shopInfo->SellList[idx];
  if (!IsFree(item)) {
    const Ref<UserInfo> user = AppServices::CurrentUser();
    // A false answer ends the purchase before anything is sent, and the box stays open.
    if (!user || !user->OnUsing(item.CurrencyType, item.CurrencyAmount, {.listener = ScreenAbove(*this).Lock()}))
      return;
  }
  // A place number means something only within one draw of the goods, so the refresh count goes
  // with it.
  GameServerClient::Instance().CallCloudFunc("BuyEventShopItem",
                                             BindWeak([this](bool success, Dict& reply) { OnBought(success, reply); }),
                                             {{"MasterEventShopID", shopInfo->MasterEventShopID},
                                              {"TotalRefreshCount", shopInfo->TotalRefreshCount},
                                              {"ItemIdx", idx}});
}

// No reward pop-up: the place's sold-out look says that it was bought.
void EventShopBuy::OnBought(bool success, const Dict& reply) {
  // The box closes on success and refusal alike; what follows concerns the place and the toast.
  GetNode()->SetActive(false);
  if (success) {
    if (owner) owner->SoldOut();
    return;
  }
  const Value* error = reply.Find("ErrNo");
  if (!error) return;
  AppServices::Get().Toast(ClientUtil::GetLocalStr(error->ToString()), 110, 1.5f);
  // Someone holding an outdated view gets the toast, and the place then looks as it does after a
  // purchase.
  if (error->ToString() == "KINGDOM_SHOP_SOLDOUT" && owner) owner->SoldOut();
}

// ---- the token display ----

void EventShopTooltip::OnEnable() {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  const Ref<MasterEventShop> master = user && user->CurEventShop ? user->CurEventShop->GetMasterEventShop() : nullptr;
  // Without a running event nothing is subscribed and the widgets keep what the scene gave them.
  if (!master) return;
  if (IsSet(master->SimpleTokenImg)) eventTokenIcon->SetSprite(master->SimpleTokenImg);
  if (eventIcon && IsSet(master->EventIcon)) eventIcon->SetSprite(master->EventIcon);
  if (IsSet(master->EventTooltip)) tooltipBtn->SetDesc(ClientUtil::GetLocalStr(master->EventTooltip));
  RadioStation::OnUserDataUpdated.Subscribe(this, &EventShopTooltip::UpdateTokenCount);
  // Lets `OnDisable` undo the subscription just when `OnEnable` got far enough to make it.
  listening = true;
  // The event reports later changes, so the present count is drawn by hand.
  UpdateTokenCount(user);
}

void EventShopTooltip::OnDisable() {
  if (listening) RadioStation::OnUserDataUpdated.Unsubscribe(this, &EventShopTooltip::UpdateTokenCount);
  listening = false;
}

void EventShopTooltip::UpdateTokenCount(const Ref<UserInfo>& user) {
  if (user) eventTokenCount->SetText(FormatLocal("ItemDesc", user->EventToken));
}

// ---- the panel ----

void EventShop::OnCreate() {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  // An empty record stands in for a missing one, so the rest of the panel can read `shopInfo`
  // without null checks; `mes` still needs them.
  shopInfo = user && user->CurEventShop ? user->CurEventShop : New<EventShopInfo>();
  mes = shopInfo->GetMasterEventShop();
  pc = GetInParents<PopupController>();
  itemTemplate->GetNode()->SetActive(false);
  refreshToken->SetActive(shopInfo->Refreshable);
  refreshPriceToken->SetText(ToText(shopInfo->RefreshPriceET));
  // All places are made here and reused for every later draw. The template is hidden by now, so
  // its copies are switched on one by one.
  for (int i = 0; i < kSlots; ++i) {
    const Handle<EventShopItem> slot = Instantiate(itemTemplate, grid->GetNode());
    ClientUtil::InitTransform(slot->GetNode());
    slot->GetNode()->SetActive(true);
    slot->GetNode()->SetName(Format("ShopItem{0}", i));
    createdItems.Add(slot);
  }
  grid->Reposition();
  InitEventSceneUI();
}

void EventShop::OnEnable() {
  RadioStation::OnUserDataUpdated.Subscribe(this, &EventShop::UpdateItems);
  // Goods may have turned while the panel was off and not listening, so they are read anew on each
  // enabling.
  UpdateItems_();
  RestartRoutine(RefreshTimer(), "RefreshTimer");
}

void EventShop::OnDisable() { RadioStation::OnUserDataUpdated.Unsubscribe(this, &EventShop::UpdateItems); }

void EventShop::InitEventSceneUI() {
  if (!mes) return;
  const Ref<UserInfo> user = AppServices::CurrentUser();
  refreshBtnIcon->SetSprite(mes->TokenImg);
  eventTokenImg->SetSprite(mes->TokenImg);
  if (user) eventTokenCount->SetText(ToText(user->EventToken));
  topRoof->SetSprite(IsSet(mes->TopRoof) ? mes->TopRoof : "kingdomshop_006");
  if (!IsSet(mes->TopDeco)) {
    topDeco->GetNode()->SetActive(false);
  } else {
    // The sprite is set before the texture is read below, so the ratio belongs to the new picture.
    // The node keeps its own depth, as the record gives x and y alone.
    topDeco->SetSprite(mes->TopDeco);
    const Vec3 at = topDeco->GetNode()->LocalPosition();
    topDeco->GetNode()->SetLocalPosition({mes->DecoPosX, mes->DecoPosY, at.z});
    // Width over height, as the shop's layouts were drawn for.
    const Ref<Texture>& picture = topDeco->GetTexture();
    // A picture of 300 by 200 gives 1.5; the division is done in double, since whole numbers would
    // give 1. A missing picture or a height of 0 gives 1.0.
    const double ratio = picture && picture->Height() > 0 ? double{picture->Width()} / picture->Height() : 1.0;
    topDeco->SetSize({static_cast<float>(mes->DecoSize), static_cast<float>(static_cast<int>(mes->DecoSize * ratio))});
  }
  eventShopTitle->SetText(mes->GetDesc());
  eventShopTitle->applyGradient = true;
  eventShopTitle->gradientTop = HtmlColor(mes->TitleColorUpper);
  eventShopTitle->gradientBottom = HtmlColor(mes->TitleColorLower);
  eventShopTitle->outline = HtmlColor(mes->TitleColorOutlineColor);
  eventShopTitleBg->SetSprite(mes->DescBG);
}

void EventShop::UpdateItems_() {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  // An update may bring a new record object. If the player no longer has a shop, the last one
  // stays on show.
  if (user && user->CurEventShop) shopInfo = user->CurEventShop;
  const int goods = shopInfo->SellList.Count();
  // The smaller count bounds the loop: 7 goods fill places 0 to 6 and the last two are hidden
  // below, while 12 goods fill nine and leave nothing to hide.
  for (int i = 0; i < std::min(goods, createdItems.Count()); ++i) {
    createdItems[i]->GetNode()->SetActive(true);
    createdItems[i]->Apply(shopInfo, i);
  }
  grid->Reposition();
  for (int i = goods; i < createdItems.Count(); ++i) createdItems[i]->GetNode()->SetActive(false);
  // Remembers on the device which draw of goods was last shown.
  Preferences::SetInt("EventShop", shopInfo->TotalRefreshCount);
}

void EventShop::UpdateItems(const Ref<UserInfo>& user) {
  UpdateItems_();
  if (user) eventTokenCount->SetText(ToText(user->EventToken));
}

Routine EventShop::RefreshTimer() {
  const std::string format = ClientUtil::GetLocalStr(shopInfo->Refreshable ? "LABEL_KINGDOM_SHOP_REMAIN_TIME1"
                                                                           : "LABEL_KINGDOM_SHOP_REMAIN_TIME2");
  // A run stopped while its request was out may have left this true, and the new loop would then
  // stand still.
  waiting = false;
  while (true) {
    while (waiting) co_await NextFrame();
    // Read from `shopInfo` on every pass, so a new date takes effect without restarting the
    // routine.
    const TimeSpan remaining = shopInfo->NextRefreshDate.ToServerTime() - Util::GetServerTime();
    remainTime->SetText(Format(format, ClientUtil::GetRemainTimeStr(remaining)));
    if (remaining < TimeSpan()) {
      if (!shopInfo->Refreshable) co_return;
      // Holds the loop until the reply, so one request is out at a time. The reply clears it even
      // on failure, and if the date is still past, the next pass asks again.
      waiting = true;
      GameServerClient::Instance().CallCloudFunc("RefreshKingdomShopByTime",
                                                 BindWeak([this](bool, Dict&) { waiting = false; }));
    }
    co_await Seconds(1);
  }
}

void EventShop::RefreshShopET() {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  if (!user || !mes) return;
  const Handle<ScenePopupController> screen = ScreenAbove(*this);
  const Handle<EventShop> self(this);
  const std::string question =
      FormatLocal("CHANGE_EVENT_SHOP", mes->GetTokenName(), shopInfo->RefreshPriceET, user->EventToken);
  ClientUtil::ShowYesNoPopupBox(question, screen, [self, user, screen] {
    // The answer may come after the panel is gone, so its handle is tested before use.
    if (!self) return;
    if (user->OnUsing("EventToken", self->shopInfo->RefreshPriceET, {.listener = screen.Lock()}))
      self->SendRefreshEventShop("EventToken");
  });
}

void EventShop::SendRefreshEventShop(const std::string& priceType) {
  // Nothing is drawn from the reply; a raised refresh count in the updated user data makes the
  // places redraw.
  GameServerClient::Instance().CallCloudFunc("RefreshEventShop", [](bool, Dict&) {}, {{"PriceType", priceType}});
}

// ---- the page ----

bool ShopPage_Festival::IsOpen(const Ref<UserInfo>& player) {
  // A running event is not enough: a shop with an empty list of goods also counts as closed.
  return player && player->CurEventShop && player->CurEventShop->GetMasterEventShop() &&
         !player->CurEventShop->SellList.Empty();
}

void ShopPage_Festival::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  if (!IsOpen(player)) RemoveThisPage();
}
