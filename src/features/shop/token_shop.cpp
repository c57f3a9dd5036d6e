/*
 * Builds the tabs, pages and slot rows of the token shops and carries purchases and early resets
 * to the server. ShopPage_Content clones a tab and a page for each enabled shop of the player, and
 * each page hands itself to its row template so that rows can read its shop record. UpdateUserInfo
 * is the redraw path: it takes the newest record first and then refills the list, where a row
 * works out its state once. Answers from the server are not written into the rows but sent to the
 * screen as messages. Timers run on active pages and end when they ask the server for new slots,
 * so each redraw starts them again.
 */
#include "features/shop/token_shop.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_outpost.h"
#include "data/master/master_table.h"
#include "data/master/master_token_shop.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/player/refusal_text.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/shop/shop_box.h"
#include "features/shop/shop_menu.h"
#include "platform/device/preferences.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kScrollingTabs = 3;  // more tabs than this scroll
const Color kShort{1, 0, 0, 1};

// The currencies of the tab bar come first and the extra one last. An empty extra gives the plain
// bar, which is how ShopPage_Content::OnDisable takes a shop's token off again.
List<Value> TopBarItems(const std::string& extra = {}) {
  List<Value> items;
  for (const std::string& currency : ShopMenu::GetTabBarCurrencies()) items.Add(currency);
  if (!extra.empty()) items.Add(extra);
  return items;
}

// A null record gives null, so IsShowNoti may call this before it checks its arguments.
Ref<MasterTokenShop> MasterOf(const Ref<TokenShopInfo>& info) {
  return info ? FindByID(MasterTable::Instance().MasterTokenShop, info->TokenShopID) : nullptr;
}

}  // namespace

// ---- a slot ----

void UIListItemTokenShopSlot::Send(EPopupMsg msg, const List<Value>& param) {
  if (listener) listener->Send(msg, param);
}

// The first reward of the product alone decides this. It is false while the row has no reward, so
// a press on an unfilled row does no harm.
bool UIListItemTokenShopSlot::IsCardProduct() const {
  return showTargetReward && showTargetReward->RewardType == "Card";
}

void UIListItemTokenShopSlot::Apply(const Ref<TokenShopSlotInfo>& slot) {
  UIListItem::Apply(slot);
  const MasterTable& tables = MasterTable::Instance();
  // Read from the page at every fill, so the page must put its newest record in shopInfo before it
  // fills the list.
  shopInfo = tokenShopPage->shopInfo;
  masterShop = MasterOf(shopInfo);
  masterSlot = FindByID(tables.MasterTokenShopSlot, slot->MasterSlotID);
  masterProduct = slot->GetMasterProduct();
  showTargetReward = masterProduct ? masterProduct->Rewards.First() : nullptr;
  // showTargetReward is null whenever masterProduct is, so this one test covers both and the code
  // below can use all of them freely. In the state None, BuyItem does nothing.
  if (!masterShop || !masterSlot || !showTargetReward) return SetBoxState(TokenShopSlotState::None);

  currencyType->SetSprite(masterShop->TokenType);
  price->SetText(ToText(slot->Price));
  title->SetText(showTargetReward->GetName());
  reqLevelLabel->SetText(FormatLocal("DESC_REQ_TOKEN_SHOP_ITEM_LEVEL", masterSlot->UnlockShopLevel));
  SetItemBox();
  if (cardDetailBtn) cardDetailBtn->SetActive(IsCardProduct());
  if (IsCardProduct()) {
    // A pressed card opens the card info box through OnPress, so the tooltip is turned off for it.
    tooltip->SetEnabled(false);
    const Ref<MasterCard> card = FindByID(tables.MasterCard, showTargetReward->RewardValue);
    if (cardNameLabel) {
      cardNameLabel->SetActive(true);
      cardNameLabel->SetText(card ? card->GetName() : std::string());
    }
    // For a card the title ends up with the tier text instead of the name set above, which is why
    // BuyItem prefers cardNameLabel in its question.
    if (card) title->SetText(ClientUtil::GetLocalStr(Format("CARD_TIRE_{0}", card->Tier)));
  } else {
    // Both branches set the tooltip and the name label, so a row filled again keeps nothing from a
    // product of the other kind.
    tooltip->SetEnabled(true);
    ItemBox::SetRewardTooltip(tooltip, showTargetReward);
    if (cardNameLabel) cardNameLabel->SetActive(false);
  }

  // The first reason that applies wins: sold out, then shop level, then the token limit, then the
  // balance. With a limit of 100, 80 used and a price of 30, the sum of 110 gives LimitTokenUsage
  // however many tokens the player holds.
  TokenShopSlotState state = TokenShopSlotState::Buyable;
  if (slot->BuyCount >= masterProduct->BuyLimitCount) {
    state = TokenShopSlotState::Soldout;
  } else if (masterSlot->UnlockShopLevel > shopInfo->Level) {
    state = TokenShopSlotState::NotEnoughLevel;
  } else if (masterShop->GetTokenLimitValue(shopInfo->Level) <
             static_cast<int64_t>(shopInfo->UsedToken) + slot->Price) {
    // The sum is made in 64 bits so that it cannot overflow. Reaching the limit exactly is
    // allowed: 70 used plus a price of 30 still fits a limit of 100.
    state = TokenShopSlotState::LimitTokenUsage;
  } else if (_userInfo && _userInfo->GetCurrency(masterShop->TokenType) < slot->Price) {
    state = TokenShopSlotState::NotEnoughToken;
  }
  SetBoxState(state);
}

