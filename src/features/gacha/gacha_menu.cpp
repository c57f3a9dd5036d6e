#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/cdn.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/master/rules_host.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr const char* kNewSets = "NewCardGachaItems";
constexpr const char* kSeenSets = "LastCardGachaItems";

template <class T>
void Show(const Handle<T>& widget, bool shown) {
  if (widget) widget->SetActive(shown);
}

List<int> Stored(const char* key) { return ClientUtil::StringToIntList(Preferences::GetString(key)); }
void Store(const char* key, const List<int>& ids) { Preferences::SetString(key, ClientUtil::IntListToString(ids)); }

List<Ref<EnchantEvent>> GachaEvents() {
  return RulesHost::Get().GetCurrEvent().Where(
      [](const Ref<EnchantEvent>& event) { return event->Action == "ShowGacha"; });
}

Ref<GachaShopPrice> RowOf(GachaBox::GachaType type, int id) {
  switch (type) {
    case GachaBox::GachaType::Equipment: return FindByID(Tables().EquipGacha, id);
    case GachaBox::GachaType::Rune: return FindByID(Tables().RuneGacha, id);
    default: return FindByID(Tables().CardGachaShop, id);
  }
}

List<Ref<SelectionGachaInfo>> Running(const UserInfo& user, DateTime now) {
  List<Ref<SelectionGachaInfo>> running =
      user.SelectionGachaList.Where([&](const Ref<SelectionGachaInfo>& gacha) { return gacha->EndDate >= now; });
  running.Sort([](const auto& a, const auto& b) { return a->EndDate < b->EndDate; });
  return running;
}

}  // namespace

// ---- The badges of new gachas

void GachaMenu::InitNewNotiData() {
  const List<int> seen = Stored(kSeenSets);
  List<int> ids;
  for (const Ref<EnchantEvent>& event : GachaEvents()) {
    if (!seen.Contains(event->SetID) && !ids.Contains(event->SetID)) ids.Add(event->SetID);
  }
  const bool firstRun = !Preferences::HasKey(kSeenSets);
  List<int> into = Stored(firstRun ? kSeenSets : kNewSets);
  for (const int id : ids) {
    if (!into.Contains(id)) into.Add(id);
  }
  Store(firstRun ? kSeenSets : kNewSets, into);
}

bool GachaMenu::IsShowNoti() {
  const List<int> fresh = Stored(kNewSets);
  return GachaEvents().Any([&](const Ref<EnchantEvent>& event) {
    const Ref<CardGachaShop> shop = FindByID(Tables().CardGachaShop, static_cast<int>(event->Param2));
    return shop && !shop->Params.Contains("GachaInfoTag") && fresh.Contains(event->SetID);
  });
}

bool GachaMenu::IsShowNoti(int eventSetID) { return Stored(kNewSets).Contains(eventSetID); }

// ---- GachaBox

void GachaBox::Init(const Handle<GachaMenu>& menu, const Ref<UserInfo>& player) {
  gachaMenu = menu;
  user = player;
  info = RowOf(gachaType, shopID);
  freeInfo = freeID >= 0 ? RowOf(gachaType, freeID) : nullptr;
  if (!info) {
    Log::Error("The summon box {0} names no gacha {1}", GetNode()->Name(), shopID);
    GetNode()->SetActive(false);
    return;
  }
  title->SetText(info->GetName());
  if (image && !info->Img.empty()) ClientUtil::LoadTexture(ClientUtil::ReplaceCDN(info->Img), image);
  UpdateUserInfo();
}

void GachaBox::CheckReqLevel(const std::string& content) {
  const Ref<OpenCondition> condition =
      FindRow(Tables().OpenCondition, [&](const OpenCondition& row) { return row.GameMod == content; });
  isOpen = !condition || user->CheckOpen(condition);
  Show(reqConditionBlocker, !isOpen);
  if (!isOpen && condition && reqConditionLabel) {
    reqConditionLabel->SetText(FormatLocal("REQ_LEVEL_TO_USE", condition->ReqLevel));
  }
}

