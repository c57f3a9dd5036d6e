/*
 * Builds the shop's time-limited offers: an outer page makes a tab for each group on show, a group
 * page runs the countdown to its end, and a layout fills a table with boxes and combos. Init runs
 * top down; a group page that has ended or has no layout removes itself, so the outer page counts
 * its tabs only when all are made. User and price updates pass from a group page through its
 * layout to the boxes and combos. TimeLimitShopBox stands apart and draws a single package: Init
 * only stores what to sell, and UpdateUserInfo does the drawing.
 */
#include "features/shop/time_limit_shop.h"

#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/master_card_skin.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "features/shop/card_skin_set_page.h"
#include "features/shop/shop_box.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/screen.h"

namespace {

constexpr int kScrollingTabs = 3;  // more tabs than this scroll

Ref<MasterTimeLimitShopItem> PackageOf(int id) { return MasterTable::Instance().TimeLimitShop.GetOr(id); }

}  // namespace

// ---- the time-limited page ----

List<Ref<TimeLimitShopGroup>> ShopPage_TimeLimit::ShowableGroups(const Ref<UserInfo>& player, DateTime now) {
  List<Ref<TimeLimitShopGroup>> groups = MasterTable::Instance().TimeLimitShopGroup.Where(
      [&](const Ref<TimeLimitShopGroup>& group) { return group && group->Showable(player, now); });
  groups.SortBy([](const Ref<TimeLimitShopGroup>& group) { return group->Order; });
  return groups;
}

List<Ref<MasterCardSkin>> ShopPage_TimeLimit::SetsInWindow(DateTime now) {
  const ServerDateTime unset;
  const MasterTable& tables = MasterTable::Instance();
  // The window includes its begin and leaves out its end: a set from the 1st to the 8th is listed
  // from the first moment of the one and gone at the first moment of the other. A missing date on
  // either side keeps the set out.
  List<Ref<MasterCardSkin>> sets = tables.MasterCardSkin.Where([&](const Ref<MasterCardSkin>& skin) {
    // A set of a hero that the tables lack has no card to show.
    return skin && skin->SetBeginDate != unset && skin->SetEndDate != unset && DateTime(skin->SetBeginDate) <= now &&
           now < DateTime(skin->SetEndDate) && tables.MasterCard.HasIndex(skin->CardID);
  });
  sets.SortBy([](const Ref<MasterCardSkin>& skin) { return skin->ShopOrder; });
  return sets;
}

Handle<Node> ShopPage_TimeLimit::MakeTab(const std::string& text, const std::string& name,
                                         const Handle<ShopPageBase>& page) {
  const Handle<Node> tab = Instantiate(tabBtnTemplate, tabBtnTemplate->Parent());
  page->SetActive(false);
  tab->SetActive(true);
  for (const Handle<Label>& label : tab->GetAllInChildren<Label>(Search::WithInactive)) label->SetText(text);
  page->GetNode()->SetName(name);
  tab->SetName(name);
  if (const Handle<Button> press = tab->Get<Button>()) {
    // The tab is a copy of the template, so handlers that came with it are cleared before its own
    // is added. The weak binding keeps a press from reaching a page that is gone.
    press->onClick.Clear();
    press->onClick.Add(BindWeak([this, tab] { SelectTab(tab); }));
  }
  AddTab(tab, page);
  page->noti = tab->Find("NewNoti");
  return tab;
}

void ShopPage_TimeLimit::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  groupPageTemplate->SetActive(false);
  cardSkinSetPageTemplate->SetActive(false);
  ShopPageBase::Init(player, screen);
  const DateTime now = Util::GetServerTime();
  const Handle<Node> pages = groupPageTemplate->GetNode()->Parent();
  for (const Ref<TimeLimitShopGroup>& group : ShowableGroups(player, now)) {
    const Handle<ShopPage_Event> page = Instantiate(groupPageTemplate, pages);
    // The tab has to exist before the page's Init runs, because that Init may call RemoveThisPage
    // and take the tab away again.
    MakeTab(group->GetName(), Format("{0}{1}", group->Name, group->ID), page);
    page->Init(player, screen, group);
  }
  const List<Ref<MasterCardSkin>> skins = SetsInWindow(now);
  if (!skins.Empty()) {
    const Handle<ShopPage_CardSkinSet> page = Instantiate(cardSkinSetPageTemplate, pages);
    MakeTab(ClientUtil::GetLocalStr("CARD_SKIN_PACKAGE2"), "CARD_SKIN_PACKAGE2", page);
    page->Init(player, screen, skins);
  }
  if (empty) empty->SetActive(tabButtons.Empty());
  if (!tabButtons.Empty()) SelectTab(tabButtons[0]);
  if (scrollView) scrollView->SetEnabled(tabButtons.Count() > kScrollingTabs);
}

// With an `empty` node the answer is whether that node is active, as Init left it; without one the
// tabs are counted.
bool ShopPage_TimeLimit::IsEmpty() { return empty ? empty->IsActive() : tabButtons.Empty(); }

