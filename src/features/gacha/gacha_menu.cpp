#include "core/colors.h"
#include "core/server_clock.h"
#include "core/services/app_util.h"
#include "core/services/cdn.h"
#include "core/services/textures.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/open_condition.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/event_records.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "platform/device/preferences.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr const char* kNewSets = "NewCardGachaItems";
constexpr const char* kSeenSets = "LastCardGachaItems";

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

void GachaBox::OnCreate() {
  ShowIfBound(timer, false);
  ShowIfBound(newNoti, false);
  ShowIfBound(gachaInfoLabel, false);
}

void GachaBox::Init(const Handle<GachaMenu>& menu, const Ref<UserInfo>& player) {
  gachaMenu = menu;
  user = player;
  Init(gachaType, shopID);
}

void GachaBox::Init(GachaType type, int id) {
  gachaType = type;
  shopID = id;
  info = RowOf(gachaType, shopID);
  freeInfo = freeID >= 0 ? RowOf(gachaType, freeID) : nullptr;
  if (!info) {
    Log::Error("The summon box {0} names no gacha {1}", GetNode()->Name(), shopID);
    GetNode()->SetActive(false);
    return;
  }
  gachaBoxGroup = GetInParents<GachaBoxGroup>();
  title->SetText(info->GetName());
  if (subtitle && words_.empty()) words_ = subtitle->GetText();
  if (image && !info->Img.empty()) {
    const Handle<Picture> picture = image;
    StartRoutine(ClientUtil::LoadTexture(
        ClientUtil::ReplaceCDN(info->Img),
        [picture](const Ref<Texture>& texture) {
          if (picture && texture) picture->SetTexture(texture);
        },
        FilterMode::Bilinear));
  }
  UpdateUserInfo();
}

bool GachaBox::CanFreeGacha() const { return freeInfo && user && freeInfo->GetRemainFreeGachaCount(user) > 0; }

bool GachaBox::IsTimeLimited() const {
  const auto shop = info.As<CardGachaShop>();
  return shop && !shop->ShowDefault;
}

void GachaBox::CheckReqLevel(const std::string& content) {
  const Ref<OpenCondition> condition =
      FindRow(Tables().OpenCondition, [&](const OpenCondition& row) { return row.GameMod == content; });
  isOpen = !condition || user->CheckOpen(condition);
  ShowIfBound(reqConditionBlocker, !isOpen);
  if (!isOpen && condition && reqConditionLabel) {
    reqConditionLabel->SetText(FormatLocal("REQ_LEVEL_TO_USE", condition->ReqLevel));
  }
}

