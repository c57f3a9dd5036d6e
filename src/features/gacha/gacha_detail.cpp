/*
 * Runs the page of one summon, of cards, equipment or runes, told apart by casting info. Init
 * shows the parts that this kind uses, and UpdateUserInfo and UpdateButton fill in counters, free
 * draws and prices, then do so again on each UserInfoUpdated. UpdateByTime ticks once a second for
 * the free-draw timer and for the event that the page belongs to. OnMessage hides the page while a
 * result view, the shop or a book covers it, and isGachaAgain keeps it hidden from one draw to a
 * repeat of it.
 */
#include "features/gacha/gacha_detail.h"
#include "battle/model/card_info.h"
#include "core/math_util.h"
#include "core/server_clock.h"
#include "core/services/textures.h"
#include "core/text_util.h"
#include "core/time_text.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/const_value.h"
#include "data/master/enchant_event.h"
#include "data/master/gacha_table.h"
#include "data/master/general_reward.h"
#include "data/master/master_card.h"
#include "data/master/master_dungeon_event.h"
#include "data/master/master_rune.h"
#include "data/master/record_helpers.h"
#include "data/master/reward_text.h"
#include "data/master/rules_host.h"
#include "data/player/battle_setting.h"
#include "data/player/noti_data.h"
#include "data/player/user_info.h"
#include "features/cards/book/card_book.h"
#include "features/cards/card_menu/card_menu.h"
#include "features/cards/myth/myth_card_menu.h"
#include "features/equipment/equipment_screens.h"
#include "features/gacha/gacha_event.h"
#include "features/runes/rune_screens.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/stacking_request.h"
#include "ui/widgets/optional_widgets.h"

using ClientUtil::GetLocalStr;

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr float kHighlightDepth = 5;
constexpr float kWideButton = 150;
constexpr float kNarrowButton = 120;
constexpr float kButtonGap = 4;

// A currency left empty or set to none means that the summon is not sold in that size, and its
// button stays hidden.
bool IsSold(const std::string& currency) { return !Util::IsNullOrEmptyOrNone(currency); }

// The cards that the table shows around itself while a card gacha's page is open, and how it shows them.
std::pair<int, List<Ref<MasterCard>>> ReadyCards(const CardGachaShop& shop) {
  const auto ofTier = [](int tier) {
    return RowsWhere(Tables().MasterCard,
                     [tier](const MasterCard& card) { return card.isEnabled && card.Gachable && card.Tier == tier; });
  };
  const std::string& type = shop.ChanceType;
  // Stays -1 for a type that no branch below knows; ShowKind then sends the level alone, without
  // cards.
  int level = -1;
  List<Ref<MasterCard>> cards;
  if (type == "Myth") {
    level = 2, cards = ofTier(4);
  } else if (type == "Cash" || type == "LegendOnly" || type == "EventGacha" || type == "SelectionGacha") {
    level = 1, cards = ofTier(3);
  } else if (type == "Pickup") {
    level = 1;
    // Chosen by ID alone, without the enabled and gachable tests of ofTier. The element and
    // category filter below still applies to them.
    cards =
        RowsWhere(Tables().MasterCard, [&](const MasterCard& card) { return shop.PickupCardIDs.Contains(card.ID); });
  } else if (type == "Gold") {
    level = 0, cards = ofTier(2);
  } else if (type == "FriendPoint") {
    level = 0, cards = ofTier(1);
  }
  // An unset Element or Category lets every card pass. A shop with an Element but no Category
  // keeps all cards of that element, whatever their job. The result stays in shuffled order, as
  // the filter comes after the shuffle.
  cards = Util::Randomize(cards).Where([&](const Ref<MasterCard>& card) {
    return (Util::IsNullOrEmptyOrNone(shop.Element) || card->Element == shop.Element) &&
           (Util::IsNullOrEmptyOrNone(shop.Category) || MasterCard::GetJobCategory(card->Job) == shop.Category);
  });
  return {level, cards};
}

}  // namespace

// ---- PricedButton

void PricedButton::Apply(const std::string& currencyType, int currencyAmount, bool discount) {
  amount->SetText(Format("{0}", currencyAmount));
  // Set both ways, because the same button is filled again after each user update and a green
  // price has to be able to turn white.
  amount->color = discount ? kGreen : kWhite;
  icon->SetSprite(currencyType);
}

// ---- Set-up

bool GachaDetailMenu::IsCard() const { return info.As<CardGachaShop>() != nullptr; }

