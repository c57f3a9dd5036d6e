/*
 * Fills a station with the products of one kind of resource and turns taps into purchase requests.
 * ApplyType looks up the event, the products and the layout for the kind, then hands each visible
 * row its product, the station and the player. A row checks the balance, asks where needed and
 * sends the ChargeProduct call, while wait boxes, toasts and rewards go through the station. A
 * successful purchase leads to NewUserInfoReceived, and UserInfoUpdated makes OnMessage run
 * ApplyType again, so what a row shows lasts only until the next player update.
 */
#include "features/shop/charging_station.h"

#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_table.h"
#include "data/master/purchase_cooltime.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/shop/purchase_popups.h"
#include "features/shop/shop_box.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/screen.h"

namespace {

// A negative ProductValue marks the stamina product that fills up to the maximum. Its amount and
// price are worked out from the player's missing stamina, not read from the table.
bool IsRefill(const MasterChargeProduct& product) {
  return product.ProductType == "Stamina" && product.ProductValue < 0;
}

// Rounds up, so a fraction of the currency costs a whole one: at a rate of 0.3, 7 missing stamina
// come to 2.1 and cost 3. Call it only while stamina is below the maximum, since the result is
// otherwise zero or less.
int RefillPrice(const UserInfo& user) {
  const int missing = user.CurMaxStamina() - user.CurStamina();
  return static_cast<int>(std::ceil(MasterTable::Const()->StaminaPerCash * static_cast<float>(missing)));
}

// A question of a row stands over the station, in the row's layer.
void AskOverStation(const std::string& question, const Handle<ChargingStationPopup>& station, int layer, Callback yes) {
  ClientUtil::LoadScene<YesNoPopupBox>(
      "YesNoPopupBox",
      [question, station, layer, yes](Handle<YesNoPopupBox> box) {
        // This callback can run after the station is gone, so the handle is tested before its
        // order and depth are read. Ten above the station's highest values puts the question over
        // what the station draws: 120 becomes 130.
        box->ApplySceneSortAndDepth("Top", station ? station->maxSortOrder + 10 : ScenePopupController::kUnchanged,
                                    station ? station->maxDepth + 10 : ScenePopupController::kUnchanged, layer);
        box->Apply(question, yes, {});
      },
      station);
}

// The discount is a fraction, not a percentage: 0.25 off 99 gives 74.25, rounded up to 75.
// Rounding up means that a price of 1 or more reaches 0 only with a discount of 1 or more.
int Discounted(int price, double discount) {
  return static_cast<int>(std::ceil((1 - discount) * static_cast<double>(price)));
}

}  // namespace

// ---- the station ----

void ChargingStationPopup::Apply(const std::string& kind, const Ref<UserInfo>& player) {
  // An unknown kind is logged and shown as the stamina station, so the screen is still filled.
  const std::optional<ChargingType> type = TryParseEnum<ChargingType>(kind);
  if (!type) Log::Error("'{0}' is not defined enum {1}", kind, "ChargingType");
  ApplyType(type.value_or(ChargingType::Stamina), player);
}

