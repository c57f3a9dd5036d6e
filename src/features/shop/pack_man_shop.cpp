/*
 * Runs a timed shop whose offers are bought once each, and holds the caption and sold-out helpers
 * that other shop rows share. Init fills the list and starts the countdown; UpdateUI applies the
 * offers to the rows first and then gives each row the player, from which its title and tooltip
 * are made. A purchase or refresh goes through a yes/no box to a cloud call, whose reply marks one
 * row sold or redraws the whole list. The screen reads offers, counters and end date from the
 * player's shop record, so a refreshed record shows without a second copy to update.
 */
#include "features/shop/pack_man_shop.h"

#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_achievement.h"
#include "data/master/master_card.h"
#include "data/master/master_equipment.h"
#include "data/master/master_rune.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/master/tier_color.h"
#include "data/player/owned_items.h"
#include "data/player/refusal_text.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/shop/trade_shop.h"
#include "platform/device/preferences.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

const Color kSoldGrey{0.5f, 0.5f, 0.5f, 1};

std::string OwnershipLine(bool owned, const std::string& tooltip) {
  return owned ? "[00CC00][" + ClientUtil::GetLocalStr("KINGDOMSHOP_TOOLTIP_HAVE") + "][-]\n" + tooltip
               : "[FF1212][" + ClientUtil::GetLocalStr("LABEL_NOT_HAVE") + "][-]\n" + tooltip;
}

// The odds of a draw's tiers, each its share of the group's whole, coloured and named by its place in the group.
std::string ChanceTooltip(const std::string& group) {
  const List<Ref<GachaChance>> rows =
      MasterTable::Instance().GachaChance.Where([&](const Ref<GachaChance>& row) { return row->Type == group; });
  // Chances are weights, not percentages, so each is divided by the sum: weights 6, 3 and 1 become
  // 0.6, 0.3 and 0.1. A sum of zero gives 0 for each tier instead of dividing by it.
  double sum = 0;
  for (const auto& row : rows) sum += row->Chance;
  std::vector<Value> arguments;
  // Each tier adds three arguments in a fixed order, colour, name and share, so tier i fills
  // places 3i to 3i+2 of the localized text. Tier 1, for example, fills places 3, 4 and 5.
  for (int i = 0; i < rows.Count(); ++i) {
    arguments.emplace_back(GetTierColorHTML(i));
    arguments.emplace_back(ClientUtil::GetLocalStr("SCNDT_Tier" + ToText(i)));
    arguments.emplace_back(sum > 0 ? rows[i]->Chance / sum : 0.0);
  }
  return FormatList(ClientUtil::GetLocalStr("TOOLTIP_RUNE_GRADE_PROB"), arguments);
}

// A hero or a rune is named, with its tooltip under a line that says whether the player owns one.
void DescribeCard(const Ref<MasterCard>& card, const Handle<Label>& title, const Handle<TooltipBtn>& tooltip,
                  const UserInfo& user, std::string& origTooltip) {
  if (!card) return;
  title->SetText(card->GetName());
  tooltip->Apply(card);
  tooltip->SetEnabled(true);
  // The text is kept without its ownership line, so that ShowSoldOut can later put the owned line
  // above it instead of stacking a second line on the first.
  origTooltip = tooltip->desc;
  const bool owned = user.allCards.Any([&](const Ref<CardInfo>& each) { return each->MasterCardID == card->ID; });
  tooltip->SetDesc(OwnershipLine(owned, origTooltip));
}

void DescribeRune(const Ref<MasterRune>& rune, const Handle<Label>& title, const Handle<TooltipBtn>& tooltip,
                  const UserInfo& user, std::string& origTooltip) {
  if (!rune) return;
  title->SetText(rune->GetName());
  tooltip->SetEnabled(true);
  origTooltip = rune->GetTooltip();
  // A rune counts as owned in either of two ways: an entry under the collection prefix plus its
  // master ID, or a rune in the player's list that has this master ID.
  const bool owned = user.GetRuneInfo(std::string(RuneInfo::kCollectionPrefix) + ToText(rune->ID)) ||
                     user.allRunes.Any([&](const Ref<RuneInfo>& each) { return each->MasterID == rune->ID; });
  tooltip->SetDesc(OwnershipLine(owned, origTooltip));
}