// ---- one group ----

void ShopPage_Event::OnCreate() {
  selectedIdx = -1;
  refreshNotiTiming = RefreshNotiTiming::WhenHidden;
}

DateTime ShopPage_Event::EndOf(const Ref<UserInfo>& player, const MasterTimeLimitShopItem& first) {
  const Ref<EventSetIDInfo> set = first.GetActivatedEventSetInfo(player);
  // Both conditions are needed: an activated set changes nothing for a package that is not an
  // event item. If the package's own end is the 31st and its set ends for the player on the 12th,
  // an event item gives the 12th.
  return set && first.IsEventItem ? set->EndDate.ToServerTime() : first.EndDate.ToServerTime();
}

void ShopPage_Event::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen,
                          const Ref<TimeLimitShopGroup>& group) {
  groupInfo = group;
  ShopPageBase::Init(player, screen);
  for (const Handle<ShopPage_Event_Item>& layout : groupTemplates) layout->SetActive(false);
  // The group's Type text is matched against the names of the enum's constants, so "ListColumn2"
  // picks the layout with that groupType. Renaming a constant would break the match with the
  // tables, and a type without a match removes the page below.
  groupItem = groupTemplates.Find(
      [&](const Handle<ShopPage_Event_Item>& layout) { return EnumName(layout->groupType) == group->Type; });
  const DateTime now = Util::GetServerTime();
  // The first package stands for the whole group: its end is the group's end, and without it,
  // because the list is empty or the table lacks the id, there is no page.
  shopData = group->ShopItems.Empty() ? nullptr : PackageOf(group->ShopItems[0]);
  if (shopData) entDate = EndOf(player, *shopData);
  // A group that ends this very moment is still on sale: only a past end takes it away.
  if (!groupItem || !shopData || entDate < now) return RemoveThisPage();
  groupItem->Init(player, group->ShopItems, screen);
  groupItem->SetActive(true);
  StartTimer();
}

void ShopPage_Event::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  if (groupItem) groupItem->UpdateUserInfo(player);
}

void ShopPage_Event::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  if (groupItem) groupItem->UpdatePrice();
}

bool ShopPage_Event::CanOnNoti() { return groupInfo && user && groupInfo->HasFreeItem(user); }

bool ShopPage_Event::IsShowNoti(const Ref<UserInfo>& player) {
  if (!player) return false;
  const DateTime now = Util::GetServerTime();
  return MasterTable::Instance().TimeLimitShopGroup.Any([&](const Ref<TimeLimitShopGroup>& group) {
    return group && group->Showable(player, now) && group->HasFreeItem(player);
  });
}

void ShopPage_Event::OnEnable() {
  ShopPageBase::OnEnable();
  StartTimer();
}

void ShopPage_Event::StartTimer() {
  if (!IsActiveInScene()) return;
  RestartRoutine(UpdateByTime(), "UpdateByTime");
}

Routine ShopPage_Event::UpdateByTime() {
  if (!shopData) co_return;
  while (true) {
    // Counts down to the end that Init worked out; a later user update does not move it. The last
    // text written is the one for a time just past zero.
    const TimeSpan remaining = entDate - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining));
    if (remaining < TimeSpan()) co_return;
    co_await Seconds(1);
  }
}

// ---- a group's layout ----

void ShopPage_Event_Item::OnCreate() {
  // The templates are hidden here, so Init switches each copy on after making it.
  if (shopComboTemplate) shopComboTemplate->SetActive(false);
  if (shopBoxTemplate) shopBoxTemplate->SetActive(false);
}

bool ShopPage_Event_Item::IsInChain(const MasterTimeLimitShopItem& package) {
  // A PrevItem of -1 means no predecessor. With package 20 at -1 and package 21 naming 20, both
  // are in a chain: 21 by this first test, 20 by the search through the table.
  if (package.PrevItem != -1) return true;
  return MasterTable::Instance().TimeLimitShop.Any(
      [&](const Ref<MasterTimeLimitShopItem>& other) { return other && other->PrevItem == package.ID; });
}

void ShopPage_Event_Item::Init(const Ref<UserInfo>& player, const List<int>& timeLimitIDList,
                               const Handle<ScenePopupController>& screen) {
  const DateTime now = Util::GetServerTime();
  for (int id : timeLimitIDList) {
    const Ref<MasterTimeLimitShopItem> package = PackageOf(id);
    if (!package || !package->IsShowable(player, now)) continue;
    if (!IsInChain(*package)) {
      const Handle<UIListItem_ShopBox> box = Instantiate(shopBoxTemplate, table->GetNode());
      box->GetNode()->SetName(Format("limited{0}", id));
      box->SetActive(true);
      box->Apply(Value(Ref<MasterIAP_Package>(package)), {}, 0, player, screen);
      shopBoxes.Add(box);
    } else {
      const Handle<ShopCombo> combo = Instantiate(shopComboTemplate, table->GetNode());
      combo->GetNode()->SetName(Format("limitedCombo{0}", id));
      combo->SetActive(true);
      // The combo's Init is not given the package, so the id has to be set before the call.
      combo->id = package->ID;
      combo->Init(player, screen, table, ShopCombo::DataType::TimeLimit);
      shopCombos.Add(combo);
    }
  }
  if (bottomSpacer) bottomSpacer->MoveToLast();
  table->Reposition();
}

