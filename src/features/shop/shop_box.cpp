/*
 * Turns a package record into a filled box, works out whether this player may buy it, and carries
 * the purchase through. Apply fills the box and ends in UpdateUserInfo, whose state Buy later
 * reads to accept or refuse a click. Store prices, store purchases and toasts leave as messages to
 * `listener`, while currency purchases and free claims go to cloud functions and come back in
 * OnBought. ShopBox is a separate, simpler box that leaves the purchase to its owner's callback.
 */
#include "features/shop/shop_box.h"

#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/mode_records.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/shop/random_box.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/stock_rows.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"
#include "ui/framework/ui_infos.h"

namespace {

std::string CurrencyOf(const MasterIAP_Package& package) {
  const Value* type = package.BuyWithCurrencyInfo.Find("CurrencyType");
  return type ? type->ToString() : std::string();
}

int PriceOf(const MasterIAP_Package& package) {
  const Value* amount = package.BuyWithCurrencyInfo.Find("CurrencyValue");
  return amount ? amount->To<int>() : 0;
}

// Searches row by row and skips null rows. The pointer is borrowed from the table, so it must not
// outlive the row; null means that no row has the ID.
const MasterIAP_Package* FindIn(const auto& table, int id) {
  for (const auto& row : table) {
    if (row && row->ID == id) return row.Get();
  }
  return nullptr;
}

}  // namespace

void UIListItem_ShopBox::Send(EPopupMsg msg, const List<Value>& param) {
  if (listener) listener->Send(msg, param);
}

// The order matters: the base call comes first because the steps below read `data`, and itemInfos
// is built before SetItemBoxList reads it.
void UIListItem_ShopBox::Apply(const Ref<MasterIAP_Package>& package) {
  UIListItem::Apply(package);
  itemInfos = PackageInnerItem::ToMergeedItemList(
      package->Rewards.Where([](const Ref<PackageInnerItem>& item) { return !item->Hidden; }));
  // A row may be applied again; without the clearing, each Apply would add another Buy and one
  // click would buy several times.
  buyButton->onClick.Clear();
  buyButton->onClick.Add(BindWeak(&UIListItem_ShopBox::Buy));
  SetItemBoxList();
  SetTexture(bg, package->Img);
  SetTexture(icon, package->Icon);
  UpdatePrice();
  OnLocalize();
  ClientUtil::ApplyUIInfos(Handle<Component>(this), package->UIInfos);
  UpdateUserInfo();
}

// The screen runs the load, so that it completes while the row is hidden; a picture without anchors takes its
// proportions.
void UIListItem_ShopBox::SetTexture(const Handle<Picture>& target, const std::string& name) {
  if (!target || name.empty()) return;
  Routine load = ClientUtil::LoadTexture(
      ClientUtil::ReplaceCDN(name),
      [target](const Ref<Texture>& texture) {
        // The load ends later, when the picture may be gone, so the handle is tested again.
        if (!target || !texture) return;
        target->SetTexture(texture);
        if (!target->anchors.HoldsY() && texture->Width() > 0) {
          // The width stays and the height follows the texture, cut to a whole number: a width of
          // 300 and a texture of 600 by 450 give 225.
          target->SetHeight(static_cast<float>(
              static_cast<int>(target->Width() * static_cast<float>(texture->Height()) / texture->Width())));
        }
      },
      FilterMode::Bilinear);
  if (listener) {
    listener->StartRoutine(std::move(load));
  } else {
    StartRoutine(std::move(load));
  }
}

void UIListItem_ShopBox::SetItemBoxList() {
  const Handle<Grid> grid = itemBoxList ? itemBoxList->GetInChildren<Grid>(Search::WithInactive) : nullptr;
  const int count = itemInfos.Count();
  // A grid without a limit per line counts as one that the rewards overflow.
  if (overColumnItemList && grid && (grid->maxPerLine == 0 || grid->maxPerLine < count)) {
    if (const auto second = overColumnItemList->GetInChildren<Grid>(Search::WithInactive)) {
      // Half of the rewards per line, rounded up, makes two lines: 7 rewards give (7 + 1) / 2 = 4,
      // so 4 and 3.
      second->maxPerLine = (count + 1) / 2;
    }
    overColumnItemList->Apply(itemInfos);
  } else if (itemBoxList) {
    itemBoxList->Apply(itemInfos);
  }
}