// A rune of a level about the given one, as far as the runes reach.
std::string RuneRangeTitle(int level) {
  const MasterTable& tables = MasterTable::Instance();
  const int range = tables.ConstValue[0]->RandomRuneLevelRange;
  int highest = 0;
  for (const auto& rune : tables.MasterRune) {
    if (rune->Enabled) highest = std::max(highest, rune->ReqLv);
  }
  // Only the upper end is capped, by the highest required level among enabled runes. With level
  // 30, a range of 5 and a highest level of 32, the title reads from 25 to 32.
  return Format("{0}\n({1})", ClientUtil::GetLocalStr("LABEL_RUNE"),
                FormatLocal("LEVEL_RANGE", level - range, std::min(level + range, highest)));
}

}  // namespace

// The trade shop's product rule lives beside the captions it shares with the other shops' rows.
void UIListItemTradeShop::UpdateItem(const std::string& productType, int productValue, const Handle<Label>& title,
                                     const Handle<TooltipBtn>& tooltip, const Ref<UserInfo>& user,
                                     std::string& origTooltip) {
  const MasterTable& tables = MasterTable::Instance();
  // The tooltip starts disabled and each branch that has a text for it switches it back on. A
  // random card, a user title or an ID with no master row therefore leaves it off, and
  // UpdateUserInfo reads that state to decide whether to show the tooltip at all.
  tooltip->SetEnabled(false);
  const auto rewardTooltip = [&] {
    ItemBox::SetRewardTooltip(tooltip, productType, productValue, 0);
    tooltip->SetEnabled(true);
  };
  if (productType == "Card") {
    DescribeCard(FindByID(tables.MasterCard, productValue), title, tooltip, *user, origTooltip);
  } else if (productType == "Rune") {
    DescribeRune(FindByID(tables.MasterRune, productValue), title, tooltip, *user, origTooltip);
  } else if (productType == "RuneGacha") {
    const Ref<GachaTable> gacha = FindByID(tables.GachaTable, productValue);
    if (!gacha) return;
    title->SetText(FormatLocal(gacha->ChanceType, gacha->RuneLevelMin, gacha->RuneLevelMax));
    tooltip->SetEnabled(true);
    tooltip->SetDesc(ChanceTooltip(gacha->ChanceType));
  } else if (productType == "RandomRuneByRange") {
    title->SetText(RuneRangeTitle(productValue));
    tooltip->SetEnabled(true);
    tooltip->SetDesc(ChanceTooltip("RuneGacha"));
  } else if (productType == "GachaTicket") {
    std::string text = ClientUtil::GetLocalStr(Format("GachaTicket{0}", productValue));
    const Ref<GachaTable> gacha = FindByID(tables.GachaTable, productValue);
    // Tickets whose draw is limited to one kind are coloured like that tier, 2 for HeroOnly and 3
    // for LegendOnly. Any other ticket, or one without a gacha row, keeps the plain text.
    if (gacha && gacha->ChanceType == "HeroOnly") text = WithColorTag(GetTierColorHTML(2), text);
    if (gacha && gacha->ChanceType == "LegendOnly") text = WithColorTag(GetTierColorHTML(3), text);
    title->SetText(text);
    rewardTooltip();
  } else if (productType == "RandomCard") {
    title->SetText(
        WithColorTag(GetTierColorHTML(productValue), ClientUtil::GetLocalStr(Format("CARD_TIRE_{0}", productValue))));
  } else if (productType == "Equipment") {
    const Ref<MasterEquipment> equipment = FindByID(tables.MasterEquipment, productValue);
    if (!equipment) return;
    title->SetText(equipment->GetNameWithTierColor());
    tooltip->SetEnabled(true);
    origTooltip = equipment->GetTooltip();
    tooltip->SetDesc(origTooltip);
  } else if (productType == "UserTitle") {
    if (const auto titleRow = FindByID(tables.MasterUserTitle, productValue)) {
      title->SetText(
          Format("{0}\n({1})", titleRow->GetNameWithTierColor(), ClientUtil::GetLocalStr("Profile_UserTitle")));
    }
  } else if (productType == "RandomBox") {
    title->SetText(ClientUtil::GetLocalStr(Format("RandomBox_{0}", productValue)));
    rewardTooltip();
  } else if (productType == "CardBack") {
    title->SetText(ClientUtil::GetLocalStr("LABEL_CARD_BACK"));
    rewardTooltip();
  } else {
    title->SetText(ClientUtil::GetLocalStr(productType));
    rewardTooltip();
  }
}

