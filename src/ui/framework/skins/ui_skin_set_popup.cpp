/*
 * Shows a skin and its card back as a set beside the single item the player asked for, and sells
 * either. Init stores the data and callbacks and calls Refresh, which fills in prices and buttons.
 * Prices in game currency are worked out at once, while store prices are requested and arrive
 * later as text, each answer updating the sum of the two parts. A set bought with game currency is
 * confirmed, paid for through the cloud and announced after the reward popup; the single item is
 * left to the opener's callback.
 */
#include "ui/framework/skins/ui_skin_set_popup.h"

#include "data/master/master_records.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/skin_prices.h"
#include "data/player/user_info.h"
#include "ui/framework/screen.h"

namespace {

template <class Item>
void ShowDiscount(const Handle<Label>& badge, const Item& item, DateTime now) {
  badge->SetActive(item.IsDiscount(now));
  // A DiscountRatio of 0.3 reads "-30%". The text is set even while the badge is hidden.
  badge->SetText(Format("-{0:0%}", item.DiscountRatio));
}

template <class Item>
int CurrentPrice(const Item& item, DateTime now) {
  // An item without a price counts as 0, so a sum with the other part still works.
  return item.Price ? DiscountedPrice(*item.Price, RunningDiscount(item, now)) : 0;
}

}  // namespace

std::string PriceText(int amount, float discount) {
  return Format("[{0}]{1}[-]", discount > 0 ? "00FF00" : "FFFFFF", amount);
}

// The first number of the text, with commas between thousands and a point before the decimals.
double ReadStorePrice(const std::string& text) {
  // Built once and reused. In "US$1,299.50" it finds "1,299.50"; without the commas this parses as
  // 1299.5.
  static const Pattern number(R"(-?\d{1,3}(?:,\d{3})*(?:\.\d+)?)");
  const auto match = number.Find(text);
  if (!match) return 0;
  std::string digits = match->groups[0];
  std::erase(digits, ',');
  return Text::TryParseDouble(digits).value_or(0);
}

void UISkinSetPopup::Init(const Ref<UserInfo>& player, const Ref<MasterUISkinSet>& set,
                          const Ref<MasterIAPItemEx>& item, Callback buyItem, Callback preview,
                          Callback cancelPreview) {
  user = player;
  setInfo = set;
  info = item;
  onBuy = std::move(buyItem);
  onPreview = std::move(preview);
  onCancelPreview = std::move(cancelPreview);
  Refresh();
}

// Also runs after a refused purchase, so prices and discounts are worked out anew for the current
// server time.
void UISkinSetPopup::Refresh() {
  const Ref<MasterUISkin> skinPart = Tables().UISkin[setInfo->UISkinID];
  const Ref<MasterCardBack> backPart = Tables().MasterCardBack[setInfo->CardBackID];
  // The class of the wanted item decides which half is sold alone and which one is "the other".
  const bool wantsSkin = info.Is<MasterUISkin>();
  const DateTime now = Util::GetServerTime();
  const float setDiscount = RunningSetDiscount(*setInfo, now);
  skin->SetTexture(Texture::Load(skinPart->Img));
  cardBack->SetTexture(Texture::Load(backPart->Img));
  // Cleared before any price is requested, so ShowStoreSum waits for a new answer instead of
  // adding up an old one.
  otherStorePrice_.reset();
  SetBtn(*setInfo, setBuyBtn, setBuyBtn_IAP, setPrice, setPrice_IAP, setPriceIcon, setDiscount);
  SetBtn(*info, buyBtn, buyBtn_IAP, price, price_IAP, priceIcon,
         wantsSkin ? RunningDiscount(*skinPart, now) : RunningDiscount(*backPart, now));
  ShowDiscount(skinDiscount, *skinPart, now);
  ShowDiscount(cardBackDiscount, *backPart, now);
  buyDesc->SetText(GetLocalStr(wantsSkin ? "BUY_ONLY_UI_SKIN" : "BUY_ONLY_CARD_BACK"));

  // Outside the store the comparison price is known at once: parts at 60 and 40 show 100, in green
  // while the set has a discount.
  if (setInfo->MarketItemID.empty()) {
    return oriPrice->SetText(PriceText(CurrentPrice(*skinPart, now) + CurrentPrice(*backPart, now), setDiscount));
  }
  // The wanted item's store price is already requested through SetBtn, so only the other part's is
  // still needed for the sum.
  const Ref<MasterIAPItemEx> other = wantsSkin ? Ref<MasterIAPItemEx>(backPart) : Ref<MasterIAPItemEx>(skinPart);
  AskStorePrice(*other, BindWeak([this](std::string text) {
    otherStorePrice_ = std::move(text);
    ShowStoreSum();
  }));
}