void UIListItemTokenShopSlot::SetItemBox() {
  itemBox->SetBox(showTargetReward);
  if (!IsCardProduct() || !itemBox->gemNum) return;
  // A product can grant the same card several times over, so the copies are counted across all its
  // rewards. Three copies show "x3", while a single copy shows an empty text. Other rewards keep
  // the number that SetBox gave them.
  const int copies = GeneralReward::GetCardCount(masterProduct->Rewards, showTargetReward->RewardValue);
  itemBox->gemNum->SetText(copies >= 2 ? Format("x{0}", copies) : std::string());
}

// Both shortages share the red price, and the other states put the default color back. BuyItem
// later chooses its answer by the slotState stored here, not by a new check.
void UIListItemTokenShopSlot::SetBoxState(TokenShopSlotState state) {
  slotState = state;
  soldOutBlocker->SetActive(state == TokenShopSlotState::Soldout);
  reqLevelBlocker->SetActive(state == TokenShopSlotState::NotEnoughLevel);
  const bool short_ = state == TokenShopSlotState::NotEnoughToken || state == TokenShopSlotState::LimitTokenUsage;
  price->SetColor(short_ ? kShort : Color());
}

Ref<CardInfo> UIListItemTokenShopSlot::GetCardInfo() {
  if (!IsCardProduct()) return nullptr;
  // The mock card is made on first need and kept. Comparing the ID replaces it when the row has
  // been filled with another card since.
  if (!cashedCardInfo || cashedCardInfo->MasterCardID != showTargetReward->RewardValue) {
    cashedCardInfo = CardInfo::CreateMockCardInfo(-1, showTargetReward->RewardValue, -1, -1, true, false, 0, -1, true);
  }
  return cashedCardInfo;
}

void UIListItemTokenShopSlot::OnPress(bool down) {
  if (down && IsCardProduct()) return Send(EPopupMsg::ShowCardInfoBox, {GetCardInfo(), GetNode()->WorldPosition()});
  // Reached on release, and also on a press of a product that is no card.
  Send(EPopupMsg::HideCardInfoBox);
}

void UIListItemTokenShopSlot::OnDrag(Vec2) { Send(EPopupMsg::HideCardInfoBox); }

void UIListItemTokenShopSlot::ShowCardDetail() {
  const Ref<CardInfo> card = GetCardInfo();
  if (!card) return;
  // The menu opens once its scene has loaded, so the lambda holds its own copies and does not
  // touch the row, which may be gone by then.
  const Handle<Node> from = itemBox->GetNode();
  const Ref<UserInfo> player = _userInfo;
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu", [player, card, from](Handle<CardMenu> menu) { menu->Open(player, card, from, 0, {}, -1); },
      GetInParents<ScenePopupController>());
}