// ---- a row ----

void UIListItemPackManShop::Apply(const Ref<PackManShopItemInfo>& item) {
  UIListItem::Apply(item);
  itemBox->SetBox(New<GeneralReward>(item->ProductType, item->ProductValue));
  // The side on which the tooltip opens follows the column of a three-column grid: indexes 0, 1
  // and 2 give 2, 1 and 0, and index 3 starts again at 2.
  tooltip->x = static_cast<TooltipBtn::horizon>(2 - idx % 3);
  priceIcon->SetSprite(item->CurrencyType);
  price->SetText(ToText(item->CurrencyAmount));
  buyBtn->SetInteractable(!item->SoldOut);
  soldOut->SetActive(item->SoldOut);
  for (const Handle<Widget>& widget : disableWhenSoldOut) {
    widget->SetColor(item->SoldOut ? kSoldGrey : Color());
  }
  // A drop still waiting out its delay from an earlier Apply must not run against the state set
  // below, so it is stopped before either branch places the widget.
  StopRoutine("DropIn");
  if (item->SoldOut) {
    itemWidget->SetAlpha(1);
    itemWidget->GetNode()->SetLocalPosition({});
  } else {
    itemWidget->SetAlpha(0);
    // The height falls between 40 and 50 and the delay between 0.1 and 0.3 seconds, drawn anew for
    // each row, so the rows do not land in step. A sold row skips this and stands in place at full
    // opacity.
    const float height = static_cast<float>(40 + 10 * Util::RandomUnit());
    itemWidget->GetNode()->SetLocalPosition({0, height, 0});
    StartRoutine(DropIn(static_cast<float>(0.1 + 0.2 * Util::RandomUnit()), height), "DropIn");
  }
}

Routine UIListItemPackManShop::DropIn(float delay, float height) {
  co_await Seconds(delay);
  // The fade is not awaited, so it runs during the first 0.1 seconds of the 0.4-second fall.
  Tween::Alpha(itemWidget, 1, 0.1f);
  co_await Tween::MoveY(itemWidget->GetNode(), 0, 0.4f).Eased(Ease::OutBounce);
}

void UIListItemPackManShop::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  // An offer with a name of its own shows only that name. Without one, the product type and value
  // decide the title and tooltip, and a card gets its own button in place of the tooltip, where
  // the row has one.
  if (Util::IsNullOrEmptyOrNone(data->Name)) {
    UIListItemTradeShop::UpdateItem(data->ProductType, data->ProductValue, title, tooltip, player, origTooltip);
    tooltip->SetActive(tooltip->IsEnabled() && data->ProductType != "Card");
    if (showCardBtn) showCardBtn->SetActive(data->ProductType == "Card");
  } else {
    title->SetText(ClientUtil::GetLocalStr(data->Name));
  }
}

void DescribeTokenShopProduct(const std::string& productType, int productValue, bool free, const Handle<Label>& title,
                              const Handle<TooltipBtn>& tooltip, const Ref<UserInfo>& user, std::string& origTooltip) {
  static constexpr std::string_view kOwnCaption[] = {"RuneGacha", "RandomRuneByRange", "Rune", "Card"};
  if (std::ranges::find(kOwnCaption, productType) != std::end(kOwnCaption)) {
    UIListItemTradeShop::UpdateItem(productType, productValue, title, tooltip, user, origTooltip);
    tooltip->SetEnabled(true);
    tooltip->GetNode()->SetActive(true);
    return;
  }
  if (free && user && user->IsDoubleMember()) {
    // The multiplier changes only what is displayed here: a value of 50 with a multiplier of 2
    // reads 100 in green. The amount actually granted is not decided in this function.
    const int amount = productValue * MasterTable::Const()->ShopMultiplierByAd;
    title->SetText(Format("{0}\n([00ff00]{1}[-])", ClientUtil::GetLocalStr(productType), amount));
  } else {
    title->SetText(Format("{0}\n({1})", ClientUtil::GetLocalStr(productType), productValue));
  }
}