void GachaDetailMenu::Init(const Ref<UserInfo>& player, const Ref<GachaShopPrice>& priced,
                           const Ref<GachaShopPrice>& free) {
  user = player;
  info = priced;
  freeInfo = free;
  title->SetText(info->GetName());
  const Ref<CardGachaShop> shop = info.As<CardGachaShop>();
  const bool runes = info.As<RuneGacha>() != nullptr;
  ShowIfBound(cardRoot, shop != nullptr);
  // Equipment has no test of its own: it is what remains when info is neither a card nor a rune
  // summon.
  ShowIfBound(equipRoot, !shop && !runes);
  ShowIfBound(runeRoot, runes);

  ShowEventToken();
  const char* prefix = shop ? "CARD_GACHA_" : "RUNE_GACHA_";
  singleBtnName->SetText(GetLocalStr(std::string(prefix) + "SINGLE_NAME"));
  multiBtnName->SetText(GetLocalStr(std::string(prefix) + "MULTI_NAME"));
  multi100BtnName->SetText(GetLocalStr(std::string(prefix) + "MULTI100_NAME"));
  singleBtn->SetActive(IsSold(info->CurrencyType1));
  multiBtn->SetActive(IsSold(info->CurrencyType10));
  multi100Btn->SetActive(IsSold(info->CurrencyType100));
  freeBtn->SetActive(freeInfo != nullptr);
  // Every group starts hidden, and the steps below bring back those that this summon uses. A group
  // missing from this list would keep whatever state the layout gave it.
  for (const auto& group : {avoidOverlapGroup, guaranteeGroup, mythGuaranteeGroup, addToGachaEventTag,
                            equipGuaranteeGroup, runeGuaranteeGroup}) {
    ShowIfBound(group, false);
  }

  // The item-list button's own symbol is its icon, unless the layout names another sprite.
  if (!showGachaItemIcon && showGachaListBtn) showGachaItemIcon = showGachaListBtn->symbol;
  // The order of these calls matters. ShowKind sets showEvent and the myth group, which
  // UpdateUserInfo goes on to read through UpdateByTime and RefreshGuarantees. LayOutButtons
  // counts the active buttons, so it follows UpdateButton, which may switch some of them.
  ShowKind(shop);
  UpdateUserInfo();
  UpdateButton();
  SetTooltip();
  LayOutButtons();
}

// The event's token that a diamond summon earns, while a dungeon event that gives one runs.
void GachaDetailMenu::ShowEventToken() {
  ShowIfBound(dungenEventLabel, false);
  if (info->CurrencyType1 == "Cash") {
    const DateTime now = Util::GetServerTime();
    const Ref<MasterDungeonEvent> event = FindRow(Tables().MasterDungeonEvent, [&](const MasterDungeonEvent& row) {
      // The beginning counts as inside and the end as outside: an event that ends at noon is no
      // longer found at noon.
      return row.BeginDate.ToServerTime() <= now && now < row.EndDate.ToServerTime();
    });
    if (event && event->TokenPerGachaCash > 0 && dungenEventLabel) {
      dungenEventLabel->SetActive(true);
      dungenEventLabel->SetText(FormatLocal("FORM_GET_BY_EVENT", GetLocalStr(event->GetTokenNameKey())));
    }
  }
}

