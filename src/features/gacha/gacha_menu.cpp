/*
 * Runs the summon hub: it builds the boxes, keeps counts and timers current, and steps aside while
 * a screen opened from it is in front. Init creates the featured boxes, then initialises boxes and
 * groups and starts the clock. UpdateUserInfo redraws what follows from the player's data, while
 * UpdateByTime handles the festival banner and the selection timer once a second. OnMessage hides
 * the hub's node when certain child screens open, shows it again when they close, and redraws on
 * new player data. LegendFest chooses the festival event and writes its banner.
 */
#include "features/gacha/gacha_menu.h"
#include "core/colors.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "features/meta/quests/day_progress_quest_popup.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/stacking_request.h"
#include "ui/framework/ui_infos.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

// The selection gachas still running, the soonest to end first. The hub counts those ending after now; its timer still
// counts down one that ends this very moment.
List<Ref<SelectionGachaInfo>> Running(const UserInfo& user, DateTime now, bool endingNow) {
  // At 12:00, with gachas ending at 12:00 and 13:00, the result holds one entry without endingNow
  // and two with it. The filtered list is what gets sorted, so the player's own list keeps its
  // order.
  List<Ref<SelectionGachaInfo>> running = user.SelectionGachaList.Where([&](const Ref<SelectionGachaInfo>& gacha) {
    return gacha->EndDate > now || (endingNow && gacha->EndDate == now);
  });
  running.Sort([](const auto& a, const auto& b) { return a->EndDate < b->EndDate; });
  return running;
}

}  // namespace

// ---- GachaMenu

List<Ref<EnchantEvent>> GachaMenu::GachaEvents() {
  return RulesHost::Get().GetCurrEvent().Where(
      [](const Ref<EnchantEvent>& event) { return event->Action == "ShowGacha"; });
}

void GachaMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  Request(New<CameraRequest>(CamPos::Gacha, 0.3f));
  // Close sends the same message with false to take these extra currencies off the top bar again.
  SendToFather(EPopupMsg::TopBarExtra, {true, Value(showExtraList)});
  if (pickupGachaBoxTemplate) {
    pickupGachaBoxTemplate->GetNode()->SetActive(false);
    // Each featured gacha that an event shows gets a box of its own after the template, in the events' order.
    Handle<Node> after = pickupGachaBoxTemplate->GetNode();
    // The template serves just as a pattern; left in the list, it would be initialised below like
    // a real box.
    gachaBoxes.Remove(pickupGachaBoxTemplate);
    for (const Ref<EnchantEvent>& event : PickupEvents()) {
      const Handle<GachaBox> box = Instantiate(pickupGachaBoxTemplate, after->Parent());
      // Each copy goes right behind the previous one: with the template at index 3, the copies
      // take 4, 5 and so on. Inserting them all behind the template would reverse the events'
      // order.
      box->GetNode()->SetSiblingIndex(after->SiblingIndex() + 1);
      box->GetNode()->SetName("pickupSummon" + ToText(static_cast<int>(event->Param2)));
      // Param2 is the shop row's ID; PickupEvents has already checked that the row exists. It is
      // set before the loop below initialises the boxes.
      box->shopID = static_cast<int>(event->Param2);
      box->showEvent = event;
      box->GetNode()->SetActive(true);
      gachaBoxes.Add(box);
      after = box->GetNode();
    }
  }
  for (const Handle<GachaBox>& box : gachaBoxes) box->Init(this, user);
  // Inactive groups are searched too, or one that is hidden at this moment would be missed for
  // good.
  if (gachaBoxGroups.Empty()) gachaBoxGroups = GetAllInChildren<GachaBoxGroup>(Search::WithInactive);
  for (const Handle<GachaBoxGroup>& group : gachaBoxGroups) group->Init();
  UpdateUserInfo();
  Request(New<CameraBlurRequest>(true, 0.4f));
  RestartRoutine(UpdateByTime(), "UpdateByTime");
}

void GachaMenu::OnEnable() {
  // OnMessage hides and shows this node around child screens, so the clock is started again here.
  // Before Init there is no player, and the loop needs one.
  if (user) StartRoutine(UpdateByTime(), "UpdateByTime");
}