void ShowSoldOut(const Handle<Button>& buyBtn, const Handle<Node>& soldOut, const List<Handle<Widget>>& greyed,
                 const std::string& productType, const Handle<TooltipBtn>& tooltip, const std::string& origTooltip) {
  buyBtn->SetInteractable(false);
  soldOut->SetActive(true);
  for (const Handle<Widget>& widget : greyed) widget->SetColor(kSoldGrey);
  // The owned line is written directly, without looking at the player's cards or runes, so it is
  // right even before the player data is read again. It relies on origTooltip having been filled
  // by an earlier description of the same product.
  if (productType == "Rune" || productType == "Card") tooltip->SetDesc(OwnershipLine(true, origTooltip));
}

void UIListItemPackManShop::SoldOut() {
  ShowSoldOut(buyBtn, soldOut, disableWhenSoldOut, data->ProductType, tooltip, origTooltip);
}

void UIListItemPackManShop::ShowCard() {
  const Ref<CardInfo> card = CardInfo::CreateMockCardInfo(0, data->ProductValue, -1, -1, true);
  const Handle<Node> from = cardPopPos ? cardPopPos : GetNode();
  ClientUtil::LoadScene<CardMenu>(
      "CardMenu",
      [card, from](Handle<CardMenu> menu) { menu->Open(AppServices::CurrentUser(), card, from, 0, {}, 0.01f); },
      GetInParents<ScenePopupController>());
}

void UIListItemPackManShop::OnBuy() {
  if (const auto shop = GetInParents<PackManShop>()) shop->BuyItem(Handle<UIListItemPackManShop>(this));
}

// ---- the screen ----

void PackManShop::Init(const Ref<UserInfo>& player, Callback closed, const Handle<WorldMapNPC>& character) {
  NpcFuncPopup::Init(player, std::move(closed), character);
  // The event is looked up once, when the shop opens, and stays null if none is running. UpdateBtn
  // and FreeRefreshPackmanShop both work from this stored one and treat null as no free refresh.
  freeRefreshEvent = RulesHost::Get().GetCurrEvent().Find([](const Ref<EnchantEvent>& event) {
    return event->Atb == "PackmanShop" && event->Action == "SetMaxFreeRefreshCnt";
  });
  // The format has to be set before UpdateTimer starts, since the countdown puts the remaining
  // time into it, as OnRefreshed does too.
  format = ClientUtil::GetLocalStr("LABEL_KINGDOM_SHOP_REMAIN_TIME2");
  refreshPrice->SetText(ToText(MasterTable::Const()->PackmanRefreshPrice));
  UpdateUI(player);
  StartRoutine(UpdateTimer(), "UpdateTimer");
  Preferences::SetInt("LAST_PACKMAN_APPEAR_COUNT", player->PackManShop->AppearCount);
  if (father) SendToFather(EPopupMsg::TopBarExtra, {true});
}

void PackManShop::Close() {
  NpcFuncPopup::Close();
  SendToFather(EPopupMsg::TopBarExtra, {false});
}

void PackManShop::UpdateUI(const Ref<UserInfo>& player) {
  const List<Ref<PackManShopItemInfo>>& offer = player->PackManShop->SellList;
  shopItemList->Apply(offer.Take(MasterTable::Const()->PackmanSellCnt));
  // This second pass has to follow the list's Apply, because UpdateUserInfo describes the offer
  // that Apply stored in the row.
  for (const auto& row : shopItemList->GetAllItems<UIListItemPackManShop>()) row->UpdateUserInfo(player);
  UpdateBtn();
}

