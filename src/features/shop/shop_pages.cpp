/*
 * Builds the shop's tree of pages and keeps tabs, badges, prices and countdowns in step. Init runs
 * down from the root, children before their parent's tab choice, and a page may remove itself on
 * the way. Player and price updates also run down, but stop at hidden pages, which get a flag that
 * OnEnable settles when they are shown. Badges go the other way, from a page up to its ancestors.
 * The weekly and monthly badges compare a date in the preference store with the server's clock,
 * and the period pages run Init again when their time is up.
 */
#include "features/shop/shop_pages.h"

#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/master_iap_package.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "features/shop/charging_station.h"
#include "features/shop/shop_box.h"
#include "platform/device/preferences.h"
#include "platform/widgets/scroll_view.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kEventMarkSeconds = 5;

// Lifts the rows of one table to their common base, so that the pages can bind boxes from any of
// the tables in the same way. The list is new, the rows are shared.
template <class Row>
List<Ref<MasterIAP_Package>> AsPackages(const List<Ref<Row>>& table) {
  return table.Select([](const Ref<Row>& row) { return Ref<MasterIAP_Package>(row); });
}

// Reads both "year/month/day" and "year/month"; without a day it takes the first, so "2024/05"
// gives 1 May 2024. A missing or unreadable entry gives no date, which the callers treat as no
// badge.
std::optional<DateTime> ReadDate(std::string_view key) {
  const std::string text = Preferences::GetString(key);
  const List<std::string> parts = Text::Split(text, '/');
  if (parts.Count() < 2) return std::nullopt;
  const auto year = Text::TryParseInt(parts[0]);
  const auto month = Text::TryParseInt(parts[1]);
  const auto day = parts.Count() > 2 ? Text::TryParseInt(parts[2]) : std::optional<int>(1);
  if (!year || !month || !day) return std::nullopt;
  return DateTime(*year, *month, *day);
}

// Boxes placed by ID follow the player.
void RefreshBoxes(const List<Handle<UIListItem_ShopIDBox>>& boxes, const Ref<UserInfo>& player) {
  for (const Handle<UIListItem_ShopIDBox>& box : boxes) {
    box->_userInfo = player;
    box->UpdateUserInfo();
  }
}

}  // namespace

// ---- the tree ----

void ShopPageBase::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  user = player;
  listener = screen;
  // Runs backwards because a child's Init may take that child out of this list. If page 1 of 0, 1,
  // 2 removes itself, the next index is 0 and still right; counting up, the page moved from 2 to 1
  // would never be initialised.
  for (int i = tabPages.Count() - 1; i >= 0; --i) tabPages[i]->Init(player, screen);
  if (!tabButtons.Empty()) SelectTab(tabButtons[0]);
  // Comes last, since the default badge is worked out from the children's badges, which their own
  // Init has just settled.
  UpdatedNoti();
}

void ShopPageBase::MoveToTarget(const Handle<ScrollView>& scrollView, const NodeLike& target) {
  if (!scrollView || !target) return;
  // Row positions are read below, so the layout must be up to date first.
  scrollView->UpdateLayout();
  const Handle<Widget> row = target->GetNode()->Get<Widget>();
  if (!row) return;
  const Vec3 top = row->GetNode()->ToWorld(Vec3{0, row->LocalRect().Top(), 0});
  Vec2 scroll = scrollView->Scroll();
  // The row's top, brought into the view's own space, is compared with the view's top, and the
  // difference is added to the offset. With the view's top at 200 and the row's at 50, y changes
  // by -150. The bounds check afterwards pulls back a list that would run past its end.
  scroll.y += scrollView->GetNode()->ToLocal(top).y - scrollView->LocalRect().Top();
  scrollView->SetScroll(scroll);
  scrollView->RestrictWithinBounds(true);
}

// Page and button are appended together to keep their indices equal. The new page is neither
// initialised nor selected here; that is left to the caller.
void ShopPageBase::AddTab(const Handle<Node>& tabBtn, const Handle<ShopPageBase>& page) {
  tabPages.Add(page);
  tabButtons.Add(tabBtn);
  if (tabBtnGrid) tabBtnGrid->Reposition();
}