// Shows one of the two buttons, depending on whether the item is a store product, and fills the
// matching price label.
void UISkinSetPopup::SetBtn(const MasterIAPItemEx& item, const Handle<Button>& btn, const Handle<Button>& btn_IAP,
                            const Handle<Label>& priceText, const Handle<Label>& priceText_IAP,
                            const Handle<Sprite>& icon, float discountRatio) {
  const bool inStore = !item.MarketItemID.empty();
  btn->SetActive(!inStore);
  btn_IAP->SetActive(inStore);
  if (inStore) {
    // The label is captured by value, as the answer can come after this call has returned.
    AskStorePrice(item, BindWeak([this, priceText_IAP](std::string text) {
                    priceText_IAP->SetText(std::move(text));
                    ShowStoreSum();
                  }));
  } else if (item.Price) {
    priceText->SetText(PriceText(DiscountedPrice(*item.Price, discountRatio), discountRatio));
    icon->SetSprite(item.Price->RewardType);
  }
}

void UISkinSetPopup::AskStorePrice(const MasterIAPItemEx& item, CallbackObject<std::string> answer) {
  Send(EPopupMsg::GetIapPriceString, {item.MarketItemID, std::move(answer)});
}

// The store's answers come in any order.
void UISkinSetPopup::ShowStoreSum() {
  // Each answer calls this again, so the last one to arrive brings the complete sum.
  if (!otherStorePrice_) return;
  static const Pattern currencySign(R"(\p{Sc})");
  // The parts are added as plain numbers, so the currency sign is taken from the set's price text:
  // "$4.99" and "$3.99" with a set priced in "$" give "$8.98".
  const auto sign = currencySign.Find(setPrice_IAP->GetText());
  oriPrice_IAP->SetText(Format("{0}{1:#,0.##}", sign ? sign->groups[0] : "",
                               ReadStorePrice(price_IAP->GetText()) + ReadStorePrice(*otherStorePrice_)));
}

void UISkinSetPopup::Buy() {
  // Called before closing, since OnDestroy drops the callbacks.
  onBuy();
  Close();
}

void UISkinSetPopup::BuySet() {
  if (!setInfo->MarketItemID.empty()) return Send(EPopupMsg::PurchaseProduct, {setInfo->MarketItemID});
  const std::string name = FormatLocal("SKIN_SET_NAME", Tables().UISkin[setInfo->UISkinID]->GetName());
  ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", name), this, BindWeak(&UISkinSetPopup::PurchaseSet));
}

void UISkinSetPopup::PurchaseSet() {
  // One moment serves for the amount and both discount flags, so what is checked here agrees with
  // what the server is told.
  const DateTime now = Util::GetServerTime();
  const int amount = DiscountedPrice(*setInfo->Price, RunningSetDiscount(*setInfo, now));
  if (!user->OnUsing(setInfo->Price->RewardType, amount, {.listener = this})) return;
  SendToFather(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("BuyUISkinSet",
                          {{"UISkinSetID", setInfo->ID},
                           {"UISkinDiscount", Tables().UISkin[setInfo->UISkinID]->IsDiscount(now)},
                           {"CardBackDiscount", Tables().MasterCardBack[setInfo->CardBackID]->IsDiscount(now)}},
                          Bind(&UISkinSetPopup::OnSetBought));
}

void UISkinSetPopup::OnSetBought(const CloudResult& result) {
  // Comes before the closed check, so the wait box goes away even if this popup closed during the
  // call.
  SendToFather(EPopupMsg::WaitBoxOff);
  if (sceneClosed) return;
  if (!result.Succeeded()) {
    Toast(RefusalText(result));
    return Refresh();
  }
  // Runs when the reward popup is done. The popup closes first, then the opener gets the new user
  // info before it hears of the two parts.
  const Callback announce = Bind([this] {
    Close();
    SendToFather(EPopupMsg::NewUserInfoReceived);
    SendToFather(EPopupMsg::UISkinAdded, {setInfo->UISkinID});
    SendToFather(EPopupMsg::CardBackAdded, {setInfo->CardBackID});
  });
  StartRoutine(ClientUtil::ShowRewardPopup(father, result.reply["Rewards"].AsList(), {}, {}, announce));
}

// While it is hidden a preview is running, and that ends first.
void UISkinSetPopup::ReqClose() {
  if (IsActive()) return ScenePopupController::ReqClose();
  // The popup stays open here; it only asks the opener to end the running preview.
  onCancelPreview();
}

void UISkinSetPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // Once either part has been bought the set offer no longer fits, so the popup closes.
  if (!sceneClosed && (msg == EPopupMsg::UISkinAdded || msg == EPopupMsg::CardBackAdded)) Close();
}