void GachaBox::UpdateUserInfo() {
  if (!info || !user) return;
  isOpen = true;
  const DateTime now = Util::GetServerTime();
  if (gachaType == GachaType::Rune) CheckReqLevel("RuneGacha");
  if (gachaType == GachaType::Equipment) CheckReqLevel("EquipmentGacha");
  if (const auto shop = info.As<CardGachaShop>()) {
    // The promised legend comes sooner while an event shortens the count.
    if (subtitle && Text::Contains(words_, "{0}")) subtitle->SetText(Format(words_, shop->LegendGuaranteeGoal()));
    if (shop->ChanceType == "Myth") {
      isOpen = user->CheckOpen("MythCardGacha");
      ShowIfBound(reqConditionBlocker, !isOpen);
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
      if (gachaBoxGroup) {
        ShowIfBound(reqConditionBlocker, !isOpen);
      } else {
        GetNode()->SetActive(isOpen);
      }
      const Value tag = shop->Params.GetOr("GachaInfoTag");
      if (gachaInfoLabel && newNoti && !tag.IsNone()) {
        newNoti->SetActive(false);
        gachaInfoLabel->SetText(GetLocalStr(tag.ToString()));
        gachaInfoLabel->SetActive(true);
      }
      if (newNoti && (!gachaInfoLabel || !gachaInfoLabel->IsActive())) {
        newNoti->SetActive(isOpen && GachaMenu::IsShowNoti(showEvent->SetID));
      }
    }
    if (addToGachaEventTag) {
      const List<Ref<EnchantEvent>> adding = EnchantEvent::GetAddToGachaEvent(info);
      addToGachaEventTag->SetActive(!adding.Empty());
      if (!adding.Empty() && addToGachaEventCharacter) {
        const Value id = adding[0]->Param.GetOr("MasterCardID");
        const Ref<MasterCard> card = id.IsNumber() ? FindByID(Tables().MasterCard, id.As<int>()) : nullptr;
        if (card) ClientUtil::LoadTexture("CharImg/" + card->Img, addToGachaEventCharacter);
      }
    }
  }
  button->SetInteractable(isOpen);
  ShowIfBound(freeNoti, freeInfo && CanFreeGacha() && isOpen);
  if (mythSummonNoti) {
    mythSummonNoti->SetActive((!freeNoti || !freeNoti->IsActive()) &&
                              user->MythGachaCounter >= MasterTable::Const()->MaxMythGachaCounter && isOpen);
  }
  if (eventLabel) {
    const Ref<MasterDungeonEvent> tokens = FindRow(Tables().MasterDungeonEvent, [&](const MasterDungeonEvent& row) {
      return row.TokenPerGachaCash > 0 && row.BeginDate.ToServerTime() <= now && now < row.EndDate.ToServerTime();
    });
    eventLabel->SetActive(tokens && isOpen);
    if (tokens) eventLabel->SetText(FormatLocal("FORM_GET_BY_EVENT", GetLocalStr(tokens->GetTokenNameKey())));
  }
}

void GachaBox::RefreshNewNoti() {
  if (!newNoti || !newNoti->IsActive()) return;
  newNoti->SetActive(false);
  if (!IsTimeLimited()) return;
  // The set of the first event that ever showed this gacha, running or not.
  const Ref<EnchantEvent> event = FindRow(Tables().EnchantEvent, [&](const EnchantEvent& row) {
    return row.Action == "ShowGacha" && static_cast<int>(row.Param2) == info->ID;
  });
  if (!event) return;
  List<int> fresh = Stored(kNewSets);
  fresh.Remove(event->SetID);
  Store(kNewSets, fresh);
  List<int> seen = Stored(kSeenSets);
  if (!seen.Contains(event->SetID)) seen.Add(event->SetID);
  Store(kSeenSets, seen);
}

void GachaBox::OnEnable() { StartRoutine(UpdateByTime(), "UpdateByTime"); }

// A gacha of limited time counts down to its event's end, and then closes: hidden on its own, blocked in a group.
Routine GachaBox::UpdateByTime() {
  while (!info) co_await NextFrame();
  if (!IsTimeLimited() || !showEvent) co_return;
  ShowIfBound(timer, true);
  while (true) {
    const DateTime now = Util::GetServerTime();
    const TimeSpan left = showEvent->GetRealEndDate(now).ToServerTime() - now;
    if (left.TotalMilliseconds() < 0) {
      ShowIfBound(timer, false);
      button->SetInteractable(false);
      isOpen = false;
      if (gachaBoxGroup) {
        ShowIfBound(reqConditionBlocker, true);
        gachaBoxGroup->UpdateVisible();
      } else {
        GetNode()->SetActive(false);
      }
      if (gachaMenu) gachaMenu->RepositionBoxes();
      co_return;
    }
    if (timer) timer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    co_await Seconds(1);
  }
}

void GachaBox::OnTap() {
  if (isOpen && gachaMenu) gachaMenu->ShowGachaDetail(this);
}

// ---- GachaBoxGroup

void GachaBoxGroup::Init() {
  gachaBoxes = GetAllInChildren<GachaBox>(Search::WithInactive);
  UpdateVisible();
}

void GachaBoxGroup::UpdateVisible() {
  GetNode()->SetActive(gachaBoxes.Any(
      [](const Handle<GachaBox>& box) { return box && box->GetNode()->IsActive() && box->button->IsInteractable(); }));
}

// ---- GachaBoxSelector

