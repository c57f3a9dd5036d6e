/*
 * Builds the shop page for one step-up set, a chain of time-limited packages linked through
 * PrevItem. Init finds the player's entry for the set, filters and orders the steps and fills the
 * list; from then on the rows kept in shopItems are what user updates, price updates and the first
 * scroll work on. eventInfo holds the set's end and drives the countdown, which a page that is not
 * active leaves to OnEnable. The static functions at the end answer date and badge questions
 * without a page.
 */
#include "features/shop/step_up_shop.h"

#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/rules_host.h"
#include "data/player/quest_records.h"
#include "data/player/shop_records.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/cards/card_viewer_base.h"

namespace {

using Step = Ref<MasterTimeLimitShopItem>;

bool IsStepUp(const MasterTimeLimitShopItem& item) { return item.CheckExtraInfos("Type", Value("StepUp")); }

List<Step> StepsOf(int set) {
  return MasterTable::Instance().TimeLimitShop.Where(
      [&](const Step& item) { return item && item->SetID == set && IsStepUp(*item); });
}

// Both signs are needed: no store product, and a currency type of "Free". A step without a
// CurrencyType entry is not free even when its MarketItemID is empty.
bool IsFreeStep(const MasterTimeLimitShopItem& item) {
  const Value* currency = item.BuyWithCurrencyInfo.Find("CurrencyType");
  return item.MarketItemID.empty() && currency && currency->ToString() == "Free";
}

}  // namespace

// ---- a step ----

void UIListItem_StepUpShopBox::Apply(const Ref<MasterIAP_Package>& package) {
  UIListItem_ShopBox::Apply(package);
  GetNode()->SetName(Format("step{0}", package->ID));
  const auto* step = dynamic_cast<const MasterTimeLimitShopItem*>(package.Get());
  const Value* flag = step ? step->ExtraInfos.Find("OnTitleBadge") : nullptr;
  // Only a boolean true counts; a missing flag, a number or a text such as "true" gives no badge,
  // and neither does a package that is not a time-limited item, since the cast then yields null.
  const bool badge = flag && flag->IsBool() && flag->To<bool>();
  if (titleBadge) {
    titleBadge->SetActive(badge);
    title->SetActive(!badge);
  }
  if (blockerTitleBadge) blockerTitleBadge->SetActive(badge);
}

// ---- the page ----

List<Step> ShopPage_StepUp::ChainOrder(const List<Step>& steps) {
  // Steps 12 (after 11), 10 (PrevItem -1) and 11 (after 10) give the order 10, 11, 12, so their
  // sort keys are 2, 0 and 1. If two steps name the same predecessor, the first one found joins
  // the chain and the other gets -1.
  List<int> order;
  if (const Step first = steps.Find([](const Step& step) { return step->PrevItem == -1; })) order.Add(first->ID);
  // Each pass appends the step that names the last one; a chain that loops ends where it would repeat.
  while (!order.Empty()) {
    const Step next = steps.Find([&](const Step& step) { return step->PrevItem == order.Last(); });
    if (!next || order.Contains(next->ID)) break;
    order.Add(next->ID);
  }
  List<Step> sorted = steps;
  sorted.SortBy([&](const Step& step) { return order.IndexOf(step->ID); });  // -1, outside the chain, comes first
  return sorted;
}

void ShopPage_StepUp::OnCreate() {
  selectedIdx = -1;
  refreshNotiTiming = RefreshNotiTiming::WhenHidden;
}

void ShopPage_StepUp::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  const DateTime now = Util::GetServerTime();
  eventInfo = GetLastStepUpPackEvent(player, setID);
  if (reqBlocker) reqBlocker->SetActive(false);
  // The end is exclusive: at the very moment of EndDate the set no longer runs.
  const bool running = eventInfo && now < eventInfo->EndDate.ToServerTime();
  if (!running && !preview) return RemoveThisPage();
  List<Step> steps = StepsOf(setID);
  if (!preview) steps = steps.Where([&](const Step& step) { return step->IsShowable(player, now); });
  if (steps.Empty()) return RemoveThisPage();
  steps = ChainOrder(steps);

  if (const Handle<UIListItemBase> row = shopItemList->itemTemplate) row->SetActive(false);
  shopItemList->Apply(steps.Select([](const Step& step) { return Ref<MasterIAP_Package>(step); }), player, screen);
  shopItems = shopItemList->GetAllItems<UIListItem_ShopBox>();
  // The set's name is its second step's: the first is the free step that opens it.
  title->SetText(steps[std::min(1, steps.Count() - 1)]->GetName());
  ShowCharacter(*steps[0]);
  PlaceList(*steps[0]);
  // The load runs on the screen and its callback holds the picture's handle, not the page, so a
  // texture that arrives after the picture is gone is dropped.
  const Handle<Picture> background = mainBackground;
  screen->StartRoutine(ClientUtil::LoadTexture(
      ClientUtil::ReplaceCDN(steps[0]->Img),
      [background](const Ref<Texture>& texture) {
        if (background && texture) background->SetTexture(texture);
      },
      FilterMode::Bilinear));
  if (bottomSpacer) bottomSpacer->MoveToLast();
  if (grid) grid->Reposition();
  timer->SetActive(eventInfo != nullptr);
  RestartTimer();
}