void PackManShop::UpdateBtn() {
  const ConstValue& rules = *MasterTable::Const();
  const PackManShopInfo& visit = *user->PackManShop;
  refreshBtn->SetInteractable(rules.PackmanMaxRefreshCnt - visit.RefreshCount > 0);
  // The paid and the free button share one role, so at most one is shown. With Param2 at 2 and one
  // free refresh used, the free button shows; after the second, the paid one returns. A maximum
  // refresh count of 0 hides both.
  const bool free = freeRefreshEvent && freeRefreshEvent->Param2 > visit.FreeRefreshCount;
  refreshBtn->SetActive(rules.PackmanMaxRefreshCnt > 0 && !free);
  freeRefreshBtn->SetActive(free && rules.PackmanMaxRefreshCnt > 0);
  if (freePriceIcon) freePriceIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8"));
}

void PackManShop::BuyItem(const Handle<UIListItemPackManShop>& row) {
  const Ref<PackManShopItemInfo> item = row->data;
  // Stamina is refused while the player is at or above the maximum, before the currency check and
  // before any question is asked.
  if (item->ProductType == "Stamina" && user->CurStamina() >= user->CurMaxStamina()) {
    return ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("LABEL_SHOP_FULL_STAMINA"), this);
  }
  if (!user->OnUsing(item->CurrencyType, item->CurrencyAmount, {.listener = Ref<Object>(this)})) return;
  // Index and offer are captured now, so the request and the sold mark concern the offer the
  // player was asked about, whatever the row shows when the answer comes.
  const int index = row->idx;
  const auto yes = Bind([this, row, item, index] {
    SendToFather(EPopupMsg::WaitBoxOn);
    user->CallCloudFunction(
        "BuyPackManShopItem", {{"ItemIdx", index}}, Bind([this, row, item](const CloudResult& result) {
          SendToFather(EPopupMsg::WaitBoxOff);
          // The offer itself is marked first, because the shop record holds it and a later
          // UpdateUI draws from it. The row is redrawn only if it still exists when the reply
          // arrives.
          const auto markSold = [&] {
            item->SoldOut = true;
            if (row) row->Apply(item);
          };
          if (result.failed) {
            // A sold-out answer can come as a call error or, further down, as the Result of a
            // successful reply. Both mark the row sold and neither shows rewards.
            if (result.error == "KINGDOM_SHOP_SOLDOUT") markSold();
            return SendToFather(EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr(result.error)});
          }
          if (!result.Succeeded()) {
            return SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
          }
          markSold();
          if (result.reply.GetOr("Result") == Value("KINGDOM_SHOP_SOLDOUT")) return;
          const Value rewards = result.reply.GetOr("Rewards");
          // The reward popup needs an open screen, but the message after it goes out even when the
          // shop has closed meanwhile, so that the rest of the interface learns of the changed
          // player data.
          if (rewards.IsList() && !sceneClosed) {
            StartRoutine(ClientUtil::ShowRewardPopup(this, rewards.AsList(), "LABEL_BUY_SUCCESS"));
          }
          SendToFather(EPopupMsg::NewUserInfoReceived);
        }));
  });
  ClientUtil::ShowYesNoPopupBox(FormatLocal("BUY_CONFIRM", row->title->GetText()), this, yes);
}

void PackManShop::RefreshPackmanShop() {
  const ConstValue& rules = *MasterTable::Const();
  const int price = rules.PackmanRefreshPrice;
  const std::string text =
      FormatLocal("CHANGE_KINGDON_SHOP", price) + "\n[8D8D8D](" +
      FormatLocal("CODE_REMAIN_COUNT", rules.PackmanMaxRefreshCnt - user->PackManShop->RefreshCount) + ")[-]";
  ClientUtil::ShowYesNoPopupBox(text, this, Bind([this, price] {
                                  // The diamonds are checked only after the player agrees, so the
                                  // question appears even to one who cannot pay. A false answer
                                  // from OnUsing ends it before any request is sent.
                                  if (!user->OnUsing("Cash", price, {.listener = Ref<Object>(this)})) return;
                                  RefreshPackmanShop_();
                                }));
}

void PackManShop::RefreshPackmanShop_() {
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("RefreshPackManShop", {}, Bind(&PackManShop::OnRefreshed));
}