void GachaBox::UpdateUserInfo() {
  if (!info) return;
  isOpen = true;
  if (gachaType == GachaType::Rune) CheckReqLevel("RuneGacha");
  if (gachaType == GachaType::Equipment) CheckReqLevel("EquipmentGacha");
  if (const auto shop = info.As<CardGachaShop>()) {
    if (shop->ChanceType == "Myth") {
      isOpen = user->CheckOpen("MythCardGacha");
      Show(reqConditionBlocker, !isOpen);
      if (!isOpen && reqConditionLabel) {
        reqConditionLabel->SetText(
            FormatLocal("REQ_TO_USE", GetLocalStr("MYTH_CARD_QUEST") + " " + GetLocalStr("FinishQuest")));
      }
    }
    if (!shop->ShowDefault) {
      if (!showEvent) {
        showEvent = GachaEvents().Find(
            [&](const Ref<EnchantEvent>& event) { return static_cast<int>(event->Param2) == shop->ID; });
      }
      isOpen = showEvent != nullptr;
      GetNode()->SetActive(isOpen);
      Show(newNoti, isOpen && GachaMenu::IsShowNoti(showEvent->SetID));
    }
    Show(addToGachaEventTag, !EnchantEvent::GetAddToGachaEvent(info).Empty());
  }
  button->SetInteractable(isOpen);
  const bool free = freeInfo && freeInfo->GetRemainFreeGachaCount(user) > 0 && isOpen;
  Show(freeNoti, free);
  Show(mythSummonNoti, !free && isOpen && user->MythGachaCounter >= MasterTable::Const()->MaxMythGachaCounter &&
                           info->ChanceType == "Myth");
  if (timer) {
    Show(timer, showEvent != nullptr);
    if (showEvent) {
      const DateTime now = Util::GetServerTime();
      timer->SetText(ClientUtil::GetRemainTimeStr(showEvent->GetRealEndDate(now).ToServerTime() - now, false, true));
    }
  }
}

void GachaBox::OnTap() {
  if (isOpen && gachaMenu) gachaMenu->ShowGachaDetail(this);
}

// ---- UIListItemSelectionGachaBox

void UIListItemSelectionGachaBox::Apply(const Ref<SelectionGachaInfo>& entry) {
  UIListItem::Apply(entry);
  const Ref<MasterSelectionGachaExtraInfo> extra = entry->GetMasterData();
  const int shopID = extra ? extra->CardGachaShopID : MasterSelectionGachaExtraInfo().CardGachaShopID;
  info = FindByID(Tables().CardGachaShop, shopID);
  gachaIdx = _userInfo ? _userInfo->SelectionGachaList.IndexOf(entry) : -1;
  title->SetText(info ? info->GetName() : "");
  notiStr->SetText(extra ? extra->GetNotiTitle() : GetLocalStr("SELECTION_GACHA_NOTI"));
  Show(charRoot, true);
  button->SetInteractable(entry->EndDate >= Util::GetServerTime());
  Show(timer, false);
  if (IsActiveInScene()) StartRoutine(UpdateTimer(), "UpdateTimer");
}