// What a kind of summon shows besides its buttons: a card summon's table and guarantees, an equipment or rune
// summon's guarantee.
void GachaDetailMenu::ShowKind(const Ref<CardGachaShop>& shop) {
  if (shop) {
    Request(New<CameraBlurRequest>(false));
    Request(New<HighlightCameraRequest>(true, "MainCardTableHighlight", kHighlightDepth));
    if (showGachaItemIcon) showGachaItemIcon->SetSprite("new_main_btn_8");
    if (shop->ChanceType == "Myth") {
      ShowIfBound(mythGuaranteeGroup, true);
    } else if (shop->LegendGuarentee || !shop->PickupCardIDs.Empty()) {
      ShowIfBound(avoidOverlapGroup, true);
      ShowIfBound(guaranteeGroup, true);
      guaranteeTooltip->TOOLTIP_STRING =
          shop->LegendGuarentee ? "LEGEND_GUARANTEE_DESC" : "LEGEND_GUARANTEE_PICKUP_DESC";
      avoidOverlapTooltip->TOOLTIP_STRING =
          shop->LegendGuarentee ? "NEW_LEGEND_GUARANTEE_DESC_2" : "PICKUP_LEGEND_GUARANTEE_DESC";
    }
    // A shop that is not shown by default is matched to the event whose Param2 is the shop's ID.
    // UpdateByTime shows that event's time left and closes the page when it is over; without a
    // match there is no such countdown.
    if (!shop->ShowDefault) {
      showEvent = RulesHost::Get().GetCurrEvent().Find([&](const Ref<EnchantEvent>& event) {
        return event->Action == "ShowGacha" && static_cast<int>(event->Param2) == shop->ID;
      });
    }
    const auto [level, cards] = ReadyCards(*shop);
    if (level < 0) {
      SendToFather(EPopupMsg::ShowGachaReadyEff, {-1});
    } else {
      SendToFather(EPopupMsg::ShowGachaReadyEff, {level, Value(cards)});
    }
  } else if (const auto equip = info.As<EquipGacha>()) {
    if (showGachaItemIcon) showGachaItemIcon->SetSprite("new_main_btn_equip");
    // Leaving here keeps the guarantee group hidden, as Init left it. RefreshGuarantees tests the
    // same flag before it fills the group.
    if (!equip->LegendGuarantee) return;
    ShowIfBound(equipGuaranteeGroup, true);
    if (equipGuaranteeTooltip) equipGuaranteeTooltip->desc = GetEquipGuaranteeTooltip();
  } else if (const auto rune = info.As<RuneGacha>()) {
    // A rune summon's odds are in its own pop-up: the page gives no tooltip of them.
    tooltipBtn->GetNode()->SetActive(false);
    if (showGachaItemIcon) showGachaItemIcon->SetSprite("new_main_btn_9");
    if (!rune->LegendGuarantee) return;
    ShowIfBound(runeGuaranteeGroup, true);
    if (runeGuaranteeTooltip) {
      runeGuaranteeTooltip->desc =
          FormatLocal("LEGEND_RUNE_GUARANTEE_DESC", MasterTable::Const()->RuneLegendGuaranteeStandard);
    }
  }
}

void GachaDetailMenu::LayOutButtons() {
  // Two buttons stand wide; more share the row at a narrower width.
  const int shown = gachaButtons.Count([](const Handle<Widget>& button) { return button->GetNode()->IsActive(); });
  const float width = shown <= 2 ? kWideButton : kNarrowButton;
  for (const Handle<Widget>& button : gachaButtons) button->SetWidth(width);
  if (btnGrid) {
    // Only a Grid has a cell width to set; another kind of layout is just repositioned below.
    if (const auto grid = btnGrid.As<Grid>()) grid->cellWidth = width + kButtonGap;
  }
  // Two buttons give 2 * 150 + 8 - 4 = 304 and three give 3 * 120 + 12 - 4 = 368. A single button
  // still gets the room of two, 300, so that the guarantee does not shrink with the row.
  if (guaranteeRoot) guaranteeRoot->SetWidth(std::max(shown, 2) * width + kButtonGap * shown - kButtonGap);
  if (btnGrid) btnGrid->Reposition();
}

void GachaDetailMenu::OnEnable() {
  // The user is null until Init has run, so an enabling before that starts nothing.
  if (user && freeBtn && freeBtn->IsActive()) StartRoutine(UpdateByTime(), "UpdateByTime");
}

// ---- Refreshing

void GachaDetailMenu::UpdateButton() {
  const auto apply = [this](const Handle<PricedButton>& button, GachaType type) {
    const std::string own = info->GetGachaCurrencyType(type);
    button->SetActive(IsSold(own));
    if (!IsSold(own)) return;
    const List<Ref<GeneralReward>> price = user->GetGachaPrice(info, type);
    // Without a price the button keeps the amount and icon it had.
    if (price.Empty()) return;
    // Only the first part of the price is shown. It turns green when the price has several parts
    // or when that part is not in the button's own currency: a draw sold for "Cash" whose first
    // part is of another type shows that type's icon and amount in green.
    button->Apply(price[0]->RewardType, price[0]->RewardValue, price.Count() > 1 || price[0]->RewardType != own);
  };
  apply(singleBtn, GachaType::Single);
  apply(multiBtn, GachaType::Multi);
  apply(multi100Btn, GachaType::Multi100);
}