// Runs on opening and again on each player update, so it sets both layout roots and the ad button
// explicitly instead of relying on how the last run left them.
void ChargingStationPopup::ApplyType(ChargingType kind, const Ref<UserInfo>& player) {
  userInfo = player;
  currType = kind;
  // The enumerator's name is the key to the event, the icon, the text keys and the products'
  // ProductType. Renaming an enumerator without the data breaks all of these lookups.
  const std::string name = EnumName(kind);
  eventInfo = RulesHost::Get().GetCurrEvent().Find(
      [&](const Ref<EnchantEvent>& event) { return event->Atb == "ChargingStation" && event->Param1 == name; });
  if (productDescIcon) ClientUtil::SetTexture(productDescIcon, "ShopIcon", name);
  title->SetText(ClientUtil::GetLocalStr("LABEL_CHARGE_" + Text::ToUpper(name)));
  productTooltip->SetText(ClientUtil::GetLocalStr("CHARGING_STATION_DESC_" + Text::ToUpper(name)));
  if (gaugeChargeRoot) gaugeChargeRoot->SetActive(kind == ChargingType::SkipTicket);
  if (btnChargeRoot) btnChargeRoot->SetActive(kind != ChargingType::SkipTicket);
  staminaAdChargeBtn->SetActive(false);
  // Skip tickets use the gauge with one limited product instead of the list, so the rows below are
  // not filled for them. Without such a product the gauge is hidden.
  if (kind == ChargingType::SkipTicket) {
    const Ref<MasterChargeProduct> product =
        MasterTable::Instance().MasterChargeProduct.Find([](const Ref<MasterChargeProduct>& each) {
          return each->ProductType == "SkipTicket" && each->BuyLimitCount > 0;
        });
    if (gaugeItem) gaugeItem->SetActive(product != nullptr);
    if (gaugeItem && product) gaugeItem->Apply(product, Handle<ChargingStationPopup>(this), player, eventInfo);
    return;
  }

  List<Ref<MasterChargeProduct>> products = MasterTable::Instance().MasterChargeProduct.Where(
      [&](const Ref<MasterChargeProduct>& product) { return product->ProductType == name; });
  // Products fill the rows by position, ordered by table price. With 3 products and 5 rows the
  // last two rows are hidden; products beyond the last row are not shown.
  products.SortBy([](const Ref<MasterChargeProduct>& product) { return product->CurrencyValue; });
  for (int i = 0; i < itemList.Count(); ++i) {
    itemList[i]->SetActive(i < products.Count());
    if (i < products.Count()) itemList[i]->Apply(products[i], Handle<ChargingStationPopup>(this), player, eventInfo);
  }
  // The ad button takes the first row's place, so the stamina product that sorts first is applied
  // above but then hidden.
  if (kind == ChargingType::Stamina && !itemList.Empty()) {
    itemList[0]->SetActive(false);
    staminaAdChargeBtn->SetActive(true);
    staminaAdChargeBtn->Apply(player);
  }
}

void ChargingStationPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // The message must carry the player as its first value. The kind stays as it was, and a closed
  // scene is not filled again.
  if (msg == EPopupMsg::UserInfoUpdated && !param.Empty() && !sceneClosed) {
    ApplyType(currType, param[0].As<Ref<UserInfo>>());
  }
}

void ChargingStationPopup::GoToSocialMenu() { SendToFather(EPopupMsg::OpenNewsFeedPopup); }

// The checks come before the ad, so that nobody watches one without a gain: full stamina ends in a
// toast, and a used-up count ends silently.
void ChargingStationPopup::ReqAdStamina() {
  const UserInfo& user = *userInfo;
  if (user.CurStamina() >= user.CurMaxStamina()) {
    return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("STAMINA_FULL"), 65.0});
  }
  if (MasterTable::Const()->StaminaRechargeByAdMaxCount - user.StaminaRechargeByAdCount <= 0) return;
  // Double members skip the ad: the recharge is requested at once, and the father is told to show
  // that the ad was left out.
  if (user.IsDoubleMember()) {
    ReqAdStamina_();
    if (father) father->OnMessage(Ref<IPopup>(), EPopupMsg::ShowAdRemovedToast, {"RechargeStamina"});
    return;
  }
  const Handle<ChargingStationPopup> self(this);
  // The recharge is requested only from the ad's first callback, bound weakly because the station
  // may close while the ad runs. The second one tells the player that no ad is left.
  AdManager::Instance().ShowAd("RechargeStamina", BindWeak(&ChargingStationPopup::ReqAdStamina_),
                               [self] { ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("NO_MORE_ADS"), self); });
}

void ChargingStationPopup::ReqAdStamina_() {
  Send(EPopupMsg::WaitBoxOn);
  userInfo->CallCloudFunction(
      "RechargeStaminaAd", {}, Bind([this](const CloudResult& result) {
        // The wait box is taken down before the result is looked at, so a refusal does not leave
        // it standing over the station.
        Send(EPopupMsg::WaitBoxOff);
        if (!result.Succeeded()) return Toast(RefusalText(result));
        const Callback refresh = Bind([this] { Send(EPopupMsg::NewUserInfoReceived); });
        StartRoutine(ClientUtil::ShowRewardPopup(this, result.reply.GetOr("Rewards").AsList(), {}, {}, refresh));
      }));
}