// The two token shortages explain themselves in a popup. The default case ends quietly for sold
// out, level-locked and empty slots, the first two of which already show a blocker.
void UIListItemTokenShopSlot::BuyItem() {
  switch (slotState) {
    case TokenShopSlotState::LimitTokenUsage:
      return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("DESC_LIMIT_TOKEN_USAGE"), listener);
    case TokenShopSlotState::NotEnoughToken:
      return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr(masterShop->TokenShortAlertKey), listener);
    case TokenShopSlotState::Buyable: break;
    default: return;
  }
  // The page leaves out disabled products when it fills the list, so this catches one that was
  // disabled after that. The shop is then asked for again instead of bought from.
  if (!masterProduct->Enabled) return tokenShopPage->ReqUpdateTokenShopInfo();
  const std::string name = IsCardProduct() && cardNameLabel ? cardNameLabel->GetText() : title->GetText();
  // The question and the server's answer both come later, when the row may be gone or show another
  // slot. The slot is held here so that the purchase concerns the one the player was asked about,
  // and the handles turn false once their object is gone.
  const Handle<ScenePopupController> screen = listener;
  const Ref<UserInfo> player = _userInfo;
  const Ref<TokenShopSlotInfo> slot = data;
  const int shopID = shopInfo->TokenShopID;
  const Handle<UIListItemTokenShopSlot> row(this);
  const auto yes = [screen, player, slot, shopID, row] {
    if (!screen) return;
    screen->Send(EPopupMsg::WaitBoxOn);
    const Dict parameters{{"TokenShopID", shopID}, {"SlotInfoID", slot->ID}, {"SlotInfo", Util::SerializeJson(slot)}};
    player->CallCloudFunction("BuyTokenShopItem", parameters, [screen, player, row](const CloudResult& result) {
      if (!screen) return;
      // The wait box goes before the result is looked at, so a refusal does not leave it standing.
      screen->Send(EPopupMsg::WaitBoxOff);
      if (!result.Succeeded()) return screen->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
      const std::string caption = row ? row->title->GetText() : std::string();
      // Given to ShowRewardPopup rather than run here, which leaves it to the popup when the
      // screen hears of the new player data.
      const Callback refresh = [screen, player] {
        if (screen) screen->Send(EPopupMsg::NewUserInfoReceived, {player});
      };
      // The row plays the rewards out; one gone meanwhile leaves them to its screen.
      const Handle<ScenePopupController> father = screen;
      auto popup = ClientUtil::ShowRewardPopup(father, result.reply.GetOr("Rewards", List<Value>()).AsList(), caption,
                                               {}, refresh);
      if (row) {
        row->StartRoutine(std::move(popup));
      } else {
        screen->StartRoutine(std::move(popup));
      }
    });
  };
  ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", name), screen, yes);
}

// ---- one token shop's page ----

void ShopPage_ContentToken::OnCreate() {
  selectedIdx = -1;
  refreshNotiTiming = RefreshNotiTiming::WhenHidden;
}

void ShopPage_ContentToken::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen,
                                 const Ref<TokenShopInfo>& info) {
  // Set before the base Init, while masterShop follows after it. On the first Init, an OnEnable or
  // UpdateUserInfo that runs in between stops at its masterShop check.
  shopInfo = info;
  ShopPageBase::Init(player, screen);
  // The template must know its page before the list is filled, because a row reads the page's
  // shopInfo in Apply.
  shopItemUIList->itemTemplate.As<UIListItemTokenShopSlot>()->tokenShopPage = Handle<ShopPage_ContentToken>(this);
  masterShop = MasterOf(info);
  // Needs a master row for the shop. ShopPage_Content::Init skips shops without one before it
  // makes a page.
  tokenTypeForLimit->SetSprite(masterShop->TokenType);
  resetCurrencyType->SetSprite(masterShop->ResetCostType);
  resetValue->SetText(ToText(masterShop->ResetCostValue));
}

// Stores the time of the last slot refresh as seen. IsShowNoti compares with it, so the badge
// stays off until the record carries a different time.
void ShopPage_ContentToken::RefreshNotiData() {
  if (shopInfo) Preferences::SetString(shopInfo->GetNotiDataKey(), ToText(shopInfo->LastRefreshSlotTime.ticks));
}