void PackManShop::FreeRefreshPackmanShop() {
  const DateTime now = Util::GetServerTime();
  std::string refusal;
  double remaining = 0;
  // The end date and the count are both tested again on the press, because the event can run out
  // while the shop stands open with its free button showing.
  if (!freeRefreshEvent || freeRefreshEvent->GetRealEndDate(now).ToServerTime() < now) {
    refusal = "TimeOutFreeRefreshEvent";
  } else {
    remaining = freeRefreshEvent->Param2 - user->PackManShop->FreeRefreshCount;
    if (remaining <= 0) refusal = "MAX_PACKMAN_SHOP_FREE_REFRESH_COUNT";
  }
  if (!refusal.empty()) {
    UpdateBtn();
    return Toast(ClientUtil::GetLocalStr(refusal));
  }
  const std::string text = ClientUtil::GetLocalStr("CHANGE_KINGDON_SHOP_FREE") + "\n[8D8D8D](" +
                           FormatLocal("LABEL_REMAIN_FREE_COUNT", remaining) + ")[-]";
  ClientUtil::ShowYesNoPopupBox(
      text, this, Bind([this] {
        // A double member skips the ad: the refresh request goes out at once and a toast names the
        // removed ad. For others the request waits for the ad's callback, bound weakly because the
        // countdown can close the shop while the ad plays.
        if (user->IsDoubleMember()) {
          FreeRefreshPackmanShop_();
          if (father) father->OnMessage(Ref<IPopup>(), EPopupMsg::ShowAdRemovedToast, {"FreeRefreshPackmanShop"});
          return;
        }
        AdManager::Instance().ShowAd("FreeRefreshPackmanShop", BindWeak(&PackManShop::FreeRefreshPackmanShop_));
      }));
}

void PackManShop::FreeRefreshPackmanShop_() {
  Send(EPopupMsg::WaitBoxOn);
  user->CallCloudFunction("FreeRefreshPackManShop", {}, Bind(&PackManShop::OnRefreshed));
}

// Both kinds of refresh end here. The wait box goes off before any early return, since otherwise a
// refusal would leave it up. A call can succeed and still carry an ErrCode, which only updates the
// buttons and shows a toast; the list is redrawn only when there is none.
void PackManShop::OnRefreshed(const CloudResult& result) {
  Send(EPopupMsg::WaitBoxOff);
  if (!result.Succeeded()) return Toast(RefusalText(result));
  if (sceneClosed) return;
  if (const Value refusal = result.reply.GetOr("ErrCode"); !refusal.IsNone()) {
    UpdateBtn();
    return Toast(ClientUtil::GetLocalStr(refusal.ToString()));
  }
  // The label is written at once because the countdown may be up to a second from its next pass.
  remainTime->SetText(
      Format(format, ClientUtil::GetRemainTimeStr(user->PackManShop->EndDate.ToServerTime() - Util::GetServerTime())));
  UpdateUI(user);
  SendToFather(EPopupMsg::NewUserInfoReceived);
}

Routine PackManShop::UpdateTimer() {
  while (true) {
    // The end date is read anew on each pass, so a record changed by a refresh moves the countdown
    // without a restart. Exactly zero time left still shows once; the loop ends when it turns
    // negative.
    const TimeSpan left = user->PackManShop->EndDate.ToServerTime() - Util::GetServerTime();
    if (left < TimeSpan()) break;
    remainTime->SetText(Format(format, ClientUtil::GetRemainTimeStr(left)));
    co_await Seconds(1);
  }
  remainTime->SetText(ClientUtil::GetRemainTimeStr(TimeSpan()));
  // Closing a popup can change the list being walked, so the loop runs over a copy. An open yes/no
  // box is closed as well, or the player could still confirm a purchase or refresh after the visit
  // is over.
  for (const Handle<IPopup>& popup : List<Handle<IPopup>>(GetPopups())) {
    if (popup && popup->GetName() == "YesNoPopupBox") popup->Close();
  }
  // The parent is held in a local so that the farewell toast does not depend on what Close leaves
  // in the field.
  const Ref<IPopupMsgListener> hub = father;
  Close();
  if (hub)
    hub->OnMessage(Ref<IPopup>(), EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("LABEL_KINGDOM_SHOP_FINISH")});
}