// ---- a product ----

void ChargingStationItem::Apply(const Ref<MasterChargeProduct>& product, const Handle<ChargingStationPopup>& station,
                                const Ref<UserInfo>& player, const Ref<EnchantEvent>& event) {
  mcp = product;
  csp = station;
  user = player;
  eventInfo = event;
  title->SetText(product->GetName());
  price->SetText(Format("{0}", product->CurrencyValue));
  const bool refill = IsRefill(*product);
  // Stamina can stand above the maximum, which also counts as full; the missing amount would then
  // be negative.
  const bool full = user->CurStamina() >= user->CurMaxStamina();
  if (disableBuying) disableBuying->SetActive(refill && full);
  if (chargeButton) chargeButton->SetInteractable(!(refill && full));
  // Rows are reused on each refresh, so the icon and the notice return to their defaults before a
  // full refill changes them.
  currencyIcon->SetActive(true);
  disableDesc->SetText({});
  // A refill shows the gap and what it costs: at 40 of 100 stamina and a rate of 0.5, the value
  // reads 60 and the price 30.
  if (refill && !full) {
    price->SetText(Format("{0}", RefillPrice(*user)));
    productValue->SetText(Format("{0}", user->CurMaxStamina() - user->CurStamina()));
  } else if (refill) {
    price->SetText({});
    productValue->SetText({});
    currencyIcon->SetActive(false);
    disableDesc->SetText(ClientUtil::GetLocalStr("STAMINA_FULL"));
  } else {
    productValue->SetText(Format("{0}", product->ProductValue));
  }
  if (currencyIcon->IsActive()) currencyIcon->SetSprite(product->CurrencyType);
  productIcon->SetSprite(product->Img);

  // A sale needs a positive table price and an event that is open for this player at the server's
  // time; a null event means no sale.
  const bool sale = product->CurrencyValue > 0 && event && event->IsOpen(Util::GetServerTime(), user);
  eventRoot->SetActive(sale);
  eventPrice->SetActive(sale);
  saleArrow->SetActive(sale);
  if (sale) {
    eventPrice->SetText(Format("{0}", Discounted(product->CurrencyValue, event->Param2)));
    eventRatio->SetText(FormatLocal("LABEL_DISCOUNT_RATE", event->Param2));
  }
  priceTable->Reposition();
  // Without a description label, a CardExp row ends here and keeps the raw experience as its
  // value.
  if (!desc) return;
  desc->SetText({});
  if (product->ProductType != "CardExp") return;
  // Experience is shown as one item if the constants list an item with exactly this Exp. A
  // matching ProductValue of 500 then reads "1", with the 500 in the description; without a match
  // the raw number stays.
  const auto item = MasterTable::Const()->CardExpItems.Find(
      [&](const Ref<CardExpItemInfo>& each) { return each->Exp == product->ProductValue; });
  if (!item) return;
  productValue->SetText("1");
  desc->SetText(Format("({0} {1})", ClientUtil::GetLocalStr("CODE_EXP"), item->Exp));
}

int ChargingStationItem::RealPrice() const {
  return eventInfo ? Discounted(mcp->CurrencyValue, eventInfo->Param2) : mcp->CurrencyValue;
}

std::string ChargingStationItem::ProductLabel() const {
  return mcp->GetName() + " (" + ClientUtil::GetRewardName(mcp->ProductType, mcp->ProductValue, true, 0) + ")";
}