// A set whose heading is taller or shorter than the layout's says where its list begins, below the page's top.
void ShopPage_StepUp::PlaceList(const MasterTimeLimitShopItem& first) {
  const Value* top = first.ExtraInfos.Find("ItemGridPosY");
  if (!scrollView || !top) return;
  // An ItemGridPosY of 300 becomes an offset of -300 from the top edge, which is relative 1.
  scrollView->anchors.top = {.used = true, .relative = 1, .absolute = -top->To<float>()};
  scrollView->ResetToAnchors();
  scrollView->UpdateLayout();
}

// Without a CharImg entry the picture stays as it is. A plain name is shown at scale 1, while
// "MythCard" stands for a card found through the player's MythQuest, shown at that card's own
// scale.
void ShopPage_StepUp::ShowCharacter(const MasterTimeLimitShopItem& first) {
  const Value* shown = first.ExtraInfos.Find("CharImg");
  if (!charImg || !shown) return;
  const std::string name = shown->ToString();
  if (name != "MythCard") {
    charImg->SetActive(true);
    return CardViewerBase::SetCardImage(name, 1, charImg, charShadow);
  }
  const Ref<DayProgressEventInfo>& myth = user->MythQuest;
  // A MythCardID of 0 falls back to FirstMythCardID, so 0 and 7 give card 7. If the result is
  // still 0, or no card or master record is found for it, the picture is hidden below.
  const int cardID = !myth ? 0 : myth->MythCardID != 0 ? myth->MythCardID : myth->FirstMythCardID;
  const Ref<CardInfo> card = cardID != 0 ? user->GetCardInfo(cardID) : nullptr;
  const Ref<MasterCard> master = card ? card->GetMasterCard() : nullptr;
  charImg->SetActive(master != nullptr);
  if (master) CardViewerBase::SetCardImage(master->Img, master->ImageScale, charImg, charShadow);
}

void ShopPage_StepUp::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  // Looked up only while there is none. Finding an entry ends the preview before the loop, so the
  // rows take their real states in this same pass.
  if (!eventInfo) {
    eventInfo = GetLastStepUpPackEvent(player, setID);
    if (eventInfo) {
      if (reqBlocker) reqBlocker->SetActive(false);
      preview = false;
    }
  }
  for (const Handle<UIListItem_ShopBox>& row : shopItems) {
    row->_userInfo = player;
    row->UpdateUserInfo();
    // The lock is set after the row's own update, so that it is the state that remains.
    if (preview) {
      row->SetBoxState(UIListItem_ShopBox::ShopBoxState::NotBuyPrevItem);
      continue;
    }
    const bool current = row->GetState() == UIListItem_ShopBox::ShopBoxState::Buyable;
    if (const Handle<Node> look = row->GetNode()->Find("CurBG")) look->SetActive(current);
    if (const Handle<Node> look = row->GetNode()->Find("BG")) look->SetActive(!current);
  }
  RestartTimer();
}

void ShopPage_StepUp::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  for (const Handle<UIListItem_ShopBox>& row : shopItems) row->UpdatePrice();
}

void ShopPage_StepUp::OnEnable() {
  ShopPageBase::OnEnable();
  RestartTimer();
  // The page scrolls by itself once. An enable that comes before the user is set leaves the flag
  // alone, so a later one can still do it.
  if (!scrolled && user) {
    scrolled = true;
    StartRoutine(FirstScroll(), "FirstScroll");
  }
}

void ShopPage_StepUp::RestartTimer() {
  if (!IsActiveInScene()) return;
  RestartRoutine(UpdateByTime(), "UpdateByTime");
}

Routine ShopPage_StepUp::UpdateByTime() {
  timer->SetActive(eventInfo != nullptr);
  if (!eventInfo) co_return;
  while (true) {
    // The text is written before the test, so a set that has just ended shows its time past zero
    // once and then the routine stops; at exactly zero it goes round once more.
    const TimeSpan remaining = eventInfo->EndDate.ToServerTime() - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining));
    if (remaining < TimeSpan()) co_return;
    co_await Seconds(1);
  }
}