// Without a MarketItemID the box shows "Free" or the currency amount; with one it shows the
// store's text, which arrives through a callback. Both labels are reset first, because a reused
// row may still show the other kind.
void UIListItem_ShopBox::UpdatePrice() {
  const MasterIAP_Package& package = *data;
  price->SetActive(true);
  if (currencyPrice) currencyPrice->SetActive(false);
  // The currency's picture stands only beside a currency price: left empty beside the store's price or "Free", it
  // would push the text off the button's middle.
  if (currencyIcon) currencyIcon->SetActive(package.MarketItemID.empty() && CurrencyOf(package) != "Free");
  if (package.MarketItemID.empty()) {
    if (CurrencyOf(package) == "Free") return price->SetText(ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE"));
    if (currencyPrice) {
      currencyPrice->SetActive(true);
      currencyPrice->SetText(Format("{0}", PriceOf(package)));
    }
    price->SetActive(false);
    if (currencyIcon) currencyIcon->SetSprite(CurrencyOf(package));
    return;
  }
  const bool free = package.MarketPriceWon == 0;
  // The answer may come after "Free" is set below, so it has to repeat "Free" itself; otherwise
  // the store's text would replace it.
  const CallbackObject<std::string> answer = BindWeak([this, free](const std::string& text) {
    price->SetText(free ? ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE") : text);
  });
  if (free) price->SetText(ClientUtil::GetLocalStr("LABEL_ITEM_PRICE_FREE"));
  // Without a listener nobody answers, and a paid package keeps the price text it had.
  Send(EPopupMsg::GetIapPriceString, {package.MarketItemID, answer});
}

void UIListItem_ShopBox::OnLocalize() {
  if (!data) return;
  SetTitle();
  UpdateTooltip();
  if (!reqDesc) return;
  const MasterTable& tables = MasterTable::Instance();
  const MasterIAP_Package* before = nullptr;
  // The condition names the package that must be bought first. PrevItem is looked up in the row's
  // own table, so the row's type picks the table; when nothing is found, reqDesc keeps its text.
  if (dynamic_cast<const MasterOneTimeShopItem*>(data.Get())) before = FindIn(tables.OneTimeShop, data->PrevItem);
  if (dynamic_cast<const MasterTimeLimitShopItem*>(data.Get())) before = FindIn(tables.TimeLimitShop, data->PrevItem);
  if (before) reqDesc->SetText(FormatLocal("BUY_CONDITION", before->GetName()));
}

// A time-limited package may carry a title of its own over its name, whatever the row's kind of title.
void UIListItem_ShopBox::SetTitle() {
  const auto* limited = dynamic_cast<const MasterTimeLimitShopItem*>(data.Get());
  if (limited && limited->ExtraInfos.Contains("TitleOverride")) {
    return title->SetText(ClientUtil::GetLocalStr(limited->ExtraInfos["TitleOverride"].ToString()));
  }
  if (titleLabelType == TitleLabelType::Number) return title->SetText(Format("{0:D2}", idx + 1));
  title->SetText(data->GetName());
}

void UIListItem_ShopBox::UpdateTooltip() {
  const std::string text = data->GetTooltip();
  if (tooltip) tooltip->SetDesc(text);
  if (reqBlockerTooltip) reqBlockerTooltip->SetDesc(text);
}

// Does nothing until both the player and the package are set. The missing previous package is
// tested before the sold-out limit, so a box that meets both becomes NotBuyPrevItem.
void UIListItem_ShopBox::UpdateUserInfo() {
  const Ref<UserInfo> user = _userInfo;
  if (!user || !data) return;
  const ShopBoxState state = !data->IsBuyPrevItem(user) ? ShopBoxState::NotBuyPrevItem
                             : data->IsSoldOut(user)    ? ShopBoxState::Soldout
                                                        : ShopBoxState::Buyable;
  SetBoxState(state);
  if (additionalReward) ApplyAdditionalReward();
  if (limitCountLabel) {
    // What is left, then the limit: with 2 of 5 bought, 3 and 5.
    limitCountLabel->SetText(
        FormatLocal("REMAIN_SHOP_ITEM", data->BuyLimitCount - data->GetBuyCount(user), data->BuyLimitCount));
  }
  if (freeNoti) {
    freeNoti->SetActive(state == ShopBoxState::Buyable && CurrencyOf(*data) == "Free");
  }
}

// A state other than Buyable needs its cover to be visible: a layout without soldoutBlocker hides
// the whole box once it is sold out, and one without reqBlocker hides it until the previous
// package is bought. None hides it too.
void UIListItem_ShopBox::SetBoxState(ShopBoxState state) {
  shopBoxState = state;
  if (soldoutBlocker) soldoutBlocker->SetActive(state == ShopBoxState::Soldout);
  if (reqBlocker) reqBlocker->SetActive(state == ShopBoxState::NotBuyPrevItem);
  const bool shown = state == ShopBoxState::Buyable || (state == ShopBoxState::Soldout && soldoutBlocker) ||
                     (state == ShopBoxState::NotBuyPrevItem && reqBlocker);
  SetActive(shown);
}

// Shows the bonus that a current event adds to a package with Mileage; the row's type gives the
// name that the event's Atb must match. The bonus is hidden first, so each early return leaves it
// hidden.
void UIListItem_ShopBox::ApplyAdditionalReward() {
  additionalReward->SetActive(false);
  if (data->Mileage < 1 || data->IsSoldOut(_userInfo)) return;
  std::string kind;
  if (dynamic_cast<const MasterTimeLimitShopItem*>(data.Get())) kind = "TimeLimitShop";
  if (dynamic_cast<const MasterWeeklyShopItem*>(data.Get())) kind = "WeeklyShop";
  if (dynamic_cast<const MasterMonthlyShopItem*>(data.Get())) kind = "MonthlyShop";
  if (dynamic_cast<const MasterDailyShopItem*>(data.Get())) kind = "DailyShop";
  if (kind.empty()) return;
  const Ref<EnchantEvent> event = RulesHost::Get().GetCurrEvent().Find(
      [&](const Ref<EnchantEvent>& each) { return each->Atb == kind && each->Action == "AddReward"; });
  if (!event) return;
  const std::string type = event->Param.GetOr("RewardType").ToString();
  const float ratio = static_cast<float>(event->Param.GetOr("RewardValueRatio", 0.0).To<double>());
  // Rounded up, so a small share still gives 1: a Mileage of 25 at a ratio of 0.1 makes 2.5, hence
  // 3. A missing ratio counts as 0 and ends at the next test.
  const int value = static_cast<int>(std::ceil(ratio * static_cast<float>(data->Mileage)));
  // An AbyssToken bonus appears while the player's CurAbyssCrack is open, and not otherwise.
  if (value < 1 || (type == "AbyssToken" && !(_userInfo->CurAbyssCrack && _userInfo->CurAbyssCrack->IsOpen))) return;
  const auto reward = New<GeneralReward>(type, value);
  if (event->Param.Contains("Extra")) reward->Extra = event->Param["Extra"].To<int>();
  additionalReward->SetActive(true);
  additionalReward->Apply(reward);
}

// Acts on the state that SetBoxState last stored. The package's data then picks the path: currency
// information first, then a store price, then a free claim by the row's type.
void UIListItem_ShopBox::Buy() {
  if (shopBoxState == ShopBoxState::NotBuyPrevItem) {
    return Send(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("NEED_PURCHASE_PREV_ITEM"), 0.0});
  }
  if (shopBoxState != ShopBoxState::Buyable) return;
  const MasterIAP_Package& package = *data;
  if (!package.BuyWithCurrencyInfo.Empty()) {
    const std::string currency = CurrencyOf(package);
    if (currency == "Free") return BuyItemWithCurrency();
    ShortagePrompt prompt{.listener = listener.Lock()};
    prompt.sortingOrder = prompt.depth = prompt.layer = ScenePopupController::kUnchanged;
    // A refusal ends the purchase here, before any request is sent.
    if (!_userInfo->OnUsing(currency, PriceOf(package), prompt)) return;
    return BuyItemWithCurrency();
  }
  if (package.MarketPriceWon != 0) return Send(EPopupMsg::PurchaseProduct, {package.MarketItemID});
  if (dynamic_cast<const MasterDailyShopItem*>(data.Get())) return BuyFreeDailyItem("ReqFreeDailyShopItem");
  if (dynamic_cast<const MasterTimeLimitShopItem*>(data.Get())) return BuyFreeDailyItem("ReqFreeTimeLimitShopItem");
}

// The wait box stays up until OnBought takes it down. `true` makes a reply without rewards tell
// the player about the mailbox.
void UIListItem_ShopBox::BuyItemWithCurrency() {
  Send(EPopupMsg::WaitBoxOn);
  const Dict parameters{{"ShopName", data->GetShopName()}, {"ShopItemID", data->ID}};
  _userInfo->CallCloudFunction("BuyShopItemWithCurrency", parameters,
                               Bind(&UIListItem_ShopBox::OnBought, data->GetName(), true));
}

void UIListItem_ShopBox::BuyFreeDailyItem(const std::string& functionName) {
  Send(EPopupMsg::WaitBoxOn);
  _userInfo->CallCloudFunction(functionName, {{"ShopItemID", data->ID}},
                               Bind(&UIListItem_ShopBox::OnBought, data->GetName(), false));
}

// A free claim shows its rewards and nothing else; a purchase without rewards went to the mailbox.
void UIListItem_ShopBox::OnBought(const std::string& name, bool toMailbox, const CloudResult& result) {
  // Comes before the test of the result, or a failed purchase would leave the wait box up.
  Send(EPopupMsg::WaitBoxOff);
  if (!result.Succeeded()) return Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
  const Handle<ScenePopupController> screen = listener;
  // Captures the screen and not the row, because it is called back later and the row may be gone
  // by then.
  const Callback refresh = [screen] {
    if (screen) screen->Send(EPopupMsg::NewUserInfoReceived);
  };
  const Value rewards = result.reply.GetOr("Rewards");
  if (rewards.IsList()) {
    if (screen) screen->StartRoutine(ClientUtil::ShowRewardPopup(screen, rewards.AsList(), name, {}, refresh));
    return;
  }
  if (!toMailbox) return;
  ClientUtil::ShowPopupBox(FormatLocal("POPUP_PACKAGE_BUY_SUCCESS", name), screen, refresh);
  Send(EPopupMsg::FetchUserMail);
}

void UIListItemShopReward::Apply(const Ref<GeneralReward>& reward) {
  UIListItem::Apply(reward);
  iBox->SetBox(reward);
  // No plus after the last: of three rewards, indices 0 and 1 show it and 2 does not.
  if (plusIcon && owner) plusIcon->SetActive(idx != owner->GetAllItems().Count() - 1);
  if (boxInfo) boxInfo->SetActive(reward->RewardType == "RandomBox");
}

void UIListItemShopReward::OpenBoxInfo() {
  if (data && data->RewardType == "RandomBox") {
    // For a random box RewardValue is the box's ID, not an amount.
    RandomBoxInfoPopup::Open(data->RewardValue, GetInParents<ScenePopupController>());
  }
}

// ---- the fixed box ----

void ShopBox::OnCreate() {
  // Inside the grid the template would take a place among its copies, so it is hidden; elsewhere
  // it is left as it is.
  if (itemTemplate && grid && itemTemplate->GetNode()->Parent() == grid) itemTemplate->SetActive(false);
}

// Meant for one call per box, as the icons are added to what the grid already holds. The title's
// key is kept, not its text, so that OnLocalize can look it up again.
void ShopBox::Init(const std::string& titleText, const List<Ref<GeneralReward>>& rewards, const std::string& priceText,
                   Callback buy) {
  titleKey = titleText;
  itemInfos = rewards;
  onBuy = std::move(buy);
  if (title) title->SetText(ClientUtil::GetLocalStr(titleKey));
  if (price) price->SetText(priceText);
  if (itemTemplate && grid) {
    for (const Ref<GeneralReward>& reward : itemInfos) {
      const Handle<ItemBox> icon = Instantiate(itemTemplate, grid);
      icon->SetActive(true);
      icon->SetBox(reward);
      // The box's tooltip names every reward; the icons keep quiet.
      if (icon->tooltip) icon->tooltip->SetEnabled(false);
    }
    if (const Handle<LayoutContainer> layout = grid->Get<LayoutContainer>()) layout->Reposition();
  }
  if (soldout) soldout->SetActive(false);
  UpdateTooltip();
}

void ShopBox::Buy() {
  if (onBuy) onBuy();
}

// Sets both covers, so moving to one state also lifts the cover of another; Buyable lifts both.
void ShopBox::SetState(ShopBoxState state) {
  if (soldout) soldout->SetActive(state == ShopBoxState::Soldout);
  if (reqLock) reqLock->SetActive(state == ShopBoxState::ReqLock);
}

void ShopBox::Soldout() {
  if (soldout) soldout->SetActive(true);
}

void ShopBox::UpdateTooltip() {
  if (!tooltip) return;
  const std::string name = title ? title->GetText() : ClientUtil::GetLocalStr(titleKey);
  tooltip->SetDesc("[FFD766]" + name + "[-]\n" + ClientUtil::GetRewardsInfoStr(itemInfos, true));
}

void ShopBox::OnLocalize() {
  // The title goes first, because UpdateTooltip takes the name from its label.
  if (title) title->SetText(ClientUtil::GetLocalStr(titleKey));
  UpdateTooltip();
}

// ---- badges and pictures of layouts ----

void ShopItemBadge::OnCreate() { tr = GetNode(); }

void ShopItemBadge::OnEnable() {
  if (target) target->SetActive(true);
}

void ShopItemBadge::OnDisable() {
  if (target) target->SetActive(false);
}

void ShopItemBadge::OnLateFrame() {
  if (!target || !tr) return;
  target->SetWorldPosition(tr->WorldPosition());
  target->SetWorldRotation(tr->WorldRotation());
  const Handle<Node> parent = target->Parent();
  const float across = parent ? parent->WorldScale().x : 1;
  // The parent's scale multiplies the local one, so it is divided out: to look as large as a node
  // at 2 under a parent at 0.5, the target needs 4. The parent's x stands for all axes, and a
  // parent scaled to 0 is skipped to avoid dividing by zero.
  if (across != 0) target->SetLocalScale(tr->WorldScale() / across);
}

void ShopiconTextureChanger::OnCreate() {
  const Handle<Picture> picture = Get<Picture>();
  if (!picture || !picture->GetTexture()) return;
  picture->SetTexture(ClientUtil::GetSprite("ShopIcon", picture->GetTexture()->Name()));
}