bool ShopPage_ContentToken::IsShowNoti(const Ref<UserInfo>& player, const Ref<TokenShopInfo>& info) {
  const Ref<MasterTokenShop> master = MasterOf(info);
  // A closed shop leaves here before the key is written, so its first stored time dates from a
  // check made after it opened.
  if (!player || !info || info->SlotInfos.Empty() || !master || !player->CheckOpen(master->OpenCondition)) {
    return false;
  }
  const std::string key = info->GetNotiDataKey();
  // The first check of a shop only records the present time, so a shop the player has just got
  // shows no badge. This makes the function write to the preferences although it reads like a
  // plain question.
  if (!Preferences::HasKey(key)) {
    Preferences::SetString(key, ToText(info->LastRefreshSlotTime.ticks));
    return false;
  }
  const std::string seen = Preferences::GetString(key);
  if (seen.empty()) return false;
  const std::optional<int64_t> ticks = Text::TryParseInt64(seen);
  // Any difference counts, not just a later time: 500 stored against 900 in the record shows the
  // badge, 500 against 500 does not. Text that is no number counts as unseen.
  return !ticks || *ticks != info->LastRefreshSlotTime.ticks;
}

void ShopPage_ContentToken::OnEnable() {
  ShopPageBase::OnEnable();
  if (!masterShop) return;
  // The outer list holds the message's parameters and the inner list of currencies is its single
  // parameter, hence the double wrapping.
  if (listener) listener->Send(EPopupMsg::SetTopBarExtraItems, List<Value>{Value(TopBarItems(masterShop->TokenType))});
  StartTimer();
}

void ShopPage_ContentToken::OnDisable() {
  ShopPageBase::OnDisable();
  // The card box is shown by the screen, not by this page, so hiding the page would not take it
  // along.
  if (listener) listener->Send(EPopupMsg::HideCardInfoBox);
}

void ShopPage_ContentToken::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  if (!masterShop) return;
  isOpen = player->CheckOpen(masterShop->OpenCondition);
  lockBlocker->SetActive(!isOpen);
  if (!isOpen) lockDesc->SetText(GetOpenConditionDesc());
  // The player may carry a new record object for the same shop, so it is looked up by ID. If none
  // is found, the page stays with the record it has.
  if (const Ref<TokenShopInfo> latest = player->TokenShopInfos.Find(
          [&](const Ref<TokenShopInfo>& each) { return each->TokenShopID == shopInfo->TokenShopID; })) {
    shopInfo = latest;
  }
  shopLevel->SetText(Format("Lv.{0}", shopInfo->Level));
  const int required = masterShop->GetReqExp(shopInfo->Level);
  // A requirement of 0 shows a full gauge and avoids the division; otherwise 30 of 120 gives 0.25.
  expGauge->SetValue(required > 0 ? static_cast<float>(shopInfo->CurrentExp) / static_cast<float>(required) : 1.f);
  expGaugeLabel->SetText(Format("{0}/{1}", shopInfo->CurrentExp, required));
  expRoot->SetActive(shopInfo->Level < masterShop->MaxShopLevel);
  maxLevelExpRoot->SetActive(shopInfo->Level >= masterShop->MaxShopLevel);
  if (limitTokenTooltip)
    limitTokenTooltip->SetDesc(ClientUtil::GetLocalStr("TOOLTIP_" + Text::ToUpper(masterShop->TokenType)));
  const int limit = masterShop->GetTokenLimitValue(shopInfo->Level);
  // The amount shown stops at the limit: 130 used of 100 reads "100/100".
  tokenLimitLabel->SetText(Format("{0}/{1}", std::min(shopInfo->UsedToken, limit), limit));
  // Slots without a product, or with a disabled one, get no row. This must come after shopInfo is
  // replaced, since the rows read it from the page.
  shopItemUIList->Apply(shopInfo->SlotInfos.Where([](const Ref<TokenShopSlotInfo>& slot) {
    const Ref<MasterTokenShopProduct> product = slot->GetMasterProduct();
    return product && product->Enabled;
  }),
                        player, listener);
  if (bottomSpacer && shopItemUIList->grid) {
    const auto grid = shopItemUIList->grid.As<Grid>();
    // At least 1, because it divides below. The division rounds up: 7 slots at 3 per line give (7
    // + 2) / 3 = 3 rows.
    const int perLine = std::max(shopItemUIList->maxPerLine(), 1);
    const int rows = (shopInfo->SlotInfos.Count() + perLine - 1) / perLine;
    const float cell = grid ? grid->cellHeight : 0;
    // Only y changes, to the negative of half the spacer's height plus the rows. A height of 101
    // with 3 rows of 200 gives -(50 + 600) = -650, the half being cut to a whole number.
    const Vec3 at = bottomSpacer->GetNode()->LocalPosition();
    bottomSpacer->GetNode()->SetLocalPosition(
        {at.x, -(static_cast<float>(static_cast<int>(bottomSpacer->Height()) / 2) + cell * rows), at.z});
  }
  if (scrollViewTable) scrollViewTable->Reposition();
  // UpdateTimer ends once it has asked for new slots, so the countdown to the next reset has to be
  // started again here.
  StartTimer();
}