void GachaMenu::UpdateUserInfo() {
  // Two or more running selection gachas show the box that leads to the list, exactly one shows
  // its own entry directly, and none shows neither.
  const List<Ref<SelectionGachaInfo>> running = Running(*user, Util::GetServerTime(), false);
  ShowIfBound(selectionGachaBox, running.Count() > 1);
  ShowIfBound(singleSelectionGachaBox, running.Count() == 1);
  if (running.Count() == 1) {
    singleSelectionGachaBox->Apply(Value(running[0]), {}, 0, user, nullptr);
    if (const Ref<MasterSelectionGachaExtraInfo> extra = running[0]->GetMasterData())
      ClientUtil::ApplyUIInfos(singleSelectionGachaBox, extra->UIInfos);
  }
  // The grid holds room for both selection and featured gachas, so either kind is enough to show
  // it.
  ShowIfBound(pickupGrid, !running.Empty() || !PickupEvents().Empty());
  ShowIfBound(legendGachaBox, user->LegendTicket > 0);
  if (legendTicketCount) legendTicketCount->SetText(FormatLocal("CODE_SUMMONABLE_COUNT", user->LegendTicket));
  if (pickupGrid) {
    // Laid out after the visibility changes above, so that the positions fit the boxes now shown.
    if (const auto grid = pickupGrid->Get<LayoutContainer>()) grid->Reposition();
  }
  if (grid) grid->RepositionLater();
}

Routine GachaMenu::UpdateByTime() {
  while (true) {
    const DateTime now = Util::GetServerTime();
    // The banner and the normal view exclude each other: a running festival shows the first, no
    // festival the second.
    const Ref<EnchantEvent> fest = LegendFest::Largest("Gacha");
    ShowIfBound(legendFest, fest != nullptr);
    ShowIfBound(normalRoot, fest == nullptr);
    if (fest && legendFest) {
      // The festival's name is shown only once the player has no free card draws left.
      ShowIfBound(legendFest->legendFestName, user->GetRemainCardFreeGachaCount() < 1);
      // The texts are rewritten just when another event takes over; the countdown below changes
      // every second.
      if (fest != curFestEvent) {
        curFestEvent = fest;
        legendFest->Init(fest);
      }
      legendFest->UpdateTimer(fest->GetRealEndDate(now).ToServerTime());
    }
    const List<Ref<SelectionGachaInfo>> running = Running(*user, now, true);
    ShowIfBound(selectionGachaTimer, !running.Empty());
    if (!running.Empty()) {
      selectionGachaTimer->SetText(
          ClientUtil::GetRemainTimeStr(running[0]->EndDate - Util::GetServerTime(), false, false));
    }
    co_await RealSeconds(1);
  }
}

// ---- The festival

Ref<EnchantEvent> LegendFest::Largest(const std::string& atb) {
  Ref<EnchantEvent> best;
  for (const Ref<EnchantEvent>& event : RulesHost::Get().GetCurrEvent()) {
    // Null is returned when no running event has this target; UpdateByTime hides the banner on it,
    // and Init leaves the description blank.
    if (event->Atb == atb && (!best || event->Param2 > best->Param2)) best = event;
  }
  return best;
}

void LegendFest::Init(const Ref<EnchantEvent>& evt) {
  legendFestName->SetText(GetLocalStr(evt->Title));
  // A festival says what its summons give by the running event of many draws, when one runs.
  const Ref<EnchantEvent> multi = Largest("MultiGacha");
  legendFestDesc->SetText(multi ? GetLocalStr(multi->Title) : "");
}

void LegendFest::UpdateTimer(DateTime endDate) {
  legendFestTimer->SetText(ClientUtil::GetRemainTimeStr(endDate - Util::GetServerTime(), false, true));
}

void GachaMenu::ShowGachaDetail(const Handle<GachaBox>& box) {
  const Ref<GachaShopPrice> info = box->info;
  // The balance is noted before the detail page opens, so that OnMessage can tell on its closing
  // whether the currency ran out there.
  oldReplaceableCurrency = info->ReplaceableCurrency;
  oldReplaceableCurrencyAmount =
      Util::IsNullOrEmptyOrNone(oldReplaceableCurrency) ? 0 : user->GetCurrency(oldReplaceableCurrency);
  const Ref<UserInfo> player = user;
  const Ref<GachaShopPrice> free = box->freeInfo;
  ClientUtil::LoadScene<GachaDetailMenu>(
      "GachaDetailMenu", [player, info, free](Handle<GachaDetailMenu> page) { page->Init(player, info, free); }, this);
  // Opening a gacha whose badge is lit puts it out for good.
  box->RefreshNewNoti();
}