// Exactly one page is left active, or none if the button is not in the list, as the index is then
// -1 and matches nothing. Activating a page is also what makes it catch up on updates it missed
// while hidden.
void ShopPageBase::SelectTab(const Handle<Node>& tabBtn) {
  selectedIdx = tabButtons.IndexOf(tabBtn);
  for (int i = 0; i < tabButtons.Count(); ++i) {
    if (const Handle<Node> on = tabButtons[i]->Find("Selected")) on->SetActive(i == selectedIdx);
    if (const Handle<Node> off = tabButtons[i]->Find("OffSelected")) off->SetActive(i != selectedIdx);
  }
  for (int i = 0; i < tabPages.Count(); ++i) tabPages[i]->SetActive(i == selectedIdx);
}

Handle<Node> ShopPageBase::TabNamed(const std::string& name) const {
  return tabButtons.Find([&](const Handle<Node>& each) { return each && each->Name() == name; });
}

// By name: a page that has nothing removes itself with its button, and the buttons after it move up a place.
void ShopPageBase::OnTab(const std::string& name) {
  if (const Handle<Node> button = TabNamed(name)) SelectTab(button);
}

void ShopPageBase::RemoveTab(const Handle<ShopPageBase>& page) {
  const int i = tabPages.IndexOf(page);
  if (i < 0) return;
  const Handle<Node> button = i < tabButtons.Count() ? tabButtons[i] : Handle<Node>();
  page->SetActive(false);
  if (button) {
    button->SetActive(false);
    Destroy(button);
    // The button must leave its list together with the page, or each later button would show its
    // neighbour's page.
    tabButtons.RemoveAt(i);
  }
  tabPages.RemoveAt(i);
  Destroy(page);
  if (tabBtnGrid) tabBtnGrid->Reposition();
  // Only the loss of the selected page calls for a new choice. During the first Init the index is
  // still -1, so nothing is selected here and the parent's Init does it once all children are
  // done.
  if (i == selectedIdx && !tabButtons.Empty()) SelectTab(tabButtons[0]);
}

Handle<ShopPageBase> ShopPageBase::ParentPage() const {
  // The search starts at the parent node, so that the page does not find itself.
  const Handle<Node> parent = GetNode()->Parent();
  return parent ? parent->GetInParents<ShopPageBase>() : nullptr;
}

void ShopPageBase::RemoveThisPage() {
  if (const Handle<ShopPageBase> parent = ParentPage()) parent->RemoveTab(Handle<ShopPageBase>(this));
}

bool ShopPageBase::CanOnNoti() {
  return tabPages.Any([](const Handle<ShopPageBase>& page) { return page->noti && page->noti->IsActive(); });
}

void ShopPageBase::UpdatedNoti() {
  if (!noti) return;
  const bool on = CanOnNoti();
  // An unchanged badge ends the climb: when a second child lights up under a parent that is
  // already lit, the ancestors have nothing to recompute. A page without a badge node ends it as
  // well.
  if (noti->IsActive() == on) return;
  noti->SetActive(on);
  if (const Handle<ShopPageBase> parent = ParentPage()) parent->UpdatedNoti();
}

void ShopPageBase::OnEnable() {
  // The node can be enabled before Init has supplied a player; there is nothing to catch up on
  // then.
  if (!user) return;
  if (reserveUpdateUserInfo) UpdateUserInfo(user);
  if (reserveUpdatePrice) UpdatePrice();
  if (refreshNotiTiming == RefreshNotiTiming::WhenShown) {
    RefreshNotiData();
    UpdatedNoti();
  }
}

// With this timing the page counts as seen when it is left, so its badge stays on while the player
// is looking at it.
void ShopPageBase::OnDisable() {
  if (!user || refreshNotiTiming != RefreshNotiTiming::WhenHidden) return;
  RefreshNotiData();
  UpdatedNoti();
}