void GachaDetailMenu::SetGuaranteeUI(int avoid, int avoidGoal, int count, int goal) {
  ShowIfBound(avoidOverlapFull, avoid >= avoidGoal);
  // With a goal of 10, a count of 3 reads "3/10", while 10 and above read "MAX" and show the full
  // mark.
  avoidOverlapCountLabel->SetText(avoid < avoidGoal ? Format("{0}/{1}", avoid, avoidGoal) : "MAX");
  guaranteeCountLabel->SetText(Format("{0} / {1}", count, goal));
  // A goal of 0 leaves the gauge empty instead of dividing by zero.
  guaranteeGauge->SetValue(goal > 0 ? static_cast<float>(count) / goal : 0, false);
}

void GachaDetailMenu::RefreshGuarantees() {
  ShowIfBound(pickupGuarantee, false);
  const ConstValue& rules = *MasterTable::Const();
  if (const auto equip = info.As<EquipGacha>()) {
    if (!equip->LegendGuarantee) return;
    equipGuaranteeLabel->SetText(
        Format("{0} / {1}", user->EquipLegendGuaranteeCount, rules.EquipLegendGuaranteeStandard));
    // The floor of 1 keeps the division valid when the table's standard is 0; the label above
    // still shows the table's own number.
    equipGuaranteeGauge->SetValue(
        static_cast<float>(user->EquipLegendGuaranteeCount) / std::max(rules.EquipLegendGuaranteeStandard, 1), false);
    return;
  }
  if (const auto rune = info.As<RuneGacha>()) {
    if (!rune->LegendGuarantee) return;
    runeGuaranteeLabel->SetText(Format("{0} / {1}", user->RuneLegendGuaranteeCount, rules.RuneLegendGuaranteeStandard));
    runeGuaranteeGauge->SetValue(
        static_cast<float>(user->RuneLegendGuaranteeCount) / std::max(rules.RuneLegendGuaranteeStandard, 1), false);
    return;
  }
  const Ref<CardGachaShop> shop = info.As<CardGachaShop>();
  // The group's visibility, set by ShowKind, is what marks a myth page here. A layout that does
  // not bind the group goes on to the tests below.
  if (mythGuaranteeGroup && mythGuaranteeGroup->IsActive()) {
    const int counter = user->MythGachaCounter;
    const int goal = std::max(rules.MaxMythGachaCounter, 1);
    const float share = std::min(static_cast<float>(counter) / goal, 1.0f);
    mythCounter->SetText(Format("{0} / {1}", counter, goal));
    mythCounterGauge->SetValue(share, false);
    mythSelectorBtn->SetInteractable(share >= 1);
    ShowIfBound(mythSummonNoti, counter >= goal);
    // Whole rounds of the counter, capped at 99. A counter of 25 with a goal of 10 shows 2, while
    // the gauge stops at 1 and the selector is open; at 9 the selector is still shut.
    mythSummonNotiNum->SetText(ToText(std::min(counter / goal, 99)));
  } else if (shop->LegendGuarentee) {
    SetGuaranteeUI(user->LegendAvoidOverlapCount, user->TargetLegendAvoidOverlapCount, user->LegendGuaranteeCount,
                   shop->LegendGuaranteeGoal());
  } else if (!shop->PickupCardIDs.Empty()) {
    ShowIfBound(pickupGuarantee, user->PickupGuaranteeCount >= rules.PickupGuarenteeStandard);
    // Pickup summons have counters and goals of their own, so the counts shown here are not those
    // of the branch above.
    SetGuaranteeUI(user->PickupAvoidOverlapCount, rules.MaxPickupAvoidOverlapCount, user->LegendGuaranteeCountForPickup,
                   rules.LegendGuarenteeStandardForPickup);
  }
}

void GachaDetailMenu::UpdateUserInfo() {
  // The routine also counts down the showing event, whether or not the page offers free draws.
  if (IsActiveInScene()) {
    // Restarted even if it is running: the part of the routine before its loop runs once per
    // start, and that is where the remaining free draws are counted afresh.
    StopRoutine("UpdateByTime");
    StartRoutine(UpdateByTime(), "UpdateByTime");
  }
  RefreshGuarantees();
  if (!IsCard()) return;
  if (!addToGachaEventTag) return;
  // A running event that adds a hero to this gacha's draws.
  const List<Ref<EnchantEvent>> adding = EnchantEvent::GetAddToGachaEvent(info);
  addToGachaEventTag->SetActive(!adding.Empty());
  if (adding.Empty() || !addToGachaEventDesc) return;
  // Only the first event's hero is named, even if several events add one. If its ID has no master
  // row, the text is emptied.
  const Ref<MasterCard> card = FindByID(Tables().MasterCard, adding[0]->Param.GetOr("MasterCardID").To<int>());
  if (card && addToGachaEventCharacter) {
    ClientUtil::LoadTexture("CharImg/" + card->Img, addToGachaEventCharacter);
  }
  addToGachaEventDesc->SetText(card ? FormatLocal("LABEL_GACHABLE_CARD", GetLocalStr(card->Name)) : "");
}

