/*
 * Runs the popups around a purchase: picking a count, offering an advert, confirming a trade or a
 * store product, listing what came of it and offering to tell friends. A caller fills a popup
 * through Init or Apply, or through the static Ask for a store product, and hands over callbacks
 * that the buttons run before or after closing. The store's question is built on a layout that its
 * Init puts back first, so content, currency and description have to be applied after that. Only
 * the rank offer calls the server from here; prices and toasts are asked of the father popup.
 */
#include "features/shop/purchase_popups.h"

#include "battle/model/card_info.h"
#include "core/services/textures.h"
#include "core/text_util.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_iap_item.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/record_helpers.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/cash_charge.h"
#include "platform/device/preferences.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

// Looks for one enabled, summonable card of tier 3 that the player lacks, comparing by card id.
// With no such card in the table at all, the answer is true.
bool OwnsEveryLegend(const UserInfo& user) {
  return !MasterTable::Instance().MasterCard.Any([&](const Ref<MasterCard>& card) {
    return card && card->isEnabled && card->Gachable && card->Tier == 3 &&
           !user.allCards.Any([&](const Ref<CardInfo>& owned) { return owned->MasterCardID == card->ID; });
  });
}

// `unit` must not be null, as its name and values are read here and on each later refresh.
// UpdateUI comes last because it works from the reward, price and count held in the fields.
void ReqBuyItemPopup::Init(const Ref<UserInfo>& player, const Ref<GeneralReward>& unit, const std::string& currency,
                           int unitPrice, int purchaseMax, std::function<void(int)> onBuyFunc) {
  onBuy = std::move(onBuyFunc);
  user = player;
  rewardData = unit;
  CurrencyType = currency;
  CurrencyValue = unitPrice;
  // A caller's limit of 250 becomes 99, and one of 5 stays 5.
  buyLimit = std::min(kLargestCount, purchaseMax);
  amountInput->SetText(ToText(reqAmount), false);
  title->SetText(unit->GetName());
  currencyIcon->SetSprite(currency);
  UpdateUI();
}

void ReqBuyItemPopup::SetTitle(const std::string& text) { title->SetText(text); }

void ReqBuyItemPopup::UpdateUI() {
  // The multiplied amount goes into a new reward so that rewardData stays a single unit: three of
  // a unit of 50 show 150, and the next change starts from 50 again.
  const auto shown = New<GeneralReward>(rewardData->RewardType, reqAmount * rewardData->RewardValue, rewardData->Extra);
  shown->OverrideImg = rewardData->OverrideImg;
  if (shown->IsAddableType()) {
    reward->SetBox(shown);
  } else {
    // A kind that cannot be added up shows its single unit, with the count written on the item's
    // label or, where the box has none, on its number label.
    reward->SetBox(rewardData);
    (reward->itemLabel ? reward->itemLabel : reward->gemNum)->SetText(ToText(reqAmount));
  }
  // Widened before multiplying: 99 at a price of 30,000,000 is 2,970,000,000, more than an int
  // holds.
  price->SetText(Format("{0}", static_cast<int64_t>(reqAmount) * CurrencyValue));
  priceTable->Reposition();
  // Zero is allowed as a count on the way to another number, but it cannot be bought.
  buyBtn->SetInteractable(reqAmount > 0);
}

// A number is held to 0..buyLimit while the input keeps what was typed; anything else puts the count back.
void ReqBuyItemPopup::InputValueChanged(const std::string& text) {
  if (text.empty()) {
    // The field is left empty and not filled with a 0, so the player can go on typing.
    reqAmount = 0;
  } else if (const std::optional<int> typed = Text::TryParseInt(text)) {
    // The upper bound is floored at 0 because std::clamp needs its bounds in order. With a limit
    // of 99, a typed 150 counts as 99.
    reqAmount = std::clamp(*typed, 0, std::max(buyLimit, 0));
  } else {
    amountInput->SetText(ToText(reqAmount), false);
  }
  UpdateUI();
}

// Writes the count back into the field as well, where typing changes only reqAmount. It takes the
// amount as given and applies no limit of its own.
void ReqBuyItemPopup::Show(int amount) {
  reqAmount = amount;
  amountInput->SetText(ToText(reqAmount), false);
  UpdateUI();
}