namespace {

// "#" and six or eight hexadecimal digits, or nothing.
std::optional<Color> HtmlColour(const Value& value) {
  const std::string digits = value.IsNone() ? "" : value.ToString();
  if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  return ClientUtil::ParseColor("#" + digits);
}

}  // namespace

List<std::string> GachaBoxSelector::DescArguments(const EnchantEvent& event, DateTime now) {
  List<std::string> values{"", "", "", ""};
  const Dict& param = event.Param;
  if (event.Action == "NewCardReward" && param.Contains("MasterCardIDs") && param.Contains("RewardType") &&
      param.Contains("RewardValue")) {
    const List<Value> ids = param["MasterCardIDs"].IsList() ? param["MasterCardIDs"].AsList() : List<Value>{};
    List<std::string> names;
    for (const Ref<MasterCard>& card : Tables().MasterCard) {
      if (card && ids.Any([&](const Value& id) { return id.IsNumber() && id.As<int>() == card->ID; }))
        names.Add(GetLocalStr(card->Name));
    }
    values[0] = Text::Join(names, ", ");
    const auto reward = New<GeneralReward>(param["RewardType"].ToString(),
                                           Text::TryParseInt(param["RewardValue"].ToString()).value_or(0));
    values[1] = ClientUtil::GetRewardName(reward, true);
    List<Ref<GeneralReward>> each;
    for (int i = 0; i < ids.Count(); ++i) each.Add(reward);
    values[2] = ClientUtil::GetRewardsInfoStr(GeneralReward::GetMergedRewards(each), false);
  } else if (event.Action == "AddToGachaList" && param.Contains("MasterCardID")) {
    const Value id = param["MasterCardID"];
    const Ref<MasterCard> card = id.IsNumber() ? FindByID(Tables().MasterCard, id.As<int>()) : nullptr;
    values[0] = card ? GetLocalStr(card->Name) : "";
  }
  const DateTime end = event.GetRealEndDate(now).ToServerTime();
  values[3] =
      FormatLocal("Date_String_Format_0", end.Year(), end.Month(), end.Day(), end.Hour(), end.Minute(), end.Second());
  return values;
}

void GachaBoxSelector::ShowEvent(bool shown) {
  normalObj->SetActive(!shown);
  eventObj->SetActive(shown);
}

void GachaBoxSelector::OnEnable() {
  eventInfo = RulesHost::Get().GetCurrEvent().Find([&](const Ref<EnchantEvent>& event) {
    return (event->Action == "AddToGachaList" || event->Action == "NewCardReward") &&
           event->Param.GetOr("ChanceType").ToString() == chanceType && event->Param.Contains("ChanceType");
  });
  if (!eventInfo || !eventInfo->Param.Contains("Background")) return ShowEvent(false);
  const Dict& param = eventInfo->Param;
  const Handle<GachaBoxSelector> self = this;
  StartRoutine(ClientUtil::LoadTexture(
      ClientUtil::ReplaceCDN(param["Background"].ToString()),
      [self](const Ref<Texture>& texture) {
        if (!self) return;
        if (texture) self->eventBackground->SetTexture(texture);
        self->ShowEvent(bool(texture));
      },
      FilterMode::Bilinear));
  const DateTime now = Util::GetServerTime();
  eventDesc->SetActive(param.Contains("Desc"));
  if (param.Contains("Desc")) {
    const List<std::string> values = DescArguments(*eventInfo, now);
    eventDesc->SetText(FormatLocal(param["Desc"].ToString(), values[0], values[1], values[2], values[3]));
  }
  if (const auto colour = HtmlColour(param.GetOr("TitleColor"))) title->gradientBottom = *colour;
  if (const auto colour = HtmlColour(param.GetOr("BtnColor1")); colour && btn1) btn1->color = *colour;
  if (const auto colour = HtmlColour(param.GetOr("BtnColor9")); colour && btn9) btn9->color = *colour;
  if (const auto colour = HtmlColour(param.GetOr("BtnColorQ")); colour && btnQ) btnQ->color = *colour;
  StartRoutine(FinishEvent(eventInfo->GetRealEndDate(now).ToServerTime()), "FinishEvent");
}