DateTime GachaDetailMenu::LastFreeDate() const {
  // The wait for the next free draw is reckoned from a date kept for each kind, with myth summons
  // apart from the other card summons.
  if (info.As<EquipGacha>()) return user->EquipFreeGachaDate;
  if (info.As<RuneGacha>()) return user->RuneFreeGachaDate;
  return info->ChanceType == "Myth" ? user->LastFreeMythGachaDate : user->LastFreeGachaDate;
}

Routine GachaDetailMenu::UpdateByTime() {
  // Init switches this button on only when there is a freeInfo, so inside this block freeInfo can
  // be used without a test.
  if (freeBtn->IsActive()) {
    if (freeBtnIcon) freeBtnIcon->SetSprite(user->GetMembershipBonusIcon("button_icon_8"));
    remainFreeCount = freeInfo->GetRemainFreeGachaCount(user);
    // Free draws beyond the day's own come with a membership, and say so.
    if (freeBtnIcon && IsCard() && info->ChanceType != "Myth" && !user->IsDoubleMember() &&
        remainFreeCount > freeInfo->DayLimit) {
      freeBtnIcon->SetSprite("SummonClub");
    }
    freeBtn->SetInteractable(remainFreeCount > 0);
    // With one draw left or none, the button borrows the single draw's name, which Init has to
    // have set by then. With three left, the text carries the number 3.
    freeBtnName->SetText(remainFreeCount < 2 ? singleBtnName->GetText()
                         : IsCard()          ? FormatLocal("CODE_SUMMON_COUNT_MULTI", remainFreeCount)
                                             : FormatLocal("CODE_SUMMON_EQUIPMENT_COUNT", remainFreeCount));
    ShowIfBound(freeNoti, remainFreeCount > 0);
    freeNotiLabel->SetText(ToText(remainFreeCount));
    ShowIfBound(freeTimer, remainFreeCount <= 0);
  }
  ShowIfBound(remainTimer, showEvent != nullptr);
  while (true) {
    const DateTime now = Util::GetServerTime();
    // Counts down only while the button is shut. Once it has been opened here, this part rests
    // until the button is shut again, which the opening block above does on a restart if no draws
    // remain.
    if (freeBtn->IsActive() && !freeBtn->IsInteractable()) {
      // The renewal is asked first and the clock read after it: once the draws are due the renewal answers with the
      // clock itself, and a clock read before it would leave the button shut for as long as the page stays open.
      const DateTime next = UserInfo::GetNextFreeGachaTime(LastFreeDate());
      const TimeSpan left = next - Util::GetServerTime();
      ShowIfBound(freeTimer, left.TotalSeconds() > 0);
      freeTimer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
      if (left.TotalSeconds() <= 0) {
        freeBtn->SetInteractable(true);
        ShowIfBound(freeNoti, true);
      }
    }
    if (showEvent) {
      const TimeSpan left = showEvent->GetRealEndDate(now).ToServerTime() - now;
      // Strictly below zero, so at exactly 0 the page stays for another tick. The routine ends
      // with the request, or it would ask again every second.
      if (left.TotalMilliseconds() < 0) {
        ReqClose();
        co_return;
      }
      remainTimer->SetText(ClientUtil::GetRemainTimeStr(left, false, true));
    }
    co_await Seconds(1);
  }
}

// ---- Messages

void GachaDetailMenu::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::HideGachaReadyEff, {true});
}