void ReqBuyItemPopup::Plus() { Show(std::min(reqAmount + 1, buyLimit)); }
void ReqBuyItemPopup::Minus() { Show(std::max(reqAmount - 1, 0)); }
void ReqBuyItemPopup::Max() { Show(std::max(buyLimit, 0)); }
void ReqBuyItemPopup::Min() { Show(1); }

void ReqBuyItemPopup::ReqBuy() {
  // Below 1 the caller hears nothing and the popup stays open.
  if (reqAmount < 1) return UpdateUI();
  if (onBuy) onBuy(reqAmount);
  ReqClose();
}

void ShopBuyAdSuggestPopup::Apply(const Ref<UserInfo>& player, const std::string& currencyType, int,
                                  const std::string& productType, int productValue, Callback afterAd, Callback noAd) {
  user = player;
  afterShowAd = std::move(afterAd);
  noAdAct = std::move(noAd);
  // The offer is for goods whose currency is "None"; with any other the popup closes at once and
  // neither action runs.
  if (currencyType != "None") return ReqClose();
  if (player->IsDoubleMember()) {
    if (afterShowAd) afterShowAd();
    // The toast is asked of the father, since this popup closes in the next step.
    if (father) father->OnMessage(Ref<IPopup>(), EPopupMsg::ShowAdRemovedToast, {"ShopMultiply"});
    return ReqClose();
  }
  const int multiplier = MasterTable::Const()->ShopMultiplierByAd;
  desc->SetText(FormatLocal("SUGGEST_AD_DESC", multiplier));
  defaultReward->SetBox(productType, productValue, 0);
  // At a multiplier of 3, a product of 20 is shown as 60 in this box. The boxes only display: what
  // is granted lies with the callbacks.
  AdReward->SetBox(productType, productValue * multiplier, 0);
}

void ShopBuyAdSuggestPopup::ShowAd() {
  // The advert ends some time later, when the popup may be gone, so the callbacks hold a handle
  // and the first tests it before use.
  const Handle<ShopBuyAdSuggestPopup> self(this);
  // The second callback only shows a message and leaves the popup open, so the plain offer can
  // still be taken.
  AdManager::Instance().ShowAd(
      "ShopMultiply",
      [self] {
        if (!self) return;
        if (self->afterShowAd) self->afterShowAd();
        self->ReqClose();
      },
      [self] { ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("NO_MORE_ADS"), self); });
}

void ShopBuyAdSuggestPopup::NoAd() {
  if (noAdAct) noAdAct();
  ReqClose();
}

// ---- the trade's question ----

namespace {

// Empty text and "none" in any letter case both count as no value.
bool IsUnset(const std::string& text) { return text.empty() || Text::ToLower(text) == "none"; }

}  // namespace

void ShopBuyPopup::Apply(const Ref<UserInfo>&, const std::string& currencyType, int currencyAmount, int currencyExtra,
                         const std::string& productType, int productValue, Callback yes, Callback no,
                         const std::string& customTitle, const std::string& customIcon, bool showTooltip,
                         const std::string& tooltipStr, int sellCnt) {
  yesAct = std::move(yes);
  noAct = std::move(no);
  itemBox->SetBox(productType, productValue, 0);
  // Without a title of its own the product reads as its localized type with the amount in
  // brackets, such as "Name (5)". A custom title loses its line breaks, as it is set inside a
  // sentence.
  const std::string name = IsUnset(customTitle)
                               ? Format("{0} ({1})", ClientUtil::GetLocalStr(productType), productValue)
                               : Text::Replace(customTitle, "\n", " ");
  product->SetText(FormatLocal("KINGDOM_SHOP_PRODUCT", name));
  // The extra becomes part of the key of the currency's name: "Token" with 3 is looked up as
  // "Token3".
  const std::string currencyKey = currencyExtra == -1 ? currencyType : currencyType + ToText(currencyExtra);
  price->SetText(currencyAmount == 0
                     ? ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE")
                     : FormatLocal("KINGDOM_SHOP_PRICE", ClientUtil::GetLocalStr(currencyKey), currencyAmount));
  // Set after SetBox, so that the custom picture is the last one given to the box.
  if (!IsUnset(customIcon)) itemBox->SetTexture("ShopIcon", customIcon);
  if (tooltip) {
    tooltip->SetActive(showTooltip);
    tooltip->TOOLTIP_STRING = tooltipStr;
  }
  sellCntDesc->SetActive(sellCnt >= 0);
  sellCntDesc->SetText(FormatLocal("LABEL_REMAIN_SELL_COUNT", sellCnt));
}