void UIListItemSelectionGachaBox::OnEnable() {
  if (data) StartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine UIListItemSelectionGachaBox::UpdateTimer() {
  while (!info || !data) co_await NextFrame();
  Show(timer, true);
  while (true) {
    const TimeSpan left = data->EndDate - Util::GetServerTime();
    if (left.TotalMilliseconds() < 0) {
      Show(timer, false);
      button->SetInteractable(false);
      GetNode()->SetActive(false);
      if (owner) owner->RePositionGrid();
      co_return;
    }
    timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    co_await Seconds(1);
  }
}

void UIListItemSelectionGachaBox::SelectionGacha() {
  const Ref<UserInfo> player = _userInfo;
  const Ref<CardGachaShop> shop = info;
  const int index = gachaIdx;
  const Handle<ScenePopupController> father =
      listener ? listener : Handle<ScenePopupController>(GetInParents<ScenePopupController>());
  ClientUtil::LoadScene<SelectionGachaMenu>(
      "SelectionGachaMenu", [player, shop, index](Handle<SelectionGachaMenu> menu) { menu->Init(player, shop, index); },
      father);
}

// ---- GachaMenu

void GachaMenu::Init(const Ref<UserInfo>& player) {
  user = player;
  Request(New<CameraRequest>(CamPos::Gacha, 0.3f));
  SendToFather(EPopupMsg::TopBarExtra, {true, Value(showExtraList)});
  for (const Handle<GachaBox>& box : gachaBoxes) box->Init(this, user);
  UpdateUserInfo();
  Request(New<CameraBlurRequest>(true, 0.4f));
  StopRoutine("UpdateByTime");
  StartRoutine(UpdateByTime(), "UpdateByTime");
}

void GachaMenu::OnEnable() {
  if (user) StartRoutine(UpdateByTime(), "UpdateByTime");
}

void GachaMenu::UpdateUserInfo() {
  const List<Ref<SelectionGachaInfo>> running = Running(*user, Util::GetServerTime());
  Show(selectionGachaBox, running.Count() > 1);
  Show(singleSelectionGachaBox, running.Count() == 1);
  if (running.Count() == 1) {
    singleSelectionGachaBox->Apply(Value(running[0]), {}, 0, user, this);
  }
  Show(pickupGrid, !running.Empty());
  Show(legendGachaBox, user->LegendTicket > 0);
  if (legendTicketCount) legendTicketCount->SetText(FormatLocal("CODE_SUMMONABLE_COUNT", user->LegendTicket));
  if (pickupGrid) {
    if (const auto grid = pickupGrid->Get<LayoutContainer>()) grid->Reposition();
  }
}

Routine GachaMenu::UpdateByTime() {
  while (true) {
    const List<Ref<SelectionGachaInfo>> running = Running(*user, Util::GetServerTime());
    Show(selectionGachaTimer, !running.Empty());
    if (!running.Empty()) {
      selectionGachaTimer->SetText(
          ClientUtil::GetRemainTimeStr(running[0]->EndDate - Util::GetServerTime(), false, false));
    }
    co_await RealSeconds(1);
  }
}

void GachaMenu::ShowGachaDetail(const Handle<GachaBox>& box) {
  const Ref<GachaShopPrice> info = box->info;
  oldReplaceableCurrency = info->ReplaceableCurrency;
  oldReplaceableCurrencyAmount =
      Util::IsNullOrEmptyOrNone(oldReplaceableCurrency) ? 0 : user->GetCurrency(oldReplaceableCurrency);
  const Ref<UserInfo> player = user;
  const Ref<GachaShopPrice> free = box->freeInfo;
  ClientUtil::LoadScene<GachaDetailMenu>(
      "GachaDetailMenu", [player, info, free](Handle<GachaDetailMenu> page) { page->Init(player, info, free); }, this);
  // Opening a gacha whose badge is lit puts it out for good.
  if (box->newNoti && box->newNoti->IsActive() && box->showEvent) {
    box->newNoti->SetActive(false);
    List<int> fresh = Stored(kNewSets);
    fresh.Remove(box->showEvent->SetID);
    Store(kNewSets, fresh);
    List<int> seen = Stored(kSeenSets);
    if (!seen.Contains(box->showEvent->SetID)) seen.Add(box->showEvent->SetID);
    Store(kSeenSets, seen);
  }
}

void GachaMenu::SelectionGacha() {
  const Ref<UserInfo> player = user;
  ClientUtil::LoadScene<SelectionGachaListMenu>(
      "SelectionGachaListMenu", [player](Handle<SelectionGachaListMenu> list) { list->Init(player); }, this);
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
      if (!Util::IsNullOrEmptyOrNone(oldReplaceableCurrency) && oldReplaceableCurrencyAmount > 0 &&
          user->GetCurrency(oldReplaceableCurrency) < 1) {
        Send(EPopupMsg::ShowConditionalPackagePopup, {oldReplaceableCurrency, 0});
      }
    } else if (name == "ShopMenu" && !childOpen({"GachaDetailMenu", "SelectionGachaMenu", "SelectionGachaListMenu"})) {
      GetNode()->SetActive(true);
    }
    ScenePopupController::OnMessage(sender, msg, param);
    if (name == "SelectionGachaListMenu" && GetPopups().Empty()) GetNode()->SetActive(true);
    if (name == "SelectionGachaMenu" && !childOpen({"SelectionGachaListMenu"})) GetNode()->SetActive(true);
    return;
  }
  if (msg == EPopupMsg::Opened && (name == "GachaDetailMenu" || name == "SelectionGachaMenu" ||
                                   name == "SelectionGachaListMenu" || name == "ShopMenu")) {
    GetNode()->SetActive(false);
  }
  ScenePopupController::OnMessage(sender, msg, param);
  if (msg == EPopupMsg::NewUserInfoReceived) {
    UpdateUserInfo();
    for (const Handle<GachaBox>& box : gachaBoxes) box->UpdateUserInfo();
  }
}