void ShopPageBase::UpdateUserInfo(const Ref<UserInfo>& player) {
  user = player;
  // Cleared here, so that the next OnEnable does not repeat the work. A hidden child gets the flag
  // instead and passes the update to its own children only when it is shown.
  reserveUpdateUserInfo = false;
  for (const Handle<ShopPageBase>& page : tabPages) {
    if (page->IsActive()) {
      page->UpdateUserInfo(player);
    } else {
      page->reserveUpdateUserInfo = true;
    }
    // Hidden children are asked too, because their badges can be on display while the pages are
    // not.
    if (IsActive()) page->UpdatedNoti();
  }
}

void ShopPageBase::UpdatePrice() {
  reserveUpdatePrice = false;
  for (const Handle<ShopPageBase>& page : tabPages) {
    if (page->IsActive()) {
      page->UpdatePrice();
    } else {
      page->reserveUpdatePrice = true;
    }
  }
}

void ShopPageBase::OnWillSaveScene() {
  for (const Handle<ShopPageBase>& page : tabPages) page->OnWillSaveScene();
}

// Each level uses up the first name and hands the rest to the page it has just shown: {"A", "B"}
// selects A here and then B inside A. An unknown name stops the walk and leaves the tabs chosen so
// far.
void ShopPageBase::OnLink(List<std::string> path) {
  if (path.Empty()) return;
  const Handle<Node> button = TabNamed(path[0]);
  if (!button) return;
  SelectTab(button);
  const Handle<ShopPageBase> shown = tabPages.Find([](const Handle<ShopPageBase>& page) { return page->IsActive(); });
  if (!shown) return;
  path.RemoveAt(0);
  shown->OnLink(std::move(path));
}

void ShopPageBase::ApplyShopIDBox(List<Handle<UIListItem_ShopIDBox>>& boxes,
                                  const List<Ref<MasterIAP_Package>>& packages) {
  // Boxes are removed from the caller's list inside the loop, so the loop walks a copy. The index
  // given to a box is thus its place in the layout before any removal.
  const List<Handle<UIListItem_ShopIDBox>> copy = boxes;
  for (int i = 0; i < copy.Count(); ++i) {
    const Handle<UIListItem_ShopIDBox>& box = copy[i];
    // A disabled package counts as missing, and its box is destroyed along with the node.
    const Ref<MasterIAP_Package> package =
        packages.Find([&](const Ref<MasterIAP_Package>& each) { return each->Enabled && each->ID == box->ID; });
    if (package) {
      box->Apply(Value(package), {}, i, user, listener);
    } else {
      boxes.Remove(box);
      Destroy(box->GetNode());
    }
  }
}

// Takes the full key, prefix included, whereas MoveNewToLastNotiData takes the bare key and adds
// the prefixes itself.
bool ShopPageBase::HasNotiData(const std::string& key, int id) {
  return ClientUtil::StringToIntList(Preferences::GetString(key)).Contains(id);
}

void ShopPageBase::AddNotiData(const std::string& key, const List<int>& ids) { ClientUtil::AddNotiData(key, ids); }

// With 5 and 7 stored as new, moving 7 leaves 5 there and adds 7 to the seen ones. An ID that was
// not among the new ones is still added to the seen.
void ShopPageBase::MoveNewToLastNotiData(const std::string& key, int id) {
  List<int> fresh = ClientUtil::StringToIntList(Preferences::GetString("New" + key));
  fresh.Remove(id);
  Preferences::SetString("New" + key, ClientUtil::IntListToString(fresh));
  AddNotiData("Last" + key, {id});
}

void ShopPage_Root::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  if (tabButtonsWidget && !tabButtons.Empty()) {
    const float width = tabButtonsWidget->Width() / static_cast<float>(tabButtons.Count());
    for (const Handle<Node>& button : tabButtons) {
      // The button is cut to whole units while the grid cell keeps the fraction: 700 over 3
      // buttons gives widgets of 233 in cells of 233.33, so the rounding does not add up along the
      // row.
      if (const Handle<Widget> widget = button->Get<Widget>()) widget->SetWidth(std::trunc(width));
    }
    if (const auto grid = tabBtnGrid.As<Grid>()) grid->cellWidth = width;
    if (tabBtnGrid) tabBtnGrid->Reposition();
  }
  ShopPageBase::Init(player, screen);
  // The base Init has already selected the first tab, which therefore stays if every page reports
  // itself empty.
  for (int i = 0; i < tabPages.Count() && i < tabButtons.Count(); ++i) {
    if (!tabPages[i]->IsEmpty()) return SelectTab(tabButtons[i]);
  }
}