void ShopBuyPopup::OnYesClicked() {
  // Runs before Close, while the popup still stands; with no action set, the press just closes.
  if (yesAct) yesAct();
  Close();
}

void ShopBuyPopup::OnNoClicked() {
  if (noAct) noAct();
  Close();
}

// ---- the store's question ----

namespace {

constexpr float kNoNoticeDrop = -20;   // the content stands lower where no contract notice takes its room
constexpr float kOneLineTrim = 40;     // the layout's box is drawn for two lines of rewards
constexpr float kDetailFontSize = 14;  // the withdrawal policy in full, in small type

}  // namespace

void IapPopup::OnCreate() {
  ScenePopupController::OnCreate();
  // Kept only as a pattern for copies, which is why each copy is switched on after it is made.
  itemBoxTemplate->SetActive(false);
}

// Both divisions round up. Five rewards at 4 a line need (5 + 3) / 4 = 2 lines of (5 + 1) / 2 = 3,
// so they stand as 3 and 2 and not as 4 and 1. A count or width below 1 gives {0, 0} before
// anything is divided by it.
std::pair<int, int> IapPopup::PackageLines(int count, int maxPerLine) {
  if (count < 1 || maxPerLine < 1) return {0, 0};
  const int lines = (count + maxPerLine - 1) / maxPerLine;
  return {lines, std::min((count + lines - 1) / lines, maxPerLine)};
}

// Takes back what an earlier product changed, so that a popup filled a second time starts from the
// plain layout. ApplyPackage builds on the height and position set here and must come after it.
void IapPopup::Init(bool) {
  // Read on the first call alone, before ApplyPackage overwrites both values. Read again later,
  // each package would start from the size of the one before.
  if (!remembered_) {
    remembered_ = true;
    oriInnerBoxHeight = static_cast<int>(innerBox->Height());
    oriMaxPerLine = packageItemGrid->maxPerLine;
  }
  packageItemGrid->SetActive(false);
  levelUpPackDesc->SetActive(false);
  shopItemImage->SetActive(false);
  innerBox->SetHeight(static_cast<float>(oriInnerBoxHeight));
  root->SetLocalPosition({0, 0, 0});
  count->SetText("");
  countOnlyNum->SetText("");
  currencyIcon->SetActive(false);
  price->GetNode()->SetLocalPosition({0, 0, 0});
  const bool notice = Localization::Language() == "Korean";
  if (contractInfo) contractInfo->SetActive(notice);
  if (!notice) root->SetLocalPosition({0, kNoNoticeDrop, 0});
}

// The price may be empty at this point: Ask passes none and writes it to the label when the answer
// comes.
void IapPopup::SetBasicInfo(const std::string& titleText, const std::string& priceText, Callback yes) {
  SetActive(true);
  title->SetText(titleText);
  price->SetText(priceText);
  yesAct = std::move(yes);
}

void IapPopup::ApplyShopItem(const std::string& imgPath, const std::string& titleText, const std::string& priceText,
                             Callback yes, bool useCoupon) {
  Init(useCoupon);
  SetBasicInfo(titleText, priceText, std::move(yes));
  shopItemImage->SetActive(true);
  // A picture from an address comes later; one that does not come, or a name no picture has, gives way to the shop's
  // icon of the name's second part.
  const Handle<Picture> image = shopItemImage;
  // "shop/gem" gives "gem", and a path without a slash is taken whole.
  const List<std::string> parts = Text::Split(imgPath, '/');
  const std::string sprite = parts.Count() > 1 ? parts[1] : parts.GetOr(0, std::string());
  if (Util::IsNullOrEmptyOrNone(imgPath)) return ClientUtil::SetTexture(image, "ShopIcon", sprite);
  // The name lets a new load take the place of one still running, so a former product's late
  // picture does not land on this one.
  RestartRoutine(ClientUtil::LoadTexture(
                     imgPath,
                     [image, sprite](const Ref<Texture>& texture) {
                       // The picture may arrive after the popup is gone.
                       if (!image) return;
                       if (texture) return image->SetTexture(texture);
                       ClientUtil::SetTexture(image, "ShopIcon", sprite);
                     },
                     FilterMode::Bilinear),
                 "ProductImage");
}