int ShopPage_StepUp::FirstScrollIndex(const List<UIListItem_ShopBox::ShopBoxState>& states) {
  const int first = states.IndexOf(UIListItem_ShopBox::ShopBoxState::Buyable);
  // A first buyable step at 3 opens the list at 2, and one at 0 opens it at 0. With none buyable
  // IndexOf gives -1, and max(0, -2) opens the first row.
  return std::max(0, first - 1);
}

// OnEnable can start this before Init has filled shopItems, so it waits frame by frame until there
// is a row to aim at.
Routine ShopPage_StepUp::FirstScroll() {
  while (shopItems.Empty()) co_await NextFrame();
  const int at =
      FirstScrollIndex(shopItems.Select([](const Handle<UIListItem_ShopBox>& row) { return row->GetState(); }));
  MoveToTarget(scrollView, shopItems[at]);
  if (minScrollArea) minScrollArea->ResetToAnchors();
  scrollView->ResetToAnchors();
}

// ---- the player's sets ----

Ref<EventSetIDInfo> ShopPage_StepUp::GetLastStepUpPackEvent(const Ref<UserInfo>& player, int set) {
  if (!player) return nullptr;
  const List<Ref<EventSetIDInfo>> entries =
      player->ActivatedEventSetID.Where([&](const Ref<EventSetIDInfo>& entry) { return entry->SetID == set; });
  return entries.Empty() ? nullptr : entries.Last();
}

Ref<EventSetIDInfo> ShopPage_StepUp::GetLastStepUpPackEvent(const Ref<UserInfo>& player) {
  if (!player) return nullptr;
  const List<Step>& table = MasterTable::Instance().TimeLimitShop;
  const List<Ref<EventSetIDInfo>> steppedUp = player->ActivatedEventSetID.Where([&](const Ref<EventSetIDInfo>& entry) {
    return table.Any([&](const Step& item) { return item && item->SetID == entry->SetID && IsStepUp(*item); });
  });
  return steppedUp.Empty() ? nullptr : steppedUp.Last();
}

std::optional<DateTime> ShopPage_StepUp::GetCurStepUpPackEndDate(const Ref<UserInfo>& player) {
  const Ref<EventSetIDInfo> last = GetLastStepUpPackEvent(player);
  if (!last || last->EndDate == ServerDateTime()) return std::nullopt;
  return last->EndDate.ToServerTime();
}

std::optional<DateTime> ShopPage_StepUp::GetNextStepUpPackStartDate(const Ref<UserInfo>& player) {
  const Ref<EventSetIDInfo> last = GetLastStepUpPackEvent(player);
  if (!last || last->EndDate == ServerDateTime()) return std::nullopt;
  // The two are compared as JSON text, so for set 5 the parameter has to be the number 5; the text
  // "5" or a list holding 5 does not match.
  const Ref<EnchantEvent> next = RulesHost::Get().GetCurrEvent().Find([&](const Ref<EnchantEvent>& event) {
    return event->Action == "EventComboSet" && event->Param.Contains("RequireEndedEventSet") &&
           ToJson(event->Param["RequireEndedEventSet"]) == ToJson(Value(last->SetID));
  });
  if (!next) return std::nullopt;
  const std::optional<int> delay = Text::TryParseInt(next->Param.GetOr("StartDelay").ToString());
  if (!delay) return std::nullopt;
  // A set that ends on the 10th with a StartDelay of 3 gives the 13th.
  return last->EndDate.ToServerTime().AddDays(*delay);
}

Ref<MasterTimeLimitShopItem> ShopPage_StepUp::GetCurStepUpPackInfo(const Ref<UserInfo>& player, DateTime now) {
  return MasterTable::Instance().TimeLimitShop.Find(
      [&](const Step& item) { return item && IsStepUp(*item) && item->IsSellable(player, now); });
}

bool ShopPage_StepUp::IsShowNoti(const Ref<UserInfo>& player, int set) {
  if (!player) return false;
  const DateTime now = Util::GetServerTime();
  return StepsOf(set).Any([&](const Step& step) {
    return step->IsShowable(player, now) && IsFreeStep(*step) && step->IsBuyPrevItem(player) &&
           !step->IsSoldOut(player);
  });
}

bool ShopPage_StepUp::IsShowNoti(const Ref<UserInfo>& player) {
  if (!player) return false;
  const List<Step>& table = MasterTable::Instance().TimeLimitShop;
  return RulesHost::Get().GetCurrEvent().Any([&](const Ref<EnchantEvent>& event) {
    if (event->Action != "EventComboSet") return false;
    // The first table row with the event's SetID decides whether the set is a step-up one, and the
    // check for a single set then looks for the free step.
    const Step first = table.Find([&](const Step& item) { return item && item->SetID == event->SetID; });
    return first && IsStepUp(*first) && IsShowNoti(player, event->SetID);
  });
}