// A product that supports several at once opens a count picker first and asks afterwards; any
// other checks the balance and asks straight away. Both ways end in RequestCharge.
void ChargingStationItem::OnChargeClicked() {
  const int realPrice = RealPrice();
  const Handle<ChargingStationPopup> station = csp;
  if (mcp->SupportMultiCharge) {
    const auto reward = New<GeneralReward>(mcp->ProductType, mcp->ProductValue);
    // The picker shows experience as one item with the product's own picture, as the row does, and
    // not as an amount.
    if (mcp->ProductType == "CardExp") {
      reward->OverrideImg = mcp->Img;
      reward->RewardValue = 1;
    }
    // The balance is 64-bit, so it is capped before it is narrowed to an int.
    const int held = static_cast<int>(std::min<int64_t>(user->GetCurrency(mcp->CurrencyType), kUnaffordable));
    // The balance limits the count: 250 held at 60 each gives 4.17, so 4. A price of 0 sets no
    // such limit and cannot be divided by, so 99 is used.
    const int largest = realPrice > 0 ? static_cast<int>(std::floor(static_cast<float>(held) / realPrice)) : 99;
    const std::string currency = mcp->CurrencyType;
    const std::string label = ProductLabel();
    const int layer = GetNode()->Layer();
    // Runs once the picker returns a count. The question names the whole price, so 3 at 60 reads
    // 180, and only a yes sends the request.
    const auto onBuy = BindWeak([this, station, realPrice, currency, label, layer](int buyCount) {
      const std::string question =
          FormatLocal("MULTI_BUY_CONFIRM", Format("{0} {1}", realPrice * buyCount, ClientUtil::GetLocalStr(currency)),
                      label, buyCount);
      AskOverStation(question, station, layer, BindWeak(&ChargingStationItem::MultiCharge, buyCount));
    });
    const std::string name = mcp->GetName();
    ClientUtil::LoadScene<ReqBuyItemPopup>(
        "ReqBuyItemPopup",
        [player = user, reward, currency, realPrice, largest, onBuy, name](Handle<ReqBuyItemPopup> popup) {
          popup->Init(player, reward, currency, realPrice, largest, onBuy);
          popup->SetTitle(name);
        },
        station);
    return;
  }
  const ShortagePrompt prompt{.listener = station.Lock(),
                              .sortingLayer = "Top",
                              .sortingOrder = station->maxSortOrder + 10,
                              .depth = station->maxDepth + 10,
                              .layer = GetNode()->Layer()};
  // A false result ends the purchase before the question. The prompt says where a shortage box
  // belongs: ten above the station, in the row's layer.
  if (!user->OnUsing(mcp->CurrencyType, realPrice, prompt)) return;
  AskOverStation(FormatLocal("BUY_CONFIRM", ProductLabel()), station, GetNode()->Layer(),
                 BindWeak(&ChargingStationItem::Charge));
}

void ChargingStationItem::Charge() { MultiCharge(0); }

// A count of 0 is the one product of a plain charge, which does not name a count.
void ChargingStationItem::MultiCharge(int count) { RequestCharge(count, true); }

// The rows' rewards show over the station's own boxes; the gauge's where a reward pop-up shows by itself.
void ChargingStationItem::RequestCharge(int count, bool overStation) {
  const Handle<ChargingStationPopup> station = csp;
  station->Send(EPopupMsg::WaitBoxOn);
  Dict parameters{{"ChargeProductID", mcp->ID}};
  if (count > 0) parameters.Set("ChargeCount", count);
  // Holds the station and not the row, because everything after the answer goes through the
  // station. If that is gone by then, the answer is dropped.
  user->CallCloudFunction("ChargeProduct", parameters, [station, overStation](const CloudResult& result) {
    if (!station) return;
    station->Send(EPopupMsg::WaitBoxOff);
    if (!result.Succeeded()) return station->Toast(RefusalText(result));
    // The station is tested once more, as this runs later than the answer and the station may have
    // closed in between.
    const Callback refresh = [station] {
      if (station) station->Send(EPopupMsg::NewUserInfoReceived);
    };
    const List<Value> rewards = result.reply.GetOr("Rewards").AsList();
    station->StartRoutine(overStation ? ClientUtil::ShowRewardPopup(station, rewards, {}, {}, refresh, false, "Top",
                                                                    station->maxSortOrder + 10, station->maxDepth + 10)
                                      : ClientUtil::ShowRewardPopup(station, rewards, {}, {}, refresh));
  });
}