void GachaMenu::RepositionBoxes() {
  if (!grid) return;
  const Handle<LayoutContainer> table = grid;
  // The handle is tested again in the callback, as the layout may be gone by the next frame.
  AfterFrames(1, [table] {
    if (table) table->Reposition();
  });
}

List<Ref<EnchantEvent>> GachaMenu::PickupEvents() {
  // Events whose Param2 names no shop row, or a shop with another kind of odds, are dropped, so
  // callers can rely on the row being there.
  List<Ref<EnchantEvent>> events = GachaMenu::GachaEvents().Where([](const Ref<EnchantEvent>& event) {
    const Ref<CardGachaShop> shop = FindByID(Tables().CardGachaShop, static_cast<int>(event->Param2));
    return shop && shop->ChanceType == "Pickup";
  });
  events.SortBy([](const Ref<EnchantEvent>& event) { return event->Param1; });
  return events;
}

void GachaMenu::SelectionGacha() {
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<SelectionGachaListMenu>(
      "SelectionGachaListMenu", [player](Handle<SelectionGachaListMenu> list) { list->Init(player); }, this);
}

// The quest whose end opens the gacha of myths.
void GachaMenu::OpenMythQuestPopup() {
  if (!DayProgressQuestPopup::Open(user, user->MythQuest, this)) Log::Error("The player has no myth quest to open");
}

void GachaMenu::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void GachaMenu::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::TopBarExtra, {false});
  SendToFather(EPopupMsg::SetTopBarCurPickupSummonTicket, {""});
  SendToFather(EPopupMsg::ShowMyHomeUI, {true});
}

void GachaMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string name = sender ? sender->GetName() : "";
  // Tells whether a child screen with one of these names is still open, in which case the hub has
  // to stay hidden.
  const auto childOpen = [this](std::initializer_list<const char*> names) {
    return GetPopups().Any([&](const Handle<IPopup>& popup) {
      for (const char* one : names) {
        if (popup->GetName() == one) return true;
      }
      return false;
    });
  };
  if (msg == EPopupMsg::Closed) {
    if (name == "GachaDetailMenu") {
      GetNode()->SetActive(true);
      // A balance that went from 3 to 0 offers the package; one that was 0 beforehand, or still
      // stands at 1, does not.
      if (!Util::IsNullOrEmptyOrNone(oldReplaceableCurrency) && oldReplaceableCurrencyAmount > 0 &&
          user->GetCurrency(oldReplaceableCurrency) < 1) {
        Send(EPopupMsg::ShowConditionalPackagePopup, {oldReplaceableCurrency, 0});
      }
    } else if (name == "ShopMenu" && !childOpen({"GachaDetailMenu", "SelectionGachaMenu", "SelectionGachaListMenu"})) {
      // The shop can also be opened over a detail or selection screen; closing it then returns
      // there, and the hub stays hidden.
      GetNode()->SetActive(true);
    }
    // The checks below look at the popups that remain, so the base class handles the closing
    // first; otherwise the closed screen might still be counted.
    ScenePopupController::OnMessage(sender, msg, param);
    if (name == "SelectionGachaListMenu" && GetPopups().Empty()) GetNode()->SetActive(true);
    // If the list is still open, the player returns to it and the hub appears only when that
    // closes too.
    if (name == "SelectionGachaMenu" && !childOpen({"SelectionGachaListMenu"})) GetNode()->SetActive(true);
    return;
  }
  if (msg == EPopupMsg::Opened && (name == "GachaDetailMenu" || name == "SelectionGachaMenu" ||
                                   name == "SelectionGachaListMenu" || name == "ShopMenu")) {
    GetNode()->SetActive(false);
  }
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::NewUserInfoReceived) {
    // The hub's own counts and the boxes are refreshed separately, so both calls are needed.
    UpdateUserInfo();
    for (const Handle<GachaBox>& box : gachaBoxes) box->UpdateUserInfo();
  }
}