void GachaDetailMenu::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string name = sender ? sender->GetName() : "";
  const bool cardView = name == "GachaGetView" || name == "GachaGetListView";
  const bool covering = cardView || name == "EquipGachaGetView" || name == "RuneGachaGetView" || name == "ShopMenu";
  if (covering && msg == EPopupMsg::Opened) {
    customClose = true;
    GetNode()->SetActive(false);
    // The cards around the table leave while a card result is shown, and the branch for its
    // closing calls them back. Equipment, rune and shop screens do not touch them.
    if (cardView) SendToFather(EPopupMsg::HideGachaReadyEff);
  } else if (covering && msg == EPopupMsg::Closed && !isGachaAgain) {
    customClose = false;
    // The shop may close while something else is still open. The charging station and the shop
    // itself do not count, but any other pop-up keeps the page hidden.
    const bool othersOpen = name == "ShopMenu" && GetPopups().Any([&](const Handle<IPopup>& popup) {
      const std::string other = popup->GetName();
      return other != "CashChargingStation" && other != "ShopMenu";
    });
    if (!othersOpen) GetNode()->SetActive(true);
    if (cardView) {
      SendToFather(EPopupMsg::ShowGachaReadyEff);
      // A draw that brought a new hero offers the packages made for one.
      AppServices& services = AppServices::Get();
      // The known count is raised right after the offer, so one gain leads to one offer: with 40
      // known and 42 owned the offer is sent, 42 is stored, and the next closing sends none until
      // the count grows again.
      if (user->allCards.Count() > services.KnownHeroCount()) {
        SendToFather(EPopupMsg::ShowConditionalPackagePopup,
                     {"GetNewCard", "AllPackage", Value(Handle<GachaDetailMenu>(this).As<Object>())});
        services.SetKnownHeroCount(user->allCards.Count());
      }
    }
  } else if (covering && msg == EPopupMsg::Closed && name != "ShopMenu") {
    // Reached when a result view closes during a repeated draw. The page stays hidden and the flag
    // is spent, so the next result view to close brings the page back. The shop is left out, so
    // its closing does not use up the flag.
    isGachaAgain = false;
  }
  if (name == "MythCardSelector" && father) {
    if (msg == EPopupMsg::Opened) SendToFather(EPopupMsg::EmersiveOn);
    if (msg == EPopupMsg::Closed) SendToFather(EPopupMsg::EmersiveOff);
  }
  // The list of what a gacha gives is a book, or for featured and myth heroes the card menu, which dims the screen
  // under it and no more: the page under it hides as it does under a book, lest its buttons and counters stand
  // between the menu's own as though they were the menu's. A card menu that a result view opened is that view's.
  const auto ownScreen = [&] {
    const Ref<ScenePopupController> screen = sender.As<ScenePopupController>();
    // A screen counts as this page's own when its father is this very page, which tells it from a
    // card menu of the same name opened elsewhere.
    return screen && screen->father.Get() == static_cast<IPopupMsgListener*>(this);
  };
  const bool heroList = (name == "CardMenu" || name == "MythCardMenu") && ownScreen();
  if (name == "RuneBook" || name == "CardBook" || name == "EquipBook" || heroList) {
    if (msg == EPopupMsg::Opened) {
      GetNode()->SetActive(false);
      SendToFather(EPopupMsg::ShowGachaBroadcaster, {false});
    } else if (msg == EPopupMsg::Closed) {
      GetNode()->SetActive(true);
      SendToFather(EPopupMsg::ShowGachaBroadcaster, {true});
    }
  }
  ScenePopupController::OnMessage(sender, msg, param);

  if (name == "GachaGetListView" || (name == "GachaGetView" && msg == EPopupMsg::Closed)) {
    // A user without NotiData counts as having no opened dungeons, so nothing is announced.
    // Otherwise a single ID that oldOpenedStoryData lacks is enough.
    const List<int> opened = user->NotiData ? user->NotiData->NewOpenedStoryDungeon : List<int>{};
    if (opened.Any([&](int id) { return !oldOpenedStoryData.Contains(id); })) {
      SendToFather(EPopupMsg::NewStoryDungeonOpened);
    }
    SendToFather(EPopupMsg::NewUserInfoReceived);
  }
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
      UpdateUserInfo();
      // Prices are asked of the user, so they are worked out again together with the counters.
      UpdateButton();
      break;
    case EPopupMsg::GachaAgain:
    case EPopupMsg::EquipGachaAgain:
    case EPopupMsg::RuneGachaAgain:
      // The sender puts the size of the draw in the first parameter; a message without one falls
      // back to the value 0.
      OnGacha(param.GetOr(0, 0).As<GachaType>(), true);
      isGachaAgain = true;
      break;
    case EPopupMsg::FreeGachaAgain:
      GachaFree();
      // As with a paid repeat, the flag keeps the page hidden when the previous result view
      // closes.
      isGachaAgain = true;
      break;
    default: break;
  }
}