std::string ShopPage_ContentToken::GetOpenConditionDesc() const {
  const MasterTable& tables = MasterTable::Instance();
  const Ref<OpenCondition> condition = tables.OpenCondition.Find(
      [&](const Ref<OpenCondition>& row) { return row && row->GameMod == masterShop->OpenCondition; });
  if (!condition) return {};
  // The level is named before the chapter, so a player who lacks both reads about the level alone.
  // The text is empty when no condition row matches or when nothing is lacking.
  if (user->Level < condition->ReqLevel) return FormatLocal("DESC_TOKEN_SHOP_CONDITION_LEVEL", condition->ReqLevel);
  const Ref<MasterOutpost> chapter = tables.MasterOutpost.Find([&](const Ref<MasterOutpost>& outpost) {
    return outpost && outpost->Enabled && outpost->ChapterNumber == condition->ChapterNumber;
  });
  if (user->CheckOutpostClear(chapter)) return {};
  return FormatLocal("DESC_TOKEN_SHOP_CONDITION_CHAPTER", condition->ChapterNumber);
}

Ref<TokenShopInfo> ShopPage_ContentToken::GetLockedShopInfo() const {
  const auto info = New<TokenShopInfo>();
  info->CurrentExp = 0;
  info->Level = 0;
  for (int i = 0; i < masterShop->SlotIDs.Count(); ++i) info->SlotInfos.Add(New<TokenShopSlotInfo>());
  return info;
}

void ShopPage_ContentToken::ReqResetSlotInfo() {
  if (!isOpen) return;
  const std::string question = FormatLocal("CONFIRM_TOKEN_SHOP_RESET", nextResetTimer->GetText());
  // BindWeak covers a page that goes away while the popup's scene is loading.
  ClientUtil::LoadScene<YesNoPopupBox>("YesNoPopupBox", BindWeak([this, question](Handle<YesNoPopupBox> box) {
                                         resetConfirmPopup = box;
                                         box->Apply(question, Bind([this] { Reset(); }), {});
                                         // Started after Apply, because the countdown overwrites
                                         // the question's text.
                                         RestartRoutine(CountDownConfirm(), "CountDownConfirm");
                                       }),
                                       listener);
}

// The question tells the time left to the free drawing, and goes when that time comes.
Routine ShopPage_ContentToken::CountDownConfirm() {
  if (!resetConfirmPopup) co_return;
  const std::string format = ClientUtil::GetLocalStr("CONFIRM_TOKEN_SHOP_RESET");
  while (true) {
    // Looked up again each second, as the player can close the box between two ticks, which ends
    // the routine.
    const Handle<YesNoPopupBox> box = resetConfirmPopup.As<YesNoPopupBox>();
    if (!box || !box->IsActive()) co_return;
    const TimeSpan remaining = shopInfo->NextResetTime - Util::GetServerTime();
    if (remaining <= TimeSpan()) co_return box->ReqClose();
    box->desc->SetText(Text::Replace(format, "{0}", ClientUtil::GetRemainTimeStr(remaining)));
    co_await Seconds(1);
  }
}

void ShopPage_ContentToken::Reset() {
  // When OnUsing turns the cost down, no request is sent. The new slots come from the server; the
  // page does not change its own record.
  if (!user->OnUsing(masterShop->ResetCostType, masterShop->ResetCostValue, {.listener = listener.Lock()})) return;
  listener->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqResetSlotInfo", {{"TokenShopID", shopInfo->TokenShopID}},
                          Bind([this](const CloudResult& result) { OnAnswer(result); }));
}

// Called by the timer when the reset time has come and by a row whose product was disabled.
void ShopPage_ContentToken::ReqUpdateTokenShopInfo() {
  if (listener) listener->Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("ReqUpdateTokenShopInfo", Dict{},
                          Bind([this](const CloudResult& result) { OnAnswer(result); }));
}