// ---- the daily, weekly and monthly pages ----

void ShopPage_Period::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  // Collected afresh on each run, because Init runs again at every renewal. The table is laid out
  // only after boxes without a package have gone.
  shopBoxes = GetAllInChildren<UIListItem_ShopIDBox>();
  ApplyShopIDBox(shopBoxes, Packages());
  if (table) table->Reposition();
  StartTimer();
}

void ShopPage_Period::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  RefreshBoxes(shopBoxes, player);
}

void ShopPage_Period::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  for (const Handle<UIListItem_ShopIDBox>& box : shopBoxes) box->UpdatePrice();
}

void ShopPage_Period::OnEnable() {
  ShopPageBase::OnEnable();
  StartTimer();
}

void ShopPage_Period::StartTimer() {
  // A hidden page or one without a player starts no countdown; OnEnable tries again. Init and
  // OnEnable may both get here, and restarting under one name keeps a single countdown running.
  if (!IsActiveInScene() || !user) return;
  RestartRoutine(UpdateTimer(RenewsAt(Util::GetServerTime())), "UpdateTimer");
}

Routine ShopPage_Period::UpdateTimer(DateTime target) {
  while (true) {
    const TimeSpan remaining = target - Util::GetServerTime();
    timer->SetText(ClientUtil::GetRemainTimeStr(remaining));
    // Waits until the time left is below zero, so the server's clock is already in the new period.
    // Init then asks RenewsAt again, gets a target that lies ahead, and starts the next countdown
    // in place of this one.
    if (remaining < TimeSpan()) co_return Init(user, listener);
    co_await Seconds(1);
  }
}

List<Ref<MasterIAP_Package>> ShopPage_Daily::Packages() const { return AsPackages(MasterTable::Instance().DailyShop); }
DateTime ShopPage_Daily::RenewsAt(DateTime now) const { return now.Date().AddDays(1); }

// Nothing is stored for this badge: it follows from the table, the player and the time, so leaving
// the page does not turn it off while a free package can still be sold to the player.
bool ShopPage_Daily::IsShowNoti(const Ref<UserInfo>& player) {
  if (!player) return false;
  const DateTime now = Util::GetServerTime();
  return MasterTable::Instance().DailyShop.Any(
      [&](const Ref<MasterDailyShopItem>& item) { return item->MarketPriceWon == 0 && item->IsSellable(player, now); });
}

// Days count from Sunday as 0, and the shift by 6 makes Monday the start: Monday goes back 0 days,
// Wednesday (3 + 6) % 7 = 2, Sunday 6.
DateTime ShopPage_Weekly::MondayOf(DateTime day) { return day.Date().AddDays(-((day.DayOfWeek() + 6) % 7)); }

List<Ref<MasterIAP_Package>> ShopPage_Weekly::Packages() const {
  return AsPackages(MasterTable::Instance().WeeklyShop);
}
DateTime ShopPage_Weekly::RenewsAt(DateTime now) const { return MondayOf(now).AddDays(7); }

void ShopPage_Weekly::RefreshNotiData() {
  const DateTime monday = MondayOf(Util::GetServerTime());
  Preferences::SetString(NOTI_DATA_KEY, Format("{0:D4}/{1:D2}/{2:D2}", monday.Year(), monday.Month(), monday.Day()));
}

bool ShopPage_Weekly::IsShowNoti(const Ref<UserInfo>&) {
  const std::optional<DateTime> seen = ReadDate(NOTI_DATA_KEY);
  // Without a stored date there is no badge, so a player who has never had this page marked as
  // seen is not alerted.
  return seen && *seen != MondayOf(Util::GetServerTime());
}

List<Ref<MasterIAP_Package>> ShopPage_Monthly::Packages() const {
  return AsPackages(MasterTable::Instance().MonthlyShop);
}
DateTime ShopPage_Monthly::RenewsAt(DateTime now) const { return DateTime(now.Year(), now.Month(), 1).AddMonths(1); }