void ShopPage_Event_Item::UpdateUserInfo(const Ref<UserInfo>& player) {
  for (const Handle<ShopCombo>& combo : shopCombos) {
    combo->user = player;
    combo->UpdateUserInfo();
  }
  for (const Handle<UIListItem_ShopBox>& box : shopBoxes) {
    box->_userInfo = player;
    box->UpdateUserInfo();
  }
  table->RepositionLater();
}

void ShopPage_Event_Item::UpdatePrice() {
  for (const Handle<ShopCombo>& combo : shopCombos) combo->UpdatePrice();
  for (const Handle<UIListItem_ShopBox>& box : shopBoxes) box->UpdatePrice();
}

// ---- a featured package ----

void TimeLimitShopBox::Init(const Ref<UserInfo>& /*player*/, int shopItemID,
                            const Handle<ScenePopupController>& screen) {
  listener = screen;
  shopItem = MasterTable::Instance().TimeLimitShop.GetOr(shopItemID);
}

Handle<UIList> TimeLimitShopBox::ListFor(int count) const {
  const Handle<Grid> line = itemList->grid.As<Grid>();
  // With 4 to a line, 4 rewards stay in itemList and 5 go to the other list. Without that other
  // list, or with a layout that is not a Grid, itemList takes them whatever their number.
  if (overColumnItemList && line && line->maxPerLine < count) return overColumnItemList;
  return itemList;
}

void TimeLimitShopBox::UpdateUserInfo(const Ref<UserInfo>& player) {
  if (!shopItem || !player) return;
  const MasterTimeLimitShopItem& package = *shopItem;
  const int bought = package.GetBuyCount(player);
  // The limit's text is the product boxes' own, which counts what is left: the count bought would read as left. A
  // package without a limit says nothing.
  if (limitLabel) {
    // A limit of 5 with 2 bought passes 3 left and 5 in all; a count bought above the limit is
    // held at 0 left.
    limitLabel->SetActive(package.BuyLimitCount > 0);
    limitLabel->SetText(
        FormatLocal("REMAIN_SHOP_ITEM", std::max(0, package.BuyLimitCount - bought), package.BuyLimitCount));
  }
  const bool sellable = package.IsSellable(player, Util::GetServerTime());
  // The mark goes by IsSellable and not by the limit alone, so a package that cannot be sold for
  // another reason shows it too, and its buy action does nothing.
  if (soldout) soldout->SetActive(!sellable);
  const Handle<ScenePopupController> screen = listener;
  const std::string marketId = package.MarketItemID;
  onBuy = sellable ? Callback([screen, marketId] {
    if (screen) screen->Send(EPopupMsg::PurchaseProduct, {marketId});
  })
                   : Callback([] {});
  titleKey = package.Name;
  if (title) title->SetText(package.GetName());
  // Hidden rewards are dropped before the merge, and the count after the merge is what picks the
  // list and its line length.
  itemInfos = PackageInnerItem::ToMergeedItemList(
      package.Rewards.Where([](const Ref<PackageInnerItem>& reward) { return reward && !reward->Hidden; }));
  const Handle<UIList> shown = ListFor(itemInfos.Count());
  if (shown == overColumnItemList) {
    if (const Handle<Grid> lines = overColumnItemList->grid.As<Grid>()) {
      // Rounded up so that two lines hold them all: 5 rewards give 3 to a line, 8 give 4.
      lines->maxPerLine = (itemInfos.Count() + 1) / 2;
    }
  }
  for (const Handle<UIList>& list : {itemList, overColumnItemList}) {
    if (list) list->SetActive(list == shown);
  }
  shown->Apply(itemInfos);
  UpdateTooltip();
  if (listener && price) {
    const CallbackObject<std::string> answer = BindWeak([this](const std::string& text) { price->SetText(text); });
    listener->Send(EPopupMsg::GetIapPriceString, {package.MarketItemID, answer});
  }
  // lastImg is set only when a picture arrives, so later updates do not load the same one again,
  // while a failed load is tried anew.
  if (img && lastImg != package.Img) {
    Routine load = ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(package.Img), BindWeak(&TimeLimitShopBox::Arrived));
    if (listener) {
      listener->StartRoutine(std::move(load));
    } else {
      StartRoutine(std::move(load));
    }
  }
}

void TimeLimitShopBox::Arrived(const Ref<Texture>& texture) {
  if (!texture) return img->SetActive(false);
  img->SetTexture(texture);
  // As tall as its place, as wide as the picture's shape asks.
  const float aspect = texture->Height() / texture->Width();
  img->SetWidth(std::trunc(img->Height() / aspect));
  img->SetActive(true);
  lastImg = shopItem->Img;
}