void IapPopup::ApplyPackage(const List<Ref<GeneralReward>>& rewards, const std::string& titleText,
                            const std::string& priceText, Callback yes) {
  Init();
  packageItemGrid->SetActive(true);
  // Gone only at the frame's end: out of the layout at once.
  for (const Handle<Node>& old : packageItemGrid->GetNode()->Children()) {
    // The template can stand in the grid itself and has to outlast this sweep, since the new boxes
    // are copied from it.
    if (old == itemBoxTemplate->GetNode()) continue;
    old->SetActive(false);
    Destroy(old);
  }
  // With no contents to list, one general package box stands in for them, at the layout's own line
  // width and height.
  if (rewards.Empty()) {
    const Handle<ItemBox> box = Instantiate(itemBoxTemplate, packageItemGrid->GetNode());
    box->SetActive(true);
    box->SetPackageBox();
    packageItemGrid->maxPerLine = oriMaxPerLine;
    packageItemGrid->Reposition();
  } else {
    const auto [lines, perLine] = PackageLines(rewards.Count(), oriMaxPerLine);
    packageItemGrid->maxPerLine = perLine;
    for (const Ref<GeneralReward>& reward : rewards) {
      const Handle<ItemBox> box = Instantiate(itemBoxTemplate, packageItemGrid->GetNode());
      box->GetNode()->SetLocalPosition({0, 0, 0});
      box->SetActive(true);
      box->SetBox(reward);
    }
    packageItemGrid->Reposition();
    const float scale = packageItemGrid->GetNode()->LocalScale().y;
    // The box grows by a scaled cell height for each line after the first, less the trim. With
    // cells of 100 at scale 1, one line gives -40, two give 60 and three give 160.
    const int extra = static_cast<int>(packageItemGrid->cellHeight * static_cast<float>(lines - 1) * scale) -
                      static_cast<int>(kOneLineTrim);
    innerBox->SetHeight(static_cast<float>(oriInnerBoxHeight + extra));
    const Vec3 at = root->LocalPosition();
    // Half of the change moves the root, on top of any drop that Init gave it: an extra of 60
    // takes it from -20 to 10.
    root->SetLocalPosition({0, at.y + static_cast<float>(extra) / 2, 0});
  }
  SetBasicInfo(titleText, priceText, std::move(yes));
}

void IapPopup::ApplyLevelUpPack(const std::string& desc, const std::string& titleText, const std::string& priceText,
                                Callback yes) {
  // Init hides the description, so it has to run before the text is switched on.
  Init();
  SetBasicInfo(titleText, priceText, std::move(yes));
  levelUpPackDesc->SetActive(true);
  levelUpPackDesc->SetText(desc);
}

// Comes after one of the Apply calls, whose Init would hide the icon again and put the price back
// in place.
void IapPopup::SetCurrency(const std::string& type) {
  if (type != "EventToken") {
    // The event token has no fixed picture: it is read from the player's current event shop, so
    // `user` must be set first. Without a user, shop or record the icon keeps the sprite it had.
    currencyIcon->SetSprite(type);
  } else if (user && user->CurEventShop) {
    if (const Ref<MasterEventShop> shop =
            MasterTable::Instance().MasterEventShop.GetOr(user->CurEventShop->MasterEventShopID)) {
      currencyIcon->SetSprite(IsUnset(shop->TokenImg) ? std::string() : shop->TokenImg);
    }
  }
  currencyIcon->SetActive(true);
  if (contractInfo) contractInfo->SetActive(false);
  // Makes room for the icon by half its width: one 40 wide moves the price by 20.
  price->GetNode()->SetLocalPosition({currencyIcon->Width() / 2, 0, 0});
  root->SetLocalPosition({0, kNoNoticeDrop, 0});
}