void ShopPage_Monthly::RefreshNotiData() {
  const DateTime now = Util::GetServerTime();
  // Written without a day; ReadDate fills in the first.
  Preferences::SetString(NOTI_DATA_KEY, Format("{0:D4}/{1:D2}", now.Year(), now.Month()));
}

bool ShopPage_Monthly::IsShowNoti(const Ref<UserInfo>&) {
  const std::optional<DateTime> seen = ReadDate(NOTI_DATA_KEY);
  const DateTime now = Util::GetServerTime();
  // The year is compared as well, or the same month a year later would pass for seen.
  return seen && (seen->Year() != now.Year() || seen->Month() != now.Month());
}

// ---- the one-time page ----

void ShopPage_OneTime::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  // Set by hand because the boxes below need both, while the base Init, which normally sets them,
  // has to wait until it is clear that the page stays.
  user = player;
  listener = screen;
  comboItems = GetAllInChildren<ShopCombo>();
  shopBoxes = GetAllInChildren<UIListItem_ShopIDBox>();
  for (const Handle<ShopCombo>& combo : comboItems) combo->Init(player, screen, table, ShopCombo::DataType::OneTime);
  ApplyShopIDBox(shopBoxes, AsPackages(MasterTable::Instance().OneTimeShop));
  // Combos and boxes have been applied by now, so whether one is still active tells if the page
  // has anything to show. If not, the page leaves its parent and the rest of Init is skipped.
  const bool shown = comboItems.Any([](const Handle<ShopCombo>& combo) { return combo->IsActive(); }) ||
                     shopBoxes.Any([](const Handle<UIListItem_ShopIDBox>& box) { return box->IsActive(); });
  if (!shown) return RemoveThisPage();
  ShopPageBase::Init(player, screen);
  if (table) table->Reposition();
}

void ShopPage_OneTime::UpdateUserInfo(const Ref<UserInfo>& player) {
  ShopPageBase::UpdateUserInfo(player);
  for (const Handle<ShopCombo>& combo : comboItems) {
    combo->user = player;
    combo->UpdateUserInfo();
  }
  RefreshBoxes(shopBoxes, player);
  // Laid out last, once combos and boxes have taken in the new player.
  if (table) table->Reposition();
}

void ShopPage_OneTime::UpdatePrice() {
  ShopPageBase::UpdatePrice();
  for (const Handle<ShopCombo>& combo : comboItems) combo->UpdatePrice();
  for (const Handle<UIListItem_ShopIDBox>& box : shopBoxes) box->UpdatePrice();
}

// ---- the charging station's page ----

void ShopPage_ChargingStation::Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) {
  ShopPageBase::Init(player, screen);
  if (IsActiveInScene()) {
    // OnEnable starts the same routine; sharing the name means that a second start replaces the
    // first instead of running beside it.
    RestartRoutine(UpdateTimer(), "UpdateTimer");
  }
}

void ShopPage_ChargingStation::OnEnable() {
  ShopPageBase::OnEnable();
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

const List<std::string>& ShopPage_ChargingStation::ChargingTypes = ChargingStationTypes();

// Looks again every few seconds, so a mark follows an event that starts or ends while the page is
// open.
Routine ShopPage_ChargingStation::UpdateTimer() {
  while (true) {
    const List<Ref<EnchantEvent>> events = RulesHost::Get().GetCurrEvent();
    for (const Ref<ChargingEventObj>& entry : eventRoots) {
      const std::string kind = EnumName(entry->ChargingType);
      const bool on = events.Any(
          [&](const Ref<EnchantEvent>& event) { return event->Atb == "ChargingStation" && event->Param1 == kind; });
      if (entry->objRoot && entry->objRoot->IsActive() != on) entry->objRoot->SetActive(on);
    }
    co_await Seconds(kEventMarkSeconds);
  }
}

void ShopPage_ChargingStation::OpenChargingStation(const std::string& kind) {
  ClientUtil::LoadScene<ChargingStationPopup>(
      "ChargingStationPopup",
      [kind, player = user](Handle<ChargingStationPopup> station) { station->Apply(kind, player); }, listener);
}