Routine GachaBoxSelector::FinishEvent(DateTime end) {
  while (end > Util::GetServerTime()) co_await NextFrame();
  ShowEvent(false);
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
  ShowIfBound(charRoot, true);
  button->SetInteractable(entry->EndDate >= Util::GetServerTime());
  ShowIfBound(timer, false);
  if (IsActiveInScene()) StartRoutine(UpdateTimer(), "UpdateTimer");
}

void UIListItemSelectionGachaBox::OnEnable() {
  if (data) StartRoutine(UpdateTimer(), "UpdateTimer");
}

Routine UIListItemSelectionGachaBox::UpdateTimer() {
  while (!info || !data) co_await NextFrame();
  ShowIfBound(timer, true);
  while (true) {
    const TimeSpan left = data->EndDate - Util::GetServerTime();
    if (left.TotalMilliseconds() < 0) {
      ShowIfBound(timer, false);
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
  if (pickupTemplate) {
    pickupTemplate->GetNode()->SetActive(false);
    // Each featured gacha that an event shows gets a box of its own after the template, in the events' order.
    Handle<Node> after = pickupTemplate->GetNode();
    int place = gachaBoxes.IndexOf(pickupTemplate);
    for (const Ref<EnchantEvent>& event : PickupEvents()) {
      const Handle<GachaBox> box = Instantiate(pickupTemplate, after->Parent());
      box->GetNode()->SetSiblingIndex(after->SiblingIndex() + 1);
      box->GetNode()->SetName("pickupSummon" + ToText(static_cast<int>(event->Param2)));
      box->shopID = static_cast<int>(event->Param2);
      box->showEvent = event;
      box->GetNode()->SetActive(true);
      gachaBoxes.Insert(place < 0 ? gachaBoxes.Count() : ++place, box);
      after = box->GetNode();
    }
    gachaBoxes.Remove(pickupTemplate);
  }
  for (const Handle<GachaBox>& box : gachaBoxes) box->Init(this, user);
  for (const Handle<GachaBoxGroup>& group : GetAllInChildren<GachaBoxGroup>(Search::WithInactive)) group->Init();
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
  ShowIfBound(selectionGachaBox, running.Count() > 1);
  ShowIfBound(singleSelectionGachaBox, running.Count() == 1);
  if (running.Count() == 1) {
    singleSelectionGachaBox->Apply(Value(running[0]), {}, 0, user, this);
  }
  ShowIfBound(pickupGrid, !running.Empty());
  ShowIfBound(legendGachaBox, user->LegendTicket > 0);
  if (legendTicketCount) legendTicketCount->SetText(FormatLocal("CODE_SUMMONABLE_COUNT", user->LegendTicket));
  if (pickupGrid) {
    if (const auto grid = pickupGrid->Get<LayoutContainer>()) grid->Reposition();
  }
}

Routine GachaMenu::UpdateByTime() {
  while (true) {
    const DateTime now = Util::GetServerTime();
    const Ref<EnchantEvent> fest = LegendFest::Largest("Gacha");
    ShowIfBound(legendFest, fest != nullptr);
    ShowIfBound(normalRoot, fest == nullptr);
    if (fest && legendFest) {
      ShowIfBound(legendFest->legendFestName, user->GetRemainCardFreeGachaCount() < 1);
      if (fest != curFestEvent) {
        curFestEvent = fest;
        legendFest->Init(fest);
      }
      legendFest->UpdateTimer(fest->GetRealEndDate(now).ToServerTime());
    }
    const List<Ref<SelectionGachaInfo>> running = Running(*user, now);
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
  if (!boxTable) return;
  const Handle<LayoutContainer> table = boxTable;
  AfterFrames(1, [table] {
    if (table) table->Reposition();
  });
}

List<Ref<EnchantEvent>> GachaMenu::PickupEvents() {
  List<Ref<EnchantEvent>> events = GachaEvents().Where([](const Ref<EnchantEvent>& event) {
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