void IapPopup::ApplyCouponBonus(int num, const std::string& mileageDesc) {
  // Init empties this label, so the bonus is written after the product has been applied.
  count->SetText(FormatLocal("CODE_TOTAL_DIA_COUPON", num) + "\n" + mileageDesc);
}

void IapPopup::SetDesc(const std::string& desc) {
  // Both labels go off first, so a change from a number to words leaves no old text behind. "120"
  // goes to countOnlyNum, "two tickets" to count.
  count->SetActive(false);
  countOnlyNum->SetActive(false);
  if (Text::TryParseInt(desc)) {
    countOnlyNum->SetActive(true);
    countOnlyNum->SetText(desc);
  } else {
    count->SetActive(true);
    count->SetText(desc);
  }
}

void IapPopup::Yes() {
  if (yesAct) yesAct();
  Close();
}

// Backing out runs no action, so the caller is not told of a refusal.
void IapPopup::OnClose() { Close(); }

void IapPopup::ShowDetail() {
  ClientUtil::LoadScene<OkPopupBox>(
      "PopupBox",
      [](Handle<OkPopupBox> box) {
        box->label->fontSize = kDetailFontSize;
        box->SetText(ClientUtil::GetLocalStr("WITHRAWAL_OF_SUBSCRIPTION_DETAIL"));
        box->SetAlignment(TextAlignment::Left);
      },
      this);
}

namespace {

// What a store product brings, where its record says: a package's goods that are not hidden, a pack's diamonds with
// every bonus its row promises the player, what a membership gives when bought.
List<Ref<GeneralReward>> ContentsOf(const Ref<MasterIAPItem>& item, const UserInfo& player) {
  // The record's own type decides what is listed. A null item passes none of these casts and ends
  // as an empty list, as does a product of another kind.
  if (const auto* package = dynamic_cast<const MasterIAP_Package*>(item.Get())) {
    return PackageInnerItem::ToMergeedItemList(
        package->Rewards.Where([](const Ref<PackageInnerItem>& each) { return !each->Hidden; }));
  }
  if (const auto* diamonds = dynamic_cast<const CashChargeShop*>(item.Get())) {
    // A row that names no product type counts as "Cash".
    return {New<GeneralReward>(diamonds->ProductType.empty() ? "Cash" : diamonds->ProductType,
                               DiamondCount::Of(*diamonds, player).Total())};
  }
  if (const auto* membership = dynamic_cast<const MasterMembershipItem*>(item.Get())) return membership->BuyRewards;
  return {};
}

}  // namespace

void IapPopup::Ask(const Handle<ScenePopupController>& screen, const Ref<UserInfo>& player,
                   const std::string& marketItemId, Callback yes) {
  // An id without a record is still asked about, under the bare id as its name.
  const Ref<MasterIAPItem> item = MasterTable::Instance().AllIAPItems.Find(
      [&](const Ref<MasterIAPItem>& each) { return each->MarketItemID == marketItemId; });
  ClientUtil::LoadScene<IapPopup>(
      "IapPopup",
      [item, player, marketItemId, yes](Handle<IapPopup> popup) {
        popup->user = player;
        const std::string name = item ? item->GetName() : marketItemId;
        // The diamonds' bonuses depend on the player, so with no player nothing is listed and the
        // product shows as a plain shop item.
        const List<Ref<GeneralReward>> contents = player ? ContentsOf(item, *player) : List<Ref<GeneralReward>>{};
        if (contents.Empty()) {
          popup->ApplyShopItem(item ? item->Img : std::string(), name, {}, yes);
        } else {
          popup->ApplyPackage(contents, name, {}, yes);
        }
        // The store's price, as the store tells it.
        const CallbackObject<std::string> answer = [label = popup->price](const std::string& text) {
          // The answer may come after the popup has closed, so the label's handle is tested first.
          if (label) label->SetText(text);
        };
        // Sent after the product is applied, because both Apply calls write an empty price and
        // would wipe an answer that came at once.
        popup->SendToFather(EPopupMsg::GetIapPriceString, {marketItemId, answer});
      },
      screen);
}

bool PurchaseCompletePopup::Brags() { return Preferences::GetInt(kBragKey, 1) == 1; }