// ---- the skip tickets' gauge ----

void ChargingStationItem_Gauge::Apply(const Ref<MasterChargeProduct>& product,
                                      const Handle<ChargingStationPopup>& station, const Ref<UserInfo>& player,
                                      const Ref<EnchantEvent>& event) {
  // The base must run first: it writes the texts for a single product, and UpdateUI then
  // overwrites the value, the price and the sale for the chosen count. Each refresh puts the count
  // back to 1.
  ChargingStationItem::Apply(product, station, player, event);
  curPurchaseCnt = 1;
  buyLimit = product->GetRemainBuyCount(player);
  UpdateUI();
}

// Asks the server's clock on each call, so a sale that ends while the screen is open is gone from
// the next total.
bool ChargingStationItem_Gauge::SaleIsOpen() const {
  return mcp->CurrencyValue >= 1 && eventInfo && eventInfo->IsOpen(Util::GetServerTime(), user);
}

int ChargingStationItem_Gauge::Total() const {
  // The product is formed as a double and saturated, so a large count cannot overflow. The
  // discount applies to the sum: 3 at 15 with 0.1 off is 40.5, so 41, where rounding each piece
  // would give 42.
  const int total = SaturateToInt32(static_cast<double>(curPurchaseCnt) * mcp->CurrencyValue);
  return SaleIsOpen() ? Discounted(total, eventInfo->Param2) : total;
}

void ChargingStationItem_Gauge::UpdateUI() {
  if (!mcp) return;
  // Both tests are needed: Minus can bring the count to 0, and Apply sets it to 1 even when the
  // limit leaves nothing.
  purchaseBtn->SetInteractable(curPurchaseCnt >= 1 && buyLimit > 0);
  // The slider holds a fraction: 3 of 10 stands at 0.3. A limit of 0 is taken as 1 here to avoid
  // dividing by zero.
  purchaseSlider->SetValue(static_cast<float>(curPurchaseCnt) / static_cast<float>(std::max(1, buyLimit)), false);
  productValue->SetText(Format("{0}", static_cast<int64_t>(curPurchaseCnt) * mcp->ProductValue));
  const int total = SaturateToInt32(static_cast<double>(curPurchaseCnt) * mcp->CurrencyValue);
  const int64_t held = user->GetCurrency(mcp->CurrencyType);
  price->SetText(Format("{0}", total));
  // Red means that the balance falls short of the full price. An open sale judges again below: 80
  // held against 100 is red, but with 0.25 off the price is 75 and the colour returns to the
  // default.
  price->SetColor(held >= total ? Color() : Color{1, 0, 0, 1});
  const bool sale = SaleIsOpen();
  eventRoot->SetActive(sale);
  eventPrice->SetActive(sale);
  saleArrow->SetActive(sale);
  if (sale) {
    const int discounted = Discounted(total, eventInfo->Param2);
    price->SetColor(held >= discounted ? Color() : Color{1, 0, 0, 1});
    eventPrice->SetText(Format("{0}", discounted));
    eventRatio->SetText(FormatLocal("LABEL_DISCOUNT_RATE", eventInfo->Param2));
  }
  priceTable->Reposition();
  // The countdown is wanted only when nothing is left to buy. A row that is not active in the
  // scene does not start it here; OnEnable does so later.
  if (buyLimit < 1 && IsActiveInScene()) {
    RestartRoutine(UpdateResetTimer(), "UpdateResetTimer");
  } else {
    resetTimer->SetText({});
  }
}

void ChargingStationItem_Gauge::OnEnable() {
  // Enabling can come before the first Apply, when there is no product yet to count down for.
  if (mcp && buyLimit < 1) {
    RestartRoutine(UpdateResetTimer(), "UpdateResetTimer");
  }
}

void ChargingStationItem_Gauge::Plus() {
  // Also pulls a count above the limit back to it: with a limit of 0, the initial 1 becomes 0.
  curPurchaseCnt = curPurchaseCnt < buyLimit ? curPurchaseCnt + 1 : buyLimit;
  UpdateUI();
}