// Shared by the reset and the update. A refusal shows its toast and leaves the page as it is.
void ShopPage_ContentToken::OnAnswer(const CloudResult& result) {
  if (!listener) return;
  listener->Send(EPopupMsg::WaitBoxOff);
  if (!result.Succeeded()) return listener->Send(EPopupMsg::RequireToastMsg, {RefusalText(result)});
  // The slot under an open card box may hold another product after the answer.
  listener->Send(EPopupMsg::HideCardInfoBox);
  listener->Send(EPopupMsg::UserInfoUpdated);
  listener->Send(EPopupMsg::NewUserInfoReceived, {user});
}

void ShopPage_ContentToken::StartTimer() {
  // Callers may come before Init or while the page is hidden. Nothing is lost then, since OnEnable
  // calls this again.
  if (!IsActiveInScene() || !masterShop || !user) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine ShopPage_ContentToken::UpdateTimer() {
  const std::string format = ClientUtil::GetLocalStr("LABEL_REMAIN_RESET_TIME");
  while (true) {
    const TimeSpan remaining = shopInfo->NextResetTime - Util::GetServerTime();
    // Asks once and ends instead of looping, so a slow answer does not bring a new request every
    // second.
    if (remaining <= TimeSpan()) co_return ReqUpdateTokenShopInfo();
    nextResetTimer->SetText(Text::Replace(format, "{0}", ClientUtil::GetRemainTimeStr(remaining)));
    co_await Seconds(1);
  }
}

// ---- the content page ----

void ShopPage_Content::OnCreate() {
  selectedIdx = -1;
  refreshNotiTiming = RefreshNotiTiming::WhenHidden;
}

void ShopPage_Content::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  contentTokenShopTemplate->SetActive(false);
  tabBtnTemplate->SetActive(false);
  ShopPageBase::Init(player, screen);
  List<Ref<TokenShopInfo>> shops = player->TokenShopInfos;
  // Fixes the order of the tabs, and with it which shop is selected first.
  shops.Sort([](const auto& a, const auto& b) { return a->TokenShopID < b->TokenShopID; });
  for (const Ref<TokenShopInfo>& info : shops) {
    const Ref<MasterTokenShop> master = MasterOf(info);
    if (!master || !master->Enabled) continue;
    const Handle<ShopPage_ContentToken> page =
        Instantiate(contentTokenShopTemplate, contentTokenShopTemplate->GetNode()->Parent());
    const Handle<Node> button = Instantiate(tabBtnTemplate, tabBtnTemplate->Parent());
    // Stays hidden until SelectTab shows it, so the pages made here do not appear on top of each
    // other.
    page->SetActive(false);
    button->SetActive(true);
    for (const Handle<Label>& label : button->GetAllInChildren<Label>(Search::WithInactive)) {
      label->SetText(master->GetName());
    }
    page->GetNode()->SetName(master->Name);
    button->SetName(master->Name);
    if (const Handle<Button> press = button->Get<Button>()) {
      // A cloned button may bring click handlers along from the template.
      press->onClick.Clear();
      press->onClick.Add(BindWeak([this, button] { SelectTab(button); }));
    }
    AddTab(button, page);
    // Set before the page's Init so that the badge is in place for whatever that sets off.
    page->noti = button->Find("NewNoti");
    page->Init(player, screen, info);
  }
  if (tabPages.Empty()) return RemoveThisPage();
  SelectTab(tabButtons[0]);
  // With kScrollingTabs at 3, three tabs stay fixed and a fourth turns scrolling on.
  if (tabBtnScrollView) tabBtnScrollView->SetEnabled(tabButtons.Count() > kScrollingTabs);
}

void ShopPage_Content::OnDisable() {
  ShopPageBase::OnDisable();
  if (listener) listener->Send(EPopupMsg::SetTopBarExtraItems, List<Value>{Value(TopBarItems())});
}

// Works from the player's records alone, so the badge can be decided before any page has been
// made.
bool ShopPage_Content::IsShowNoti(const Ref<UserInfo>& player) {
  return player && player->TokenShopInfos.Any(
                       [&](const Ref<TokenShopInfo>& info) { return ShopPage_ContentToken::IsShowNoti(player, info); });
}