void PurchaseCompletePopup::Apply(const Dict& objResult, const std::string& title) {
  mainTitle->SetText(ClientUtil::GetLocalStr(title));
  brag = Brags();
  check->SetActive(brag);
  // The template is hidden and only its copies are switched on, one for each reward.
  item->SetActive(false);
  const Value rewards = objResult.GetOr("Rewards");
  // A result without a list of rewards leaves the title and the switch alone on show.
  if (rewards.IsList()) {
    for (const Value& entry : rewards.AsList()) {
      // Only an entry's first pair is read below, so an empty entry, or one that is no map, is
      // passed over.
      if (!entry.IsMap() || entry.AsMap().Empty()) continue;
      const auto& [type, count] = *entry.AsMap().begin();
      const Handle<ItemBox> box = Instantiate(item, grid->GetNode());
      box->GetNode()->SetLocalPosition({0, 0, 0});
      box->GetNode()->SetLocalScale(1);
      box->SetActive(true);
      // A hero comes as its record in place of a count, and shows as itself.
      if (count.IsMap()) {
        box->SetBox("Card", count.AsMap().GetOr("MasterCardID", 0).To<int>(), -1);
      } else {
        // A value that is not a number counts as one piece.
        box->SetBox(type, count.IsNumber() ? count.To<int>() : 1, -1);
      }
    }
  }
  grid->Reposition();
}

void PurchaseCompletePopup::ToggleBrag() {
  brag = !brag;
  // Stored at each press, so closing the popup has nothing left to save.
  Preferences::SetInt(kBragKey, brag ? 1 : 0);
  check->SetActive(brag);
}

void PurchaseCompletePopup::Close() { ScenePopupController::Close(); }

void PurchaseBragPopup::Apply(const std::string& giftType, Callback closed) {
  onClose = std::move(closed);
  desc->SetText(
      ClientUtil::GetLocalStr(giftType == "Cash" ? "DESC_SOCIAL_PURCHASE_GIFT" : "DESC_SOCIAL_PURCHASE_GIFT2"));
}

void PurchaseBragPopup::No() {
  // Refusing asks once more, and only a yes to that closes the offer. The action is bound weakly,
  // as this popup may be gone by the time of the answer.
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("NO_SOCIAL_PURCHASE_GIFT"), this,
                                BindWeak([this] { Close(); }));
}

void PurchaseBragPopup::Close() {
  ScenePopupController::Close();
  // Runs after the base has closed, so the caller's next step begins with this popup already
  // dismissed.
  if (onClose) onClose();
}

void HighRankBragPopup::Apply(const Ref<UserInfo>& player, int rank, Callback closed) {
  // Exactly one of the four marks shows: rank 2 lights the second medal and rank 7 the number, as
  // does any rank below 1.
  first->SetActive(rank == 1);
  second->SetActive(rank == 2);
  third->SetActive(rank == 3);
  other->SetActive(rank < 1 || rank > 3);
  other->SetText(ToText(rank));
  user = player;
  onClose = std::move(closed);
}

void HighRankBragPopup::Brag() {
  // The reply can outlast the popup, so it is reached through a handle and dropped once that is
  // empty. `user` comes from Apply, which must have run before.
  const Handle<HighRankBragPopup> self(this);
  user->CallCloudFunction("AddSocialAction_RankGift", {}, [self](const CloudResult& result) {
    if (!self) return;
    if (!result.Succeeded()) {
      // A call that failed outright brings its own error text, and one that was answered with a
      // refusal its error number; either is looked up as a localized text.
      const std::string reason = result.failed ? result.error : result.ErrNo();
      // The popup stays open after a failure, so the player can try again.
      return self->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(reason)});
    }
    self->SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("POSTING_SUCCESS")});
    // This is the override below, so success runs onClose just as a refusal does.
    self->Close();
  });
}

void HighRankBragPopup::No() {
  ClientUtil::ShowYesNoPopupBox(ClientUtil::GetLocalStr("NO_SOCIAL_PURCHASE_GIFT"), this,
                                BindWeak([this] { Close(); }));
}

void HighRankBragPopup::Close() {
  ScenePopupController::Close();
  if (onClose) onClose();
}