void ChargingStationItem_Gauge::Minus() {
  // The count may go down to 0, at which UpdateUI disables the purchase button.
  curPurchaseCnt = std::max(curPurchaseCnt - 1, 0);
  UpdateUI();
}

void ChargingStationItem_Gauge::Max() {
  curPurchaseCnt = buyLimit;
  UpdateUI();
}

void ChargingStationItem_Gauge::Min() {
  curPurchaseCnt = 1;
  UpdateUI();
}

void ChargingStationItem_Gauge::OnSliderValueChanged() {
  if (!mcp) return;
  // Rounds to the nearest whole count: 0.26 of 10 is 2.6, so 3. UpdateUI then writes 0.3 back,
  // which makes the slider snap to whole counts.
  curPurchaseCnt = static_cast<int>(std::nearbyint(purchaseSlider->GetValue() * static_cast<float>(buyLimit)));
  UpdateUI();
}

// Hides the base's Charge, which is not virtual, so the call must go through the gauge's own type.
// The balance is checked against the discounted total before the request.
void ChargingStationItem_Gauge::Charge() {
  const Handle<ScenePopupController> shortage = father ? father : Handle<ScenePopupController>(csp);
  if (!user->OnUsing(mcp->CurrencyType, Total(), {.listener = shortage.Lock()})) return;
  RequestCharge(curPurchaseCnt, false);
}

// Counts down to the end of the product's cool-down; the limit itself is worked out again at the next fill.
Routine ChargingStationItem_Gauge::UpdateResetTimer() {
  DateTime now = Util::GetServerTime();
  const Ref<PackagePurchaseCountCooltime> entry = user->ChargingStationHistory.Find(
      [&](const Ref<PackagePurchaseCountCooltime>& each) { return each->ShopItemID == mcp->ID; });
  // A product without a history entry skips the loop and only clears the text. The clock is read
  // anew each round instead of subtracting seconds, so late wake-ups do not add up.
  while (entry && entry->Date.ToServerTime() > now) {
    resetTimer->SetText(ClientUtil::GetLocalStr("LABEL_NEXT_CHARGING_TIME") + "\n" +
                        ClientUtil::GetRemainTimeStr(entry->Date.ToServerTime() - now));
    co_await RealSeconds(1);
    now = Util::GetServerTime();
  }
  resetTimer->SetText({});
}

// ---- the ad button ----

void StaminaAdChargeBtn::Apply(const Ref<UserInfo>& player) {
  const ConstValue& rules = *MasterTable::Const();
  const int left = static_cast<int>(rules.StaminaRechargeByAdMaxCount) - player->StaminaRechargeByAdCount;
  runoutAdRechargeRoot->SetActive(left < 1);
  // A member sees all that is left in one number: 20 each with 3 left reads 60. Others see the 20
  // of one ad and the count beside it, such as 3 / 5.
  if (player->IsDoubleMember()) {
    value->SetText(Format("{0}", rules.StaminaRechargeAd * left));
    count->SetActive(false);
    icon->SetSprite(player->GetMembershipBonusIcon("button_icon_13", ""));
  } else {
    value->SetText(Format("{0}", rules.StaminaRechargeAd));
    count->SetActive(true);
    count->SetText(Format("{0} / {1}", left, rules.StaminaRechargeByAdMaxCount));
    icon->SetSprite("button_icon_8");
  }
  // Restarting under one name keeps repeated Apply calls from leaving several timers at work on
  // the label.
  if (left < 1) {
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

Routine StaminaAdChargeBtn::UpdateTimer() {
  // The target is the next midnight by the server's date, fixed before the loop: from 22:30 it
  // counts down an hour and a half.
  const DateTime target = Util::GetServerTime().Date().AddDays(1);
  for (DateTime now = Util::GetServerTime(); target > now; now = Util::GetServerTime()) {
    timer->SetText(FormatLocal("LABEL_CHARG_TIMER", ClientUtil::GetRemainTimeStr(target - now)));
    co_await RealSeconds(1);
  }
}
